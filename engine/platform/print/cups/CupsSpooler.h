#pragma once
// The spooler backend the program prints through: the queues of the print
// server libcups finds (CUPS_SERVER, client.conf, else the local
// scheduler), their default paper and resolution as the server reports
// them, and jobs of one PDF document each.
//
// The server is asked afresh each time, over a connection of the call's
// own, so queues added or removed while the program runs are seen. No
// call waits for ever: opening the connection and each answer have limits,
// and the calling thread's spooler stop (Spooler.h) ends any wait at once.
// libcups never asks for a password here: a server that wants one refuses
// the job instead of waiting on a terminal. A job whose fate the caller
// stopped waiting for is cancelled (Cancel), over a connection of its own
// with short limits.

#include "engine/platform/print/Spooler.h"

namespace platform::print {

class CupsSpooler final : public SpoolerBackend {
 public:
  std::vector<PrinterInfo2> Printers() override;
  std::optional<PaperSetup> DefaultPaper(std::u16string_view printer) override;
  Submission Submit(std::u16string_view printer, std::u16string_view title,
                    std::string_view pdf) override;
  bool Cancel(std::u16string_view printer, int jobId) override;
};

}  // namespace platform::print
