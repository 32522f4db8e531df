/*
 * Builds the removal program's two dialogs as form descriptions and runs them on the SDL platform.
 * main_form places each dialog button at a fixed x and at the button's own y, with its label
 * converted from CP932. confirm_form lays out a text, a check box and OK/Cancel buttons at fixed
 * positions. WindowUi keeps the main form across calls. A screenshot path makes the first drawn
 * main dialog be read back, written as a PPM, and then ended.
 */
#include "remover/window_ui.h"

#include <cstdio>
#include <span>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/encoding.h"

namespace vostel {

FormDesc main_form(const MainDialog& dialog) {
  FormDesc form;
  form.title = cp932_to_utf8_lossy(dialog.title);
  form.width = kMainWidth;
  form.height = kMainHeight;
  // Closing the window answers as kButtonClose.
  form.cancel_id = kButtonClose;
  for (const DialogButton& b : dialog.buttons) {
    form.controls.push_back({FormControl::Kind::kButton,
                             b.id,
                             {kButtonX, b.y, kButtonWidth, kButtonHeight},
                             cp932_to_utf8_lossy(b.label)});
  }
  if (dialog.picture) {
    const RctPicture& p = *dialog.picture;
    // The picture's BGR pixels go over with the header's width and height, narrowed to int32_t,
    // and are placed at the dialog's picture position.
    form.picture =
        FormPicture{p.bgr, static_cast<int32_t>(p.header.width),
                    static_cast<int32_t>(p.header.height), dialog.picture_x, dialog.picture_y};
  }
  return form;
}

FormDesc confirm_form(const ConfirmDialog& dialog) {
  FormDesc form;
  form.title = cp932_to_utf8_lossy(dialog.caption);
  form.width = kConfirmWidth;
  form.height = kConfirmHeight;
  form.default_id = kConfirmOk;
  form.cancel_id = kConfirmCancel;
  form.controls = {
      {FormControl::Kind::kText, kConfirmText, {7, 7, 200, 30}, cp932_to_utf8_lossy(dialog.text)},
      {FormControl::Kind::kCheck,
       kConfirmCheck,
       {7, 40, 200, 12},
       cp932_to_utf8_lossy(dialog.check_label)},
      {FormControl::Kind::kButton,
       kConfirmOk,
       {103, 58, 50, 14},
       cp932_to_utf8_lossy(dialog.ok_label)},
      {FormControl::Kind::kButton,
       kConfirmCancel,
       {157, 58, 50, 14},
       cp932_to_utf8_lossy(dialog.cancel_label)},
  };
  return form;
}

BoxAnswer WindowUi::message_box(BoxKind kind, BoxButtons buttons, std::string_view caption,
                                std::string_view text) {
  return platform_.message_box(kind, buttons, cp932_to_utf8_lossy(caption),
                               cp932_to_utf8_lossy(text));
}

int32_t WindowUi::main_dialog(const MainDialog& dialog) {
  // Built from the first dialog only and reused afterwards, so later calls show the first dialog's
  // title, buttons and picture.
  if (!main_form_) main_form_ = main_form(dialog);
  return platform_.run_form(*main_form_, FormPlacement::kWindow,
                            [this] { return !screenshot_.empty() && take_screenshot(); });
}

std::optional<bool> WindowUi::confirm(const ConfirmDialog& dialog) {
  FormDesc form = confirm_form(dialog);
  // Any result but OK, closing the popup included, counts as cancel.
  if (platform_.run_form(form, FormPlacement::kPopup) != kConfirmOk) return std::nullopt;
  // The answer is the checked field of the kConfirmCheck control as it stands in form after
  // run_form returns. It is false if no control has that id.
  for (const FormControl& c : form.controls) {
    if (c.id == kConfirmCheck) return c.checked;
  }
  return false;
}

void WindowUi::open_file(const std::string& host_path) { platform_.open_with_desktop(host_path); }

void WindowUi::clipboard_set_text(std::string_view text) {
  platform_.clipboard_set_text(cp932_to_utf8_lossy(text));
}

bool WindowUi::take_screenshot() {
  std::vector<uint8_t> bgr;
  int w = 0;
  int h = 0;
  // exchange empties screenshot_ first, so a failed read or write still stops further screenshots.
  const std::string path = std::exchange(screenshot_, std::string());
  if (!platform_.read_back(bgr, w, h)) {
    std::fprintf(stderr, "remover: cannot read the window back for %s\n", path.c_str());
    return true;
  }
  // Binary PPM header. For 320x200 it is "P6\n320 200\n255\n", followed by one RGB triple per
  // pixel.
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  const size_t header = ppm.size();
  ppm.resize(header + bgr.size());
  // Swaps BGR to RGB three bytes at a time. The i + 2 test stops before a trailing partial group,
  // whose bytes stay zero from resize.
  for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
    ppm[header + i] = static_cast<char>(bgr[i + 2]);
    ppm[header + i + 1] = static_cast<char>(bgr[i + 1]);
    ppm[header + i + 2] = static_cast<char>(bgr[i]);
  }
  std::string error;
  const auto* bytes = reinterpret_cast<const uint8_t*>(ppm.data());
  if (!write_file_atomic(path, std::span<const uint8_t>(bytes, ppm.size()), &error)) {
    std::fprintf(stderr, "remover: cannot write %s: %s\n", path.c_str(), error.c_str());
  }
  // A failed write is only reported, and the form is still ended.
  return true;
}

}  // namespace vostel
