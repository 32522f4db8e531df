/*
 * Answers the removal program's boxes and dialogs without a window. Message boxes and clipboard
 * text are converted from CP932 to UTF-8 and passed to the headless platform. The main dialog and
 * the confirmation are answered from the parsed command-line options. Each dialog is written to
 * the platform's log as one JSON line holding its caption, its button labels and the chosen
 * answer. Only the first main dialog takes the --answer choice; later calls are answered as close.
 */
#include "remover/headless_ui.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "common/encoding.h"

namespace vostel {
namespace {

void log(HeadlessPlatform& platform, const nlohmann::json& line) {
  // dump(-1, ...) prints without indentation or line breaks, and the replace handler substitutes
  // invalid UTF-8 instead of throwing, so each entry is a single line.
  platform.write_log_line(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

BoxAnswer HeadlessUi::message_box(BoxKind kind, BoxButtons buttons, std::string_view caption,
                                  std::string_view text) {
  return platform_.message_box(kind, buttons, cp932_to_utf8_lossy(caption),
                               cp932_to_utf8_lossy(text));
}

int32_t HeadlessUi::main_dialog(const MainDialog& dialog) {
  // Close is the answer for every call after the first, and also for the first when the answer is
  // cancel or when readme is asked but the dialog has no read-me button.
  int32_t chosen = kButtonClose;
  if (!answered_) {
    answered_ = true;
    switch (options_.answer) {
      case RemoverOptions::Answer::kRemove:
        chosen = dialog.remove_id;
        break;
      case RemoverOptions::Answer::kReadme:
        if (dialog.readme_id) {
          chosen = *dialog.readme_id;
        } else {
          std::fprintf(stderr, "remover: the dialog has no read-me button; answered as cancel\n");
        }
        break;
      case RemoverOptions::Answer::kCancel:
        break;
    }
  }
  nlohmann::json labels = nlohmann::json::array();
  std::string answer;
  for (const DialogButton& b : dialog.buttons) {
    labels.push_back(cp932_to_utf8_lossy(b.label));
    // answer stays empty when no listed button carries the chosen id.
    if (b.id == chosen) answer = cp932_to_utf8_lossy(b.label);
  }
  log(platform_, {{"kind", "dialog"},
                  {"caption", cp932_to_utf8_lossy(dialog.title)},
                  {"text", ""},
                  {"buttons", labels},
                  {"picture", dialog.picture.has_value()},
                  {"answer", answer}});
  return chosen;
}

std::optional<bool> HeadlessUi::confirm(const ConfirmDialog& dialog) {
  const std::string ok = cp932_to_utf8_lossy(dialog.ok_label);
  const std::string cancel = cp932_to_utf8_lossy(dialog.cancel_label);
  log(platform_, {{"kind", "dialog"},
                  {"caption", cp932_to_utf8_lossy(dialog.caption)},
                  {"text", cp932_to_utf8_lossy(dialog.text)},
                  {"buttons", nlohmann::json::array({ok, cancel})},
                  {"check", options_.delete_saves},
                  {"answer", options_.confirm_ok ? ok : cancel}});
  // A cancelled confirmation gives nullopt. An accepted one gives the --delete-saves flag as the
  // state of the check box.
  if (!options_.confirm_ok) return std::nullopt;
  return options_.delete_saves;
}

void HeadlessUi::open_file(const std::string& host_path) {
  // Recorded in the box log by the headless platform, not started: a scripted removal opens no
  // viewer.
  platform_.open_with_desktop(host_path);
}

void HeadlessUi::clipboard_set_text(std::string_view text) {
  platform_.clipboard_set_text(cp932_to_utf8_lossy(text));
}

}  // namespace vostel
