/*
 * Runs the engine with no screen, sound card or person at the keyboard. Presented frames are kept
 * and can be saved as numbered PNGs. Message boxes, dialogs and file dialogs are answered from
 * queues or a policy, timed input is replayed against the clock, and launches are only recorded.
 * Each box, dialog, file dialog and launch is appended as one JSON line to the box log when one is
 * open. Time comes either from the host's monotonic clock or from a virtual clock that moves only
 * when the engine sleeps, and under the virtual clock sleep_ms runs the workers and audio in time
 * order. message_box and file_dialog draw from the same box_answers_ queue.
 */
#include "platform/headless/headless_platform.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/host_path.h"
#include "platform/headless/png_writer.h"
#include "platform/posix.h"
#include "platform/worker_thread.h"

namespace vostel {
namespace {

// Times start here so that 0 and 0xFFFFFFFF, which the engine uses as markers, never occur.
constexpr uint32_t kClockStart = 100000;

// Milliseconds of the host's monotonic clock, which changes to the wall clock do not move.
uint64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// Every button set except Retry/Cancel counts here, so policy_answer leaves only an error box with
// Retry and Cancel to the error policy.
bool is_affirmative_first(BoxButtons buttons) { return buttons != BoxButtons::kRetryCancel; }

// The accepting button of each set: OK, Yes or Retry.
BoxAnswer affirmative(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk:
    case BoxButtons::kOkCancel:
      return BoxAnswer::kOk;
    case BoxButtons::kYesNo:
      return BoxAnswer::kYes;
    case BoxButtons::kRetryCancel:
      return BoxAnswer::kRetry;
  }
  // Reached only for a value outside the listed kinds.
  return BoxAnswer::kOk;
}

// The refusing button; an OK-only box has none, so it gets OK.
BoxAnswer negative(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk:
      return BoxAnswer::kOk;
    case BoxButtons::kOkCancel:
    case BoxButtons::kRetryCancel:
      return BoxAnswer::kCancel;
    case BoxButtons::kYesNo:
      return BoxAnswer::kNo;
  }
  return BoxAnswer::kOk;
}

// Whether a queued answer names a button that this box actually has.
bool answer_fits(BoxAnswer answer, BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk:
      return answer == BoxAnswer::kOk;
    case BoxButtons::kOkCancel:
      return answer == BoxAnswer::kOk || answer == BoxAnswer::kCancel;
    case BoxButtons::kYesNo:
      return answer == BoxAnswer::kYes || answer == BoxAnswer::kNo;
    case BoxButtons::kRetryCancel:
      return answer == BoxAnswer::kRetry || answer == BoxAnswer::kCancel;
  }
  return false;
}

// One whole decimal number from `text`, moving past it; false when there is none or it is
// outside 0 .. 100000.
bool take_number(std::string_view& text, int32_t& out) {
  // from_chars accepts a leading minus, which the range check then refuses. Leading spaces and a
  // plus sign do not parse as numbers at all.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end == text.data() || out < 0 || out > 100000) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

// Parses comma-separated modes written width x height @ refresh : bits, such as
// "640x480@60:16,800x600@0:32". A refresh of 0 is allowed, but a zero width, height or bits is
// not. Empty text gives an empty list and true. A trailing comma, any other separator or a bad
// number empties the list and gives false.
bool parse_display_modes(const std::string& text, std::vector<DisplayMode>& out) {
  out.clear();
  std::string_view rest = text;
  while (!rest.empty()) {
    DisplayMode m;
    if (!take_number(rest, m.width) || !take_char(rest, 'x') || !take_number(rest, m.height) ||
        !take_char(rest, '@') || !take_number(rest, m.refresh) || !take_char(rest, ':') ||
        !take_number(rest, m.bits) || m.width == 0 || m.height == 0 || m.bits == 0) {
      out.clear();
      return false;
    }
    out.push_back(m);
    // After each mode comes either the end of the text or a comma followed by another mode.
    if (!rest.empty() && (!take_char(rest, ',') || rest.empty())) {
      out.clear();
      return false;
    }
  }
  return true;
}

// Accepts "cancel", "retry" (retries without limit, marked by -1) or "retry:N" with N a whole
// non-negative number, such as "retry:3". Anything else, including "retry:" or "retry:3x", gives
// false and leaves out unchanged.
bool parse_error_policy(const std::string& text, ErrorPolicy& out) {
  if (text == "cancel") {
    out = {ErrorPolicy::Mode::kCancel, -1};
    return true;
  }
  if (text == "retry") {
    out = {ErrorPolicy::Mode::kRetry, -1};
    return true;
  }
  if (text.rfind("retry:", 0) == 0) {
    int n = 0;
    const char* first = text.data() + 6;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || end != last || n < 0 || first == last) return false;
    out = {ErrorPolicy::Mode::kRetry, n};
    return true;
  }
  return false;
}

