// Load and attacks on quasarball-scores over loopback, with the service's resident memory and
// the processes' CPU time measured as they go:
//   1. SQLite: version+upload pairs, then world-page views, from keep-alive clients;
//      then version requests alone, whose tokens are never used;
//   2. 300 slow clients (a header line every 2 s) and 300 idle ones, each reconnecting when
//      cut, while one normal client asks for versions on fresh connections: its latency;
//   3. four requests of a million headers each;
//   4. world-page views (all results, a full page) alone, then while results and their
//      replays arrive at the upload limit from many addresses (each address a result and its
//      replay every 12 s, which is 10 uploads a minute), every replay re-run by the service's
//      quasarball-verify: a game's replay file when one is given, else a game begun and left
//      alone for five minutes;
//   5. PostgreSQL (a server of our own, with its default durability) under two instances:
//      pairs whose version is asked at one instance and whose upload goes to the other, then
//      views spread over both.
// The per-address limits are raised for the load phases (every client is on loopback), but for
// the upload limit in phase 4.
//   build/scores_bench [seconds per phase] [clients] [replaying addresses] [replay file]
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/record_codec.h"
#include "postgres_server.h"
#include "raw_client.h"
#include "replay/replay.h"
#include "replay/rules_version.h"
#include "replay_fixture.h"
#include "scores_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using scores_test::ScoresProcess;

// The per-address limits raised far beyond what the load can reach, so that every client, all on
// loopback, is served. Every instance but the replay phase's gets these; that one leaves out
// "--upload-limit", so its uploads meet the service's own limit.
const std::vector<std::string> kRaised = {"--upload-limit", "1000000000",        "--request-limit",
                                          "1000000000",     "--max-per-address", "1000"};
// A version request; the reply carries the token that an upload must quote (see TokenOf). The slow
// attackers send this same path as a raw request line.
const std::string kVersion = "/cgi/version.pl?version&prg=Quasarball";

// Reads the VmRSS line of /proc/<pid>/status. atol skips the blanks after the colon and stops at "
// kB", so the value is in KiB. Gives -1 when no such line is read, for example once the process
// has gone.
long ResidentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) {
      return std::atol(line.c_str() + 6);
    }
  }
  return -1;
}

// User and system CPU seconds of one process, and of its children when `withChildren`.
double CpuSeconds(int pid, bool withChildren = false) {
  // Parses /proc/<pid>/stat after the last ')', since the command name in parentheses may itself
  // hold spaces or ')'. The tokens after ") " start at field 3. Field 4 is the parent's pid, and
  // fields 14 and 15 are user and system time in clock ticks, which are divided by the ticks per
  // second. An unreadable file has no ')' and gives 0.
  const auto of = [](const std::filesystem::path& stat, int* parent) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
      return 0.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 4 && parent) {
        *parent = std::stoi(field);
      }
      if (i == 14 || i == 15) {
        ticks += std::stod(field);
      }
      // Nothing past field 15 is needed, so the rest of the line is not parsed.
      if (i == 15) {
        break;
      }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  };
  double seconds = of("/proc/" + std::to_string(pid) + "/stat", nullptr);
  // Adds every process listed in /proc at this moment whose parent is `pid`: only direct children
  // still running, not grandchildren. For example, a postmaster with 2 s and three backends with 1
  // s each gives 5 s.
  if (withChildren) {
    // With an error code, a failure to open /proc leaves the loop empty instead of throwing.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
      const std::string name = entry.path().filename().string();
      if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) {
        int parent = 0;
        const double own = of(entry.path() / "stat", &parent);
        if (parent == pid) {
          seconds += own;
        }
      }
    }
  }
  return seconds;
}

