// World pages as they were rendered, served again while the results they show cannot have
// changed: the world page is what most requests ask for, and rendering it anew for each costs a
// query and the page's text. An entry is good only for the store generation it was made at, so
// any write since makes it stale. A hostile client can ask for many different pages (countries
// are free text), so the cache holds a bounded number and starts over when full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace scores {

class WorldPageCache {
 public:
  explicit WorldPageCache(size_t most = 64) : most_(most) {}

  // The page kept under `key` when it was made at `generation`.
  std::optional<std::string> Find(const std::string& key, uint64_t generation) const;
  void Keep(const std::string& key, uint64_t generation, const std::string& page);

 private:
  struct Entry {
    uint64_t Generation = 0;
    std::string Page;
  };

  const size_t most_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry> pages_;
};

}  // namespace scores
