// The new-contract dialog on screen, on Qt's offscreen platform, as
// `kelhost new-contract` shows it: CKT.NewContract in one host call with
// the Qt front end and the dialog layouts of kelhost, on the sample data
// with one released type, open-ended and paid monthly. Today is 1.12.2026.
//
// BM_InvoicedPeriods: a person leaves the start date having set it to
// 1 January of the year given as argument (the date picker's change, as
// its widget hands it to the form window). DTPVertragBeginn_Change then
// lists every monthly period from that start up to today in lstInvoices:
// 23 124 from the year 100, the earliest the field takes, 1 524 from 1900.
// The time of an iteration runs from the date's change until the list's
// widget holds every period and the events then pending have run: the
// dialog answers again. Between iterations the start goes back to today,
// untimed. Counters: periods (entries listed), fillings (times the list's
// widget took entries during the change), tick_ms (then ticking
// chkOldContract, which shows the list with its first period selected,
// until it is painted; untimed).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench_support.h"
#include "core/ckt.h"
#include "core/class_factory.h"
#include "host/sqlite/stand_in.h"
#include "kelhost/layouts/dialog_layouts.h"
#include "new_contract/frm_new_contract.h"
#include "platform/date.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/front_end.h"
#include "platform/ui/qt/layout.h"
#include "platform/ui/simulated_user.h"

namespace {

// The Qt service, which hands the new-contract dialog it shows, with its
// window, to the benchmark once the dialog's event loop runs.
class Screen : public ui::qt::QtService {
 public:
  std::function<void(frmNewContract&, ui::qt::FormWindow&)> onShown;

  void ShowModal(ui::Form& form) override {
    if (auto* dialog = dynamic_cast<frmNewContract*>(&form); dialog != nullptr && onShown) {
      QTimer::singleShot(0, [this, dialog] {
        if (auto* window = dynamic_cast<ui::qt::FormWindow*>(dialog->GetDisplay())) onShown(*dialog, *window);
      });
    }
    QtService::ShowModal(form);
  }
};

// The front end on the offscreen platform, started once for the program.
const std::shared_ptr<Screen>& StartScreen() {
  static const std::shared_ptr<Screen> screen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    rt::SetToday(rt::DateSerial(2026, 12, 1));
    host::sqlite::RegisterErrorTexts();
    ui::qt::RegisterLayouts(kelhost::DialogLayouts());
    static std::unique_ptr<ui::qt::FrontEnd> frontEnd = ui::qt::StartFrontEnd();
    auto service = std::make_shared<Screen>();
    if (frontEnd) ui::SetService(service);
    return service;
  }();
  return screen;
}

std::shared_ptr<host::sqlite::StandIn> NewHost() {
  auto host = host::sqlite::StandIn::OpenInMemory();
  host->LoadSampleData();
  host->InsertRow("kt_Vertragsdefinitionen", {{"Status", "freigegeben"},
                                              {"Typ", "D"},
                                              {"Bezeichnung", "Hosting"},
                                              {"Art", int32_t{3}},
                                              {"ArtStr", "unbefristet"},
                                              {"Dauer", int32_t{12}},
                                              {"Zahlungsperiode", int32_t{1}},
                                              {"VerlaengerungsZahlungsperiode", int32_t{1}},
                                              {"NettoSumme", 10.0}});
  return host;
}

void BM_InvoicedPeriods(benchmark::State& state) {
  const std::shared_ptr<Screen> screen = StartScreen();
  if (QApplication::instance() == nullptr) {
    state.SkipWithError("Qt did not start");
    return;
  }
  const std::shared_ptr<host::sqlite::StandIn> host = NewHost();
  std::shared_ptr<host::HostApplication> app = host->Application();
  const auto ckt = std::dynamic_pointer_cast<CKT>(kelpaktor2::CreateInstance("CKT"));
  const rt::Date start = rt::DateSerial(static_cast<int>(state.range(0)), 1, 1);
  const rt::Date today = rt::Today();
  const char* failed = "the dialog did not show";

  screen->onShown = [&](frmNewContract& f, ui::qt::FormWindow& window) {
    auto* list = qobject_cast<QListWidget*>(window.WidgetOf(f.lstInvoices));
    if (list == nullptr) return;
    int fillings = 0;
    const QMetaObject::Connection counting =
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&fillings] { ++fillings; });
    auto setStart = [&](rt::Date day) {
      window.Act(f.DTPVertragBeginn, [&](ui::test::User& u) { u.SetDate(f.DTPVertragBeginn, day); });
    };
    failed = nullptr;
    double ticking = 0;
    for (auto _ : state) {
      setStart(today);
      fillings = 0;
      const double changed = bench::Seconds();
      setStart(start);
      QCoreApplication::processEvents();
      state.SetIterationTime(bench::Seconds() - changed);
      if (list->count() != f.lstInvoices.ListCount() || list->count() < 2) {
        failed = "the list did not show every period";
        break;
      }
      const double tick = bench::Seconds();
      window.Act(f.chkOldContract, [&](ui::test::User& u) { u.Tick(f.chkOldContract); });
      QCoreApplication::processEvents();
      ticking += bench::Seconds() - tick;
      if (!list->isVisible() || list->currentRow() != 0) {
        failed = "ticking chkOldContract did not show the list";
        break;
      }
    }
    state.counters["periods"] = list->count();
    state.counters["fillings"] = fillings;
    state.counters["tick_ms"] = ticking * 1e3 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    QObject::disconnect(counting);
    window.Act(f.cmdCancel, [&](ui::test::User& u) { u.Click(f.cmdCancel); });
  };
  bool ok = false;
  int32_t count = 0;
  bool showDef = false;
  const host::sqlite::CallResult r = host->RunCall([&] { ckt->NewContract(app, ok, count, showDef); });
  screen->onShown = nullptr;
  if (failed == nullptr && r.error) failed = "the host call failed";
  if (failed != nullptr) state.SkipWithError(failed);
}

BENCHMARK(BM_InvoicedPeriods)->Arg(1900)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
