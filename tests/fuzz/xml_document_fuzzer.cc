// Any bytes as a document, then a walk of every element with the cursor and
// both readers. Besides the sanitizers it checks what the cursor promises:
// a failed document finds nothing, and entering and leaving an element comes
// back to the same child.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/xml_document.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Walk(zeva::CXmlDocument& document) {
  while (document.FindChildElement("")) {
    const std::string text = document.GetChildText();
    const std::string id = document.GetChildAttribute("id");
    document.GetChildAttribute("name");
    Check(document.EnterElement());
    Walk(document);
    Check(document.LeaveElement());
    Check(document.GetChildText() == text && document.GetChildAttribute("id") == id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeva::CXmlDocument document;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!document.ParseText(text)) {
    Check(!document.FindChildElement("") && !document.FindElement(""));
    Check(document.GetChildText().empty() && document.GetChildAttribute("id").empty());
    return 0;
  }
  Check(document.LastErrorText().empty());
  Walk(document);

  // Named searches from a fresh cursor, as the catalogue reader makes them.
  document.ResetCursor();
  while (document.FindChildElement("groups")) {
    document.EnterElement();
    while (document.FindChildElement("group")) document.GetChildAttribute("name");
    document.LeaveElement();
  }
  return 0;
}
