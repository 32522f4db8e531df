/*
 * Runs the engine's own dialogs. Each function takes a template, fills its controls from Settings
 * (turning Shift-JIS text into UTF-8) and attaches an on_change callback for reactions while the
 * dialog is open: the defaults button, the music preview, the link and the font preview. It then
 * runs the dialog through the platform. Only on OK are the controls read back: most are written
 * both to Settings and through settings_set_int or settings_set_string. select_font returns a face
 * name instead of storing anything.
 */
#include "shell/engine_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/encoding.h"
#include "common/sjis.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "persist/settings.h"
#include "platform/form.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "shell/commands.h"
#include "shell/dev_aids.h"
#include "shell/dialog_templates.h"
#include "shell/engine.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "sound/engine_channels.h"
#include "text/engine_text.h"

namespace vostel {
namespace {

// The settings' texts are kept to what their registry reads take back (259 bytes).
constexpr size_t kSettingTextMax = 259;

// An id the template lacks is ignored, so box 1004 can be set even when the gender-free template
// dropped it.
void set_value(DialogDesc& d, int32_t id, int32_t value) {
  if (DialogControl* c = d.find(id)) c->value = value;
}

// A control the template lacks reads as 0 or as an empty text, as a dialog's missing item does.
int32_t value_of(const DialogDesc& d, int32_t id) {
  const DialogControl* c = d.find(id);
  return c ? c->value : 0;
}

void set_ticked(DialogDesc& d, int32_t id, bool ticked) { set_value(d, id, ticked ? 1 : 0); }
// Any nonzero value reads as 1, so that 1 - ticked(...) is always 0 or 1.
int32_t ticked(const DialogDesc& d, int32_t id) { return value_of(d, id) != 0 ? 1 : 0; }

void set_text(DialogDesc& d, int32_t id, std::string_view sjis_text) {
  if (DialogControl* c = d.find(id)) {
    const std::string utf8 = cp932_to_utf8_lossy(sjis_text);
    // An edit control holds its editable text in `text`; every other kind shows `label`.
    if (c->kind == DialogControl::Kind::kEdit) {
      c->text = utf8;
    } else {
      c->label = utf8;
    }
  }
}

std::string text_of(const DialogDesc& d, int32_t id) {
  const DialogControl* c = d.find(id);
  if (!c) return {};
  // The text goes back to Shift-JIS and is cut to kSettingTextMax bytes before it is stored.
  return std::string(sjis_cut(utf8_to_cp932_lossy(c->text), kSettingTextMax));
}

// A switch stored at once, as the dialogs have always written them.
void store(Engine& engine, int32_t& variable, const char* name, int32_t value) {
  // The value is set in memory and in the stored settings together.
  variable = value;
  settings_set_int(engine, name, value);
}

// Every dialog is opened from the main thread with the game held: it is drawn over the last
// frame, and the clock the scripts see has moved on when it closes.
int32_t run(Engine& engine, DialogDesc& d) { return engine.platform.run_dialog(d); }

// The three track bars of the speed and sound dialogs.
void set_tracks(DialogDesc& d, int32_t a, int32_t b, int32_t c) {
  set_value(d, kIdTrack1, a);
  set_value(d, kIdTrack2, b);
  set_value(d, kIdTrack3, c);
}

// The sound dialog's four boxes: ticked means OFF.
void set_sound_switches(DialogDesc& d, int32_t male, int32_t female, int32_t music, int32_t sound) {
  // The settings hold 1 for on, and a box is ticked when its value is 0: play_music 1 leaves box
  // 1006 unticked.
  set_ticked(d, kIdCheck1004, male == 0);
  set_ticked(d, kIdCheck1005, female == 0);
  set_ticked(d, kIdCheck1006, music == 0);
  set_ticked(d, kIdCheck1008, sound == 0);
}

// What the about box's first text says with Control held: the engine's own line, then how full
// the engine is.
std::string about_statistics(Engine& engine) {
  const Graphics& g = *engine.graphics;
  const size_t cache_pages = g.images.cache.entries.size();
  // EXTPAGE counts the live pages beyond the cache entries. std::min keeps the size_t subtraction
  // from wrapping when the cache has more entries than there are live pages.
  const size_t pages = g.pages.live.size();
  char text[256];
  std::snprintf(text, sizeof text,
                "\nvostel %s\nCopyright (C) the vostel developers\n\n"
                "SPR(%d) PAGE(%d) EXTPAGE(%d) CACHE(%dM/%d%%)\nThread(%d)",
                kEngineVersion, static_cast<int>(sprite_count(g.sprites)),
                static_cast<int>(pages - std::min(pages, cache_pages)),
                static_cast<int>(g.screen.grids.size()),
                static_cast<int>(engine.shell->picture_cache_limit >> 20),
                static_cast<int>(image_cache_hit_percent(g.images.cache)),
                static_cast<int>(engine.interp.threads.threads.size()));
  return text;
}

// The preview of a face: its name and a sample line, black on the dialog's face colour.
void paint_preview(Engine& engine, DialogControl& picture, const std::string& face,
                   bool proportional) {
  // The rectangle is in dialog units and is turned into pixels here. The picture starts 40 units
  // (60 pixels) down, so subtracting top draws the name at picture row 0 and the sample at row 30.
  const auto width = static_cast<int32_t>(static_cast<float>(picture.rect.w) * kDialogUnitPixels);
  const auto height = static_cast<int32_t>(static_cast<float>(picture.rect.h) * kDialogUnitPixels);
  const auto top = static_cast<int32_t>(static_cast<float>(picture.rect.y) * kDialogUnitPixels);
  InkPicture ink;
  ink.reset(width, height);
  Text& text = *engine.text;
  FontRequest request;
  request.face = face;
  request.height = 24;
  // The face is asked for at height 24, with a width of 10 when proportional and 12 otherwise.
  request.width = proportional ? 10 : 12;
  request.proportional = proportional;
  text.raster.select(request);
  auto write = [&](std::string_view line, int32_t y) {
    int32_t x = kPreviewTextX;
    for (size_t i = 0; i < line.size();) {
      size_t length = 1;
      // Each step reads one Shift-JIS character and moves on by the byte length the decoder
      // reports.
      const uint16_t code = sjis_code_at(line, i, length);
      const int32_t advance = text.raster.extent(code);
      // Each glyph is drawn at the middle of its cell, and the pen then moves on by the glyph's
      // advance.
      text.raster.draw(code, x + advance / 2, y - top, ink);
      x += advance;
      i += length;
    }
  };
  write(face, kPreviewNameY);
  write(sjis("文字サンプルです。１２３４"), kPreviewSampleY);
  // The game's own text selects its font again before it draws.
  text.render.selected.reset();
  picture.picture_width = width;
  picture.picture_height = height;
  // The picture takes 3 bytes per pixel: an ink value of 0 becomes black, and any other value
  // becomes the bytes of kFormFaceBgr.
  picture.picture.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  uint8_t* out = picture.picture.data();
  for (const uint8_t v : ink.px) {
    for (int k = 0; k < 3; ++k) *out++ = v == 0 ? 0 : kFormFaceBgr[k];
  }
}

}  // namespace

void sound_dialog(Engine& engine) {
  Settings& s = *engine.settings;
  // This environment switch picks the template variant and also decides how box 1004 is read back.
  const bool gender_free = env_int(engine, EnvKey::kGenderFree) != 0;
  DialogDesc d = volume_config_template(gender_free);
  set_tracks(d, s.music_volume, s.voice_volume, s.sound_volume);
  set_sound_switches(d, s.talk_male, s.talk_female, s.play_music, s.play_sound);
  // Moving the music bar plays a preview at the bar's value. The defaults button resets the bars
  // and boxes to the environment's defaults without closing the dialog or storing anything.
  d.on_change = [&engine](DialogDesc& dialog, int32_t id) {
    if (id == kIdTrack1) {
      sound_music_preview(engine, value_of(dialog, kIdTrack1));
    } else if (id == kIdDefaults) {
      set_tracks(dialog, env_int(engine, EnvKey::kMusicVol), env_int(engine, EnvKey::kVoiceVol),
                 env_int(engine, EnvKey::kSoundVol));
      set_sound_switches(
          dialog, env_int(engine, EnvKey::kIsTalkMale), env_int(engine, EnvKey::kIsTalkFemale),
          env_int(engine, EnvKey::kIsPlayMusic), env_int(engine, EnvKey::kIsPlaySound));
    }
  };
  if (run(engine, d) != kIdOk) return;
  store(engine, s.music_volume, "MusicVolume", value_of(d, kIdTrack1));
  store(engine, s.voice_volume, "VoiceVolume", value_of(d, kIdTrack2));
  store(engine, s.sound_volume, "SoundVolume", value_of(d, kIdTrack3));
  // Without box 1004, male voices stay on, and box 1005 alone sets TalkFemale.
  store(engine, s.talk_male, "TalkMale", gender_free ? 1 : 1 - ticked(d, kIdCheck1004));
  store(engine, s.talk_female, "TalkFemale", 1 - ticked(d, kIdCheck1005));
  store(engine, s.play_music, "PlayMusic", 1 - ticked(d, kIdCheck1006));
  store(engine, s.play_sound, "PlaySound", 1 - ticked(d, kIdCheck1008));
  // Voices and sound effects already playing are heard at their new masters as well.
  sound_masters_changed(engine);
  // This runs only after every value has been stored.
  sound_settings_applied(engine);
}

void speed_dialog(Engine& engine) {
  Settings& s = *engine.settings;
  DialogDesc d = speed_config_template();
  set_tracks(d, s.effect_speed, s.moji_speed, s.auto_speed);
  d.on_change = [&engine](DialogDesc& dialog, int32_t id) {
    if (id != kIdDefaults) return;
    set_tracks(dialog, env_int(engine, EnvKey::kEffectSpeed), env_int(engine, EnvKey::kMojiSpeed),
               env_int(engine, EnvKey::kAutoSpeed));
  };
  if (run(engine, d) != kIdOk) return;
  store(engine, s.effect_speed, "EffectSpeed", value_of(d, kIdTrack1));
  store(engine, s.moji_speed, "MojiSpeed", value_of(d, kIdTrack2));
  store(engine, s.auto_speed, "AutoSpeed", value_of(d, kIdTrack3));
}

void screen_dialog(Engine& engine) {
  Settings& s = *engine.settings;
  // The list's choices are added in the order of `entries`, so a list index is also an index into
  // entries.
  const std::vector<ScreenModeEntry> entries = screen_mode_entries(
      engine.platform.display_modes(), engine.shell->width, engine.shell->height);
  DialogDesc d = screen_option_template();
  if (DialogControl* list = d.find(kIdList)) {
    for (const ScreenModeEntry& e : entries) list->choices.push_back(e.label);
    list->value = screen_mode_index(entries, s.fullscreen_freq, s.fullscreen_bits);
  }
  set_ticked(d, kIdCheck1005, s.topmost != 0);
  if (run(engine, d) != kIdOk) return;
  s.topmost = ticked(d, kIdCheck1005);
  const int32_t chosen = value_of(d, kIdList);
  // This rejects -1 (nothing chosen) or any index outside the list.
  if (chosen < 0 || static_cast<size_t>(chosen) >= entries.size()) return;
  const ScreenModeEntry& e = entries[static_cast<size_t>(chosen)];
  // An unchanged mode is neither stored again nor applied.
  if (e.rate == s.fullscreen_freq && e.bits == s.fullscreen_bits) return;
  store(engine, s.fullscreen_freq, "FullScFreq", e.rate);
  store(engine, s.fullscreen_bits, "FullScBits", e.bits);
  // Full screen takes the new mode only when it is entered again.
  if (screen_is_full(engine)) {
    screen_full_set(engine, false);
    screen_full_set(engine, true);
  }
}

void about_dialog(Engine& engine) {
  Settings& s = *engine.settings;
  // Outside release mode, the script position is shown before the box opens.
  const bool debug = !release_mode(engine);
  if (debug) show_script_position(engine);
  DialogDesc d = about_template(debug);
  if (engine.window->input.control_held) {
    set_text(d, kIdAboutText, about_statistics(engine));
  } else {
    std::string text = "\n" + env_string(engine, EnvKey::kAppName) + "\n" +
                       env_string(engine, EnvKey::kVersion) + "\n\n" +
                       env_string(engine, EnvKey::kCopyright);
    set_text(d, kIdAboutText, text);
  }
  const std::string url = env_string(engine, EnvKey::kUrl);
  set_text(d, kIdLink, url);
  set_ticked(d, kIdCheck1004, s.report_no_voice != 0);
  set_ticked(d, kIdCheck1005, s.report_no_pic != 0);
  set_ticked(d, kIdCheck1006, s.auto_open_error_line != 0);
  set_text(d, kIdEditor, s.editor);
  set_text(d, kIdSourceFolder, s.src_folder);
  // url is captured by reference; it outlives run, which returns before this function ends. A
  // click on an empty link does nothing, and any other click leaves full screen before the link is
  // opened.
  d.on_change = [&engine, &url](DialogDesc&, int32_t id) {
    if (id != kIdLink || url.empty()) return;
    screen_full_set(engine, false);
    open_outside(engine, url);
  };
  // The player's box has none of the developer settings: its OK leaves them as they are.
  if (run(engine, d) != kIdOk || !debug) return;
  store(engine, s.report_no_voice, "ReprotNoVoice", ticked(d, kIdCheck1004));
  store(engine, s.report_no_pic, "ReprotNoPic", ticked(d, kIdCheck1005));
  store(engine, s.auto_open_error_line, "AutoOpenErrorLine", ticked(d, kIdCheck1006));
  // Both texts are read back through text_of, which also cuts them to length, and are then stored.
  s.src_folder = text_of(d, kIdSourceFolder);
  s.editor = text_of(d, kIdEditor);
  settings_set_string(engine, "SrcFolder", s.src_folder);
  settings_set_string(engine, "Editor", s.editor);
}

std::string select_font(Engine& engine, std::string_view name, bool proportional) {
  // The faces stay in Shift-JIS; they are converted only for the displayed choices.
  const std::vector<std::string> faces = engine.text->raster.japanese_families(proportional);
  DialogDesc d = select_font_template();
  DialogControl* list = d.find(kIdList);
  if (!list) return std::string(name);
  // The face asked for, else the first; with no face at all, nothing is chosen.
  list->value = faces.empty() ? -1 : 0;
  bool found = false;
  for (size_t i = 0; i < faces.size(); ++i) {
    list->choices.push_back(cp932_to_utf8_lossy(faces[i]));
    // The name is matched without regard to case, and only the first matching face is chosen.
    if (!found && sjis_equal_nocase(faces[i], name)) {
      list->value = static_cast<int32_t>(i);
      found = true;
    }
  }
  // Every picture control is repainted for the chosen face; with no valid choice (for instance -1
  // when there are no faces), nothing is painted.
  auto repaint = [&engine, &faces, proportional](DialogDesc& dialog) {
    const int32_t chosen = value_of(dialog, kIdList);
    for (DialogControl& c : dialog.controls) {
      if (c.kind == DialogControl::Kind::kPicture && chosen >= 0 &&
          static_cast<size_t>(chosen) < faces.size()) {
        paint_preview(engine, c, faces[static_cast<size_t>(chosen)], proportional);
      }
    }
  };
  // The preview is painted once before the dialog opens, so the choice made at the start shows its
  // preview at once.
  repaint(d);
  d.on_change = [&repaint](DialogDesc& dialog, int32_t id) {
    if (id == kIdList) repaint(dialog);
  };
  // Cancel returns the name that was asked for, even if it is not in the list.
  if (run(engine, d) != kIdOk) return std::string(name);
  const int32_t chosen = value_of(d, kIdList);
  if (chosen < 0 || static_cast<size_t>(chosen) >= faces.size()) return std::string(name);
  return faces[static_cast<size_t>(chosen)];
}

}  // namespace vostel
