/*
 * Turns the command line into ServerOptions. ParseOptions walks the arguments left to right and
 * checks each value against its range with ParseCount. It stops at the first error and returns it
 * as text for main to print. --help returns at once, ahead of anything after it, but an error
 * found before it is reported instead. Once the walk ends, settings that depend on others are
 * derived: the HTTP layer's thread count, its body cap, the per-address caps under --trust-proxy
 * and the idle timeout.
 */
#include "options.h"

#include <charconv>

#include "replay/rules_version.h"

namespace scores {
namespace {

// Accepts only a whole decimal number that fills the whole text and lies within [least, most].
// "12" gives 12, while "12s", " 12", "+12" and "" give nothing: from_chars takes no plus sign and
// no spaces, and it must reach the end of the text.
std::optional<int> ParseCount(const std::string& text, int least, int most) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string HelpText() {
  return "Usage: quasarball-scores [OPTION]...\n"
         "The world high-score service of Quasarball: hands out upload tokens, takes results and\n"
         "shows the world page on /cgi/version.pl.\n"
         "\n"
         "  --listen ADDR:PORT     where to listen (default 127.0.0.1:8642; port 0 picks a free\n"
         "                         one and prints it)\n"
         "  --db FILE              the SQLite database (default scores.sqlite), created if "
         "missing\n"
         "  --db postgresql://...  a PostgreSQL database instead, shared by every instance over\n"
         "                         it (a libpq connection URI; tables are created if missing)\n"
         "  --trust-proxy          take the client address from the last X-Forwarded-For entry;\n"
         "                         only behind a proxy that sets it\n"
         "  --upload-limit N       uploads per minute and address (default 10)\n"
         "  --request-limit N      requests per minute and address (default 120)\n"
         "  --threads N            threads serving requests, each for many connections\n"
         "                         (default 4)\n"
         "  --max-connections N    client connections open at once (default 1000)\n"
         "  --max-per-address N    connections open at once from one address (default 32;\n"
         "                         not applied with --trust-proxy, where the proxy is the peer)\n"
         "  --header-timeout S     seconds a client has for a whole request's headers, from\n"
         "                         connecting or from its last reply (default 5)\n"
         "  --max-tokens N         open upload tokens at most; beyond, the oldest are dropped\n"
         "                         (default 100000)\n"
         "  --motd TEXT            the message of the day in the version reply (no '|')\n"
         "  --verifier PATH        the quasarball-verify that judges replays of this version's\n"
         "                         rules (default: the one beside this program)\n"
         "  --verifier-for V=PATH  the verifier of an older version V of the rules; may be given\n"
         "                         once for each version. A replay of rules no verifier has is\n"
         "                         kept, and its result stays unverified\n"
         "  --verify-workers N     replays re-run at once, each in a child process (default 2)\n"
         "  --verify-queue N       replays waiting for a worker at most (default 64)\n"
         "  --verify-cpu S         CPU seconds one re-run may take (default 10)\n"
         "  --verify-seconds S     seconds one re-run may last, however spent (default 30)\n"
         "  --verify-memory MIB    a verifier's address space, in MiB (default 1024; 0: no cap)\n"
         "  --body-timeout S       seconds a client has to send a replay's body (default 30)\n"
         "  --help                 show this and stop\n"
         "\n"
         "The page /metrics gives the service's counters in Prometheus's text format.\n"
         "One line per request goes to standard error. SIGTERM or SIGINT stop taking connections,\n"
         "give the requests in flight up to a second, close the database and stop.\n";
}

OptionsParse ParseOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  const auto fail = [](std::string error) { return OptionsParse{std::nullopt, false, error}; };
  // A repeated option overwrites the earlier value. --verifier-for entries for different versions
  // add up in the map.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      return {std::nullopt, true, {}};
    }
    if (arg == "--trust-proxy") {
      options.TrustProxy = true;
      continue;
    }
    // Every option except --help and --trust-proxy takes the next argument as its value. Anything
    // else, including a bare value with no option before it, is refused here.
    const bool takesValue =
        arg == "--listen" || arg == "--db" || arg == "--upload-limit" || arg == "--request-limit" ||
        arg == "--threads" || arg == "--motd" || arg == "--max-connections" ||
        arg == "--max-per-address" || arg == "--header-timeout" || arg == "--max-tokens" ||
        arg == "--verifier" || arg == "--verifier-for" || arg == "--verify-workers" ||
        arg == "--verify-queue" || arg == "--verify-cpu" || arg == "--verify-seconds" ||
        arg == "--verify-memory" || arg == "--body-timeout";
    if (!takesValue) {
      return fail("unknown argument " + arg);
    }
    if (i + 1 >= args.size()) {
      return fail(arg + " needs a value");
    }
    const std::string& value = args[++i];
    if (arg == "--listen") {
      // The last colon splits the address from the port, so an IPv6 address keeps its own colons:
      // "[::1]:8642" gives host "[::1]" and port 8642. A missing colon, an empty or out-of-range
      // port, or a colon in first place (no host) is refused.
      const size_t colon = value.rfind(':');
      const auto port =
          colon == std::string::npos ? std::nullopt : ParseCount(value.substr(colon + 1), 0, 65535);
      if (!port || colon == 0) {
        return fail("--listen takes ADDR:PORT, not " + value);
      }
      options.Host = value.substr(0, colon);
      // An IPv6 address is written in brackets, as in [::1]:8642.
      if (options.Host.size() > 2 && options.Host.front() == '[' && options.Host.back() == ']') {
        options.Host = options.Host.substr(1, options.Host.size() - 2);
      }
      options.Port = *port;
    } else if (arg == "--db") {
      options.Database = value;
    } else if (arg == "--upload-limit" || arg == "--request-limit") {
      const auto count = ParseCount(value, 1, 1'000'000'000);
      if (!count) {
        return fail(arg + " takes a whole number from 1, not " + value);
      }
      (arg == "--upload-limit" ? options.Service.UploadLimit : options.Service.RequestLimit) =
          *count;
    } else if (arg == "--threads") {
      const auto count = ParseCount(value, 1, 64);
      if (!count) {
        return fail("--threads takes a whole number from 1 to 64, not " + value);
      }
      options.Threads = *count;
    } else if (arg == "--max-connections" || arg == "--max-per-address") {
      const auto count = ParseCount(value, 1, 1'000'000);
      if (!count) {
        return fail(arg + " takes a whole number from 1 to 1000000, not " + value);
      }
      (arg == "--max-connections" ? options.Http.Connections : options.Http.ConnectionsPerAddress) =
          static_cast<unsigned>(*count);
    } else if (arg == "--header-timeout") {
      const auto seconds = ParseCount(value, 1, 300);
      if (!seconds) {
        return fail("--header-timeout takes whole seconds from 1 to 300, not " + value);
      }
      options.Http.HeaderSeconds = *seconds;
    } else if (arg == "--max-tokens") {
      const auto count = ParseCount(value, 1, 100'000'000);
      if (!count) {
        return fail("--max-tokens takes a whole number from 1, not " + value);
      }
      options.Store.OpenTokens = *count;
    } else if (arg == "--verifier") {
      if (value.empty()) {
        return fail("--verifier takes a program's path");
      }
      // --verifier names the verifier of the current rules version. A later --verifier-for for
      // that same version replaces it. main looks beside the program only when neither was given.
      options.Verify.Verifiers[kRulesVersion] = value;
    } else if (arg == "--verifier-for") {
      // Only the first '=' splits, so the path may hold more: "3=/opt/v=1" gives version 3 and
      // path "/opt/v=1". An empty or zero version, or an empty path, is refused.
      const size_t equals = value.find('=');
      const auto version = equals == std::string::npos
                               ? std::nullopt
                               : ParseCount(value.substr(0, equals), 1, 1'000'000'000);
      if (!version || equals + 1 >= value.size()) {
        return fail("--verifier-for takes VERSION=PATH, not " + value);
      }
      options.Verify.Verifiers[static_cast<uint32_t>(*version)] = value.substr(equals + 1);
    } else if (arg == "--verify-workers" || arg == "--verify-queue") {
      const auto count = ParseCount(value, 1, arg == "--verify-workers" ? 64 : 100'000);
      if (!count) {
        return fail(arg + " takes a whole number from 1, not " + value);
      }
      if (arg == "--verify-workers") {
        options.Verify.Workers = *count;
      } else {
        options.Verify.QueueLength = static_cast<size_t>(*count);
      }
    } else if (arg == "--verify-cpu" || arg == "--verify-seconds" || arg == "--body-timeout") {
      const auto seconds = ParseCount(value, 1, 3600);
      if (!seconds) {
        return fail(arg + " takes whole seconds from 1 to 3600, not " + value);
      }
      if (arg == "--verify-cpu") {
        options.Verify.CpuSeconds = *seconds;
      } else if (arg == "--verify-seconds") {
        options.Verify.WallSeconds = *seconds;
      } else {
        options.Http.BodySeconds = *seconds;
      }
    } else if (arg == "--verify-memory") {
      const auto mebibytes = ParseCount(value, 0, 1'000'000);
      if (!mebibytes) {
        return fail("--verify-memory takes whole MiB from 0, not " + value);
      }
      // Converts MiB to bytes by a 20-bit shift in 64 bits: 1024 gives 1073741824, and even the
      // top value, 1000000, fits. 0 stays 0, which the help text calls no cap.
      options.Verify.MemoryBytes = int64_t{*mebibytes} << 20;
    } else {
      // Only --motd reaches this branch, since every other value option is matched above. The
      // message may hold neither '|' nor a line break.
      if (value.find('|') != std::string::npos || value.find('\n') != std::string::npos) {
        return fail("--motd cannot hold '|' or a line break");
      }
      options.Service.Message = value;
    }
  }
  // Derived settings come after the loop, so they see the final values whatever order the options
  // came in. For example, --threads given after every other option still reaches Http.Threads.
  options.Http.Threads = options.Threads;
  options.Http.BodyBytes = kMaxReplayBytes;
  // Behind a proxy, the peer of every connection is the proxy. The per-address connection and body
  // caps are therefore set to 0, which the help text describes as not applied. This overrides any
  // --max-per-address given.
  if (options.TrustProxy) {
    options.Http.ConnectionsPerAddress = 0;
    options.Http.BodiesPerAddress = 0;
  }
  // Idle connections get twice the header timeout: the default 5 s gives 10 s.
  options.Http.IdleSeconds = static_cast<unsigned>(options.Http.HeaderSeconds) * 2;
  return {options, false, {}};
}

// Both URI schemes count. Anything else, including a plain or relative path, is taken as an SQLite
// file.
bool IsPostgresUri(const std::string& database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

}  // namespace scores
