#pragma once

// The preference store's SQLite side: one connection, the reads made at open, and the writing
// session with its prepared statements and transactions. Internal to Prefs.cpp.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace scene::prefs {

// A value as the file holds it; monostate for a type or range the store never writes.
using StoredValue = std::variant<std::monostate, std::int32_t, std::string>;
using Values = std::map<std::string, StoredValue, std::less<>>;
// A write not yet in the file; nullopt deletes the key.
using Write = std::optional<std::variant<std::int32_t, std::string>>;
using Writes = std::map<std::string, Write, std::less<>>;

// One SQLite connection with the few calls the store makes on it.
class Connection {
 public:
  Connection() = default;
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool open(const std::string& name, int flags);
  void close();

  bool isOpen() const { return db_ != nullptr; }
  bool readOnly() const;
  bool inTransaction() const;

  // A statement for one use; the caller finalizes it.
  sqlite3_stmt* prepareOnce(const char* sql);
  // Persistent statements, finalized with the connection.
  sqlite3_stmt* prepare(const char* sql);
  // Runs a statement that needs no parameters; its first text column, if it gives a row.
  bool run(const char* sql, std::string* firstColumn = nullptr);

  // Records a result: false, with the code, OS error and message kept, when it is a failure.
  bool note(int code);
  void fail(int code, int sysErrno, std::string message);

  // The last failure; kept after the connection closes.
  int code() const { return code_; }
  int sysErrno() const { return sysErrno_; }
  const std::string& message() const { return message_; }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
  int code_ = 0;
  int sysErrno_ = 0;
  std::string message_;
};

// Reads every value and the names of set-aside copies already reported. False on a failed read.
bool readAll(Connection& conn, Values& values, std::vector<std::string>& reported);

// Opens a file only to read it and checks its integrity; on failure nothing stays open.
bool openToRead(Connection& conn, const std::string& path, bool othersMayWrite, std::string& why);

// The writing connection of the store at `path`, its statements and its transactions.
class Session {
 public:
  explicit Session(std::string path) : path_(std::move(path)) {}

  // Opens the file for writing and checks it (integrity, table layout, journal); on failure
  // nothing stays open and connection() says why.
  bool open(std::string& why);
  // The failure stays readable in connection().
  void close();
  bool isOpen() const { return db_.isOpen(); }

  // `held` in one transaction, after deleting every key first when `clearAll` is set.
  bool writeAll(const Writes& held, bool clearAll);
  // Rolls back a transaction a failed write left open, keeping the connection.
  void rollbackIfOpen();
  // Notes in the file that these set-aside copies were reported, in one transaction.
  bool noteReported(const std::vector<std::string>& names);

  Connection& connection() { return db_; }

 private:
  bool check(std::string& why);
  bool settle(std::string& why);
  bool prepareStatements(std::string& why);
  bool stepped(sqlite3_stmt* stmt);

  std::string path_;
  Connection db_;
  sqlite3_stmt* putValue_ = nullptr;
  sqlite3_stmt* removeKey_ = nullptr;
  sqlite3_stmt* removeAll_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* noteAside_ = nullptr;
};

}  // namespace scene::prefs
