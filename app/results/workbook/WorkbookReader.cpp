#include "app/results/workbook/WorkbookReader.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

#include <new>

#include "app/pieces/DecimalText.h"

namespace results {

namespace {

// Keeps the first fatal error. Without a handler of its own the parser
// would report nothing, and a damaged file would look like a short one.
class FirstError final : public xercesc::ErrorHandler {
 public:
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException& e) override { Keep(e); }
  void fatalError(const xercesc::SAXParseException& e) override { Keep(e); }
  void resetErrors() override { message_.clear(); }

  bool Failed() const { return !message_.empty(); }
  const std::u16string& Message() const { return message_; }

 private:
  void Keep(const xercesc::SAXParseException& e) {
    if (Failed()) return;
    message_ = u"line " + DecimalText(e.getLineNumber()) + u": " + e.getMessage();
  }

  std::u16string message_;
};

ParsedWorkbook ParseCapped(std::string_view bytes, const char16_t* sourceId);

}  // namespace

bool NestsDeeperThan(std::string_view bytes, int maxDepth) {
  int depth = 0;
  std::size_t at = 0;
  const auto skipPast = [&bytes, &at](std::string_view end) {
    const std::size_t found = bytes.find(end, at);
    at = found == std::string_view::npos ? bytes.size() : found + end.size();
  };
  while ((at = bytes.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with("<!--")) {
      skipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>");
    } else if (rest.starts_with("<?")) {
      skipPast("?>");
    } else if (rest.starts_with("<!")) {
      skipPast(">");
    } else if (rest.starts_with("</")) {
      --depth;
      skipPast(">");
    } else {
      // A start tag: to its ">", past quoted values, which may hold one.
      char quote = 0;
      bool selfClosing = false;
      for (++at; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          selfClosing = bytes[at - 1] == '/';
          ++at;
          break;
        }
      }
      if (!selfClosing && ++depth > maxDepth) return true;
    }
  }
  return false;
}

ParsedWorkbook ParseWorkbook(std::string_view bytes, const char16_t* sourceId) {
  if (bytes.size() > kMaxWorkbookBytes) return {nullptr, u"larger than any workbook"};
  if (NestsDeeperThan(bytes, kMaxXmlDepth)) {
    return {nullptr, u"elements nested deeper than any workbook"};
  }
  try {
    return ParseCapped(bytes, sourceId);
  } catch (const std::bad_alloc&) {
    return {nullptr, u"out of memory"};
  }
}

namespace {

ParsedWorkbook ParseCapped(std::string_view bytes, const char16_t* sourceId) {
  xercesc::XercesDOMParser parser;
  FirstError errors;
  parser.setErrorHandler(&errors);
  parser.setLoadExternalDTD(false);
  // With no entity resolver of ours, this leaves every external entity
  // unresolved, which the parser reports as a fatal error.
  parser.setDisableDefaultEntityResolution(true);
  xercesc::SecurityManager limits;
  limits.setEntityExpansionLimit(0);
  parser.setSecurityManager(&limits);

  const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                                          bytes.size(), sourceId);
  try {
    parser.parse(source);
  } catch (const xercesc::XMLException& e) {
    return {nullptr, e.getMessage()};
  } catch (const xercesc::DOMException& e) {
    // The parser builds the document as it reads, and the document refuses
    // some of what a damaged file declares (an XML version other than 1.0
    // or 1.1, for one) by throwing.
    return {nullptr, e.getMessage()};
  } catch (const xercesc::OutOfMemoryException&) {
    return {nullptr, u"out of memory"};
  }
  if (errors.Failed()) return {nullptr, errors.Message()};

  XercesPtr<xercesc::DOMDocument> document(parser.adoptDocument());
  if (document == nullptr) return {nullptr, u"no document"};
  if (document->getDoctype() != nullptr) return {nullptr, u"a document type declaration"};
  const xercesc::DOMElement* root = document->getDocumentElement();
  if (root == nullptr || std::u16string_view(root->getTagName()) != u"Workbook") {
    return {nullptr, u"no Workbook root element"};
  }
  return {std::move(document), {}};
}

}  // namespace

}  // namespace results
