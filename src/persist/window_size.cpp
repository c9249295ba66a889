/*
 * Restores the window size saved by the last run and saves it again on the way out. The file is
 * kept only for a size other than 800 x 600.
 */
#include "persist/window_size.h"

#include <array>
#include <system_error>

#include "engine/engine.h"
#include "engine/paths.h"
#include "persist/byte_io.h"
#include "persist/file_store.h"

namespace {

constexpr const char* kFile = "data\\window.dat";
constexpr size_t kBytes = 4;
constexpr int32_t kOpeningWidth = 800;
constexpr int32_t kOpeningHeight = 600;

}  // namespace

void LoadWindowSize() {
  const auto path = SavedFilePath(kFile);
  RemoveLeftoverTemporary(path);
  // With no file, or one that is not exactly 4 bytes, the engine keeps its own opening size.
  if (const auto bytes = ReadExactFile(path, kBytes)) {
    // The engine refuses a size no window may take.
    iWindowSizeSet(byte_io::GetU16(*bytes, 0), byte_io::GetU16(*bytes, 2));
  }
}

void SaveWindowSize() {
  int32_t width = 0, height = 0;
  iWindowSizeGet(&width, &height);
  const auto path = SavedFilePath(kFile);
  if (width == kOpeningWidth && height == kOpeningHeight) {
    // The error_code overload does not throw, so a missing file or a failed removal is ignored.
    std::error_code error;
    std::filesystem::remove(path, error);
    return;
  }
  std::array<uint8_t, kBytes> bytes{};
  byte_io::PutU16(bytes, 0, static_cast<uint16_t>(width));
  byte_io::PutU16(bytes, 2, static_cast<uint16_t>(height));
  WriteFileAtomically(path, bytes);
}
