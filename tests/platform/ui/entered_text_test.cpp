// What a person enters into a text field within its limits: its length,
// one line, characters outside the basic plane.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui_fixture.h"

namespace uitest {
namespace {

class UiEnteredText : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    f = NewLoadedForm();
  }
  std::shared_ptr<TestForm> f;
};

TEST_F(UiEnteredText, TheTextAPersonEntersFollowsTheFieldsLimits) {
  using Act = std::function<void(ui::test::User&, TestForm&)>;
  const auto type = [](std::string text) -> Act {
    return [text](ui::test::User& u, TestForm& f) {
      u.SelectAll(f.txtDauer);
      u.Type(f.txtDauer, text);
    };
  };
  const auto paste = [](std::string text) -> Act {
    return [text](ui::test::User& u, TestForm& f) {
      u.SelectAll(f.txtDauer);
      u.Paste(f.txtDauer, text);
    };
  };
  // The screen's edit: `text` where "12" stood.
  const auto edit = [](std::string text) -> Act {
    return [text](ui::test::User& u, TestForm& f) { u.Edit(f.txtDauer, text); };
  };
  const struct {
    int32_t maxLength;
    bool multiLine;
    Act act;
    std::string text;
  } cases[] = {
      {3, false, type("A😀BC"), "A😀B"},             // a full box takes no more keys
      {3, false, type("äöü"), "äöü"},                // exactly the size: whole
      {3, false, paste("😀😀😀😀"), "😀😀😀"},      // a paste is cut at a character
      {0, false, paste("Zeile1\r\nZeile2\tTab"), "Zeile1  Zeile2 Tab"},
      {0, true, paste("Zeile1\r\nZeile2\tTab"), "Zeile1\r\nZeile2\tTab"},
      {0, false, edit("1\u20282"), "1 2"},
      {4, false, edit("1xyz2"), "1xy2"},      // what the edit inserted is cut
      {4, false, edit("1😀😀😀2"), "1😀😀2"},
      {4, false, edit("12äöü"), "12äö"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    f->txtDauer.SetText("12");
    f->txtDauer.SetMaxLength(c.maxLength);
    f->txtDauer.SetMultiLine(c.multiLine);
    c.act(user, *f);
    EXPECT_EQ(f->txtDauer.Text(), c.text);
  }
  // Code sets what it likes.
  f->txtDauer.SetText("zu lang\tfür das Feld");
  EXPECT_EQ(f->txtDauer.Text(), "zu lang\tfür das Feld");
  // An editable combo box: one line, as long as it holds.
  f->cboUnit.SetMaxLength(5);
  EXPECT_TRUE(user.Type(f->cboUnit, "Stück\t😀"));
  EXPECT_EQ(f->cboUnit.Text(), "Stück");
}

}  // namespace
}  // namespace uitest
