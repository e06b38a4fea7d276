/*
 * Keeps one check pointer per engine in a slot among the app-wide objects. The slot does not own
 * the check, so a check must unregister before it is destroyed.
 */
#include "ui/connectivity_check.h"

#include <memory>

#include "engine/engine.h"

namespace ui {

namespace {
struct ConnectivityCheckSlot {
    ConnectivityCheck* check = nullptr;
};
}  // namespace

ConnectivityCheck* ConnectivityCheck::Of(engine::Engine& engine) {
    auto* slot = engine.AppWide().Get<ConnectivityCheckSlot>();
    return slot ? slot->check : nullptr;
}

void ConnectivityCheck::Register(engine::Engine& engine, ConnectivityCheck* check) {
    auto* slot = engine.AppWide().Get<ConnectivityCheckSlot>();
    if (slot == nullptr) {
        slot = engine.AppWide().Offer(std::make_unique<ConnectivityCheckSlot>());
    }
    // A later registration simply replaces the earlier one.
    slot->check = check;
}

void ConnectivityCheck::Unregister(engine::Engine& engine, ConnectivityCheck* check) {
    // During the engine's shutdown the slot may already be gone.
    auto* slot = engine.AppWide().Get<ConnectivityCheckSlot>();
    // A check that has already been replaced must not clear its successor's registration.
    if (slot != nullptr && slot->check == check) {
        slot->check = nullptr;
    }
}

}  // namespace ui
