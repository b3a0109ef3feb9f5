#pragma once
// Reading back what a printed PDF shows, through poppler's command-line
// tools: the text as a person reads it off the page, and where each word
// stands on the sheet.

#include <filesystem>
#include <string>
#include <vector>

namespace testprint {

struct Word {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the sheet's top-left
  std::string text;
};

struct PdfPage {
  double width = 0, height = 0;  // points
  std::vector<Word> words;
};

// Every page with its words, in reading order. Empty when the file is not
// a PDF that poppler can read.
std::vector<PdfPage> ReadWords(const std::filesystem::path& pdf);

// The lines of each page as `pdftotext -layout` lays them out, trailing
// spaces cut.
std::vector<std::vector<std::string>> LayoutLines(const std::filesystem::path& pdf);

// The document's title as `pdfinfo` reports it.
std::string PdfTitle(const std::filesystem::path& pdf);

}  // namespace testprint
