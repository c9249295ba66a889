/*
 * Draws the whole level editor as one full-screen ImGui window, rebuilt every frame by Frame, with
 * the menu bar, level list, grid, side panel, popups and keys in that order. Every edit goes
 * through document_, and its Faults decide what is flagged, test-played or handed to the bot.
 * Block pictures reach the grid through a draw-list callback that draws with SDL beneath ImGui's
 * own shapes. Menu items only set flags such as open_popup_ and after_save_; Popups opens the
 * popups and finishes any pending New or Quit. Keys from QueueKey wait in keys_ until Keys runs at
 * the end of the frame.
 */
#include "editor_app.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "levels/level_codec.h"
#include "levels/set_catalog.h"

namespace qbeditor {

namespace {

// The game draws a cell 40 x 30 screen pixels on its 800 x 600 screen; the editor keeps that
// shape at nine tenths of the size.
constexpr float kCellWidth = 36;
constexpr float kCellHeight = 27;
// The grid's size in editor pixels; GridPanel, DrawGrid and CopyGridPictures all turn cells into
// pixels with these, so they must stay in step.
constexpr float kGridWidth = kCellWidth * qblevels::kGridSize;
constexpr float kGridHeight = kCellHeight * qblevels::kGridSize;
// Thumbnails: 4 x 3 pixels a cell.
constexpr float kThumbCellWidth = 4;
// 4 x 3 keeps the game's 40 x 30 cell shape; LevelList gives each thumbnail row 80 pixels, with
// the title at 64.
constexpr float kThumbCellHeight = 3;
// The leg time a waypoint gets when a click or the New button creates it; MoversPanel edits it per
// waypoint afterwards.
constexpr int32_t kDefaultLegMs = 1500;
// Upper end of the bot's runs slider in BotPanel.
constexpr int kMaxBotRuns = 20;

// One palette row: the value written into a cell, the character Keys matches to choose it, the
// label, and the points shown beside it.
struct CellKind {
  int32_t value;
  char symbol;
  const char* name;
  int points;  // for breaking it whole
};

// Every cell kind of the level format, with what breaking it is worth in the game.
constexpr CellKind kKinds[] = {
    {0, '.', "Empty", 0},
    {1, '1', "Block, one hit", 20},
    {2, '2', "Block, one hit", 40},
    {3, '3', "Block, one hit", 60},
    {4, '4', "Framed: the frame, then a 1", 40},
    {5, '5', "Framed: the frame, then a 2", 80},
    {6, '6', "Framed: the frame, then a 3", 120},
    {7, '7', "Stack: a 4 and eight hidden 4s", 120},
    {8, '8', "Stack: a 5 and eight hidden 5s", 180},
    {9, '9', "Stack: a 6 and eight hidden 6s", 240},
    {10, 'X', "Armour: missiles, armoured balls", 300},
    {11, ':', "Reserved: no block, cell taken", 0},
    {12, '=', "Rail: a lane for movers", 0},
};

ImU32 Colour(int r, int g, int b, int a = 255) {
  return IM_COL32(r, g, b, a);
}

// A one-hit block shares its colour with the framed and stack kinds built on it (1, 4 and 7 are
// blue). Armour is grey, and anything else, including reserved cells and rails, is a faint violet.
// Used only where no picture is loaded.
ImU32 KindColour(int32_t value) {
  switch (value) {
    case 1:
    case 4:
    case 7:
      return Colour(90, 200, 255);
    case 2:
    case 5:
    case 8:
      return Colour(120, 255, 140);
    case 3:
    case 6:
    case 9:
      return Colour(255, 170, 80);
    case 10:
      return Colour(190, 190, 200);
    default:
      return Colour(120, 120, 160, 140);
  }
}

// Lower-cases letters and digits and turns every other run of characters into one dash, then drops
// trailing dashes. For example "My Levels! 2" gives "my-levels-2": the '!' adds a dash, the space
// after it does not. A title with no letters or digits gives "my-levels".
std::string Slug(const std::string& title) {
  std::string name;
  for (const char c : title) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  while (!name.empty() && name.back() == '-') {
    name.pop_back();
  }
  return name.empty() ? "my-levels" : name;
}

// Binary and trunc write the text byte for byte and leave no tail from a longer older file; the
// result is the stream's state after the write.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

// pictures_ is loaded from paths_.data rather than paths, which has been moved from; this needs
// paths_ declared before pictures_, since members are built in declaration order.
EditorApp::EditorApp(SDL_Renderer* renderer, EditorPaths paths)
    : renderer_(renderer),
      paths_(std::move(paths)),
      pictures_(LoadPictures(renderer, paths_.data)) {}

// SetDocument::Open reports failure by throwing. The message goes to the status line and false
// keeps the Open popup up. The current document is replaced only once the new one has loaded.
bool EditorApp::Open(const std::filesystem::path& path) {
  try {
    ReplaceDocument(SetDocument::Open(path));
    status_ = "Opened " + path.string();
    return true;
  } catch (const std::exception& error) {
    status_ = error.what();
    return false;
  }
}

// The bot is stopped first because its verdict and bot_level_ refer to the old set. The selected
// mover and dragged waypoint are cleared because they are indices into the old level's travellers.
void EditorApp::ReplaceDocument(SetDocument document) {
  bot_.Stop();
  document_ = std::move(document);
  selected_mover_ = -1;
  dragged_waypoint_ = -1;
}

// With unsaved changes the quit waits for the Unsaved changes popup; AfterSave::Quit lets a save
// or discard from there set done_.
void EditorApp::AskToQuit() {
  if (document_.Modified()) {
    unsaved_popup_ = true;
    after_save_ = AfterSave::Quit;
  } else {
    done_ = true;
  }
}

// True while something changes without input: travelling blocks in motion (only if animation is on
// and the level has any), a running bot or game process, or a paint or drag stroke under way.
bool EditorApp::Animating() {
  return (animate_ && !document_.Level().level.travellers.empty()) || bot_.Running() ||
         game_.Running() || stroke_;
}

// clock_ moves only while animate_ is on, so clearing the checkbox freezes travelling blocks where
// they are. Popups runs after the panels so a flag set by a menu opens its popup in the same
// frame, and Keys runs last so it sees that popup open.
void EditorApp::Frame() {
  clock_ += animate_ ? ImGui::GetIO().DeltaTime : 0;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  // Fills the viewport's work area with no title bar and no moving; NoBringToFrontOnFocus keeps
  // clicks from raising it over other windows.
  ImGui::Begin("Quasarball level editor", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_MenuBar |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  MenuBar();
  LevelList();
  ImGui::SameLine();
  GridPanel();
  ImGui::SameLine();
  SidePanel();
  Popups();
  Keys();
  ImGui::End();
}

void EditorApp::MenuBar() {
  if (!ImGui::BeginMenuBar()) {
    return;
  }
  if (ImGui::BeginMenu("Set")) {
    if (ImGui::MenuItem("New")) {
      // With unsaved changes, New waits for the popup; AfterSave::New has the popup's save or
      // discard start the empty set.
      if (document_.Modified()) {
        unsaved_popup_ = true;
        after_save_ = AfterSave::New;
      } else {
        ReplaceDocument(SetDocument());
      }
    }
    if (ImGui::MenuItem("Open...")) {
      open_popup_ = true;
      path_input_.clear();
    }
    // Both files are read whole into byte vectors; a file that will not open gives an empty
    // vector. Any exception from decoding goes to the status line and leaves the open set
    // unchanged.
    if (ImGui::MenuItem("Open the game's own levels")) {
      try {
        std::ifstream levels(paths_.data / "Levels.dat", std::ios::binary);
        std::ifstream dynamic(paths_.data / "Dynamic.dat", std::ios::binary);
        const std::vector<uint8_t> a{std::istreambuf_iterator<char>(levels), {}};
        const std::vector<uint8_t> b{std::istreambuf_iterator<char>(dynamic), {}};
        ReplaceDocument(SetDocument::FromGame(qblevels::DecodeLevels(a, b)));
        status_ = "The game's own levels: Save puts your copy in your own folder.";
      } catch (const std::exception& error) {
        status_ = error.what();
      }
    }
    if (ImGui::MenuItem("Save", "Ctrl+S")) {
      Save();
    }
    // Proposes the title's slug as a .lvl file in the player's own sets folder; the popup lets the
    // path be edited before saving.
    if (ImGui::MenuItem("Save as...")) {
      save_as_popup_ = true;
      path_input_ = (paths_.player_sets / (Slug(document_.Set().title) + ".lvl")).string();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Quit")) {
      AskToQuit();
    }
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Edit")) {
    if (ImGui::MenuItem("Undo", "Ctrl+Z", false, document_.CanUndo())) {
      document_.Undo();
    }
    if (ImGui::MenuItem("Redo", "Ctrl+Y", false, document_.CanRedo())) {
      document_.Redo();
    }
    ImGui::EndMenu();
  }
  // A menu-bar item used as a button; while a game is running the label changes and TestPlay
  // returns at once.
  if (ImGui::MenuItem(game_.Running() ? "Test play (running)" : "Test play  F5")) {
    TestPlay();
  }
  ImGui::TextDisabled("%s", status_.c_str());
  ImGui::EndMenuBar();
}

void EditorApp::LevelList() {
  ImGui::BeginChild("levels", ImVec2(190, 0), true);
  ImGui::TextUnformatted("Levels");
  if (ImGui::Button("New")) {
    // New and Paste put the level just after the current one.
    document_.InsertLevel(document_.Current() + 1);
  }
  ImGui::SameLine();
  if (ImGui::Button("Copy")) {
    document_.CopyLevel(document_.Current());
    status_ = "Level copied";
  }
  ImGui::SameLine();
  if (ImGui::Button("Paste")) {
    document_.PasteLevel(document_.Current() + 1);
  }
  // The button is tested before the index so that it is still drawn at the first level; the index
  // check then keeps the move from going above 0.
  if (ImGui::ArrowButton("up", ImGuiDir_Up) && document_.Current() > 0) {
    document_.MoveLevel(document_.Current(), document_.Current() - 1);
  }
  ImGui::SameLine();
  if (ImGui::ArrowButton("down", ImGuiDir_Down)) {
    document_.MoveLevel(document_.Current(), document_.Current() + 1);
  }
  ImGui::SameLine();
  // As with the arrow, the button comes first so it is always drawn; DeleteLevel returns false
  // when it refuses, for the set's only level.
  if (ImGui::Button("Delete") && !document_.DeleteLevel(document_.Current())) {
    status_ = "A set keeps at least one level";
  }
  ImGui::Separator();
  ImDrawList* list = ImGui::GetWindowDrawList();
  // PushID by index keeps each row's "##level" id distinct. The thumbnail and title are drawn over
  // the 80-pixel selectable at the position taken before it. A level with faults gets a red title
  // with " ! ". Choosing a level clears the selected mover, which indexed the old level's
  // travellers.
  for (size_t n = 0; n < document_.LevelCount(); ++n) {
    ImGui::PushID(static_cast<int>(n));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool faulty = !document_.Faults(n).empty();
    if (ImGui::Selectable("##level", n == document_.Current(), 0, ImVec2(0, 80))) {
      document_.Select(n);
      selected_mover_ = -1;
    }
    DrawThumbnail(list, document_.Set().levels[n].level, at.x + 2, at.y + 2);
    list->AddText(
        ImVec2(at.x + 2, at.y + 64), faulty ? Colour(255, 90, 90) : Colour(220, 220, 230),
        (std::to_string(n + 1) + (faulty ? " ! " : "  ") + document_.Set().levels[n].title)
            .c_str());
    ImGui::PopID();
  }
  ImGui::EndChild();
}

// Kinds 1 to 10 draw their picture when one is loaded and a filled colour otherwise, so
// pictures_.blocks must hold at least 11 slots. A reserved cell (11) is an outline and a rail (12)
// is a line through the middle, height / 8 thick but at least 1 pixel: 3.375 on the grid, 1 on a
// thumbnail. Empty cells and other values draw nothing.
void EditorApp::DrawBlock(ImDrawList* list, int32_t value, float left, float top, float width,
                          float height) {
  const ImVec2 a(left, top);
  const ImVec2 b(left + width, top + height);
  if (value >= 1 && value <= 10 && pictures_.blocks[static_cast<size_t>(value)]) {
    list->AddImage(pictures_.blocks[static_cast<size_t>(value)].get(), a, b);
  } else if (value >= 1 && value <= 10) {
    list->AddRectFilled(a, b, KindColour(value));
  } else if (value == 11) {
    list->AddRect(a, b, KindColour(value));
  } else if (value == 12) {
    const float middle = top + height / 2;
    list->AddLine(ImVec2(left, middle), ImVec2(left + width, middle), KindColour(value),
                  std::max(1.0f, height / 8));
  }
}

// cells is indexed from 0 by [row][column], but waypoints count rows and columns from 1, hence the
// - 1. A travelling block is shown at its first waypoint, so each one needs at least one. Kinds
// above 10 are drawn as armour.
void EditorApp::DrawThumbnail(ImDrawList* list, const qblevels::Level& level, float left,
                              float top) {
  list->AddRectFilled(ImVec2(left, top),
                      ImVec2(left + kThumbCellWidth * qblevels::kGridSize,
                             top + kThumbCellHeight * qblevels::kGridSize),
                      Colour(8, 10, 30));
  for (int row = 0; row < qblevels::kGridSize; ++row) {
    for (int column = 0; column < qblevels::kGridSize; ++column) {
      const int32_t value = level.cells[row][column];
      if (value != 0) {
        DrawBlock(list, value, left + column * kThumbCellWidth, top + row * kThumbCellHeight,
                  kThumbCellWidth, kThumbCellHeight);
      }
    }
  }
  for (const qblevels::TravellingBlock& mover : level.travellers) {
    const qblevels::Waypoint& first = mover.waypoints.front();
    DrawBlock(list, std::min(mover.kind, 10), left + (first.column - 1) * kThumbCellWidth,
              top + (first.row - 1) * kThumbCellHeight, kThumbCellWidth, kThumbCellHeight);
  }
}

// Moving the keyboard cursor to the painted cell lets mouse and keyboard painting continue from
// the same place.
void EditorApp::PaintAt(int row, int column, int32_t value) {
  document_.Paint(row, column, value);
  cursor_row_ = row;
  cursor_column_ = column;
}

void EditorApp::GridPanel() {
  ImGui::BeginChild("grid", ImVec2(kGridWidth + 16, 0), false);
  if (ImGui::RadioButton("Paint", mode_ == Mode::Paint)) {
    mode_ = Mode::Paint;
  }
  ImGui::SameLine();
  if (ImGui::RadioButton("Travelling blocks", mode_ == Mode::Movers)) {
    mode_ = Mode::Movers;
  }
  ImGui::SameLine();
  ImGui::Checkbox("Movers travel", &animate_);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The invisible button takes both mouse buttons over the grid, so clicks there do not drag the
  // window and IsItemHovered tells when the mouse is over the cells.
  ImGui::InvisibleButton("cells", ImVec2(kGridWidth, kGridHeight),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 mouse = ImGui::GetMousePos();
  // Mouse offset to a cell numbered from 1: 100 pixels right of the origin gives floor(100 / 36) +
  // 1 = 3. floor rather than truncation sends -10 pixels to column 0, off the grid, instead of
  // column 1.
  const int column = static_cast<int>(std::floor((mouse.x - origin.x) / kCellWidth)) + 1;
  const int row = static_cast<int>(std::floor((mouse.y - origin.y) / kCellHeight)) + 1;
  const bool on_grid =
      row >= 1 && row <= qblevels::kGridSize && column >= 1 && column <= qblevels::kGridSize;
  const bool left_down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
  const bool right_down = ImGui::IsMouseDown(ImGuiMouseButton_Right);

  // A stroke starts only with a click on the grid, but once started it keeps painting while either
  // button is held and the mouse is over any cell. The right button paints 0, which erases.
  if (mode_ == Mode::Paint) {
    if (hovered && on_grid &&
        (ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
         ImGui::IsMouseClicked(ImGuiMouseButton_Right))) {
      document_.BeginStroke();
      stroke_ = true;
    }
    if (stroke_ && on_grid && (left_down || right_down)) {
      PaintAt(row, column, right_down ? 0 : brush_);
    }
  } else {
    // A click on an existing waypoint selects its travelling block and starts dragging it, and the
    // outer loop stops at the first match. Otherwise the click adds a waypoint to the selected
    // block, or starts a new kind-1 block there if none is selected.
    const auto& movers = document_.Level().level.travellers;
    if (hovered && on_grid && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
      dragged_waypoint_ = -1;
      for (size_t m = 0; m < movers.size() && dragged_waypoint_ < 0; ++m) {
        for (size_t w = 0; w < movers[m].waypoints.size(); ++w) {
          if (movers[m].waypoints[w].column == column && movers[m].waypoints[w].row == row) {
            selected_mover_ = static_cast<int>(m);
            dragged_waypoint_ = static_cast<int>(w);
            document_.BeginStroke();
            stroke_ = true;
            break;
          }
        }
      }
      if (dragged_waypoint_ < 0 && selected_mover_ >= 0) {
        document_.AddWaypoint(static_cast<size_t>(selected_mover_), column, row, kDefaultLegMs);
      } else if (dragged_waypoint_ < 0) {
        selected_mover_ = static_cast<int>(document_.AddMover(1, column, row, kDefaultLegMs));
      }
    }
    // While the left button stays down over the grid, the dragged waypoint follows the mouse cell
    // each frame inside the one stroke.
    if (stroke_ && dragged_waypoint_ >= 0 && left_down && on_grid) {
      document_.MoveWaypoint(static_cast<size_t>(selected_mover_),
                             static_cast<size_t>(dragged_waypoint_), column, row);
    }
  }
  // A stroke of either mode ends as soon as both buttons are up, wherever the mouse is, so each
  // BeginStroke is matched by one EndStroke.
  if (stroke_ && !left_down && !right_down) {
    document_.EndStroke();
    stroke_ = false;
    dragged_waypoint_ = -1;
  }

  DrawGrid(ImGui::GetWindowDrawList(), origin.x, origin.y);
  // Every fault on the hovered cell is joined into the tooltip, one message per line.
  if (hovered && on_grid) {
    std::string tip;
    for (const CellFault& fault : document_.Faults(document_.Current())) {
      if (fault.row == row && fault.column == column) {
        tip += (tip.empty() ? "" : "\n") + fault.message;
      }
    }
    ImGui::BeginTooltip();
    ImGui::Text("column %d, row %d", column, row);
    if (!tip.empty()) {
      ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", tip.c_str());
    }
    ImGui::EndTooltip();
  }
  // The current level's faults are listed under the grid; an empty list shows the compiler's
  // acceptance instead.
  const auto faults = document_.Faults(document_.Current());
  if (faults.empty()) {
    ImGui::TextColored(ImVec4(0.5f, 1, 0.5f, 1), "The compiler accepts this level.");
  }
  for (const CellFault& fault : faults) {
    ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "column %d, row %d: %s", fault.column, fault.row,
                       fault.message.c_str());
  }
  ImGui::EndChild();
}

// The callback comes first so the SDL-drawn background and blocks land beneath the lines and
// shapes added after it. ResetRenderState lets the ImGui renderer restore its own state after the
// SDL calls. grid_origin_ is kept because the callback runs later, at render time.
void EditorApp::DrawGrid(ImDrawList* list, float left, float top) {
  const ImVec2 b(left + kGridWidth, top + kGridHeight);
  grid_origin_ = ImVec2(left, top);
  list->AddCallback(&EditorApp::CopyGridPictures, this);
  list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  // kGridSize + 1 lines each way, so the outer border is included.
  for (int n = 0; n <= qblevels::kGridSize; ++n) {
    list->AddLine(ImVec2(left + n * kCellWidth, top), ImVec2(left + n * kCellWidth, b.y),
                  Colour(255, 255, 255, 24));
    list->AddLine(ImVec2(left, top + n * kCellHeight), ImVec2(b.x, top + n * kCellHeight),
                  Colour(255, 255, 255, 24));
  }
  const qblevels::Level& level = document_.Level().level;
  for (int row = 0; row < qblevels::kGridSize; ++row) {
    for (int column = 0; column < qblevels::kGridSize; ++column) {
      // Blocks are SDL's copies; reserved cells and rails are shapes drawn here.
      if (level.cells[row][column] > 10) {
        DrawBlock(list, level.cells[row][column], left + column * kCellWidth,
                  top + row * kCellHeight, kCellWidth, kCellHeight);
      }
    }
  }
  // Centre of a cell numbered from 1; column 1 lies half a cell, 18 pixels, right of left. Doubles
  // allow the bot's in-between positions.
  const auto centre = [&](double column, double row) {
    return ImVec2(left + static_cast<float>((column - 0.5) * kCellWidth),
                  top + static_cast<float>((row - 0.5) * kCellHeight));
  };
  // Each block's waypoints are joined as a closed loop, the last back to the first through the
  // modulo; a single waypoint joins to itself. The selected block is yellow, and the numbers count
  // from 1.
  for (size_t m = 0; m < level.travellers.size(); ++m) {
    const qblevels::TravellingBlock& mover = level.travellers[m];
    const bool selected = static_cast<int>(m) == selected_mover_;
    const ImU32 line = selected ? Colour(255, 230, 90) : Colour(200, 200, 255, 150);
    for (size_t w = 0; w < mover.waypoints.size(); ++w) {
      const qblevels::Waypoint& from = mover.waypoints[w];
      const qblevels::Waypoint& to = mover.waypoints[(w + 1) % mover.waypoints.size()];
      list->AddLine(centre(from.column, from.row), centre(to.column, to.row), line, 2);
      list->AddCircle(centre(from.column, from.row), 9, line, 0, 2);
      list->AddText(
          ImVec2(centre(from.column, from.row).x - 3, centre(from.column, from.row).y - 7), line,
          std::to_string(w + 1).c_str());
    }
  }
  // A thick red frame marks each faulty cell of the current level.
  for (const CellFault& fault : document_.Faults(document_.Current())) {
    const ImVec2 fa(left + (fault.column - 1) * kCellWidth, top + (fault.row - 1) * kCellHeight);
    list->AddRect(fa, ImVec2(fa.x + kCellWidth, fa.y + kCellHeight), Colour(255, 40, 40), 0, 0, 3);
  }
  // The bot's overlays are drawn only while the level it played is the one shown; its playfield
  // points become cells through ColumnOf and RowOf.
  if (bot_level_ == document_.Current()) {
    const BotVerdict verdict = bot_.Verdict();
    if (show_flights_ && verdict.longest_path.size() > 1) {
      std::vector<ImVec2> points;
      for (const PlayfieldPoint& p : verdict.longest_path) {
        points.push_back(centre(ColumnOf(p.x), RowOf(p.y)));
      }
      list->AddPolyline(points.data(), static_cast<int>(points.size()), Colour(255, 220, 0), 0,
                        2.5f);
    }
    if (show_losses_) {
      for (const PlayfieldPoint& p : verdict.losses) {
        // A lost ball is marked on the bottom edge, under the place it left play.
        const ImVec2 c(centre(ColumnOf(p.x), 1).x, b.y - 8);
        list->AddLine(ImVec2(c.x - 6, c.y - 6), ImVec2(c.x + 6, c.y + 6), Colour(255, 60, 60), 3);
        list->AddLine(ImVec2(c.x - 6, c.y + 6), ImVec2(c.x + 6, c.y - 6), Colour(255, 60, 60), 3);
      }
    }
  }
  // The keyboard cursor, moved by the arrow keys and by PaintAt.
  const ImVec2 cursor(left + (cursor_column_ - 1) * kCellWidth,
                      top + (cursor_row_ - 1) * kCellHeight);
  list->AddRect(cursor, ImVec2(cursor.x + kCellWidth, cursor.y + kCellHeight),
                Colour(255, 255, 255, 200), 0, 0, 1.5f);
}

// ImGui calls the callback with the draw command; its UserCallbackData is the EditorApp that
// DrawGrid passed in.
void EditorApp::CopyGridPictures(const ImDrawList*, const ImDrawCmd* command) {
  static_cast<EditorApp*>(command->UserCallbackData)->CopyGridPictures();
}

// Runs while ImGui's draw lists are being rendered, and reads the grid_origin_ left by the last
// DrawGrid. Drawing is clipped to the grid, then comes the background picture or a dark fill,
// every cell of kinds 1 to 10, and last the travelling blocks at MoverPosition for clock_, which
// may fall between cells. Reserved cells and rails are skipped here; DrawGrid draws them.
void EditorApp::CopyGridPictures() {
  const auto rect = [&](double column, double row) {
    return SDL_FRect{grid_origin_.x + static_cast<float>((column - 1) * kCellWidth),
                     grid_origin_.y + static_cast<float>((row - 1) * kCellHeight), kCellWidth,
                     kCellHeight};
  };
  const SDL_Rect grid{static_cast<int>(grid_origin_.x), static_cast<int>(grid_origin_.y),
                      static_cast<int>(kGridWidth), static_cast<int>(kGridHeight)};
  SDL_RenderSetClipRect(renderer_, &grid);
  if (pictures_.background) {
    SDL_RenderCopy(renderer_, pictures_.background.get(), nullptr, &grid);
  } else {
    SDL_SetRenderDrawColor(renderer_, 8, 10, 30, 255);
    SDL_RenderFillRect(renderer_, &grid);
  }
  const auto block = [&](int32_t kind, const SDL_FRect& at) {
    if (kind >= 1 && kind <= 10 && pictures_.blocks[static_cast<size_t>(kind)]) {
      SDL_RenderCopyF(renderer_, pictures_.blocks[static_cast<size_t>(kind)].get(), nullptr, &at);
    } else if (kind >= 1 && kind <= 10) {
      // IM_COL32 packs red into the low byte, so KindColour(1) unpacks back to 90, 200, 255.
      const ImU32 c = KindColour(kind);
      SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(c & 0xFF),
                             static_cast<Uint8>((c >> 8) & 0xFF),
                             static_cast<Uint8>((c >> 16) & 0xFF), 255);
      SDL_RenderFillRectF(renderer_, &at);
    }
  };
  const qblevels::Level& level = document_.Level().level;
  for (int row = 0; row < qblevels::kGridSize; ++row) {
    for (int column = 0; column < qblevels::kGridSize; ++column) {
      block(level.cells[row][column], rect(column + 1, row + 1));
    }
  }
  for (const qblevels::TravellingBlock& mover : level.travellers) {
    const GridPoint at = MoverPosition(mover, clock_);
    block(std::min(mover.kind, 10), rect(at.column, at.row));
  }
}

void EditorApp::SidePanel() {
  ImGui::BeginChild("side", ImVec2(0, 0), true);
  // Each field edits a copy and calls the setter only when InputText reports a change, so the
  // document is told of every edit as it is typed.
  std::string title = document_.Set().title;
  if (ImGui::InputText("Set title", &title)) {
    document_.SetSetTitle(title);
  }
  std::string author = document_.Set().author;
  if (ImGui::InputText("Author", &author)) {
    document_.SetAuthor(author);
  }
  std::string level_title = document_.Level().title;
  if (ImGui::InputText("Level title", &level_title)) {
    document_.SetLevelTitle(level_title);
  }
  ImGui::Separator();
  if (mode_ == Mode::Paint) {
    Palette();
  } else {
    MoversPanel();
  }
  ImGui::Separator();
  BotPanel();
  ImGui::EndChild();
}

// The leading spaces in each label leave room for the 24 x 18 swatch drawn at the row's start;
// PushID by kind value keeps the rows apart.
void EditorApp::Palette() {
  ImGui::TextUnformatted("Palette (left button paints, right erases; keys . 1-9 X : =)");
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (const CellKind& kind : kKinds) {
    ImGui::PushID(kind.value);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    char label[96];
    std::snprintf(label, sizeof label, "        %c  %-34s %4d", kind.symbol, kind.name,
                  kind.points);
    if (ImGui::Selectable(label, brush_ == kind.value, 0, ImVec2(0, 20))) {
      brush_ = kind.value;
    }
    DrawBlock(list, kind.value, at.x, at.y + 1, 24, 18);
    ImGui::PopID();
  }
  ImGui::TextDisabled("points: what breaking it whole is worth");
}

void EditorApp::MoversPanel() {
  ImGui::TextWrapped(
      "Click an empty cell to start a travelling block, or to add a waypoint to the chosen one; "
      "drag a waypoint to move it.");
  const auto& movers = document_.Level().level.travellers;
  // A new block starts at the keyboard cursor's cell.
  if (ImGui::Button("New travelling block")) {
    selected_mover_ =
        static_cast<int>(document_.AddMover(1, cursor_column_, cursor_row_, kDefaultLegMs));
  }
  for (size_t m = 0; m < movers.size(); ++m) {
    ImGui::PushID(static_cast<int>(m));
    if (ImGui::Selectable(("Travelling block " + std::to_string(m + 1)).c_str(),
                          static_cast<int>(m) == selected_mover_)) {
      selected_mover_ = static_cast<int>(m);
    }
    ImGui::PopID();
  }
  // A selection left over from another level, or from a removed block, is cleared before it can
  // index travellers.
  if (selected_mover_ < 0 || static_cast<size_t>(selected_mover_) >= movers.size()) {
    selected_mover_ = -1;
    return;
  }
  const auto m = static_cast<size_t>(selected_mover_);
  int kind = movers[m].kind;
  // The kind is passed on unclamped; drawing shows kinds above 10 as armour.
  if (ImGui::InputInt("Block kind", &kind)) {
    document_.SetMoverKind(m, kind);
  }
  // The waypoint list is read again on each pass. After a removal the indices shift, so the loop
  // stops, calling PopID first to keep the ID stack balanced.
  for (size_t w = 0; w < document_.Level().level.travellers[m].waypoints.size(); ++w) {
    const qblevels::Waypoint point = document_.Level().level.travellers[m].waypoints[w];
    ImGui::PushID(static_cast<int>(w));
    ImGui::Text("%zu: %d,%d", w + 1, point.column, point.row);
    ImGui::SameLine();
    int time = point.time_ms;
    ImGui::SetNextItemWidth(120);
    if (ImGui::InputInt("ms to the next", &time, 100, 1000)) {
      document_.SetLegTime(m, w, time);
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("remove")) {
      document_.RemoveWaypoint(m, w);
      ImGui::PopID();
      break;
    }
    ImGui::PopID();
  }
  if (selected_mover_ >= 0 && static_cast<size_t>(selected_mover_) < movers.size() &&
      ImGui::Button("Remove this block")) {
    document_.RemoveMover(m);
    selected_mover_ = -1;
  }
}

// The bot is offered only when no level in the whole set has faults. The verdict stays shown after
// a run ends, and levels are counted from 1 for the display and the level's clock.
void EditorApp::BotPanel() {
  ImGui::TextUnformatted("The bot's verdict");
  ImGui::SliderInt("runs", &bot_runs_, 1, kMaxBotRuns);
  const bool faulty = document_.FirstFaultyLevel().has_value();
  if (faulty) {
    ImGui::TextDisabled("The bot plays a set without faults.");
  } else if (ImGui::Button(bot_.Running() ? "Stop the bot" : "Let the bot play this level")) {
    if (bot_.Running()) {
      bot_.Stop();
    } else {
      StartBot();
    }
  }
  const BotVerdict verdict = bot_.Verdict();
  if (bot_.Running() || verdict.runs > 0) {
    ImGui::ProgressBar(bot_.Progress(), ImVec2(-1, 0));
    ImGui::Text("level %zu: cleared %d, lost %d, unfinished %d", bot_level_ + 1, verdict.cleared,
                verdict.lost, verdict.unfinished);
    ImGui::Text("mean time %.1f s of the level's %.0f s clock", verdict.MeanSeconds(),
                LevelClockSeconds(static_cast<int>(bot_level_) + 1));
    ImGui::Text("balls lost: %zu; longest untouched flight %.1f s", verdict.losses.size(),
                verdict.longest_flight);
    ImGui::Checkbox("where balls are lost (red)", &show_losses_);
    ImGui::Checkbox("longest untouched flight (yellow)", &show_flights_);
  }
  const std::string error = bot_.Error();
  if (!error.empty()) {
    ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", error.c_str());
  }
}

// The whole set is written to a scratch file for the bot. bot_level_ is recorded before the start
// so DrawGrid's overlays match the level played; the bot is given the level counted from 1.
void EditorApp::StartBot() {
  const auto set = paths_.scratch / "bot.lvl";
  if (!WriteText(set, qblevels::FormatLevelSet(document_.Set()))) {
    status_ = "cannot write " + set.string();
    return;
  }
  bot_level_ = document_.Current();
  if (!bot_.Start(paths_.bot, set, static_cast<int>(bot_level_) + 1, bot_runs_)) {
    status_ = bot_.Error();
  }
}

// Refuses while a game is already running or the current level has faults. Otherwise it writes
// TestPlaySet for the current level and starts the game on that file with --once.
void EditorApp::TestPlay() {
  if (game_.Running()) {
    return;
  }
  const auto set = paths_.scratch / "test-play.lvl";
  if (!document_.Faults(document_.Current()).empty()) {
    status_ = "This level has faults: the game would refuse it.";
    return;
  }
  if (!WriteText(set,
                 qblevels::FormatLevelSet(TestPlaySet(document_.Set(), document_.Current())))) {
    status_ = "cannot write " + set.string();
    return;
  }
  status_ = game_.Start(paths_.game, {"--set", set.string(), "--once"})
                ? "Test play: the game runs this level; close it to come back."
                : "cannot start " + paths_.game.string();
}

// A set with no path goes to Save as with a proposed name. after_save_ is kept, so a pending New
// or Quit finishes once that save succeeds.
void EditorApp::Save() {
  if (document_.Path().empty()) {
    save_as_popup_ = true;
    path_input_ = (paths_.player_sets / (Slug(document_.Set().title) + ".lvl")).string();
    return;
  }
  SaveAs(document_.Path());
}

// A successful save completes a pending Quit or New. after_save_ is cleared either way, so a
// failed save also drops the pending action.
void EditorApp::SaveAs(const std::filesystem::path& path) {
  const SaveOutcome outcome = document_.Save(path);
  status_ = outcome.saved ? "Saved " + path.string() : outcome.message;
  if (outcome.saved && after_save_ == AfterSave::Quit) {
    done_ = true;
  } else if (outcome.saved && after_save_ == AfterSave::New) {
    ReplaceDocument(SetDocument());
  }
  after_save_ = AfterSave::Nothing;
}

// The popups are opened here from flags rather than in the menus, because an ImGui popup is found
// by its ID under the current ID stack, and BeginPopupModal below runs at this level.
void EditorApp::Popups() {
  if (open_popup_) {
    ImGui::OpenPopup("Open a set");
    open_popup_ = false;
  }
  if (save_as_popup_) {
    ImGui::OpenPopup("Save the set as");
    save_as_popup_ = false;
  }
  if (unsaved_popup_) {
    ImGui::OpenPopup("Unsaved changes");
    unsaved_popup_ = false;
  }
  if (ImGui::BeginPopupModal("Open a set", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    // The folders are scanned again on every frame the popup is open.
    for (const qblevels::SetEntry& entry :
         qblevels::FindSets({paths_.installed_sets, paths_.player_sets})) {
      if (ImGui::Selectable((entry.title + "   " + entry.path.string()).c_str())) {
        path_input_ = entry.path.string();
      }
    }
    ImGui::SetNextItemWidth(520);
    ImGui::InputText("file", &path_input_);
    // Open runs only after a click, and the popup stays up when it fails, with the error on the
    // status line.
    if (ImGui::Button("Open") && Open(path_input_)) {
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  if (ImGui::BeginPopupModal("Save the set as", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::SetNextItemWidth(520);
    ImGui::InputText("file", &path_input_);
    if (ImGui::Button("Save")) {
      SaveAs(path_input_);
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
      after_save_ = AfterSave::Nothing;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  if (ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::TextUnformatted("The set has changes that are not saved.");
    // If the set has no path yet, Save raises the Save as popup on the next pass, and after_save_
    // still carries the pending action.
    if (ImGui::Button("Save")) {
      ImGui::CloseCurrentPopup();
      Save();
    }
    ImGui::SameLine();
    // Discarding either ends the editor for a pending Quit or starts an empty set, the only other
    // action that raises this popup.
    if (ImGui::Button("Discard them")) {
      ImGui::CloseCurrentPopup();
      if (after_save_ == AfterSave::Quit) {
        done_ = true;
      } else {
        ReplaceDocument(SetDocument());
      }
      after_save_ = AfterSave::Nothing;
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
      after_save_ = AfterSave::Nothing;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

// Keys from SDL events are held here and applied by Keys at the end of the frame.
void EditorApp::QueueKey(SDL_Scancode key, bool ctrl, bool shift) {
  keys_.push_back({key, ctrl, shift});
}

void EditorApp::Keys() {
  ImGuiIO& io = ImGui::GetIO();
  // Swapping empties the queue first, so keys pressed while typing in a field or with a popup open
  // are dropped, not replayed later.
  std::vector<QueuedKey> keys;
  keys.swap(keys_);
  if (io.WantTextInput || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
    return;
  }
  for (const QueuedKey& key : keys) {
    // Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+Z undoes and Ctrl+S saves; continue keeps any Ctrl key
    // from moving the cursor or painting.
    if (key.ctrl) {
      if (key.key == SDL_SCANCODE_Z && key.shift) {
        document_.Redo();
      } else if (key.key == SDL_SCANCODE_Z) {
        document_.Undo();
      } else if (key.key == SDL_SCANCODE_Y) {
        document_.Redo();
      } else if (key.key == SDL_SCANCODE_S) {
        Save();
      }
      continue;
    }
    switch (key.key) {
      case SDL_SCANCODE_F5:
        TestPlay();
        break;
      // The arrows keep the cursor within columns and rows 1 to kGridSize.
      case SDL_SCANCODE_LEFT:
        cursor_column_ = std::max(1, cursor_column_ - 1);
        break;
      case SDL_SCANCODE_RIGHT:
        cursor_column_ = std::min(qblevels::kGridSize, cursor_column_ + 1);
        break;
      case SDL_SCANCODE_UP:
        cursor_row_ = std::max(1, cursor_row_ - 1);
        break;
      case SDL_SCANCODE_DOWN:
        cursor_row_ = std::min(qblevels::kGridSize, cursor_row_ + 1);
        break;
      case SDL_SCANCODE_SPACE:
      case SDL_SCANCODE_RETURN:
        PaintAt(cursor_row_, cursor_column_, brush_);
        break;
      case SDL_SCANCODE_DELETE:
      case SDL_SCANCODE_BACKSPACE:
        PaintAt(cursor_row_, cursor_column_, 0);
        break;
      default:
        break;
    }
  }
  // With Ctrl held, typed characters are ignored, so a shortcut cannot also paint.
  if (io.KeyCtrl) {
    return;
  }
  // A cell's own character chooses it and paints it at the keyboard's cell.
  for (const ImWchar typed : io.InputQueueCharacters) {
    for (const CellKind& kind : kKinds) {
      // toupper lets 'x' choose armour as 'X' does; '.' chooses Empty, so typing it erases the
      // cursor's cell.
      if (static_cast<ImWchar>(std::toupper(typed)) == static_cast<ImWchar>(kind.symbol)) {
        brush_ = kind.value;
        PaintAt(cursor_row_, cursor_column_, brush_);
      }
    }
  }
}

}  // namespace qbeditor
