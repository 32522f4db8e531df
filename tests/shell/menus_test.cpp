// The menu bar's layouts and the state refresh, as data.
#include "shell/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding.h"

namespace vostel {
namespace {

// The layout as lines: "popup text", "  item text = command", "  ---" for separators.
std::string outline(const std::vector<MenuEntry>& entries, const std::string& indent = "") {
  std::string out;
  for (const MenuEntry& e : entries) {
    // Labels are stored as CP932 bytes, so each is turned into UTF-8 to let the expected outlines
    // be written as plain UTF-8 literals.
    const std::string text = cp932_to_utf8_lossy(e.label);
    // An entry counts as a popup when it has children, and this is tested before the empty-label
    // check, so only childless entries with no label print as separators.
    if (!e.children.empty()) {
      out += indent + text + (e.right ? " (right)" : "") + "\n";
      // The recursion adds two spaces per level, so the mahjong layout's nested popups come out
      // indented by four.
      out += outline(e.children, indent + "  ");
    } else if (e.label.empty()) {
      out += indent + "---\n";
    } else {
      out += indent + text + " = " + std::to_string(e.command) + "\n";
    }
  }
  return out;
}

// The main layout has no top-level configuration item; its speed and sound dialogs sit in the
// first popup instead, and the help popup is the one marked for the right side.
TEST(MenusTest, TheMainLayout) {
  EXPECT_EQ(outline(menu_layout(MenuLayout::kMain)),
            "ファイル/設定(&F)\n"
            "  セーブ(&S)\tF2 = 40009\n"
            "  名前を付けてセーブ(&A)\tAlt+F2 = 40011\n"
            "  ロード(&O)\tF3 = 40010\n"
            "  名前で指定してロード(&L)\tAlt+F3 = 40012\n"
            "  ---\n"
            "  画面の保存(&T)...\tF5 = 40007\n"
            "  ---\n"
            "  スピード設定(&P)... = 40005\n"
            "  サウンド設定(&V)... = 40006\n"
            "  ---\n"
            "  タイトルへ戻る(&B) = 40017\n"
            "  終了(&X)\tAlt+F4 = 40001\n"
            "スクリーン(&S)\n"
            "  フルスクリーン(&F)\tF4 = 40002\n"
            "  ウインドウ(&W)\tAlt+Enter = 40003\n"
            "  スクリーン詳細設定(&O)... = 40034\n"
            "オートプレイ(F6) = 40014\n"
            "既読スキップ(F7) = 40013\n"
            "強制スキップ(F8) = 40008\n"
            "ヘルプ(&H) (right)\n"
            "  ヘルプ(&H) = 40028\n"
            "  バージョン情報(&A)... = 40004\n");
}

// Without the settings dialogs the speed and sound items and their separator are gone, the first
// popup's label loses its settings part, and a top-level configuration item (40030) appears before
// help.
TEST(MenusTest, TheLayoutWithoutSettingsDialogs) {
  EXPECT_EQ(outline(menu_layout(MenuLayout::kNoConfig)),
            "ファイル(&F)\n"
            "  セーブ(&S)\tF2 = 40009\n"
            "  名前を付けてセーブ(&A)\tAlt+F2 = 40011\n"
            "  ロード(&O)\tF3 = 40010\n"
            "  名前で指定してロード(&L)\tAlt+F3 = 40012\n"
            "  ---\n"
            "  画面の保存(&T)...\tF5 = 40007\n"
            "  ---\n"
            "  タイトルへ戻る(&B) = 40017\n"
            "  終了(&X)\tAlt+F4 = 40001\n"
            "スクリーン(&S)\n"
            "  フルスクリーン(&F)\tF4 = 40002\n"
            "  ウインドウ(&W)\tAlt+Enter = 40003\n"
            "  スクリーン詳細設定(&O)... = 40034\n"
            "オートプレイ(F6) = 40014\n"
            "既読スキップ(F7) = 40013\n"
            "強制スキップ(F8) = 40008\n"
            "コンフィグ(F9) = 40030\n"
            "ヘルプ(&H) (right)\n"
            "  ヘルプ(&H) = 40028\n"
            "  バージョン情報(&A)... = 40004\n");
}

// The mahjong layout drops the named save and load and the screen details, puts the backlog
// (40015) where forced skip was, and adds a popup holding two sub-popups of option commands.
TEST(MenusTest, TheMahjongLayout) {
  EXPECT_EQ(outline(menu_layout(MenuLayout::kTova)),
            "ファイル(&F)\n"
            "  セーブ(&S)\tF2 = 40009\n"
            "  ロード(&O)\tF3 = 40010\n"
            "  ---\n"
            "  画面の保存(&T)...\tF5 = 40007\n"
            "  ---\n"
            "  タイトルへ戻る(&B) = 40017\n"
            "  終了(&X)\tAlt+F4 = 40001\n"
            "スクリーン(F4)\n"
            "  フルスクリーン(&F)\tF4 = 40002\n"
            "  ウインドウ(&W)\tAlt+Enter = 40003\n"
            "オートプレイ(F6) = 40014\n"
            "既読スキップ(F7) = 40013\n"
            "バックログ(F8) = 40015\n"
            "麻雀設定(&O)\n"
            "  麻雀ゲームスピード(S)\n"
            "    ゆっくり(&0) = 40023\n"
            "    普通(&1) = 40024\n"
            "    せっかち(&2) = 40025\n"
            "    瞬時(&3) = 40026\n"
            "  フリーモード難易度(&L)\n"
            "    普通(&0) = 40018\n"
            "    ピリ辛(&1) = 40019\n"
            "    大辛(&2) = 40020\n"
            "    激辛(&3) = 40021\n"
            "    新宿歌舞伎町(&4) = 40022\n"
            "ヘルプ(&H) (right)\n"
            "  ヘルプ(&H) = 40028\n"
            "  バージョン情報(&A)... = 40004\n");
}

// The layout removed from is a fresh copy, so each menu_layout call afterwards still gives the
// full layout.
TEST(MenusTest, RemovingItemsLeavesNoStraySeparator) {
  std::vector<MenuEntry> menu = menu_layout(MenuLayout::kNoConfig);
  menu_remove(menu, kCmdSaveAs);
  menu_remove(menu, kCmdLoadAs);
  // The help item lies inside the help popup, so this checks that removal and menu_contains reach
  // nested entries, while the about item beside it stays.
  menu_remove(menu, kCmdHelp);
  EXPECT_FALSE(menu_contains(menu, kCmdSaveAs));
  EXPECT_FALSE(menu_contains(menu, kCmdHelp));
  EXPECT_TRUE(menu_contains(menu, kCmdAbout));
  EXPECT_TRUE(menu_contains(menu, kCmdConfig));
  // The main layout carries neither the configuration nor the backlog command, so these lookups
  // read a freshly built layout and not the edited one.
  EXPECT_FALSE(menu_contains(menu_layout(MenuLayout::kMain), kCmdConfig));
  EXPECT_FALSE(menu_contains(menu_layout(MenuLayout::kMain), kCmdBacklog));
  // Removing the capture from the first popup joins its two separators into one.
  menu_remove(menu, kCmdCapture);
  // Only the first popup is outlined: with the named save and load gone too, it keeps one
  // separator between load and the title item.
  EXPECT_EQ(outline({menu[0]}),
            "ファイル(&F)\n"
            "  セーブ(&S)\tF2 = 40009\n"
            "  ロード(&O)\tF3 = 40010\n"
            "  ---\n"
            "  タイトルへ戻る(&B) = 40017\n"
            "  終了(&X)\tAlt+F4 = 40001\n");
}

// A linear search by command; a missing command yields a shared entry with command -1, so the
// first check in the loop fails with the case's name instead of reading a wrong item.
const MenuItemState& state(const std::vector<MenuItemState>& states, int32_t command) {
  for (const MenuItemState& s : states) {
    if (s.command == command) return s;
  }
  static const MenuItemState kNone{-1, false, false};
  return kNone;
}

TEST(MenusTest, TheRefreshFollowsScreenSavingLockAndMahjongOptions) {
  struct Case {
    const char* what;
    MenuFacts facts;
    int32_t command;
    bool checked;
    bool enabled;
  };
  // Each fact set starts from the defaults and sets one field; default facts mean windowed, saving
  // not allowed and the second game speed checked.
  MenuFacts full;
  full.full_screen = true;
  MenuFacts saving;
  saving.save_allowed = true;
  // Copying the saving facts means only the lock differs: the table expects it to disable Save but
  // leave Save As enabled.
  MenuFacts locked = saving;
  locked.input_locked = true;
  // Also built on the saving facts, so the table shows LOADSAVEDISABLE greying all four save and
  // load items even when saving is allowed, while Quit stays enabled.
  MenuFacts disabled = saving;
  disabled.load_save_disabled = true;
  // Difficulty 4 checks kCmdDifficulty0 + 4, which is 40022 in the mahjong layout (40018 + 4), and
  // speed 0 checks kCmdGameSpeed0 and unchecks the default speed.
  MenuFacts mahjong;
  mahjong.difficulty = 4;
  mahjong.game_speed = 0;
  const Case cases[] = {
      {"window", {}, kCmdWindow, true, true},
      {"window", {}, kCmdFullScreen, false, true},
      {"full screen", full, kCmdFullScreen, true, true},
      {"full screen", full, kCmdWindow, false, true},
      {"no saving", {}, kCmdSave, false, false},
      {"no saving", {}, kCmdSaveAs, false, false},
      {"no saving", {}, kCmdLoad, false, true},
      {"saving", saving, kCmdSave, false, true},
      {"saving", saving, kCmdSaveAs, false, true},
      {"locked", locked, kCmdSave, false, false},
      {"locked", locked, kCmdSaveAs, false, true},
      {"LOADSAVEDISABLE", disabled, kCmdSave, false, false},
      {"LOADSAVEDISABLE", disabled, kCmdSaveAs, false, false},
      {"LOADSAVEDISABLE", disabled, kCmdLoad, false, false},
      {"LOADSAVEDISABLE", disabled, kCmdLoadAs, false, false},
      {"mahjong", mahjong, kCmdDifficulty0 + 4, true, true},
      {"mahjong", mahjong, kCmdDifficulty0, false, true},
      {"mahjong", mahjong, kCmdGameSpeed0, true, true},
      {"mahjong", mahjong, kCmdGameSpeed0 + 1, false, true},
      {"defaults", {}, kCmdGameSpeed0 + 1, true, true},
      {"dialogs", {}, kCmdAbout, false, true},
      {"dialogs", {}, kCmdSoundDialog, false, true},
      {"named load", {}, kCmdLoadAs, false, true},
      {"quit", disabled, kCmdQuit, false, true},
  };
  for (const Case& c : cases) {
    // The states are rebuilt for every case from that case's facts alone, so no case depends on
    // another's result.
    const std::vector<MenuItemState> states = menu_states(c.facts);
    const MenuItemState& s = state(states, c.command);
    EXPECT_EQ(s.command, c.command) << c.what;
    EXPECT_EQ(s.checked, c.checked) << c.what << " " << c.command;
    EXPECT_EQ(s.enabled, c.enabled) << c.what << " " << c.command;
  }
}

}  // namespace
}  // namespace vostel
