#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "FormFields.h"
#include "HttpReply.h"
#include "ServerLog.h"

namespace orbserver {

// A field's rule: an empty string when the value is acceptable, otherwise the reason.
struct FieldRule {
  const char* name;
  std::string (*check)(std::string_view);
};

// A posted form as the services take one: its content type, its size, its encoding and each
// field that `rules` names (fields outside them are ignored). The fields, or the reply that
// refuses them.
inline std::variant<FormFields, HttpReply> readPostedForm(std::string_view contentType,
                                                          std::string_view body,
                                                          std::size_t maxBytes,
                                                          std::span<const FieldRule> rules) {
  const std::string_view mime = contentType.substr(0, contentType.find(';'));
  if (!mime.empty() && mime != "application/x-www-form-urlencoded") {
    return HttpReply::text(415, "expected application/x-www-form-urlencoded",
                           "content type " + ServerLog::printable(contentType, 60));
  }
  if (body.size() > maxBytes) return HttpReply::text(413, "form too large", "form too large");
  std::string error;
  auto form = parseForm(body, error);
  if (!form) return HttpReply::text(400, "bad form: " + error, "bad form: " + error);
  for (const FieldRule& rule : rules) {
    const auto it = form->find(rule.name);
    if (it == form->end()) continue;
    const std::string why = rule.check(it->second);
    if (!why.empty()) {
      const std::string text = std::string("bad field ") + rule.name + ": " + why;
      return HttpReply::text(400, text, text);
    }
  }
  return std::move(*form);
}

}  // namespace orbserver
