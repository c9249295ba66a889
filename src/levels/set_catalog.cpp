/*
 * Lists level sets in the given folders and makes a file-name key per set. FindSets keeps ".lvl"
 * files and folders holding campaign.txt, sorts each folder's finds by path, and reads only their
 * heads through ReadSetHeader.
 */
#include "levels/set_catalog.h"

#include <algorithm>
#include <system_error>

#include "levels/level_set_file.h"

namespace qblevels {

namespace {

constexpr size_t kKeyLength = 40;

bool IsSet(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  if (entry.is_directory(error)) {
    return std::filesystem::is_regular_file(entry.path() / "campaign.txt", error);
  }
  return entry.is_regular_file(error) && entry.path().extension() == ".lvl";
}

}  // namespace

std::vector<SetEntry> FindSets(const std::vector<std::filesystem::path>& folders) {
  std::vector<SetEntry> sets;
  for (const std::filesystem::path& folder : folders) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // A read error ends this folder's listing, and sets found before it are kept.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      if (IsSet(*it)) {
        found.push_back(it->path());
      }
    }
    std::sort(found.begin(), found.end());
    for (const std::filesystem::path& path : found) {
      SetHeader header = ReadSetHeader(path);
      sets.push_back({path, std::move(header.title), std::move(header.author)});
    }
  }
  return sets;
}

std::string SetFileKey(const std::filesystem::path& path) {
  const std::filesystem::path named = path.has_filename() ? path : path.parent_path();
  std::string key;
  for (const char c : named.stem().string()) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // ASCII letters and digits stay, '-', '_' and ' ' become '-', and anything else is dropped:
    // "My Set_2.lvl" gives "My-Set-2".
    if (key.size() < kKeyLength && (keep || c == '-' || c == '_' || c == ' ')) {
      key += keep ? c : '-';
    }
  }
  return key.empty() ? "set" : key;
}

}  // namespace qblevels
