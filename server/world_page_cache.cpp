/*
 * A mutex guards a map from key to page and generation; Find answers only when the generation
 * matches.
 */
#include "world_page_cache.h"

namespace scores {

std::optional<std::string> WorldPageCache::Find(const std::string& key, uint64_t generation) const {
  const std::lock_guard lock(mutex_);
  const auto found = pages_.find(key);
  if (found == pages_.end() || found->second.Generation != generation) {
    return std::nullopt;
  }
  return found->second.Page;
}

void WorldPageCache::Keep(const std::string& key, uint64_t generation, const std::string& page) {
  const std::lock_guard lock(mutex_);
  // A new key arriving at capacity empties the whole map first; replacing a kept key never does.
  if (pages_.size() >= most_ && !pages_.contains(key)) {
    pages_.clear();
  }
  pages_[key] = {generation, page};
}

}  // namespace scores
