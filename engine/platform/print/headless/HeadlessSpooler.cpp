#include "engine/platform/print/headless/HeadlessSpooler.h"

#include <algorithm>
#include <fstream>

namespace platform {

HeadlessSpooler::Printer* HeadlessSpooler::Find(std::u16string_view name) {
  const auto it = std::find_if(printers_.begin(), printers_.end(),
                               [name](const Printer& p) { return p.name == name; });
  return it == printers_.end() ? nullptr : &*it;
}

void HeadlessSpooler::AddPrinter(Printer printer) {
  const std::lock_guard lock(mutex_);
  if (Printer* existing = Find(printer.name)) {
    *existing = std::move(printer);
  } else {
    printers_.push_back(std::move(printer));
  }
}

void HeadlessSpooler::RemovePrinter(std::u16string_view name) {
  const std::lock_guard lock(mutex_);
  std::erase_if(printers_, [name](const Printer& p) { return p.name == name; });
}

void HeadlessSpooler::SetDefault(std::u16string_view name) {
  const std::lock_guard lock(mutex_);
  default_ = name;
}

void HeadlessSpooler::SetAcceptsJobs(std::u16string_view name, bool accepts) {
  const std::lock_guard lock(mutex_);
  if (Printer* printer = Find(name)) printer->acceptsJobs = accepts;
}

std::vector<HeadlessSpooler::Job> HeadlessSpooler::Jobs() const {
  const std::lock_guard lock(mutex_);
  return jobs_;
}

std::vector<PrinterInfo2> HeadlessSpooler::Printers() {
  const std::lock_guard lock(mutex_);
  std::vector<PrinterInfo2> printers;
  for (const Printer& p : printers_) {
    PrinterInfo2& info = printers.emplace_back();
    info.printerName = p.name;
    info.driverName = u"Headless PDF";
    if (p.name == default_) info.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
  }
  return printers;
}

std::optional<PaperSetup> HeadlessSpooler::DefaultPaper(std::u16string_view printer) {
  const std::lock_guard lock(mutex_);
  const Printer* p = Find(printer);
  if (p == nullptr) return std::nullopt;
  return p->paper;
}

SpoolerBackend::Submission HeadlessSpooler::Submit(std::u16string_view printer,
                                                   std::u16string_view title,
                                                   std::string_view pdf) {
  const std::lock_guard lock(mutex_);
  const Printer* p = Find(printer);
  if (p == nullptr) return {0, u"no such printer"};
  if (!p->acceptsJobs) return {0, u"the printer takes no jobs"};
  if (!p->output.empty()) {
    std::ofstream file(p->output, std::ios::binary | std::ios::trunc);
    file.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    if (!file.flush()) return {0, u"the output file cannot be written"};
  }
  const int id = static_cast<int>(jobs_.size()) + 1;
  jobs_.push_back(Job{id, std::u16string(printer), std::u16string(title), std::string(pdf)});
  return {id, {}};
}

}  // namespace platform
