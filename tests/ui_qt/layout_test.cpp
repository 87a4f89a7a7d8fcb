// Layouts: the generic rules, declared layouts with fields, frames, stacks
// and several lines, pictures of the windows, and the themed frame painted
// by its own drawing code through Qt.
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>

#include "core/xp_frame.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/qt/qt_draw_api.h"
#include "platform/ui/ui_fixture.h"
#include "qt_fixture.h"

namespace qttest {
namespace {

using ui::qt::Box;
using ui::qt::Field;
using ui::qt::Item;
using ui::qt::Lines;
using ui::qt::Row;
using ui::qt::Stack;
using ui::qt::Stretch;

// A small contract dialog: labelled fields, a themed frame with options and
// a combo, a plain frame with a list, a note of several lines, two texts
// sharing one place, and buttons.
class ContractForm : public ui::Form {
 public:
  ContractForm() : Form("frmContract") {
    SetCaption("Neuer Vertrag für:   Muster GmbH");
    lblNummer.SetCaption("Vertragsnummer");
    chkAuto.SetCaption("Nummer automatisch vergeben");
    lblBeginn.SetCaption("Vertragsbeginn");
    lblGeschlossen.SetCaption("Vertrag geschlossen am");
    // The tab-order test counts on this setting: Tab stops on DTPGeschlossen twice, first on a
    // check box before its date.
    DTPGeschlossen.SetAllowEmpty(true);
    fraResponsible.SetCaption("Verantwortlichkeiten");
    optDefiniert.SetCaption("für voreingestellten Benutzer übernehmen");
    optNeu.SetCaption("für folgenden Benutzer anlegen");
    optDefiniert.SetValue(true);
    for (const char* u : {"Anna", "Bernd"}) cmbUser.AddItem(u);
    fraInvoices.SetCaption("Bereits fakturiert");
    lblInvoices.SetCaption("Wählen Sie den Zeitraum aus, der zuletzt fakturiert wurde.");
    for (const char* p : {"01.01.2024 - 31.03.2024", "01.04.2024 - 30.06.2024"}) lstInvoices.AddItem(p);
    lblMemo.SetCaption("Bearbeitungs- hinweis (intern)");
    txtMemo.SetMultiLine(true);
    lblDirty.SetCaption("Vertragsdefinition wurde geändert !");
    lblVersion.SetCaption("Version 2.0.0");
    cmdDetails.SetCaption("Vertragsdefinition bearbeiten");
    cmdOK.SetCaption("OK");
    cmdCancel.SetCaption("Abbrechen");
    DTPBeginn.SetValue(rt::DateSerial(2024, 3, 15));
    DTPGeschlossen.SetValue(rt::DateSerial(2024, 3, 10));
  }

