#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

// A content server on 127.0.0.1 and a free port: fixed bodies by path, 404 for the rest, and a
// record of every path asked for.
class ContentServer {
 public:
  ContentServer()
      : files_(std::make_shared<Files>()),
        server_([files = files_](const services_test::LoopbackServer::Request& request,
                                 services_test::LoopbackServer::Reply& reply) {
          std::string body;
          bool found = false;
          {
            // The body is copied out under the lock and sent after it is released, so a slow
            // client cannot hold up put().
            std::lock_guard lock(files->mutex);
            auto it = files->bodies.find(request.target);
            if (it != files->bodies.end()) {
              body = it->second;
              found = true;
            }
          }
          reply.send(services_test::LoopbackServer::response(found ? 200 : 404,
                                                             found ? body : "not here"));
        }) {}

  bool started() const { return server_.started(); }
  // "http://127.0.0.1:<port>/"
  std::string base() const { return server_.url("/"); }
  void put(const std::string& path, std::string body) {
    std::lock_guard lock(files_->mutex);
    files_->bodies[path] = std::move(body);
  }
  std::vector<std::string> requested() const {
    std::vector<std::string> paths;
    for (const auto& request : server_.received()) paths.push_back(request.target);
    return paths;
  }

 private:
  struct Files {
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
  };
  // Declared before server_, whose handler copies this pointer during construction. That copy
  // gives the handler its own share of the map and mutex.
  std::shared_ptr<Files> files_;
  services_test::LoopbackServer server_;
};
