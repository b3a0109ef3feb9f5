#pragma once
// StatisticsWorkbook, the statistics of one exercise: an XML Spreadsheet 2003
// document with one worksheet per pupil, in which every run of the exercise
// leaves its rows. The shell keeps the workbook of the current pupil and adds
// the rows of each run; a save merges the rows not saved yet into the file
// as it is on disk, which keeps every run of every pupil, even when several
// programs (in several sessions, or on several machines sharing the folder)
// save it at the same time. It can also save a copy elsewhere.
//
// Text that goes into the document or into a file name passes through code
// page 1251 first: what the page lacks becomes "?", the double quote an
// apostrophe, and so do the control characters that an XML file cannot
// carry. Folders are the file system's own and stay as they are.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

#include "app/results/WorkbookFile.h"
#include "app/results/XercesPtr.h"
#include "app/results/XercesSession.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMImplementationLS;
XERCES_CPP_NAMESPACE_END

namespace platform {
class PrinterDC;
}

class StatisticsWorkbook {
 public:
  // How long a save waits for another program's save of the same file.
  static constexpr std::chrono::milliseconds kDefaultLockWait{5000};

  // Opens the workbook at `path` for the pupil `sheetName`, which must not be
  // empty (a run without a name has no workbook). Whatever is at the path,
  // the workbook opens, and opening never changes the file's content:
  //  - nothing there: the workbook starts from the template;
  //  - a workbook: it is read, and its earlier rows stay as they are;
  //  - a file that cannot be read, is not well-formed XML, declares a
  //    document type, or has no Workbook root: under the workbook's lock it
  //    is renamed to "<path>.unreadable-<local date and time>" (see
  //    MoveFileAside), one debug line says so, and the workbook starts from
  //    the template. If it cannot be renamed (or the lock cannot be had) it
  //    stays, and the next Save to the own path tries once more and refuses
  //    to write over it;
  //  - a folder, a symbolic link or another non-file: left alone; the
  //    template is used, and a Save to the own path fails.
  // Then the pupil's worksheet is the first worksheet of that name, or a new
  // one appended with its table and its two columns.
  StatisticsWorkbook(std::u16string_view path, std::u16string_view sheetName);
  // Releases the document without writing it; rows not saved yet are lost.
  ~StatisticsWorkbook();
  StatisticsWorkbook(const StatisticsWorkbook&) = delete;
  StatisticsWorkbook& operator=(const StatisticsWorkbook&) = delete;

  // Appends a row to the pupil's table: the caption as text, then `value` of
  // the spreadsheet type `type` ("String" or "Number", see
  // StatisticsCaptions.h). A worksheet without a table gets one first. The
  // row is unsaved until a Save to the own path succeeds.
  void AddRow(std::u16string_view caption, std::u16string_view value, std::u16string_view type);
  // Appends a row without cells, which separates one run from the next.
  void AddEmptyRow();

  // With `path` empty (or naming the own file), saves to the workbook's own
  // path by merging, under the workbook's lock (WorkbookLock.h, waiting up
  // to the lock wait for another program's save): the file is read as it is
  // on disk now (missing: the template; unreadable: moved aside first, as at
  // opening), the rows added since the last successful save are appended to
  // the pupil's worksheet there (created when missing), and the result
  // replaces the file in one step (ReplaceSharedFileContents) and becomes
  // the document in memory, so Print and a copy show everything the file
  // holds. Nothing is opened through a symbolic link, and the files made in
  // the folder are group-writable. Stale temporary files of a killed save
  // are removed on the way. With no unsaved rows and the pupil's worksheet
  // already in the file, the file is read but not written again.
  //  - true: the file holds every row of this workbook, and whatever other
  //    programs saved; SaveProblem() is empty;
  //  - false: the file is as it was, but for an unreadable one that was
  //    moved aside (a lock held too long, a read-only or missing folder, a
  //    folder or a link in the file's place, a full disk, an unreadable file
  //    that cannot be moved aside); one debug line says why, SaveProblem()
  //    says it for the teacher, and the unsaved rows stay in memory for the
  //    next Save.
  // With another path (Save As), writes a copy of the document as it is in
  // memory there (ReplaceFileContents, which keeps a link at that path), and
  // does not change the workbook's own path, unsaved rows or SaveProblem().
  bool Save(std::u16string_view path = {});