  // Each control names its parent, which is the form or a frame, and its own name. The
  // generic-layout test expects rows in the order these members are declared.
  ui::Label lblNummer{*this, "lblNummer"};
  ui::TextBox txtNummer{*this, "txtNummer"};
  ui::CheckBox chkAuto{*this, "chkAuto"};
  ui::Label lblBeginn{*this, "lblBeginn"};
  ui::DatePicker DTPBeginn{*this, "DTPBeginn"};
  ui::Label lblGeschlossen{*this, "lblGeschlossen"};
  ui::DatePicker DTPGeschlossen{*this, "DTPGeschlossen"};
  XPFrame fraResponsible{*this, "fraResponsible"};
  // The option buttons and the combo have the themed frame as their parent. A layout that puts
  // cmbUser outside fraResponsible is refused.
  ui::OptionButton optDefiniert{fraResponsible, "optDefiniert"};
  ui::OptionButton optNeu{fraResponsible, "optNeu"};
  ui::ComboBox cmbUser{fraResponsible, "cmbUser"};
  ui::Frame fraInvoices{*this, "fraInvoices"};
  ui::Label lblInvoices{fraInvoices, "lblInvoices"};
  ui::ListBox lstInvoices{fraInvoices, "lstInvoices"};
  ui::Label lblMemo{*this, "lblMemo"};
  ui::TextBox txtMemo{*this, "txtMemo"};
  ui::Label lblDirty{*this, "lblDirty"};
  ui::Label lblVersion{*this, "lblVersion"};
  ui::CommandButton cmdDetails{*this, "cmdDetails"};
  ui::CommandButton cmdOK{*this, "cmdOK"};
  ui::CommandButton cmdCancel{*this, "cmdCancel"};
};

// Each braced list in rows is one row of cells. Field pairs a label with the control it labels,
// Box nests rows inside a frame, Lines("txtMemo", 3) makes the note three lines tall, and Stack
// gives two labels one place. Stretch pushes OK and Cancel to the right, away from Details.
ui::qt::FormLayout ContractLayout() {
  return {
      .rows =
          {
              {Field("lblNummer", "txtNummer"), "chkAuto"},
              {Field("lblBeginn", "DTPBeginn"), Field("lblGeschlossen", "DTPGeschlossen")},
              {Box("fraResponsible", {{"optDefiniert"}, {"optNeu", "cmbUser"}}),
               Box("fraInvoices", {{"lblInvoices"}, {"lstInvoices"}})},
              {Field("lblMemo", Lines("txtMemo", 3))},
              {Stack({"lblDirty", "lblVersion"})},
          },
      .buttons = {"cmdDetails", Stretch(), "cmdOK", "cmdCancel"},
  };
}

class QtUiLayout : public QtUi {
 protected:
  // The base SetUp runs first, so the front end is already started before the common controls are
  // set up.
  void SetUp() override {
    QtUi::SetUp();
    ui::InitCommonControls();  // the themed frame's probe
  }
};

// The names in a layout's rows, cell by cell: "a", "label>field", "frame[...]".
std::string Describe(const std::vector<Row>& rows);
// This works together with the rows overload: a Box recurses into its rows, and a Field shows its
// first part after the label. For example, Field("lblNummer", "txtNummer") gives
// "lblNummer>txtNummer", and Box("fraInvoices", {{"lblInvoices"}, {"lstInvoices"}}) gives
// "fraInvoices[lblInvoices / lstInvoices]".
std::string Describe(const Item& item) {
  switch (item.kind) {
    case Item::Kind::Field:
      return item.name + ">" + Describe(item.parts.front());
    case Item::Kind::Box:
      return item.name + "[" + Describe(item.rows) + "]";
    default:
      return item.name;
  }
}
// Rows are joined by " / " and the cells of one row by a single space. For example, the row
// {Field("lblNummer", "txtNummer"), "chkAuto"} gives "lblNummer>txtNummer chkAuto".
std::string Describe(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& row : rows) {
    if (!out.empty()) out += " / ";
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += " ";
      out += Describe(row[i]);
    }
  }
  return out;
}

TEST_F(QtUiLayout, GenericRulesPairLabelsWithFieldsAndSendButtonsDown) {
  auto f = ui::NewForm<ContractForm>();
  // The generic rules give every control its own row. A label is paired with the field that
  // follows it, and a frame's children are nested inside it.
  const ui::qt::FormLayout layout = ui::qt::GenericLayout(*f);
  EXPECT_EQ(Describe(layout.rows),
            "lblNummer>txtNummer / chkAuto / lblBeginn>DTPBeginn / lblGeschlossen>DTPGeschlossen / "
            "fraResponsible[optDefiniert / optNeu / cmbUser] / fraInvoices[lblInvoices / lstInvoices] / "
            "lblMemo>txtMemo / lblDirty / lblVersion");
  // Wrapping the buttons as a single row makes their names come out separated by spaces.
  EXPECT_EQ(Describe({layout.buttons}), "cmdDetails cmdOK cmdCancel");

  // A registered layout is the form's; controls it leaves out follow it by
  // the generic rules.
  ui::qt::RegisterLayout("frmContract", {.rows = {{"chkAuto"}}, .buttons = {"cmdOK"}});
  ui::qt::FormWindow& w = Open(f);
  // The registered layout puts chkAuto first. The other controls follow it, so none is dropped, as
  // the next check shows.
  EXPECT_EQ(w.Placed().front(), &f->chkAuto);
  EXPECT_EQ(w.Placed().size(), f->Controls().size());
  // Sets the registered layout for frmContract back to the one the generic rules give.
  ui::qt::RegisterLayout("frmContract", ui::qt::GenericLayout(*f));
}

TEST_F(QtUiLayout, PicturesShowEveryControlInsideTheWindowWithoutOverlaps) {
  struct Case {
    std::string picture;
    std::function<std::shared_ptr<ui::Form>()> make;
    // An empty layout lets Open use LayoutFor, which gives the registered or the generic layout.
    std::optional<ui::qt::FormLayout> layout;
  };
  const std::vector<Case> cases = {
      {"generic-test-form", [] { return uitest::NewLoadedForm(); }, std::nullopt},
      {"generic-contract", [] { return ui::NewForm<ContractForm>(); },
       ui::qt::GenericLayout(*ui::NewForm<ContractForm>())},
      {"declared-contract", [] { return ui::NewForm<ContractForm>(); }, ContractLayout()},
  };
  for (const Case& c : cases) {
    std::shared_ptr<ui::Form> form = c.make();
    // Open keeps every window until the test ends, so the three windows are all open together.
    ui::qt::FormWindow& w = Open(form, c.layout);
    const QSize size = w.dialog().size();
    EXPECT_LE(size.width(), 1024) << c.picture;
    EXPECT_LE(size.height(), 768) << c.picture;
    // An empty list means no shown control is hidden, reaches outside the window, or overlaps
    // another.
    EXPECT_EQ(LayoutProblems(w), std::vector<std::string>{}) << c.picture;
    EXPECT_TRUE(SavePicture(w, c.picture)) << c.picture;
  }
}

