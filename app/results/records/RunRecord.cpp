/*
 * Turns a RunRecord into its line-per-field text and back, and makes the file names records are
 * stored under. FormatRunRecord escapes each text value with AppendEscaped, and ParseRunRecord
 * undoes this with Unescaped, so a tab or line feed inside a value never splits a field or a line.
 * NewRunRecordName joins the written time, machine, user, process, a per-process counter and
 * random bits. LegacyRunRecordName derives its name only from a sheet name and row texts through
 * StableHash, so it comes out alike wherever it is computed.
 */
#include "app/results/records/RunRecord.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <random>

#include "engine/platform/text/Utf.h"

namespace results {

namespace {

constexpr std::string_view kFormatLine = "pestrel-run ";

// Escaping works on the UTF-8 bytes; no byte of a multibyte character equals one of the four
// escaped ASCII values, so such bytes pass through unchanged.
void AppendEscaped(std::string& out, std::u16string_view text) {
  for (const char c : platform::Utf16ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Reverses AppendEscaped. A backslash at the very end, or followed by anything but a backslash, t,
// n or r, makes the whole field unreadable (nullopt) rather than being kept as text.
std::optional<std::u16string> Unescaped(std::string_view field) {
  std::string out;
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] != '\\') {
      out += field[at];
      continue;
    }
    if (++at == field.size()) return std::nullopt;
    switch (field[at]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return std::nullopt;
    }
  }
  return platform::Utf8ToUtf16(out);
}

// Always yields at least one part: an empty line gives one empty part, and a trailing separator
// gives a final empty part, so "a\n" splits into "a" and "". ParseRunRecord relies on that last
// empty part to see the final line feed.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = line.find(separator);
    parts.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return parts;
    line.remove_prefix(at + 1);
  }
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  // Accepts only text that from_chars consumes whole: "12x", " 12" and "+12" fail, and so does
  // "-1" for an unsigned field such as user or order.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

