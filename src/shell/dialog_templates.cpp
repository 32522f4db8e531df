/*
 * Builds the engine's dialogs as plain data. Small helpers make one control each and fill in its
 * kind, id, rectangle and label, and each template function lays out one dialog in dialog units,
 * using the fixed ids of the header. screen_mode_entries turns the platform's display modes into
 * the screen dialog's list, and screen_mode_index finds a saved mode in that list. Nothing here
 * reads the engine: the caller fills in the values before the dialog runs and reads them back
 * afterwards.
 */
#include "shell/dialog_templates.h"

#include <cstdio>

namespace vostel {
namespace {

using Kind = DialogControl::Kind;

// Controls that no code looks up, such as labels, the icon and the picture, are given id 0.
DialogControl control(Kind kind, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                      std::string label = {}) {
  DialogControl c;
  c.kind = kind;
  c.id = id;
  c.rect = {x, y, w, h};
  c.label = std::move(label);
  return c;
}

DialogControl label(int32_t x, int32_t y, int32_t w, int32_t h, std::string text,
                    bool centred = false) {
  DialogControl c = control(Kind::kLabel, 0, x, y, w, h, std::move(text));
  c.centred = centred;
  return c;
}

// Every slider is 14 units high; only its position, width and maximum vary.
DialogControl slider(int32_t id, int32_t x, int32_t y, int32_t w, int32_t max) {
  DialogControl c = control(Kind::kSlider, id, x, y, w, 14);
  c.max = max;
  return c;
}

DialogDesc dialog(const char* name, const char* title, int32_t width, int32_t height) {
  DialogDesc d;
  d.name = name;
  d.title = title;
  d.width = width;
  d.height = height;
  // Every dialog starts with OK as its default button.
  d.default_id = kIdOk;
  return d;
}

// A row of track bars, each with its label at the left and the scale's ends beside it.
void track_rows(DialogDesc& d, const char* const (&labels)[3], int32_t label_w, const char* low,
                const char* high, int32_t max) {
  // The layout follows the dialog's width. In the volume dialog (width 218, label_w 30), bar_x is
  // 7+30+22 = 59 and bar_w is 218-59-29 = 130. The high-end label therefore sits at 192 and ends
  // at 216. The rows lie at y 8, 30 and 52, and their ids are 1001 to 1003.
  const int32_t bar_x = 7 + label_w + 22;
  const int32_t bar_w = d.width - bar_x - 29;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t y = 8 + 22 * i;
    d.controls.push_back(label(7, y + 3, label_w, 8, labels[i]));
    d.controls.push_back(label(7 + label_w + 2, y + 3, 18, 8, low));
    d.controls.push_back(slider(kIdTrack1 + i, bar_x, y, bar_w, max));
    d.controls.push_back(label(bar_x + bar_w + 3, y + 3, 24, 8, high));
  }
}

// "初期化" at the left, OK and Cancel at the right, on one row.
void button_row(DialogDesc& d, int32_t y, bool with_defaults) {
  if (with_defaults)
    d.controls.push_back(control(Kind::kButton, kIdDefaults, 7, y, 50, 14, "初期化"));
  // Both buttons are placed from the right edge, 50 units wide each: OK at width-113 and Cancel at
  // width-57, which leaves 6 units between them and 7 units to the edge.
  d.controls.push_back(control(Kind::kButton, kIdOk, d.width - 113, y, 50, 14, "OK"));
  d.controls.push_back(control(Kind::kButton, kIdCancel, d.width - 57, y, 50, 14, "ｷｬﾝｾﾙ"));
}

}  // namespace

DialogDesc volume_config_template(bool gender_free) {
  DialogDesc d = dialog("VOLUMECONFIG", "サウンド設定", 218, 167);
  // The three volume bars run from 0 to 1000.
  track_rows(d, {"音楽", "音声", "効果音"}, 30, "最小", "最大", 1000);
  // Without the gender split, box 1004 is left out, and box 1005 keeps its place with a different
  // label.
  if (!gender_free) {
    d.controls.push_back(
        control(Kind::kCheck, kIdCheck1004, 12, 78, 194, 10, "男性の音声をＯＦＦ"));
  }
  d.controls.push_back(control(Kind::kCheck, kIdCheck1005, 12, 92, 194, 10,
                               gender_free ? "音声をＯＦＦ" : "女性の音声をＯＦＦ"));
  d.controls.push_back(control(Kind::kCheck, kIdCheck1006, 12, 106, 194, 10, "音楽をＯＦＦ"));
  d.controls.push_back(control(Kind::kCheck, kIdCheck1008, 12, 120, 194, 10, "効果音をOFF"));
  button_row(d, 146, true);
  return d;
}

DialogDesc speed_config_template() {
  DialogDesc d = dialog("SPEEDCONFIG", "スピード設定", 215, 109);
  // The speed bars run from 0 to 5000, with their label column widened to 48 units.
  track_rows(d, {"画面効果", "文字表示", "オートモード"}, 48, "高速", "低速", 5000);
  button_row(d, 88, true);
  return d;
}

