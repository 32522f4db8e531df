/*
 * Drives the removal program. remover_run reads "install.env" twice, first for its values and then
 * for its lists, builds the main dialog, takes a lock named after the dialog's title and loads the
 * picture. It then hands each pressed button to MainDialogHandler until the handler closes or
 * quits. Errors show an error box whose text also goes to the clipboard. The run returns 0 when it
 * ends normally or finds another instance running, and 255 otherwise. MainDialogHandler::remove
 * asks for confirmation, runs the removal steps in a fixed order and removes the program and its
 * folders last.
 */
#include "remover/remover.h"

#include "common/encoding.h"
#include "common/host_path.h"
#include "common/name_hash.h"
#include "common/read_file.h"
#include "common/strformat.h"
#include "platform/form.h"

namespace vostel {
namespace {

// "install.env" and the picture are small; anything larger is not one of them.
constexpr ReadFileOptions kReadLimit{.max_bytes = 16u << 20, .follow_links = true};

// The UTF-8 format is converted to Shift-JIS; the value must already be Shift-JIS and fills the
// format's one "%s".
std::string fill(const char* utf8_format, std::string_view value) {
  return str_printf(sjis(utf8_format).c_str(), std::string(value).c_str());
}

BoxAnswer error_box(RemoverUi& ui, BoxButtons buttons, std::string_view caption,
                    const std::string& text) {
  // The text goes to the clipboard first, so it can still be pasted after the box is closed.
  ui.clipboard_set_text(text);
  return ui.message_box(BoxKind::kError, buttons, caption, text);
}

// Reads a file of the game folder; the retry box until it can be read, nullopt after Cancel. With
// `not_a_file`, something of that name that is too large or no plain file is no error: nullopt
// at once, and the flag set.
std::optional<std::string> read_with_retry(RemoverUi& ui, std::string_view caption,
                                           const std::string& game_dir, const char* name,
                                           bool* not_a_file = nullptr) {
  for (;;) {
    // Preset to kMissing, so that a file host_find does not find goes straight to the retry box.
    ReadFileError error = ReadFileError::kMissing;
    if (const auto path = host_find(game_dir, name)) {
      if (auto bytes = read_host_file(*path, kReadLimit, &error)) return bytes;
      // Only when the caller passes the flag; every other failure is offered for retry.
      if ((error == ReadFileError::kTooLarge || error == ReadFileError::kNotFile) && not_a_file) {
        *not_a_file = true;
        return std::nullopt;
      }
    }
    const std::string text = fill("ファイル[%s]の読み込みで失敗しました", name);
    // Any answer other than Cancel loops back and tries the file again.
    if (error_box(ui, BoxButtons::kRetryCancel, caption, text) == BoxAnswer::kCancel) {
      return std::nullopt;
    }
  }
}

// The dialog's picture: false after Cancel in the retry box. A file that is there but is no plain
// RCT picture leaves the dialog without one.
bool load_picture(RemoverUi& ui, const std::string& game_dir, MainDialog& dialog) {
  bool not_a_file = false;
  const auto bytes = read_with_retry(ui, dialog.title, game_dir, kPictureName, &not_a_file);
  // Cancel returns false. A picture name that is no usable file returns true, leaving the dialog
  // without a picture.
  if (!bytes) return not_a_file;
  const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes->data()),
                                      bytes->size());
  auto picture = rct_decode(file);
  // A file that does not decode, or is not a plain picture, leaves the dialog without one but lets
  // the program go on.
  if (!picture || picture->header.kind != RctKind::kPlain) return true;
  const int64_t side = form_pixels(kMainHeight);
  // Centres the picture in a square of form_pixels(kMainHeight). For example, side 200 and width
  // 120 give x 40, and a wider picture gives a negative offset. The arithmetic is done in int64_t.
  dialog.picture_x = static_cast<int32_t>((side - int64_t{picture->header.width}) / 2);
  dialog.picture_y = static_cast<int32_t>((side - int64_t{picture->header.height}) / 2);
  dialog.picture = std::move(picture);
  return true;
}

}  // namespace

// For example, a hash of 0x1a2b gives "remover-00001a2b". The same title always gives the same
// name, so two runs for one game share a lock.
std::string remover_lock_name(std::string_view dialog_title) {
  return str_printf("remover-%08x", name_hash(dialog_title));
}

MainDialog main_dialog_for(const InstallEnv& env) {
  MainDialog d;
  d.title = install_dialog_title(env);
  const std::string remove = sjis("アンインストール");
  const std::string close = sjis("中止");
  // With a read-me caption there are three buttons and the remove button moves to the top; without
  // one, readme_id stays unset and the read-me branch in press cannot fire.
  if (const auto caption = readme_button_caption(env)) {
    d.buttons = {
        {kButtonTop, remove, 130}, {kButtonMiddle, *caption, 145}, {kButtonClose, close, 160}};
    d.remove_id = kButtonTop;
    d.readme_id = kButtonMiddle;
  } else {
    d.buttons = {{kButtonMiddle, remove, 145}, {kButtonClose, close, 160}};
    d.remove_id = kButtonMiddle;
  }
  return d;
}

