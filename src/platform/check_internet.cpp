/*
 * Polls the network and raises or clears a no-connection panel. Create() registers one watcher and
 * starts a coroutine that calls Poll() every 4 seconds; a poll sends at most one check, whose
 * answer reaches ApplyAnswer(). Show(), Hide() and ShowOther() can raise the panel too, but only
 * polling takes it down again. checkInFlight_ keeps checks from overlapping, and alive_ lets
 * answers that arrive after destruction be dropped. Build() also makes the version and maintenance
 * panels, which start inactive and are left alone by polling.
 */
#include "platform/check_internet.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/auto_download_script.h"
#include "platform/reachability.h"
#include "sound/sound_manager.h"
#include "ui/theme.h"

namespace platform {

CheckInternet& CheckInternet::Create(engine::Engine& engine,
                                     std::unique_ptr<Reachability> reachability) {
    // A repeated call returns here, so the Reachability passed to it is destroyed unused and
    // polling is not started twice.
    if (CheckInternet* existing = engine.AppWide().Get<CheckInternet>()) {
        return *existing;
    }
    CheckInternet* kept =
        engine.AppWide().Offer(std::make_unique<CheckInternet>(engine, std::move(reachability)));
    ui::ConnectivityCheck::Register(engine, kept);
    kept->StartPolling();
    return *kept;
}

CheckInternet* CheckInternet::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->AppWide().Get<CheckInternet>() : nullptr;
}

CheckInternet::CheckInternet(engine::Engine& engine, std::unique_ptr<Reachability> reachability)
    : engine_(engine), reachability_(std::move(reachability)) {
    Build();
}

CheckInternet::~CheckInternet() {
    // The tasks stop first, because they use the panels that are removed below.
    tasks_.StopAll();
    ui::ConnectivityCheck::Unregister(engine_, this);
    if (root_ != nullptr && root_->Parent() != nullptr) {
        root_->Parent()->DestroyChild(root_);
    }
}

void CheckInternet::Build() {
    using ui::AddCardButton;
    using ui::AddCardText;
    namespace theme = ui::theme;
    root_ = engine_.OverlayLayer().Add<engine::Node>("CheckInternet");
    root_->SetSize({engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});

    engine::Node& net = ui::AddModalCard(*root_, "NetfailedUI", {860, 620});
    // The card's parent is the node to switch, so that the card goes together with the rest of its
    // modal.
    NetfailedUI = net.Parent();
    AddCardText(net, "txtNetTitle", "No Internet Connection", 70, 80, theme::kTitleSize, true);
    AddCardText(net, "txtNetMessage",
                "Please check your mobile data or Wi-Fi connection and try again.", 180, 200,
                theme::kBodySize, false);
    AddCardButton(net, "btnRetry", "Retry", "CheckInternetOK", 440).onClick = [this] {
        CheckInternetOK();
    };
    NetfailedUI->SetActive(false);

    engine::Node& version = ui::AddModalCard(*root_, "VersionUI", {860, 860});
    VersionUI = version.Parent();
    AddCardText(version, "txtVersionTitle", "New Version Available", 70, 80, theme::kTitleSize,
                true);
    AddCardText(version, "txtVersionMessage",
                "A newer version of the game is ready. Update now to keep playing.", 180, 200,
                theme::kBodySize, false);
    btnUpdate = &AddCardButton(version, "btnUpdate", "Update", "Action_Open_Web", 440);
    // The package itself, fetched and installed in place; its progress goes to TextDebug.
    AddCardButton(version, "btnDownloadUpdate", "Download", "Action_Download_Update", 580).onClick =
        [this] {
            sound::SoundManager::PlayTapSound(engine_);
            // Looked up on each tap, so a script created after this panel is found as well;
            // without one the tap only makes its sound.
            if (auto* script = AutoDownLoadScript::Instance(engine_)) {
                script->Action_Open_Web();
            }
        };
    TextDebug = &AddCardText(version, "TextDebug", "", 720, 80, theme::kBodySize, false);
    // The label is connected only if the script exists by now; one created later has to be given
    // TextDebug through SetStatusLabel.
    if (auto* script = AutoDownLoadScript::Instance(engine_)) {
        script->SetStatusLabel(TextDebug);
    }
    auto* close = &ui::AddCardCloseButton(version, "btnVersionClose", "CloseVersionUI");
    close->onClick = [this] {
        sound::SoundManager::PlayTapSound(engine_);
        VersionUI->SetActive(false);
    };
    VersionUI->SetActive(false);

    engine::Node& maintenance = ui::AddModalCard(*root_, "UnderMaintanceUI", {860, 560});
    UnderMaintanceUI = maintenance.Parent();
    AddCardText(maintenance, "txtUnderMaintTitle", "Under Maintenance", 70, 80, theme::kTitleSize,
                true);
    txtUnderMaintMesssage =
        &AddCardText(maintenance, "txtUnderMaintMesssage", "We will be back shortly.", 180, 300,
                     theme::kBodySize, false);
    UnderMaintanceUI->SetActive(false);
}

