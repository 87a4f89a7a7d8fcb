// frmFEditDefinitions: its design, its load and the start of a new type.
#include "contract_types/frm_fedit_definitions.h"

#include "contract_types/editor_internal.h"
#include "core/addon_error.h"
#include "core/globals.h"
#include "core/invalid_input.h"
#include "core/mod_kt.h"
#include "core/tables.h"
#include "platform/ui/common_controls.h"
#include "platform/variant.h"

#include <iterator>

using editor::FlagScope;
using editor::Source;
using rt::Need;

namespace {

// The flag set shared with the other editor files through editor::kFlags; several calls below pass
// 0 in its place.
constexpr host::Flags kFlags = editor::kFlags;

// The payment periods offered, in list order.
constexpr int32_t kPeriods[] = {1, 3, 6, 12, 24, 36, 48, 60};

// The headings of lvwPositionen, with the widths of the shown columns.
struct ColumnDesign {
  // The caption passed to AddColumn.
  const char* heading;
  // A width of 0 leaves the column in the list without showing it.
  int32_t width;
  ui::ListView::Alignment align;
};
// Short aliases for the alignments, used by kPositionColumns and by the lvwArtikel columns in the
// constructor.
constexpr auto L = ui::ListView::Alignment::Left;
constexpr auto R = ui::ListView::Alignment::Right;
// Columns are added in this order, so each heading's column index equals its position here:
// "Artikel" is column 1 and "Gruppierung" is column 22.
constexpr ColumnDesign kPositionColumns[] = {
    {"RecordOID", 0, L},   {"Artikel", 4868, L},  {"Anz.", 1058, R},     {"Nettopreis", 1693, R},
    {"G-Preis", 1905, R},  {"Artikelnummer", 0, L}, {"Artikelart", 0, L}, {"Einheit", 0, L},
    {"USTSatz", 0, L},     {"Beschreibung", 0, L}, {"Erloeskonto", 0, L}, {"ArtikelID", 0, L},
    {"PreisM1", 0, L},     {"PreisM3", 0, L},     {"PreisM6", 0, L},     {"PreisM12", 0, L},
    {"PreisM24", 0, L},    {"PreisM36", 0, L},    {"PreisM48", 0, L},    {"PreisM60", 0, L},
    {"Preis", 0, L},       {"PreisOhne", 0, L},   {"Gruppierung", 2540, L},
};
// Compilation stops if this array and editor::kPositionColumns disagree in count, so adding or
// removing a column here means changing that constant too.
static_assert(std::size(kPositionColumns) == editor::kPositionColumns);

// Fills one pair of notice combos: the counts, ending with the "0" that ApplyRenewable sets for a
// non-renewable kind, and the two units.
void AddNoticeEntries(ui::ComboBox& counts, ui::ComboBox& units) {
  for (const char* n : {"1", "2", "3", "4", "6", "12", "0"}) counts.AddItem(n);
  counts.SetListIndex(4);  // "6"
  units.AddItem("Wochen");
  units.AddItem("Monate");
  units.SetListIndex(0);
}

// Each entry shows the period's text and carries its month count as item data.
// cboZahlungsperiode_Click divides the duration by that data: 12 months with period 3 passes (12
// mod 3 = 0), and with period 24 it is refused (12 mod 24 = 12).
void AddPeriodEntries(ui::ComboBox& combo) {
  for (int32_t p : kPeriods) {
    combo.AddItem(modKT::GetPeriodText(p));
    combo.SetItemData(combo.NewIndex(), p);
  }
  // Index 0 is the 1-month period, and any duration divides by 1.
  combo.SetListIndex(0);
}

}  // namespace