DialogDesc screen_option_template() {
  DialogDesc d = dialog("SCREENOPTION", "スクリーン詳細設定", 230, 65);
  d.controls.push_back(label(7, 10, 52, 8, "全画面モード"));
  d.controls.push_back(control(Kind::kChoice, kIdList, 62, 7, 161, 80));
  d.controls.push_back(control(Kind::kCheck, kIdCheck1005, 7, 27, 120, 10, "常に手前に表示"));
  // The screen dialog has no defaults button.
  button_row(d, 45, false);
  return d;
}

DialogDesc select_font_template() {
  DialogDesc d = dialog("SELFONT", "フォント選択", 190, 119);
  d.controls.push_back(label(7, 10, 42, 8, "フォント名"));
  d.controls.push_back(control(Kind::kChoice, kIdList, 52, 7, 131, 80));
  button_row(d, 23, false);
  // The lower part, from 40 units (60 pixels) down; the preview paints it.
  d.controls.push_back(control(Kind::kPicture, 0, 0, 40, d.width, d.height - 40));
  return d;
}

DialogDesc about_template(bool debug) {
  // The debug box is much taller, because it holds the developer settings below the text and the
  // link.
  DialogDesc d = debug ? dialog("ABOUTDIALOG_DEBUG", "バージョン情報", 231, 289)
                       : dialog("ABOUTDIALOG", "バージョン情報", 209, 85);
  // Escape closes the box like Cancel; OK is its only button.
  d.closing_ids = {kIdOk, kIdCancel};
  // The text starts at x 30 and leaves 7 units at the right: for the width of 209, that gives 172.
  const int32_t text_w = d.width - 37;
  d.controls.push_back(control(Kind::kIcon, 0, 7, 7, 21, 20));
  DialogControl text = control(Kind::kLabel, kIdAboutText, 30, 4, text_w, 40);
  text.centred = true;
  d.controls.push_back(text);
  DialogControl link = control(Kind::kLink, kIdLink, 30, 46, text_w, 10);
  link.centred = true;
  d.controls.push_back(link);
  if (!debug) {
    // The OK button is centred: (209-50)/2 = 79.
    d.controls.push_back(control(Kind::kButton, kIdOk, (d.width - 50) / 2, 64, 50, 14, "OK"));
    return d;
  }
  // The developer rows span the width less a 7-unit margin on each side.
  const int32_t w = d.width - 14;
  d.controls.push_back(
      control(Kind::kCheck, kIdCheck1004, 7, 64, w, 10, "音声抜けをDialogBoxにて表示"));
  d.controls.push_back(
      control(Kind::kCheck, kIdCheck1005, 7, 78, w, 10, "画像抜けをDialogBoxにて表示"));
  d.controls.push_back(control(Kind::kCheck, kIdCheck1006, 7, 92, w, 10, "エラー行を自動で開く"));
  d.controls.push_back(label(7, 110, w, 8, "エディタ設定"));
  d.controls.push_back(control(Kind::kEdit, kIdEditor, 7, 120, w, 12));
  d.controls.push_back(label(7, 138, w, 8, "ソースフォルダ"));
  d.controls.push_back(control(Kind::kEdit, kIdSourceFolder, 7, 148, w, 12));
  d.controls.push_back(label(7, 170, w, 40,
                             "ソースフォルダ、エディタの設定をすると、[F11]にて\n"
                             "実行中のソース位置をエディタで開くことが出来ます。\n"
                             "エディタ設定の%fn%はファイル名に%line%はライン数に\n"
                             "変換されます。"));
  d.controls.push_back(control(Kind::kButton, kIdOk, (d.width - 50) / 2, 268, 50, 14, "OK"));
  return d;
}

std::vector<ScreenModeEntry> screen_mode_entries(const std::vector<DisplayMode>& modes,
                                                 int32_t width, int32_t height) {
  // Entry 0 carries rate 0 and bits 0, which is also what screen_mode_index falls back to.
  std::vector<ScreenModeEntry> entries{{"標準", 0, 0}};
  for (const DisplayMode& m : modes) {
    // Only modes of exactly the game's client size are listed.
    if (m.width != width || m.height != height) continue;
    if (m.bits != 16 && m.bits != 24 && m.bits != 32) continue;
    char text[96];
    // A refresh rate of 0 means the rate is unknown. Mode 60/32/640x480 reads "60Hz 32Bit
    // (640x480)", and snprintf truncates any longer text to the buffer.
    if (m.refresh != 0) {
      std::snprintf(text, sizeof text, "%dHz %dBit (%dx%d)", m.refresh, m.bits, m.width, m.height);
    } else {
      std::snprintf(text, sizeof text, "%dBit (%dx%d)", m.bits, m.width, m.height);
    }
    entries.push_back({text, m.refresh, m.bits});
  }
  return entries;
}

int32_t screen_mode_index(const std::vector<ScreenModeEntry>& entries, int32_t rate, int32_t bits) {
  // The first match wins, so a saved 0/0 selects entry 0, just as a mode that is not in the list
  // does.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].rate == rate && entries[i].bits == bits) return static_cast<int32_t>(i);
  }
  return 0;
}

}  // namespace vostel
