/*
 * Puts the app-wide overlays in place and picks how the connectivity watcher tests the network:
 * against the server's host, or by the interfaces when the address names no host.
 */
#include "platform/app_overlays.h"

#include <memory>

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "platform/check_internet.h"
#include "platform/tcp_reachability.h"
#include "ui/kesto_hud.h"
#include "ui/warning_screen.h"

namespace platform {

void CreateAppOverlays(engine::Engine& engine, const std::string& serverUrl) {
    ui::KestoHud::Create(engine);
    ui::WarningScreen::Create(engine);
    // An existing watcher keeps its test, so the serverUrl of a later call has no effect.
    if (CheckInternet::Instance() != nullptr) {
        return;
    }
    auto target = ReachabilityTarget::FromUrl(serverUrl);
    if (!target) {
        spdlog::warn("no host in the server address; reachability is judged by the interfaces");
        CheckInternet::Create(engine, std::make_unique<InterfaceReachability>(engine.Events()));
        return;
    }
    CheckInternet::Create(engine, std::make_unique<TcpReachability>(engine.Events(), *target));
}

}  // namespace platform
