#pragma once
// What the tests of the class's records share: a class's folder and a
// pupil's outbox of their own, sessions over them, and a look at what the
// records folder and the class's workbook hold.

#include <string>
#include <vector>

#include "app/results/records/RecordsFolder.h"
#include "app/results/records/StatisticsSession.h"
#include "app/results/workbook/ClassWorkbook.h"
#include "app/results/workbook/WorkbookDocument.h"
#include "app/results/workbook/XercesSession.h"
#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {

class ClassFolderTest : public StatisticsTest {
 protected:
  ClassFolderTest() { fs::create_directories(ClassFolder()); }

  fs::path ClassFolder() const { return Scratch() / "class"; }
  fs::path Outbox() const { return Scratch() / "own" / "outbox"; }
  fs::path Records() const { return ClassFolder() / "records"; }
  fs::path Workbook() const { return ClassFolder() / "Игра «Пестрель».xls"; }
  StatisticsSession::Places Places() const { return {ClassFolder(), Outbox(), true}; }

  std::unique_ptr<StatisticsSession> NewSession() {
    fs::create_directories(Outbox().parent_path());
    return std::make_unique<StatisticsSession>(kWindowTitle, Places(), nullptr);
  }

  // A finished run of `pupil` whose total-seconds row says `id`, recorded.
  void RecordRun(StatisticsSession& session, const std::u16string& pupil, int id) {
    session.Open(pupil);
    session.AddRow(kStartTimeCaption, FormatStartTime(platform::CurrentTime()), kStringType);
    session.AddRow(kExtraInstructionCallsCaption, u"0", kNumberType);
    session.AddRow(kTotalSecondsCaption, Decimal(id), kNumberType);
    session.AddEmptyRow();
    session.Record();
  }

  // The total-seconds values of every run of `pupil` in a workbook file.
  static std::vector<std::u16string> RunIds(const fs::path& workbook, const std::u16string& pupil) {
    std::vector<std::u16string> ids;
    for (const auto& row : StatisticsWorkbook(platform::Utf8ToUtf16(workbook.native()), pupil).Rows()) {
      if (row.size() == 2 && row[0] == kTotalSecondsCaption) ids.push_back(row[1]);
    }
    return ids;
  }

  std::vector<std::string> RecordNames() const {
    std::optional<FileFailure> failure;
    return ListRecordNames(Records(), failure);
  }

 private:
  // For the tests that read and build workbooks themselves.
  const XercesSession xerces_;
};

}  // namespace results::testing