  // Why the last save to the own path failed, in one short line for the
  // teacher (see SaveProblem.h); empty before the first such save and after
  // one that succeeded.
  std::u16string SaveProblem() const;

  // How long a save to the own path waits for the lock (kDefaultLockWait
  // unless set); zero tries once.
  void SetLockWait(std::chrono::milliseconds wait);

  // The workbook's own path, as it was given but for the file name's
  // conversion.
  std::u16string GetPath() const;

  // The pupil's rows, oldest first, each as the texts of its cells in order;
  // an empty row has none.
  std::vector<std::vector<std::u16string>> Rows() const;
  // Whether the pupil's worksheet has its table: without it nothing prints.
  bool HasTable() const { return table_ != nullptr; }

  // Prints the statistics as one document "Print1: Printing" on `dc` in its
  // default font (WorkbookPrint.cpp): the header's captions and values, one
  // line each in the map's order, a blank line, then one line per row with
  // its cells side by side, each column starting at half the page or one
  // margin past the text before it, whichever lies further right; a page
  // ends before a line would come within one line of its bottom. A page
  // that would hold only blank lines is not started. True once the
  // document is with the spooler; false, and nothing printed, without a
  // device context, when the worksheet has no table, or when the printer
  // refuses it.
  bool Print(platform::PrinterDC* dc, const std::map<std::u16string, std::u16string>& header) const;

 private:
  // What the own file holds at the moment.
  struct FileState {
    enum class Kind { kWorkbook, kMissing, kNotAFile, kUnreadable } kind;
    results::XercesPtr<xercesc::DOMDocument> document;  // for kWorkbook
    std::u16string problem;                             // for kUnreadable
  };
  FileState ReadOwnFile() const;
  results::XercesPtr<xercesc::DOMDocument> Load();
  results::XercesPtr<xercesc::DOMDocument> LoadTemplate() const;
  // Moves the unreadable file at the own path aside, with the one debug line
  // that tells what happened; nothing, or why it stays.
  std::optional<results::FileFailure> SetAsideUnreadable(std::u16string_view problem);
  // The save to the own path: nothing, or what failed.
  std::optional<results::FileFailure> MergeIntoOwnFile();
  // The file's document for the merge, the template in place of a missing or
  // unreadable file (moved aside first); null when `failure` says why
  // nothing may be written.
  results::XercesPtr<xercesc::DOMDocument> ReadForMerge(
      std::optional<results::FileFailure>& failure);
  bool SaveCopy(const std::filesystem::path& target);
  bool Serialize(std::string& bytes) const;
  // The pupil's worksheet among the root's own children, or null. The one
  // place where a typed name is matched to a sheet.
  static xercesc::DOMElement* FindPupilWorksheet(xercesc::DOMDocument& document,
                                                 std::u16string_view name);
  // Appends the pupil's worksheet with its table and columns to the root.
  static xercesc::DOMElement* AppendPupilWorksheet(xercesc::DOMDocument& document,
                                                   std::u16string_view name);
  xercesc::DOMElement* Table();

  // First, so that the library outlives the document.
  results::XercesSession xerces_;
  std::filesystem::path path_;
  std::u16string sheetName_;
  xercesc::DOMImplementationLS* implementation_;  // the library's, never released
  std::chrono::milliseconds lockWait_ = kDefaultLockWait;
  results::XercesPtr<xercesc::DOMDocument> document_;
  xercesc::DOMElement* worksheet_ = nullptr;  // in document_
  xercesc::DOMElement* table_ = nullptr;      // in worksheet_; null until there is one
  // The rows of table_ added since the last successful save to the own path,
  // oldest first.
  std::vector<xercesc::DOMElement*> unsaved_;
  std::u16string saveProblem_;
};
