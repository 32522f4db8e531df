// The removal program's run: "install.env" read as key-value and as list file, the refusal of a
// second copy, the main dialog with its picture and buttons, and the removal behind its
// "アンインストール" button with the confirmation, the steps in their order and every message. What
// the user sees and answers goes through RemoverUi, which the window and the headless front ends
// fill; the work on the host is removal.h's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/rct.h"
#include "platform/platform.h"
#include "remover/removal.h"

namespace vostel {

// The main dialog's buttons: 1000 always "中止"; with a read-me button, 1001 is the read-me and
// 1002 "アンインストール", otherwise 1001 is "アンインストール".
inline constexpr int32_t kButtonClose = 1000;
inline constexpr int32_t kButtonMiddle = 1001;
inline constexpr int32_t kButtonTop = 1002;

struct DialogButton {
  int32_t id = 0;
  std::string label;  // Shift-JIS
  int32_t y = 0;      // dialog units
};

struct MainDialog {
  std::string title;                  // Shift-JIS
  std::vector<DialogButton> buttons;  // from the top down
  std::optional<RctPicture> picture;
  int32_t picture_x = 0;  // client pixels: centred in the square of the client height
  int32_t picture_y = 0;
  int32_t remove_id = 0;  // the button that removes
  std::optional<int32_t> readme_id;
};

// The dialog's size and its buttons' column, in dialog units.
inline constexpr int32_t kMainWidth = 234;
inline constexpr int32_t kMainHeight = 179;
inline constexpr int32_t kButtonX = 155;
inline constexpr int32_t kButtonWidth = 75;
inline constexpr int32_t kButtonHeight = 14;
inline constexpr int32_t kConfirmWidth = 214;
inline constexpr int32_t kConfirmHeight = 79;

struct ConfirmDialog {
  std::string caption;       // "アンインストールの確認"
  std::string text;          // the question with the folder
  std::string check_label;   // "セーブファイルも削除する"
  std::string ok_label;      // "OK"
  std::string cancel_label;  // "ｷｬﾝｾﾙ"
};

// The user's side. Texts are Shift-JIS; the front end converts them for the host.
class RemoverUi {
 public:
  virtual ~RemoverUi() = default;
  virtual BoxAnswer message_box(BoxKind kind, BoxButtons buttons, std::string_view caption,
                                std::string_view text) = 0;
  // Shows the main dialog (the same one each time) and waits for a button: its id. Closing the
  // dialog answers kButtonClose.
  virtual int32_t main_dialog(const MainDialog& dialog) = 0;
  // The confirmation: nullopt for "ｷｬﾝｾﾙ", else whether the check box was ticked.
  virtual std::optional<bool> confirm(const ConfirmDialog& dialog) = 0;
  // Opens a file with the desktop's program for it.
  virtual void open_file(const std::string& host_path) = 0;
  // Error texts are also put on the clipboard, where a user can paste them into a report.
  virtual void clipboard_set_text(std::string_view text) = 0;
};

enum class LockState { kHeld, kTaken, kFailed };

struct RemoverSetup {
  std::string game_dir;      // absolute host path
  std::string program_path;  // absolute host path of this program; empty when unknown
  Places places;
  std::function<void(const std::string&)> warn;
  // Takes the single-instance lock of that name for the rest of the run.
  std::function<LockState(const std::string& name, std::string* error)> lock;
};

// The lock's name for a dialog title: made from its hash, so any title gives a valid file name.
std::string remover_lock_name(std::string_view dialog_title);

// The main dialog of this installation (picture not loaded).
MainDialog main_dialog_for(const InstallEnv& env);

// The whole run; the exit code (0, or 255 after a fatal start error or Cancel in an error box).
int remover_run(const RemoverSetup& setup, RemoverUi& ui);

// What the dialog does with a button; reentry while a button is handled is ignored (the busy
// flag). kClose ends the dialog; kQuit ends the program with 255.
enum class DialogStep { kStay, kClose, kQuit, kIgnored };

class MainDialogHandler {
 public:
  MainDialogHandler(const RemoverSetup& setup, RemoverUi& ui, RemovalTarget target,
                    const MainDialog& dialog)
      : setup_(setup), ui_(ui), target_(std::move(target)), dialog_(dialog) {}
  DialogStep press(int32_t id);

 private:
  DialogStep remove();
  const RemoverSetup& setup_;
  RemoverUi& ui_;
  RemovalTarget target_;
  const MainDialog& dialog_;
  bool busy_ = false;
};

}  // namespace vostel
