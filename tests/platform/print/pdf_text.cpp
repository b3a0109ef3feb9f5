/*
 * Runs poppler's pdftotext and pdfinfo on a PDF through a shell pipe and parses what they print.
 * Output gathers a command's whole standard output, and Quoted puts the path in single quotes for
 * the shell. ReadWords parses the page and word lines of `pdftotext -bbox`, with Unescaped turning
 * their XML entities back into characters. LayoutLines splits `-layout` text at form feeds, and
 * PdfTitle takes the Title line of pdfinfo.
 */
#include "tests/platform/print/pdf_text.h"

#include <cstdio>
#include <regex>
#include <sstream>

namespace testprint {

namespace {

// What the command writes on its standard output.
std::string Output(const std::string& command) {
  std::string text;
  // A command that cannot be started leaves the text empty, so each reader then returns nothing.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string Unescaped(std::string text) {
  // &amp; comes last so a doubly escaped entity is undone only once: "&amp;lt;" holds no "&lt;",
  // and the last pass makes it "&lt;", not "<".
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::char_traits<char>::length(entity), plain);
  }
  return text;
}

}  // namespace

std::vector<PdfPage> ReadWords(const std::filesystem::path& pdf) {
  static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">(.*)</word>)re");
  std::vector<PdfPage> pages;
  std::istringstream lines(Output("pdftotext -bbox " + Quoted(pdf) + " - 2>/dev/null"));
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, page)) {
      pages.push_back(PdfPage{std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty() && std::regex_search(line, m, word)) {
      pages.back().words.push_back(Word{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                                        std::stod(m[4]), Unescaped(m[5])});
    }
  }
  return pages;
}

std::vector<std::vector<std::string>> LayoutLines(const std::filesystem::path& pdf) {
  const std::string text = Output("pdftotext -layout " + Quoted(pdf) + " - 2>/dev/null");
  std::vector<std::vector<std::string>> pages;
  // pdftotext ends every page, a blank one too, with a form feed.
  for (size_t start = 0, end = text.find('\f'); end != std::string::npos;
       start = end + 1, end = text.find('\f', start)) {
    std::vector<std::string>& lines = pages.emplace_back();
    std::istringstream in(text.substr(start, end - start));
    for (std::string line; std::getline(in, line);) {
      // On a line of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
      // whole line is erased and kept as an empty string.
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
  }
  return pages;
}

std::string PdfTitle(const std::filesystem::path& pdf) {
  static const std::regex title(R"re(^Title:\s*(.*)$)re");
  std::istringstream lines(Output("pdfinfo " + Quoted(pdf) + " 2>/dev/null"));
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, title)) return m[1];
  }
  return {};
}

}  // namespace testprint
