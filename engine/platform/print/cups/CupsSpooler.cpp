#include "engine/platform/print/cups/CupsSpooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <stop_token>
#include <string>

#include "engine/platform/text/Utf.h"

namespace platform::print {

namespace {

// A scheduler's state of a queue that is stopped (IPP printer-state 5).
constexpr std::u16string_view kStopped = u"5";
// The document goes to the server in pieces of this size.
constexpr size_t kPiece = 64 * 1024;

// How long a connection to the server may take to open, and how long one
// request may wait for the server's answer, before the call gives up.
constexpr int kConnectMs = 5000;
constexpr auto kAnswerLimit = std::chrono::seconds(20);
// How often a wait for the server looks whether it should give up.
constexpr double kWaitSliceSeconds = 0.1;
// The limits of the one request made after the caller gave up: cancelling
// a job nobody waits for. Short, since they may hold the program's end.
constexpr int kCancelConnectMs = 2000;
constexpr auto kCancelAnswerLimit = std::chrono::seconds(3);

const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

std::u16string LastError() { return Utf8ToUtf16(cupsLastErrorString()); }

// One connection to the print server for one call of the backend, on the
// calling thread. Every wait in it is bounded: opening it by kConnectMs,
// each answer by kAnswerLimit, and all of them by the thread's spooler
// stop, which ends a wait within kWaitSliceSeconds. Without a connection
// (no server, or the stop came first) the calls below fail as libcups
// does when the server is not there.
class Connection {
 public:
  // A connection that the calling thread's spooler stop ends.
  Connection() : Connection(CurrentSpoolerStop(), kConnectMs, kAnswerLimit) {}
  // A connection with limits of its own that `stop` ends (a default token:
  // nothing but the limits).
  Connection(std::stop_token stop, int connectMs, std::chrono::seconds answerLimit)
      : stop_(std::move(stop)), answerLimit_(answerLimit), onStop_(stop_, [this] { Cancel(); }) {
    // libcups keeps its settings per thread and reads the environment once
    // per thread: the server named now, not the one of an earlier call,
    // and never a password prompt on a terminal.
    cupsSetServer(nullptr);
    cupsSetPasswordCB2(NoPassword, nullptr);
    if (stop_.stop_requested()) return;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         connectMs, &cancel_);
    if (http_ != nullptr) httpSetTimeout(http_, kWaitSliceSeconds, &Connection::KeepWaiting, this);
  }
  ~Connection() {
    if (http_ != nullptr) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Open() const { return http_ != nullptr; }
  bool Stopped() const { return stop_.stop_requested(); }
  http_t* Get() const { return http_; }
  // A new wait for an answer starts now.
  void Restart() { waitingSince_ = std::chrono::steady_clock::now(); }

 private:
  // libcups reads the flag it is given as a plain int while it connects.
  void Cancel() { std::atomic_ref<int>(cancel_).store(1); }

  // libcups asks this after each slice of a wait: nonzero to go on.
  static int KeepWaiting(http_t*, void* data) {
    const auto* self = static_cast<const Connection*>(data);
    if (self->stop_.stop_requested()) return 0;
    return std::chrono::steady_clock::now() - self->waitingSince_ < self->answerLimit_ ? 1 : 0;
  }

  std::stop_token stop_;
  std::chrono::seconds answerLimit_;
  alignas(std::atomic_ref<int>::required_alignment) int cancel_ = 0;
  std::stop_callback<std::function<void()>> onStop_;
  http_t* http_ = nullptr;
  std::chrono::steady_clock::time_point waitingSince_ = std::chrono::steady_clock::now();
};

// The server's queues, freed on the way out.
class Destinations {
 public:
  explicit Destinations(const Connection& connection) {
    if (connection.Open()) count_ = cupsGetDests2(connection.Get(), &list_);
  }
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
  DestinationInfo(http_t* http, cups_dest_t* dest)
      : http_(http), dest_(dest), info_(cupsCopyDestInfo(http, dest)) {}
  ~DestinationInfo() { cupsFreeDestInfo(info_); }
  DestinationInfo(const DestinationInfo&) = delete;
  DestinationInfo& operator=(const DestinationInfo&) = delete;

