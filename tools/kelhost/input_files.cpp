/*
 * Reads the tool's two kinds of input file and turns them into values. A contract file holds "name
 * = value" lines and becomes a ContractData. An article file holds ";"-separated fields under a
 * header line and becomes a collection of new kt_CArticle objects. ReadFileText loads the bytes
 * within kMaxInputBytes; SplitLines then drops a leading byte-order mark and CRs and refuses lines
 * with NUL bytes or invalid UTF-8. The parsers match names against the fixed property tables and
 * convert each value with ConvertValue. Every fault raises InputError with the file name and,
 * where known, the 1-based line number.
 */
#include "kelhost/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/class_factory.h"
#include "platform/error.h"

namespace kelhost {

namespace {

// The byte-order mark that SplitLines skips when it opens a text.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above reach the final else and are refused.
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + n, so it must lie inside s. A lone "\xC3" gives i = 0
    // and n = 1, and 1 >= 1 refuses it.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // A three-byte form below 0x800 is overlong and 0xD800–0xDFFF are surrogates. A four-byte form
    // must lie in 0x10000–0x10FFFF. For example, E0 80 80 decodes to cp 0 and is refused.
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

// Reads a whole input file: a regular file of at most kMaxInputBytes,
// checked before anything is read (opened without waiting, so that a pipe
// without a writer is refused rather than waited for); a file that grows
// meanwhile is cut off at the bound and refused.
std::string ReadFileText(const std::string& path) {
  auto failed = [&path](const std::string& why) { return InputError(path, 0, why); };
  // The bound is shown in whole MiB, rounded down by the shift.
  const std::string tooLarge = "is larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw failed(std::string("cannot be read: ") + std::strerror(errno));
  // Closes the descriptor on every way out, throws included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw failed(std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw failed("is not a regular file");
  // Refuses by the size fstat reports, before any byte is read.
  if (st.st_size > kMaxInputBytes) throw failed(tooLarge);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read cut short by a signal is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw failed(std::string("cannot be read: ") + std::strerror(errno));
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    // Catches a file that grew after fstat: reading stops just past the bound.
    if (text.size() > static_cast<size_t>(kMaxInputBytes)) throw failed(tooLarge);
  }
}

// The lines of a text: a leading byte-order mark skipped, each line
// without its "\n" and without a CR at its end.
std::vector<std::string> SplitLines(const std::string& name, std::string_view rest) {
  // The mark is skipped only at the very start of the text.
  if (rest.substr(0, kBom.size()) == kBom) rest.remove_prefix(kBom.size());
  std::vector<std::string> lines;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without "\n" is still taken, and a final "\n" adds no empty line. For example,
    // "a\r\nb\n" gives "a" and "b".
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Stored before it is checked, so lines.size() is the 1-based number of the faulty line.
    lines.emplace_back(line);
    // SQLite's readers would see a text cut at a NUL byte.
    if (line.find('\0') != std::string_view::npos)
      throw InputError(name, static_cast<int>(lines.size()), "contains a NUL byte");
    if (!IsUtf8(lines.back())) throw InputError(name, static_cast<int>(lines.size()), "is not UTF-8 text");
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The value's text after the "=": a text is the rest of the line as it
// stands, after the one blank that follows the "=" (as a script's text
// follows its control); the blanks around any other value mean nothing.
std::string_view ValueText(const InputProperty& p, std::string_view afterEquals) {
  // For a Text, "Memo =  x " yields " x ": only the first blank goes.
  if (p.type != ValueType::Text) return TrimBlanks(afterEquals);
  if (afterEquals.starts_with(' ')) afterEquals.remove_prefix(1);
  return afterEquals;
}

const InputProperty* FindProperty(const std::vector<InputProperty>& properties, std::string_view name) {
  // The first entry whose name matches wins.
  for (const InputProperty& p : properties)
    if (rt::NameEquals(p.name, name)) return &p;
  return nullptr;
}

// There is always at least one field, and fields keep their blanks. "a;;b" gives "a", "", "b", and
// a trailing ";" adds an empty last field.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t end = line.find(';');
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

rt::Variant Convert(const std::string& path, int line, const InputProperty& p, std::string_view text) {
  std::optional<rt::Variant> v = ConvertValue(text, p.type);
  if (!v)
    throw InputError(path, line,
                     std::string(p.name) + ": \"" + std::string(text) + "\" is not " + DescribeValueType(p.type));
  return *v;
}

}  // namespace

InputError::InputError(const std::string& file, int line, const std::string& problem)
    : std::runtime_error(file + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " +
                         problem) {}

// A linear search in insertion order. A miss sets missed_, then raises NoSuchMember instead of
// returning.
rt::Variant ContractData::Get(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (rt::NameEquals(n, name)) return v;
  missed_ = true;
  rt::RaiseRuntime(rt::errc::NoSuchMember);
}

// Overwrites the value of a name already held; otherwise the name is appended, so each name
// appears once.
void ContractData::Put(std::string_view name, const rt::Variant& value) {
  for (auto& [n, v] : values_) {
    if (rt::NameEquals(n, name)) {
      v = value;
      return;
    }
  }
  values_.emplace_back(std::string(name), value);
}

bool ContractData::Has(std::string_view name) const {
  for (const auto& entry : values_)
    if (rt::NameEquals(entry.first, name)) return true;
  return false;
}

const std::vector<InputProperty>& ContractProperties() {
  // Built once, on the first call, and shared by every later call.
  static const std::vector<InputProperty> properties = {
      {"lVertragArt", ValueType::Whole},
      {"VertragBeginn", ValueType::Date},
      {"VertragGeschlossenAm", ValueType::Date},
      {"Bezeichnung", ValueType::Text},
      {"Dauer", ValueType::Whole},
      {"Zahlungsperiode", ValueType::Whole},
      {"Verlaengerungsdauer", ValueType::Whole},
      {"VerlaengerungsZahlungsperiode", ValueType::Whole},
      {"dblRabatt", ValueType::Decimal},
      {"KuendFristInWochen", ValueType::Whole},
      {"Memo", ValueType::Text},
      {"RabattNurErsteLaufzeit", ValueType::Boolean},
      {"SetztMerkmalGruppe", ValueType::Text},
      {"SetztMerkmal", ValueType::Text},
      {"SetztWert", ValueType::Text},
      {"Auftragsnummer", ValueType::Text},
  };
  return properties;
}

const std::vector<InputProperty>& ArticleProperties() {
  static const std::vector<InputProperty> properties = {
      {"sArtikelID", ValueType::Text},         {"dblAnzahl", ValueType::Decimal},
      {"lPreisDauer", ValueType::Whole},       {"bSonderpreisVerwenden", ValueType::Boolean},
      {"dblPreis", ValueType::Decimal},        {"sBeschreibung", ValueType::Text},
      {"bUseCustomDiscount", ValueType::Boolean}, {"dblCustomDiscount", ValueType::Decimal},
      {"sAuftragsnummer", ValueType::Text},    {"sGruppierung", ValueType::Text},
  };
  return properties;
}

// The same checks as for the parsed files, but without parsing the lines.
std::vector<std::string> ReadTextLines(const std::string& path) { return SplitLines(path, ReadFileText(path)); }

std::shared_ptr<ContractData> ReadContractFile(const std::string& path) {
  return ParseContract(path, ReadFileText(path));
}

std::shared_ptr<rt::Collection> ReadArticlesFile(const std::string& path) {
  return ParseArticles(path, ReadFileText(path));
}

std::shared_ptr<ContractData> ParseContract(const std::string& path, std::string_view text) {
  auto contract = std::make_shared<ContractData>();
  const std::vector<std::string> lines = SplitLines(path, text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i + 1);
    // Trimmed only to find the name and to see whether the line is a comment, so "#" counts after
    // leading blanks.
    const std::string_view line = TrimBlanks(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    // The first "=" splits the line, so a value may itself contain "=".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) throw InputError(path, lineNo, "no \"=\" in the line");
    const std::string_view name = TrimBlanks(line.substr(0, eq));
    const InputProperty* p = FindProperty(ContractProperties(), name);
    if (!p) throw InputError(path, lineNo, "unknown name \"" + std::string(name) + "\"");
    // Checked under the table's spelling, which is also the spelling Put stores.
    if (contract->Has(p->name)) throw InputError(path, lineNo, std::string(p->name) + " is given twice");
    const std::string_view whole = lines[i];  // a text keeps the blanks at its end
    // The untrimmed line's first "=" is the same one as in the trimmed line, because the trimmed
    // blanks hold none.
    contract->Put(p->name, Convert(path, lineNo, *p, ValueText(*p, whole.substr(whole.find('=') + 1))));
  }
  return contract;
}

std::shared_ptr<rt::Collection> ParseArticles(const std::string& path, std::string_view text) {
  auto articles = std::make_shared<rt::Collection>();
  const std::vector<std::string> lines = SplitLines(path, text);
  std::vector<const InputProperty*> columns;
  // The first non-empty line is taken as the header.
  bool haveHeader = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i + 1);
    // Only fully empty lines are skipped; a line of blanks is split into fields.
    if (lines[i].empty()) continue;
    const std::vector<std::string_view> fields = SplitFields(lines[i]);
    if (!haveHeader) {
      // Header names are matched as they stand, without trimming.
      for (std::string_view name : fields) {
        const InputProperty* p = FindProperty(ArticleProperties(), name);
        if (!p) throw InputError(path, lineNo, "unknown name \"" + std::string(name) + "\" in the header");
        // Duplicates are found by identity of the table entry.
        for (const InputProperty* seen : columns)
          if (seen == p) throw InputError(path, lineNo, std::string(p->name) + " is given twice in the header");
        columns.push_back(p);
      }
      haveHeader = true;
      continue;
    }
    // For example, "a;b" under a three-column header gives "2 fields, the header has 3".
    if (fields.size() != columns.size())
      throw InputError(path, lineNo,
                       std::to_string(fields.size()) + " fields, the header has " + std::to_string(columns.size()));
    rt::ObjectPtr article = kelpaktor2::CreateInstance("kt_CArticle");
    for (size_t c = 0; c < columns.size(); ++c) {
      if (fields[c].empty()) continue;  // keeps the new article's value
      const rt::Variant value = Convert(path, lineNo, *columns[c], fields[c]);
      try {
        // The article may refuse a value; its error is reported with the line and the column's
        // name.
        article->Put(columns[c]->name, value);
      } catch (const rt::Error& e) {
        throw InputError(path, lineNo, std::string(columns[c]->name) + ": " + e.description());
      }
    }
    articles->Add(rt::Variant(article));
  }
  // An empty file, or one of empty lines only, ends here. A header with no rows yields an empty
  // collection.
  if (!haveHeader) throw InputError(path, 0, "has no header line");
  return articles;
}

}  // namespace kelhost