// User and system CPU seconds of the children `pid` has waited for.
double ChildrenCpuSeconds(int pid) {
  // Fields 16 and 17 of the stat line, the children's user and system ticks, grow only when a
  // child has exited and been waited for. A verifier still running is therefore not counted yet.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return 0;
  }
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field && i <= 17; ++i) {
    if (i == 16 || i == 17) {
      ticks += std::stod(field);
    }
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Skips four '|' separators and returns the fifth field. For example, "a|b|c|d|TOKEN|e" gives
// "TOKEN". With no '|' after the field, substr takes the rest of the reply.
std::string TokenOf(const std::string& reply) {
  size_t at = 0;
  for (int field = 0; field < 4; ++field) {
    at = reply.find('|', at) + 1;
  }
  return reply.substr(at, reply.find('|', at) - at);
}

// Nearest rank by truncation, on a vector the caller has sorted. For example, with 101 samples q =
// 0.99 picks index 99. An empty vector gives 0.
double Quantile(std::vector<double>& sorted, double q) {
  return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * (sorted.size() - 1))];
}

// The outcome of one timed phase; Run returns it with Millis sorted.
struct Phase {
  std::vector<double> Millis;  // one per finished unit of work
  // Units whose work returned true, and those that returned false.
  long Done = 0;
  long Failed = 0;
};

// Blocks the caller for about `seconds`, printing each pid's RSS once a second, joined by "/".
// Because the clock is checked before each one-second sleep, the last sample can land up to a
// second past the end. This wait is also what sets the length of a Run phase.
void SampleMemory(const std::vector<int>& pids, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::printf("  service memory (RSS, MiB):");
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (size_t i = 0; i < pids.size(); ++i) {
      std::printf("%s%.1f", i == 0 ? " " : "/", static_cast<double>(ResidentKiB(pids[i])) / 1024);
    }
    std::fflush(stdout);
  }
  std::printf("\n");
}

// Runs `work` (one unit, true when it succeeded) on `clients` threads for `seconds`; each
// thread has a keep-alive client for every port.
template <typename Work>
Phase Run(const std::vector<int>& ports, int clients, double seconds, const std::vector<int>& pids,
          Work work) {
  // Each thread writes only its own Phase, so the threads need no lock; the phases are merged
  // after join.
  std::vector<Phase> perClient(static_cast<size_t>(clients));
  // Threads check this only between units, so a unit already in flight still finishes and is
  // recorded.
  std::atomic<bool> stop = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      std::vector<std::unique_ptr<httplib::Client>> connections;
      for (const int port : ports) {
        // One keep-alive connection per port, so with two ports each thread holds a connection to
        // each instance.
        connections.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        connections.back()->set_keep_alive(true);
        connections.back()->set_tcp_nodelay(true);
        // A reply stalled for 10 s fails the unit instead of holding up the join at the end.
        connections.back()->set_read_timeout(10);
      }
      Phase& mine = perClient[static_cast<size_t>(i)];
      for (long n = 0; !stop; ++n) {
        const auto start = Clock::now();
        // The work gets the thread's connections, its index and its unit count. UploadPair uses
        // these to alternate ports and to make scores distinct.
        const bool ok = work(connections, i, n);
        mine.Millis.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Failed units are timed as well, so the latency quantiles include them.
        ++(ok ? mine.Done : mine.Failed);
      }
    });
  }
  SampleMemory(pids, seconds);
  stop = true;
  for (std::thread& t : threads) {
    t.join();
  }
  Phase all;
  for (const Phase& p : perClient) {
    all.Millis.insert(all.Millis.end(), p.Millis.begin(), p.Millis.end());
    all.Done += p.Done;
    all.Failed += p.Failed;
  }
  // Sorted for Quantile and for Report's maximum, which is the last element.
  std::sort(all.Millis.begin(), all.Millis.end());
  return all;
}

