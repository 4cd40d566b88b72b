#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scene {

enum class JsonType { Null, Bool, Number, String, Array, Object };

// How a lookup went: a member that is absent is told apart from one of the wrong type.
enum class JsonStatus { Ok, Missing, WrongType };

namespace detail {
struct JsonDocument;
}

// A read-only view of one value inside a parsed document; it keeps the document alive and is
// cheap to copy. A failed lookup gives a value whose status says why; looking further into it
// stays Missing, so chains like v.member("a").member("b") need no checks in between.
class JsonValue {
 public:
  JsonValue() = default;

  JsonStatus status() const { return status_; }
  bool ok() const { return status_ == JsonStatus::Ok; }
  // Meaningful only when ok(); a failed value reports Null.
  JsonType type() const;
  bool is(JsonType type) const { return ok() && this->type() == type; }

  // Missing when this is not an object or has no such member.
  JsonValue member(std::string_view name) const;
  // As above, and WrongType when the member exists with another type.
  JsonValue member(std::string_view name, JsonType expected) const;
  bool has(std::string_view name) const { return member(name).ok(); }

  // Arrays: size 0 for anything else; index out of range gives Missing.
  std::size_t size() const;
  JsonValue at(std::size_t index) const;
  // Objects: members in document order (the order is kept when parsing).
  void forEachMember(const std::function<void(std::string_view, const JsonValue&)>& fn) const;

  // A whole number within 32 bits, from a JSON number or from a decimal string such as "12"
  // (servers send both). Fractions, overflow and other text give nullopt.
  std::optional<std::int32_t> toInt() const;
  std::optional<bool> toBool() const;
  // Only a JSON string converts; numbers do not turn into text silently.
  std::optional<std::string> toString() const;
  // The value as compact JSON text (empty when not ok()).
  std::string dump() const;

 private:
  friend struct detail::JsonDocument;
  JsonValue(std::shared_ptr<const detail::JsonDocument> doc, const void* node, JsonStatus status)
      : doc_(std::move(doc)), node_(node), status_(status) {}
  JsonValue failed(JsonStatus status) const { return JsonValue(nullptr, nullptr, status); }

  std::shared_ptr<const detail::JsonDocument> doc_;
  const void* node_ = nullptr;  // the library's node, owned by doc_
  JsonStatus status_ = JsonStatus::Missing;
};

struct JsonParseResult {
  JsonValue value;    // the root; Missing on error
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

inline constexpr std::size_t kDefaultJsonCap = 4u * 1024u * 1024u;
// Deeper nesting than this is refused before parsing, so no input can exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// Never throws: malformed, too large or too deeply nested text gives an error text.
JsonParseResult parseJson(std::string_view text, std::size_t cap = kDefaultJsonCap);

// Strict 32-bit decimal: optional '-' or '+', then digits only, nothing around them.
std::optional<std::int32_t> parseDecimalInt(std::string_view text);

}  // namespace scene
