/*
 * Parses vostel's command line into Options and holds the help text. Arguments are read in order.
 * Flags set a field. Options with a value consume the next argument and, where needed, check it
 * with a parser. An argument starting with "/DEBUG:" is kept whole. The first other non-option
 * argument is the game folder. Each failure stops at once and stores a message in *error when
 * error is non-null. --virtual-clock without --headless is refused after the loop.
 */
#include "vostel/options.h"

#include <charconv>

namespace vostel {

const char* const kHelpText =
    "usage: vostel [options] [GAME_DIR]\n"
    "Runs the game in GAME_DIR (default: the current folder).\n"
    "\n"
    "  --headless              no window and no sound device (tests and automation)\n"
    "  --virtual-clock         time advances only when the engine sleeps (with --headless)\n"
    "  --input FILE            timed input events for --headless (\"<ms> <event> <args>\" lines)\n"
    "  --on-error MODE         how --headless answers error boxes: cancel (default), retry, or\n"
    "                          retry:N (Retry N times, then Cancel)\n"
    "  --box-answers LIST      (--headless) answers for the first boxes, in order: ok, cancel,\n"
    "                          yes, no or retry, separated by commas (e.g. no,yes)\n"
    "  --box-log FILE          append every message box and dialog as a JSON line\n"
    "  --dialog-answers FILE   (--headless) what the dialogs that open do, a JSON line each, in\n"
    "                          order: {\"dialog\": \"VOLUMECONFIG\", \"set\": {\"1001\": 300},\n"
    "                          \"press\": [1]}; a dialog with no line left is cancelled\n"
    "  --frames-dir DIR        write each presented frame as DIR/frame-000001.png, ...\n"
    "  --display-modes LIST    (--headless) the display modes full screen can choose from, as\n"
    "                          WxH@HZ:BITS,... (e.g. 640x480@60:32,800x600@0:16); default none\n"
    "  --exit-after MS         end after MS milliseconds with exit code 124\n"
    "  --fullscreen            start in full screen\n"
    "  --scale fit|integer|stretch\n"
    "                          how the picture fills the window (default fit)\n"
    "  --save-dir DIR          write saves, logs and caches below DIR instead of the game folder\n"
    "  --audio-out FILE        (--headless) the mixed sound as a WAV file, 16-bit stereo\n"
    "                          44100 Hz, written as the clock runs\n"
    "  --mute                  no sound is heard, but every sound keeps its timing\n"
    "  --text-log              print the game's text lines on standard output (UTF-8)\n"
    "  /DEBUG:<n>              attach the external debugger listening as <n>\n"
    "  --help                  this text\n"
    "\n"
    "Settings go to ~/.config/vostel/registry/ (or $VOSTEL_REGISTRY_ROOT); saves, read marks\n"
    "and debugout.log go below the game folder (see --save-dir).\n"
    "F11 opens the script position in the editor named by the Editor setting, or $VISUAL or\n"
    "$EDITOR; the settings dialogs are in the window's menu.\n"
    "Exit codes: 0 normal end, 255 ended from an error box, 124 --exit-after reached,\n"
    "1 the game folder or the window cannot be used, 2 bad command line.\n";

namespace {

// Accepts only a whole string of decimal digits that fits in uint32_t. "1500" gives 1500, while
// "", "15s", "-1" and "99999999999" give nullopt.
std::optional<uint32_t> parse_ms(const std::string& text) {
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end test rejects trailing text such as "15s". An out-of-range value sets ec and is
  // rejected too.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error) {
  Options o;
  // Only the first bare argument becomes the folder. When none is given, game_dir keeps its
  // default of ".".
  bool have_dir = false;
  auto fail = [&](const std::string& message) -> std::optional<Options> {
    if (error) *error = message;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Reads the option's value from the next argument and moves i past it. Returns false when the
    // option is last, so a trailing "--input" fails.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    // Scratch space for values that are parsed further, not stored as they stand.
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--virtual-clock") {
      o.virtual_clock = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--text-log") {
      o.text_log = true;
    } else if (a == "--input") {
      if (!value(o.input_file)) return fail("--input needs a file");
    } else if (a == "--box-log") {
      if (!value(o.box_log)) return fail("--box-log needs a file");
    } else if (a == "--dialog-answers") {
      if (!value(o.dialog_answers)) return fail("--dialog-answers needs a file");
    } else if (a == "--audio-out") {
      if (!value(o.audio_out)) return fail("--audio-out needs a file");
    } else if (a == "--frames-dir") {
      if (!value(o.frames_dir)) return fail("--frames-dir needs a folder");
    } else if (a == "--display-modes") {
      // parse_display_modes writes the parsed list into o.display_modes. A malformed list is
      // refused.
      if (!value(v) || !parse_display_modes(v, o.display_modes)) {
        return fail("--display-modes takes WxH@HZ:BITS,... (e.g. 640x480@60:32)");
      }
    } else if (a == "--save-dir") {
      if (!value(o.save_dir)) return fail("--save-dir needs a folder");
    } else if (a == "--on-error") {
      if (!value(v) || !parse_error_policy(v, o.on_error)) {
        return fail("--on-error takes cancel, retry or retry:N");
      }
    } else if (a == "--box-answers") {
      // parse_box_answers fills o.box_answers. A malformed list fails the whole command line.
      if (!value(v) || !parse_box_answers(v, o.box_answers)) {
        return fail("--box-answers takes answers like no,yes (ok, cancel, yes, no, retry)");
      }
    } else if (a == "--exit-after") {
      // The assignment stores parse_ms's result. A bad number leaves exit_after_ms empty and fails
      // the command line.
      if (!value(v) || !(o.exit_after_ms = parse_ms(v))) {
        return fail("--exit-after takes a number of milliseconds");
      }
    } else if (a == "--scale") {
      if (!value(v)) return fail("--scale takes fit, integer or stretch");
      if (v == "fit") {
        o.scale = ScaleMode::kFit;
      } else if (v == "integer") {
        o.scale = ScaleMode::kInteger;
      } else if (v == "stretch") {
        o.scale = ScaleMode::kStretch;
      } else {
        return fail("--scale takes fit, integer or stretch");
      }
    } else if (a.rfind("/DEBUG:", 0) == 0) {
      o.debug_arg = a;
    } else if (!a.empty() && a[0] == '-') {
      // Every other argument starting with '-' is refused, a lone "-" included.
      return fail("unknown option " + a);
    } else if (!have_dir) {
      o.game_dir = a;
      have_dir = true;
    } else {
      // A second bare argument fails at once.
      return fail("only one game folder can be given");
    }
  }
  // Checked after the loop, so "--virtual-clock --headless" is accepted in either order.
  if (o.virtual_clock && !o.headless) return fail("--virtual-clock needs --headless");
  return o;
}

}  // namespace vostel
