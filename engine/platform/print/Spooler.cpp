/*
 * Chooses the spooler backend, turns a printer's paper into device-context geometry, and keeps the
 * per-thread stop tokens and job records. The backend sits behind a mutex and becomes a
 * CupsSpooler on first use; each call fetches it afresh, while a device context keeps the
 * shared_ptr it was made with. CreateDCW asks the backend for the paper, sanitises it in
 * GeometryOf, then opens Liberation Sans at the geometry's em height and a PdfFace from the same
 * file. ScopedSpoolerStop fills two thread_local slots that PrinterDC::EndDoc reads through
 * CurrentSpoolerStop and CurrentSpooledJobs.
 */
#include "engine/platform/print/Spooler.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/fonts/FontLibrary.h"
#include "engine/platform/print/PdfDocument.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/cups/CupsSpooler.h"

namespace platform {

namespace {

// What a printer that does not say prints at.
constexpr int32_t kDefaultDotsPerInch = 300;
// Resolutions outside this range are taken for a server's mistake.
constexpr int32_t kLeastDotsPerInch = 72;
constexpr int32_t kMostDotsPerInch = 4800;
// No sheet is longer than ten metres (in hundredths of a millimetre).
constexpr int32_t kLongestSheet = 1'000'000;
// The printer's default font is 12 points high.
constexpr int32_t kFontPoints = 12;

// The installed backend, read by the threads that print and replaced by
// the program (or a test) on its own thread.
struct Installed {
  // Guards only the pointer: callers copy the shared_ptr under it and use the copy unlocked, so a
  // slow server never holds the lock.
  std::mutex mutex;
  std::shared_ptr<SpoolerBackend> backend;
};
Installed& InstalledBackend() {
  // A function-local static, initialised once even when several threads call this first.
  static Installed installed;
  return installed;
}

// A default stop_token has no state, so stop_requested() is false on a thread without a scope.
thread_local std::stop_token threadStop;
thread_local std::shared_ptr<SpooledJobs> threadJobs;

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // Only ASCII letters fold: adding 32 maps 'A'..'Z' onto 'a'..'z'. The two-range std::equal is
  // false for differing lengths.
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// The paper as the device context lays it out, with what makes no sense
// replaced: an impossible sheet by A4, margins that leave nothing to print
// on by none, an unlikely resolution by the default one.
PrinterDC::Geometry GeometryOf(PaperSetup paper) {
  const PaperSetup a4;
  // Either bad dimension replaces both, so a good width is never paired with an A4 length.
  if (paper.width <= 0 || paper.length <= 0 || paper.width > kLongestSheet ||
      paper.length > kLongestSheet) {
    paper.width = a4.width;
    paper.length = a4.length;
  }
  const auto valid = [](int32_t m) { return m >= 0 && m <= kLongestSheet; };
  // Each margin is bounded by kLongestSheet before summing, which keeps the sum within int32_t.
  // Margins reset in pairs per axis: 21000 wide with left 11000 and right 10000 sums to 21000,
  // leaving nothing, so both become 0.
  if (!valid(paper.leftMargin) || !valid(paper.rightMargin) ||
      paper.leftMargin + paper.rightMargin >= paper.width) {
    paper.leftMargin = paper.rightMargin = 0;
  }
  if (!valid(paper.topMargin) || !valid(paper.bottomMargin) ||
      paper.topMargin + paper.bottomMargin >= paper.length) {
    paper.topMargin = paper.bottomMargin = 0;
  }
  // 600 is kept; 0, meaning unsaid, or 9600 become 300.
  const int32_t dpi =
      paper.dotsPerInch >= kLeastDotsPerInch && paper.dotsPerInch <= kMostDotsPerInch
          ? paper.dotsPerInch
          : kDefaultDotsPerInch;
  // An inch is 2540 hundredths of a millimetre: A4 at 300 dpi is 21000 → 2480.3 → 2480 and 29700 →
  // 3508 dots.
  const auto dots = [dpi](int32_t hundredthsOfMm) {
    return static_cast<int32_t>(std::lround(hundredthsOfMm * static_cast<double>(dpi) / 2540.0));
  };

  PrinterDC::Geometry g;
  g.dotsPerInch = dpi;
  g.paperWidth = dots(paper.width);
  g.paperHeight = dots(paper.length);
  g.offsetX = dots(paper.leftMargin);
  g.offsetY = dots(paper.topMargin);
  // Each length is rounded on its own; std::max keeps at least one printable dot.
  g.printableWidth = std::max(1, g.paperWidth - g.offsetX - dots(paper.rightMargin));
  g.printableHeight = std::max(1, g.paperHeight - g.offsetY - dots(paper.bottomMargin));
  // A point is 1/72 inch, so A4 is 595.28 × 841.89 points whatever the resolution.
  g.widthPoints = paper.width * 72.0 / 2540.0;
  g.heightPoints = paper.length * 72.0 / 2540.0;
  // 12 points at 300 dpi are 12 × 300 / 72 = 50 dots.
  g.fontEm = static_cast<int32_t>(std::lround(kFontPoints * dpi / 72.0));
  return g;
}

}  // namespace

void SpooledJobs::Record(Job job) {
  const std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
}

void SpooledJobs::HandOver() {
  {
    const std::lock_guard lock(mutex_);
    // taken_ is set under the mutex that the waiter's predicate reads it under, so a hand-over
    // before the wait begins is not missed.
    taken_ = true;
  }
  handedOver_.notify_all();
}

std::vector<SpooledJobs::Job> SpooledJobs::AwaitHandOver(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  if (jobs_.empty()) return {};
  // The stop-aware wait returns the predicate's value: true when HandOver came first, so nothing
  // is cancelled; false when stop came first, and the recorded jobs are moved out for cancelling.
  if (handedOver_.wait(lock, stop, [this] { return taken_; })) return {};
  return std::move(jobs_);
}

ScopedSpoolerStop::ScopedSpoolerStop(std::stop_token stop, std::shared_ptr<SpooledJobs> jobs) {
  // Each scope overwrites the slots and its destructor clears them rather than restoring, hence
  // one scope at a time per thread.
  threadStop = std::move(stop);
  threadJobs = std::move(jobs);
}

ScopedSpoolerStop::~ScopedSpoolerStop() {
  threadStop = {};
  threadJobs.reset();
}

const std::stop_token& CurrentSpoolerStop() { return threadStop; }

SpooledJobs* CurrentSpooledJobs() { return threadJobs.get(); }

std::shared_ptr<SpoolerBackend> CurrentSpoolerBackend() {
  Installed& installed = InstalledBackend();
  const std::lock_guard lock(installed.mutex);
  // Creating under the lock gives concurrent first callers one backend; after
  // InstallSpoolerBackend(nullptr) the next call makes a fresh CupsSpooler.
  if (!installed.backend) installed.backend = std::make_shared<print::CupsSpooler>();
  return installed.backend;
}

void InstallSpoolerBackend(std::shared_ptr<SpoolerBackend> backend) {
  Installed& installed = InstalledBackend();
  const std::lock_guard lock(installed.mutex);
  installed.backend = std::move(backend);
}

std::vector<PrinterInfo2> EnumPrintersW(uint32_t flags) {
  // Exact comparison: PRINTER_ENUM_LOCAL together with any other bit also gives an empty list.
  if (flags != PRINTER_ENUM_LOCAL) return {};
  return CurrentSpoolerBackend()->Printers();
}

std::u16string GetProfileStringW(std::u16string_view section, std::u16string_view key,
                                 std::u16string_view defaultValue) {
  if (EqualsIgnoringCase(section, u"windows") && EqualsIgnoringCase(key, u"device")) {
    // The backend is queried on every call, and the first printer flagged default wins.
    for (const PrinterInfo2& printer : CurrentSpoolerBackend()->Printers()) {
      if (printer.attributes & PRINTER_ATTRIBUTE_DEFAULT) {
        return printer.printerName + u",winspool,CUPS:";
      }
    }
  }
  return std::u16string(defaultValue);
}

std::unique_ptr<PrinterDC> CreateDCW(std::u16string_view device) {
  std::shared_ptr<SpoolerBackend> spooler = CurrentSpoolerBackend();
  const std::optional<PaperSetup> paper = spooler->DefaultPaper(device);
  // An unknown printer or no server ends here, before any font is made.
  if (!paper) return nullptr;
  const PrinterDC::Geometry geometry = GeometryOf(*paper);

  const std::unique_ptr<FontLibrary> fonts = FontLibrary::Create();
  FontRequest request;
  request.faceName = u"Liberation Sans";
  request.height = -geometry.fontEm;
  std::unique_ptr<Font> font = fonts ? fonts->CreateFont(request) : nullptr;
  std::unique_ptr<print::PdfFace> face =
      font ? print::PdfFace::Open(font->FilePath(), font->FamilyName()) : nullptr;
  // The font and the face are both needed; a failure of either gives one debug line and null.
  if (!face) {
    OutputDebugStringW(u"Printing: no font to print on " + std::u16string(device));
    return nullptr;
  }
  return std::make_unique<PrinterDC>(PrinterDC::Key{}, std::u16string(device), std::move(spooler),
                                     geometry, std::move(font), std::move(face));
}

// An open document is destroyed with the context without EndDoc, so nothing is submitted.
void DeleteDC(std::unique_ptr<PrinterDC> dc) { dc.reset(); }

}  // namespace platform
