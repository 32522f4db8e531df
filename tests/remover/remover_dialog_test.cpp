// The main dialog's handling of its buttons, driven directly: the busy flag, and what each button
// leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding.h"
#include "remover/remover.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

// Answers the confirmation with Cancel after pressing a button of the main dialog again, as a
// second click would arrive while the first is handled.
class ReenteringUi : public RemoverUi {
 public:
  MainDialogHandler* handler = nullptr;
  int32_t press_again = 0;
  std::vector<DialogStep> inner;
  std::vector<std::string> boxes;
  std::vector<std::string> opened;

  BoxAnswer message_box(BoxKind, BoxButtons, std::string_view, std::string_view text) override {
    boxes.push_back(cp932_to_utf8_lossy(text));
    return BoxAnswer::kOk;
  }
  int32_t main_dialog(const MainDialog&) override { return kButtonClose; }
  std::optional<bool> confirm(const ConfirmDialog&) override {
    inner.push_back(handler->press(press_again));
    return std::nullopt;
  }
  void open_file(const std::string& path) override { opened.push_back(path); }
  void clipboard_set_text(std::string_view) override {}
};

TEST(RemoverDialogTest, ClicksWhileAButtonIsHandledAreIgnored) {
  test::TempDir game;
  test::write_file(game / "readme.txt", "read me");
  RemoverSetup setup{game.path(), "", Places{}, [](const std::string&) {},
                     [](const std::string&, std::string*) { return LockState::kHeld; }};
  InstallEnv env;
  env.instreadme = "Readme";
  const MainDialog dialog = main_dialog_for(env);
  ASSERT_EQ(dialog.remove_id, kButtonTop);
  ASSERT_EQ(dialog.readme_id, kButtonMiddle);
  ReenteringUi ui;
  MainDialogHandler handler(setup, ui, RemovalTarget{game.path(), "", {}, env, {}, setup.warn},
                            dialog);
  ui.handler = &handler;
  for (const int32_t again : {kButtonTop, kButtonMiddle, kButtonClose}) {
    ui.press_again = again;
    ui.boxes.clear();
    EXPECT_EQ(handler.press(kButtonTop), DialogStep::kStay);
    EXPECT_EQ(ui.inner.back(), DialogStep::kIgnored) << again;
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"アンインストールを中止しました"});
  }
  EXPECT_TRUE(ui.opened.empty());
  // Once the first click is handled, the next is heard.
  EXPECT_EQ(handler.press(kButtonMiddle), DialogStep::kStay);
  EXPECT_EQ(ui.opened, std::vector<std::string>{game / "readme.txt"});
  EXPECT_EQ(handler.press(kButtonClose), DialogStep::kClose);
  EXPECT_TRUE(test::file_exists(game / "readme.txt"));
}

}  // namespace
}  // namespace vostel
