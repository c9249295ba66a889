// Upload tokens and request counts held in this process's memory, for one service instance over
// SQLite; both are bounded, so no mix of requests makes them grow without end. Instances that
// share their tokens and counts keep them in PostgreSQL instead (postgres_store.h).
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scores {

// 16 letters of the record alphabet from the operating system's cryptographic random source.
std::string RandomToken();

// Open tokens, at most `capacity`: issuing one more drops the oldest.
class TokenBook {
 public:
  explicit TokenBook(int64_t capacity) : capacity_(capacity) {}
  std::string Issue(int64_t now, int64_t lifetime);
  bool Use(std::string_view token, int64_t now);
  int64_t Open(int64_t now);

 private:
  // Drops expired and used tokens from the front of the issue order, so memory follows the
  // tokens still open rather than all ever issued.
  void Prune(int64_t now);

  int64_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, int64_t> expiry_;  // open token -> expiry time
  std::deque<std::pair<std::string, int64_t>> issued_;
};

// Counts per address in windows of one minute, each starting with the address's first request,
// for at most `capacity` addresses: a new one beyond that replaces the one whose window is
// oldest (expired windows go first).
class RateCounter {
 public:
  explicit RateCounter(int64_t capacity) : capacity_(capacity) {}
  bool Count(std::string_view address, int64_t now, int perMinute);
  size_t Addresses();

 private:
  struct Window {
    int64_t Start = 0;
    int Count = 0;
    std::list<std::string>::iterator Place;  // in order_
  };

  int64_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  std::list<std::string> order_;  // addresses by the start of their window, oldest first
};

}  // namespace scores
