// The stand-in host's harness: opening and creating databases, the session,
// seeding and reading back records, settings, persistent variables, macros
// and the fault switch.
#include "host/sqlite/stand_in.h"

#include <filesystem>
#include <system_error>

#include "host/sqlite/core.h"
#include "host/sqlite/error_texts.h"
#include "host/sqlite/errors.h"
#include "host/sqlite/files/own_files.h"
#include "host/sqlite/objects.h"
#include "host/sqlite/sample_data.h"
#include "platform/text.h"

namespace host::sqlite {

// Looks a field up by name, ignoring case, in the row's own field order, so the first match wins.
// A name that matches no field raises hosterr::UnknownField with that name, so there is no empty
// value to hand back.
const rt::Variant& Row::operator[](std::string_view field) const {
  for (const auto& [name, value] : fields)
    if (rt::EqualsIgnoreCase(name, field)) return value;
  RaiseHost(hosterr::UnknownField, std::string(field));
}

namespace {

// Copies a stored record into a Row, with the oid as decimal text. masterOid is set only where the
// table has a master table (masterIndex >= 0). Each field pairs the definition's name with the
// value at the same index, so r.values must hold at least one value per defined field.
Row ToRow(const TableDef& def, const Record& r) {
  Row row;
  row.oid = std::to_string(r.oid);
  if (def.masterIndex >= 0) row.masterOid = std::to_string(r.master);
  row.fields.reserve(def.fields.size());
  for (size_t i = 0; i < def.fields.size(); ++i) row.fields.emplace_back(def.fields[i].name, r.values[i]);
  return row;
}

}  // namespace

// The records a call wrote as it left them: stored records never change
// (a write stores a new one), so holding them is enough. The Core keeps
// their tables' definitions.
struct WrittenLog {
  CorePtr core;
  // One entry per logged record that could still be loaded when the call ended, in the order
  // TakeLog gave them.
  std::vector<std::pair<const TableDef*, RecordPtr>> records;
};

// An empty vector where the result holds no log. Otherwise each held record is turned into a Row
// at this point, under its table's name.
std::vector<WrittenRecord> CallResult::Written() const {
  std::vector<WrittenRecord> written;
  if (!written_) return written;
  written.reserve(written_->records.size());
  for (const auto& [def, r] : written_->records) written.push_back({def->name, ToRow(*def, *r)});
  return written;
}

namespace {

// Every operation goes through core_ (its db, store, views, own data, faults and macros). app_ is
// built on the same core, so both see one connection and one session.
class StandInImpl : public StandIn {
 public:
  // `path` "": a database in memory.
  StandInImpl(CorePtr core, std::string path)
      : core_(std::move(core)), app_(NewApplication(core_)), path_(std::move(path)) {
    SetErrorTextsHost(core_);
  }

  std::shared_ptr<HostApplication> Application() override { return app_; }

  void Close() override { core_->db.Close(); }
  void KeepLogFiles() override { core_->db.KeepLogFiles(true); }

  void Seal() override {
    // A database in memory has no log file to fold into the file.
    if (path_.empty()) return;
    // SQLite does not change a database's journal mode from inside a transaction.
    if (core_->db.InTransaction()) RaiseHost(hosterr::InvalidArgument, "Seal innerhalb eines Aufrufs");
    // Leaving WAL moves the log into the file and removes the log and its
    // index; this connection then holds nothing between statements. A
    // connection of its own puts the file back into WAL and, being the
    // last one in WAL on it, removes the log it made when it closes. No
    // step syncs: the caller syncs the finished file once.
    core_->db.Exec("PRAGMA synchronous=OFF");
    // Synchronous is switched off first so that the checkpoint made by leaving WAL does not sync.
    // Log files must not be kept, or leaving WAL would leave them behind.
    core_->db.KeepLogFiles(false);
    SwitchJournal(core_->db, "delete");
    // `again` is a local, so it closes when Seal returns, after the switch back to WAL. If that
    // switch raises, its destructor still closes it.
    Db again(path_, Access::Write);
    again.KeepLogFiles(false);
    again.Exec("PRAGMA synchronous=OFF");
    SwitchJournal(again, "wal");
  }