std::string UtcStamp(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // Keeps this all-zero stamp when gmtime_r cannot convert the seconds; the 16 characters and the
  // terminator fit well within 32 bytes.
  char text[32] = "00000000T000000Z";
  if (::gmtime_r(&time, &parts) != nullptr) {
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  }
  return text;
}

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 1469598103934665603ull) {
  return StableHash(bytes, hash);
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string FormatRunRecord(const RunRecord& record) {
  std::string out = std::string(kFormatLine) + std::to_string(kRunRecordVersion) + "\n";
  const auto field = [&out](std::string_view key, std::u16string_view value) {
    out += key;
    out += '\t';
    AppendEscaped(out, value);
    out += '\n';
  };
  field("exercise", record.exercise);
  field("pupil", record.pupil);
  field("machine", platform::Utf8ToUtf16(record.machine));
  out += "user\t" + std::to_string(record.user) + "\n";
  out += "started\t" + std::to_string(record.started) + "\n";
  out += "written\t" + std::to_string(record.written) + "\n";
  out += "order\t" + std::to_string(record.order) + "\n";
  // Each row becomes one line: "row", then the type and the text of each cell, each preceded by a
  // tab. An empty row is "row" alone, and the count of parts after the key is always even.
  for (const RunRecord::Row& row : record.rows) {
    out += "row";
    for (const auto& [type, text] : row) {
      out += '\t';
      AppendEscaped(out, type);
      out += '\t';
      AppendEscaped(out, text);
    }
    out += '\n';
  }
  out += "end\n";
  return out;
}

ParsedRunRecord ParseRunRecord(std::string_view bytes) {
  if (bytes.size() > kMaxRunRecordBytes) return {std::nullopt, "larger than any record"};
  std::vector<std::string_view> lines = Split(bytes, '\n');
  if (lines.empty() || !lines.front().starts_with(kFormatLine)) {
    return {std::nullopt, "not a record of a run"};
  }
  int version = 0;
  // "pestrel-run x" and "pestrel-run 0" are not records, while "pestrel-run 2" is reported as a
  // later version.
  if (!ParseNumber(lines.front().substr(kFormatLine.size()), version) || version < 1) {
    return {std::nullopt, "not a record of a run"};
  }
  if (version > kRunRecordVersion) {
    return {std::nullopt, "a record of a later version of the program"};
  }
  // "end" and the empty text after its line feed.
  if (lines.size() < 3 || lines.back() != "" || lines[lines.size() - 2] != "end") {
    return {std::nullopt, "cut short"};
  }
  RunRecord record;
  // Field lines lie between the format line and the trailing "end" and empty part. For example,
  // "pestrel-run 1\nend\n" splits into three parts, so no field is read and the result is "no
  // pupil".
  for (std::size_t n = 1; n + 2 < lines.size(); ++n) {
    const std::vector<std::string_view> parts = Split(lines[n], '\t');
    const std::string_view key = parts[0];
    const auto bad = [n] { return ParsedRunRecord{std::nullopt, "line " + std::to_string(n + 1) + " does not parse"}; };
    if (key == "row") {
      // With the key counted, a whole row has an odd number of parts, e.g. "row", "String", "X" is
      // three; an even count means a cell without its text.
      if (parts.size() % 2 != 1) return bad();
      RunRecord::Row& row = record.rows.emplace_back();
      for (std::size_t cell = 1; cell < parts.size(); cell += 2) {
        std::optional<std::u16string> type = Unescaped(parts[cell]);
        std::optional<std::u16string> text = Unescaped(parts[cell + 1]);
        if (!type || !text) return bad();
        row.emplace_back(std::move(*type), std::move(*text));
      }
      continue;
    }
    // Lines with one part (an empty line among them) or with extra tabs are passed over, and so
    // are two-part lines with an unknown key; a key given twice keeps its last value.
    if (parts.size() != 2) continue;  // a later version's line
    const std::string_view value = parts[1];
    bool parsed = true;
    if (key == "exercise" || key == "pupil" || key == "machine") {
      std::optional<std::u16string> text = Unescaped(value);
      parsed = text.has_value();
      if (parsed && key == "exercise") record.exercise = std::move(*text);
      if (parsed && key == "pupil") record.pupil = std::move(*text);
      if (parsed && key == "machine") record.machine = platform::Utf16ToUtf8(*text);
    } else if (key == "user") {
      parsed = ParseNumber(value, record.user);
    } else if (key == "started") {
      parsed = ParseNumber(value, record.started);
    } else if (key == "written") {
      parsed = ParseNumber(value, record.written);
    } else if (key == "order") {
      parsed = ParseNumber(value, record.order);
    }
    if (!parsed) return bad();
  }
  if (record.pupil.empty()) return {std::nullopt, "no pupil"};
  return {std::move(record), {}};
}

std::string NewRunRecordName(const RunRecord& record) {
  // Shared by all threads and counting up on each call; together with the process id it keeps
  // apart the names that one machine makes in the same second.
  static std::atomic<unsigned> count = 0;
  std::random_device device;
  const std::uint64_t random = (std::uint64_t{device()} << 32) ^ device();
  char counted[16];
  std::snprintf(counted, sizeof counted, "%08u", count++);
  return UtcStamp(record.written) + "-" + record.machine + "-u" + std::to_string(record.user) +
         "-p" + std::to_string(::getpid()) + "-" + counted + "-" + Hex(random) + kRunRecordExtension;
}

std::string LegacyRunRecordName(std::u16string_view sheetName,
                                const std::vector<RunRecord::Row>& rows, int occurrence) {
  // Hashes the sheet name, then, for each non-empty row, a line feed and each cell text followed
  // by a tab, so cell types and empty rows never change the name; occurrence keeps identical runs
  // apart.
  std::uint64_t hash = Fnv1a(platform::Utf16ToUtf8(sheetName));
  for (const std::vector<std::u16string>& row : RowTexts(rows)) {
    hash = Fnv1a("\n", hash);
    for (const std::u16string& text : row) hash = Fnv1a(platform::Utf16ToUtf8(text) + "\t", hash);
  }
  return "00000000T000000Z-earlier-" + Hex(hash) + "-" + std::to_string(occurrence) +
         kRunRecordExtension;
}

std::vector<std::vector<std::u16string>> RowTexts(const std::vector<RunRecord::Row>& rows) {
  std::vector<std::vector<std::u16string>> texts;
  for (const RunRecord::Row& row : rows) {
    if (row.empty()) continue;
    std::vector<std::u16string>& cells = texts.emplace_back();
    for (const auto& cell : row) cells.push_back(cell.second);
  }
  return texts;
}

std::uint64_t StableHash(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t hash = seed;
  for (const unsigned char byte : bytes) {
    hash ^= byte;
    // The FNV-1a step: XOR the byte in, then multiply, with wrap-around modulo 2^64.
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string MachineName() {
  char host[256] = {};
  // One byte is held back and the buffer starts zeroed, so the name stays terminated even when
  // gethostname truncates it.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string name;
  for (const char* c = host; *c != '\0' && name.size() < 40; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       (*c >= '0' && *c <= '9') || *c == '.' || *c == '-';
    name += plain ? *c : '_';
  }
  return name.empty() ? "machine" : name;
}

}  // namespace results
