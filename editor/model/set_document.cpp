/*
 * Keeps the edited level set beside the copy last opened or saved, so Modified is a plain
 * comparison, and two snapshot stacks for undo and redo. Each edit calls Remember before it
 * changes anything, and an edit that finds nothing to change returns before Remember, so it leaves
 * no empty undo step. Cell and mover edits act on the current level through Edited and Mover;
 * level edits make the level concerned current. Faults places the level checker's findings on grid
 * cells, and Save runs the same checker before it writes.
 */
#include "set_document.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "persist/file_store.h"

namespace qbeditor {

namespace {

bool OnGrid(int row, int column) {
  return row >= 1 && row <= qblevels::kGridSize && column >= 1 && column <= qblevels::kGridSize;
}

int Clamp(int value) {
  return std::clamp(value, 1, qblevels::kGridSize);
}

qblevels::LevelSource EmptyLevel() {
  return {"New level", {}};
}

// True when the file holds a set the game could play.
bool HoldsGoodSet(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    return false;
  }
  // A file that cannot be read as a set throws here and counts as not good, so Save may write over
  // it.
  try {
    const qblevels::LevelSet set = qblevels::ReadLevelSet(path);
    return std::all_of(set.levels.begin(), set.levels.end(), [](const auto& source) {
      return qblevels::CheckLevel(source.level).empty();
    });
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

SetDocument::SetDocument() {
  set_.title = "New set";
  set_.levels.push_back(EmptyLevel());
  saved_ = set_;
}

SetDocument SetDocument::Open(const std::filesystem::path& path) {
  SetDocument document;
  document.set_ = qblevels::ReadLevelSet(path);
  document.saved_ = document.set_;
  // The error_code form keeps a failed check from throwing; the path is then kept as the save
  // path.
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) {
    document.path_ = path;
  }
  return document;
}

SetDocument SetDocument::FromGame(const std::vector<qblevels::Level>& levels) {
  SetDocument document;
  document.set_ = {"Quasarball", {}, {}};
  for (size_t n = 0; n < levels.size(); ++n) {
    document.set_.levels.push_back({"Level " + std::to_string(n + 1), levels[n]});
  }
  // An empty list still gets one level, because Select and DeleteLevel subtract one from the level
  // count.
  if (document.set_.levels.empty()) {
    document.set_.levels.push_back(EmptyLevel());
  }
  document.saved_ = document.set_;
  return document;
}

void SetDocument::Select(size_t level) {
  // An index past the end selects the last level.
  current_ = std::min(level, set_.levels.size() - 1);
}

void SetDocument::Remember() {
  // Inside a stroke only the first edit stores a snapshot; outside one, stroke_remembered_ stays
  // false, so every edit stores its own.
  if (in_stroke_ && stroke_remembered_) {
    return;
  }
  stroke_remembered_ = in_stroke_;
  undo_.push_back({set_, current_});
  // After a new edit the redo steps can no longer be reached, so they are dropped.
  redo_.clear();
}

void SetDocument::BeginStroke() {
  in_stroke_ = true;
  stroke_remembered_ = false;
}

void SetDocument::EndStroke() {
  in_stroke_ = false;
  stroke_remembered_ = false;
}

bool SetDocument::Paint(int row, int column, int32_t value) {
  // Rows and columns are 1-based here and 0-based in cells.
  if (!OnGrid(row, column) || Level().level.cells[row - 1][column - 1] == value) {
    return false;
  }
  Remember();
  Edited().cells[row - 1][column - 1] = value;
  return true;
}

void SetDocument::SetSetTitle(const std::string& title) {
  if (title != set_.title) {
    Remember();
    set_.title = title;
  }
}

void SetDocument::SetAuthor(const std::string& author) {
  if (author != set_.author) {
    Remember();
    set_.author = author;
  }
}

void SetDocument::SetLevelTitle(const std::string& title) {
  if (title != Level().title) {
    Remember();
    set_.levels[current_].title = title;
  }
}

size_t SetDocument::AddMover(int32_t kind, int column, int row, int32_t time_ms) {
  Remember();
  Edited().travellers.push_back({kind, {{Clamp(column), Clamp(row), time_ms}}});
  return Edited().travellers.size() - 1;
}

void SetDocument::AddWaypoint(size_t mover, int column, int row, int32_t time_ms) {
  Remember();
  Mover(mover).waypoints.push_back({Clamp(column), Clamp(row), time_ms});
}

void SetDocument::MoveWaypoint(size_t mover, size_t waypoint, int column, int row) {
  qblevels::Waypoint& point = Mover(mover).waypoints.at(waypoint);
  // Compares the clamped target, so dragging past the grid edge while the waypoint already sits on
  // that edge records no undo step.
  if (point.column == Clamp(column) && point.row == Clamp(row)) {
    return;
  }
  Remember();
  qblevels::Waypoint& moved = Mover(mover).waypoints.at(waypoint);
  moved.column = Clamp(column);
  moved.row = Clamp(row);
}

void SetDocument::SetLegTime(size_t mover, size_t waypoint, int32_t time_ms) {
  if (Mover(mover).waypoints.at(waypoint).time_ms != time_ms) {
    Remember();
    Mover(mover).waypoints.at(waypoint).time_ms = time_ms;
  }
}

void SetDocument::SetMoverKind(size_t mover, int32_t kind) {
  if (Mover(mover).kind != kind) {
    Remember();
    Mover(mover).kind = kind;
  }
}

void SetDocument::RemoveWaypoint(size_t mover, size_t waypoint) {
  // at() throws for a missing waypoint before Remember stores a snapshot.
  Mover(mover).waypoints.at(waypoint);
  Remember();
  auto& points = Mover(mover).waypoints;
  points.erase(points.begin() + static_cast<std::ptrdiff_t>(waypoint));
  if (points.empty()) {
    // Taking away the mover in the same step means one Undo restores both the waypoint and the
    // mover.
    Edited().travellers.erase(Edited().travellers.begin() + static_cast<std::ptrdiff_t>(mover));
  }
}

void SetDocument::RemoveMover(size_t mover) {
  Mover(mover);  // throws for a mover that is not there, before anything is remembered
  Remember();
  Edited().travellers.erase(Edited().travellers.begin() + static_cast<std::ptrdiff_t>(mover));
}

void SetDocument::InsertLevel(size_t at) {
  Remember();
  at = std::min(at, set_.levels.size());
  set_.levels.insert(set_.levels.begin() + static_cast<std::ptrdiff_t>(at), EmptyLevel());
  current_ = at;
}

bool SetDocument::DeleteLevel(size_t at) {
  if (set_.levels.size() < 2 || at >= set_.levels.size()) {
    return false;
  }
  Remember();
  set_.levels.erase(set_.levels.begin() + static_cast<std::ptrdiff_t>(at));
  // The current level keeps pointing at the same level when one before it goes: with three levels,
  // current 2, deleting 0 gives current 1; deleting 2 while current is 2 gives min(2, 1) = 1.
  current_ = std::min(current_ > at ? current_ - 1 : current_, set_.levels.size() - 1);
  return true;
}

void SetDocument::CopyLevel(size_t at) {
  // Copying changes no level, so it records no undo step; at() throws for an index past the end.
  clipboard_ = set_.levels.at(at);
}

bool SetDocument::PasteLevel(size_t at) {
  if (!clipboard_) {
    return false;
  }
  Remember();
  // An index past the end appends the pasted level.
  at = std::min(at, set_.levels.size());
  set_.levels.insert(set_.levels.begin() + static_cast<std::ptrdiff_t>(at), *clipboard_);
  current_ = at;
  return true;
}

void SetDocument::MoveLevel(size_t from, size_t to) {
  // A target past the end moves the level to the last place; a source past the end changes
  // nothing.
  to = std::min(to, set_.levels.size() - 1);
  if (from == to || from >= set_.levels.size()) {
    return;
  }
  Remember();
  qblevels::LevelSource moved = std::move(set_.levels[from]);
  set_.levels.erase(set_.levels.begin() + static_cast<std::ptrdiff_t>(from));
  set_.levels.insert(set_.levels.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  current_ = to;
}

void SetDocument::Undo() {
  if (undo_.empty()) {
    return;
  }
  // The present state goes onto the redo stack first so that Redo can return to it.
  redo_.push_back({set_, current_});
  set_ = std::move(undo_.back().set);
  current_ = undo_.back().current;
  undo_.pop_back();
}

void SetDocument::Redo() {
  if (redo_.empty()) {
    return;
  }
  undo_.push_back({set_, current_});
  set_ = std::move(redo_.back().set);
  current_ = redo_.back().current;
  redo_.pop_back();
}

std::vector<CellFault> SetDocument::Faults(size_t level) const {
  const qblevels::Level& checked = set_.levels.at(level).level;
  std::vector<CellFault> faults;
  for (const qblevels::LevelFault& fault : qblevels::CheckLevel(checked)) {
    // A negative mover marks a cell fault, which the checker has already placed on a cell.
    if (fault.mover < 0) {
      faults.push_back({fault.row, fault.column, fault.message});
      continue;
    }
    const auto& points = checked.travellers[static_cast<size_t>(fault.mover)].waypoints;
    // A fault naming no waypoint is shown on the mover's first one; an index past its waypoints
    // falls back to a default waypoint.
    const size_t at = fault.waypoint >= 0 ? static_cast<size_t>(fault.waypoint) : 0;
    const qblevels::Waypoint point = at < points.size() ? points[at] : qblevels::Waypoint{};
    // Clamp keeps the mark on the grid whatever the waypoint holds; the message numbers movers
    // from 1.
    faults.push_back({Clamp(point.row), Clamp(point.column),
                      "mover " + std::to_string(fault.mover + 1) + ": " + fault.message});
  }
  return faults;
}

std::optional<size_t> SetDocument::FirstFaultyLevel() const {
  for (size_t n = 0; n < set_.levels.size(); ++n) {
    if (!qblevels::CheckLevel(set_.levels[n].level).empty()) {
      return n;
    }
  }
  return std::nullopt;
}

SaveOutcome SetDocument::Save(const std::filesystem::path& path) {
  // Refuses only when this set has a fault and the target already holds a good set, so a faulty
  // set may still go to a new file or over a faulty or unreadable one.
  if (const auto faulty = FirstFaultyLevel(); faulty && HoldsGoodSet(path)) {
    return {false, "level " + std::to_string(*faulty + 1) +
                       " has faults, and the set would replace a good one in " + path.string() +
                       ": mend them first, or save under another name"};
  }
  const std::string text = qblevels::FormatLevelSet(set_);
  std::error_code error;
  if (path.has_parent_path()) {
    // A failure to make the folder is not reported here; the write that follows fails and reports
    // it.
    std::filesystem::create_directories(path.parent_path(), error);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (!WriteFileAtomically(path, std::span<const uint8_t>(bytes, text.size()))) {
    return {false, "the set could not be written to " + path.string()};
  }
  path_ = path;
  // Matching saved_ to set_ makes Modified false until the next edit.
  saved_ = set_;
  return {true, {}};
}

GridPoint MoverPosition(const qblevels::TravellingBlock& mover, double seconds) {
  const auto& points = mover.waypoints;
  if (points.empty()) {
    return {};
  }
  double round = 0;
  for (const qblevels::Waypoint& point : points) {
    // A leg of zero or negative time counts as 1 ms, so the round is never zero and neither fmod
    // nor t / leg divides by zero.
    round += std::max(point.time_ms, 1) / 1000.0;
  }
  double t = std::fmod(std::max(seconds, 0.0), round);
  for (size_t n = 0; n < points.size(); ++n) {
    const double leg = std::max(points[n].time_ms, 1) / 1000.0;
    // Example: legs of 1000 and 2000 ms make a 3 s round; at 4.5 s, t = 1.5, the first leg takes
    // 1, leaving 0.5 on the last leg, which runs back to the first waypoint, so f = 0.25.
    if (t < leg || n + 1 == points.size()) {
      const qblevels::Waypoint& from = points[n];
      const qblevels::Waypoint& to = points[(n + 1) % points.size()];
      const double f = std::min(t / leg, 1.0);
      return {from.column + (to.column - from.column) * f, from.row + (to.row - from.row) * f};
    }
    t -= leg;
  }
  return {};
}

qblevels::LevelSet TestPlaySet(const qblevels::LevelSet& set, size_t level) {
  const qblevels::LevelSource& source = set.levels.at(level);
  // A level with no title takes the set's title.
  return {"Test: " + (source.title.empty() ? set.title : source.title), set.author, {source}};
}

double LevelClockSeconds(int number) {
  // The game's rule: a little more time for the first levels of a set.
  return 20.0 / std::max(number, 1) * 1.5 + 260;
}

}  // namespace qbeditor