  // --- Host calls ----------------------------------------------------------------
  CallResult RunCall(const std::function<void()>& call) override {
    // Calls do not nest: a call made while another one's transaction is open raises.
    if (core_->db.InTransaction()) RaiseHost(hosterr::InvalidArgument, "RunCall innerhalb eines Aufrufs");
    // Records read before the call and changed by another process meanwhile
    // are read again (Core::Began).
    Transaction tx(core_->db);
    // The log is started before the call runs, so each record the call writes is listed as (table
    // index, oid).
    core_->store.StartLog();
    std::exception_ptr error;
    // Whatever the call throws is kept, not rethrown. The transaction still commits what the call
    // wrote before it failed, and the exception travels in the CallResult.
    try {
      call();
    } catch (...) {
      error = std::current_exception();
    }
    // The records are taken before the commit: afterwards another process
    // may change them.
    auto written = std::make_shared<WrittenLog>();
    written->core = core_;
    std::exception_ptr listing;
    try {
      const std::vector<std::pair<int, int64_t>> log = core_->store.TakeLog();
      written->records.reserve(log.size());
      for (const auto& [t, oid] : log) {
        const TableDef& def = core_->Def(t);
        // A logged oid that Load no longer finds gives a null pointer and is left out of the
        // result.
        if (RecordPtr r = core_->store.Load(def, oid)) written->records.emplace_back(&def, std::move(r));
      }
    } catch (...) {
      listing = std::current_exception();
    }
    // The commit comes before any rethrow, so a failure while listing the records does not undo
    // the call's writes. That failure is rethrown in its place, and no result is returned.
    tx.Commit();
    if (listing) std::rethrow_exception(listing);
    return CallResult(std::move(error), std::move(written));
  }

  SqlStatistics Statistics() override {
    const SqlCounters& c = core_->db.counters();
    // The statement and prepare counts go into SqlStatistics in that order.
    return {c.statements, c.prepares};
  }

  void SetBusyWait(int milliseconds) override { core_->db.SetBusyWait(milliseconds); }

  void LoadSampleData() override {
    {
      // The sample is stored in one transaction. The views are positioned afterwards, from the
      // session values as they are once it is committed.
      Transaction tx(core_->db);
      LoadSample(*core_);
      tx.Commit();
    }
    RestoreSessionViews();
  }

  // --- Session -------------------------------------------------------------------
  bool SetCurrentAddress(const std::string& id, bool keep) override {
    // An empty id makes no lookup and leaves no current address. Where several records share the
    // ID, the one with the smallest oid is taken: with oids 7 and 3 for "A1", it is 3. The return
    // value tells whether a record was found.
    const int t = core_->TableIndex("Adressen");
    int64_t oid = 0;
    if (!id.empty()) {
      Stmt s =
          core_->db.Prepare("SELECT " + Quote(kOidColumn) + " FROM \"Adressen\" WHERE \"ID\" = ? ORDER BY " +
                            Quote(kOidColumn) + " LIMIT 1");
      s.Bind(1, std::string_view(id));
      if (s.Step()) oid = s.Int(0);
    }
    SetSessionRecord(t, kSessionAddress, oid, keep);
    return oid != 0;
  }
  void SetCurrentAddressOid(const std::string& oid, bool keep) override {
    SetSessionRecord(core_->TableIndex("Adressen"), kSessionAddress, ParseOid(oid), keep);
  }
  void SetCurrentContractTypeOid(const std::string& oid, bool keep) override {
    SetSessionRecord(core_->TableIndex("kt_Vertragsdefinitionen"), kSessionContractType, ParseOid(oid), keep);
  }
  void SetCurrentUser(const std::string& name, bool keep) override {
    // The name must equal one of the listed user names exactly (case counts). Otherwise
    // UnknownUser is raised and the session stays as it was.
    for (const std::string& user : core_->own.UserNames()) {
      if (user == name) {
        core_->SetSessionValue(kSessionUser, name, keep);
        return;
      }
    }
    RaiseHost(hosterr::UnknownUser, name);
  }
  void SetTenant(const std::string& name, bool keep) override {
    core_->SetSessionValue(kSessionTenant, name, keep);
  }

