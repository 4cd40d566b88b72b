#include "scene/formats/Xml.h"

#include <pugixml.hpp>

#include "scene/formats/Json.h"

namespace scene {

namespace detail {
struct XmlDocumentData {
  pugi::xml_document doc;
};
}  // namespace detail

namespace {

bool isXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> steps;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) steps.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return steps;
}

}  // namespace

std::string XmlNode::name() const {
  return valid() ? pugi::xml_node(node_).name() : "";
}

std::string XmlNode::text() const {
  return valid() ? pugi::xml_node(node_).text().get() : "";
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const {
  if (!valid()) return std::nullopt;
  pugi::xml_attribute attr = pugi::xml_node(node_).attribute(std::string(name).c_str());
  if (!attr) return std::nullopt;
  return std::string(attr.value());
}

std::optional<std::int32_t> XmlNode::intAttribute(std::string_view name) const {
  auto value = attribute(name);
  if (!value) return std::nullopt;
  return parseXmlInt(*value);
}

std::vector<XmlNode> XmlNode::children() const {
  std::vector<XmlNode> out;
  if (!valid()) return out;
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (child.type() == pugi::node_element) out.push_back(XmlNode(doc_, child.internal_object()));
  }
  return out;
}

std::vector<XmlNode> XmlNode::select(std::string_view path) const {
  std::vector<pugi::xml_node> current;
  if (valid()) current.emplace_back(node_);
  for (std::string_view step : splitPath(path)) {
    std::vector<pugi::xml_node> next;
    std::string stepName(step);
    for (const pugi::xml_node& node : current) {
      for (pugi::xml_node child : node.children(stepName.c_str())) {
        if (child.type() == pugi::node_element) next.push_back(child);
      }
    }
    current = std::move(next);
  }
  std::vector<XmlNode> out;
  out.reserve(current.size());
  for (const pugi::xml_node& node : current) out.push_back(XmlNode(doc_, node.internal_object()));
  return out;
}

XmlDocument XmlDocument::parse(std::string_view text, std::size_t cap) {
  XmlDocument result;
  if (text.size() > cap) {
    result.error_ = "XML text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                    std::to_string(cap);
    return result;
  }
  auto data = std::make_shared<detail::XmlDocumentData>();
  // pugixml never expands entities declared in a DOCTYPE, so no entity tricks.
  pugi::xml_parse_result parsed =
      data->doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    result.error_ = std::string("malformed XML at byte ") + std::to_string(parsed.offset) + ": " +
                    parsed.description();
    return result;
  }
  if (!data->doc.document_element()) {
    result.error_ = "XML text has no root element";
    return result;
  }
  result.doc_ = std::move(data);
  return result;
}

XmlNode XmlDocument::document() const {
  if (!doc_) return {};
  return XmlNode(doc_, doc_->doc.internal_object());
}

std::optional<std::int32_t> parseXmlInt(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isXmlSpace(text[begin])) ++begin;
  while (end > begin && isXmlSpace(text[end - 1])) --end;
  return parseDecimalInt(text.substr(begin, end - begin));
}

}  // namespace scene
