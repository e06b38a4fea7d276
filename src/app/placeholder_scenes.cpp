/*
 * Builds simple screens from a full-size panel, a title and a column of buttons. Each button
 * carries an action name, by which scripts can find it, and a callback that loads another scene or
 * quits. The callbacks hold the engine by reference, so it must outlive the scene.
 */
#include "app/placeholder_scenes.h"

#include <string>

#include "app/scene_widgets.h"
#include "engine/engine.h"
#include "engine/widgets.h"

namespace app {

// The last number before each callback is the button's row, counted from 0 at the top, so a new
// button needs a free row.
void BuildPlaceholderMenu(engine::Engine& engine, engine::Scene& scene) {
    auto* panel = AddBackground(scene.Root(), "MenuUI");
    AddTitle(*panel, "txtTitle", "Ludo", 400);
    AddMenuButton(*panel, "btnPlayOffline", "Play Offline", "Action_PlayOffline", 0,
                  [&engine] { engine.Scenes().Load(2); });
    AddMenuButton(*panel, "btnPlayOnline", "Play Online", "Action_PlayOnline", 1,
                  [&engine] { engine.Scenes().Load(3); });
    AddMenuButton(*panel, "btnExit", "Exit", "Action_Exit_Yes", 2,
                  [&engine] { engine.RequestQuit(0); });
}

namespace {

// Shared by board screens that differ only in their title; Back loads scene 1.
void BuildPlaceholderBoard(engine::Engine& engine, engine::Scene& scene, const std::string& title) {
    auto* panel = AddBackground(scene.Root(), "BoardUI");
    AddTitle(*panel, "txtTitle", title, 400);
    AddMenuButton(*panel, "btnBack", "Back", "Action_Back", 0,
                  [&engine] { engine.Scenes().Load(1); });
}

}  // namespace

void BuildPlaceholderOfflineBoard(engine::Engine& engine, engine::Scene& scene) {
    BuildPlaceholderBoard(engine, scene, "Offline board");
}

}  // namespace app
