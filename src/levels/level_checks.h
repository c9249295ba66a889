// The compiler's rules for a level as a whole. The source parser names the line of the first
// fault; the editor marks every fault on the cell or the mover it concerns.
#pragma once

#include <string>
#include <vector>

#include "levels/level_codec.h"

namespace qblevels {

struct LevelFault {
  int row = 0;        // 1..20: the cell of the grid the fault is on (0 for a mover's own fault)
  int column = 0;     // 1..20, or 0 with row
  int mover = -1;     // index into Level::travellers when the fault is a mover's, else -1
  int waypoint = -1;  // index into that mover's waypoints, or -1 for the mover as a whole
  std::string message;
  bool operator==(const LevelFault&) const = default;
};

// Every fault, the grid's first (top row first), then the movers' in their order.
std::vector<LevelFault> CheckLevel(const Level& level);

bool IsStackCell(int32_t value);
// A cell value that makes a block (1..10), as opposed to empty or reserved.
bool IsBlockCell(int32_t value);

}  // namespace qblevels