// Sets the captions and defaults that hold before Form_Load: a fixed-term, renewable, receivable
// type with both durations at 12, the same state InitNew asks for. It then wires each control's
// event to its handler.
frmFEditDefinitions::frmFEditDefinitions() : Form("frmFEditDefinitions") {
  SetFontName("Tahoma");
  Label1.SetCaption("Vertragstyp");
  lblStatu.SetCaption("Status");
  cboStatus.SetText("Combo1");
  Label2.SetCaption("Dauer");
  optBefristet.SetCaption("Befristet");
  optBefristet.SetValue(true);
  chkVerlaengerbar.SetCaption("mit automat. Folgevertrag");
  chkVerlaengerbar.SetValue(ui::CheckBox::Checked);
  optUnbefristet.SetCaption("Unbefristet");
  Label3.SetCaption("Art");
  optDebitor.SetCaption("Forderungs-Vertrag");
  optDebitor.SetValue(true);
  optKreditor.SetCaption("Verbindlichkeits-Vertrag");
  chkNoBooking.SetCaption("Fremdfakturierung");
  fraTyp.SetCaption("");
  fraArt.SetCaption("");

  Label4.SetCaption("Erstvertrag");
  lblVertragsdauer.SetCaption("Laufzeit");
  txtDauer.SetText("12");
  lblDauerEinheit.SetCaption("in Monaten");
  lblZahlungsperiode.SetCaption("Zahlungsperiode");
  lblRechnungWann.SetCaption("Zahlbar");
  lblKuendFrist.SetCaption("Kündigungsfrist");
  cboKuenfristBezug.SetEnabled(false);
  Label6.SetCaption("Folgevertrag");
  lblDauer2.SetCaption("Laufzeit");
  txtDauer2.SetText("12");
  lblDauerEinheit2.SetCaption("in Monaten");
  lblZahlungsPeriode2.SetCaption("Zahlungsperiode");
  lblKuendFrist2.SetCaption("Kündigungsfrist");
  lblWorkflow.SetCaption("Workflow bei Verlängerung erstellen:");

  Frame3.SetCaption("Erforderliches Adressmerkmal bei neuem Vertrag");
  Frame4.SetCaption("Setzt Adressmerkmal bei Anlage eines neuen Vertrages");
  // Frame3 and Frame4 carry the same three labels, one for each part of an attribute triple.
  for (ui::Label* l : {&Label13, &Label16}) l->SetCaption("Gruppe");
  for (ui::Label* l : {&Label14, &Label17}) l->SetCaption("Merkmal");
  for (ui::Label* l : {&Label15, &Label18}) l->SetCaption("Wert");

  fraPositionen.SetCaption("Bearbeitung der Vertragspositionen");
  Label11.SetCaption("Artikelpositionen");
  lvwArtikel.AddColumn("Artikel", 4868, L);
  lvwArtikel.AddColumn("Preis", 1693, R);
  // OID and ID get width 0, so they stay in the list out of sight.
  lvwArtikel.AddColumn("OID", 0);
  lvwArtikel.AddColumn("ID", 0);
  Label12.SetCaption("Vertragspositionen");
  for (const ColumnDesign& c : kPositionColumns) lvwPositionen.AddColumn(c.heading, c.width, c.align);
  cmdAddPos.SetCaption("->+");
  cmdDeletePos.SetCaption("<- -");
  cmdEditPos.SetCaption("...");
  fraPositionenK.SetCaption("Bearbeitung der Vertragspositionen");
  Label19.SetCaption("Bei einem Verbindlichkeits-Vertag werden keine Vertagspositionenvorbelegt.");
  // Label10 has no role; it is not shown.
  Label10.SetCaption("Label10");
  Label10.SetVisible(false);
  cmdSave.SetCaption("Speichern");
  cmdSave.SetConfirms(true);
  cmdCancel.SetCaption("Abbrechen");

  optBefristet.OnClick = [this] { optBefristet_Click(); };
  chkVerlaengerbar.OnClick = [this] { chkVerlaengerbar_Click(); };
  optUnbefristet.OnClick = [this] { optUnbefristet_Click(); };
  optDebitor.OnClick = [this] { optDebitor_Click(); };
  optKreditor.OnClick = [this] { optKreditor_Click(); };
  // KeyAscii 8 is backspace. Any other key that is not a digit is set to 0, so the box never
  // receives it.
  const auto digitsOnly = [](int16_t& KeyAscii) {
    if (KeyAscii != 8 && (KeyAscii < '0' || KeyAscii > '9')) KeyAscii = 0;
  };
  txtDauer.OnKeyPress = digitsOnly;
  txtDauer2.OnKeyPress = digitsOnly;
  txtDauer.OnChange = [this] { txtDauer_Change(); };
  // txtDauer2 is checked on Validate, when the focus leaves it, while txtDauer reacts to every
  // change. Setting Cancel keeps the focus in the box.
  txtDauer2.OnValidate = [this](bool& Cancel) { txtDauer2_Validate(Cancel); };
  cboZahlungsperiode.OnClick = [this] { cboZahlungsperiode_Click(); };
  cboKuendFrist.OnClick = [this] { cboKuendFrist_Click(); };
  cboKuendEinh.OnClick = [this] { cboKuendEinh_Click(); };
  cboWorkflow.OnClick = [this] { cboWorkflow_Click(); };
  // One set of group and attribute handlers serves both frames; Requi() and Put() pick which
  // controls and id vectors they work on.
  cboRequiGroup.OnClick = [this] { GroupClick(Requi()); };
  cboPutGroup.OnClick = [this] { GroupClick(Put()); };
  cboRequiAttribute.OnClick = [this] { AttributeClick(Requi()); };
  // Each picker names itself in the no-date message by its label's caption, which is "Wert" for
  // both.
  kp::ShowInvalidDateInput(DTPRequiValue, Label15);
  kp::ShowInvalidDateInput(DTPPutValue, Label18);
  cboPutAttribute.OnClick = [this] { AttributeClick(Put()); };
  cboArtikelGruppen.OnClick = [this] { cboArtikelGruppen_Click(); };
  cmdAddPos.OnClick = [this] { cmdAddPos_Click(); };
  cmdEditPos.OnClick = [this] { cmdEditPos_Click(); };
  cmdDeletePos.OnClick = [this] { cmdDeletePos_Click(); };
  cmdSave.OnClick = [this] { cmdSave_Click(); };
  cmdCancel.OnClick = [this] { cmdCancel_Click(); };
}

