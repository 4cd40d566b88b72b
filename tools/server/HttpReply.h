#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orbserver {

// One answer of either service, independent of the HTTP library.
struct HttpReply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string note;  // what the request log line says about the outcome

  static HttpReply text(int status, std::string body, std::string note) {
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    r.body.push_back('\n');
    r.note = std::move(note);
    return r;
  }
};

}  // namespace orbserver