bool parse_box_answers(const std::string& text, std::vector<BoxAnswer>& out) {
  std::vector<BoxAnswer> answers;
  size_t start = 0;
  // The <= makes text that is empty or ends in a comma still yield a final word, and that word
  // must match a name too.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    bool known = false;
    for (const BoxAnswer a :
         {BoxAnswer::kOk, BoxAnswer::kCancel, BoxAnswer::kYes, BoxAnswer::kNo, BoxAnswer::kRetry}) {
      if (word == box_answer_name(a)) {
        answers.push_back(a);
        known = true;
      }
    }
    if (!known) return false;
    start = end + 1;
  }
  // out is replaced only when every word is a known answer.
  out = std::move(answers);
  return true;
}

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  box_answers_.assign(options_.box_answers.begin(), options_.box_answers.end());
  // Both clocks are set up before start_ reads one of them, so input times count from
  // construction.
  virtual_now_ = kClockStart;
  real_origin_ = monotonic_ms();
  start_ = now_ms();
  if (!options_.frames_dir.empty()) host_make_folders(options_.frames_dir);
  if (options_.audio_device) {
    audio_ = std::make_unique<VirtualAudioDevice>(
        [this] { return now_ms(); }, VirtualAudioOptions{.mute = options_.mute,
                                                         .wav_path = options_.audio_out,
                                                         .capture = options_.audio_capture,
                                                         .record = options_.audio_record});
  }
  if (!options_.box_log_path.empty()) {
    // The log is opened for appending, so several runs can share one file. If it cannot be opened,
    // every log write is skipped.
    box_log_ = std::fopen(options_.box_log_path.c_str(), "a");
  }
}

HeadlessPlatform::~HeadlessPlatform() {
  audio_.reset();
  if (box_log_) std::fclose(box_log_);
}

uint32_t HeadlessPlatform::now_ms() {
  if (options_.virtual_clock) return virtual_now_;
  // Real time is cast to 32 bits, so after about 49.7 days it wraps like a 32-bit tick count.
  return static_cast<uint32_t>(kClockStart + (monotonic_ms() - real_origin_));
}

void HeadlessPlatform::sleep_ms(uint32_t ms) {
  if (options_.virtual_clock) {
    // A zero sleep still lets one millisecond pass, so that a loop that only yields does not
    // freeze time.
    advance_virtual(virtual_elapsed_ + (ms == 0 ? 1 : ms));
    return;
  }
  // When a signal cuts nanosleep short, it writes the time still left into ts, so the loop sleeps
  // out the rest.
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
  // In real time the audio device catches up after each sleep; under the virtual clock
  // advance_virtual does this.
  if (audio_) audio_->advance();
}

// The workers run when the virtual clock passes their next period, in the order of their times,
// on the thread that sleeps; the audio device plays up to each of those moments first.
void HeadlessPlatform::advance_virtual(uint64_t target) {
  // A worker that sleeps does not run other workers inside itself: in_worker_ stops this loop and
  // the clock simply moves. Each pass runs the worker due soonest at or before target, taking the
  // first in the list on a tie. Example: with workers every 10 and 25 ms from elapsed 0, sleeping
  // 30 runs them at 10, 20, 25 and 30.
  while (!in_worker_) {
    VirtualWorker* next = nullptr;
    for (VirtualWorker& w : workers_) {
      if (w.due <= target && (!next || w.due < next->due)) next = &w;
    }
    if (!next) break;
    // max keeps time from going back when a worker's own sleep has already moved it past this due
    // time.
    virtual_elapsed_ = std::max(virtual_elapsed_, next->due);
    virtual_now_ = static_cast<uint32_t>(kClockStart + virtual_elapsed_);
    if (audio_) audio_->advance();
    next->due += next->period;
    // The work is copied and its due time moved on before the call, because the work may stop
    // workers and so change the list that next points into.
    const std::function<void()> work = next->work;
    in_worker_ = true;
    work();
    in_worker_ = false;
  }
  // Afterwards the clock rests at target, even when no worker was due.
  virtual_elapsed_ = std::max(virtual_elapsed_, target);
  virtual_now_ = static_cast<uint32_t>(kClockStart + virtual_elapsed_);
  if (audio_) audio_->advance();
}