  bool Known() const { return info_ != nullptr; }

  // The default sheet. The name of the default medium is asked first:
  // cupsGetDestMediaDefault has been seen to answer Letter for a queue
  // whose default is A4.
  bool DefaultMedium(cups_size_t* size) const {
    ipp_attribute_t* media = cupsFindDestDefault(http_, dest_, info_, "media");
    const char* name = media != nullptr ? ippGetString(media, 0, nullptr) : nullptr;
    if (name != nullptr && cupsGetDestMediaByName(http_, dest_, info_, name,
                                                  CUPS_MEDIA_FLAGS_DEFAULT, size) != 0) {
      return true;
    }
    return cupsGetDestMediaDefault(http_, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT,
                                   size) != 0;
  }

  // Dots per inch down the page, or 0 when the queue does not say.
  int32_t DefaultResolution() const {
    ipp_attribute_t* resolution =
        cupsFindDestDefault(http_, dest_, info_, "printer-resolution");
    if (resolution == nullptr || ippGetValueTag(resolution) != IPP_TAG_RESOLUTION) return 0;
    int down = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    ippGetResolution(resolution, 0, &down, &units);
    if (units == IPP_RES_PER_CM) return static_cast<int32_t>(std::lround(down * 2.54));
    return down;
  }

 private:
  http_t* http_;
  cups_dest_t* dest_;
  cups_dinfo_t* info_;
};

}  // namespace

std::vector<PrinterInfo2> CupsSpooler::Printers() {
  const Connection connection;
  const Destinations dests(connection);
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
  Connection connection;
  const Destinations dests(connection);
  cups_dest_t* dest = dests.Find(Utf16ToUtf8(printer));
  if (dest == nullptr) return std::nullopt;
  PaperSetup paper;
  connection.Restart();
  const DestinationInfo info(connection.Get(), dest);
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
  Connection connection;
  if (!connection.Open()) return {0, LastError()};
  http_t* http = connection.Get();
  const std::string name = Utf16ToUtf8(printer);
  const std::string titleText = Utf16ToUtf8(title);
  const int job = cupsCreateJob(http, name.c_str(), titleText.c_str(), 0, nullptr);
  if (job <= 0) return {0, LastError()};

  // A job the server holds only part of is cancelled, so that no half
  // document waits in the queue. When the call was stopped while the
  // server had the job, it may have the whole document and print it
  // later, beside the job sent again: it is cancelled over a connection
  // of its own, which the stop does not end.
  const auto abandon = [&](std::u16string problem) {
    if (connection.Stopped()) {
      Cancel(printer, job);
    } else {
      connection.Restart();
      cupsCancelJob2(http, name.c_str(), job, 1);
    }
    return Submission{0, std::move(problem)};
  };
  connection.Restart();
  if (cupsStartDocument(http, name.c_str(), job, titleText.c_str(), CUPS_FORMAT_PDF,
                        1) != HTTP_STATUS_CONTINUE) {
    return abandon(LastError());
  }
  for (size_t at = 0; at < pdf.size(); at += kPiece) {
    const size_t length = std::min(kPiece, pdf.size() - at);
    connection.Restart();
    if (cupsWriteRequestData(http, pdf.data() + at, length) != HTTP_STATUS_CONTINUE) {
      const std::u16string problem = LastError();
      cupsFinishDocument(http, name.c_str());  // reads the server's answer
      return abandon(problem);
    }
  }
  connection.Restart();
  if (cupsFinishDocument(http, name.c_str()) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
    return abandon(LastError());
  }
  return {job, {}};
}

bool CupsSpooler::Cancel(std::u16string_view printer, int jobId) {
  const Connection connection(std::stop_token(), kCancelConnectMs, kCancelAnswerLimit);
  if (!connection.Open()) return false;
  // Not purged: the queue's history shows the job as cancelled.
  return cupsCancelJob2(connection.Get(), Utf16ToUtf8(printer).c_str(), jobId, 0) == IPP_STATUS_OK;
}

}  // namespace platform::print