TEST_F(QtUiLayout, DeclaredLayoutPlacesLabelsBesideFieldsAndButtonsBottomRight) {
  auto f = ui::NewForm<ContractForm>();
  ui::qt::FormWindow& w = Open(f, ContractLayout());
  // Maps a widget's top-left corner into dialog coordinates. This lets widgets with different
  // parents, such as those inside frames, be compared.
  auto at = [&](const ui::Control& c) { return w.WidgetOf(c)->mapTo(&w.dialog(), QPoint(0, 0)); };

  // Labels stand left of their fields, on one line; the labels of one
  // column line up.
  EXPECT_LT(at(f->lblNummer).x(), at(f->txtNummer).x());
  // geometry() is relative to the parent; both widgets have the form as parent, so the centres
  // compare directly, within 2 pixels.
  EXPECT_NEAR(w.WidgetOf(f->lblNummer)->geometry().center().y(), w.WidgetOf(f->txtNummer)->geometry().center().y(), 2);
  EXPECT_EQ(at(f->lblNummer).x(), at(f->lblBeginn).x());
  // The buddy is the widget that really takes txtMemo's focus, so the label's shortcut reaches the
  // editing field.
  EXPECT_EQ(Widget<QLabel>(w, f->lblMemo)->buddy(), w.FocusWidgetOf(f->txtMemo));

  // Buttons: OK and Cancel at the bottom right, Details at the left.
  const QRect window = w.dialog().rect();
  const QRect cancel(at(f->cmdCancel), w.WidgetOf(f->cmdCancel)->size());
  // Cancel must end within 20 pixels of the window's right and bottom edges.
  EXPECT_LT(window.right() - cancel.right(), 20);
  EXPECT_LT(window.bottom() - cancel.bottom(), 20);
  EXPECT_LT(at(f->cmdOK).x(), cancel.x());
  // Because of the Stretch, Details stays in the left third of the window.
  EXPECT_LT(at(f->cmdDetails).x(), window.width() / 3);

  // A note of three lines; children of the drawn frame below its caption.
  auto* memo = Widget<QPlainTextEdit>(w, f->txtMemo);
  ASSERT_NE(memo, nullptr);
  // Lines(..., 3) must give room for at least three lines of the note's font.
  EXPECT_GE(memo->height(), 3 * memo->fontMetrics().lineSpacing());
  // optDefiniert's y is relative to the frame, so it must lie below one line of caption text.
  EXPECT_GE(w.WidgetOf(f->optDefiniert)->y(), w.WidgetOf(f->fraResponsible)->fontMetrics().height());

  // Tab follows the layout: from the number field to the check box, the
  // dates (the second one has its check box first), the frame's controls.
  f->txtNummer.SetFocus();
  std::vector<std::string> order;
  // Each of the five Tabs is checked twice: by the form's active control, and by the widget that
  // holds Qt's focus.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(w.dialog().focusWidget(), Qt::Key_Tab);
    order.push_back(f->ActiveControl()->Name());
    EXPECT_EQ(FocusedControl(w), f->ActiveControl());
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"chkAuto", "DTPBeginn", "DTPGeschlossen", "DTPGeschlossen", "optDefiniert"}));
  EXPECT_EQ(w.dialog().focusWidget(), w.FocusWidgetOf(f->optDefiniert));
}

