// Sections: the index beside the view; the view's place and whose bytes it
// holds; building the view from the records; the earlier version's runs;
// appending to a view as text; the update itself.

#include "app/results/workbook/WorkbookView.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <variant>
#include <xercesc/dom/DOM.hpp>

#include "app/results/records/ClassRecords.h"
#include "app/results/records/RecordsFolder.h"
#include "app/results/records/RunRecord.h"
#include "app/results/workbook/LocalTimeText.h"
#include "app/results/workbook/PupilNames.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/WorkbookDocument.h"
#include "app/results/workbook/WorkbookReader.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

using Outcome = ViewUpdate::Outcome;

std::u16string Text(const fs::path& path) { return platform::Utf8ToUtf16(path.native()); }

// Where a run stands among its sheet's runs: ShowsBefore's order.
struct RunKey {
  std::int64_t started = 0;
  std::uint64_t order = 0;
  std::string name;

  bool operator<(const RunKey& other) const {
    return std::tie(started, order, name) < std::tie(other.started, other.order, other.name);
  }
};

RunKey KeyOf(const NamedRecord& named) {
  return {named.record.started, named.record.order, named.name};
}

// --- The index beside the view ------------------------------------------------

constexpr std::string_view kIndexFormatLine = "pestrel-view-index 2";

struct ViewIndex {
  std::uint64_t hash = 0;   // StableKey of the view's bytes it describes
  std::uintmax_t size = 0;  // their number, so that a file of another size is not read to tell
  // The last run of each sheet of the view, in the sheets' order: a run
  // that belongs after it may be appended to the sheet as text.
  std::vector<RunKey> lastOfSheet;
  // The NameKey of every record file read for good (records of the
  // exercise in the view, suspects, other exercises', files that are no
  // record), sorted: they are not read again. A class's folder may hold a
  // hundred thousand files a pupil planted; their keys are a quarter of the
  // size of their names, and a listing is compared with them unsorted.
  std::vector<std::uint64_t> settled;
};

// The last step of a 64-bit mix: every bit of the result depends on every
// bit of `x`.
std::uint64_t Mixed(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  return x ^ (x >> 33);
}

// A 64-bit key of `bytes`, the same on every machine and in every build,
// eight bytes at a time: every save takes the key of the view and of every
// name in the records folder, where a pupil may have planted a hundred
// thousand files. For the index, not for secrets.
std::uint64_t StableKey(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint64_t key = 0x9e3779b97f4a7c15ull ^ bytes.size();
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word |= std::uint64_t{data[at + i]} << (8 * i);
    key = Mixed(key ^ word);
  }
  if (at < bytes.size()) {
    std::uint64_t word = 0;
    for (int i = 0; at + i < bytes.size(); ++i) word |= std::uint64_t{data[at + i]} << (8 * i);
    key = Mixed(key ^ word);
  }
  return key;
}

// A record file's name as the index keeps it. Names of records to come
// carry 64 random bits, so no name planted now can stand for one of them.
std::uint64_t NameKey(std::string_view name) { return StableKey(name); }

// Whether a key is among the index's, found in one or two steps: the keys
// are spread evenly, so their top bits place each near its neighbours.
class SettledKeys {
 public:
  explicit SettledKeys(const std::vector<std::uint64_t>& sorted)
      : keys_(sorted), firstOf_((std::size_t{1} << kBits) + 1, 0) {
    std::uint32_t at = 0;
    for (std::size_t bucket = 0; bucket <= (std::size_t{1} << kBits); ++bucket) {
      while (at < keys_.size() && (keys_[at] >> (64 - kBits)) < bucket) ++at;
      firstOf_[bucket] = at;
    }
  }
  bool Contains(std::uint64_t key) const {
    const std::size_t bucket = key >> (64 - kBits);
    for (std::uint32_t at = firstOf_[bucket]; at < firstOf_[bucket + 1]; ++at) {
      if (keys_[at] == key) return true;
    }
    return false;
  }

 private:
  static constexpr int kBits = 16;
  const std::vector<std::uint64_t>& keys_;
  std::vector<std::uint32_t> firstOf_;  // kMaxViewIndexBytes holds far fewer keys
};

std::vector<std::uint64_t> NameKeys(const std::vector<std::string>& names) {
  std::vector<std::uint64_t> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(NameKey(name));
  return keys;
}

