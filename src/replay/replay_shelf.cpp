/*
 * Keeps replay files in a "replays" folder under the data folder: the last game under one fixed
 * name, and the best games each under a name that holds its score and a sequence number. Saving
 * first makes the folder and deletes any ".qbr.new" leftovers. A best replay is offered against
 * the files whose names parse and whose frame checks out. It is refused unless it beats the lowest
 * of a full set; otherwise it is written atomically, and then every whole file past
 * kBestReplayCount is removed. Listing reads the same names and frame checks, so it shows what
 * offering would compare against.
 */
#include "replay/replay_shelf.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "persist/file_store.h"
#include "replay/replay.h"
#include "replay/replay_format.h"

namespace {

constexpr std::string_view kBestPrefix = "best-";
constexpr std::string_view kSuffix = ".qbr";
constexpr std::string_view kLeftoverSuffix = ".qbr.new";
constexpr std::string_view kLastName = "last.qbr";
// Ten digits hold any uint32 number and any int32 score once it is offset.
constexpr size_t kDigits = 10;
// A negative score is stored as score plus 2^31: -1 becomes "n2147483647" and the lowest int32
// becomes "n0000000000".
constexpr int64_t kNegativeOffset = int64_t{1} << 31;

struct BestFile {
  std::filesystem::path Path;
  int32_t Score = 0;
  uint32_t Number = 0;
};

// Zero-pads to kDigits characters, so 42 becomes "0000000042".
std::string Digits(uint64_t value) {
  std::string text = std::to_string(value);
  return std::string(kDigits - text.size(), '0') + text;
}

// For example, BestName(1500, 3) is "best-p0000001500-0000000003.qbr".
std::string BestName(int32_t score, uint32_t number) {
  const std::string key = score < 0 ? "n" + Digits(static_cast<uint64_t>(score + kNegativeOffset))
                                    : "p" + Digits(static_cast<uint64_t>(score));
  return std::string(kBestPrefix) + key + "-" + Digits(number) + std::string(kSuffix);
}

// Only exactly kDigits decimal characters are taken, with no sign or space; ten digits cannot
// overflow uint64.
std::optional<uint64_t> ParseDigits(std::string_view text) {
  if (text.size() != kDigits)
    return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// Only the names BestName makes, so every kept replay has exactly one name.
std::optional<BestFile> ParseBestName(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  std::string_view rest = name;
  if (!rest.starts_with(kBestPrefix) || !rest.ends_with(kSuffix))
    return std::nullopt;
  rest.remove_prefix(kBestPrefix.size());
  rest.remove_suffix(kSuffix.size());
  // What remains must be a key letter, ten digits, a '-' and ten more digits: 22 characters.
  if (rest.size() != 1 + kDigits + 1 + kDigits || rest[1 + kDigits] != '-')
    return std::nullopt;
  const auto key = ParseDigits(rest.substr(1, kDigits));
  const auto number = ParseDigits(rest.substr(2 + kDigits));
  if (!key || !number || *number > std::numeric_limits<uint32_t>::max())
    return std::nullopt;
  BestFile file{path, 0, static_cast<uint32_t>(*number)};
  // These ranges mirror BestName, so a name whose key is out of range is refused rather than read
  // as some other score.
  if (rest[0] == 'p' && *key <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    file.Score = static_cast<int32_t>(*key);
  else if (rest[0] == 'n' && *key < static_cast<uint64_t>(kNegativeOffset))
    file.Score = static_cast<int32_t>(static_cast<int64_t>(*key) - kNegativeOffset);
  else
    return std::nullopt;
  return file;
}

// Checks only the frame (magic, version, sizes, checksum) without unpacking. An unreadable file,
// or one larger than kReplayFileMax, counts as not whole.
bool IsWholeReplayFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kReplayFileMax)
    return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  return in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)) &&
         ReplayFrameProblem(bytes).empty();
}

// Any error ends the listing quietly, so a missing folder yields no files.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error))
      files.push_back(it->path());
  }
  return files;
}

