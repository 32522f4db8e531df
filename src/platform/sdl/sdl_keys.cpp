/*
 * Turns an SDL key event into a Windows virtual-key code by trying three mappings in turn and
 * taking the first nonzero result. positional_key handles the digit row, the keypad and two extra
 * keys by scan code. character_key handles keys by the character the layout gives them. named_key
 * covers everything left, again by scan code. Because of that order, position beats the layout's
 * character only for the keys that positional_key knows.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

namespace vostel {
namespace {

// Windows virtual-key codes that have no character of their own.
enum Vk : int32_t {
  // Letters and digits need no entries, because their codes are their uppercase ASCII codes.
  // kNumpad0, kF1 and kF13 are the first codes of consecutive runs.
  kBack = 0x08,
  kTab = 0x09,
  kClear = 0x0C,
  kReturn = 0x0D,
  kShift = 0x10,
  kControl = 0x11,
  kMenu = 0x12,
  kPause = 0x13,
  kCapital = 0x14,
  kKana = 0x15,
  kKanji = 0x19,
  kEscape = 0x1B,
  kConvert = 0x1C,
  kNonConvert = 0x1D,
  kSpace = 0x20,
  kPrior = 0x21,
  kNext = 0x22,
  kEnd = 0x23,
  kHome = 0x24,
  kLeft = 0x25,
  kUp = 0x26,
  kRight = 0x27,
  kDown = 0x28,
  kSelect = 0x29,
  kExecute = 0x2B,
  kSnapshot = 0x2C,
  kInsert = 0x2D,
  kDelete = 0x2E,
  kHelp = 0x2F,
  kLWin = 0x5B,
  kRWin = 0x5C,
  kApps = 0x5D,
  kSleep = 0x5F,
  kNumpad0 = 0x60,
  kMultiply = 0x6A,
  kAdd = 0x6B,
  kSeparator = 0x6C,
  kSubtract = 0x6D,
  kDecimal = 0x6E,
  kDivide = 0x6F,
  // F1 to F12 run from 0x70 to 0x7B, so F5 gives 0x70 + 4 = 0x74.
  kF1 = 0x70,
  kF13 = 0x7C,
  kNumLock = 0x90,
  kScroll = 0x91,
  kOem1 = 0xBA,  // ;:
  kOemPlus = 0xBB,
  kOemComma = 0xBC,
  kOemMinus = 0xBD,
  kOemPeriod = 0xBE,
  kOem2 = 0xBF,  // /?
  kOem3 = 0xC0,  // `~ (@ on Japanese keyboards)
  kOem4 = 0xDB,  // [
  kOem5 = 0xDC,  // backslash (yen on Japanese keyboards)
  kOem6 = 0xDD,  // ]
  kOem7 = 0xDE,  // ' (^ on Japanese keyboards)
  kOem102 = 0xE2,
};

// Keys whose Windows code follows the position and not the layout's character: the digit row
// gives '1' even where the layout puts '&' there, and the keypad is the keypad.
int32_t positional_key(int32_t scancode, bool num_lock) {
  // SDL numbers 1 to 9 consecutively with 0 after 9, so 0 is handled in the switch; otherwise it
  // would give '1' + 9, which is ':'.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return '1' + (scancode - SDL_SCANCODE_1);
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    // With Num Lock, keypad 1 gives kNumpad0 + 1 = 0x61.
    if (num_lock) return kNumpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    // The entries follow the keys from keypad 1 to keypad 9; keypad 7 is index 6, which gives
    // kHome.
    static constexpr int32_t kNavigation[9] = {kEnd,   kDown, kNext, kLeft, kClear,
                                               kRight, kHome, kUp,   kPrior};
    return kNavigation[scancode - SDL_SCANCODE_KP_1];
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_KP_0:
      return num_lock ? kNumpad0 : kInsert;
    case SDL_SCANCODE_KP_PERIOD:
      return num_lock ? kDecimal : kDelete;
    case SDL_SCANCODE_KP_ENTER:
      return kReturn;
    case SDL_SCANCODE_KP_DIVIDE:
      return kDivide;
    case SDL_SCANCODE_KP_MULTIPLY:
      return kMultiply;
    case SDL_SCANCODE_KP_MINUS:
      return kSubtract;
    case SDL_SCANCODE_KP_PLUS:
      return kAdd;
    case SDL_SCANCODE_KP_COMMA:
      return kSeparator;
    // The Japanese "ro" key reports a backslash, which would otherwise make it the yen key.
    case SDL_SCANCODE_INTERNATIONAL1:
      return kOem102;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return kOem102;
    default:
      // 0 passes the key on to character_key.
      return 0;
  }
}

// Keys known by the character they type in the current layout, as Windows names them.
int32_t character_key(int32_t keycode) {
  // SDL key codes for letters are lowercase ASCII, so 'q' becomes 'Q' (0x51).
  if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
  // The digit row never gets here, so a digit here is a layout putting that character on some
  // other key.
  if (keycode >= '0' && keycode <= '9') return keycode;
  switch (keycode) {
    // Their virtual-key codes are their ASCII codes.
    case SDLK_BACKSPACE:
    case SDLK_TAB:
    case SDLK_RETURN:
    case SDLK_ESCAPE:
    case SDLK_SPACE:
      return keycode;
    // Characters that share a code give a key the same code whichever of them the layout puts on
    // it; the same holds for '`' and '@' and for '\'' and '^'.
    case ';':
    case ':':
      return kOem1;
    case '=':
      return kOemPlus;
    case ',':
      return kOemComma;
    case '-':
      return kOemMinus;
    case '.':
      return kOemPeriod;
    case '/':
      return kOem2;
    case '`':
    case '@':
      return kOem3;
    case '[':
      return kOem4;
    case '\\':
      return kOem5;
    case ']':
      return kOem6;
    case '\'':
    case '^':
      return kOem7;
    // Characters outside these cases, such as letters of non-Latin layouts, give 0 and are named
    // by position instead.
    default:
      return 0;
  }
}

// Everything else by position; this also gives letters on layouts without Latin letters.
int32_t named_key(int32_t scancode) {
  // SDL numbers A to Z consecutively, so the key in the A position is 'A' whatever letter the
  // layout shows.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return 'A' + (scancode - SDL_SCANCODE_A);
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return kF1 + (scancode - SDL_SCANCODE_F1);
  }
  // F13 to F24 give 0x7C to 0x87.
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
    return kF13 + (scancode - SDL_SCANCODE_F13);
  }
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
      return kReturn;
    case SDL_SCANCODE_ESCAPE:
      return kEscape;
    case SDL_SCANCODE_BACKSPACE:
      return kBack;
    case SDL_SCANCODE_TAB:
      return kTab;
    case SDL_SCANCODE_SPACE:
      return kSpace;
    case SDL_SCANCODE_MINUS:
      return kOemMinus;
    case SDL_SCANCODE_EQUALS:
      return kOemPlus;
    case SDL_SCANCODE_LEFTBRACKET:
      return kOem4;
    case SDL_SCANCODE_RIGHTBRACKET:
      return kOem6;
    case SDL_SCANCODE_BACKSLASH:
    // These scan codes all give the backslash code.
    case SDL_SCANCODE_NONUSHASH:
    case SDL_SCANCODE_INTERNATIONAL3:
      return kOem5;
    case SDL_SCANCODE_SEMICOLON:
      return kOem1;
    case SDL_SCANCODE_APOSTROPHE:
      return kOem7;
    case SDL_SCANCODE_GRAVE:
      return kOem3;
    case SDL_SCANCODE_COMMA:
      return kOemComma;
    case SDL_SCANCODE_PERIOD:
      return kOemPeriod;
    case SDL_SCANCODE_SLASH:
      return kOem2;
    case SDL_SCANCODE_CAPSLOCK:
      return kCapital;
    case SDL_SCANCODE_PRINTSCREEN:
      return kSnapshot;
    case SDL_SCANCODE_SCROLLLOCK:
      return kScroll;
    case SDL_SCANCODE_PAUSE:
      return kPause;
    case SDL_SCANCODE_INSERT:
      return kInsert;
    case SDL_SCANCODE_HOME:
      return kHome;
    case SDL_SCANCODE_PAGEUP:
      return kPrior;
    case SDL_SCANCODE_DELETE:
      return kDelete;
    case SDL_SCANCODE_END:
      return kEnd;
    case SDL_SCANCODE_PAGEDOWN:
      return kNext;
    case SDL_SCANCODE_RIGHT:
      return kRight;
    case SDL_SCANCODE_LEFT:
      return kLeft;
    case SDL_SCANCODE_DOWN:
      return kDown;
    case SDL_SCANCODE_UP:
      return kUp;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return kNumLock;
    case SDL_SCANCODE_APPLICATION:
      return kApps;
    case SDL_SCANCODE_HELP:
      return kHelp;
    case SDL_SCANCODE_SELECT:
      return kSelect;
    case SDL_SCANCODE_EXECUTE:
      return kExecute;
    case SDL_SCANCODE_CLEAR:
      return kClear;
    case SDL_SCANCODE_SLEEP:
      return kSleep;
    // The left and right keys for Control, Shift and Alt share one code each, while the two GUI
    // keys keep separate codes.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return kControl;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return kShift;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return kMenu;
    case SDL_SCANCODE_LGUI:
      return kLWin;
    case SDL_SCANCODE_RGUI:
      return kRWin;
    case SDL_SCANCODE_INTERNATIONAL4:
      return kConvert;
    case SDL_SCANCODE_INTERNATIONAL5:
      return kNonConvert;
    case SDL_SCANCODE_LANG1:
      return kKana;
    case SDL_SCANCODE_LANG2:
      return kKanji;
    default:
      return 0;
  }
}

}  // namespace

int32_t virtual_key_from_sdl(int32_t keycode, int32_t scancode, bool num_lock) {
  // If a call gives 0, the next one is tried.
  if (const int32_t vk = positional_key(scancode, num_lock)) return vk;
  if (const int32_t vk = character_key(keycode)) return vk;
  return named_key(scancode);
}

}  // namespace vostel
