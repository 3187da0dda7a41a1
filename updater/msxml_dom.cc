// The manifest's DOM reader on Windows: the MSXML document through COM, on
// the calling thread's apartment (the user-interface thread's). MinGW has no
// CLSID_DOMDocument symbol, so both identifiers are spelled out here.
#include <windows.h>
#include <msxml.h>
#include <oleauto.h>

#include "framework/handle.h"
#include "updater/xml_dom.h"

namespace zeva {
namespace {

// {2933BF90-7B36-11D2-B20E-00C04F983E60}
constexpr CLSID kDomDocumentClass = {
    0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF81-7B36-11D2-B20E-00C04F983E60}
constexpr IID kDomDocumentInterface = {
    0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF86-7B36-11D2-B20E-00C04F983E60}
constexpr IID kDomElementInterface = {
    0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Owns one BSTR and frees it on destruction. SysFreeString ignores a null, so an empty Bstr needs
// no check.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(TextView text) : value_(SysAllocStringLen(WinView(text).data(), UINT(text.size()))) {}
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return value_; }
  // Frees the string it held before handing out its address as an out parameter, so a second call
  // does not leak the first string.
  BSTR* Receive() {
    SysFreeString(value_);
    value_ = nullptr;
    return &value_;
  }
  // The length comes from the BSTR's own prefix, so embedded nulls are kept.
  Text ToText() const { return value_ ? Text(FromWin(std::wstring_view(value_, SysStringLen(value_)))) : Text(); }

 private:
  BSTR value_ = nullptr;
};

class MsxmlNode : public XmlDomNode {
 public:
  explicit MsxmlNode(ComPtr<IXMLDOMNode> node) : node_(std::move(node)) {}

  Text NodeName() const override {
    Bstr name;
    if (FAILED(node_->get_nodeName(name.Receive()))) return {};
    return name.ToText();
  }
  Text TextContent() const override {
    Bstr text;
    if (FAILED(node_->get_text(text.Receive()))) return {};
    return text.ToText();
  }
  // MSXML answers S_FALSE with a null node when there is none, so only S_OK with a node counts as
  // a child.
  std::unique_ptr<XmlDomNode> FirstChild() const override {
    ComPtr<IXMLDOMNode> child;
    if (node_->get_firstChild(child.Receive()) != S_OK || !child) return nullptr;
    return std::make_unique<MsxmlNode>(std::move(child));
  }
  std::unique_ptr<XmlDomNode> NextSibling() const override {
    ComPtr<IXMLDOMNode> next;
    if (node_->get_nextSibling(next.Receive()) != S_OK || !next) return nullptr;
    return std::make_unique<MsxmlNode>(std::move(next));
  }
  bool ElementsByTagName(TextView name,
                         std::vector<std::unique_ptr<XmlDomNode>>* elements) const override {
    ComPtr<IXMLDOMElement> element;
    // Only an element can search; any other node makes the call return false.
    if (FAILED(node_->QueryInterface(kDomElementInterface, element.ReceiveVoid()))) return false;
    ComPtr<IXMLDOMNodeList> list;
    const Bstr tag(name);
    if (FAILED(element->getElementsByTagName(tag.get(), list.Receive())) || !list) return false;
    long count = 0;
    if (FAILED(list->get_length(&count))) return false;
    // Items are appended in the list's order. A failed item returns false, and the items before it
    // stay in elements.
    for (long i = 0; i < count; ++i) {
      ComPtr<IXMLDOMNode> item;
      if (FAILED(list->get_item(i, item.Receive())) || !item) return false;
      elements->push_back(std::make_unique<MsxmlNode>(std::move(item)));
    }
    return true;
  }

 private:
  ComPtr<IXMLDOMNode> node_;
};

class MsxmlDocument : public XmlDomDocument {
 public:
  explicit MsxmlDocument(ComPtr<IXMLDOMDocument> document) : document_(std::move(document)) {}

  bool Load(TextView path) override {
    // Synchronous, so load returns only once the file is parsed. There is no validation, and no
    // external DTD or entities are fetched.
    document_->put_async(VARIANT_FALSE);
    document_->put_validateOnParse(VARIANT_FALSE);
    document_->put_resolveExternals(VARIANT_FALSE);
    const Bstr file(path);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    // The VARIANT only borrows file's string. Bstr frees it, so there is no VariantClear here.
    source.bstrVal = file.get();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document_->load(source, &loaded);
    // A parse error can come back as a success code with loaded false, so both are checked.
    return SUCCEEDED(hr) && loaded == VARIANT_TRUE;
  }
  std::unique_ptr<XmlDomNode> DocumentElement() const override {
    ComPtr<IXMLDOMElement> root;
    // A document without a root answers S_FALSE and a null element.
    if (document_->get_documentElement(root.Receive()) != S_OK || !root) return nullptr;
    ComPtr<IXMLDOMNode> node;
    // The element is asked for the node interface that MsxmlNode wraps.
    if (FAILED(root->QueryInterface(IID_IXMLDOMNode, node.ReceiveVoid()))) return nullptr;
    return std::make_unique<MsxmlNode>(std::move(node));
  }

 private:
  ComPtr<IXMLDOMDocument> document_;
};

}  // namespace

// COM must be initialised on the calling thread. Without it, or without the MSXML class,
// CoCreateInstance fails and the caller gets null.
std::unique_ptr<XmlDomDocument> CreateXmlDomDocument() {
  ComPtr<IXMLDOMDocument> document;
  if (FAILED(CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_INPROC_SERVER,
                              kDomDocumentInterface, document.ReceiveVoid())) ||
      !document) {
    return nullptr;
  }
  return std::make_unique<MsxmlDocument>(std::move(document));
}

}  // namespace zeva
