/*
 * Builds the loading panel once in the overlay layer, then only switches it on and off. Each
 * ShowHud restarts the ring's sweep; the one-argument form also starts the watchdog task, while
 * the other form and the hide calls stop it. Whether the panel shows is read from the Hud node
 * itself, not from a separate flag.
 */
#include "ui/kesto_hud.h"

#include <memory>

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "ui/connectivity_check.h"
#include "ui/progress_ring.h"
#include "ui/theme.h"

namespace ui {

KestoHud& KestoHud::Create(engine::Engine& engine) {
    // Checked before constructing, because the constructor already adds widgets to the overlay.
    if (KestoHud* existing = engine.AppWide().Get<KestoHud>()) {
        return *existing;
    }
    return *engine.AppWide().Offer(std::make_unique<KestoHud>(engine));
}

KestoHud* KestoHud::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->AppWide().Get<KestoHud>() : nullptr;
}

KestoHud::KestoHud(engine::Engine& engine) : engine_(engine) {
    root_ = engine.OverlayLayer().Add<engine::Node>("KestoHud");
    root_->SetSize({engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});
    engine::Node& card = AddModalCard(*root_, "Hud", {620, kCardHeight});
    card_ = &card;
    // Hud is the card's parent, so switching it takes the card along, while root_ itself is left
    // alone.
    Hud = card.Parent();
    auto* ring = card.Add<ProgressRing>("HudLoader");
    ring->SetRect({(card.Size().x - 180) / 2, 60, 180, 180});
    ring->SetFillAmount(0);
    Loader = ring;
    HudMessage = &AddCardText(card, "HudMessage", "Loading...", 280, 70, 44, true);
    extraMessage = &AddCardText(card, "extraMessage", "", 360, kExtraHeight, 32, false);
    extraMessage->SetActive(false);
    Hud->SetActive(false);
}

KestoHud::~KestoHud() {
    // Stopped before the widgets go, since the watchdog writes to them when it resumes.
    tasks_.StopAll();
    if (root_ != nullptr && root_->Parent() != nullptr) {
        root_->Parent()->DestroyChild(root_);
    }
}

bool KestoHud::IsShown() const {
    return Hud->Visible();
}

void KestoHud::StartSweep(double seconds) {
    // An earlier sweep still running would go on writing the fill amount against the new one.
    Loader->KillTweens();
    Loader->SetFillAmount(0);
    engine::Tween::Fill(*Loader, 1, seconds, engine::Ease::InOutSine);
}

void KestoHud::StopWatchdog() {
    tasks_.Stop(watchdog_);
}

void KestoHud::FitCard(bool withExtra) {
    // The second line is a paragraph of several wrapped lines: the card grows below the title
    // to hold it, staying centred on the screen.
    float height = withExtra ? kCardHeightWithExtra : kCardHeight;
    card_->SetSize({card_->Size().x, height});
    // The top edge follows the height: growing from 480 to 760 moves it up by 140.
    card_->SetPosition({card_->Position().x, (engine::Engine::kDesignHeight - height) / 2});
    extraMessage->SetActive(withExtra);
}

void KestoHud::ShowHud(const std::string& message) {
    FitCard(false);
    HudMessage->text = message;
    StartSweep(4);
    Hud->SetActive(true);
    root_->MoveToFront();
    // Without this stop, the watchdog of an earlier call would fail the new wait before its own 30
    // seconds are over.
    StopWatchdog();
    watchdog_ = tasks_.Start(Watchdog());
}

void KestoHud::ShowHud(const std::string& message, bool showExtra, const std::string& extra) {
    StartSweep(5.5);
    StopWatchdog();
    HudMessage->text = message;
    if (showExtra) {
        extraMessage->text = extra;
    }
    // Without a second line the old extra text stays in the widget, but FitCard hides it.
    FitCard(showExtra);
    Hud->SetActive(true);
    root_->MoveToFront();
}

// The only hide that also resets the ring; after the other two the sweep is cleared by the next
// ShowHud.
void KestoHud::HudHide() {
    Loader->KillTweens();
    Loader->SetFillAmount(0);
    Hud->SetActive(false);
    StopWatchdog();
}

void KestoHud::HudHideSuccess() {
    HudMessage->text = "Sccuess";
    Hud->SetActive(false);
    StopWatchdog();
}

void KestoHud::HudHideFailed() {
    HudMessage->text = "Failed";
    Hud->SetActive(false);
    StopWatchdog();
}

// Stopping the task during either wait cancels everything after it, including the hand-over.
engine::Task KestoHud::Watchdog() {
    co_await engine::Wait(kWatchdogSeconds);
    HudMessage->text = "Failed";
    co_await engine::Wait(kFailedSeconds);
    // Switches the node directly, because HudHide would stop the very task that is running here.
    Hud->SetActive(false);
    // With no check registered, the panel just disappears.
    if (ConnectivityCheck* check = ConnectivityCheck::Of(engine_)) {
        check->Show();
    }
}

}  // namespace ui
