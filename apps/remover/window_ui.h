// The removal program in a window: the main dialog and the confirmation drawn as forms by the SDL
// back end (Dear ImGui, like the engine's boxes), message boxes over them.
#pragma once

#include <optional>
#include <string>

#include "platform/form.h"
#include "platform/sdl/sdl_platform.h"
#include "remover/remover.h"

namespace vostel {

class WindowUi : public RemoverUi {
 public:
  // With a `screenshot` path, the main dialog is written there as a PPM picture once it is drawn
  // and then cancelled (for tests).
  WindowUi(SdlPlatform& platform, std::string screenshot)
      : platform_(platform), screenshot_(std::move(screenshot)) {}

  BoxAnswer message_box(BoxKind kind, BoxButtons buttons, std::string_view caption,
                        std::string_view text) override;
  int32_t main_dialog(const MainDialog& dialog) override;
  std::optional<bool> confirm(const ConfirmDialog& dialog) override;
  void open_file(const std::string& host_path) override;
  void clipboard_set_text(std::string_view text) override;

 private:
  bool take_screenshot();

  SdlPlatform& platform_;
  std::string screenshot_;
  std::optional<FormDesc> main_form_;
};

// The forms of the two dialogs.
FormDesc main_form(const MainDialog& dialog);
FormDesc confirm_form(const ConfirmDialog& dialog);
inline constexpr int32_t kConfirmOk = 1;
inline constexpr int32_t kConfirmCancel = 2;
inline constexpr int32_t kConfirmCheck = 1007;
inline constexpr int32_t kConfirmText = 1026;

}  // namespace vostel