class VirtualWorkerHandle : public WorkerThread {
 public:
  VirtualWorkerHandle(HeadlessPlatform& platform, uint64_t id) : platform_(platform), id_(id) {}
  // Destroying the handle removes the worker, so it never runs again.
  ~VirtualWorkerHandle() override { platform_.worker_stop(id_); }

 private:
  HeadlessPlatform& platform_;
  uint64_t id_;
};

std::unique_ptr<WorkerThread> HeadlessPlatform::worker_start(uint32_t period_ms,
                                                             std::function<void()> work) {
  if (!options_.virtual_clock) return real_worker_start(period_ms, std::move(work));
  // The period is at least 1 ms, so one worker cannot run endlessly at a single moment. The first
  // run comes one period from now.
  const uint32_t period = std::max<uint32_t>(period_ms, 1);
  workers_.push_back(VirtualWorker{.id = ++next_worker_id_,
                                   .period = period,
                                   .due = virtual_elapsed_ + period,
                                   .work = std::move(work)});
  // The handle gets the id just given out, which it uses to remove the worker later.
  return std::make_unique<VirtualWorkerHandle>(*this, next_worker_id_);
}

void HeadlessPlatform::worker_stop(uint64_t id) {
  workers_.remove_if([id](const VirtualWorker& w) { return w.id == id; });
}

AudioDevice* HeadlessPlatform::audio_open() {
  // Null when the options asked for no audio device.
  if (!audio_) return nullptr;
  audio_open_ = true;
  return audio_.get();
}

void HeadlessPlatform::audio_close() {
  // Rings are released only if the device was opened.
  if (audio_ && audio_open_) audio_->release_all();
  audio_open_ = false;
}

bool HeadlessPlatform::window_create(const WindowDesc& desc) {
  // Nothing is shown; the title, full-screen flag and size are only recorded.
  window_created_ = true;
  title_ = desc.title;
  fullscreen_ = desc.fullscreen;
  frame_width_ = desc.client_width;
  frame_height_ = desc.client_height;
  return true;
}

void HeadlessPlatform::window_set_client_size(int32_t width, int32_t height) {
  frame_width_ = width;
  frame_height_ = height;
}

// The frame is copied row by row from its stride into a packed buffer of 3 bytes a pixel, so
// last_frame_ has no row padding. With frames_dir set, each frame is also written as a PNG
// numbered from 1, such as frame-000001.png, into the folder the constructor made.
void HeadlessPlatform::present(const FrameView& frame, std::span<const Rect>) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  frame_width_ = frame.width;
  frame_height_ = frame.height;
  const size_t row = static_cast<size_t>(frame.width) * 3;
  last_frame_.resize(row * static_cast<size_t>(frame.height));
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint8_t* src = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.stride);
    std::copy(src, src + row, last_frame_.begin() + static_cast<ptrdiff_t>(row * y));
  }
  ++frames_presented_;
  if (!options_.frames_dir.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06llu.png",
                  static_cast<unsigned long long>(frames_presented_));
    write_png_rgb(options_.frames_dir + name, frame);
  }
}

void HeadlessPlatform::status_show(const std::string&, const std::string&) {
  status_shown_ = true;
  ++status_show_count_;
}

void HeadlessPlatform::add_input(const std::vector<TimedEvent>& events) {
  // Events not yet delivered are merged with the new ones and sorted stably by time, so on equal
  // times the earlier-queued events come first. Delivered events are dropped and delivery restarts
  // at index 0.
  std::vector<TimedEvent> rest(timed_.begin() + static_cast<ptrdiff_t>(timed_next_), timed_.end());
  rest.insert(rest.end(), events.begin(), events.end());
  std::stable_sort(rest.begin(), rest.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.at_ms < b.at_ms; });
  timed_ = std::move(rest);
  timed_next_ = 0;
}

