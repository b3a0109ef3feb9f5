#include "engine/platform/print/cups/CupsSpooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/text/Utf.h"

namespace platform::print {

namespace {

// A scheduler's state of a queue that is stopped (IPP printer-state 5).
constexpr std::u16string_view kStopped = u"5";
// The document goes to the server in pieces of this size.
constexpr size_t kPiece = 64 * 1024;

const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// libcups keeps its settings per thread; the password callback has to be
// set on the thread that asks, before it asks.
void Prepare() { cupsSetPasswordCB2(NoPassword, nullptr); }

std::u16string LastError() { return Utf8ToUtf16(cupsLastErrorString()); }

// The server's queues, freed on the way out.
class Destinations {
 public:
  Destinations() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &list_); }
  ~Destinations() { cupsFreeDests(count_, list_); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  int Count() const { return count_; }
  cups_dest_t& operator[](int i) const { return list_[i]; }
  cups_dest_t* Find(const std::string& name) const {
    return cupsGetDest(name.c_str(), nullptr, count_, list_);
  }

 private:
  cups_dest_t* list_ = nullptr;
  int count_ = 0;
};

std::u16string Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? Utf8ToUtf16(value) : std::u16string();
}

class DestinationInfo {
 public:
  explicit DestinationInfo(cups_dest_t* dest)
      : dest_(dest), info_(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {}
  ~DestinationInfo() { cupsFreeDestInfo(info_); }
  DestinationInfo(const DestinationInfo&) = delete;
  DestinationInfo& operator=(const DestinationInfo&) = delete;

  bool Known() const { return info_ != nullptr; }

  // The default sheet. The name of the default medium is asked first:
  // cupsGetDestMediaDefault has been seen to answer Letter for a queue
  // whose default is A4.
  bool DefaultMedium(cups_size_t* size) const {
    ipp_attribute_t* media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest_, info_, "media");
    const char* name = media != nullptr ? ippGetString(media, 0, nullptr) : nullptr;
    if (name != nullptr && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest_, info_, name,
                                                  CUPS_MEDIA_FLAGS_DEFAULT, size) != 0) {
      return true;
    }
    return cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT,
                                   size) != 0;
  }

  // Dots per inch down the page, or 0 when the queue does not say.
  int32_t DefaultResolution() const {
    ipp_attribute_t* resolution =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest_, info_, "printer-resolution");
    if (resolution == nullptr || ippGetValueTag(resolution) != IPP_TAG_RESOLUTION) return 0;
    int down = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    ippGetResolution(resolution, 0, &down, &units);
    if (units == IPP_RES_PER_CM) return static_cast<int32_t>(std::lround(down * 2.54));
    return down;
  }

 private:
  cups_dest_t* dest_;
  cups_dinfo_t* info_;
};

}  // namespace

std::vector<PrinterInfo2> CupsSpooler::Printers() {
  Prepare();
  const Destinations dests;
  std::vector<PrinterInfo2> printers;
  for (int i = 0; i < dests.Count(); ++i) {
    const cups_dest_t& dest = dests[i];
    // An instance is a set of saved options on a queue, not a printer.
    if (dest.instance != nullptr) continue;
    PrinterInfo2& printer = printers.emplace_back();
    printer.printerName = Utf8ToUtf16(dest.name);
    printer.driverName = Option(dest, "printer-make-and-model");
    printer.comment = Option(dest, "printer-info");
    printer.location = Option(dest, "printer-location");
    if (dest.is_default) printer.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
    if (Option(dest, "printer-state") == kStopped) printer.status |= PRINTER_STATUS_PAUSED;
  }
  return printers;
}

std::optional<PaperSetup> CupsSpooler::DefaultPaper(std::u16string_view printer) {
  Prepare();
  const Destinations dests;
  cups_dest_t* dest = dests.Find(Utf16ToUtf8(printer));
  if (dest == nullptr) return std::nullopt;
  PaperSetup paper;
  const DestinationInfo info(dest);
  if (!info.Known()) return paper;
  cups_size_t size{};
  if (info.DefaultMedium(&size)) {
    paper.width = size.width;
    paper.length = size.length;
    paper.leftMargin = size.left;
    paper.rightMargin = size.right;
    paper.topMargin = size.top;
    paper.bottomMargin = size.bottom;
  }
  paper.dotsPerInch = info.DefaultResolution();
  return paper;
}

SpoolerBackend::Submission CupsSpooler::Submit(std::u16string_view printer,
                                               std::u16string_view title, std::string_view pdf) {
  Prepare();
  const std::string name = Utf16ToUtf8(printer);
  const std::string titleText = Utf16ToUtf8(title);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), titleText.c_str(), 0, nullptr);
  if (job <= 0) return {0, LastError()};

  // A job the server holds only part of is cancelled, so that no half
  // document waits in the queue.
  const auto abandon = [&](std::u16string problem) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 1);
    return Submission{0, std::move(problem)};
  };
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, titleText.c_str(), CUPS_FORMAT_PDF,
                        1) != HTTP_STATUS_CONTINUE) {
    return abandon(LastError());
  }
  for (size_t at = 0; at < pdf.size(); at += kPiece) {
    const size_t length = std::min(kPiece, pdf.size() - at);
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data() + at, length) != HTTP_STATUS_CONTINUE) {
      const std::u16string problem = LastError();
      cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str());  // reads the server's answer
      return abandon(problem);
    }
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str()) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
    return abandon(LastError());
  }
  return {job, {}};
}

}  // namespace platform::print
