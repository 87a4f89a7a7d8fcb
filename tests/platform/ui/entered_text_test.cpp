// What a person enters: the limits of a text field (its length, one line)
// and the key filter's view of a character outside the basic plane, and
// a confirmation pressed while a date typed is no date.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/entered_text.h"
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
      {0, false, type("A😀B"), "A😀B"},
      {0, false, type("Ł ř ő"), "Ł ř ő"},
      {3, false, type("A😀BC"), "A😀B"},             // a full box takes no more keys
      {3, false, type("äöü"), "äöü"},                // exactly the size: whole
      {3, false, paste("😀😀😀😀"), "😀😀😀"},      // a paste is cut at a character
      {0, false, paste("Zeile1\r\nZeile2\tTab"), "Zeile1  Zeile2 Tab"},
      {0, true, paste("Zeile1\r\nZeile2\tTab"), "Zeile1\r\nZeile2\tTab"},
      {0, false, type("a\tb"), "a b"},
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

// The key filter sees a character outside the basic plane once, as its
// lead surrogate; left as it is, the whole character is typed, swallowed
// or replaced, nothing of it.
TEST_F(UiEnteredText, AKeyOutsideTheBasicPlanePassesTheFilterWhole) {
  const struct {
    std::function<void(int16_t&)> filter;
    std::string text;
  } cases[] = {
      {[](int16_t&) {}, "A😀B"},
      {[](int16_t& key) { key = key >= '0' && key <= '9' ? key : 0; }, ""},
      {[](int16_t& key) { key = key < 0 ? '?' : key; }, "A?B"},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> seen;
    f->txtDauer.OnKeyPress = [&](int16_t& key) {
      seen.push_back(key);
      if (key < 0 || (key != 'A' && key != 'B')) c.filter(key);
    };
    user.SelectAll(f->txtDauer);
    user.Type(f->txtDauer, "A😀B");
    EXPECT_EQ(seen, (std::vector<int16_t>{'A', static_cast<int16_t>(0xD83D), 'B'}));
    EXPECT_EQ(f->txtDauer.Text(), c.text.empty() ? "AB" : c.text);
  }
}

TEST_F(UiEnteredText, AConfirmationIsNotPressedWhileADateTypedIsNoDate) {
  f->cmdOK.SetConfirms(true);
  int told = 0;
  f->DTPBeginn.OnNoDate = [&] { ++told; };
  const rt::Date before = *f->DTPBeginn.Value();
  const struct {
    ui::CommandButton* button;
    const char* typed;
    bool goesOn;
  } cases[] = {
      {&f->cmdOK, "29.02.2027", false}, {&f->cmdOK, "1.2.27", false},   {&f->cmdOK, "", false},
      {&f->cmdOK, "28.02.2027", true},  {&f->cmdCancel, "29.02.2027", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    told = 0;
    ASSERT_TRUE(user.MoveFocus(f->DTPBeginn));
    EXPECT_EQ(user.MayPress(*c.button, f->DTPBeginn, c.typed), c.goesOn);
    EXPECT_EQ(told, c.goesOn ? 0 : 1);
    EXPECT_TRUE(f->DTPBeginn.HasFocus());
    EXPECT_EQ(*f->DTPBeginn.Value(), before);
  }
}

}  // namespace
}  // namespace uitest
