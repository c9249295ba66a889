/*
 * Implements PostgresServer, a throwaway PostgreSQL instance for tests. Start finds the newest
 * installed initdb and pg_ctl, initialises a cluster inside the temporary folder, picks a free
 * loopback port and starts the server through Restart; Stop and the destructor undo that with
 * pg_ctl stop. Every PostgreSQL program goes through RunProgram, which drops to nobody:nogroup via
 * setpriv when the process is root. Start builds settings_ once and each Restart reuses it, so the
 * server comes back on the same port and socket folder. QueryOne and Query each open and finish
 * their own libpq connection.
 */
#include "postgres_server.h"

#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace scores_test {
namespace {

// A port nobody listens on now; the server binds it a moment later.
int FreePort() {
  // Binding to port 0 makes the kernel pick an unused port, and getsockname reads back which one.
  // If either call fails, the result is 0.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  // The socket is closed so that the port is free for the server to bind.
  close(fd);
  return port;
}

// A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string PostgresServer::Programs() {
  std::error_code ignored;
  std::vector<std::filesystem::path> found;
  // Each entry under /usr/lib/postgresql is taken as a version folder, and only those whose bin
  // holds both initdb and pg_ctl count. A missing folder sets `ignored` and yields no entries.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
    if (std::filesystem::exists(entry.path() / "bin" / "initdb") &&
        std::filesystem::exists(entry.path() / "bin" / "pg_ctl")) {
      found.push_back(entry.path() / "bin");
    }
  }
  // Several versions side by side: the newest.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::stoi(a.parent_path().filename().string()) <
           std::stoi(b.parent_path().filename().string());
  });
  return found.empty() ? std::string() : found.back().string();
}

Finished PostgresServer::RunProgram(const std::vector<std::string>& args) const {
  std::vector<std::string> argv;
  // As root, setpriv re-runs the program as nobody:nogroup with supplementary groups cleared.
  if (geteuid() == 0) {
    argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  // args[0] names the program inside programs_, and the remaining args pass through as its
  // arguments.
  argv.push_back(programs_ + "/" + args[0]);
  argv.insert(argv.end(), args.begin() + 1, args.end());
  return Run(argv, 60);
}

std::unique_ptr<PostgresServer> PostgresServer::Start(std::string& error, bool durable,
                                                      const std::string& more) {
  // The constructor is private, so new is used rather than make_unique.
  std::unique_ptr<PostgresServer> server(new PostgresServer());
  server->programs_ = Programs();
  if (server->programs_.empty()) {
    error = "PostgreSQL's server programs (initdb, pg_ctl) are not installed";
    return nullptr;
  }
  const std::string& folder = server->folder_.Path();
  // As root, the folder is handed to nobody so that initdb, run as nobody, can create the data
  // directory inside it.
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    if (!nobody || !nogroup || chown(folder.c_str(), nobody->pw_uid, nogroup->gr_gid) != 0) {
      error = "cannot hand " + folder + " to the user nobody";
      return nullptr;
    }
  }
  const std::string data = folder + "/data";
  // --auth=trust with superuser postgres lets the URIs from Uri connect without a password.
  // --no-sync skips flushing the freshly written cluster files.
  const Finished made = server->RunProgram({"initdb", "-D", data, "-U", "postgres", "--auth=trust",
                                            "-E", "UTF8", "--locale=C", "--no-sync"});
  if (made.Status != 0) {
    error = "initdb failed (status " + std::to_string(made.Status) + "): " + made.Output;
    return nullptr;
  }
  server->port_ = FreePort();
  // Durability is not what these tests are about: no syncing makes each database quick.
  std::string settings =
      "-p " + std::to_string(server->port_) + " -k " + folder + " -c listen_addresses=127.0.0.1";
  if (!durable) {
    settings += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  }
  if (!more.empty()) {
    // `more` is appended verbatim, so it must already be in server option form such as -c
    // name=value.
    settings += " " + more;
  }
  server->settings_ = settings;
  if (!server->Restart(error)) {
    return nullptr;
  }
  return server;
}

