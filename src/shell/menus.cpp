/*
 * Builds each layout's menu bar as a tree of MenuEntry values from one table of item texts, and
 * derives the checked and enabled state of the items from MenuFacts. item and popup look commands
 * up in kItems and convert each label with sjis, so the tree's labels are in the Shift-JIS form
 * MenuEntry holds. menu_remove and menu_contains walk the tree recursively, and a removal
 * re-tidies the separators of any level it shrank. menu_states works from kItems rather than from
 * a layout, so it answers for every item whichever layout is shown.
 */
#include "shell/menus.h"

#include <algorithm>
#include <iterator>

#include "common/encoding.h"

namespace vostel {
namespace {

// One row of the table: a command and its label before conversion, with "&" before the access key
// and "\t" before the shortcut text.
struct ItemText {
  int32_t command;
  const char* label;  // UTF-8
};

constexpr ItemText kItems[] = {
    {kCmdQuit, "終了(&X)\tAlt+F4"},
    {kCmdFullScreen, "フルスクリーン(&F)\tF4"},
    {kCmdWindow, "ウインドウ(&W)\tAlt+Enter"},
    {kCmdAbout, "バージョン情報(&A)..."},
    {kCmdSpeedDialog, "スピード設定(&P)..."},
    {kCmdSoundDialog, "サウンド設定(&V)..."},
    {kCmdCapture, "画面の保存(&T)...\tF5"},
    {kCmdForcedSkip, "強制スキップ(F8)"},
    {kCmdSave, "セーブ(&S)\tF2"},
    {kCmdLoad, "ロード(&O)\tF3"},
    {kCmdSaveAs, "名前を付けてセーブ(&A)\tAlt+F2"},
    {kCmdLoadAs, "名前で指定してロード(&L)\tAlt+F3"},
    {kCmdReadSkip, "既読スキップ(F7)"},
    {kCmdAutoPlay, "オートプレイ(F6)"},
    {kCmdBacklog, "バックログ(F8)"},
    {kCmdTitle, "タイトルへ戻る(&B)"},
    {kCmdDifficulty0 + 0, "普通(&0)"},
    {kCmdDifficulty0 + 1, "ピリ辛(&1)"},
    {kCmdDifficulty0 + 2, "大辛(&2)"},
    {kCmdDifficulty0 + 3, "激辛(&3)"},
    {kCmdDifficulty0 + 4, "新宿歌舞伎町(&4)"},
    {kCmdGameSpeed0 + 0, "ゆっくり(&0)"},
    {kCmdGameSpeed0 + 1, "普通(&1)"},
    {kCmdGameSpeed0 + 2, "せっかち(&2)"},
    {kCmdGameSpeed0 + 3, "瞬時(&3)"},
    {kCmdHelp, "ヘルプ(&H)"},
    {kCmdConfig, "コンフィグ(F9)"},
    {kCmdScreenOptions, "スクリーン詳細設定(&O)..."},
};

// Marks a separator in popup's command lists; no MenuCommand uses 0, and the separator it becomes
// is an entry with an empty label and no children.
constexpr int32_t kSeparator = 0;

// Linear search of kItems; a command with no row yields a default MenuEntry, which is_separator
// counts as a separator.
MenuEntry item(int32_t command) {
  for (const ItemText& text : kItems) {
    if (text.command == command) return {sjis(text.label), command, false, {}};
  }
  return {};
}

// Each command becomes an item and each kSeparator an empty entry; right puts the popup at the
// right end of the bar.
MenuEntry popup(const char* label, std::initializer_list<int32_t> commands, bool right = false) {
  MenuEntry entry{sjis(label), 0, right, {}};
  for (const int32_t command : commands) {
    entry.children.push_back(command == kSeparator ? MenuEntry{} : item(command));
  }
  return entry;
}

MenuEntry popup_of(const char* label, std::vector<MenuEntry> children) {
  MenuEntry entry{sjis(label), 0, false, std::move(children)};
  return entry;
}

// With no_config the file popup drops the speed and sound dialog items and the bar gains a
// top-level Config item; in both cases only the help popup sits at the right.
std::vector<MenuEntry> main_layout(bool no_config) {
  std::vector<MenuEntry> bar;
  if (no_config) {
    bar.push_back(popup("ファイル(&F)", {kCmdSave, kCmdSaveAs, kCmdLoad, kCmdLoadAs, kSeparator,
                                         kCmdCapture, kSeparator, kCmdTitle, kCmdQuit}));
  } else {
    bar.push_back(popup("ファイル/設定(&F)", {kCmdSave, kCmdSaveAs, kCmdLoad, kCmdLoadAs,
                                              kSeparator, kCmdCapture, kSeparator, kCmdSpeedDialog,
                                              kCmdSoundDialog, kSeparator, kCmdTitle, kCmdQuit}));
  }
  bar.push_back(popup("スクリーン(&S)", {kCmdFullScreen, kCmdWindow, kCmdScreenOptions}));
  bar.push_back(item(kCmdAutoPlay));
  bar.push_back(item(kCmdReadSkip));
  bar.push_back(item(kCmdForcedSkip));
  if (no_config) bar.push_back(item(kCmdConfig));
  bar.push_back(popup("ヘルプ(&H)", {kCmdHelp, kCmdAbout}, true));
  return bar;
}

std::vector<MenuEntry> tova_layout() {
  std::vector<MenuEntry> bar;
  bar.push_back(popup("ファイル(&F)", {kCmdSave, kCmdLoad, kSeparator, kCmdCapture, kSeparator,
                                       kCmdTitle, kCmdQuit}));
  bar.push_back(popup("スクリーン(F4)", {kCmdFullScreen, kCmdWindow}));
  bar.push_back(item(kCmdAutoPlay));
  bar.push_back(item(kCmdReadSkip));
  bar.push_back(item(kCmdBacklog));
  std::vector<MenuEntry> mahjong;
  mahjong.push_back(popup("麻雀ゲームスピード(S)", {kCmdGameSpeed0, kCmdGameSpeed0 + 1,
                                                    kCmdGameSpeed0 + 2, kCmdGameSpeed0 + 3}));
  mahjong.push_back(
      popup("フリーモード難易度(&L)", {kCmdDifficulty0, kCmdDifficulty0 + 1, kCmdDifficulty0 + 2,
                                       kCmdDifficulty0 + 3, kCmdDifficulty0 + 4}));
  // A popup whose children are themselves popups, which popup's flat command list cannot express.
  bar.push_back(popup_of("麻雀設定(&O)", std::move(mahjong)));
  bar.push_back(popup("ヘルプ(&H)", {kCmdHelp, kCmdAbout}, true));
  return bar;
}

bool is_separator(const MenuEntry& e) { return e.label.empty() && e.children.empty(); }

// A popup without its item keeps no separator at either end or two in a row.
void tidy_separators(std::vector<MenuEntry>& entries) {
  std::vector<MenuEntry> out;
  for (MenuEntry& e : entries) {
    // A separator is skipped when nothing is kept yet or the last kept entry is already one, so
    // runs collapse to one and a leading one goes; the loop below drops trailing ones.
    if (is_separator(e) && (out.empty() || is_separator(out.back()))) continue;
    out.push_back(std::move(e));
  }
  while (!out.empty() && is_separator(out.back())) out.pop_back();
  entries = std::move(out);
}

}  // namespace

std::vector<MenuEntry> menu_layout(MenuLayout layout) {
  switch (layout) {
    case MenuLayout::kMain:
      return main_layout(false);
    case MenuLayout::kNoConfig:
      return main_layout(true);
    case MenuLayout::kTova:
      return tova_layout();
  }
  // Reached only for a value outside the enum; the main layout is the fallback.
  return main_layout(false);
}

void menu_remove(std::vector<MenuEntry>& menu, int32_t command) {
  const auto before = menu.size();
  // Only command items match: separators have empty labels and popups have children, so neither is
  // erased even if its command field equals command.
  std::erase_if(menu, [&](const MenuEntry& e) {
    return e.children.empty() && e.command == command && !e.label.empty();
  });
  for (MenuEntry& e : menu) {
    if (!e.children.empty()) menu_remove(e.children, command);
  }
  // The size check covers this level only; each child level tidies itself in its own recursive
  // call.
  if (menu.size() != before) tidy_separators(menu);
}

bool menu_contains(const std::vector<MenuEntry>& menu, int32_t command) {
  return std::any_of(menu.begin(), menu.end(), [&](const MenuEntry& e) {
    return e.children.empty() ? (!e.label.empty() && e.command == command)
                              : menu_contains(e.children, command);
  });
}

std::vector<MenuItemState> menu_states(const MenuFacts& facts) {
  std::vector<MenuItemState> states;
  for (const ItemText& text : kItems) {
    // Every item starts unchecked and enabled; the steps below change only the items that follow a
    // fact.
    MenuItemState s{text.command, false, true};
    switch (text.command) {
      case kCmdFullScreen:
        s.checked = facts.full_screen;
        break;
      case kCmdWindow:
        s.checked = !facts.full_screen;
        break;
      case kCmdSave:
        s.enabled = facts.save_allowed && !facts.input_locked;
        break;
      case kCmdSaveAs:
        s.enabled = facts.save_allowed;
        break;
      default:
        break;
    }
    // Radio groups: the item whose offset from the group's first command equals the fact is
    // checked, e.g. difficulty 2 checks kCmdDifficulty0 + 2 and unchecks the other four.
    if (text.command >= kCmdDifficulty0 && text.command < kCmdDifficulty0 + kDifficultyCount) {
      s.checked = text.command - kCmdDifficulty0 == facts.difficulty;
    }
    if (text.command >= kCmdGameSpeed0 && text.command < kCmdGameSpeed0 + kGameSpeedCount) {
      s.checked = text.command - kCmdGameSpeed0 == facts.game_speed;
    }
    const bool save_or_load = text.command == kCmdSave || text.command == kCmdSaveAs ||
                              text.command == kCmdLoad || text.command == kCmdLoadAs;
    // Applied last, so it overrides the enabling above, where Save needs save_allowed and no input
    // lock and Save As needs only save_allowed.
    if (save_or_load && facts.load_save_disabled) s.enabled = false;
    states.push_back(s);
  }
  return states;
}

}  // namespace vostel
