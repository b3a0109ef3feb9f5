#include "app/results/StatisticsWorkbook.h"

#include <cassert>
#include <string>
#include <utility>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "app/results/LocalTimeText.h"
#include "app/results/PupilNames.h"
#include "app/results/SaveProblem.h"
#include "app/results/StatisticsCaptions.h"
#include "app/results/WorkbookFile.h"
#include "app/results/WorkbookLock.h"
#include "app/results/WorkbookReader.h"
#include "app/results/WorkbookRepair.h"
#include "app/results/WorkbookTemplate.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/text/Cp1251.h"
#include "engine/platform/text/Utf.h"

namespace fs = std::filesystem;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// Text as the workbook stores it: through code page 1251, and with every
// control character (which XML 1.0 cannot carry, or which it would turn into
// a space in a name and so lose the sheet) shown as "?" too.
std::u16string ForWorkbook(std::u16string_view text) {
  std::u16string filtered = platform::FilterCp1251(text);
  for (char16_t& unit : filtered) {
    if (unit < 0x20) unit = u'?';
  }
  return filtered;
}

// Only the file name is the program's own text; the folders in front of it
// are named by the system or the user and must stay as they are, or a home
// folder with a letter outside the code page could never be written to.
fs::path ToFileSystemPath(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
  return fs::path(platform::Utf16ToUtf8(path.substr(0, nameStart)) +
                  platform::Utf16ToUtf8(ForWorkbook(path.substr(nameStart))));
}

bool HasName(const DOMNode* node, std::u16string_view name) {
  return node->getNodeType() == DOMNode::ELEMENT_NODE &&
         std::u16string_view(static_cast<const DOMElement*>(node)->getTagName()) == name;
}

// The node after `node` in document order among the nodes below `top`, or
// null after the last. Walking the tree this way, rather than through the
// library's live node lists, keeps a long table at one pass.
const DOMNode* NextBelow(const DOMNode* node, const DOMNode* top) {
  if (node->getFirstChild() != nullptr) return node->getFirstChild();
  while (node != top && node->getNextSibling() == nullptr) node = node->getParentNode();
  return node == top ? nullptr : node->getNextSibling();
}

template <typename Visit>
void ForEachElementBelow(const DOMNode* top, std::u16string_view name, Visit&& visit) {
  for (const DOMNode* node = top->getFirstChild(); node != nullptr; node = NextBelow(node, top)) {
    if (HasName(node, name)) visit(static_cast<const DOMElement*>(node));
  }
}

DOMElement* FirstElementBelow(DOMElement* top, std::u16string_view name) {
  for (const DOMNode* node = top->getFirstChild(); node != nullptr; node = NextBelow(node, top)) {
    if (HasName(node, name)) return static_cast<DOMElement*>(const_cast<DOMNode*>(node));
  }
  return nullptr;
}