// A write cut off by a crash leaves "<name>.qbr.new" behind; nothing ever reads one.
void RemoveLeftovers(const std::filesystem::path& folder) {
  for (const auto& file : FilesIn(folder)) {
    if (file.filename().string().ends_with(kLeftoverSuffix)) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  }
}

// Every file named as a best replay, whole or not, best first.
std::vector<BestFile> NamedBest(const std::filesystem::path& folder) {
  std::vector<BestFile> best;
  for (const auto& file : FilesIn(folder))
    if (auto parsed = ParseBestName(file))
      best.push_back(std::move(*parsed));
  // Higher scores come first; among equal scores the lower number, the earlier replay, comes
  // first.
  std::sort(best.begin(), best.end(), [](const BestFile& a, const BestFile& b) {
    return a.Score != b.Score ? a.Score > b.Score : a.Number < b.Number;
  });
  return best;
}

std::vector<BestFile> WholeBest(std::vector<BestFile> named) {
  std::erase_if(named, [](const BestFile& file) { return !IsWholeReplayFile(file.Path); });
  return named;
}

// Reports its failure on stderr. Leftovers are swept every time the shelf is made.
bool MakeShelf(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "quasarball: %s could not be made (%s); the replay is not kept\n",
                 folder.c_str(), error.message().c_str());
    return false;
  }
  RemoveLeftovers(folder);
  return true;
}

}  // namespace

std::filesystem::path ReplayShelfFolder(const std::filesystem::path& dataFolder) {
  return dataFolder / "replays";
}

std::filesystem::path LastReplayPath(const std::filesystem::path& dataFolder) {
  return ReplayShelfFolder(dataFolder) / kLastName;
}

// The last replay is replaced on every save, with no frame check and no score comparison.
bool SaveLastReplay(const std::filesystem::path& dataFolder, std::span<const uint8_t> replay) {
  return MakeShelf(ReplayShelfFolder(dataFolder)) &&
         WriteFileAtomically(LastReplayPath(dataFolder), replay);
}

bool OfferBestReplay(const std::filesystem::path& dataFolder, int32_t score,
                     std::span<const uint8_t> replay) {
  const auto folder = ReplayShelfFolder(dataFolder);
  if (!MakeShelf(folder))
    return false;
  const std::vector<BestFile> named = NamedBest(folder);
  const std::vector<BestFile> whole = WholeBest(named);
  // A full set takes only a score strictly above its lowest whole replay; a tie with the lowest is
  // refused.
  if (whole.size() >= kBestReplayCount && score <= whole[kBestReplayCount - 1].Score)
    return false;

  // The highest number is taken over every named file, damaged ones included, so a new name never
  // matches an existing file.
  uint32_t highest = 0;
  for (const BestFile& file : named)
    highest = std::max(highest, file.Number);
  if (highest == std::numeric_limits<uint32_t>::max()) {
    std::fprintf(stderr, "quasarball: %s has no replay number left; the replay is not kept\n",
                 folder.c_str());
    return false;
  }
  // An empty shelf starts at 0; otherwise the new number is one above the highest. The maximum was
  // refused above so this addition cannot wrap to 0.
  const uint32_t number = named.empty() ? 0 : highest + 1;
  if (!WriteFileAtomically(folder / BestName(score, number), replay))
    return false;

  // Written before the lowest goes, so a crash in between leaves eleven, never nine.
  const std::vector<BestFile> now = WholeBest(NamedBest(folder));
  // Only files that pass the frame check are counted and removed here; a damaged file with a best
  // name stays on disk.
  for (size_t i = kBestReplayCount; i < now.size(); ++i) {
    std::error_code ignored;
    std::filesystem::remove(now[i].Path, ignored);
  }
  return true;
}

std::vector<TShelvedReplay> ListBestReplays(const std::filesystem::path& dataFolder) {
  std::vector<TShelvedReplay> list;
  for (const BestFile& file : WholeBest(NamedBest(ReplayShelfFolder(dataFolder)))) {
    // Eleven are there only after a crash between keeping a new one and dropping the lowest.
    if (list.size() == kBestReplayCount)
      break;
    list.push_back({file.Path, file.Score});
  }
  return list;
}