bool PostgresServer::Restart(std::string& error) {
  const std::string& folder = folder_.Path();
  // -w waits up to -t 30 seconds for the server to accept connections, and -o hands settings_ to
  // the server itself. On failure the server log is appended to the error.
  const Finished started =
      RunProgram({"pg_ctl", "-D", folder + "/data", "-l", folder + "/server.log", "-w", "-t", "30",
                  "-o", settings_, "start"});
  if (started.Status != 0) {
    error = "pg_ctl start failed: " + started.Output + ReadText(folder + "/server.log");
    return false;
  }
  // started_ gates Stop and the destructor, so pg_ctl stop runs only for a server this object
  // started.
  started_ = true;
  return true;
}

void PostgresServer::Stop() {
  if (started_) {
    // Fast mode disconnects sessions and shuts down cleanly, leaving the data ready for Restart.
    RunProgram({"pg_ctl", "-D", folder_.Path() + "/data", "-m", "fast", "-w", "stop"});
    started_ = false;
  }
}

PostgresServer* PostgresServer::Shared(std::string& error) {
  // These function-local statics start the server once, on the first call, with thread-safe
  // initialisation, and destroy it at program exit. Every later call gets the same pointer and the
  // same start error.
  static std::string startError;
  static const std::unique_ptr<PostgresServer> server = Start(startError);
  error = startError;
  return server.get();
}

PostgresServer::~PostgresServer() {
  if (started_) {
    // Immediate mode stops at once, without the clean shutdown that fast mode does.
    RunProgram({"pg_ctl", "-D", folder_.Path() + "/data", "-m", "immediate", "-w", "stop"});
  }
}

int PostgresServer::ServerPid() const {
  // The first line of postmaster.pid holds the postmaster's PID. If the file is absent, pid stays
  // 0.
  std::ifstream pidFile(folder_.Path() + "/data/postmaster.pid");
  int pid = 0;
  pidFile >> pid;
  return pid;
}

std::string PostgresServer::Uri(const std::string& database) const {
  // An empty host before the path, with host= set to the folder, makes libpq use the Unix socket
  // that -k placed there, on port_.
  return "postgresql:///" + database + "?host=" + folder_.Path() +
         "&port=" + std::to_string(port_) + "&user=postgres";
}

std::string PostgresServer::CreateDatabase(std::string& error) {
  // Names run scores1, scores2 and so on from the databases_ counter, so each call creates a new
  // database.
  const std::string name = "scores" + std::to_string(++databases_);
  // The statement runs in the postgres database that initdb creates. QueryOne gives an empty
  // string for a command that succeeds without rows, so any text here is an error.
  const std::string created = QueryOne(Uri("postgres"), "CREATE DATABASE " + name);
  if (!created.empty()) {
    error = created;
    return {};
  }
  return Uri(name);
}

std::string PostgresServer::QueryOne(const std::string& uri, const std::string& sql) const {
  PGconn* db = PQconnectdb(uri.c_str());
  std::string value;
  // A failed connection still returns a PGconn that must be finished; its error message becomes
  // the value.
  if (PQstatus(db) != CONNECTION_OK) {
    value = PQerrorMessage(db);
  } else {
    PGresult* result = PQexec(db, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK) {
      // A query that returns zero rows gives "no row", while a successful command without rows
      // leaves value empty.
      value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "no row";
    } else if (status != PGRES_COMMAND_OK) {
      value = PQresultErrorMessage(result);
    }
    PQclear(result);
  }
  PQfinish(db);
  return value;
}

std::string PostgresServer::Query(const std::string& uri, const std::string& sql,
                                  const std::string& separator) const {
  PGconn* db = PQconnectdb(uri.c_str());
  std::string text;
  if (PQstatus(db) != CONNECTION_OK) {
    text = PQerrorMessage(db);
  } else {
    PGresult* result = PQexec(db, sql.c_str());
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
      for (int row = 0; row < PQntuples(result); ++row) {
        for (int column = 0; column < PQnfields(result); ++column) {
          // Values are joined by separator and each row ends in a newline; a NULL comes out as
          // empty text.
          text += (column ? separator : "") + std::string(PQgetvalue(result, row, column));
        }
        text += "\n";
      }
    } else {
      // Any status other than returned rows gives the result's error text, which is empty for a
      // command that succeeded.
      text = PQresultErrorMessage(result);
    }
    PQclear(result);
  }
  PQfinish(db);
  return text;
}

}  // namespace scores_test