bool CheckInternet::IsShown() const {
    return NetfailedUI->Active();
}

void CheckInternet::ShowPanel() {
    NetfailedUI->SetActive(true);
    root_->MoveToFront();
}

void CheckInternet::HidePanel() {
    NetfailedUI->SetActive(false);
}

void CheckInternet::StartPolling() {
    tasks_.Start(CheckNetContinue());
}

engine::Task CheckInternet::CheckNetContinue() {
    // The loop has no end of its own and runs until the destructor stops the tasks. The first poll
    // comes before the first wait.
    while (true) {
        Poll();
        co_await engine::Wait(kPollSeconds);
    }
}

void CheckInternet::Poll() {
    if (engine_.Scenes().ActiveIndex() == kOnlineScene) {
        HidePanel();
        return;
    }
    // A check still on the wire (a slow network, or a virtual clock racing ahead) decides this
    // poll too when it answers; polls never pile up attempts.
    if (checkInFlight_) {
        return;
    }
    // Set before the call, so that an answer given from within Check() can clear it; set
    // afterwards, it would then stay true and hold back later polls.
    checkInFlight_ = true;
    std::weak_ptr<bool> alive = alive_;
    reachability_->Check([this, alive](bool reachable) {
        if (alive.lock()) {
            checkInFlight_ = false;
            ApplyAnswer(reachable);
        }
    });
}

void CheckInternet::ApplyAnswer(bool reachable) {
    // The scene may have changed while the check was on the wire.
    if (engine_.Scenes().ActiveIndex() == kOnlineScene || reachable) {
        HidePanel();
    } else {
        ShowPanel();
    }
}

// Raises the panel twice, 10 seconds apart, while polls may clear it in between. If polls at 4, 8
// and 12 seconds find the network, the panel goes at 4, is back at 10 and goes again at 12.
engine::Task CheckInternet::InternetTimeOut() {
    ShowPanel();
    co_await engine::Wait(kTimeOutSeconds);
    ShowPanel();
}

void CheckInternet::Show() {
    if (!IsShown()) {
        tasks_.Start(InternetTimeOut());
    }
}

// Raises the panel and never clears it; clearing is left to HidePanel().
void CheckInternet::Hide() {
    if (IsShown() || engine_.Scenes().ActiveIndex() == kStartScene) {
        return;
    }
    ShowPanel();
    tasks_.Start(InternetTimeOut());
    spdlog::debug("Internet not availble");
}

void CheckInternet::ShowOther(int id) {
    if (!IsShown() && id == 1) {
        ShowPanel();
    }
}

void CheckInternet::CheckInternetOK() {
    sound::SoundManager::PlayTapSound(engine_);
    engine_.Scenes().Load(kStartScene);
    // The retry button sits on the panel, so IsShown() normally still holds here and Hide()
    // returns at once; the panel then stays until polling clears it.
    Hide();
}

}  // namespace platform
