// The program's work in the engine's initialisation phase: the first build creates the program's
// long-lived objects and every program-wide engine resource and starts the menu fade-in; every
// later build (after the engine was reopened) re-creates the engine resources and puts back on
// screen what the current state shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "sprites/mesh_sprite.h"

void BuildStartupScene();

// An engine sprite of `model` wearing the picture `image`.
int32_t CreateCursorSprite(const char* model, const char* image, float sx, float sy);
