// The few DOM operations the manifest reader needs. The platform's reader
// stands behind them: MSXML through COM on Windows, libxml2 natively.
#pragma once

#include <memory>
#include <vector>

#include "base/text.h"

namespace zeva {

class XmlDomNode {
 public:
  virtual ~XmlDomNode() = default;
  virtual Text NodeName() const = 0;
  // The text of the node and all its descendants, as the reader reports it.
  virtual Text TextContent() const = 0;
  virtual std::unique_ptr<XmlDomNode> FirstChild() const = 0;
  virtual std::unique_ptr<XmlDomNode> NextSibling() const = 0;
  // Every descendant element (not the node itself) named `name`, exactly,
  // in document order. False when the query fails.
  virtual bool ElementsByTagName(TextView name,
                                 std::vector<std::unique_ptr<XmlDomNode>>* elements) const = 0;
};

class XmlDomDocument {
 public:
  virtual ~XmlDomDocument() = default;
  // Loads synchronously; false when the file cannot be read or is not
  // well-formed. Never fetches anything from the network.
  virtual bool Load(TextView path) = 0;
  virtual std::unique_ptr<XmlDomNode> DocumentElement() const = 0;
};

// The platform's reader, or nothing when it cannot be created.
std::unique_ptr<XmlDomDocument> CreateXmlDomDocument();

}  // namespace zeva