// Collects the serializer's output in memory, so that the file is written
// in one piece and only once the whole document is known to be writable.
class StringTarget final : public xercesc::XMLFormatTarget {
 public:
  void writeChars(const XMLByte* const bytes, const XMLSize_t count,
                  xercesc::XMLFormatter* const) override {
    text_.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

void Report(const std::u16string& line) { platform::OutputDebugStringW(u"Statistics: " + line); }

// Temporary files of a save are this old at most, unless their save was
// killed.
constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Qualified names without namespace processing: the root's declarations
// give the prefixes their meaning when a spreadsheet program reads them.
DOMElement* AppendElement(DOMElement* parent, const char16_t* name) {
  DOMElement* element = parent->getOwnerDocument()->createElement(name);
  parent->appendChild(element);
  return element;
}

void AppendCell(DOMElement* row, std::u16string_view type, std::u16string_view text) {
  DOMElement* data = AppendElement(AppendElement(row, u"Cell"), u"Data");
  data->setAttribute(u"ss:Type", ForWorkbook(type).c_str());
  data->appendChild(row->getOwnerDocument()->createTextNode(ForWorkbook(text).c_str()));
}

// The worksheet's table, made when it has none.
DOMElement* TableOf(DOMElement* worksheet) {
  DOMElement* table = FirstElementBelow(worksheet, u"Table");
  return table != nullptr ? table : AppendElement(worksheet, u"Table");
}

}  // namespace

StatisticsWorkbook::StatisticsWorkbook(std::u16string_view path, std::u16string_view sheetName)
    : path_(ToFileSystemPath(path)),
      sheetName_(ForWorkbook(sheetName)),
      implementation_(xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS")) {
  assert(implementation_ != nullptr);
  assert(!sheetName.empty() && "the shell opens no workbook for a pupil without a name");
  document_ = Load();
  worksheet_ = FindPupilWorksheet(*document_, sheetName_);
  if (worksheet_ == nullptr) worksheet_ = AppendPupilWorksheet(*document_, sheetName_);
  table_ = FirstElementBelow(worksheet_, u"Table");
}

StatisticsWorkbook::~StatisticsWorkbook() = default;

void StatisticsWorkbook::AddRow(std::u16string_view caption, std::u16string_view value,
                                std::u16string_view type) {
  DOMElement* row = AppendElement(Table(), u"Row");
  AppendCell(row, results::kStringType, caption);
  AppendCell(row, type, value);
  unsaved_.push_back(row);
}

void StatisticsWorkbook::AddEmptyRow() { unsaved_.push_back(AppendElement(Table(), u"Row")); }

bool StatisticsWorkbook::Save(std::u16string_view path) {
  const fs::path target = path.empty() ? path_ : ToFileSystemPath(path);
  std::error_code error;
  if (target != path_ && !fs::equivalent(target, path_, error)) return SaveCopy(target);
  if (const std::optional<results::FileFailure> failure = MergeIntoOwnFile()) {
    Report(u"not saved: " + failure->Describe());
    saveProblem_ = results::SaveProblemLine(failure->error);
    return false;
  }
  saveProblem_.clear();
  return true;
}

std::u16string StatisticsWorkbook::SaveProblem() const { return saveProblem_; }

void StatisticsWorkbook::SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

std::u16string StatisticsWorkbook::GetPath() const { return platform::Utf8ToUtf16(path_.native()); }

std::vector<std::vector<std::u16string>> StatisticsWorkbook::Rows() const {
  std::vector<std::vector<std::u16string>> rows;
  if (table_ == nullptr) return rows;
  ForEachElementBelow(table_, u"Row", [&rows](const DOMElement* row) {
    std::vector<std::u16string>& cells = rows.emplace_back();
    ForEachElementBelow(row, u"Data", [&cells](const DOMElement* data) {
      cells.emplace_back(data->getTextContent());
    });
  });
  return rows;
}

StatisticsWorkbook::FileState StatisticsWorkbook::ReadOwnFile() const {
  using Kind = FileState::Kind;
  const results::FileContents file = results::ReadWholeFile(path_);
  switch (file.status) {
    case results::FileContents::Status::kMissing:
      return {Kind::kMissing, nullptr, {}};
    case results::FileContents::Status::kNotAFile:
      return {Kind::kNotAFile, nullptr, {}};
    case results::FileContents::Status::kFailed:
      return {Kind::kUnreadable, nullptr, file.failure->Describe()};
    case results::FileContents::Status::kRead:
      break;
  }
  const std::u16string sourceId = GetPath();
  results::ParsedWorkbook parsed = results::ParseWorkbook(file.bytes, sourceId.c_str());
  if (parsed.document == nullptr) return {Kind::kUnreadable, nullptr, std::move(parsed.problem)};
  return {Kind::kWorkbook, std::move(parsed.document), {}};
}

results::XercesPtr<xercesc::DOMDocument> StatisticsWorkbook::Load() {
  FileState file = ReadOwnFile();
  if (file.kind == FileState::Kind::kUnreadable) {
    // Another program may be saving a good file in its place this very
    // moment: only under the lock is the file known to be the unreadable
    // one when it is moved.
    std::variant<results::WorkbookLock, results::FileFailure> lock =
        results::WorkbookLock::Take(path_, lockWait_);
    if (const auto* failure = std::get_if<results::FileFailure>(&lock)) {
      Report(GetPath() + u" is unreadable (" + file.problem + u") and stays in place: " +
             failure->Describe());
      return LoadTemplate();
    }
    file = ReadOwnFile();
    if (file.kind == FileState::Kind::kUnreadable) SetAsideUnreadable(file.problem);
  }
  if (file.kind == FileState::Kind::kNotAFile) {
    Report(GetPath() + u" is not a file; it is left alone");
  }
  return file.document != nullptr ? std::move(file.document) : LoadTemplate();
}

results::XercesPtr<xercesc::DOMDocument> StatisticsWorkbook::LoadTemplate() const {
  results::ParsedWorkbook parsed =
      results::ParseWorkbook(results::EmptyXml(), results::kEmptyXmlSourceId);
  assert(parsed.document != nullptr && "the template is a workbook");
  return std::move(parsed.document);
}

std::optional<results::FileFailure> StatisticsWorkbook::SetAsideUnreadable(
    std::u16string_view problem) {
  const std::u16string what = GetPath() + u" is unreadable (" + std::u16string(problem) + u")";
  std::variant<fs::path, results::FileFailure> moved =
      results::MoveFileAside(path_, results::FormatFileStamp(platform::CurrentTime()));
  if (auto* failure = std::get_if<results::FileFailure>(&moved)) {
    Report(what + u" and stays in place: " + failure->Describe());
    return std::move(*failure);
  }
  Report(what + u"; kept as " + platform::Utf8ToUtf16(std::get<fs::path>(moved).native()));
  return std::nullopt;
}

std::optional<results::FileFailure> StatisticsWorkbook::MergeIntoOwnFile() {
  std::variant<results::WorkbookLock, results::FileFailure> lock =
      results::WorkbookLock::Take(path_, lockWait_);
  if (auto* failure = std::get_if<results::FileFailure>(&lock)) return std::move(*failure);
  results::RemoveStaleTemporaries(path_, kStaleTemporaryAge);

  std::optional<results::FileFailure> failure;
  results::XercesPtr<xercesc::DOMDocument> merged = ReadForMerge(failure);
  if (merged == nullptr) return failure;
  DOMElement* worksheet = FindPupilWorksheet(*merged, sheetName_);
  const bool sheetInFile = worksheet != nullptr;
  if (!sheetInFile) worksheet = AppendPupilWorksheet(*merged, sheetName_);
  DOMElement* table = TableOf(worksheet);
  for (DOMElement* row : unsaved_) table->appendChild(merged->importNode(row, true));

  // Serialize writes the document in memory, so the merged one takes its
  // place, and the old one comes back if the file cannot be written.
  results::XercesPtr<xercesc::DOMDocument> previous = std::exchange(document_, std::move(merged));
  DOMElement* previousWorksheet = std::exchange(worksheet_, worksheet);
  DOMElement* previousTable = std::exchange(table_, table);
  const auto restore = [&] {
    document_ = std::move(previous);
    worksheet_ = previousWorksheet;
    table_ = previousTable;
  };
  if (!unsaved_.empty() || !sheetInFile) {
    std::string bytes;
    if (!Serialize(bytes)) {
      restore();
      return results::FileFailure{"write the document as XML to", path_,
                                  std::make_error_code(std::errc::invalid_argument)};
    }
    if (std::optional<results::FileFailure> failed =
            results::ReplaceSharedFileContents(path_, bytes)) {
      restore();
      return failed;
    }
  }
  unsaved_.clear();
  return std::nullopt;
}

results::XercesPtr<xercesc::DOMDocument> StatisticsWorkbook::ReadForMerge(
    std::optional<results::FileFailure>& failure) {
  FileState file = ReadOwnFile();
  switch (file.kind) {
    case FileState::Kind::kWorkbook:
      return std::move(file.document);
    case FileState::Kind::kMissing:
      return LoadTemplate();
    case FileState::Kind::kNotAFile:
      failure = results::FileFailure{"replace", path_, results::NotAFileError()};
      return nullptr;
    case FileState::Kind::kUnreadable:
      failure = SetAsideUnreadable(file.problem);
      return failure ? nullptr : LoadTemplate();
  }
  return nullptr;
}

bool StatisticsWorkbook::SaveCopy(const fs::path& target) {
  std::string bytes;
  if (!Serialize(bytes)) {
    Report(u"not saved to " + platform::Utf8ToUtf16(target.native()) +
           u": the document cannot be written as XML");
    return false;
  }
  if (const std::optional<results::FileFailure> failure =
          results::ReplaceFileContents(target, bytes)) {
    Report(u"not saved: " + failure->Describe());
    return false;
  }
  return true;
}

bool StatisticsWorkbook::Serialize(std::string& bytes) const {
  // The writer's defaults but for the encoding: an XML declaration and no
  // reformatting, so the template's separators stay as they are.
  const results::XercesPtr<xercesc::DOMLSSerializer> writer(implementation_->createLSSerializer());
  const results::XercesPtr<xercesc::DOMLSOutput> output(implementation_->createLSOutput());
  StringTarget target;
  output->setByteStream(&target);
  // Always UTF-8. Left to itself the writer takes the encoding a file
  // declared when it was read, and some of those it cannot write back
  // faithfully (UTF-7 loses its shifts, and with them the pupil's sheet).
  output->setEncoding(u"UTF-8");
  try {
    results::MendWorkbookForReaders(document_.get());
    if (!writer->write(document_.get(), output.get())) return false;
  } catch (const xercesc::XMLException&) {
    return false;
  } catch (const xercesc::DOMException&) {
    return false;
  } catch (const xercesc::OutOfMemoryException&) {
    return false;
  }
  bytes = std::move(target.Text());
  return true;
}

namespace {

// The workbook's worksheets, in document order, and their names. Only the
// root's own children are worksheets of the workbook.
struct Worksheets {
  std::vector<DOMElement*> elements;
  std::vector<std::u16string> names;
};

Worksheets WorksheetsOf(xercesc::DOMDocument& document) {
  Worksheets found;
  for (DOMNode* node = document.getDocumentElement()->getFirstChild(); node != nullptr;
       node = node->getNextSibling()) {
    if (!HasName(node, u"Worksheet")) continue;
    auto* worksheet = static_cast<DOMElement*>(node);
    found.elements.push_back(worksheet);
    found.names.emplace_back(worksheet->getAttribute(u"ss:Name"));
  }
  return found;
}

}  // namespace

DOMElement* StatisticsWorkbook::FindPupilWorksheet(xercesc::DOMDocument& document,
                                                   std::u16string_view name) {
  // However the pupil typed the name this time (letter case, spaces), and
  // whatever the sheet's name had to become to be valid everywhere.
  const Worksheets sheets = WorksheetsOf(document);
  const std::optional<std::size_t> index = results::FindPupilSheet(name, sheets.names);
  return index ? sheets.elements[*index] : nullptr;
}

DOMElement* StatisticsWorkbook::AppendPupilWorksheet(xercesc::DOMDocument& document,
                                                     std::u16string_view name) {
  const std::u16string sheetName = results::SheetNameFor(name, WorksheetsOf(document).names);
  DOMElement* worksheet = AppendElement(document.getDocumentElement(), u"Worksheet");
  worksheet->setAttribute(u"ss:Name", sheetName.c_str());
  DOMElement* table = AppendElement(worksheet, u"Table");
  // The caption column and the value column, wide enough for their texts,
  // each with its position: some readers widen a column without one on the
  // first sheet only.
  for (const auto& [index, width] : {std::pair{u"1", u"240"}, std::pair{u"2", u"96"}}) {
    DOMElement* column = AppendElement(table, u"Column");
    column->setAttribute(u"ss:Index", index);
    column->setAttribute(u"ss:AutoFitWidth", u"0");
    column->setAttribute(u"ss:Width", width);
  }
  return worksheet;
}

DOMElement* StatisticsWorkbook::Table() {
  if (table_ == nullptr) table_ = AppendElement(worksheet_, u"Table");
  return table_;
}