int remover_run(const RemoverSetup& setup, RemoverUi& ui) {
  // Before the dialog exists the boxes have no caption.
  if (!host_find(setup.game_dir, kInstallEnvName)) {
    error_box(ui, BoxButtons::kOk, "",
              sjis("起動に必要なファイルが不足しています。\nインストールの異常終了、起動するフォル"
                   "ダ異常、等を確認してください。"));
    return 255;
  }
  const auto env_bytes = read_with_retry(ui, "", setup.game_dir, kInstallEnvName);
  if (!env_bytes) return 255;
  const InstallEnv env = read_install_env(*env_bytes);

  // The second reading opens the file again, as a list.
  const auto path = host_find(setup.game_dir, kInstallEnvName);
  // This second reading has no retry: if it fails, the box is shown once and the run ends.
  const auto list_bytes = path ? read_host_file(*path, kReadLimit) : std::nullopt;
  if (!list_bytes) {
    error_box(ui, BoxButtons::kRetryCancel, "",
              fill("[%s]ファイルを開けませんでした。", kInstallEnvName));
    return 255;
  }
  InstallLists lists = read_install_lists(*list_bytes);
  // A section left open makes the lists unusable, so the run stops before any dialog.
  if (!lists.unclosed.empty()) {
    error_box(ui, BoxButtons::kRetryCancel, "",
              fill("[設定.env]の[%s]が終了していません", lists.unclosed));
    return 255;
  }

  MainDialog dialog = main_dialog_for(env);
  std::string lock_error;
  switch (setup.lock(remover_lock_name(dialog.title), &lock_error)) {
    case LockState::kHeld:
      break;
    // Another instance holds the lock: the user is told, and the run ends normally with 0.
    case LockState::kTaken:
      ui.message_box(BoxKind::kError, BoxButtons::kOk, install_title(env),
                     fill("[ %s ] は既に起動中です", dialog.title));
      return 0;
    case LockState::kFailed:
      error_box(ui, BoxButtons::kOk, install_title(env),
                sjis("二重起動を防ぐためのファイルを作成できませんでした。\n") +
                    utf8_to_cp932_lossy(lock_error));
      return 255;
  }

  // The lock is taken before the picture; returning here ends the run with 255.
  if (!load_picture(ui, setup.game_dir, dialog)) return 255;
  RemovalTarget target{setup.game_dir,   setup.program_path, setup.places, env,
                       std::move(lists), setup.warn};
  MainDialogHandler handler(setup, ui, std::move(target), dialog);
  // kStay and kIgnored show the dialog again; only kClose and kQuit end the loop.
  for (;;) {
    switch (handler.press(ui.main_dialog(dialog))) {
      case DialogStep::kClose:
        return 0;
      case DialogStep::kQuit:
        return 255;
      case DialogStep::kStay:
      case DialogStep::kIgnored:
        break;
    }
  }
}

DialogStep MainDialogHandler::press(int32_t id) {
  // A press that arrives while another is being handled is ignored. The Idle guard clears busy_ on
  // every return path.
  if (busy_) return DialogStep::kIgnored;
  busy_ = true;
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{busy_};
  if (id == dialog_.remove_id) return remove();
  // A read-me file that is not in the game folder only gets a warning on standard error, and the
  // dialog stays.
  if (dialog_.readme_id && id == *dialog_.readme_id) {
    const std::string name = readme_open_name(target_.env);
    if (const auto path = host_find(target_.game_dir, name)) {
      ui_.open_file(host_absolute(*path));
    } else {
      setup_.warn("the read-me file \"" + cp932_to_utf8_lossy(name) +
                  "\" is not in the game folder");
    }
    return DialogStep::kStay;
  }
  // Any other id, such as the close button, ends the dialog.
  return DialogStep::kClose;
}

DialogStep MainDialogHandler::remove() {
  const std::string& caption = dialog_.title;
  const std::string& dir = target_.game_dir;
  if (dir.empty()) {
    error_box(ui_, BoxButtons::kOk, caption, sjis("インストール先ディレクトリが不明です。"));
    return DialogStep::kStay;
  }
  // The root folder is no game's folder: nothing there is removed.
  if (dir == "/" || dir.front() != '/') {
    const BoxAnswer answer = error_box(ui_, BoxButtons::kRetryCancel, caption,
                                       sjis("インストール先の特定に失敗しました"));
    return answer == BoxAnswer::kCancel ? DialogStep::kQuit : DialogStep::kClose;
  }
  const std::string folder = host_name_to_cp932(dir);
  const ConfirmDialog confirm{
      sjis("アンインストールの確認"),
      fill("フォルダ[%s]のファイルを削除します。\nよろしいですか？", folder),
      sjis("セーブファイルも削除する"), "OK", sjis("ｷｬﾝｾﾙ")};
  // nullopt means the user cancelled; otherwise the value is the checkbox for also deleting the
  // saves.
  const std::optional<bool> delete_saves = ui_.confirm(confirm);
  if (!delete_saves) {
    error_box(ui_, BoxButtons::kOk, caption, sjis("アンインストールを中止しました"));
    return DialogStep::kStay;
  }
  // The steps follow the program's fixed order. Each one skips what it cannot do, so a failed step
  // does not stop the later ones.
  delete_game_files(target_, *delete_saves);
  delete_settings(target_);
  delete_menu_shortcuts(target_);
  delete_desktop_shortcut(target_);
  if (reg_global(target_.env)) delete_settings(target_);
  delete_ini_section(target_);
  bool parent_too = false;
  // When user files are left, the game folder cannot become empty, so the parent is not even
  // considered.
  if (user_files_left(target_)) {
    ui_.message_box(BoxKind::kPlain, BoxButtons::kOk, caption,
                    fill("フォルダ[%s]にはユーザファイルが残っています。", folder));
  } else {
    parent_too = parent_goes_too(target_);
  }
  ui_.message_box(BoxKind::kPlain, BoxButtons::kOk, caption, sjis("アンインストールを終了します"));
  // This comes after the last message box, because it may delete the running program itself.
  remove_program_and_folders(target_, parent_too);
  return DialogStep::kClose;
}

}  // namespace vostel
