/*
 * Builds a PDF in memory with cairo: Begin makes a PDF surface whose stream callback appends every
 * written byte to a string the document owns, and a context scaled from device pixels to points.
 * DrawGlyphs shows glyph runs of a PdfFace, a cairo font face over a FreeType face opened from a
 * font file. Finish comes last: it destroys the context the other calls draw with and hands out
 * the bytes.
 */
#include "engine/platform/print/PdfDocument.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <new>

namespace platform::print {

namespace {

// The FreeType library and face behind a cairo font face. Cairo may hold
// the font face after the device context is gone (a finished surface keeps
// its fonts until it is destroyed), so the face is freed by cairo, when it
// lets go of the font face last.
struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face goes before the library that made it.
  ~FreeTypeFace() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

// Only the key's address matters to cairo; it marks the user data slot that holds the face.
const cairo_user_data_key_t kFreeTypeFaceKey{};

void DestroyFreeTypeFace(void* data) { delete static_cast<FreeTypeFace*>(data); }

// Cairo passes each piece of output here with the document's string as closure; a failed append
// reports NO_MEMORY, which leaves the surface in error so Finish returns nothing.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::unique_ptr<PdfFace> PdfFace::Open(const std::string& file, const std::string& family) {
  auto owner = std::make_unique<FreeTypeFace>();
  if (FT_Init_FreeType(&owner->library) != 0) return nullptr;
  // A collection holds several faces; take the one the font service chose.
  FT_Long faces = 1;
  // `faces` starts at 1 and takes the count from each opened face, so the first face whose family
  // matches is kept, or else the last: of three faces with no match, index 2.
  for (FT_Long index = 0; index < faces; ++index) {
    FT_Face face = nullptr;
    if (FT_New_Face(owner->library, file.c_str(), index, &face) != 0) return nullptr;
    faces = face->num_faces;
    const bool named = face->family_name != nullptr && family == face->family_name;
    if (named || index + 1 >= faces) {
      owner->face = face;
      break;
    }
    FT_Done_Face(face);
  }
  if (owner->face == nullptr) return nullptr;
  // Chosen so that GlyphIndex looks up Unicode code points.
  FT_Select_Charmap(owner->face, FT_ENCODING_UNICODE);

  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(owner->face, FT_LOAD_NO_HINTING);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return nullptr;
  }
  // If attaching fails, destroying the font face leaves owner holding the FreeType objects, which
  // it frees on return; once attached, DestroyFreeTypeFace frees them when cairo drops the font
  // face's last reference.
  FreeTypeFace* held = owner.get();
  if (cairo_font_face_set_user_data(face, &kFreeTypeFaceKey, held, DestroyFreeTypeFace) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return nullptr;
  }
  owner.release();  // cairo frees it now
  return std::make_unique<PdfFace>(Key{}, face, held->face);
}

PdfFace::PdfFace(Key, cairo_font_face_t* face, void* ftFace) : face_(face), ftFace_(ftFace) {}

PdfFace::~PdfFace() { cairo_font_face_destroy(face_); }

uint32_t PdfFace::GlyphIndex(char32_t ch) const {
  return FT_Get_Char_Index(static_cast<FT_Face>(ftFace_), ch);
}

std::unique_ptr<PdfDocument> PdfDocument::Begin(double widthPoints, double heightPoints,
                                                int32_t dotsPerInch, int32_t offsetX,
                                                int32_t offsetY, std::string_view title) {
  // On the heap so the address handed to cairo as the closure stays put however the document is
  // held.
  auto bytes = std::make_unique<std::string>();
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(Collect, bytes.get(), widthPoints, heightPoints);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  const std::string titleText(title);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, titleText.c_str());
  auto document = std::make_unique<PdfDocument>(Key{}, surface, std::move(bytes));
  cairo_t* cr = document->cairo_;
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Device pixels to points: at 300 dpi a pixel is 0.24 points, so 2550 pixels span 612. The
  // translation follows the scale, so the offsets are in pixels.
  cairo_scale(cr, 72.0 / dotsPerInch, 72.0 / dotsPerInch);
  cairo_translate(cr, offsetX, offsetY);
  cairo_set_source_rgb(cr, 0, 0, 0);
  return document;
}

PdfDocument::PdfDocument(Key, cairo_surface_t* surface, std::unique_ptr<std::string> bytes)
    : surface_(surface), cairo_(cairo_create(surface)), bytes_(std::move(bytes)) {}

PdfDocument::~PdfDocument() {
  // Destroying an unfinished surface still writes its end into bytes_,
  // which lives until after this body.
  if (cairo_ != nullptr) cairo_destroy(cairo_);
  cairo_surface_destroy(surface_);
}

void PdfDocument::DrawGlyphs(const PdfFace& face, double emSize, double baseline,
                             const std::vector<PlacedGlyph>& glyphs) {
  if (glyphs.empty()) return;
  std::string utf8;
  std::vector<cairo_glyph_t> placed;
  std::vector<cairo_text_cluster_t> clusters;
  placed.reserve(glyphs.size());
  clusters.reserve(glyphs.size());
  // Each glyph is one cluster tying its text's UTF-8 bytes to it, so the PDF keeps the text: "é"
  // adds 2 bytes and a cluster {2, 1}.
  for (const PlacedGlyph& glyph : glyphs) {
    placed.push_back(cairo_glyph_t{glyph.index, glyph.x, baseline});
    clusters.push_back(cairo_text_cluster_t{static_cast<int>(glyph.text.size()), 1});
    utf8 += glyph.text;
  }
  cairo_set_font_face(cairo_, face.CairoFace());
  cairo_set_font_size(cairo_, emSize);
  cairo_show_text_glyphs(cairo_, utf8.data(), static_cast<int>(utf8.size()), placed.data(),
                         static_cast<int>(placed.size()), clusters.data(),
                         static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
}

void PdfDocument::ShowPage() { cairo_show_page(cairo_); }

std::optional<std::string> PdfDocument::Finish() {
  // The status is read before the context goes; finishing then flushes the rest through Collect,
  // and any write error shows in the surface's status.
  const bool drawn = cairo_status(cairo_) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cairo_);
  cairo_ = nullptr;
  cairo_surface_finish(surface_);
  if (!drawn || cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return std::move(*bytes_);
}

}  // namespace platform::print
