/*
 * Starts a private PostgreSQL server for tests and hands out new databases in it. The constructor
 * works in a fixed order: find the binaries, make the folder, run initdb, start the server. The
 * first step that fails leaves its reason in why_ and running_ false, so ok() has to be checked
 * before freshDatabase() is called. The destructor stops the server before it deletes the folder.
 */
#pragma once

#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "server/ServerProcess.h"

namespace server_test {

// A throwaway PostgreSQL cluster of its own: initdb into a temporary folder, the server on a
// unix socket there only (no TCP), stopped and removed at the end.
class PostgresCluster {
 public:
  PostgresCluster() {
    bin_ = findBinaries();
    if (bin_.empty()) {
      why_ = "no initdb/pg_ctl (PostgreSQL server binaries) found";
      return;
    }
    // As root, each program below is started through runuser as postgres, so that account has to
    // exist.
    asUser_ = ::geteuid() == 0;
    const passwd* pg = asUser_ ? ::getpwnam("postgres") : nullptr;
    if (asUser_ && !pg) {
      why_ = "running as root and there is no postgres user to run the cluster";
      return;
    }
    // The socket path must stay short; the folder is the cluster's own.
    char pattern[] = "/tmp/orbpg-XXXXXX";
    // mkdtemp writes the chosen name over the X's, hence a writable array and not a string
    // literal.
    if (!::mkdtemp(pattern)) {
      why_ = "cannot make a temporary folder";
      return;
    }
    dir_ = pattern;
    // The folder belongs to root at this point; without the change of owner initdb, run as
    // postgres, could not create data in it.
    if (pg && ::chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
      why_ = "cannot hand the folder to the postgres user";
      return;
    }
    ::chmod(dir_.c_str(), 0755);
    const std::string data = (dir_ / "data").string();
    ChildProgram initdb(bin_ / "initdb",
                        {"-D", data, "-A", "trust", "-U", "orbelle", "-E", "UTF8", "--no-sync"},
                        logFile("initdb"), asUser_);
    if (initdb.wait() != 0) {
      why_ = "initdb failed: " + readFile(logFile("initdb"));
      return;
    }
    // -w waits, up to 30 seconds, until the server takes connections, so running_ means ready.
    // With TCP off the port still names the socket file, and it must match the one in uri().
    ChildProgram start(bin_ / "pg_ctl",
                       {"-D", data, "-l", (dir_ / "server.log").string(), "-w", "-t", "30", "-o",
                        "-k " + dir_.string() + " -c listen_addresses= -p 5432", "start"},
                       logFile("pg_ctl"), asUser_);
    if (start.wait() != 0) {
      // pg_ctl reports little more than that the start failed; the cause is usually in the
      // server's own log.
      why_ = "pg_ctl start failed: " + readFile(logFile("pg_ctl")) + readFile(dir_ / "server.log");
      return;
    }
    running_ = true;
  }
  ~PostgresCluster() {
    if (running_) {
      ChildProgram stop(bin_ / "pg_ctl",
                        {"-D", (dir_ / "data").string(), "-m", "immediate", "-w", "stop"},
                        logFile("pg_stop"), asUser_);
      stop.wait();
    }
    std::error_code ec;
    // dir_ is empty when the constructor gave up before making the folder. The error_code form
    // keeps the destructor from throwing.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool ok() const { return running_; }
  const std::string& why() const { return why_; }

  // A new empty database; its URI for --database.
  std::string freshDatabase() {
    static std::atomic<int> counter{0};
    // Process id and counter keep names apart between test programs and between calls, as in
    // orb4711_1 and orb4711_2.
    const std::string name = "orb" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    PGconn* conn = PQconnectdb(uri("postgres").c_str());
    if (PQstatus(conn) == CONNECTION_OK) {
      PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
    } else {
      ADD_FAILURE() << PQerrorMessage(conn);
    }
    PQfinish(conn);
    return uri(name);
  }
  std::string uri(const std::string& db) const {
    // The host part is left empty; libpq takes a host parameter that starts with a slash as the
    // socket folder.
    return "postgresql:///" + db + "?host=" + dir_.string() + "&port=5432&user=orbelle";
  }

  // One cluster for the whole test program, started on first use.
  static PostgresCluster& shared() {
    static PostgresCluster cluster;
    return cluster;
  }

 private:
  static std::filesystem::path findBinaries() {
    std::error_code ec;
    std::filesystem::path best;
    // With an error_code a missing folder gives an empty loop, and so an empty path, instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
      const auto bin = entry.path() / "bin";
      if (std::filesystem::exists(bin / "initdb", ec) &&
          std::filesystem::exists(bin / "pg_ctl", ec))
        best = bin;
    }
    return best;
  }
  std::filesystem::path logFile(const char* what) const {
    return std::filesystem::temp_directory_path() /
           ("orbpg-" + std::to_string(::getpid()) + "-" + what + ".log");
  }

  std::filesystem::path bin_;
  std::filesystem::path dir_;
  bool asUser_ = false;
  bool running_ = false;
  std::string why_;
};

}  // namespace server_test
