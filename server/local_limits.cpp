/*
 * Keeps single-use tokens with expiry times and per-address request counts, each behind its own
 * mutex. Each class pairs a map with a queue in insertion order, so the oldest entry sits at the
 * front and pruning or eviction never scans. Callers pass `now` in seconds, the unit kMinute is
 * counted in.
 */
#include "local_limits.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "online/record_codec.h"

namespace scores {
namespace {

constexpr size_t kTokenLetters = 16;
constexpr int64_t kMinute = 60;

}  // namespace

std::string RandomToken() {
  std::array<unsigned char, kTokenLetters> bytes;
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for a token");
  }
  std::string token;
  // 256 is a multiple of 32, so every letter is equally likely.
  for (const unsigned char b : bytes) {
    token.push_back(kRecordLetters[b % kRecordLetters.size()]);
  }
  return token;
}

std::string TokenBook::Issue(int64_t now, int64_t lifetime) {
  // The token is drawn before the lock is taken. If the random source fails, the exception leaves
  // the book unchanged.
  std::string token = RandomToken();
  const std::lock_guard lock(mutex_);
  Prune(now);
  // At capacity the oldest issued token is dropped even while open. Pruning again moves the front
  // past used or expired entries, so each pass drops one token still counted.
  while (static_cast<int64_t>(expiry_.size()) >= capacity_ && !issued_.empty()) {
    expiry_.erase(issued_.front().first);
    issued_.pop_front();
    Prune(now);
  }
  expiry_[token] = now + lifetime;
  issued_.emplace_back(token, now + lifetime);
  return token;
}

bool TokenBook::Use(std::string_view token, int64_t now) {
  const std::lock_guard lock(mutex_);
  const auto found = expiry_.find(std::string(token));
  if (found == expiry_.end()) {
    return false;
  }
  // A token is erased whether or not it has expired. A second Use, or one after expiry, returns
  // false.
  const bool open = now < found->second;
  expiry_.erase(found);
  Prune(now);
  return open;
}

int64_t TokenBook::Open(int64_t now) {
  const std::lock_guard lock(mutex_);
  Prune(now);
  return static_cast<int64_t>(expiry_.size());
}

void TokenBook::Prune(int64_t now) {
  while (!issued_.empty()) {
    const auto& [token, expiry] = issued_.front();
    const auto open = expiry_.find(token);
    // Stops at the first entry still open and unexpired. Entries for tokens already used are
    // popped here.
    if (open != expiry_.end() && now < expiry) {
      break;
    }
    if (open != expiry_.end()) {
      expiry_.erase(open);
    }
    issued_.pop_front();
  }
}

bool RateCounter::Count(std::string_view address, int64_t now, int perMinute) {
  const std::lock_guard lock(mutex_);
  // Windows that ended are of no more use; they sit at the front of the order.
  while (!order_.empty() && now - windows_.at(order_.front()).Start >= kMinute) {
    windows_.erase(order_.front());
    order_.pop_front();
  }
  auto found = windows_.find(std::string(address));
  if (found == windows_.end()) {
    // A new address at capacity takes the place of the one whose window started first.
    if (static_cast<int64_t>(windows_.size()) >= capacity_ && !order_.empty()) {
      windows_.erase(order_.front());
      order_.pop_front();
    }
    order_.emplace_back(address);
    found = windows_.emplace(std::string(address), Window{now, 0, std::prev(order_.end())}).first;
  }
  // The count grows past the limit too. With perMinute 3, the fourth and later requests return
  // false until one comes 60 or more after Start.
  ++found->second.Count;
  return found->second.Count <= perMinute;
}

size_t RateCounter::Addresses() {
  const std::lock_guard lock(mutex_);
  return windows_.size();
}

}  // namespace scores