  // --- Data ------------------------------------------------------------------------
  void AddUser(const std::string& name) override { core_->own.AddUser(name); }

  std::string InsertRow(const std::string& table,
                        const std::vector<std::pair<std::string, rt::Variant>>& values,
                        const std::string& masterOid) override {
    const int t = core_->TableIndex(table);
    const TableDef& def = core_->Def(t);
    int64_t master = 0;
    if (def.masterIndex >= 0) {
      // The master record is the one given by masterOid, or else the master table's current view
      // record. Zero, or an oid with no stored record, raises NoMasterRecord. A masterOid given
      // for a table with no master table raises InvalidArgument instead.
      master = masterOid.empty() ? core_->views.CurrentOid(def.masterIndex) : ParseOid(masterOid);
      if (master == 0 || core_->store.Find(core_->Def(def.masterIndex), master).oid == 0)
        RaiseHost(hosterr::NoMasterRecord, def.name);
    } else if (!masterOid.empty()) {
      RaiseHost(hosterr::InvalidArgument, def.name + " hat keine übergeordnete Tabelle");
    }
    // The new record's oid, as decimal text.
    return std::to_string(core_->InsertRow(t, values, master));
  }

  void DeleteRows(const std::string& table) override {
    const int t = core_->TableIndex(table);
    core_->store.DeleteAll(core_->Def(t));
    // The views forget the table so that none stays on a removed record.
    core_->views.Forget(t);
  }

  std::vector<Row> Rows(const std::string& table) override {
    const TableDef& def = core_->Def(core_->TableIndex(table));
    std::vector<Row> rows;
    for (const Record& r : core_->store.All(def)) rows.push_back(ToRow(def, r));
    return rows;
  }

  std::vector<std::string> FieldNames(const std::string& table) override {
    std::vector<std::string> names;
    for (const FieldDef& f : core_->Def(core_->TableIndex(table)).fields) names.push_back(f.name);
    return names;
  }

  std::vector<std::string> TableNames() override {
    std::vector<std::string> names;
    for (const TableDef& t : core_->schema.tables()) names.push_back(t.name);
    return names;
  }

  void SetFieldSize(const std::string& table, const std::string& field, int32_t size) override {
    const int t = core_->TableIndex(table);
    core_->schema.SetFieldSize(t, core_->FieldIndex(t, field), size);
  }
  void SetFieldDefault(const std::string& table, const std::string& field, const rt::Variant& value) override {
    const int t = core_->TableIndex(table);
    core_->views.SetDefault(t, core_->FieldIndex(t, field), value);
  }

  // --- Settings, persistent variables, macros ---------------------------------------
  void SetDatabaseSetting(const std::string& key, const rt::Variant& value) override {
    core_->own.SetSetting(kDatabaseSettings, key, value);
  }
  std::optional<rt::Variant> DatabaseSetting(const std::string& key) override {
    return core_->own.Setting(kDatabaseSettings, key);
  }
  void SetPersistVar(const std::string& name, const rt::Variant& value, bool locked) override {
    core_->own.SetPersistVar(name, value, locked);
  }
  void RemovePersistVar(const std::string& name) override { core_->own.RemovePersistVar(name); }
  void RegisterMacro(const std::string& project, const std::string& module, const std::string& name,
                     MacroFn fn) override {
    // Stored under the upper-cased project, module and name. A later registration of the same
    // three names, in any case, replaces this one.
    core_->macros[{rt::UCase(project), rt::UCase(module), rt::UCase(name)}] = std::move(fn);
  }