// The Triple holds references into this form, so it is valid only while the form lives.
frmFEditDefinitions::Triple frmFEditDefinitions::Requi() {
  return {cboRequiGroup,   cboRequiAttribute, cboRequiValue,     DTPRequiValue,
          m_RequiGroupIDs, m_RequiAttrIDs,    m_lRequiValueType, "Requi"};
}

frmFEditDefinitions::Triple frmFEditDefinitions::Put() {
  return {cboPutGroup, cboPutAttribute, cboPutValue, DTPPutValue, m_PutGroupIDs, m_PutAttrIDs, m_lPutValueType, "Put"};
}

void frmFEditDefinitions::Form_Initialize() { ui::InitCommonControls(); }

// Opens the tables and fills every list. Any exception ends the load, sets m_bLoadFailed and is
// reported, and InitNew then returns false.
void frmFEditDefinitions::Form_Load() {
  try {
    // Until step 14 the combos are filled by code: their handlers stay idle.
    FlagScope loading(m_bLoading);
    // The receivable positions frame goes to the front, matching the default optDebitor, as
    // optDebitor_Click does.
    fraPositionen.ZOrder(0);
    m_bSaved_ = false;

    // The status list comes from a persistent script variable holding an array. When that variable
    // is missing, cboStatus has no entries, and being editable it still takes typed text.
    const std::shared_ptr<host::HostPersistVar> statuses =
        Need(Need(Need(gDB)->ScriptEngine())->PersistVars())->Item("kt_lt_VertragstypStatus");
    if (statuses) {
      const rt::Variant list = statuses->Value();
      for (const rt::Variant& s : list.AsArray().items) cboStatus.AddItem(rt::CStr(s));
      if (cboStatus.ListCount() > 0) cboStatus.SetListIndex(0);
    }

    AddPeriodEntries(cboZahlungsperiode);
    AddPeriodEntries(cboZahlungsperiode2);
    cboRechnungWann.AddItem("im voraus");
    cboRechnungWann.AddItem("nachträglich");
    cboRechnungWann.SetListIndex(0);
    AddNoticeEntries(cboKuendFrist, cboKuendEinh);
    AddNoticeEntries(cboKuendFrist2, cboKuendEinh2);

    // Released workflows only; the key array has room for every workflow.
    m_tblVorgaenge = kp::OpenTable("KMWFG_Vorgaenge");
    Need(m_tblVorgaenge->Indexes())->Reset(kFlags);
    m_tblVorgaenge->MoveFirst(kFlags);
    // The vector has one slot per record plus slot 0 for "<kein Workflow>", so ++k stays in range
    // even when every record is released. With 5 records there are 6 slots; if 3 are released they
    // fill slots 1 to 3, matching combo entries 1 to 3, and slots 4 and 5 stay "".
    m_WorkflowIDs.assign(static_cast<size_t>(m_tblVorgaenge->SelectionCount()) + 1, "");
    cboWorkflow.AddItem("<kein Workflow>");
    size_t k = 0;
    while (!m_tblVorgaenge->Eof()) {
      // Records that are not released are skipped without using a slot, so each combo index equals
      // its index in m_WorkflowIDs.
      if (rt::CStr(kp::FieldValue(m_tblVorgaenge, "Status")) == "freigegeben") {
        cboWorkflow.AddItem(rt::CStr(kp::FieldValue(m_tblVorgaenge, "Betreff")));
        // at() throws if more rows are visited than SelectionCount reported. The catch below then
        // ends the load.
        m_WorkflowIDs.at(++k) = rt::CStr(kp::FieldValue(m_tblVorgaenge, "ID"));
      }
      m_tblVorgaenge->Move(1, kFlags);
    }
    cboWorkflow.SetListIndex(0);

    // Both group combos list the groups by name, behind "<leer>".
    m_tblMerkmalgruppen = kp::OpenTable("MerkmalgruppeAdressen");
    Need(m_tblMerkmalgruppen->Indexes())->Select("Merkmalgruppe", kFlags);
    m_tblMerkmalgruppen->MoveFirst(kFlags);
    const size_t groups = static_cast<size_t>(m_tblMerkmalgruppen->SelectionCount()) + 1;
    m_RequiGroupIDs.assign(groups, "");
    m_PutGroupIDs.assign(groups, "");
    cboRequiGroup.AddItem("<leer>");
    cboPutGroup.AddItem("<leer>");
    // g starts at 1 because slot 0 belongs to "<leer>". Both vectors get the same Oid, so the same
    // combo index leads to the same group in either frame.
    for (size_t g = 1; !m_tblMerkmalgruppen->Eof(); ++g) {
      const std::string name = rt::CStr(kp::FieldValue(m_tblMerkmalgruppen, "Gruppe"));
      cboRequiGroup.AddItem(name);
      m_RequiGroupIDs.at(g) = m_tblMerkmalgruppen->Oid();
      cboPutGroup.AddItem(name);
      m_PutGroupIDs.at(g) = m_tblMerkmalgruppen->Oid();
      m_tblMerkmalgruppen->Move(1, kFlags);
    }
    // Leaves the group table on its first record rather than past its end.
    m_tblMerkmalgruppen->MoveFirst(kFlags);

    m_tblMerkmalliste = kp::OpenTable("MerkmallisteAdressen");
    Need(m_tblMerkmalliste->Indexes())->Reset(0);
    m_tblWerte = kp::OpenTable("WerteMerkmalAdressen");
    Need(m_tblWerte->Indexes())->Reset(0);

    if (cboRequiGroup.ListCount() > 0) cboRequiGroup.SetListIndex(0);
    if (cboPutGroup.ListCount() > 0) cboPutGroup.SetListIndex(0);
    cboRequiAttribute.AddItem("<leer>");
    // Each attribute list starts with only "<leer>" and its "" id, matching the "<leer>" group
    // selected above.
    m_RequiAttrIDs.assign(1, "");
    cboPutAttribute.AddItem("<leer>");
    m_PutAttrIDs.assign(1, "");

    // From here the handlers run: "<leer>" leaves each value list empty.
    loading.End();
    cboRequiAttribute.SetListIndex(0);
    cboPutAttribute.SetListIndex(0);

    m_tblArtikelgruppen = kp::OpenTable("Artikelgruppen");
    m_tblArtikelgruppen->ModeA(true, 0);
    m_tblArtikelgruppen->ModeB(true, 0);
    Need(m_tblArtikelgruppen->Indexes())->Select("ID", 0);
    m_tblArtikelgruppen->MoveFirst(kFlags);
    m_ArtGroupIDs.assign(static_cast<size_t>(m_tblArtikelgruppen->SelectionCount()) + 1, "");
    // The group combo has no leading "<leer>" entry, so combo entry 0 gets slot 1, entry 1 gets
    // slot 2, and slot 0 stays "".
    for (size_t g = 1; !m_tblArtikelgruppen->Eof(); ++g) {
      cboArtikelGruppen.AddItem(rt::CStr(kp::FieldValue(m_tblArtikelgruppen, "Artikelgruppe")));
      m_ArtGroupIDs.at(g) = rt::CStr(kp::FieldValue(m_tblArtikelgruppen, "ID"));
      m_tblArtikelgruppen->Move(1, kFlags);
    }

    m_tblArtikel = kp::OpenTable("Artikel");
    m_tblArtikel->ModeA(true, kFlags);
    m_tblArtikel->ModeB(true, kFlags);
    // This runs after loading.End() and after m_tblArtikel is opened, so the group handler runs
    // with that table available.
    if (cboArtikelGruppen.ListCount() > 0) cboArtikelGruppen.SetListIndex(0);

    m_tblDefinitionen = kp::OpenTable("kt_Vertragsdefinitionen");
    m_tblDefinitionen->Reset();
    m_tblPositionen = kp::OpenTable("kt_DefinitionsPositionen");
    m_tblPositionen->ModeA(true, 0);
    m_tblPositionen->ModeB(true, 0);
    // A person enters no more than the type's fields hold.
    txtBezeichnung.SetMaxLength(kp::FieldSize(m_tblDefinitionen, "Bezeichnung"));
    cboStatus.SetMaxLength(kp::FieldSize(m_tblDefinitionen, "Status"));
  } catch (...) {
    m_bLoadFailed = true;
    ReportError(Source(".Form_Load"), rt::CurrentError());
  }
}

bool frmFEditDefinitions::InitNew() {
  // Runs Form_Load first if the form is not loaded yet; a failed load makes InitNew return false.
  EnsureLoaded();
  if (m_bLoadFailed) return false;
  m_bNew = true;
  // Kind 1 is the fixed-term, renewable kind that the constructor's defaults display.
  m_lArt = 1;
  SetCaption("Vertragstyp [Neu]");
  optDebitor.SetValue(true);
  // m_sTyp is set here too, so it is "D" whether or not setting the option ran optDebitor_Click.
  m_sTyp = std::string("D");
  return true;
}
