// The manifest's DOM reader natively: libxml2. No network, no DTD loading,
// no entity substitution (a manifest is a plain list of values).
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "base/file.h"
#include "updater/xml_dom.h"

namespace zeva {
namespace {

// libxml2 hands out UTF-8. A null pointer, such as the missing name of some node types, gives
// empty text.
Text FromXml(const xmlChar* text) {
  return text ? Utf8ToUtf16(reinterpret_cast<const char*>(text)) : Text();
}

class LibXmlNode : public XmlDomNode {
 public:
  explicit LibXmlNode(xmlNodePtr node) : node_(node) {}

  // Text, CDATA and comment nodes get the DOM's names, so callers see the same names from either
  // reader.
  Text NodeName() const override {
    switch (node_->type) {
      case XML_TEXT_NODE: return u"#text";
      case XML_CDATA_SECTION_NODE: return u"#cdata-section";
      case XML_COMMENT_NODE: return u"#comment";
      default: return FromXml(node_->name);
    }
  }
  Text TextContent() const override {
    // For an element this is the text of all its descendants. The copy returned is the caller's,
    // so it is freed once converted.
    xmlChar* content = xmlNodeGetContent(node_);
    Text text = FromXml(content);
    xmlFree(content);
    return text;
  }
  std::unique_ptr<XmlDomNode> FirstChild() const override { return Wrap(node_->children); }
  std::unique_ptr<XmlDomNode> NextSibling() const override { return Wrap(node_->next); }
  // Like a DOM element's search, this finds every descendant element of that name in document
  // order, never the node itself. Nothing here can fail, so it always returns true.
  bool ElementsByTagName(TextView name,
                         std::vector<std::unique_ptr<XmlDomNode>>* elements) const override {
    const std::string wanted = Utf16ToUtf8(name);
    Collect(node_->children, wanted, elements);
    return true;
  }

 private:
  static std::unique_ptr<XmlDomNode> Wrap(xmlNodePtr node) {
    return node ? std::make_unique<LibXmlNode>(node) : nullptr;
  }
  static void Collect(xmlNodePtr node, const std::string& name,
                      std::vector<std::unique_ptr<XmlDomNode>>* out) {
    // Iterative over siblings, recursive over depth; libxml2 itself limits
    // the depth of what it parses.
    for (; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      // Compared as UTF-8 bytes, so the match is exact and case-sensitive.
      if (name == reinterpret_cast<const char*>(node->name)) {
        out->push_back(std::make_unique<LibXmlNode>(node));
      }
      Collect(node->children, name, out);
    }
  }

  xmlNodePtr node_;
};

class LibXmlDocument : public XmlDomDocument {
 public:
  ~LibXmlDocument() override {
    if (document_) xmlFreeDoc(document_);
  }
  bool Load(TextView path) override {
    // Loading again frees the previous tree, and nodes taken from it point into freed memory
    // afterwards.
    if (document_) xmlFreeDoc(document_);
    document_ = nullptr;
    const auto bytes = ReadFileBytes(path);
    if (!bytes) return false;
    // The document is parsed from memory with no base URL, and no errors or warnings are printed.
    // A malformed file gives null, so Load returns false.
    document_ = xmlReadMemory(bytes->data(), int(bytes->size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    return document_ != nullptr;
  }
  std::unique_ptr<XmlDomNode> DocumentElement() const override {
    xmlNodePtr root = document_ ? xmlDocGetRootElement(document_) : nullptr;
    return root ? std::make_unique<LibXmlNode>(root) : nullptr;
  }

 private:
  xmlDocPtr document_ = nullptr;
};

}  // namespace

std::unique_ptr<XmlDomDocument> CreateXmlDomDocument() {
  return std::make_unique<LibXmlDocument>();
}

}  // namespace zeva
