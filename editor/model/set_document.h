// The set being edited, free of any display: its levels and their cells and movers, every edit
// undoable without limit until the editor closes, the compiler's faults on the cells they
// concern, and saving that never replaces a good set with a faulty one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_checks.h"
#include "levels/level_set_file.h"

namespace qbeditor {

// A fault of the compiler's, placed on the grid cell it concerns (a mover's on its waypoint).
struct CellFault {
  int row = 1;     // 1..20
  int column = 1;  // 1..20
  std::string message;
};

struct SaveOutcome {
  bool saved = false;
  std::string message;  // why it was not saved
};

class SetDocument {
 public:
  // A new set of one empty level.
  SetDocument();
  // Throws qblevels::SourceError naming the file and line of the first fault. A set read from
  // a folder (the game's own) has no path: it is saved under a new name.
  static SetDocument Open(const std::filesystem::path& path);
  // The game's own levels, read back from its compiled files; saved under a new name.
  static SetDocument FromGame(const std::vector<qblevels::Level>& levels);

  const qblevels::LevelSet& Set() const { return set_; }
  size_t LevelCount() const { return set_.levels.size(); }
  size_t Current() const { return current_; }
  void Select(size_t level);
  const qblevels::LevelSource& Level() const { return set_.levels[current_]; }
  const std::filesystem::path& Path() const { return path_; }

  // A drag of the mouse: every edit between the two is one step of undo.
  void BeginStroke();
  void EndStroke();

  // Cells run 1..20; false when nothing changed (outside the grid, or the same value).
  bool Paint(int row, int column, int32_t value);
  void SetSetTitle(const std::string& title);
  void SetAuthor(const std::string& author);
  void SetLevelTitle(const std::string& title);

  // Travelling blocks of the current level. Waypoint times are the leg to the next waypoint
  // (from the last back to the first), in milliseconds.
  size_t AddMover(int32_t kind, int column, int row, int32_t time_ms);
  void AddWaypoint(size_t mover, int column, int row, int32_t time_ms);
  void MoveWaypoint(size_t mover, size_t waypoint, int column, int row);
  void SetLegTime(size_t mover, size_t waypoint, int32_t time_ms);
  void SetMoverKind(size_t mover, int32_t kind);
  // Removing a mover's last waypoint removes the mover.
  void RemoveWaypoint(size_t mover, size_t waypoint);
  void RemoveMover(size_t mover);

  // The set's levels. The new, pasted or moved level becomes the current one. A set keeps at
  // least one level: deleting the only one is refused (false).
  void InsertLevel(size_t at);
  bool DeleteLevel(size_t at);
  void CopyLevel(size_t at);
  bool PasteLevel(size_t at);  // false with nothing copied
  void MoveLevel(size_t from, size_t to);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Undo();
  void Redo();
  // Differs from what was last opened or saved.
  bool Modified() const { return set_ != saved_; }

  std::vector<CellFault> Faults(size_t level) const;
  // The first level with a fault, if any.
  std::optional<size_t> FirstFaultyLevel() const;

  // Writes the set atomically (the old file stays whole until the new one is safe). A set with
  // faults is not written over a file that holds a good set.
  SaveOutcome Save(const std::filesystem::path& path);

 private:
  struct Snapshot {
    qblevels::LevelSet set;
    size_t current = 0;
  };
  // Keeps the state before an edit for undo (once per stroke).
  void Remember();
  qblevels::Level& Edited() { return set_.levels[current_].level; }
  qblevels::TravellingBlock& Mover(size_t mover) { return Edited().travellers.at(mover); }

  qblevels::LevelSet set_;
  qblevels::LevelSet saved_;
  size_t current_ = 0;
  std::filesystem::path path_;
  std::vector<Snapshot> undo_;
  std::vector<Snapshot> redo_;
  bool in_stroke_ = false;
  bool stroke_remembered_ = false;
  std::optional<qblevels::LevelSource> clipboard_;
};

// Where a mover is `seconds` after the level starts, in grid cells (column, row, 1-based, with
// fractions between cells): it runs each leg in its time, straight, and round again.
struct GridPoint {
  double column = 1;
  double row = 1;
};
GridPoint MoverPosition(const qblevels::TravellingBlock& mover, double seconds);

// The set of one level test play starts: the level alone, named after it.
qblevels::LevelSet TestPlaySet(const qblevels::LevelSet& set, size_t level);

// The seconds on a level's clock when it starts as level `number` of a set.
double LevelClockSeconds(int number);

}  // namespace qbeditor
