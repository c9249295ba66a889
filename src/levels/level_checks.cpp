/*
 * Collects every fault of a level rather than stopping at the first. CheckStacks scans the grid's
 * border for stack cells, then CheckMover checks each travelling block's kind, its waypoint list,
 * and each waypoint's cell and travel time. Grid faults carry a 1-based row and column; mover
 * faults carry row and column 0 with the mover's index and the waypoint's, or -1 for the mover as
 * a whole. A single waypoint can earn two faults, one for its place and one for its time.
 */
#include "levels/level_checks.h"

namespace qblevels {

namespace {

constexpr int32_t kMaxMoverKind = 255;

std::string Cell(const Waypoint& point) {
  return std::to_string(point.column) + "," + std::to_string(point.row);
}

bool OnGrid(const Waypoint& point) {
  return point.column >= 1 && point.column <= kGridSize && point.row >= 1 && point.row <= kGridSize;
}

// A stack on the edge would release blocks into cells the grid does not have.
void CheckStacks(const Level& level, std::vector<LevelFault>& faults) {
  for (int row = 0; row < kGridSize; ++row) {
    for (int column = 0; column < kGridSize; ++column) {
      // Cells are held from 0, so the edge is rows and columns 0 and kGridSize - 1.
      const bool edge = row == 0 || column == 0 || row == kGridSize - 1 || column == kGridSize - 1;
      if (edge && IsStackCell(level.cells[row][column])) {
        faults.push_back({row + 1, column + 1, -1, -1,
                          "a stack in column " + std::to_string(column + 1) +
                              " sits on the edge of the grid, where it would release blocks "
                              "outside it"});
      }
    }
  }
}

void CheckMover(const Level& level, int index, std::vector<LevelFault>& faults) {
  const TravellingBlock& block = level.travellers[static_cast<size_t>(index)];
  const auto fault = [&](int waypoint, const std::string& message) {
    faults.push_back({0, 0, index, waypoint, message});
  };
  // The stack test comes first, so a stack kind is reported only as a stack and not also as out of
  // range.
  if (IsStackCell(block.kind)) {
    fault(-1, "a mover cannot be a stack (kind " + std::to_string(block.kind) +
                  "): its hidden blocks would be other blocks of the level");
  } else if (block.kind < 1 || block.kind > kMaxMoverKind) {
    fault(-1, "mover kind " + std::to_string(block.kind) + " is outside 1..6, 10..255");
  }
  if (block.waypoints.empty()) {
    fault(-1, "a mover needs waypoints written as COLUMN,ROW TIMEms");
  }
  for (size_t n = 0; n < block.waypoints.size(); ++n) {
    const Waypoint& point = block.waypoints[n];
    const int at = static_cast<int>(n);
    // The cell lookup sits in the else branch, so an off-grid waypoint never indexes outside
    // cells.
    if (!OnGrid(point)) {
      fault(at, "waypoint " + Cell(point) + " is outside the grid: columns and rows run 1..20");
    } else if (IsBlockCell(level.cells[point.row - 1][point.column - 1])) {
      // A mover leaving a waypoint clears that cell, which would wipe a fixed block's place.
      fault(at, "waypoint " + Cell(point) + " lies on a fixed block");
    }
    // Checked even for an off-grid waypoint, independently of its place.
    if (point.time_ms <= 0) {
      fault(at, "travel time " + std::to_string(point.time_ms) + "ms must be above 0 ms");
    }
  }
}

}  // namespace

bool IsStackCell(int32_t value) {
  return value >= kFirstStack && value <= kLastStack;
}

bool IsBlockCell(int32_t value) {
  return value >= 1 && value <= kArmouredBlock;
}

std::vector<LevelFault> CheckLevel(const Level& level) {
  std::vector<LevelFault> faults;
  CheckStacks(level, faults);
  for (size_t n = 0; n < level.travellers.size(); ++n) {
    CheckMover(level, static_cast<int>(n), faults);
  }
  return faults;
}

}  // namespace qblevels