void AppendHex(std::string& out, std::uint64_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// Record file names may hold any byte but "/" and the zero byte: a line
// feed and a backslash are written "\n" and "\\".
std::string EscapedName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapedName(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    if (++at == text.size()) return std::nullopt;
    if (text[at] == '\\') {
      out += '\\';
    } else if (text[at] == 'n') {
      out += '\n';
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::string FormatIndex(const ViewIndex& index) {
  std::string out = std::string(kIndexFormatLine) + "\nhash\t";
  out.reserve(out.size() + 17 * index.settled.size() + 64 * index.lastOfSheet.size() + 64);
  AppendHex(out, index.hash);
  out += "\nsize\t" + std::to_string(index.size) + "\n";
  for (const RunKey& last : index.lastOfSheet) {
    out += "sheet\t" + std::to_string(last.started) + "\t" + std::to_string(last.order) + "\t" +
           EscapedName(last.name) + "\n";
  }
  // Eight bytes each, the least significant first: a hundred thousand keys
  // are read and written at every save.
  out += "keys\t" + std::to_string(index.settled.size()) + "\n";
  for (const std::uint64_t key : index.settled) {
    for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>((key >> shift) & 0xFF);
  }
  return out + "\nend\n";
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The field after `tag` and a tab, and the rest of the line after it.
std::optional<std::string_view> FieldOf(std::string_view& line, std::string_view tag, bool last) {
  if (!line.starts_with(tag) || line.size() <= tag.size() || line[tag.size()] != '\t') {
    return std::nullopt;
  }
  line.remove_prefix(tag.size() + 1);
  if (last) return std::exchange(line, {});
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const std::string_view field = line.substr(0, tab);
  line.remove_prefix(tab + 1);
  return field;
}

// The index, or nothing when there is none or it is not whole (one of an
// earlier version among them); `exists` tells whether anything is at its
// place at all.
std::optional<ViewIndex> ReadIndex(const fs::path& path, bool& exists) {
  const FileContents file = ReadWholeFile(path, kMaxViewIndexBytes);
  exists = file.status != FileContents::Status::kMissing;
  if (file.status != FileContents::Status::kRead) return std::nullopt;
  std::string_view text = file.bytes;
  const auto nextLine = [&text]() -> std::optional<std::string_view> {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
  };
  if (nextLine() != kIndexFormatLine) return std::nullopt;
  ViewIndex index;
  std::optional<std::string_view> line = nextLine();
  std::string_view rest = line.value_or("");
  const std::optional<std::string_view> hash = FieldOf(rest, "hash", true);
  if (!hash || !ParseNumber(*hash, index.hash, 16)) return std::nullopt;
  rest = nextLine().value_or("");
  const std::optional<std::string_view> size = FieldOf(rest, "size", true);
  if (!size || !ParseNumber(*size, index.size)) return std::nullopt;
  while ((line = nextLine())) {
    rest = *line;
    if (const std::optional<std::string_view> count = FieldOf(rest, "keys", true)) {
      std::size_t keys = 0;
      if (!ParseNumber(*count, keys) || keys > text.size() / 8) return std::nullopt;
      const auto* data = reinterpret_cast<const unsigned char*>(text.data());
      index.settled.resize(keys);
      for (std::size_t n = 0; n < keys; ++n) {
        std::uint64_t key = 0;
        for (int i = 0; i < 8; ++i) key |= std::uint64_t{data[8 * n + i]} << (8 * i);
        index.settled[n] = key;
      }
      if (text.substr(8 * keys) != "\nend\n") return std::nullopt;
      // Written sorted; a hand-made index need not be.
      if (!std::is_sorted(index.settled.begin(), index.settled.end())) {
        std::sort(index.settled.begin(), index.settled.end());
      }
      return index;
    }
    if (rest.starts_with("sheet\t")) {
      RunKey& last = index.lastOfSheet.emplace_back();
      const std::optional<std::string_view> started = FieldOf(rest, "sheet", false);
      if (!started || !ParseNumber(*started, last.started)) return std::nullopt;
      const std::size_t tab = rest.find('\t');
      if (tab == std::string_view::npos || !ParseNumber(rest.substr(0, tab), last.order)) {
        return std::nullopt;
      }
      std::optional<std::string> name = UnescapedName(rest.substr(tab + 1));
      if (!name) return std::nullopt;
      last.name = std::move(*name);
      continue;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// --- The view's place and whose bytes it holds ---------------------------------

// What stands at the view's place, seen without reading it whole: a file
// planted there may be as large as the disk allows.
struct ViewPlace {
  enum class Kind { kMissing, kNotAFile, kFailed, kFile } kind = Kind::kMissing;
  std::uintmax_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
  std::string opening;  // its first bytes, up to kOpeningBytes
  std::optional<FileFailure> failure;
};

constexpr std::size_t kOpeningBytes = 4096;

// Opens as ReadWholeFile does: never through a link, never waiting on a
// pipe, and nothing but a regular file is read.
ViewPlace LookAtView(const fs::path& workbook) {
  ViewPlace place;
  const int fd =
      ::open(workbook.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return place;
    if (error == ELOOP || error == ENXIO || error == ENODEV || error == EISDIR) {
      place.kind = ViewPlace::Kind::kNotAFile;
      return place;
    }
    place.kind = ViewPlace::Kind::kFailed;
    place.failure = FileFailure{"read", workbook, std::error_code(error, std::generic_category())};
    return place;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    place.kind = ViewPlace::Kind::kNotAFile;
    return place;
  }
  place.kind = ViewPlace::Kind::kFile;
  place.size = static_cast<std::uintmax_t>(info.st_size);
  place.device = info.st_dev;
  place.inode = info.st_ino;
  place.opening.resize(
      static_cast<std::size_t>(std::min<std::uintmax_t>(place.size, kOpeningBytes)));
  std::size_t got = 0;
  while (got < place.opening.size()) {
    const ssize_t n = ::pread(fd, place.opening.data() + got, place.opening.size() - got,
                              static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      place.kind = ViewPlace::Kind::kFailed;
      place.failure =
          FileFailure{"read", workbook, std::error_code(errno, std::generic_category())};
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  place.opening.resize(got);
  ::close(fd);
  return place;
}

// How every view this program writes begins: the serializer's declaration
// (with its "standalone" and the space before "?>", which spreadsheet
// programs do not write) and the template's root start tag with its tabs.
const std::string& OurOpening() {
  static const std::string opening = [] {
    std::string bytes;
    SerializeWorkbook(LoadTemplate().get(), bytes);
    const std::size_t root = bytes.find("<Workbook");
    const std::size_t end = root == std::string::npos ? root : bytes.find('>', root);
    return end == std::string::npos ? bytes : bytes.substr(0, end + 1);
  }();
  return opening;
}

bool WrittenByUs(std::string_view opening) {
  return !OurOpening().empty() && opening.starts_with(OurOpening());
}

// Renames the file at the view's place to "<file>.<why>-<stamp>" (or
// "-2", "-3", ... after it), never replacing anything; only while it is
// still the file `place` saw, since another machine may have set it aside
// and written the view meanwhile. Returns the new path, nothing when the
// file had gone, or what failed.
// In the sticky class folder only the file's owner may rename it, so the
// other pupils keep a copy under the new name instead, and the view is then
// written over the file in place. Only a file this account may write is
// copied: one it could not write over would be copied again at every update.
// The bytes go across inside the kernel, never whole into memory, however
// large a planted file is.
std::optional<int> CopyAside(const fs::path& workbook, const ViewPlace& place,
                             const fs::path& candidate) {
  const int source = ::open(workbook.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return errno;
  struct stat seen {};
  if (::fstat(source, &seen) != 0 || seen.st_dev != place.device || seen.st_ino != place.inode) {
    ::close(source);
    return ENOENT;
  }
  const int target =
      ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (target < 0) {
    const int error = errno;
    ::close(source);
    return error;
  }
  int error = 0;
  for (off_t left = seen.st_size; left > 0 && error == 0;) {
    const ssize_t copied = ::copy_file_range(source, nullptr, target, nullptr,
                                             static_cast<std::size_t>(left), 0);
    if (copied > 0) left -= copied;
    else if (copied == 0) break;  // cut short under us: the copy holds what there was
    else if (errno != EINTR) error = errno;
  }
  if (::close(target) != 0 && error == 0) error = errno;
  ::close(source);
  if (error != 0) {
    ::unlink(candidate.c_str());
    return error;
  }
  return std::nullopt;
}

std::variant<std::optional<fs::path>, FileFailure> SetAside(const fs::path& workbook,
                                                            const ViewPlace& place,
                                                            std::string_view why) {
  struct stat now {};
  if (::lstat(workbook.c_str(), &now) != 0 || now.st_dev != place.device ||
      now.st_ino != place.inode) {
    return std::optional<fs::path>();
  }
  const std::string base =
      workbook.native() + "." + std::string(why) + "-" + FormatFileStamp(platform::CurrentTime());
  for (int n = 1; n < 1000; ++n) {
    const fs::path candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (::renameat2(AT_FDCWD, workbook.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) ==
        0) {
      return std::optional<fs::path>(candidate);
    }
    int error = errno;
    if (error == EEXIST) continue;
    if (error == ENOENT) return std::optional<fs::path>();
    if (error == EPERM || error == EACCES) {
      const std::optional<int> copyError = CopyAside(workbook, place, candidate);
      if (!copyError) return std::optional<fs::path>(candidate);
      if (*copyError == EEXIST) continue;
      if (*copyError == ENOENT) return std::optional<fs::path>();
      error = *copyError;
    }
    if (error == EINVAL || error == ENOSYS) {
      // A file system without no-replace renames: look first, then rename.
      struct stat taken {};
      if (::lstat(candidate.c_str(), &taken) == 0) continue;
      if (::rename(workbook.c_str(), candidate.c_str()) == 0) {
        return std::optional<fs::path>(candidate);
      }
      error = errno;
    }
    return FileFailure{"move aside", workbook, std::error_code(error, std::generic_category())};
  }
  return FileFailure{"move aside", workbook, std::make_error_code(std::errc::file_exists)};
}

// --- Building the view from the records ------------------------------------------

// The view of `runs` (in ShowsBefore's order) on the template: each pupil's
// sheet, made at the pupil's first run, with the rows of every run in turn;
// `lastOfSheet` gets each sheet's last run.
XercesPtr<xercesc::DOMDocument> BuildView(const std::vector<NamedRecord>& runs,
                                          std::vector<RunKey>& lastOfSheet) {
  XercesPtr<xercesc::DOMDocument> document = LoadTemplate();
  PupilSheetIndex sheets;
  std::vector<xercesc::DOMElement*> tables;
  lastOfSheet.clear();
  for (const NamedRecord& named : runs) {
    const std::u16string pupil = ForWorkbook(named.record.pupil);
    std::optional<std::size_t> sheet = sheets.Find(pupil);
    if (!sheet) {
      const std::u16string name = sheets.NameForNewSheet(pupil);
      tables.push_back(TableOf(AppendWorksheetNamed(*document, name)));
      sheet = sheets.Add(name);
      lastOfSheet.emplace_back();
    }
    for (const RunRecord::Row& row : named.record.rows) AppendRow(tables[*sheet], row);
    lastOfSheet[*sheet] = KeyOf(named);
  }
  return document;
}

// --- The earlier version's runs -------------------------------------------------

using Texts = std::vector<std::u16string>;

// A record's rows with cells as a workbook shows their texts (through the
// code page), to be compared with a workbook's.
std::vector<Texts> ShownTexts(const std::vector<RunRecord::Row>& rows) {
  std::vector<Texts> shown = RowTexts(rows);
  for (Texts& row : shown) {
    for (std::u16string& text : row) text = ForWorkbook(text);
  }
  return shown;
}

struct EarlierRun {
  std::size_t sheet;  // its sheet's place among the earlier workbook's
  std::u16string sheetName;
  std::vector<RunRecord::Row> rows;
  std::uint64_t order;  // its place in the earlier workbook
};

bool IsRunCaption(std::u16string_view text) {
  return text == kStartTimeCaption || text == kExtraInstructionCallsCaption ||
         text == kTotalSecondsCaption;
}

// The runs in the earlier workbook's sheets: a run ends with an empty row,
// and a start row begins a new one (a spreadsheet program may have dropped
// the empty rows). Only rows with the captions of a run make one: a sheet a
// teacher added (a summary, notes) is no pupil's.
std::vector<EarlierRun> EarlierRuns(const Worksheets& sheets, const PupilSheetIndex& sheetIndex) {
  std::vector<EarlierRun> runs;
  for (std::size_t sheet = 0; sheet < sheets.elements.size(); ++sheet) {
    std::vector<RunRecord::Row> run;
    const auto finish = [&] {
      const bool isRun = std::any_of(run.begin(), run.end(), [](const RunRecord::Row& row) {
        return !row.empty() && IsRunCaption(row.front().second);
      });
      if (isRun) {
        runs.push_back({sheet, sheets.names[sheet], std::move(run),
                        sheet * 1'000'000ull + static_cast<std::uint64_t>(runs.size())});
      }
      run.clear();
    };
    // A sheet whose name another one before it takes (they differ in
    // letter case only) is no pupil's the program would write: it stays
    // as it is.
    if (sheetIndex.Find(ForWorkbook(sheets.names[sheet])) != sheet) continue;
    for (RunRecord::Row& row : RowsBelow(sheets.elements[sheet])) {
      const bool startsRun = !row.empty() && row.front().second == kStartTimeCaption;
      if (startsRun) finish();
      const bool empty = row.empty();
      run.push_back(std::move(row));
      if (empty) finish();
    }
    finish();
  }
  return runs;
}

// Makes a record of every run of the earlier workbook that no record in
// `standing` holds yet. A run another machine recorded a moment ago under
// the same name is the same run. What failed, when one could not be stored:
// the earlier workbook must then stay as it is.
std::optional<FileFailure> ImportEarlierRuns(xercesc::DOMDocument& earlier, const fs::path& folder,
                                             std::u16string_view exercise,
                                             const std::vector<NamedRecord>& standing,
                                             std::size_t& imported) {
  const Worksheets sheets = WorksheetsOf(earlier);
  const PupilSheetIndex sheetIndex(sheets.names);
  const std::vector<EarlierRun> runs = EarlierRuns(sheets, sheetIndex);
  if (runs.empty()) return std::nullopt;
  // What the records hold already, by the sheet a run lands in and its texts.
  using Key = std::pair<std::size_t, std::vector<Texts>>;
  std::map<Key, int> recorded;
  for (const NamedRecord& named : standing) {
    if (const std::optional<std::size_t> sheet = sheetIndex.Find(ForWorkbook(named.record.pupil))) {
      ++recorded[Key{*sheet, ShownTexts(named.record.rows)}];
    }
  }
  std::unordered_set<std::string> standingNames;
  for (const NamedRecord& named : standing) standingNames.insert(named.name);
  if (std::optional<FileFailure> prepared = PrepareRecordsFolder(folder)) return prepared;
  std::map<Key, int> seen;
  for (const EarlierRun& run : runs) {
    // The n-th of alike runs has a name of its own, so that an import cut
    // short is finished by the next one rather than taken for done.
    const Key key{run.sheet, RowTexts(run.rows)};
    const int occurrence = ++seen[key];
    const std::string name = LegacyRunRecordName(run.sheetName, run.rows, occurrence);
    // A record of this run: made by an import before (its name), or by a
    // run of the program that followed (alike rows).
    int& unmatched = recorded[key];
    if (standingNames.contains(name) || unmatched > 0) {
      if (unmatched > 0) --unmatched;
      continue;
    }
    RunRecord record;
    record.exercise = std::u16string(exercise);
    record.pupil = run.sheetName;
    record.machine = MachineName();
    record.user = ::geteuid();
    record.written = platform::CurrentTime();
    record.order = run.order;
    record.rows = run.rows;
    std::optional<FileFailure> stored = StoreRecord(folder, name, record);
    if (stored && stored->error != std::errc::file_exists) return stored;
    if (!stored) ++imported;
  }
  return std::nullopt;
}

// --- Appending to a view as text ---------------------------------------------------

// Where the program appends in a view's bytes: each root worksheet's name
// and the start of its table's end tag, and the start of the root's end
// tag. A year of a class's runs is megabytes of XML, and reading it into
// a tree and writing it out again for each run costs far more than the
// run's few rows: a view the index vouches for (its bytes are the ones
// written last) is appended to in place instead, and the result is the
// file the tree would have given.
struct ViewLayout {
  struct Sheet {
    std::u16string name;
    std::size_t tableEnd = std::string_view::npos;  // npos: no table to append to as text
  };
  std::vector<Sheet> sheets;
  std::size_t rootEnd = std::string_view::npos;
};

// The value of `attribute` in a start tag's text, or nothing when it is
// missing or holds a reference (which the text path does not resolve).
std::optional<std::string_view> AttributeIn(std::string_view tag, std::string_view attribute) {
  std::string key(" ");
  key.append(attribute).append("=\"");
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  const std::size_t end = tag.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view value = tag.substr(start, end - start);
  if (value.find('&') != std::string_view::npos) return std::nullopt;
  return value;
}

std::optional<ViewLayout> ScanView(std::string_view bytes) {
  ViewLayout layout;
  std::vector<std::string_view> open;  // the elements the scan is inside
  bool tableSeen = false;              // in the current worksheet
  std::size_t at = 0;
  while ((at = bytes.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(at);
    const auto past = [&](std::string_view end) {
      const std::size_t found = bytes.find(end, at);
      return found == std::string_view::npos ? bytes.size() : found + end.size();
    };
    if (rest.starts_with("<!--")) {
      at = past("-->");
    } else if (rest.starts_with("<?")) {
      at = past("?>");
    } else if (rest.starts_with("<!")) {
      return std::nullopt;  // CDATA or a declaration: the tree's affair
    } else if (rest.starts_with("</")) {
      const std::size_t end = bytes.find('>', at);
      if (end == std::string_view::npos || open.empty()) return std::nullopt;
      const std::string_view name = bytes.substr(at + 2, end - at - 2);
      if (name != open.back()) return std::nullopt;
      if (name == "Table" && open.size() == 3 && open[1] == "Worksheet" && !layout.sheets.empty() &&
          layout.sheets.back().tableEnd == std::string_view::npos && !tableSeen) {
        layout.sheets.back().tableEnd = at;
        tableSeen = true;
      }
      if (name == "Workbook" && open.size() == 1) layout.rootEnd = at;
      open.pop_back();
      at = end + 1;
    } else {
      std::size_t end = at + 1;
      for (char quote = 0; end < bytes.size(); ++end) {
        const char c = bytes[end];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (end >= bytes.size()) return std::nullopt;
      const std::string_view tag = bytes.substr(at, end - at);
      const bool empty = tag.ends_with('/');
      const std::size_t nameEnd = tag.find_first_of(" \t\r\n/", 1);
      const std::string_view name =
          tag.substr(1, nameEnd == std::string_view::npos ? tag.size() - 1 : nameEnd - 1);
      if (name == "Worksheet" && open.size() == 1) {
        const std::optional<std::string_view> sheetName = AttributeIn(tag, "ss:Name");
        // A name the text path cannot read makes the whole view the tree's.
        if (!sheetName) return std::nullopt;
        layout.sheets.push_back({platform::Utf8ToUtf16(*sheetName)});
        tableSeen = false;
      }
      if (name == "Table" && open.size() == 2 && open[1] == "Worksheet") {
        // Counts a spreadsheet program wrote must grow with the rows: the
        // tree mends them.
        if (empty || tag.find("ss:Expanded") != std::string_view::npos) tableSeen = true;
      } else if (name == "Table" && open.size() > 2 && open[1] == "Worksheet") {
        tableSeen = true;  // a table deeper down is the one the tree finds first
      }
      if (!empty) open.push_back(name);
      at = end + 1;
    }
  }
  if (!open.empty() || layout.rootEnd == std::string_view::npos) return std::nullopt;
  return layout;
}

// Text as the writer escapes it; nothing when an attribute's value holds a
// character whose escape the text path does not make the writer's way.
std::optional<std::string> Escaped(std::u16string_view text, bool attribute) {
  std::string out;
  for (const char c : platform::Utf16ToUtf8(ForWorkbook(text))) {
    switch (c) {
      case '&':
      case '<':
      case '>':
      case '"':
        if (attribute) return std::nullopt;
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "\"";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::string> RowsAsText(const std::vector<RunRecord::Row>& rows) {
  std::string out;
  for (const RunRecord::Row& row : rows) {
    if (row.empty()) {
      out += "<Row/>";
      continue;
    }
    out += "<Row>";
    for (const auto& [type, text] : row) {
      const std::optional<std::string> typeText = Escaped(type, true);
      const std::optional<std::string> value = Escaped(text, false);
      if (!typeText || !value) return std::nullopt;
      out += "<Cell><Data ss:Type=\"" + *typeText + "\">" + *value + "</Data></Cell>";
    }
    out += "</Row>";
  }
  return out;
}

// The view with `runs` (in ShowsBefore's order) appended, as the tree would
// write it; `lastOfSheet` (the last run of each sheet, in the sheets'
// order) follows. Nothing when the view is one the text path leaves to the
// tree, or when a run belongs before the last one of its sheet (delivered
// late): the view is then built again, in the order of the runs' starts.
std::optional<std::string> AppendAsText(std::string_view bytes,
                                        const std::vector<NamedRecord>& runs,
                                        std::vector<RunKey>& lastOfSheet) {
  const std::optional<ViewLayout> layout = ScanView(bytes);
  if (!layout || layout->sheets.size() != lastOfSheet.size()) return std::nullopt;
  PupilSheetIndex sheets;
  for (const ViewLayout::Sheet& sheet : layout->sheets) sheets.Add(sheet.name);
  std::map<std::size_t, std::string> inserted;  // at an offset of `bytes`
  std::vector<std::string> newSheets;           // the sheets after the layout's
  for (const NamedRecord& named : runs) {
    const std::optional<std::string> rows = RowsAsText(named.record.rows);
    if (!rows) return std::nullopt;
    const std::u16string pupil = ForWorkbook(named.record.pupil);
    const std::optional<std::size_t> index = sheets.Find(pupil);
    if (index) {
      if (!(lastOfSheet[*index] < KeyOf(named))) return std::nullopt;
      lastOfSheet[*index] = KeyOf(named);
    }
    if (index && *index < layout->sheets.size()) {
      const std::size_t tableEnd = layout->sheets[*index].tableEnd;
      if (tableEnd == std::string_view::npos) return std::nullopt;
      inserted[tableEnd] += *rows;
    } else if (index) {
      newSheets[*index - layout->sheets.size()] += *rows;
    } else {
      const std::u16string name = sheets.NameForNewSheet(pupil);
      const std::optional<std::string> nameText = Escaped(name, true);
      if (!nameText) return std::nullopt;
      sheets.Add(name);
      lastOfSheet.push_back(KeyOf(named));
      newSheets.push_back(
          "<Worksheet ss:Name=\"" + *nameText +
          "\"><Table><Column ss:AutoFitWidth=\"0\" ss:Index=\"1\" ss:Width=\"240\"/>"
          "<Column ss:AutoFitWidth=\"0\" ss:Index=\"2\" ss:Width=\"96\"/>" +
          *rows);
    }
  }
  for (std::string& sheet : newSheets) inserted[layout->rootEnd] += sheet + "</Table></Worksheet>";
  std::string out;
  out.reserve(bytes.size() + 4096);
  std::size_t from = 0;
  for (const auto& [offset, text] : inserted) {
    out.append(bytes.substr(from, offset - from));
    out += text;
    from = offset;
  }
  out.append(bytes.substr(from));
  return out;
}

// --- The update itself ------------------------------------------------------------

// A pupil may plant thousands of files among the records: the notes name the
// first few of those skipped, and count the rest.
constexpr std::size_t kMaxSkipNotes = 20;

void AddRecordNotes(const ClassRecords& read, std::vector<std::u16string>& notes) {
  const std::size_t skipped = read.notes.size() - (read.unread > 0 ? 1 : 0);
  for (std::size_t n = 0; n < skipped && n < kMaxSkipNotes; ++n) {
    notes.push_back(platform::Utf8ToUtf16(read.notes[n]));
  }
  if (skipped > kMaxSkipNotes) {
    notes.push_back(u"and " + platform::Utf8ToUtf16(std::to_string(skipped - kMaxSkipNotes)) +
                    u" more files of the records folder skipped");
  }
  if (read.unread > 0) notes.push_back(platform::Utf8ToUtf16(read.notes.back()));
}

ClassRecordsQuery QueryOf(std::u16string_view exercise,
                          const std::vector<std::string>* names = nullptr) {
  ClassRecordsQuery query;
  query.exercise = exercise;
  query.names = names;
  return query;
}

bool Exists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The index only saves work: without it the next update builds the view
// again from the records, so a failure to write it is no failure.
void WriteIndex(const fs::path& workbook, ViewIndex index) {
  // Mostly the index's own sorted keys with a few new ones after them.
  const auto sortedEnd = std::is_sorted_until(index.settled.begin(), index.settled.end());
  std::sort(sortedEnd, index.settled.end());
  std::inplace_merge(index.settled.begin(), sortedEnd, index.settled.end());
  index.settled.erase(std::unique(index.settled.begin(), index.settled.end()), index.settled.end());
  ReplaceSharedFileContents(ViewIndexPath(workbook), FormatIndex(index), /*flushed=*/false);
}

// Writes `bytes` over the view and the index beside it; on failure `update`
// says so.
bool WriteView(const fs::path& workbook, const std::string& bytes,
               std::vector<std::uint64_t> settled, std::vector<RunKey> lastOfSheet,
               ViewUpdate& update) {
  // Saves killed on this account long ago left these; no save takes a minute.
  RemoveStaleTemporaries(workbook, std::chrono::seconds(600));
  // A view only shows what the records hold: one a crash left empty or
  // old does not match its index and is built again.
  if (std::optional<FileFailure> failed =
          ReplaceSharedFileContents(workbook, bytes, /*flushed=*/false)) {
    update.outcome = failed->error == NotAFileError() ? Outcome::kSkipped : Outcome::kFailed;
    update.notes.push_back(failed->Describe());
    update.failure = std::move(failed);
    return false;
  }
  WriteIndex(workbook,
             {StableKey(bytes), bytes.size(), std::move(lastOfSheet), std::move(settled)});
  return true;
}

// The record files of `folder` (as VisitRecordNames finds them) whose keys
// `settled` (sorted) lacks. The listing is not sorted: a pupil may have
// planted a hundred thousand files, and this runs at every save.
std::vector<std::string> UnsettledNames(const fs::path& folder,
                                        const std::vector<std::uint64_t>& settled,
                                        std::optional<FileFailure>& failure) {
  std::vector<std::string> names;
  const SettledKeys known(settled);
  VisitRecordNames(
      folder,
      [&](std::string_view name) {
        if (!known.Contains(NameKey(name))) names.emplace_back(name);
      },
      failure);
  std::sort(names.begin(), names.end());
  return names;
}

void MarkImportDone(const fs::path& workbook, std::vector<std::u16string>& notes) {
  const fs::path marker = ViewImportMarkerPath(workbook);
  const fs::path folder = marker.parent_path().empty() ? fs::path(".") : marker.parent_path();
  std::optional<FileFailure> failed =
      CreateFileOnce(folder, marker.filename().native(), "pestrel-view-imported 1\n", 0644);
  if (failed && failed->error != std::errc::file_exists) notes.push_back(failed->Describe());
}

// The view the index vouches for (its bytes are the ones written last, so
// nothing in it was made but from the records) brought up to date with
// the records it lacks: appended as text when they keep each sheet's runs
// in the order of their starts. False when it has to be built again.
bool UpdateVouchedView(const fs::path& workbook, const fs::path& records,
                       std::u16string_view exercise, const std::string& bytes, ViewIndex index,
                       bool wantDocument, ViewUpdate& update) {
  std::optional<FileFailure> listFailure;
  std::vector<std::string> missing = UnsettledNames(records, index.settled, listFailure);
  if (listFailure && listFailure->error != std::errc::no_such_file_or_directory) {
    update.outcome = Outcome::kFailed;
    update.failure = std::move(listFailure);
    return true;
  }
  const auto parsed = [&](const std::string& view) {
    return wantDocument ? ParseWorkbook(view, Text(workbook).c_str()).document : nullptr;
  };
  update.outcome = Outcome::kUpToDate;
  if (missing.empty()) {
    update.document = parsed(bytes);
    return true;
  }
  const ClassRecords read = ReadClassRecords(records, QueryOf(exercise, &missing));
  AddRecordNotes(read, update.notes);
  // The keys of files since removed stay until the view is built again: in
  // the sticky folder only a file's owner removes it, so they are few.
  const std::vector<std::uint64_t> newlySettled = NameKeys(read.settled);
  index.settled.insert(index.settled.end(), newlySettled.begin(), newlySettled.end());
  if (read.runs.empty()) {
    // Nothing for the view (another exercise's records, junk, suspects):
    // only the index learns of them, so that they are not read again.
    if (!read.settled.empty()) WriteIndex(workbook, std::move(index));
    update.document = parsed(bytes);
    return true;
  }
  std::optional<std::string> appended = AppendAsText(bytes, read.runs, index.lastOfSheet);
  if (!appended) return false;
  update.outcome = Outcome::kUpdated;
  if (WriteView(workbook, *appended, std::move(index.settled), std::move(index.lastOfSheet),
                update)) {
    update.document = parsed(*appended);
  }
  return true;
}

// The workbook of the earlier version (no view has been made in the class's
// folder yet) read into records once: each of its runs that no record holds
// becomes one, and the workbook is kept beside the view as it was, since
// what else it holds (a teacher's sheets, rows typed in) is no run. A
// workbook that cannot be read is kept aside too. False when the view must
// stay as it is (`update` says why).
bool ImportEarlierWorkbook(const fs::path& workbook, const ViewPlace& place,
                           const fs::path& records, std::u16string_view exercise,
                           ViewUpdate& update) {
  const FileContents file = ReadWholeFile(workbook, kMaxWorkbookBytes);
  std::u16string damage;
  XercesPtr<xercesc::DOMDocument> earlier;
  switch (file.status) {
    case FileContents::Status::kMissing:
      return true;  // another machine took it up a moment ago
    case FileContents::Status::kNotAFile:
      update.outcome = Outcome::kSkipped;
      update.notes.push_back(Text(workbook) + u" is not a file; the workbook is not written there");
      return false;
    case FileContents::Status::kFailed:
      update.outcome = Outcome::kSkipped;
      update.notes.push_back(file.failure->Describe() + u"; the workbook is left as it is");
      return false;
    case FileContents::Status::kTooLarge:
      damage = u"larger than any workbook, not read";
      break;
    case FileContents::Status::kRead: {
      ParsedWorkbook parsed = ParseWorkbook(file.bytes, Text(workbook).c_str());
      earlier = std::move(parsed.document);
      if (earlier == nullptr) damage = std::move(parsed.problem);
      break;
    }
  }
  std::u16string note = Text(workbook);
  if (earlier != nullptr) {
    std::optional<FileFailure> listFailure;
    const std::vector<std::string> names = ListRecordNames(records, listFailure);
    const ClassRecords standing = ReadClassRecords(records, QueryOf(exercise, &names));
    if (standing.settled.size() + standing.unread < names.size()) {
      // A record that could not be read this time would be imported again
      // as a run no record holds: the import waits for the next update.
      update.outcome = Outcome::kSkipped;
      update.notes.push_back(note +
                             u": a record could not be read; the earlier workbook is read "
                             u"into records at the next save");
      return false;
    }
    std::size_t imported = 0;
    if (std::optional<FileFailure> failed =
            ImportEarlierRuns(*earlier, records, exercise, standing.runs, imported)) {
      update.outcome = Outcome::kFailed;
      update.notes.push_back(failed->Describe() + u"; the earlier workbook stays as it is");
      update.failure = std::move(failed);
      return false;
    }
    note += u": " + platform::Utf8ToUtf16(std::to_string(imported)) +
            u" runs of the earlier version read into records";
  } else {
    // Perhaps a workbook of the earlier version that lost its end: its bytes
    // are kept for whoever can mend them.
    note += u" is damaged (" + damage + u")";
  }
  auto moved = SetAside(workbook, place, earlier != nullptr ? "earlier-version" : "unreadable");
  if (auto* failure = std::get_if<FileFailure>(&moved)) {
    update.outcome = Outcome::kFailed;
    update.notes.push_back(note + u"; " + failure->Describe() + u"; it stays in place");
    update.failure = std::move(*failure);
    return false;
  }
  if (const auto& aside = std::get<std::optional<fs::path>>(moved))
    note += u"; kept as " + Text(*aside);
  update.notes.push_back(std::move(note));
  return true;
}

// What stands at the view's place and is not the view the index vouches
// for: read into records once when it is the earlier version's workbook,
// else kept aside unless this program wrote it, never parsed. False when
// the view must stay as it is (`update` says why).
bool ClearViewPlace(const fs::path& workbook, const ViewPlace& place, bool importDue,
                    const fs::path& records, std::u16string_view exercise, ViewUpdate& update) {
  if (place.kind != ViewPlace::Kind::kFile) return true;
  if (importDue) return ImportEarlierWorkbook(workbook, place, records, exercise, update);
  if (place.size == 0 || WrittenByUs(place.opening)) {
    // A view another machine wrote at the same moment, or one a crash cut
    // short or left empty, or a file planted with the view's opening: it
    // holds nothing the records do not, and is built again.
    if (place.size > kMaxWorkbookBytes) {
      update.notes.push_back(Text(workbook) + u" is larger than any workbook (" +
                             platform::Utf8ToUtf16(std::to_string(place.size)) +
                             u" bytes); not read, built again from the records");
    }
    return true;
  }
  // A teacher's save in a spreadsheet program (in any format), or a file
  // planted there: its bytes are no view's, so they are kept once under a
  // name of their own and the view is built again beside them.
  auto moved = SetAside(workbook, place, "other-program");
  if (auto* failure = std::get_if<FileFailure>(&moved)) {
    update.outcome = Outcome::kFailed;
    update.notes.push_back(Text(workbook) + u" was written by another program; " +
                           failure->Describe() + u"; it stays in place");
    update.failure = std::move(*failure);
    return false;
  }
  if (const auto& aside = std::get<std::optional<fs::path>>(moved)) {
    update.notes.push_back(Text(workbook) + u" was written by another program (" +
                           platform::Utf8ToUtf16(std::to_string(place.size)) +
                           u" bytes, not read); kept as " + Text(*aside) +
                           u", the view is built again from the records");
  }
  return true;
}

}  // namespace

fs::path ViewIndexPath(const fs::path& workbook) {
  return workbook.parent_path() / ("." + workbook.filename().native() + ".index");
}

fs::path ViewImportMarkerPath(const fs::path& workbook) {
  return workbook.parent_path() / ("." + workbook.filename().native() + ".imported");
}

ViewUpdate UpdateWorkbookView(const fs::path& workbook, const fs::path& records,
                              std::u16string_view exercise, bool wantDocument) {
  ViewUpdate update;
  const ViewPlace place = LookAtView(workbook);
  switch (place.kind) {
    case ViewPlace::Kind::kNotAFile:
      update.outcome = Outcome::kSkipped;
      update.notes.push_back(Text(workbook) + u" is not a file; the workbook is not written there");
      return update;
    case ViewPlace::Kind::kFailed:
      update.outcome = Outcome::kSkipped;
      update.notes.push_back(place.failure->Describe() + u"; the workbook is left as it is");
      return update;
    case ViewPlace::Kind::kMissing:
    case ViewPlace::Kind::kFile:
      break;
  }
  bool indexExists = false;
  std::optional<ViewIndex> index = ReadIndex(ViewIndexPath(workbook), indexExists);
  bool marked = Exists(ViewImportMarkerPath(workbook));

  // Only a file of the size the index names is read whole, to learn
  // whether it is the view the index describes.
  if (place.kind == ViewPlace::Kind::kFile && index && index->size == place.size &&
      place.size <= kMaxWorkbookBytes) {
    const FileContents file = ReadWholeFile(workbook, kMaxWorkbookBytes);
    if (file.status == FileContents::Status::kFailed) {
      update.outcome = Outcome::kSkipped;
      update.notes.push_back(file.failure->Describe() + u"; the workbook is left as it is");
      return update;
    }
    if (file.status == FileContents::Status::kRead && StableKey(file.bytes) == index->hash) {
      if (!marked) MarkImportDone(workbook, update.notes);
      marked = true;
      if (UpdateVouchedView(workbook, records, exercise, file.bytes, std::move(*index),
                            wantDocument, update)) {
        return update;
      }
      // A run delivered late: the view is built again in the order of the
      // runs' starts.
      update.notes.clear();
    }
  }

  // The earlier version's workbook is read into records once in a class's
  // folder, when neither the mark of that nor an index shows that a view
  // was made there: never again because an index went missing, so rows
  // planted in a view never become records.
  const bool importDue = !marked && !indexExists;
  if (!ClearViewPlace(workbook, place, importDue, records, exercise, update)) return update;
  if (!marked) MarkImportDone(workbook, update.notes);

  const ClassRecords all = ReadClassRecords(records, QueryOf(exercise));
  if (all.failure) {
    update.outcome = Outcome::kFailed;
    update.notes.push_back(all.failure->Describe());
    update.failure = all.failure;
    return update;
  }
  AddRecordNotes(all, update.notes);
  // No workbook and nothing to show in one: none is made.
  if (place.kind == ViewPlace::Kind::kMissing && all.runs.empty()) {
    update.outcome = Outcome::kUpToDate;
    return update;
  }
  std::vector<RunKey> lastOfSheet;
  XercesPtr<xercesc::DOMDocument> document = BuildView(all.runs, lastOfSheet);
  std::string bytes;
  if (!SerializeWorkbook(document.get(), bytes)) {
    update.outcome = Outcome::kFailed;
    update.failure = FileFailure{"write the document as XML to", workbook,
                                 std::make_error_code(std::errc::invalid_argument)};
    update.notes.push_back(update.failure->Describe());
    return update;
  }
  update.outcome = Outcome::kRebuilt;
  if (WriteView(workbook, bytes, NameKeys(all.settled), std::move(lastOfSheet), update)) {
    update.document = std::move(document);
  }
  return update;
}

}  // namespace results
