#pragma once
// The drawing side of a printer device context: pages drawn with cairo into
// one PDF document held in memory, and the face its text is drawn in.
// Internal to the printing service.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _cairo;
struct _cairo_surface;
struct _cairo_font_face;

namespace platform::print {

// The font file the device context's font came from, opened once more for
// cairo, which embeds the glyphs it draws in the document.
class PdfFace {
  struct Key {};

 public:
  // The face named `family` inside `file` (the first face when none has
  // that name). Null when the file cannot be opened.
  static std::unique_ptr<PdfFace> Open(const std::string& file, const std::string& family);
  PdfFace(Key, _cairo_font_face* face, void* ftFace);
  ~PdfFace();
  PdfFace(const PdfFace&) = delete;
  PdfFace& operator=(const PdfFace&) = delete;

  // The glyph of a character; 0, the face's default glyph, when it has none.
  uint32_t GlyphIndex(char32_t ch) const;
  _cairo_font_face* CairoFace() const { return face_; }

 private:
  _cairo_font_face* face_;  // holds the FreeType face and library
  void* ftFace_;
};

// One glyph placed on the page, in device units; `text` is the UTF-8 of
// what it shows, so the PDF's text can be read and searched.
struct PlacedGlyph {
  uint32_t index = 0;
  double x = 0;
  std::string text;
};

class PdfDocument {
  struct Key {};

 public:
  // A document of sheets `widthPoints` x `heightPoints`, drawn in device
  // units of `dotsPerInch` whose origin lies `offsetX`, `offsetY` units from
  // the sheet's top-left corner. Null when cairo cannot start one.
  static std::unique_ptr<PdfDocument> Begin(double widthPoints, double heightPoints,
                                            int32_t dotsPerInch, int32_t offsetX, int32_t offsetY,
                                            std::string_view title);
  PdfDocument(Key, _cairo_surface* surface, std::unique_ptr<std::string> bytes);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Glyphs of `face` at `emSize` device units, on the baseline `baseline`.
  void DrawGlyphs(const PdfFace& face, double emSize, double baseline,
                  const std::vector<PlacedGlyph>& glyphs);
  // Ends the page drawn so far; the next drawing goes on a new sheet.
  void ShowPage();
  // The whole document, or nothing when cairo failed on the way.
  std::optional<std::string> Finish();

 private:
  _cairo_surface* surface_;
  _cairo* cairo_;
  // Where cairo's output collects; its address is given to cairo.
  std::unique_ptr<std::string> bytes_;
};

}  // namespace platform::print
