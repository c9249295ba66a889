// quasarball-scores: the world high-score service the game uploads its results to.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "http_server.h"
#include "metrics.h"
#include "options.h"
#include "postgres_store.h"
#include "replay/rules_version.h"
#include "replay_verifier.h"
#include "scores_frontend.h"
#include "scores_service.h"
#include "sqlite_store.h"

namespace {

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Every connection is a file descriptor: allow as many as the hard limit lets us.
void RaiseFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

// The quasarball-verify built with this service sits beside it.
std::string VerifierBesideUs() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return {};
  }
  const std::filesystem::path beside = self.parent_path() / "quasarball-verify";
  return access(beside.c_str(), X_OK) == 0 ? beside.string() : std::string();
}

const char* VerdictName(scores::Verdict verdict) {
  switch (verdict) {
    case scores::Verdict::Verified:
      return "verified";
    case scores::Verdict::Refused:
      return "refused";
    case scores::Verdict::Unverified:
      break;
  }
  return "unverified";
}

}  // namespace

int main(int argc, char** argv) {
  const scores::OptionsParse parse =
      scores::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parse.Help) {
    std::cout << scores::HelpText();
    return 0;
  }
  if (!parse.Options) {
    std::cerr << "quasarball-scores: " << parse.Error << "\nTry quasarball-scores --help.\n";
    return 2;
  }
  scores::ServerOptions options = *parse.Options;
  if (options.Verify.Verifiers.count(kRulesVersion) == 0) {
    if (const std::string beside = VerifierBesideUs(); !beside.empty()) {
      options.Verify.Verifiers[kRulesVersion] = beside;
    } else {
      std::cerr << "quasarball-scores: no quasarball-verify beside this program and no "
                   "--verifier: replays of rules version "
                << kRulesVersion << " are kept unverified\n";
    }
  }

  // Every thread started from here on inherits the mask, so only sigwait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  RaiseFileLimit();

  // The port first: a second service started on a taken port says so and stops, before it
  // touches the database.
  std::string error;
  const std::optional<int> listener = scores::HttpServer::Listen(options.Host, options.Port, error);
  if (!listener) {
    std::cerr << "quasarball-scores: " << error << "\n";
    return 1;
  }

  std::unique_ptr<scores::ScoreStore> store;
  try {
    if (scores::IsPostgresUri(options.Database)) {
      // One database connection for each thread that may call the store at once.
      store = std::make_unique<scores::PostgresStore>(options.Database, options.Store,
                                                      options.Http.Threads + 1);
    } else {
      store = std::make_unique<scores::SqliteStore>(options.Database, options.Store);
    }
  } catch (const std::exception& failure) {
    std::cerr << "quasarball-scores: " << failure.what() << "\n";
    return 1;
  }
  scores::Metrics metrics;
  std::unique_ptr<scores::ScoresFrontend> frontend;
  auto verifier = std::make_unique<scores::ReplayVerifier>(
      *store, options.Verify,
      [&](int64_t, scores::Verdict verdict, const scores::VerifierRun&, double seconds) {
        metrics.Judged(VerdictName(verdict));
        frontend->Log("-", std::string("verdict-") + VerdictName(verdict), 0, seconds * 1000);
      });
  scores::ScoresService service(*store, options.Service, verifier.get());

  std::unique_ptr<scores::HttpServer> server;
  frontend = std::make_unique<scores::ScoresFrontend>(
      service, *store, metrics, options.TrustProxy,
      [&server] { return server ? server->OpenConnections() : 0; }, UnixNow);
  server = std::make_unique<scores::HttpServer>(
      options.Http, [&](const scores::HttpRequest& request) { return frontend->Handle(request); },
      [&](const std::string& peer, scores::Refusal why, int status) {
        frontend->Refused(peer, why, status);
      },
      &scores::ScoresFrontend::TakesBody);
  if (!server->Start(*listener, error)) {
    std::cerr << "quasarball-scores: " << error << "\n";
    return 1;
  }
  std::cout << "quasarball-scores listening on " << options.Host << ":" << server->Port()
            << std::endl;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  // Requests in flight get a second; slow and idle clients get nothing, so the whole stop
  // takes well under the two seconds a service manager may allow.
  server->Stop(std::chrono::milliseconds(1000));
  server.reset();
  // Verifications under way are cut short; their results stay unverified.
  verifier.reset();
  store.reset();
  return 0;
}