// Parsed answers are appended to options_.dialog_answers, which run_dialog takes in order. A
// failure gives false with a message naming the file.
bool HeadlessPlatform::load_dialog_answers(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  if (!parse_dialog_answers(text.str(), options_.dialog_answers, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

// The error text has the form path:line: message, taken from the script parser.
bool HeadlessPlatform::load_input_file(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  InputScriptError parse_error;
  auto events = parse_input_script(text.str(), &parse_error);
  if (!events) {
    if (error) {
      *error = path + ":" + std::to_string(parse_error.line) + ": " + parse_error.message;
    }
    return false;
  }
  add_input(*events);
  return true;
}

void HeadlessPlatform::pump_events() {
  // A termination request becomes a single quit event, queued only once.
  if (!termination_seen_ && termination_requested()) {
    termination_seen_ = true;
    Event e;
    e.type = EventType::kQuit;
    e.time = now_ms();
    ready_.push_back(std::move(e));
  }
  // Event times are milliseconds since construction. An event is delivered once that much time has
  // passed and is stamped with its absolute time, start_ + at_ms. The unsigned subtraction stays
  // correct across a wrap of the clock.
  const uint32_t elapsed = now_ms() - start_;
  while (timed_next_ < timed_.size() && timed_[timed_next_].at_ms <= elapsed) {
    Event e = timed_[timed_next_].event;
    e.time = start_ + timed_[timed_next_].at_ms;
    // Keys typed while the file holds Alt down come with Alt, as from a keyboard.
    constexpr int32_t kVkMenu = 0x12;
    if (e.type == EventType::kKeyDown || e.type == EventType::kKeyUp) {
      // Alt's own key events are not marked; its down and up only set the state that later keys
      // take on.
      if (e.key == kVkMenu) {
        alt_down_ = e.type == EventType::kKeyDown;
      } else {
        e.alt = e.alt || alt_down_;
      }
    }
    ready_.push_back(std::move(e));
    ++timed_next_;
  }
}

bool HeadlessPlatform::poll_event(Event& out) {
  // Each poll first moves the quit request and any due timed events into the ready queue.
  pump_events();
  if (ready_.empty()) return false;
  out = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

void HeadlessPlatform::menu_check(int32_t command, bool checked) {
  // A command with no menu item is ignored.
  if (MenuItem* item = find_menu_item(menu_, command)) item->checked = checked;
}

void HeadlessPlatform::menu_enable(int32_t command, bool enabled) {
  if (MenuItem* item = find_menu_item(menu_, command)) item->enabled = enabled;
}

BoxAnswer HeadlessPlatform::policy_answer(BoxKind kind, BoxButtons buttons) {
  // Example with "retry:2": the first two error boxes with Retry/Cancel get Retry, and the third
  // and later get Cancel, since retries_used_ counts over the whole run. A retry count of -1 sets
  // no limit.
  if (kind != BoxKind::kError || is_affirmative_first(buttons)) return affirmative(buttons);
  if (options_.on_error.mode == ErrorPolicy::Mode::kCancel) return negative(buttons);
  if (options_.on_error.retries >= 0 && retries_used_ >= options_.on_error.retries) {
    return negative(buttons);
  }
  ++retries_used_;
  return affirmative(buttons);
}

BoxAnswer HeadlessPlatform::message_box(BoxKind kind, BoxButtons buttons,
                                        const std::string& caption, const std::string& text) {
  BoxAnswer answer = BoxAnswer::kOk;
  // A queued answer is used only if the box has that button. Otherwise it stays queued for a later
  // box and the policy answers this one.
  if (!box_answers_.empty() && answer_fits(box_answers_.front(), buttons)) {
    answer = box_answers_.front();
    box_answers_.pop_front();
  } else {
    answer = policy_answer(kind, buttons);
  }
  boxes_.push_back({kind, buttons, caption, text, answer});
  write_box_log(boxes_.back());
  // Without a screen an error would go unseen: it is said on standard error as well.
  if (kind == BoxKind::kError) std::fprintf(stderr, "vostel: %s\n", text.c_str());
  return answer;
}

void HeadlessPlatform::write_box_log(const BoxRecord& record) {
  const nlohmann::json line = {{"kind", box_kind_name(record.kind)},
                               {"caption", record.caption},
                               {"text", record.text},
                               {"buttons", box_buttons_name(record.buttons)},
                               {"answer", box_answer_name(record.answer)}};
  // Invalid UTF-8 in the caption or text is replaced instead of making the dump throw, and each
  // record stays on one line.
  write_log_line(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void HeadlessPlatform::write_log_line(const std::string& json) {
  // The log is flushed after every line, so it is complete up to the last record even if the
  // process dies.
  if (!box_log_) return;
  const std::string out = json + "\n";
  std::fwrite(out.data(), 1, out.size(), box_log_);
  std::fflush(box_log_);
}

bool HeadlessPlatform::window_set_fullscreen(bool fullscreen, const DisplayMode* mode) {
  // The mode is kept only when going full screen with one given, and the switch always reports
  // success.
  fullscreen_ = fullscreen;
  fullscreen_mode_.reset();
  if (fullscreen && mode) fullscreen_mode_ = *mode;
  return true;
}

namespace {

// The value a control shows, as the box log gives it.
nlohmann::ordered_json control_value(const DialogControl& c) {
  // The form a control's value takes in the dialog log: a slider's number, a check's true or
  // false, a choice's items with the selected text (null when the index is out of range), an
  // edit's text, null for pictures and icons, and the label for everything else.
  switch (c.kind) {
    case DialogControl::Kind::kSlider:
      return c.value;
    case DialogControl::Kind::kCheck:
      return c.value != 0;
    case DialogControl::Kind::kChoice: {
      const bool valid = c.value >= 0 && static_cast<size_t>(c.value) < c.choices.size();
      return {{"items", c.choices},
              {"selected", valid ? nlohmann::ordered_json(c.choices[static_cast<size_t>(c.value)])
                                 : nlohmann::ordered_json()}};
    }
    case DialogControl::Kind::kEdit:
      return c.text;
    case DialogControl::Kind::kPicture:
    case DialogControl::Kind::kIcon:
      return nullptr;
    case DialogControl::Kind::kLabel:
    case DialogControl::Kind::kLink:
    case DialogControl::Kind::kButton:
      break;
  }
  return c.label;
}

// Sets one control as a player would; false (with why) when the setting does not fit it.
bool apply_setting(DialogControl& c, const DialogAnswer::Setting& s, std::string& why) {
  using Type = DialogAnswer::Setting::Type;
  // Sliders take numbers clamped to their range, so 500 on a 0..100 slider gives 100. Checks take
  // true/false or a number, with nonzero meaning checked. Choices take an entry's exact text or
  // its index, and edits take text. A type that does not suit the control breaks out to the shared
  // message.
  switch (c.kind) {
    case DialogControl::Kind::kSlider:
      if (s.type != Type::kNumber) break;
      c.value = static_cast<int32_t>(std::clamp<int64_t>(s.number, c.min, c.max));
      return true;
    case DialogControl::Kind::kCheck:
      if (s.type == Type::kText) break;
      c.value = (s.type == Type::kFlag ? s.flag : s.number != 0) ? 1 : 0;
      return true;
    case DialogControl::Kind::kChoice:
      if (s.type == Type::kText) {
        const auto it = std::find(c.choices.begin(), c.choices.end(), s.text);
        if (it == c.choices.end()) {
          why = "the list has no entry \"" + s.text + "\"";
          return false;
        }
        c.value = static_cast<int32_t>(it - c.choices.begin());
        return true;
      }
      // Negative or too-large indexes are refused before the cast.
      if (s.type == Type::kNumber && s.number >= 0 &&
          static_cast<uint64_t>(s.number) < c.choices.size()) {
        c.value = static_cast<int32_t>(s.number);
        return true;
      }
      why = "no such list entry";
      return false;
    case DialogControl::Kind::kEdit:
      if (s.type != Type::kText) break;
      c.text = s.text;
      return true;
    default:
      why = "the control cannot be set";
      return false;
  }
  why = "the value does not suit the control";
  return false;
}

}  // namespace

// Each line holds one JSON object that makes one DialogAnswer: "dialog" names the dialog it is
// for, "set" maps control ids 1..65535 to values, and "press" lists button ids or "escape". Blank
// lines are skipped but still counted, so error line numbers match the file. Answers from lines
// before a bad line are already in out when false is returned.
bool parse_dialog_answers(const std::string& text, std::vector<DialogAnswer>& out,
                          std::string* error) {
  size_t pos = 0;
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(line_no) + ": " + why;
    return false;
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    // A last line without a newline ends at the end of the text, and the loop then stops.
    pos = end + 1;
    ++line_no;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Parsing runs without exceptions, so bad JSON comes back as a discarded value.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    DialogAnswer answer;
    if (j.contains("dialog")) {
      if (!j["dialog"].is_string()) return fail("\"dialog\" is not a text");
      answer.dialog = j["dialog"].get<std::string>();
    }
    if (j.contains("set")) {
      if (!j["set"].is_object()) return fail("\"set\" is not an object");
      for (const auto& [key, value] : j["set"].items()) {
        DialogAnswer::Setting s;
        char* rest = nullptr;
        const long id = std::strtol(key.c_str(), &rest, 10);
        if (key.empty() || *rest != '\0' || id <= 0 || id > 0xFFFF) {
          return fail("\"" + key + "\" is not a control id");
        }
        s.id = static_cast<int32_t>(id);
        if (value.is_boolean()) {
          s.type = DialogAnswer::Setting::Type::kFlag;
          s.flag = value.get<bool>();
        } else if (value.is_number_integer()) {
          // Whole numbers go into number; a value such as 1.5 is refused.
          s.number = value.get<int64_t>();
        } else if (value.is_string()) {
          s.type = DialogAnswer::Setting::Type::kText;
          s.text = value.get<std::string>();
        } else {
          return fail("control " + key + " takes a number, true/false or a text");
        }
        answer.set.push_back(std::move(s));
      }
    }
    if (j.contains("press")) {
      if (!j["press"].is_array()) return fail("\"press\" is not a list");
      for (const auto& p : j["press"]) {
        if (p.is_string() && p.get<std::string>() == "escape") {
          answer.press.push_back(kDialogCancel);
        } else if (p.is_number_integer() && p.get<int64_t>() > 0 && p.get<int64_t>() <= 0xFFFF) {
          // Only 1..65535 pass, so reading the value as int32_t cannot overflow.
          answer.press.push_back(p.get<int32_t>());
        } else {
          return fail("\"press\" takes button ids and \"escape\"");
        }
      }
    }
    out.push_back(std::move(answer));
  }
  return true;
}

// Records the controls before answering, then takes the next queued answer whether or not it fits;
// an answer for another dialog, or no answer at all, cancels. Settings are applied in order, each
// followed by on_change. Presses then run in order until one closes the dialog.
int32_t HeadlessPlatform::run_dialog(DialogDesc& dialog) {
  nlohmann::ordered_json controls = nlohmann::ordered_json::object();
  for (const DialogControl& c : dialog.controls) {
    // Controls with id 0 are left out of the log.
    if (c.id != 0) controls[std::to_string(c.id)] = control_value(c);
  }
  nlohmann::ordered_json answer = "escape";
  int32_t result = kDialogCancel;
  auto warn = [&](const std::string& why) {
    std::fprintf(stderr, "vostel: dialog answer for %s: %s\n", dialog.name.c_str(), why.c_str());
  };
  if (next_dialog_answer_ < options_.dialog_answers.size()) {
    const DialogAnswer& a = options_.dialog_answers[next_dialog_answer_++];
    // The answer is used up even though its name does not match, so later answers stay lined up
    // with later dialogs.
    if (!a.dialog.empty() && a.dialog != dialog.name) {
      warn("the line is for " + a.dialog + "; the dialog is cancelled");
    } else {
      for (const DialogAnswer::Setting& s : a.set) {
        DialogControl* c = dialog.find(s.id);
        std::string why;
        if (!c) {
          warn("no control " + std::to_string(s.id));
        } else if (!apply_setting(*c, s, why)) {
          warn("control " + std::to_string(s.id) + ": " + why);
        } else if (dialog.on_change) {
          dialog.on_change(dialog, s.id);
        }
      }
      bool ended = false;
      // A pressed button that does not close the dialog only fires on_change, as a click would. A
      // closing id or escape ends the dialog with that id.
      for (int32_t id : a.press) {
        const bool closes = std::find(dialog.closing_ids.begin(), dialog.closing_ids.end(), id) !=
                            dialog.closing_ids.end();
        const DialogControl* c = dialog.find(id);
        // Escape cancels even when no button has the id kDialogCancel.
        if (id == kDialogCancel && (!c || c->kind != DialogControl::Kind::kButton)) {
          answer = "escape";  // Escape works without a Cancel button
        } else if (!c || (c->kind != DialogControl::Kind::kButton &&
                          c->kind != DialogControl::Kind::kLink)) {
          warn("no button " + std::to_string(id));
          continue;
        } else {
          answer = id;
        }
        if (closes || id == kDialogCancel) {
          result = id;
          ended = true;
          break;
        }
        if (dialog.on_change) dialog.on_change(dialog, id);
      }
      // If no press closed the dialog, it is logged as escaped and returns kDialogCancel.
      if (!ended) answer = "escape";
    }
  }
  DialogRecord record;
  record.name = dialog.name;
  record.controls_json = controls.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  record.result = result;
  // closed keeps the controls as the answer left them, for tests to read.
  record.closed = dialog.controls;
  dialogs_.push_back(std::move(record));
  const nlohmann::ordered_json line = {{"kind", "dialog"},
                                       {"name", dialog.name},
                                       {"caption", dialog.title},
                                       {"controls", std::move(controls)},
                                       {"answer", std::move(answer)}};
  write_log_line(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return result;
}

std::optional<std::string> HeadlessPlatform::file_dialog(const FileDialogDesc& desc) {
  // A path queued by a test first; then a queued OK or Cancel; else the dialog's default button,
  // which takes the proposed name.
  std::optional<std::string> answer;
  // The proposed path joins folder and name with '/', or is the bare name when there is no folder.
  const std::string proposed =
      desc.folder.empty() ? desc.file_name : desc.folder + "/" + desc.file_name;
  if (!file_answers_.empty()) {
    answer = std::move(file_answers_.front());
    file_answers_.pop_front();
  } else if (!box_answers_.empty() && (box_answers_.front() == BoxAnswer::kOk ||
                                       box_answers_.front() == BoxAnswer::kCancel)) {
    // A queued OK or Cancel comes from the queue that message_box also reads; Cancel gives
    // nullopt.
    if (box_answers_.front() == BoxAnswer::kOk) answer = proposed;
    box_answers_.pop_front();
  } else {
    answer = proposed;
  }
  // Written the same way as write_log_line does; the answer is null when the dialog was cancelled.
  if (box_log_) {
    nlohmann::json line = {{"kind", "file_dialog"},
                           {"dialog", desc.kind == FileDialogKind::kSave ? "save" : "open"},
                           {"title", desc.title},
                           {"folder", desc.folder},
                           {"file_name", desc.file_name},
                           {"answer", answer ? nlohmann::json(*answer) : nlohmann::json()}};
    const std::string out =
        line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(out.data(), 1, out.size(), box_log_);
    std::fflush(box_log_);
  }
  return answer;
}

bool HeadlessPlatform::launch(const std::string& program, const std::vector<std::string>& args,
                              const std::string& working_dir) {
  // Nothing is started: the command line and folder are recorded and logged, and the launch always
  // reports success.
  LaunchRecord record;
  record.argv.push_back(program);
  record.argv.insert(record.argv.end(), args.begin(), args.end());
  record.working_dir = working_dir;
  nlohmann::json line = {{"kind", "launch"}, {"argv", record.argv}};
  if (!working_dir.empty()) line["cwd"] = working_dir;
  write_log_line(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  launches_.push_back(std::move(record));
  return true;
}

bool HeadlessPlatform::open_with_desktop(const std::string& path_or_url) {
  // Opening a file or link is recorded as a launch of xdg-open with that one argument.
  return launch("xdg-open", {path_or_url}, std::string());
}

void HeadlessPlatform::exit_process(int code) {
  // Without a screen the last box is often the only word on why the run ended (an error box
  // said its text already).
  if (!boxes_.empty() && boxes_.back().answer == BoxAnswer::kCancel &&
      boxes_.back().kind != BoxKind::kError) {
    std::fprintf(stderr, "vostel: ended after \"%s\"\n", boxes_.back().text.c_str());
  }
  // std::_Exit runs no destructors or exit handlers, so the log, the audio output and every C
  // stream are flushed first.
  if (box_log_) std::fflush(box_log_);
  if (audio_) audio_->flush();
  std::fflush(nullptr);
  // Exit statuses hold 8 bits, so 256 becomes 0 and -1 becomes 255.
  std::_Exit(code & 0xFF);
}

}  // namespace vostel
