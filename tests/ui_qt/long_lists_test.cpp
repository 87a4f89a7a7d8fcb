// A handler that fills a list with many entries fills its widget once, when
// the person's action that ran it returns; counted, not timed. Windows are
// up to date whenever another window or a message box comes up over them.
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <string>
#include <utility>

#include "kelhost/layouts/dialog_layouts.h"
#include "new_contract/new_contract_fixture.h"
#include "platform/ui/ui_fixture.h"
#include "qt_fixture.h"

namespace qttest {
namespace {

// How often entries were put into a widget: each insertion of rows into its
// item model, however many rows it brings.
class Fillings {
 public:
  explicit Fillings(QAbstractItemModel* model) {
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &context_, [this] { ++count_; });
  }
  // The fillings since the last call.
  int Take() { return std::exchange(count_, 0); }

 private:
  int count_ = 0;
  QObject context_;  // ends the counting with the counter
};

std::string Entry(int i) { return "Eintrag " + std::to_string(i); }

class QtUiLongLists : public QtUi {
 protected:
  void SetUp() override {
    QtUi::SetUp();
    f = uitest::NewLoadedForm();
    f->lvwTypes.AddColumn("Typ", 1500);
    f->lvwTypes.AddColumn("Preis", 1005, ui::ListView::Alignment::Right);
  }
  void Click(ui::qt::FormWindow& w, ui::CommandButton& button) {
    QTest::mouseClick(Widget<QPushButton>(w, button), Qt::LeftButton);
  }
  std::shared_ptr<uitest::TestForm> f;
};

TEST_F(QtUiLongLists, AHandlerFillsEachListWidgetOnceHoweverManyEntriesItAdds) {
  ui::qt::FormWindow& w = Open(f);
  auto* combo = Widget<QComboBox>(w, f->cboPeriod);
  auto* list = Widget<QListWidget>(w, f->lstInvoices);
  auto* view = Widget<QTreeWidget>(w, f->lvwTypes);
  Fillings comboFillings(combo->model());
  Fillings listFillings(list->model());
  Fillings viewFillings(view->model());

  // The first click replaces the combo's entries and fills the empty lists;
  // the second adds as many again to each.
  int added = 0;
  f->cmdCancel.OnClick = [&] {
    if (added == 0) f->cboPeriod.Clear();
    for (int i = added; i < added + 300; ++i) {
      f->cboPeriod.AddItem(Entry(i));
      f->lstInvoices.AddItem(Entry(i));
      f->lvwTypes.Add(Entry(i)).SetSubItems(1, std::to_string(i) + ",00");
    }
    added += 300;
    f->cboPeriod.SetListIndex(added - 1);
    f->lstInvoices.SetListIndex(added - 1);
  };
  for (int click = 1; click <= 2; ++click) {
    Click(w, f->cmdCancel);
    ASSERT_EQ(added, 300 * click);
    EXPECT_EQ(comboFillings.Take(), 1) << "click " << click;
    EXPECT_EQ(listFillings.Take(), 1) << "click " << click;
    EXPECT_EQ(viewFillings.Take(), 1) << "click " << click;
    ASSERT_EQ(combo->count(), added);
    ASSERT_EQ(list->count(), added);
    ASSERT_EQ(view->topLevelItemCount(), added);
    for (int i : {0, 299, added - 1}) {
      EXPECT_EQ(combo->itemText(i).toStdString(), Entry(i));
      EXPECT_EQ(list->item(i)->text().toStdString(), Entry(i));
      EXPECT_EQ(view->topLevelItem(i)->text(0).toStdString(), Entry(i));
      EXPECT_EQ(view->topLevelItem(i)->text(1).toStdString(), std::to_string(i) + ",00");
      EXPECT_NE(view->topLevelItem(i)->textAlignment(1) & Qt::AlignRight, 0);
    }
    EXPECT_EQ(combo->currentIndex(), added - 1);
    EXPECT_EQ(list->currentRow(), added - 1);
    EXPECT_EQ(view->currentItem(), view->topLevelItem(0));  // the first item added stays selected
  }

  // Emptied and filled anew by one handler: filled once at most (the list
  // view may change the items it shows in place), as it is now.
  f->cmdCancel.OnClick = [&] {
    f->lstInvoices.Clear();
    f->lvwTypes.Clear();
    for (int i = 0; i < 100; ++i) {
      f->lstInvoices.AddItem(Entry(1000 + i));
      f->lvwTypes.Add(Entry(1000 + i));
    }
  };
  Click(w, f->cmdCancel);
  EXPECT_EQ(listFillings.Take(), 1);
  EXPECT_LE(viewFillings.Take(), 1);
  ASSERT_EQ(list->count(), 100);
  ASSERT_EQ(view->topLevelItemCount(), 100);
  EXPECT_EQ(list->item(99)->text().toStdString(), Entry(1099));
  EXPECT_EQ(view->topLevelItem(0)->text(0).toStdString(), Entry(1000));
  EXPECT_EQ(view->topLevelItem(0)->text(1), QString());
}

TEST_F(QtUiLongLists, WindowsAreUpToDateWhenABoxOrANestedDialogComesUp) {
  ui::qt::FormWindow& w = Open(f);
  auto* list = Widget<QListWidget>(w, f->lstInvoices);
  auto inner = uitest::NewLoadedForm();
  inner->SetCaption("Innerer Dialog");
  // The nested dialog's handler changes the dialog below it.
  inner->cmdCancel.OnClick = [&] { f->lstInvoices.AddItem("aus dem inneren Dialog"); };

  int atBox = -1;
  int belowInner = -1;
  int innerEntries = -1;
  int afterInnerAction = -1;
  f->cmdCancel.OnClick = [&] {
    for (int i = 0; i < 200; ++i) f->lstInvoices.AddItem(Entry(i));
    Soon([&] {
      atBox = list->count();
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    ui::MsgBox("Weiter?");
    for (int i = 200; i < 300; ++i) f->lstInvoices.AddItem(Entry(i));
    for (int i = 0; i < 50; ++i) inner->lstInvoices.AddItem(Entry(i));
    Soon([&] {
      auto* nested = dynamic_cast<ui::qt::FormWindow*>(inner->GetDisplay());
      ASSERT_NE(nested, nullptr);
      belowInner = list->count();
      innerEntries = Widget<QListWidget>(*nested, inner->lstInvoices)->count();
      Click(*nested, inner->cmdCancel);
      afterInnerAction = list->count();
      Click(*nested, inner->cmdOK);  // hides the nested dialog
    });
    inner->ShowModal();
    f->lstInvoices.AddItem("nach dem inneren Dialog");
  };
  Click(w, f->cmdCancel);

  EXPECT_EQ(atBox, 200);
  EXPECT_EQ(belowInner, 300);
  EXPECT_EQ(innerEntries, 50);
  EXPECT_EQ(afterInnerAction, 301);
  EXPECT_FALSE(inner->IsShown());
  EXPECT_EQ(list->count(), 302);
  EXPECT_EQ(list->item(301)->text(), "nach dem inneren Dialog");
}

// The new-contract dialog: picking a type lists the periods since the
// contract's start, some 400 months here, in one filling.
class QtDialogLongLists : public QtFixture<nctest::NewContractTest> {
 protected:
  void SetUp() override {
    QtFixture::SetUp();
    ui::qt::RegisterLayouts(kelhost::DialogLayouts());
  }
};

TEST_F(QtDialogLongLists, PickingATypeListsThePeriodsSinceTheStartInOneFilling) {
  AddWartung();
  AddType({{"Bezeichnung", "Hosting"}, {"Art", int32_t{3}}, {"ArtStr", "unbefristet"}, {"Zahlungsperiode", int32_t{1}}});
  std::shared_ptr<frmNewContract> f = NewDialog();
  ASSERT_TRUE(f->InitNew());
  f->DTPVertragBeginn.SetValue(rt::DateSerial(1990, 1, 1));
  ui::qt::FormWindow& w = Open(f);
  auto* periods = Widget<QListWidget>(w, f->lstInvoices);
  auto* types = Widget<QTreeWidget>(w, f->lvwBezeichnung);
  Fillings fillings(periods->model());

  // Each click picks another type than the one selected.
  const std::string first = f->lvwBezeichnung.SelectedItem().Text() == "Hosting" ? "Wartung jährlich" : "Hosting";
  const std::string second = first == "Hosting" ? "Wartung jährlich" : "Hosting";
  for (const std::string& name : {first, second, first}) {
    const QString type = QString::fromStdString(name);
    const QList<QTreeWidgetItem*> found = types->findItems(type, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << name;
    types->scrollToItem(found.front());
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(found.front()).center());
    ASSERT_EQ(f->lvwBezeichnung.SelectedItem().Text(), name);
    EXPECT_EQ(fillings.Take(), 1) << name;
    ASSERT_EQ(periods->count(), f->lstInvoices.ListCount()) << name;
    EXPECT_EQ(periods->item(0)->text().toStdString(), f->lstInvoices.List(0)) << name;
    EXPECT_EQ(periods->item(periods->count() - 1)->text().toStdString(),
              f->lstInvoices.List(f->lstInvoices.ListCount() - 1))
        << name;
    if (name == "Hosting") {
      EXPECT_GT(periods->count(), 400);  // its monthly periods since 1990
      EXPECT_EQ(periods->item(1)->text().toStdString(), "01.02.1990 - 28.02.1990");
    }
  }
}

}  // namespace
}  // namespace qttest
