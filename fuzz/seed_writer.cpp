// Writes the seeds that are no file of the build: the saved files as the game's own writers
// write them, the level files joined into the levels target's input, sample requests, and
// sample replays (whole files, and a body alone for the reader's inner layer).
//
//   qb_fuzz_seeds CORPUS_FOLDER Levels.dat Dynamic.dat
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "online/record_codec.h"
#include "persist/records.h"
#include "persist/settings.h"
#include "replay/replay.h"
#include "replay/replay_format.h"
#include "sample_replay.h"

namespace {

// Set from the first argument before any Write; each fuzz target gets its own folder under it.
std::filesystem::path corpus;

// Creates the target's folder if needed and writes the file in binary, replacing any file of that
// name.
void Write(const std::string& target, const std::string& name, std::span<const uint8_t> bytes) {
  std::filesystem::create_directories(corpus / target);
  std::ofstream(corpus / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Writes the string's characters without a terminator.
void Write(const std::string& target, const std::string& name, const std::string& text) {
  Write(target, name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Reads the whole file as raw bytes.
std::vector<uint8_t> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  // Needs exactly three arguments; otherwise prints the usage and returns 2.
  if (argc != 4) {
    std::fputs("usage: qb_fuzz_seeds CORPUS_FOLDER Levels.dat Dynamic.dat\n", stderr);
    return 2;
  }
  corpus = argv[1];
  // The engine is reset before any of the game's writers run.
  headless::Reset();

  Write("settings", "settings.dat", TSettings{}.Serialize());
  TSettings changed;
  changed.Windowed = 0;
  changed.SoundVolume = 35;
  changed.Country = "Atlantis";
  changed.BossShift = 1;
  Write("settings", "changed.dat", changed.Serialize());

  Write("records", "records.dat", SerializeRecords(DefaultRecords()));
  TRecordsTable records = DefaultRecords();
  records[0] = {"Vega", 123456};
  // An entry with an empty name and a negative score, beside a played one.
  records[9] = {"", -1};
  Write("records", "played.dat", SerializeRecords(records));

  // The boss-file fuzzer takes byte 1 of an 8-byte file as the preset state, so these two seeds
  // preset different states.
  Write("boss_file", "menu.dat", std::vector<uint8_t>{0, 4, 1, 0, 0, 0, 0, 0});
  Write("boss_file", "playing.dat", std::vector<uint8_t>{0, 3, 0, 0, 0, 0, 0, 0});

  const std::vector<uint8_t> levels = Read(argv[2]);
  const std::vector<uint8_t> dynamic = Read(argv[3]);
  std::vector<uint8_t> joined;
  // The 4-byte little-endian length of Levels.dat that the levels fuzzer splits on: a size of
  // 0x1234 gives 34 12 00 00.
  for (int shift = 0; shift < 32; shift += 8) {
    joined.push_back(static_cast<uint8_t>(levels.size() >> shift));
  }
  joined.insert(joined.end(), levels.begin(), levels.end());
  joined.insert(joined.end(), dynamic.begin(), dynamic.end());
  Write("levels", "campaign.bin", joined);

  // The same record both encoded, as the inf parameter carries it, and as plain text.
  const std::string record = BuildResultRecord("Vega", 123456, "TOKEN", "Atlantis");
  Write("record_codec", "inf.txt", EncodeRecord(record));
  Write("record_codec", "record.txt", record);

  // No line break follows these targets, so the request fuzzer reads each one as a GET.
  const std::string path = "/cgi/version.pl?prg=Quasarball";
  Write("score_request", "version.txt", path + "&version=1");
  Write("score_request", "upload.txt", path + "&hs=1&inf=" + EncodeRecord(record));
  Write("score_request", "world.txt", path + "&show=1&type=0&country=Atlantis&range=week");
  Write("score_request", "json.txt", path + "&show=1&type=0&format=json");

  Write("replay", "played.qbr", EncodeReplay(SampleReplay(200, 1)).Bytes);
  // Steps[2] is written to, so the sample must have at least three steps.
  TReplay everyKind = SampleReplay(3, 2);
  everyKind.Steps[0].Events = {KeyEvent(InputKind::KeyDown, 203), KeyEvent(InputKind::KeyClick, 1),
                               PointerMoveEvent(-7, 3)};
  everyKind.Steps[2].Events = {ButtonEvent(InputKind::ButtonClick, 2), ClockReadEvent(1, 4)};
  Write("replay", "every_kind.qbr", EncodeReplay(everyKind).Bytes);
  // A bare body, for the reader's inner layer behind the checksum and packing.
  Write("replay", "every_kind.body", EncodeReplayBody(everyKind));
  // Its 200 steps stay under the re-run fuzzer's cap of 3000.
  Write("rerun", "played.body", EncodeReplayBody(SampleReplay(200, 1)));
  return 0;
}
