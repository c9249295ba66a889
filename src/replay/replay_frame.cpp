// The outer layer of a replay file: the magic, the version, the packed body and its checksum.
//
// The checksum is zlib's CRC-32 over the whole file rather than zstd's own content checksum: it
// covers the frame's header as well as the body, it is checked before a damaged body is handed
// to the decompressor at all, and any tool (Python's zlib.crc32, the service) can check a file
// without taking the zstd frame apart.
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>

#include "replay/replay_format.h"

namespace {

constexpr std::array<uint8_t, 8> kMagic = {0x89, 'Q', 'B', 'R', 'P', 0x0D, 0x0A, 0x1A};
constexpr size_t kVersionAt = 8;
constexpr size_t kBodySizeAt = 10;
constexpr size_t kPackedSizeAt = 14;
constexpr size_t kHeaderBytes = 18;
constexpr size_t kChecksumBytes = 4;

// Most of a replay is the noise in the measured step times, which no level packs: level 19 saves
// 2 % over 9 and takes ten times as long when the game ends (bench/replay_bench measures both).
constexpr int kPackLevel = 9;
// 8 MiB: what the packer may look back, and so all the unpacker ever keeps beyond the body.
constexpr int kWindowLog = 23;

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint16_t GetU16(std::span<const uint8_t> in, size_t at) {
  return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

uint32_t GetU32(std::span<const uint8_t> in, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  return v;
}

uint32_t Checksum(std::span<const uint8_t> bytes) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

struct FreeCompressor {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct FreeDecompressor {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

std::string Bytes(size_t n) {
  return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

}  // namespace

std::optional<std::vector<uint8_t>> SealReplayBody(std::span<const uint8_t> body) {
  if (body.size() > kReplayBodyMax)
    return std::nullopt;
  std::unique_ptr<ZSTD_CCtx, FreeCompressor> packer(ZSTD_createCCtx());
  if (!packer)
    return std::nullopt;
  ZSTD_CCtx_setParameter(packer.get(), ZSTD_c_compressionLevel, kPackLevel);
  ZSTD_CCtx_setParameter(packer.get(), ZSTD_c_windowLog, kWindowLog);
  ZSTD_CCtx_setParameter(packer.get(), ZSTD_c_contentSizeFlag, 1);
  ZSTD_CCtx_setParameter(packer.get(), ZSTD_c_checksumFlag, 0);

  std::vector<uint8_t> file(kMagic.begin(), kMagic.end());
  PutU16(file, kReplayFormatVersion);
  PutU32(file, static_cast<uint32_t>(body.size()));
  PutU32(file, 0);  // the packed size, once known
  file.resize(kHeaderBytes + ZSTD_compressBound(body.size()));
  const size_t packed = ZSTD_compress2(packer.get(), file.data() + kHeaderBytes,
                                       file.size() - kHeaderBytes, body.data(), body.size());
  if (ZSTD_isError(packed) || kHeaderBytes + packed + kChecksumBytes > kReplayFileMax)
    return std::nullopt;
  file.resize(kHeaderBytes + packed);
  for (size_t i = 0; i < 4; ++i)
    file[kPackedSizeAt + i] = static_cast<uint8_t>(packed >> (8 * i));
  PutU32(file, Checksum(file));
  return file;
}

std::string ReplayFrameProblem(std::span<const uint8_t> file) {
  const size_t magicSeen = std::min(file.size(), kMagic.size());
  if (!std::equal(kMagic.begin(), kMagic.begin() + magicSeen, file.begin()))
    return "not a replay file: it does not begin as one";
  if (file.size() > kReplayFileMax)
    return "the file is " + Bytes(file.size()) + ", more than the " + Bytes(kReplayFileMax) +
           " a replay may have";
  if (file.size() < kHeaderBytes + kChecksumBytes)
    return "the file is cut short: " + Bytes(file.size()) + " is less than any replay";
  const uint16_t version = GetU16(file, kVersionAt);
  if (version == 0)
    return "format version 0 was never written";
  if (version > kReplayFormatVersion)
    return "the replay's format version " + std::to_string(version) +
           " is newer than this game reads (" + std::to_string(kReplayFormatVersion) + ")";
  // Format 1 held key and button movements, which no longer say what the rules were answered.
  if (version < kReplayFormatOldestRead)
    return "the replay's format version " + std::to_string(version) + " is no longer read";
  const size_t bodySize = GetU32(file, kBodySizeAt);
  if (bodySize > kReplayBodyMax)
    return "the body is said to unpack to " + Bytes(bodySize) + ", more than the " +
           Bytes(kReplayBodyMax) + " a replay may have";
  const size_t packedSize = GetU32(file, kPackedSizeAt);
  const size_t packedThere = file.size() - kHeaderBytes - kChecksumBytes;
  if (packedSize > packedThere)
    return "the file is cut short: the packed body is said to have " + Bytes(packedSize) + ", " +
           Bytes(packedThere) + " are there";
  if (packedSize < packedThere)
    return "the file goes on for " + Bytes(packedThere - packedSize) + " past the replay's end";
  const auto covered = file.first(kHeaderBytes + packedSize);
  if (Checksum(covered) != GetU32(file, kHeaderBytes + packedSize))
    return "the checksum does not match: the file is damaged";
  return {};
}

TReplayBody OpenReplayFile(std::span<const uint8_t> file) {
  if (std::string problem = ReplayFrameProblem(file); !problem.empty())
    return {std::nullopt, std::move(problem)};
  const size_t bodySize = GetU32(file, kBodySizeAt);
  const auto packed = file.subspan(kHeaderBytes, GetU32(file, kPackedSizeAt));

  std::unique_ptr<ZSTD_DCtx, FreeDecompressor> unpacker(ZSTD_createDCtx());
  if (!unpacker)
    return {std::nullopt, "no memory to unpack the replay"};
  ZSTD_DCtx_setParameter(unpacker.get(), ZSTD_d_windowLogMax, kWindowLog);

  // The body grows with what the frame really gives, in pieces, so a few hostile bytes that
  // claim a large body cannot make us allocate it; nothing past the declared size is kept.
  std::vector<uint8_t> body;
  std::vector<uint8_t> piece(ZSTD_DStreamOutSize());
  ZSTD_inBuffer in{packed.data(), packed.size(), 0};
  while (true) {
    ZSTD_outBuffer out{piece.data(), piece.size(), 0};
    const size_t inBefore = in.pos;
    const size_t result = ZSTD_decompressStream(unpacker.get(), &out, &in);
    if (ZSTD_isError(result))
      return {std::nullopt,
              std::string("the packed body cannot be unpacked: ") + ZSTD_getErrorName(result)};
    if (out.pos > bodySize - body.size())
      return {std::nullopt,
              "the packed body unpacks to more than the " + Bytes(bodySize) + " it declares"};
    body.insert(body.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(out.pos));
    if (result == 0)
      break;
    if (out.pos < out.size && in.pos == in.size)
      return {std::nullopt, "the packed body ends early"};
    if (out.pos == 0 && in.pos == inBefore)
      return {std::nullopt, "the packed body cannot be unpacked: no progress"};
  }
  if (in.pos != in.size)
    return {std::nullopt, "bytes follow the packed body's frame"};
  if (body.size() != bodySize)
    return {std::nullopt, "the packed body unpacks to " + Bytes(body.size()) + ", not the " +
                              Bytes(bodySize) + " it declares"};
  return {std::move(body), {}, GetU16(file, kVersionAt)};
}

std::optional<uint32_t> ReplayRulesVersion(std::span<const uint8_t> file) {
  if (!ReplayFrameProblem(file).empty())
    return std::nullopt;
  const auto packed = file.subspan(kHeaderBytes, GetU32(file, kPackedSizeAt));
  std::unique_ptr<ZSTD_DCtx, FreeDecompressor> unpacker(ZSTD_createDCtx());
  if (!unpacker)
    return std::nullopt;
  ZSTD_DCtx_setParameter(unpacker.get(), ZSTD_d_windowLogMax, kWindowLog);
  // The version is the body's first number: a varint of at most five bytes.
  std::array<uint8_t, 5> head{};
  ZSTD_inBuffer in{packed.data(), packed.size(), 0};
  ZSTD_outBuffer out{head.data(), head.size(), 0};
  while (out.pos < out.size) {
    const size_t before = in.pos + out.pos;
    const size_t result = ZSTD_decompressStream(unpacker.get(), &out, &in);
    if (ZSTD_isError(result) || result == 0 || in.pos + out.pos == before)
      break;
  }
  uint64_t version = 0;
  for (size_t i = 0; i < out.pos; ++i) {
    version |= static_cast<uint64_t>(head[i] & 0x7F) << (7 * i);
    if ((head[i] & 0x80) == 0)
      return version <= std::numeric_limits<uint32_t>::max()
                 ? std::optional(static_cast<uint32_t>(version))
                 : std::nullopt;
  }
  return std::nullopt;
}
