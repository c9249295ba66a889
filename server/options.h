// The command line of quasarball-scores.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http_server.h"
#include "replay_verifier.h"
#include "score_store.h"
#include "scores_service.h"

namespace scores {

struct ServerOptions {
  std::string Host = "127.0.0.1";
  int Port = 8642;                         // 0 picks a free port, printed at start
  std::string Database = "scores.sqlite";  // a file, or a postgresql:// connection URI
  bool TrustProxy = false;                 // take the client address from X-Forwarded-For
  int Threads = 4;                         // event-loop threads of the HTTP layer
  HttpLimits Http;                         // its Threads is set from the field above
  StoreLimits Store;
  ServiceSettings Service;
  // The verifiers by rules version; the current version's, when not given, is the
  // quasarball-verify beside the service's program (main.cpp looks for it).
  VerifySettings Verify;
};

struct OptionsParse {
  std::optional<ServerOptions> Options;  // nothing on an error or for --help
  bool Help = false;
  std::string Error;
};

// `args` without the program name.
OptionsParse ParseOptions(const std::vector<std::string>& args);
// True for a --db value that names a PostgreSQL database rather than an SQLite file.
bool IsPostgresUri(const std::string& database);
std::string HelpText();

}  // namespace scores
