/*
 * Measures and draws text for one printer and carries a document from StartDocW to the spooler.
 * Widths come from the Font and are cached per UTF-16 code unit in advances_, and TextOutW places
 * each glyph at that same cached advance, so drawn and measured widths agree. StartDocW opens a
 * PdfDocument, StartPage and EndPage toggle pageOpen_ inside it, and EndDoc finishes the PDF and
 * submits it as one job. If the calling thread's stop was requested meanwhile, EndDoc cancels that
 * job again; otherwise it records the job in the thread's SpooledJobs.
 */
#include "engine/platform/print/PrinterDC.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/fonts/Font.h"
#include "engine/platform/print/PdfDocument.h"
#include "engine/platform/print/Spooler.h"
#include "engine/platform/text/Cp1251.h"
#include "engine/platform/text/Utf.h"

namespace platform {

namespace {

// std::lround rounds halves away from zero, so 209.5 becomes 210.
int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// Each problem becomes one debug line with a shared prefix; callers only see SP_ERROR.
void Report(std::u16string_view line) {
  platform::OutputDebugStringW(u"Printing: " + std::u16string(line));
}

}  // namespace

PrinterDC::PrinterDC(Key, std::u16string device, std::shared_ptr<SpoolerBackend> spooler,
                     const Geometry& geometry, std::unique_ptr<Font> font,
                     std::unique_ptr<print::PdfFace> face)
    : device_(std::move(device)),
      spooler_(std::move(spooler)),
      geometry_(geometry),
      font_(std::move(font)),
      face_(std::move(face)) {}

PrinterDC::~PrinterDC() = default;

int PrinterDC::GetDeviceCaps(int index) const {
  const Geometry& g = geometry_;
  switch (index) {
    case HORZSIZE:
      // Millimetres come from dots: 2480 printable dots at 300 dpi give 2480 × 25.4 / 300 ≈
      // 209.97, which rounds to 210.
      return Round(g.printableWidth * 25.4 / g.dotsPerInch);
    case VERTSIZE:
      return Round(g.printableHeight * 25.4 / g.dotsPerInch);
    case HORZRES:
      return g.printableWidth;
    case VERTRES:
      return g.printableHeight;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return g.dotsPerInch;
    case PHYSICALWIDTH:
      return g.paperWidth;
    case PHYSICALHEIGHT:
      return g.paperHeight;
    case PHYSICALOFFSETX:
      return g.offsetX;
    case PHYSICALOFFSETY:
      return g.offsetY;
    default:
      return 0;
  }
}

bool PrinterDC::GetTextMetricsW(TextMetrics* metrics) const {
  if (metrics == nullptr) return false;
  *metrics = font_->Metrics();
  return true;
}

// The advance is computed on a unit's first request as A + B + C, e.g. 2 + 20 + 1 = 23 dots; a
// unit the font gives no ABC widths for is cached as 0 and moves the pen by nothing. The returned
// reference stays valid, since unordered_map elements do not move when later units are inserted.
const int32_t& PrinterDC::Advance(char16_t unit) const {
  auto [it, added] = advances_.try_emplace(unit, 0);
  if (added) {
    if (const std::optional<AbcWidths> abc = font_->CharAbcWidths(unit)) {
      it->second = abc->abcA + static_cast<int32_t>(abc->abcB) + abc->abcC;
    }
  }
  return it->second;
}

bool PrinterDC::GetTextExtentPoint32W(std::u16string_view text, SIZE* size) const {
  if (size == nullptr) return false;
  int32_t width = 0;
  // Each code unit is looked up on its own, so the two halves of a surrogate pair add two cached
  // advances.
  for (const char16_t unit : text) width += Advance(unit);
  *size = SIZE{width, font_->Metrics().tmHeight};
  return true;
}

bool PrinterDC::GetTextExtentPoint32A(std::string_view text, SIZE* size) const {
  return GetTextExtentPoint32W(FromCp1251(text), size);
}

bool PrinterDC::TextOutW(int32_t x, int32_t y, std::u16string_view text) {
  if (!pageOpen_) return false;
  // One glyph per code unit, as the font service measures them, so that
  // what is drawn is exactly as wide as GetTextExtentPoint32W says.
  std::vector<print::PlacedGlyph> glyphs;
  glyphs.reserve(text.size());
  // The pen starts at x and steps by the cached advance: x = 100 with advances 23 and 15 puts
  // glyphs at 100 and 123.
  double pen = x;
  for (const char16_t unit : text) {
    glyphs.push_back(print::PlacedGlyph{face_->GlyphIndex(unit), pen,
                                        Utf16ToUtf8(std::u16string_view(&unit, 1))});
    pen += Advance(unit);
  }
  // y is the top of the text cell; adding the ascent gives the baseline, e.g. y = 200 with ascent
  // 45 draws on 245.
  document_->DrawGlyphs(*face_, geometry_.fontEm, y + font_->Metrics().tmAscent, glyphs);
  return true;
}

bool PrinterDC::TextOutA(int32_t x, int32_t y, std::string_view text) {
  return TextOutW(x, y, FromCp1251(text));
}

int PrinterDC::StartDocW(const DocInfo& info) {
  // One counter shared by every device context in the process, atomic because tasks run on
  // separate threads; the first document gets 1.
  static std::atomic<int> documents{0};
  if (document_ != nullptr) return SP_ERROR;
  const Geometry& g = geometry_;
  document_ = print::PdfDocument::Begin(g.widthPoints, g.heightPoints, g.dotsPerInch, g.offsetX,
                                        g.offsetY, Utf16ToUtf8(info.docName));
  // A failed Begin leaves document_ null, so the context can still take another StartDocW.
  if (document_ == nullptr) {
    Report(u"cannot start a document for " + device_);
    return SP_ERROR;
  }
  documentName_ = info.docName;
  pageOpen_ = false;
  return ++documents;
}

int PrinterDC::StartPage() {
  if (document_ == nullptr || pageOpen_) return SP_ERROR;
  pageOpen_ = true;
  return 1;
}

int PrinterDC::EndPage() {
  if (!pageOpen_) return SP_ERROR;
  document_->ShowPage();
  pageOpen_ = false;
  return 1;
}

int PrinterDC::EndDoc() {
  if (document_ == nullptr) return SP_ERROR;
  // A page still open is closed here, so it is kept even without its EndPage.
  if (pageOpen_) EndPage();
  const std::optional<std::string> pdf = document_->Finish();
  // The document is dropped before spooling, so every return below leaves the context ready for a
  // new StartDocW.
  document_.reset();
  if (!pdf) {
    Report(u"\"" + documentName_ + u"\" could not be drawn for " + device_);
    return SP_ERROR;
  }
  const SpoolerBackend::Submission job = spooler_->Submit(device_, documentName_, *pdf);
  // The backend reports refusal as a job id of 0 or less, with its reason in problem.
  if (job.jobId <= 0) {
    Report(u"\"" + documentName_ + u"\" was not printed on " + device_ + u": " + job.problem);
    return SP_ERROR;
  }
  if (CurrentSpoolerStop().stop_requested()) {
    // The spooler's answer came after the caller gave up waiting (the
    // pupil was told the printer does not answer, and may press Print
    // again): a job kept now would print twice.
    const bool cancelled = spooler_->Cancel(device_, job.jobId);
    Report(u"\"" + documentName_ + u"\" was taken by " + device_ + u" after the call was given up; " +
           (cancelled ? u"the job was cancelled" : u"the job could not be cancelled"));
    return SP_ERROR;
  }
  // Jobs are recorded only on a thread whose ScopedSpoolerStop named a SpooledJobs; elsewhere the
  // id is just returned.
  if (SpooledJobs* jobs = CurrentSpooledJobs()) jobs->Record({spooler_, device_, job.jobId});
  return job.jobId;
}

}  // namespace platform