TEST_F(QtUiLayout, MistakesInALayoutAreRefused) {
  auto f = ui::NewForm<ContractForm>();
  // The window is built directly below, not through Open.
  f->EnsureLoaded();
  // Each faulty layout is paired with the exact logic_error message its window must raise.
  const std::vector<std::pair<ui::qt::FormLayout, std::string>> cases = {
      {{.rows = {{"txtNichtDa"}}}, "the layout of frmContract: no control txtNichtDa"},
      {{.rows = {{"cmbUser"}}}, "the layout of frmContract: cmbUser stands outside its frame fraResponsible"},
      {{.rows = {{"txtMemo"}, {"txtMemo"}}}, "the layout of frmContract: txtMemo is placed twice"},
      {{.rows = {{Box("txtMemo", {})}}}, "the layout of frmContract uses txtMemo as a frame"},
  };
  for (const auto& [layout, message] : cases) {
    try {
      // The window's constructor checks the layout, so a faulty one throws before any window
      // exists.
      ui::qt::FormWindow w(*f, layout);
      ADD_FAILURE() << "accepted: " << message;
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// Passes every drawing call on to Qt, noting its name.
class NotingDrawApi : public ui::qt::QtDrawApi {
 public:
  // The names of the calls in order. They are cleared before each grab, so only one painting is
  // counted.
  std::vector<std::string> calls;
  int32_t DrawThemeBackground(ui::Handle t, ui::Handle dc, int32_t p, int32_t s, const ui::Rect& r,
                              const ui::Rect* c) override {
    calls.push_back("DrawThemeBackground");
    // Passing the call on keeps the real painting, so the grabbed image can still be checked.
    return QtDrawApi::DrawThemeBackground(t, dc, p, s, r, c);
  }
  bool DrawEdge(ui::Handle dc, const ui::Rect& r, uint32_t e, uint32_t f) override {
    calls.push_back("DrawEdge");
    return QtDrawApi::DrawEdge(dc, r, e, f);
  }
};

// Pixels of `image` in `box` that differ clearly from `background`, and
// their mean lightness.
struct Ink {
  int pixels = 0;
  // The mean lightness of the counted pixels, or 0 when none were counted.
  int lightness = 0;
};
Ink InkIn(const QImage& image, const QRect& box, QColor background) {
  Ink ink;
  long sum = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts only when its lightness differs by 24 or more. Against a background of 240,
      // a pixel of 220 is skipped, while 200 is counted.
      if (std::abs(c.lightness() - background.lightness()) < 24) continue;
      ++ink.pixels;
      sum += c.lightness();
    }
  }
  // Integer mean. The check for zero pixels avoids dividing by zero on an empty or blank box.
  ink.lightness = ink.pixels > 0 ? static_cast<int>(sum / ink.pixels) : 0;
  return ink;
}

TEST_F(QtUiLayout, ThemedFrameIsPaintedByItsOwnDrawingCode) {
  auto draw = std::make_shared<NotingDrawApi>();
  // The drawing interface is installed before the form and window are made, so the frame paints
  // through it.
  ui::SetDrawApi(draw);
  auto f = ui::NewForm<ContractForm>();
  ui::qt::FormWindow& w = Open(f, ContractLayout());
  QWidget* frame = w.WidgetOf(f->fraResponsible);
  const QColor background = frame->palette().color(QPalette::Window);
  const int line = frame->fontMetrics().height();
  // The box covers the caption text's width and one line's height at the top of the frame.
  const QRect caption(9, 0, frame->fontMetrics().horizontalAdvance("Verantwortlichkeiten"), line);

  struct Case {
    const char* style;
    bool enabled;
    const char* call;
  };
  // Keyed by style and state: "Fusion", "Fusion disabled" and "Windows".
  std::map<std::string, Ink> captions;
  for (const Case& c : std::vector<Case>{{"Fusion", true, "DrawThemeBackground"},
                                         {"Fusion", false, "DrawThemeBackground"},
                                         {"Windows", true, "DrawEdge"}}) {
    // Fusion must paint through DrawThemeBackground, and Windows through DrawEdge.
    QApplication::setStyle(QStyleFactory::create(c.style));
    f->fraResponsible.SetEnabled(c.enabled);
    draw->calls.clear();
    // Grabbing paints the frame again, which produces the drawing calls noted since the clear.
    const QImage image = frame->grab().toImage();
    const std::string what = std::string(c.style) + (c.enabled ? "" : " disabled");
    EXPECT_NE(std::find(draw->calls.begin(), draw->calls.end(), c.call), draw->calls.end()) << what;
    // The frame's line at the bottom and the caption at the top left.
    EXPECT_GT(InkIn(image, QRect(0, image.height() - 3, image.width(), 3), background).pixels, image.width() / 2)
        << what;
    captions[what] = InkIn(image, caption, background);
    EXPECT_GT(captions[what].pixels, 20) << what;
    // For example, the picture is saved as "frame-Fusion-disabled".
    EXPECT_TRUE(SavePicture(image, "frame-" + QString(what.c_str()).replace(' ', '-').toStdString()));
  }
  // A disabled caption is greyed: lighter than the enabled one.
  EXPECT_GT(captions["Fusion disabled"].lightness, captions["Fusion"].lightness);
  // The style belongs to the whole application, so Fusion is set again after the Windows case.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
}

}  // namespace
}  // namespace qttest
