#pragma once
// StatisticsWorkbook, the statistics of one exercise as the current pupil
// sees them: an XML Spreadsheet 2003 document with one worksheet per pupil,
// to which the rows of each run are added. Print and Save As show this
// document. Opened with a path it is read from the workbook there; the
// program itself opens it from the template and shows the pupil's earlier
// runs once they are read from the class's records (StatisticsSession.h).
//
// The class's own results are kept apart from it: each run becomes a record
// of its own (RunRecord.h), written once into the records folder beside the
// workbook, and the class's workbook is a view of those records
// (WorkbookView.h). No save ever writes this document over the class's
// workbook, and nothing takes a lock.
//
// Text that goes into the document or into a file name passes through code
// page 1251 first: what the page lacks becomes "?", the double quote an
// apostrophe, and so do the control characters that an XML file cannot
// carry. Folders are the file system's own and stay as they are.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

#include "app/results/records/RunRecord.h"
#include "app/results/records/WorkbookFile.h"
#include "app/results/workbook/XercesPtr.h"
#include "app/results/workbook/XercesSession.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace platform {
class PrinterDC;
}

class StatisticsWorkbook {
 public:
  // Opens the workbook at `path` for the pupil `sheetName`, which must not be
  // empty (a run without a name has no workbook). Whatever is at the path,
  // the workbook opens, and opening never changes any file:
  //  - nothing there: the workbook starts from the template;
  //  - a workbook: it is read, and its earlier rows stay as they are;
  //  - a file that cannot be read (a read error, too large, too deep), is
  //    not well-formed XML, declares a document type, or has no Workbook
  //    root; a folder, a symbolic link or another non-file: one debug line
  //    says so, and the workbook starts from the template.
  // Then the pupil's worksheet is the first worksheet of that name, or a new
  // one appended with its table and its two columns.
  StatisticsWorkbook(std::u16string_view path, std::u16string_view sheetName);
  // The same without reading anything: the workbook starts from the
  // template with the pupil's worksheet, and the pupil's earlier runs come
  // later (ShowRuns). The statistics session opens its workbooks so, on the
  // window's thread, which must never wait on the class's folder.
  struct FromTemplate {};
  StatisticsWorkbook(std::u16string_view path, std::u16string_view sheetName, FromTemplate);
  // Releases the document without writing it; runs not taken yet are lost.
  ~StatisticsWorkbook();
  StatisticsWorkbook(const StatisticsWorkbook&) = delete;
  StatisticsWorkbook& operator=(const StatisticsWorkbook&) = delete;

  // Appends a row to the pupil's table: the caption as text, then `value` of
  // the spreadsheet type `type` ("String" or "Number", see
  // StatisticsCaptions.h). A worksheet without a table gets one first. The
  // row belongs to the current run until TakeRuns or Save takes it.
  void AddRow(std::u16string_view caption, std::u16string_view value, std::u16string_view type);
  // Appends a row without cells, which ends the current run.
  void AddEmptyRow();

  // The runs whose rows were added since the last call, one record each (a
  // run ends with its empty row; rows after the last one are a run cut
  // short), for the pupil as typed and the exercise the file is named after,
  // stamped with this machine, this user and the time. They are no longer
  // this workbook's to record; PutBack returns them when they could not be.
  std::vector<results::RunRecord> TakeRuns();
  void PutBack(std::vector<results::RunRecord> runs);
  // Whether rows wait to be taken.
  bool HasUntakenRows() const { return !pending_.empty() || !putBack_.empty(); }

  // With `path` empty (or naming the own file), records and waits: each run
  // not recorded yet is written as a record into the records folder beside
  // the workbook (RecordsFolder.h), and then the class's workbook is brought
  // up to date from the records (UpdateWorkbookView) and becomes the
  // document in memory, so Print and a copy show everything it holds.
  //  - true: every run of this workbook is in the records folder (the view
  //    may still have been left alone, which its debug line says);
  //    SaveProblem() is empty;
  //  - false: a run could not be recorded (a read-only, missing or full
  //    folder, something else in the records folder's place); one debug
  //    line says why, SaveProblem() says it for the teacher, and the runs
  //    stay with this workbook for the next Save.
  // The shell records through StatisticsSession instead, which goes by the
  // pupil's outbox and never waits on the class's folder.
  // With another path (Save As), writes a copy of the document as it is in
  // memory there (ReplaceFileContents, which keeps a link at that path), and
  // does not change the workbook's own path, runs or SaveProblem().
  bool Save(std::u16string_view path = {});

  // Why the last save to the own path failed, in one short line for the
  // teacher (see SaveProblem.h); empty before the first such save and after
  // one that succeeded.
  std::u16string SaveProblem() const;

  // The name the file's runs are recorded under: the workbook's file name
  // without ".xls", as the workbook stores text.
  std::u16string Exercise() const;
  // The records folder beside the workbook.
  std::filesystem::path RecordsFolder() const;
  // The pupil's name as typed.
  const std::u16string& Pupil() const { return pupil_; }
  // Takes `document` (a view just brought up to date) as the document in
  // memory, with the pupil's worksheet in it (appended when missing).
  void Adopt(results::XercesPtr<xercesc::DOMDocument> document);

  // The workbook's own path, as it was given but for the file name's
  // conversion.
  std::u16string GetPath() const;
  // Whether `path` names the own file as written, once made absolute and
  // its "." and ".." resolved: nothing on disk is asked, since the own file
  // may lie on a share that hangs.
  bool NamesOwnFile(std::u16string_view path) const;
  // The own path becomes `path` (converted as at construction); nothing is
  // read or written. For a workbook opened before its folder was known.
  void MoveTo(std::u16string_view path);

  // The pupil's sheet becomes a new document from the template holding the
  // rows of `runs` in their order, followed by the rows not taken yet; the
  // rows added later follow those. The runs taken before are the caller's
  // to pass again (the statistics session passes every run of the pupil).
  void ShowRuns(const std::vector<results::RunRecord>& runs);

  // Writes the document as it is in memory to `path` (Save As), whatever
  // the path names, comparing it with nothing on disk: a copy of the
  // pupil's sheet. True when written; one debug line says why not.
  bool SaveCopy(std::u16string_view path);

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
  results::XercesPtr<xercesc::DOMDocument> Load();
  bool WriteCopy(const std::filesystem::path& target);
  xercesc::DOMElement* Table();

  // First, so that the library outlives the document.
  results::XercesSession xerces_;
  std::filesystem::path path_;
  std::u16string pupil_;  // as typed
  results::XercesPtr<xercesc::DOMDocument> document_;
  xercesc::DOMElement* worksheet_ = nullptr;  // in document_
  xercesc::DOMElement* table_ = nullptr;      // in worksheet_; null until there is one
  // The rows added since the runs were last taken, and when each of their
  // runs began.
  std::vector<results::RunRecord::Row> pending_;
  std::vector<std::int64_t> runStarts_;
  // Runs taken but returned, recorded before the pending rows.
  std::vector<results::RunRecord> putBack_;
  std::u16string saveProblem_;
};
