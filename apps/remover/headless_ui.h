// The removal program without a window: message boxes answered by the headless back end's policy,
// the two dialogs answered from the command line, and each box, dialog and launch written to the
// box log as one JSON line, in the order they happened.
#pragma once

#include "platform/headless/headless_platform.h"
#include "remover/options.h"
#include "remover/remover.h"

namespace vostel {

class HeadlessUi : public RemoverUi {
 public:
  HeadlessUi(HeadlessPlatform& platform, const RemoverOptions& options)
      : platform_(platform), options_(options) {}

  BoxAnswer message_box(BoxKind kind, BoxButtons buttons, std::string_view caption,
                        std::string_view text) override;
  int32_t main_dialog(const MainDialog& dialog) override;
  std::optional<bool> confirm(const ConfirmDialog& dialog) override;
  void open_file(const std::string& host_path) override;
  void clipboard_set_text(std::string_view text) override;

 private:
  HeadlessPlatform& platform_;
  const RemoverOptions& options_;
  bool answered_ = false;  // the main dialog's first answer is the command line's
};

}  // namespace vostel
