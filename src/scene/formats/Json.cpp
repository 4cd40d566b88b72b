#include "scene/formats/Json.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace scene {

using Node = nlohmann::ordered_json;  // ordered: objects iterate in document order

namespace detail {
struct JsonDocument {
  Node root;

  static JsonValue view(std::shared_ptr<const JsonDocument> doc, const Node* node) {
    return JsonValue(std::move(doc), node, JsonStatus::Ok);
  }
};
}  // namespace detail

namespace {

const Node* asNode(const void* node) {
  return static_cast<const Node*>(node);
}

JsonType typeOf(const Node& node) {
  switch (node.type()) {
    case Node::value_t::boolean:
      return JsonType::Bool;
    case Node::value_t::number_integer:
    case Node::value_t::number_unsigned:
    case Node::value_t::number_float:
      return JsonType::Number;
    case Node::value_t::string:
      return JsonType::String;
    case Node::value_t::array:
      return JsonType::Array;
    case Node::value_t::object:
      return JsonType::Object;
    default:
      return JsonType::Null;
  }
}

// Counts bracket depth outside strings; the parser's own recursion-free design does not cover
// dump() and copies, so the depth is capped here once for all of them.
bool nestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

JsonType JsonValue::type() const {
  return ok() ? typeOf(*asNode(node_)) : JsonType::Null;
}

JsonValue JsonValue::member(std::string_view name) const {
  if (!ok()) return failed(JsonStatus::Missing);
  const Node& node = *asNode(node_);
  if (!node.is_object()) return failed(JsonStatus::Missing);
  auto it = node.find(std::string(name));
  if (it == node.end()) return failed(JsonStatus::Missing);
  return detail::JsonDocument::view(doc_, &*it);
}

JsonValue JsonValue::member(std::string_view name, JsonType expected) const {
  JsonValue value = member(name);
  if (value.ok() && value.type() != expected) return failed(JsonStatus::WrongType);
  return value;
}

std::size_t JsonValue::size() const {
  if (!ok() || !asNode(node_)->is_array()) return 0;
  return asNode(node_)->size();
}

JsonValue JsonValue::at(std::size_t index) const {
  if (index >= size()) return failed(JsonStatus::Missing);
  return detail::JsonDocument::view(doc_, &(*asNode(node_))[index]);
}

void JsonValue::forEachMember(
    const std::function<void(std::string_view, const JsonValue&)>& fn) const {
  if (!ok() || !asNode(node_)->is_object()) return;
  for (const auto& [key, value] : asNode(node_)->items()) {
    fn(key, detail::JsonDocument::view(doc_, &value));
  }
}

std::optional<std::int32_t> JsonValue::toInt() const {
  if (!ok()) return std::nullopt;
  const Node& node = *asNode(node_);
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  switch (node.type()) {
    case Node::value_t::number_integer: {
      auto v = node.get<std::int64_t>();
      if (v < lo || v > hi) return std::nullopt;
      return static_cast<std::int32_t>(v);
    }
    case Node::value_t::number_unsigned: {
      auto v = node.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(hi)) return std::nullopt;
      return static_cast<std::int32_t>(v);
    }
    case Node::value_t::number_float: {
      // 12.0 is a whole number; 12.5 is not.
      auto v = node.get<double>();
      if (!std::isfinite(v) || std::trunc(v) != v || v < static_cast<double>(lo) ||
          v > static_cast<double>(hi)) {
        return std::nullopt;
      }
      return static_cast<std::int32_t>(v);
    }
    case Node::value_t::string:
      return parseDecimalInt(node.get_ref<const std::string&>());
    default:
      return std::nullopt;
  }
}

std::optional<bool> JsonValue::toBool() const {
  if (!is(JsonType::Bool)) return std::nullopt;
  return asNode(node_)->get<bool>();
}

std::optional<std::string> JsonValue::toString() const {
  if (!is(JsonType::String)) return std::nullopt;
  return asNode(node_)->get<std::string>();
}

std::string JsonValue::dump() const {
  if (!ok()) return {};
  return asNode(node_)->dump(-1, ' ', false, Node::error_handler_t::replace);
}

JsonParseResult parseJson(std::string_view text, std::size_t cap) {
  JsonParseResult result;
  if (text.size() > cap) {
    result.error = "JSON text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                   std::to_string(cap);
    return result;
  }
  if (!nestingWithin(text, kMaxJsonDepth)) {
    result.error = "JSON nesting deeper than " + std::to_string(kMaxJsonDepth);
    return result;
  }
  auto doc = std::make_shared<detail::JsonDocument>();
  try {
    doc->root = Node::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    result.error = std::string("malformed JSON: ") + e.what();
    return result;
  }
  const Node* root = &doc->root;
  result.value = detail::JsonDocument::view(std::move(doc), root);
  return result;
}

std::optional<std::int32_t> parseDecimalInt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace scene
