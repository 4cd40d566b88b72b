#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace scene {

namespace detail {
struct XmlDocumentData;
}

// One element of a parsed document; keeps the document alive. A default node is empty.
class XmlNode {
 public:
  XmlNode() = default;

  bool valid() const { return node_ != nullptr; }
  std::string name() const;
  // The element's text content (its first text child), empty when none.
  std::string text() const;
  std::optional<std::string> attribute(std::string_view name) const;
  // The attribute read as an XML integer (see parseXmlInt); nullopt when absent or malformed.
  std::optional<std::int32_t> intAttribute(std::string_view name) const;

  std::vector<XmlNode> children() const;  // child elements in document order
  // Element names separated by '/', walked from this node: "cells/cl" gives every cl element
  // of every cells child, in document order.
  std::vector<XmlNode> select(std::string_view path) const;

 private:
  friend class XmlDocument;
  XmlNode(std::shared_ptr<const detail::XmlDocumentData> doc, pugi::xml_node_struct* node)
      : doc_(std::move(doc)), node_(node) {}

  std::shared_ptr<const detail::XmlDocumentData> doc_;
  pugi::xml_node_struct* node_ = nullptr;  // owned by doc_
};

inline constexpr std::size_t kDefaultXmlCap = 1024u * 1024u;

class XmlDocument {
 public:
  // Never throws: malformed or too large text leaves the document empty with an error text.
  static XmlDocument parse(std::string_view text, std::size_t cap = kDefaultXmlCap);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The document node (above the root element); paths start here, e.g. "cells/cl".
  XmlNode document() const;
  std::vector<XmlNode> select(std::string_view path) const { return document().select(path); }

 private:
  std::shared_ptr<const detail::XmlDocumentData> doc_;
  std::string error_;
};

// XML integer: optional whitespace, optional sign, digits, optional whitespace; 32-bit range.
// Anything else is nullopt, never 0.
std::optional<std::int32_t> parseXmlInt(std::string_view text);

}  // namespace scene
