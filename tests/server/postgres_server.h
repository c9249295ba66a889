// A PostgreSQL server of the test's own: initdb into a temporary folder, started on a free
// loopback port with its socket in that folder, stopped and removed at the end. As root (CI),
// the server runs as the unprivileged user nobody, because PostgreSQL refuses to run as root.
#pragma once

#include <memory>
#include <string>

#include "scores_process.h"

namespace scores_test {

class PostgresServer {
 public:
  // The folder of initdb and pg_ctl; empty when PostgreSQL's server programs are not installed.
  static std::string Programs();
  // Starts a server; nothing, with the reason in `error`, when it would not start.
  // `durable` keeps PostgreSQL's own defaults (every commit synced to disk) for measurements;
  // tests run without syncing. `settings` are more of the server's -c options.
  static std::unique_ptr<PostgresServer> Start(std::string& error, bool durable = false,
                                               const std::string& settings = "");
  // One server for all the tests of this process (each in a database of its own), started on
  // first use and stopped at exit; null, with the reason, when it would not start.
  static PostgresServer* Shared(std::string& error);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Stops the server, as its machine's administrator would; Restart brings it back with its
  // data, on the same port. False, with the reason, when it would not come back.
  void Stop();
  bool Restart(std::string& error);

  // A libpq connection URI for `database` on this server.
  std::string Uri(const std::string& database) const;
  // A new, empty database; its URI, or empty with the reason in `error`.
  std::string CreateDatabase(std::string& error);
  // Runs one SQL statement in `database` and gives the first value of its first row (or the
  // error's text).
  std::string QueryOne(const std::string& uri, const std::string& sql) const;
  // Every row, its values joined by `separator`, one row a line.
  std::string Query(const std::string& uri, const std::string& sql,
                    const std::string& separator = " | ") const;
  // The server's main process, whose children do the work of each connection.
  int ServerPid() const;

 private:
  PostgresServer() = default;
  // Runs one of PostgreSQL's programs, as nobody when we are root.
  Finished RunProgram(const std::vector<std::string>& args) const;

  TempFolder folder_;
  std::string programs_;
  int port_ = 0;
  std::string settings_;  // the server's command-line options
  bool started_ = false;
  int databases_ = 0;
};

}  // namespace scores_test
