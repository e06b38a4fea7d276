/*
 * Brings the main menu up and down and moves its panels. The constructor builds the widgets before
 * it subscribes to the lobby socket, because subscribing shows the connection state at once.
 * Switching the root node off drops the socket listeners and the global pointer, and switching it
 * on restores both. Slide carries panels in and out and switches off those that end out of view,
 * while ShowPanel toggles one in place.
 */
#include "account/title_screen.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "account/lobby_socket.h"
#include "account/remembered_login.h"
#include "account/title_screen_picture.h"
#include "account/title_screen_style.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "platform/my_share.h"
#include "platform/secret_store.h"
#include "sound/sound_manager.h"
#include "wallet/my_account.h"
#include "wallet/paytm_controller.h"
#include "wallet/update_profile.h"
#include "wallet/withdrawal_requests.h"

namespace account {

TitleScreen* TitleScreen::Instance = nullptr;

namespace {

// Slide values are on a canvas where 1000 units cross the screen's height and 500 its width.
constexpr float kUnitX = style::kWidth / 500;
// On Y, 1000 is one full screen height; on X, 500 is one full width and 1000 is two.
constexpr float kUnitY = style::kHeight / 1000;
constexpr const char* kPasswordSecret = "password";

// An offset of a whole screen on either axis counts as out. X -500 becomes exactly -kWidth and
// must fail, so the comparison has to stay strict.
bool InView(engine::Vec2 p) {
    return std::fabs(p.x) < style::kWidth && std::fabs(p.y) < style::kHeight;
}

}  // namespace

TitleScreen::TitleScreen(engine::Engine& engine, engine::Node& root, TitleScreenServices services)
    : balances(GameDefaults::WALLET, GameDefaults::WINAMOUNT),
      engine_(engine),
      root_(root),
      services_(std::move(services)) {
    // Read through the member, because the parameter has been moved from.
    ISDeveloperMode = services_.settings.ISDeveloperMode;
    EnsureDefaultProfilePicture(engine_.Images());
    docs = DefalutProfile;
    platform::MyShare::Instance(engine_).Init();
    BuildLayout(root_);
    BuildWalletScreens(root_);

    Instance = this;
    SubscribeSocket();
    root_.onActiveChanged = [this](engine::Node&, bool active) {
        if (active) {
            Instance = this;
            SubscribeSocket();
        } else {
            UnsubscribeSocket();
            // Another menu may have taken the pointer meanwhile, so it is cleared only while it
            // still names this one.
            if (Instance == this) {
                Instance = nullptr;
            }
        }
    };
    // The back key is no button: it opens the exit question without the tap sound.
    backHandler_ = engine_.GetInput().PushBackHandler([this] {
        if (ExitUI && !ExitUI->Active()) {
            ShowPanel(ExitUI, true);
        }
        return true;
    });
    // Back from the background: the server clock may have drifted while the app slept.
    // A restored window reports both; one question per frame is enough.
    auto returned = [this] {
        // Storing the frame plus one keeps the initial 0 from matching frame 0: the first event
        // there compares 0 with 1 and asks, the second finds 1 and stays quiet.
        if (returnFrame_ != engine_.FrameCount() + 1) {
            returnFrame_ = engine_.FrameCount() + 1;
            Check_ServerTime();
        }
    };
    focusConnection_ = engine_.onFocus.Connect([returned](bool focused) {
        if (focused) {
            returned();
        }
    });
    pauseConnection_ = engine_.onPause.Connect([returned](bool paused) {
        if (!paused) {
            returned();
        }
    });
}

TitleScreen::~TitleScreen() {
    tasks_.StopAll();
    UnsubscribeSocket();
    // The root is only referenced here and can outlive the menu, so the callback that captures
    // this must go.
    root_.onActiveChanged = nullptr;
    if (Instance == this) {
        Instance = nullptr;
    }
}

void TitleScreen::SubscribeSocket() {
    if (!services_.socket) {
        return;
    }
    // The constructor and every activation of the root come here; keeping existing listeners stops
    // an event from being handled twice.
    if (!listeners_.empty()) {
        return;
    }
    auto& s = *services_.socket;
    listeners_.push_back(s.On("connect", [this](const nlohmann::json&) {
        ShowLobbyConnection(true);
        OnConnect();
    }));
    listeners_.push_back(s.On("disconnect", [this](const nlohmann::json&) {
        ISRegistred = false;
        ShowLobbyConnection(false);
    }));
    listeners_.push_back(
        s.On("broadcast_count", [this](const nlohmann::json& args) { Onbroadcast_count(args); }));
    ShowLobbyConnection(s.Connected());
}

void TitleScreen::UnsubscribeSocket() {
    listeners_.clear();
}

void TitleScreen::Tap() {
    if (auto* sound = sound::SoundManager::Instance()) {
        sound->PlayTapSound();
    }
}

void TitleScreen::Slide(engine::Node* panel, Axis axis, float value, double seconds) {
    if (panel == nullptr) {
        return;
    }
    engine::Vec2 from = panel->Position();
    panel->KillTweens();
    // The position read before the tweens were killed is written back, so a new slide starts where
    // an interrupted one had got to.
    panel->SetPosition(from);
    engine::Vec2 to = from;
    if (axis == Axis::X) {
        to.x = value * kUnitX;
    } else {
        to.y = value * kUnitY;
    }
    // A panel brought into place on one axis also comes back on the other, so a panel that
    // left by the other axis can never return out of view.
    if (value == 0) {
        (axis == Axis::X ? to.y : to.x) = 0;
        // A panel parked at Y 1000 and called in on X starts from Y 0, so it travels straight
        // along X. A panel still in view keeps its offset and glides back from where it is.
        if (!InView(from)) {
            (axis == Axis::X ? from.y : from.x) = 0;
            panel->SetPosition(from);
        }
    }
    bool arrivesInView = InView(to);
    if (arrivesInView) {
        panel->SetActive(true);
    }
    if (seconds <= 0) {
        panel->SetPosition(to);
        panel->SetActive(arrivesInView);
        return;
    }
    auto weak = panel->Weak();
    engine::Tween::Move(*panel, to, seconds).OnComplete([weak, arrivesInView] {
        // The node may be destroyed during the slide, hence the weak reference. A leaving panel
        // stays active until it has arrived.
        if (auto* p = engine::Node::Lock(weak); p && !arrivesInView) {
            p->SetActive(false);
        }
    });
}

void TitleScreen::ShowPanel(engine::Node* panel, bool show) {
    if (panel != nullptr) {
        panel->SetActive(show);
    }
}

std::string TitleScreen::Mobile() const {
    return RememberedLogin::Mobile();
}

void TitleScreen::SetMobile(const std::string& value) {
    RememberedLogin::SetMobile(value);
}

// Must pick the same store as SetPassword, or a saved password would not be found again.
std::string TitleScreen::Password() const {
    return services_.secrets ? services_.secrets->Get(kPasswordSecret)
                             : RememberedLogin::Password();
}

void TitleScreen::SetPassword(const std::string& value) {
    // Like every profile entry: an empty text writes nothing (a secret store would erase).
    if (value.empty()) {
        return;
    }
    if (services_.secrets) {
        services_.secrets->Set(kPasswordSecret, value);
    } else {
        RememberedLogin::SetPassword(value);
    }
}

void TitleScreen::Action_Exit_Open() {
    Tap();
    ShowPanel(ExitUI, true);
}

void TitleScreen::Action_Exit_Yes() {
    Tap();
    engine_.RequestQuit(0);
}

void TitleScreen::Actoin_Exit_No() {
    Tap();
    ShowPanel(ExitUI, false);
}

}  // namespace account