// Accepted per second counts only successes, while requests per second counts every unit times
// requestsPerUnit. For example, 1000 pairs done and 10 failed over 20 s give 50/s accepted and
// (1010 × 2) / 20 = 101 requests/s.
void Report(const char* what, Phase& phase, double seconds, int requestsPerUnit) {
  std::printf(
      "  %s: %.0f/s accepted (%ld in %.0f s, %ld failed), %.0f requests/s; "
      "latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
      what, static_cast<double>(phase.Done) / seconds, phase.Done, seconds, phase.Failed,
      static_cast<double>(phase.Done + phase.Failed) * requestsPerUnit / seconds,
      Quantile(phase.Millis, 0.5), Quantile(phase.Millis, 0.99),
      phase.Millis.empty() ? 0.0 : phase.Millis.back());
}

using Connections = std::vector<std::unique_ptr<httplib::Client>>;

// A version at one instance and the upload at the next (the only one when there is one).
bool UploadPair(Connections& connections, int id, long n) {
  // With two connections the instances swap on each unit: an even n asks at 0 and uploads at 1, an
  // odd n the reverse. With one connection both requests go to it.
  httplib::Client& first = *connections[static_cast<size_t>(n) % connections.size()];
  httplib::Client& second = *connections[static_cast<size_t>(n + 1) % connections.size()];
  const auto version = first.Get(kVersion);
  if (!version || version->status != 200) {
    return false;
  }
  // The score id × 1,000,000 + n mod 1,000,000 gives each thread its own range. For example,
  // thread 3 at unit 42 claims 3000042.
  const std::string inf = EncodeRecord(BuildResultRecord(
      "Bench", static_cast<int32_t>(id * 1'000'000 + n % 1'000'000), TokenOf(version->body), "UK"));
  // The upload counts only when the body is exactly "OK".
  const auto upload = second.Get("/cgi/version.pl?hs&prg=Quasarball&inf=" + inf);
  return upload && upload->body == "OK";
}

// Asks for versions only, so every token issued stays unused; the phase then reads the service's
// count of open tokens.
bool Version(Connections& connections, int, long n) {
  const auto reply = connections[static_cast<size_t>(n) % connections.size()]->Get(kVersion);
  return reply && reply->status == 200;
}

// The service's own count of open tokens, from its metrics page.
long OpenTokens(int port) {
  // Finds the metric's line by its preceding newline and trailing space, then parses the number
  // after it. Gives -1 when the page or the metric is missing.
  httplib::Client client("127.0.0.1", port);
  const auto page = client.Get("/metrics");
  const std::string name = "\nquasarball_open_tokens ";
  const size_t at = page ? page->body.find(name) : std::string::npos;
  return at == std::string::npos ? -1 : std::atol(page->body.c_str() + at + name.size());
}

bool View(Connections& connections, int, long n) {
  const auto page = connections[static_cast<size_t>(n) % connections.size()]->Get(
      "/cgi/version.pl?prg=Quasarball&show&type=0");
  return page && page->status == 200;
}

// The same page with "all" added: every result instead of the first page.
bool ViewAll(Connections& connections, int, long n) {
  const auto page = connections[static_cast<size_t>(n) % connections.size()]->Get(
      "/cgi/version.pl?prg=Quasarball&show&type=0&all");
  return page && page->status == 200;
}

