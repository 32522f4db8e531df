/*
 * Parses remover's command line into RemoverOptions and holds its help text. Arguments are read
 * left to right. An option that takes a value consumes the next argument, the first non-option
 * argument is the game folder, and a second one is an error. After the loop, combinations are
 * checked: options read only by the headless UI need --headless, and --install takes neither
 * --headless nor --screenshot. Every failure returns nullopt and stores a message when error is
 * non-null.
 */
#include "remover/options.h"

namespace vostel {

const char* const kRemoverHelp =
    "usage: remover [options] [GAME_DIR]\n"
    "Removes the game installed in GAME_DIR (default: the folder that holds this program) as its\n"
    "install.env describes: its files (and on request its save files), its settings, its menu\n"
    "and desktop shortcuts and its INI entry, then the game folder itself when nothing is left\n"
    "in it. A dialog asks first.\n"
    "\n"
    "  --install               make the menu and desktop shortcuts and the settings folder that\n"
    "                          a removal deletes, for the current user (no dialog)\n"
    "  --headless              no window: the dialogs are answered from the options below\n"
    "  --answer remove|cancel|readme\n"
    "                          the main dialog's button (default cancel); after readme, and\n"
    "                          after a removal that was not done, the dialog is cancelled\n"
    "  --confirm ok|cancel     the confirmation's answer (default ok)\n"
    "  --delete-saves          tick \"delete the save files too\" in the confirmation\n"
    "  --on-error MODE         how error boxes with Retry are answered: cancel (default), retry\n"
    "                          (up to 10 times, then cancel) or retry:N\n"
    "  --box-log FILE          append every message box, dialog and launch as a JSON line\n"
    "  --screenshot FILE       (window, for tests) write what the main dialog shows as a PPM\n"
    "                          picture once it is drawn, then cancel it\n"
    "  --help                  this text\n"
    "\n"
    "Exit codes: 0 done (removed, cancelled, or another copy already running), 255 the removal\n"
    "could not start (install.env missing or broken, or an error box cancelled), 1 the game\n"
    "folder or the window cannot be used, or --install failed, 2 bad command line.\n";

namespace {

// A retry that never ends would hold a scripted removal for ever when a file never appears.
constexpr int kHeadlessRetries = 10;

}  // namespace

std::optional<RemoverOptions> parse_remover_options(const std::vector<std::string>& args,
                                                    std::string* error) {
  RemoverOptions o;
  bool have_dir = false;
  // Set by each option that only the headless UI reads, so that using one without --headless can
  // be refused after the loop whatever the order of the arguments.
  bool dialog_option = false;
  auto fail = [&](const std::string& message) -> std::optional<RemoverOptions> {
    if (error) *error = message;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    // Takes the next argument as this option's value and moves i past it, so it is not read again
    // as an option or a folder. Returns false when the option is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--install") {
      o.install = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--delete-saves") {
      o.delete_saves = true;
      dialog_option = true;
    } else if (a == "--answer") {
      dialog_option = true;
      // A missing value and an unknown word both give the same message.
      if (!value(v)) return fail("--answer takes remove, cancel or readme");
      if (v == "remove") {
        o.answer = RemoverOptions::Answer::kRemove;
      } else if (v == "cancel") {
        o.answer = RemoverOptions::Answer::kCancel;
      } else if (v == "readme") {
        o.answer = RemoverOptions::Answer::kReadme;
      } else {
        return fail("--answer takes remove, cancel or readme");
      }
    } else if (a == "--confirm") {
      dialog_option = true;
      if (!value(v) || (v != "ok" && v != "cancel")) return fail("--confirm takes ok or cancel");
      // Only "ok" and "cancel" reach this line, so the flag is true exactly for "ok".
      o.confirm_ok = v == "ok";
    } else if (a == "--on-error") {
      dialog_option = true;
      if (!value(v) || !parse_error_policy(v, o.on_error)) {
        return fail("--on-error takes cancel, retry or retry:N");
      }
      // A retry policy whose count was left negative by parsing is given kHeadlessRetries, so it
      // ends after ten retries. A non-negative count is kept as parsed.
      if (o.on_error.mode == ErrorPolicy::Mode::kRetry && o.on_error.retries < 0) {
        o.on_error.retries = kHeadlessRetries;
      }
    } else if (a == "--box-log") {
      dialog_option = true;
      if (!value(o.box_log)) return fail("--box-log needs a file");
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return fail("--screenshot needs a file");
    } else if (!a.empty() && a[0] == '-') {
      return fail("unknown option " + a);
    } else if (!have_dir) {
      o.game_dir = a;
      have_dir = true;
    } else {
      // A second bare argument fails at once, even when the first was valid.
      return fail("only one game folder can be given");
    }
  }
  // Checked after the loop so the order does not matter. "--answer remove --headless" is accepted,
  // while "--answer remove" alone is refused.
  if (dialog_option && !o.headless) {
    return fail("--answer, --confirm, --delete-saves, --on-error and --box-log need --headless");
  }
  // The dialog options cannot reach this point together with --install, since they need
  // --headless, which is refused here.
  if (o.install && (o.headless || !o.screenshot.empty())) {
    return fail("--install shows no dialog: it takes no other option");
  }
  // The screenshot is taken by the window UI only, so it cannot be combined with --headless.
  if (o.headless && !o.screenshot.empty()) return fail("--screenshot needs the window");
  return o;
}

}  // namespace vostel
