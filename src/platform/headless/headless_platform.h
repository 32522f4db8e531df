// The back end for tests and automation: no window, no device. Time is virtual (it moves only
// when the engine sleeps, so runs are deterministic and fast) or the real clock; message boxes
// are answered from a queue or by a policy and written to a transcript; input comes from a timed
// event file or from the test; frames are kept in memory and can be written as PNG files.
#pragma once

#include <cstdio>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "platform/virtual_audio.h"

namespace vostel {

// How error boxes (error icon with Retry/Cancel or OK) are answered when the queue is empty.
struct ErrorPolicy {
  enum class Mode { kCancel, kRetry } mode = Mode::kCancel;
  int retries = -1;  // with kRetry: answer Retry this many times, then Cancel; -1 = always
};

// Parses "cancel", "retry" or "retry:N".
bool parse_error_policy(const std::string& text, ErrorPolicy& out);
// Parses a comma-separated list of answers: ok, cancel, yes, no, retry.
bool parse_box_answers(const std::string& text, std::vector<BoxAnswer>& out);

// One line of the dialog answer file: what to do with the next dialog that opens.
struct DialogAnswer {
  struct Setting {
    int32_t id = 0;
    enum class Type { kNumber, kFlag, kText } type = Type::kNumber;
    int64_t number = 0;
    bool flag = false;
    std::string text;  // a list entry by its text, or an edit field's text
  };
  std::string dialog;  // the template's name; empty: any
  std::vector<Setting> set;
  std::vector<int32_t> press;  // button ids in order; kDialogCancel for "escape"
};

// Parses JSON lines like {"dialog": "VOLUMECONFIG", "set": {"1001": 300, "1004": true},
// "press": [1000, 1]} (blank lines skipped); false with the line's number and the fault.
bool parse_dialog_answers(const std::string& text, std::vector<DialogAnswer>& out,
                          std::string* error);

// What a dialog showed when it opened and how it ended.
struct DialogRecord {
  std::string name;
  std::string controls_json;  // {"1001": 500, ...}, as in the box log
  int32_t result = kDialogCancel;
  std::vector<DialogControl> closed;  // the controls as the dialog ended
};

struct HeadlessOptions {
  bool virtual_clock = true;
  ErrorPolicy on_error;
  std::string box_log_path;  // each box as a JSON line, appended
  std::string frames_dir;    // each presented frame as frame-000001.png, ...
  // What the display offers for full screen (none by default: desktop full screen).
  std::vector<DisplayMode> display_modes;
  // What the dialogs that open do, in order; a dialog with none left is cancelled.
  std::vector<DialogAnswer> dialog_answers;
  // Answers for the first boxes, in order, before the policy (a box whose buttons do not offer
  // the next answer gets the policy's).
  std::vector<BoxAnswer> box_answers;
  // The virtual audio device: false makes audio_open find none.
  bool audio_device = true;
  // --mute, --audio-out; tests keep the output or every ring's writes and volumes.
  bool mute = false;
  std::string audio_out;
  bool audio_capture = false;
  bool audio_record = false;
};

// Parses "640x480@60:16,800x600@0:32" (width x height @ refresh : bits, comma-separated).
bool parse_display_modes(const std::string& text, std::vector<DisplayMode>& out);

// A program the engine asked to start: recorded, never started.
struct LaunchRecord {
  std::vector<std::string> argv;  // the program, then its arguments
  std::string working_dir;        // empty: the engine's own
};

struct BoxRecord {
  BoxKind kind;
  BoxButtons buttons;
  std::string caption;
  std::string text;
  BoxAnswer answer;
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});
  ~HeadlessPlatform() override;

  // ---- For tests and the command line ----
  // Answers for the next boxes, used before the policy.
  void queue_box_answer(BoxAnswer answer) { box_answers_.push_back(answer); }
  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  // Adds a line of the program's own (one JSON object) to the box log, in order with the boxes.
  void write_log_line(const std::string& json);
  // Adds timed events (times from the start of the run).
  void add_input(const std::vector<TimedEvent>& events);
  // Reads a timed input file; false with a message when it cannot be read or parsed.
  bool load_input_file(const std::string& path, std::string* error);
  // Reads a dialog answer file (see parse_dialog_answers); false with a message.
  bool load_dialog_answers(const std::string& path, std::string* error);
  void push_event(const Event& e) { ready_.push_back(e); }
  uint32_t start_time() const { return start_; }
  // The last presented frame, 24-bit BGR rows of width*3 bytes (no padding).
  const std::vector<uint8_t>& last_frame() const { return last_frame_; }
  int32_t frame_width() const { return frame_width_; }
  int32_t frame_height() const { return frame_height_; }
  uint64_t frames_presented() const { return frames_presented_; }
  const std::string& window_title() const { return title_; }
  bool window_created() const { return window_created_; }
  bool fullscreen() const { return fullscreen_; }
  // The mode full screen was entered with; nullopt for the desktop's own.
  const std::optional<DisplayMode>& fullscreen_mode() const { return fullscreen_mode_; }
  bool status_shown() const { return status_shown_; }
  int status_show_count() const { return status_show_count_; }
  const std::vector<LaunchRecord>& launches() const { return launches_; }
  bool accepts_drops() const { return accepts_drops_; }
  bool topmost() const { return topmost_; }
  const std::vector<MenuItem>& menu() const { return menu_; }
  CursorShape cursor() const { return cursor_; }
  void queue_dialog_answer(DialogAnswer answer) {
    options_.dialog_answers.push_back(std::move(answer));
  }
  const std::vector<DialogRecord>& dialogs() const { return dialogs_; }
  void queue_file_dialog_answer(std::optional<std::string> path) {
    file_answers_.push_back(std::move(path));
  }

  // ---- Platform ----
  uint32_t now_ms() override;
  void sleep_ms(uint32_t ms) override;
  bool window_create(const WindowDesc& desc) override;
  void window_set_title(const std::string& title) override { title_ = title; }
  void window_set_client_size(int32_t width, int32_t height) override;
  bool window_set_fullscreen(bool fullscreen, const DisplayMode* mode) override;
  std::vector<DisplayMode> display_modes() override { return options_.display_modes; }
  void window_set_cursor(CursorShape shape) override { cursor_ = shape; }
  void window_to_front() override {}
  void window_set_topmost(bool topmost) override { topmost_ = topmost; }
  // Dropped files of the input file arrive either way; the engine knows whether it takes them.
  void window_accept_drops(bool accept) override { accepts_drops_ = accept; }
  void present(const FrameView& frame, std::span<const Rect> damaged) override;
  void status_show(const std::string& caption, const std::string& text) override;
  void status_close() override { status_shown_ = false; }
  void pump_events() override;
  bool poll_event(Event& out) override;
  void menu_set(const std::vector<MenuItem>& bar) override { menu_ = bar; }
  void menu_check(int32_t command, bool checked) override;
  void menu_enable(int32_t command, bool enabled) override;
  BoxAnswer message_box(BoxKind kind, BoxButtons buttons, const std::string& caption,
                        const std::string& text) override;
  void clipboard_set_text(const std::string& text) override { clipboard_ = text; }
  std::string clipboard_text() override { return clipboard_; }
  int32_t run_dialog(DialogDesc& dialog) override;
  std::optional<std::string> file_dialog(const FileDialogDesc& desc) override;
  AudioDevice* audio_open() override;
  void audio_close() override;
  std::unique_ptr<WorkerThread> worker_start(uint32_t period_ms,
                                             std::function<void()> work) override;
  // The virtual device (made with the platform unless options.audio_device is false), also
  // while it is closed; nullptr without one.
  VirtualAudioDevice* virtual_audio() { return audio_.get(); }
  bool instance_lock(const std::string& name) override { return posix_.instance_lock(name); }
  // Recorded, not run: automation must not start editors or browsers.
  bool launch(const std::string& program, const std::vector<std::string>& args,
              const std::string& working_dir) override;
  bool open_with_desktop(const std::string& path_or_url) override;
  [[noreturn]] void exit_process(int code) override;

 private:
  struct VirtualWorker {
    uint64_t id = 0;
    uint32_t period = 0;
    uint64_t due = 0;  // in elapsed virtual milliseconds
    std::function<void()> work;
  };
  friend class VirtualWorkerHandle;
  void advance_virtual(uint64_t target);
  void worker_stop(uint64_t id);

  BoxAnswer policy_answer(BoxKind kind, BoxButtons buttons);
  void write_box_log(const BoxRecord& record);

  HeadlessOptions options_;
  PosixServices posix_;
  uint32_t start_ = 0;
  uint32_t virtual_now_ = 0;
  uint64_t virtual_elapsed_ = 0;
  std::unique_ptr<VirtualAudioDevice> audio_;
  bool audio_open_ = false;
  std::list<VirtualWorker> workers_;
  uint64_t next_worker_id_ = 0;
  bool in_worker_ = false;
  uint64_t real_origin_ = 0;
  int retries_used_ = 0;
  std::deque<BoxAnswer> box_answers_;
  std::vector<BoxRecord> boxes_;
  std::FILE* box_log_ = nullptr;
  std::vector<TimedEvent> timed_;  // sorted by time, consumed from the front
  size_t timed_next_ = 0;
  std::deque<Event> ready_;
  bool termination_seen_ = false;  // SIGTERM/SIGINT became one quit event
  bool alt_down_ = false;          // the input file holds Alt down
  std::vector<uint8_t> last_frame_;
  int32_t frame_width_ = 0;
  int32_t frame_height_ = 0;
  uint64_t frames_presented_ = 0;
  std::string title_;
  bool window_created_ = false;
  bool fullscreen_ = false;
  std::optional<DisplayMode> fullscreen_mode_;
  bool status_shown_ = false;
  int status_show_count_ = 0;
  CursorShape cursor_ = CursorShape::kArrow;
  std::vector<MenuItem> menu_;
  std::string clipboard_;
  size_t next_dialog_answer_ = 0;
  bool topmost_ = false;
  std::vector<DialogRecord> dialogs_;
  std::deque<std::optional<std::string>> file_answers_;
  std::vector<LaunchRecord> launches_;
  bool accepts_drops_ = false;
};

}  // namespace vostel
