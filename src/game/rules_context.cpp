/*
 * The program-wide context pointer starts null until an owner sets it.
 */
#include "game/rules_context.h"

#include "game/game.h"
#include "sprites/mesh_sprite.h"

TRulesContext* Rules = nullptr;

// Defined here, where TGame and TMeshSprite are complete, so the unique_ptr members can destroy
// them.
TRulesContext::TRulesContext() = default;
TRulesContext::~TRulesContext() = default;
