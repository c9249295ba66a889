// The editor's window: the set's levels with thumbnails, the grid drawn with the game's pictures
// at the game's proportions, the palette, the travelling blocks, test play and the bot's verdict.
// One Frame() builds the window's widgets for one frame (Dear ImGui).
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/bot_check.h"
#include "model/game_process.h"
#include "model/set_document.h"
#include "pictures.h"

namespace qbeditor {

struct EditorPaths {
  std::filesystem::path data;            // the game's data/ folder (pictures, compiled levels)
  std::filesystem::path game;            // the quasarball program
  std::filesystem::path bot;             // quasarball-autoplay (a build's tool; may be missing)
  std::filesystem::path installed_sets;  // share/quasarball/levels
  std::filesystem::path player_sets;     // the player's data folder's levels/
  std::filesystem::path scratch;         // this editor's own temporary folder
};

class EditorApp {
 public:
  EditorApp(SDL_Renderer* renderer, EditorPaths paths);

  // Opens a set; false, with the reason in the status line, when it cannot be read.
  bool Open(const std::filesystem::path& path);
  void Frame();
  // A key went down since the last frame. Kept here rather than read from Dear ImGui's key
  // state, which misses a press and release that arrive within one frame.
  void QueueKey(SDL_Scancode key, bool ctrl, bool shift);
  // The window's close button: asks first when there are unsaved changes.
  void AskToQuit();
  bool Done() const { return done_; }
  // Something moves on screen without input: travelling blocks, the bot's progress, a drag.
  bool Animating();

  SetDocument& Document() { return document_; }

 private:
  enum class Mode { Paint, Movers };
  enum class AfterSave { Nothing, Quit, New };

  void MenuBar();
  void LevelList();
  void GridPanel();
  void SidePanel();
  void Palette();
  void MoversPanel();
  void BotPanel();
  void Popups();
  void Keys();

  void DrawGrid(ImDrawList* list, float left, float top);
  void DrawThumbnail(ImDrawList* list, const qblevels::Level& level, float left, float top);
  void DrawBlock(ImDrawList* list, int32_t value, float left, float top, float width, float height);
  void PaintAt(int row, int column, int32_t value);
  // The grid's pictures are copied by SDL itself, in the draw list's order: its textured
  // triangles cost many times more on a software renderer.
  static void CopyGridPictures(const ImDrawList* list, const ImDrawCmd* command);
  void CopyGridPictures();

  void Save();
  void SaveAs(const std::filesystem::path& path);
  void TestPlay();
  void StartBot();
  void ReplaceDocument(SetDocument document);

  SDL_Renderer* renderer_;
  EditorPaths paths_;
  Pictures pictures_;
  SetDocument document_;
  Mode mode_ = Mode::Paint;
  int32_t brush_ = 1;
  int cursor_row_ = 5;
  int cursor_column_ = 5;
  bool stroke_ = false;
  ImVec2 grid_origin_;  // window pixels of the grid's top left, for CopyGridPictures
  int selected_mover_ = -1;
  int dragged_waypoint_ = -1;
  bool animate_ = true;
  double clock_ = 0;  // seconds the movers have travelled in the editor
  GameProcess game_;
  BotCheck bot_;
  int bot_runs_ = 5;
  size_t bot_level_ = 0;
  bool show_losses_ = true;
  bool show_flights_ = true;
  std::string status_;
  std::string path_input_;
  bool open_popup_ = false;
  bool save_as_popup_ = false;
  bool unsaved_popup_ = false;
  AfterSave after_save_ = AfterSave::Nothing;
  bool done_ = false;
  struct QueuedKey {
    SDL_Scancode key;
    bool ctrl;
    bool shift;
  };
  std::vector<QueuedKey> keys_;
};

}  // namespace qbeditor