  // --- Faults ------------------------------------------------------------------------
  void FailNext(const std::string& table, const std::string& member, int32_t number,
                const std::string& description) override {
    // The last argument tells whether the fault stays: false here, true in FailAlways.
    core_->faults.Add(table, member, number, description, false);
  }
  void FailAlways(const std::string& table, const std::string& member, int32_t number,
                  const std::string& description) override {
    core_->faults.Add(table, member, number, description, true);
  }
  void ClearFaults() override { core_->faults.Clear(); }

 private:
  // Makes a record the session's current one (0 or a missing record: none).
  void SetSessionRecord(int t, const char* key, int64_t oid, bool keep) {
    // An oid with no stored record is treated as 0. The session then holds "" (no current record),
    // and the view is positioned at 0.
    if (oid != 0 && core_->store.Find(core_->Def(t), oid).oid == 0) oid = 0;
    core_->SetSessionValue(key, oid == 0 ? std::string() : std::to_string(oid), keep);
    core_->views.PositionAt(t, oid);
  }
  void RestoreSessionViews() {
    core_->views.PositionAt(core_->TableIndex("Adressen"), ParseOid(core_->SessionValue(kSessionAddress)));
    core_->views.PositionAt(core_->TableIndex("kt_Vertragsdefinitionen"),
                            ParseOid(core_->SessionValue(kSessionContractType)));
  }

  static void SwitchJournal(Db& db, const std::string& mode) {
    Stmt s = db.Prepare("PRAGMA journal_mode=" + mode);
    if (!s.Step() || s.Text(0) != mode)
      RaiseHost(hosterr::Busy, "Das Protokoll der Datenbank ist noch in Gebrauch");
  }

  CorePtr core_;
  std::shared_ptr<HostApplication> app_;
  std::string path_;
};

}  // namespace

std::shared_ptr<StandIn> StandIn::Open(const std::string& path, OpenMode mode) {
  // ProbeFile classifies what lies at the path. A stray log file beside it is refused with its own
  // exception, and anything that is not this host's database raises NotOwnDatabase. Each mode
  // other than ReadOnly opens for writing.
  const FileProbe probe = ProbeFile(path);
  // A file put beside the database since the caller's own look is named
  // as that look names it.
  if (probe.kind == FileKind::StrayLog) throw LogFileRefused(path, probe.stray, probe.strayIs, probe.strayRisk);
  if (!IsHostDatabase(probe.kind)) RaiseHost(hosterr::NotOwnDatabase, path);
  return std::make_shared<StandInImpl>(
      std::make_shared<Core>(path, mode == OpenMode::ReadOnly ? Access::Read : Access::Write), path);
}

std::shared_ptr<StandIn> StandIn::OpenInMemory() {
  // The empty path_ is what makes Seal do nothing for this database.
  return std::make_shared<StandInImpl>(std::make_shared<Core>(":memory:", Access::Memory), "");
}

std::shared_ptr<StandIn> StandIn::Create(const std::string& path, bool withSample, const NewFileOptions& file) {
  namespace fs = std::filesystem;
  // A link counts as present even when it leads nowhere: opening it would
  // create its target.
  std::error_code ec;
  // symlink_status does not follow the link, so a dangling link is found as present.
  if (fs::exists(fs::symlink_status(path, ec)))
    RaiseHost(hosterr::InvalidArgument, (file.reportAs.empty() ? path : file.reportAs) + " ist bereits vorhanden");
  try {
    const auto sample = [withSample](Core& core) {
      if (withSample) LoadSample(core);
    };
    return std::make_shared<StandInImpl>(std::make_shared<Core>(path, Access::Create, sample, file), path);
  } catch (...) {
    // Where creating the core or loading the sample throws, the files made for the path are
    // removed before the exception goes on. The check above means nothing was at the path before
    // this call.
    RemoveOwnFiles(path);
    throw;
  }
}

}  // namespace host::sqlite