int ConnectFrom(const std::string& from, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Holds `slow` connections that send a header line every 2 s and `idle` ones that send
// nothing, from 127.0.2.x (ten per address), putting back each one the service closes.
class Attackers {
 public:
  Attackers(int port, int slow, int idle) : port_(port) {
    for (int i = 0; i < slow + idle; ++i) {
      slots_.push_back({-1, i < slow, {}, "127.0.2." + std::to_string(1 + i / 10)});
    }
    // Started only after slots_ is filled; while it runs, only this thread touches the slots.
    thread_ = std::thread([this] { Hold(); });
  }
  // The thread is stopped and joined before the descriptors are closed, so Hold never uses a
  // closed one.
  ~Attackers() {
    stop_ = true;
    thread_.join();
    for (Slot& slot : slots_) {
      if (slot.Fd >= 0) {
        close(slot.Fd);
      }
    }
  }
  // The number of open connections averaged over Hold's passes.
  double MeanOpen() const { return samples_ ? static_cast<double>(openSum_) / samples_ : 0; }
  long Reconnects() const { return reconnects_; }

 private:
  struct Slot {
    int Fd;
    bool Slow;
    Clock::time_point NextLine;
    std::string From;
  };

  // Each pass reopens closed slots, sends any due header line, counts the open slots and then
  // polls them all for up to 50 ms. The 50 ms bound keeps the 2 s lines on time and lets stop_ be
  // noticed.
  void Hold() {
    while (!stop_) {
      const auto now = Clock::now();
      std::vector<pollfd> pollers;
      long open = 0;
      for (Slot& slot : slots_) {
        if (slot.Fd < 0) {
          // Every attempt counts, the first and the failed ones included, so the count begins at
          // the number of slots. A failed attempt leaves Fd at -1, and the next pass tries again.
          slot.Fd = ConnectFrom(slot.From, port_);
          ++reconnects_;
          if (slot.Fd >= 0 && slot.Slow) {
            // The request line alone, with no blank line after it, so the request never completes.
            // 53 is the length of this literal. MSG_NOSIGNAL turns a closed peer into an error
            // instead of SIGPIPE.
            send(slot.Fd, "GET /cgi/version.pl?version&prg=Quasarball HTTP/1.1\r\n", 53,
                 MSG_NOSIGNAL);
            slot.NextLine = now + std::chrono::seconds(2);
          }
        } else if (slot.Slow && now >= slot.NextLine) {
          // Another 11-byte header line keeps the request open. A failed send closes the slot, and
          // the next pass reopens it.
          if (send(slot.Fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL) <= 0) {
            close(slot.Fd);
            slot.Fd = -1;
          }
          slot.NextLine = now + std::chrono::seconds(2);
        }
        if (slot.Fd >= 0) {
          ++open;
        }
        // Closed slots are pushed too, with fd -1, which poll ignores; this keeps index i of
        // pollers matched to slot i.
        pollers.push_back({slot.Fd, POLLIN, 0});
      }
      openSum_ += open;
      ++samples_;
      if (poll(pollers.data(), pollers.size(), 50) > 0) {
        for (size_t i = 0; i < pollers.size(); ++i) {
          char scrap[4096];
          // A readable or hung-up slot is read once without blocking. End of stream or an error
          // closes the slot, while any data, such as a reply, is thrown away and the connection
          // kept.
          if (pollers[i].fd >= 0 && (pollers[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
              recv(pollers[i].fd, scrap, sizeof scrap, MSG_DONTWAIT) <= 0) {
            close(slots_[i].Fd);
            slots_[i].Fd = -1;
          }
        }
      }
    }
  }

  int port_;
  std::vector<Slot> slots_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
  long openSum_ = 0;
  long samples_ = 0;
  std::atomic<long> reconnects_ = 0;
};

void AttackPhase(ScoresProcess& server, int pid, double seconds) {
  std::printf("300 slow + 300 idle connections held, one normal client on fresh connections\n");
  // Only the service process's own CPU time is measured here.
  const double cpuBefore = CpuSeconds(pid);
  std::vector<double> millis;
  long failed = 0;
  double meanOpen = 0;
  long reconnects = 0;
  {
    // Scoped, so the attackers' connections are closed before the report.
    Attackers attackers(server.Port(), 300, 300);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let them all connect
    // Memory is printed from a second thread while this thread times the normal client.
    std::thread sampler([&] { SampleMemory({pid}, seconds); });
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      const auto start = Clock::now();
      // A fresh connection for every request, so it must be accepted alongside the held ones. The
      // 10 ms pause limits it to under 100 requests a second.
      const auto reply = scores_test::RawGet(server.Port(), kVersion);
      millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      failed += !reply || reply->Status != 200;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sampler.join();
    meanOpen = attackers.MeanOpen();
    reconnects = attackers.Reconnects();
  }
  std::sort(millis.begin(), millis.end());
  std::printf(
      "  normal client: %zu requests, %ld failed; latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n"
      "  attackers: %.0f connections open on average, %ld connects (each cut one comes back)\n"
      "  service CPU %.2f s\n",
      millis.size(), failed, Quantile(millis, 0.5), Quantile(millis, 0.99),
      millis.empty() ? 0.0 : millis.back(), meanOpen, reconnects, CpuSeconds(pid) - cpuBefore);
}

// Four connections from 127.0.3.1. Each sends a request line and Host, then batches of 1000 header
// lines until 1000 batches are sent or a send fails, and never the blank line that would end the
// request.
void HeadersPhase(ScoresProcess& server, int pid) {
  std::printf("four requests of a million headers each\n");
  const long before = ResidentKiB(pid);
  std::string batch;
  // Lines are 17 bytes plus the digits of i, so one batch is 17,000 + 2,890 = 19,890 bytes. A full
  // request is therefore about 19.9 MB of headers.
  for (int i = 0; i < 1000; ++i) {
    batch += "X-Many-" + std::to_string(i) + ": header\r\n";
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto client = scores_test::RawClient::Connect(server.Port(), "127.0.3.1");
    client->Send("GET " + kVersion + " HTTP/1.1\r\nHost: x\r\n");
    int sent = 0;
    while (sent < 1000 && client->Send(batch)) {
      ++sent;
    }
    const auto reply = client->Read(2);
    // Prints the batch count followed by "000", which gives headers in thousands. A missing reply
    // shows as status 0.
    std::printf("  request %d: %d000 headers sent before the service closed, answered %d\n",
                attempt + 1, sent, reply ? reply->Status : 0);
  }
  std::printf("  service memory (RSS): %.1f MiB before, %.1f MiB after\n",
              static_cast<double>(before) / 1024, static_cast<double>(ResidentKiB(pid)) / 1024);
}

}  // namespace

// The same search as OpenTokens for any metric, with + 2 for the newline and the space. A missing
// metric gives 0 instead of -1, so before/after differences still subtract.
long MetricOf(int port, const std::string& name) {
  httplib::Client client("127.0.0.1", port);
  const auto page = client.Get("/metrics");
  const size_t at = page ? page->body.find("\n" + name + " ") : std::string::npos;
  return at == std::string::npos ? 0 : std::atol(page->body.c_str() + at + name.size() + 2);
}

// Letters only, as a name must be, and different for every `n`.
std::string NameFor(long n) {
  // Appends base-26 letters, least significant first, up to ten characters in all. For example, 27
  // gives "Rbb" and 0 gives "R".
  std::string name = "R";
  for (; n > 0 && name.size() < 10; n /= 26) {
    name += static_cast<char>('a' + n % 26);
  }
  return name;
}

// One address's result and replay, as the game sends them: true when the replay was taken.
bool SendWithReplay(int port, const std::string& from, const scores_test::RealReplay& replay,
                    long n) {
  // All three requests come from the same address: the version for a token, the result with the
  // replay's claimed score, and then the replay quoting that token.
  const auto version = scores_test::RawGet(port, kVersion, "", from);
  if (!version || version->Status != 200) {
    return false;
  }
  const std::string token = TokenOf(version->Body);
  const std::string inf =
      EncodeRecord(BuildResultRecord(NameFor(n), replay.Reached.Score, token, "UK"));
  const auto upload =
      scores_test::RawGet(port, "/cgi/version.pl?hs&prg=Quasarball&inf=" + inf, "", from);
  if (!upload || upload->Status != 200) {
    return false;
  }
  const auto client = scores_test::RawClient::Connect(port, from);
  // The replay goes as a raw POST body whose Content-Length is the file's size, with the rules
  // version in the query.
  if (!client ||
      !client->Send("POST /cgi/replay?prg=Quasarball&rules=" + std::to_string(kRulesVersion) +
                    "&token=" + token + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                    std::to_string(replay.Bytes.size()) + "\r\n\r\n" + replay.Bytes)) {
    return false;
  }
  const auto taken = client->Read(10);
  // The replay counts as taken only on 202.
  return taken && taken->Status == 202;
}

// A game's replay file, with the score it claims; nothing when it is none.
std::optional<scores_test::RealReplay> ReplayFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is decoded only to check that it is a replay and to read the result it claims. The
  // bytes sent are the file as read.
  const TReplayRead read =
      DecodeReplay({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!read.Replay) {
    return std::nullopt;
  }
  return scores_test::RealReplay{bytes, read.Replay->Result};
}

void ReplayPhase(const scores_test::TempFolder& folder, int clients, double seconds, int addresses,
                 const char* replayFile) {
  // Without a file argument, a replay of 5 × 60 × 60 = 18,000 steps is made, which is five minutes
  // at 60 steps a second.
  const std::optional<scores_test::RealReplay> replay =
      replayFile ? ReplayFile(replayFile) : scores_test::IdleReplay(QB_VERIFIER, 5 * 60 * 60);
  if (!replay) {
    std::printf("replay phase skipped: no replay to send\n");
    return;
  }
  const std::string database = folder.File("replays.sqlite");
  {
    // Three seconds of upload pairs with raised limits fill the database, so the world page has
    // results to show.
    auto filling = ScoresProcess::Start(database, kRaised, folder.File("log-fill"));
    if (!filling) {
      return;
    }
    Run({filling->Port()}, clients, 3, {filling->Pid()}, UploadPair);
  }
  // On the filled database, the upload limit is left at the service's default and replays are
  // re-run by the verifier.
  auto server = ScoresProcess::Start(
      database,
      {"--request-limit", "1000000000", "--max-per-address", "1000", "--verifier", QB_VERIFIER},
      folder.File("log-replays"));
  if (!server) {
    std::printf("replay phase skipped: the service did not start\n");
    return;
  }
  const int pid = server->Pid();
  std::printf(
      "world-page views alone, then while %d addresses send a result and its replay "
      "(%zu bytes, claiming score %d) every 12 s\n",
      addresses, replay->Bytes.size(), replay->Reached.Score);
  // Two rounds of each, taking turns, so that what else the machine does falls on both alike.
  long alone = 0;
  long busy = 0;
  for (int round = 0; round < 2; ++round) {
    double cpu = CpuSeconds(pid);
    Phase quiet = Run({server->Port()}, clients, seconds, {pid}, ViewAll);
    Report("world-page views alone", quiet, seconds, 1);
    std::printf("  service CPU %.2f s\n", CpuSeconds(pid) - cpu);
    alone += quiet.Done;

    std::atomic<bool> stop = false;
    std::mutex stopping;
    std::condition_variable stopped;
    // Replays answered 202 in this round.
    std::atomic<long> taken = 0;
    std::vector<std::thread> senders;
    for (int a = 0; a < addresses; ++a) {
      senders.emplace_back([&, a] {
        const std::string from = "127.0.3." + std::to_string(1 + a);
        // The addresses take turns, so that replays arrive evenly rather than all at once. A
        // sender sleeps until its turn: waking to look at the clock would cost the phase measured.
        auto next = Clock::now() + std::chrono::milliseconds(12'000 * a / addresses);
        for (long n = 0; !stop; ++n) {
          {
            std::unique_lock lock(stopping);
            // The predicate makes wait_until return true as soon as stop is set, so a sender
            // leaves at once instead of sleeping out its 12 s.
            if (stopped.wait_until(lock, next, [&] { return stop.load(); })) {
              break;
            }
          }
          // The next turn is scheduled from the previous one, not from when this send finishes. A
          // send that takes over 12 s makes the next one due at once.
          next += std::chrono::seconds(12);
          // Distinct across rounds and addresses while n stays below 100,000. For example, in
          // round 1 with 64 addresses, address 3 gives (64 + 3) × 100,000 + n = 6,700,000 + n.
          const long unique = (round * addresses + a) * 100'000 + n;
          taken += SendWithReplay(server->Port(), from, *replay, unique) ? 1 : 0;
        }
      });
    }
    // Baselines are taken after the senders start. The verifier figure grows only as verifier
    // processes exit.
    cpu = CpuSeconds(pid);
    const double verifiers = ChildrenCpuSeconds(pid);
    const long judged = MetricOf(server->Port(), "quasarball_verdicts_total{verdict=\"verified\"}");
    Phase loaded = Run({server->Port()}, clients, seconds, {pid}, ViewAll);
    {
      // Setting stop under the mutex means a sender between its predicate check and its wait
      // cannot miss the notify.
      const std::lock_guard lock(stopping);
      stop = true;
    }
    stopped.notify_all();
    for (std::thread& t : senders) {
      t.join();
    }
    Report("world-page views with replays arriving", loaded, seconds, 1);
    std::printf(
        "  replays taken %ld, verified %ld; CPU: service %.2f s, verifiers %.2f s\n", taken.load(),
        MetricOf(server->Port(), "quasarball_verdicts_total{verdict=\"verified\"}") - judged,
        CpuSeconds(pid) - cpu, ChildrenCpuSeconds(pid) - verifiers);
    busy += loaded.Done;
  }
  // The share of views kept under replay load. For example, 36,000 views against 40,000 alone
  // gives 0.900.
  std::printf("  views with replays / views alone, over both rounds: %.3f\n",
              alone > 0 ? static_cast<double>(busy) / static_cast<double>(alone) : 0.0);
  server->Signal(SIGTERM);
  server->Wait(10);
}

int main(int argc, char** argv) {
  // Seconds per phase, clients and replaying addresses default to 20, 32 and 64. atof and atoi
  // give 0 for text that is not a number.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
  const int clients = argc > 2 ? std::atoi(argv[2]) : 32;
  const int replaying = argc > 3 ? std::atoi(argv[3]) : 64;
  scores_test::TempFolder folder;

  auto sqlite = ScoresProcess::Start(folder.File("scores.sqlite"), kRaised, folder.File("log"));
  if (!sqlite) {
    std::fprintf(stderr, "scores_bench: the service did not start\n");
    return 1;
  }
  const int pid = sqlite->Pid();
  std::printf("quasarball-scores over SQLite on 127.0.0.1:%d, %d clients, %.0f s per phase\n",
              sqlite->Port(), clients, seconds);
  std::printf("version + upload pairs\n");
  double cpu = CpuSeconds(pid);
  Phase uploads = Run({sqlite->Port()}, clients, seconds, {pid}, UploadPair);
  Report("uploads (latency per pair)", uploads, seconds, 2);
  std::printf("  service CPU %.2f s\n", CpuSeconds(pid) - cpu);
  // The phase before filled the database with this many results.
  std::printf("world-page views (best 100 of %ld)\n", uploads.Done);
  cpu = CpuSeconds(pid);
  Phase views = Run({sqlite->Port()}, clients, seconds, {pid}, View);
  Report("world-page views", views, seconds, 1);
  std::printf("  service CPU %.2f s\n", CpuSeconds(pid) - cpu);

  std::printf("version requests alone: tokens issued and never used (at most 100000 open)\n");
  Phase versions = Run({sqlite->Port()}, clients, seconds, {pid}, Version);
  Report("versions", versions, seconds, 1);
  // Read once the version phase has ended.
  std::printf("  open tokens at the end: %ld\n", OpenTokens(sqlite->Port()));

  AttackPhase(*sqlite, pid, seconds);
  HeadersPhase(*sqlite, pid);
  sqlite->Signal(SIGTERM);
  const auto stopStart = Clock::now();
  // -1 when Wait gives no status. This status also decides the exit code later.
  const int stopped = sqlite->Wait(10).value_or(-1);
  std::printf("SIGTERM: status %d after %.0f ms\n", stopped,
              std::chrono::duration<double, std::milli>(Clock::now() - stopStart).count());

  ReplayPhase(folder, clients, seconds, replaying, argc > 4 ? argv[4] : nullptr);

  std::string error;
  // pg_stat_statements tells which statements the database's time goes to.
  const auto postgres = scores_test::PostgresServer::Start(
      error, true, "-c shared_preload_libraries=pg_stat_statements -c track_wal_io_timing=on");
  if (!postgres) {
    std::printf("PostgreSQL phases skipped: %s\n", error.c_str());
    // Skipping PostgreSQL is not a failure: the exit code then rests on the SQLite instance's
    // shutdown alone.
    return stopped == 0 ? 0 : 1;
  }
  const std::string uri = postgres->CreateDatabase(error);
  postgres->QueryOne(uri, "CREATE EXTENSION pg_stat_statements");
  auto first = ScoresProcess::Start(uri, kRaised, folder.File("log1"));
  auto second = ScoresProcess::Start(uri, kRaised, folder.File("log2"));
  if (uri.empty() || !first || !second) {
    std::fprintf(stderr, "scores_bench: the PostgreSQL instances did not start: %s\n",
                 error.c_str());
    return 1;
  }
  const std::vector<int> ports = {first->Port(), second->Port()};
  const std::vector<int> pids = {first->Pid(), second->Pid()};
  // The postmaster's CPU with its children takes in the backends serving both instances.
  const int postmaster = postgres->ServerPid();
  // Resets the WAL figures so that the first phase reports only its own syncs.
  postgres->QueryOne(uri, "SELECT pg_stat_reset_shared('wal')");
  std::printf("two instances over one PostgreSQL database (default durability), %d clients\n",
              clients);
  for (const bool viewing : {false, true}) {
    std::printf("%s\n", viewing ? "world-page views, alternating instances"
                                : "version at one instance, upload at the other");
    const double service = CpuSeconds(pids[0]) + CpuSeconds(pids[1]);
    const double database = CpuSeconds(postmaster, true);
    Phase phase = Run(ports, clients, seconds, pids, viewing ? View : UploadPair);
    Report(viewing ? "world-page views" : "uploads (latency per pair)", phase, seconds,
           viewing ? 1 : 2);
    std::printf("  CPU: the two instances %.2f s, PostgreSQL %.2f s\n",
                CpuSeconds(pids[0]) + CpuSeconds(pids[1]) - service,
                CpuSeconds(postmaster, true) - database);
    // The six statements with more than 100 calls that took the most total time, with whitespace
    // collapsed and cut to 70 characters. Each row is indented by four spaces.
    std::printf("  statements by time in the database (calls, ms in all, ms each, statement):\n%s",
                postgres
                    ->Query(uri,
                            "SELECT '    ' || calls, round(total_exec_time::numeric, 0), "
                            "round(mean_exec_time::numeric, 3), "
                            "left(regexp_replace(query, '\\s+', ' ', 'g'), 70) "
                            "FROM pg_stat_statements WHERE calls > 100 "
                            "ORDER BY total_exec_time DESC LIMIT 6",
                            "  ")
                    .c_str());
    std::printf("  write-ahead log: %s syncs to disk, %s ms in them\n",
                postgres->QueryOne(uri, "SELECT wal_sync FROM pg_stat_wal").c_str(),
                postgres->QueryOne(uri, "SELECT round(wal_sync_time) FROM pg_stat_wal").c_str());
    // Both sets of statistics are reset after each phase, so the next phase reports only its own.
    postgres->QueryOne(uri, "SELECT pg_stat_statements_reset()");
    postgres->QueryOne(uri, "SELECT pg_stat_reset_shared('wal')");
  }
  first->Signal(SIGTERM);
  second->Signal(SIGTERM);
  // An optional compares equal to 0 only when it holds 0, so an instance that gives no status
  // counts as unclean.
  const bool clean = first->Wait(10) == 0 && second->Wait(10) == 0;
  return stopped == 0 && clean ? 0 : 1;
}
