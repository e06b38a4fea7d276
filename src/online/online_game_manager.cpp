/*
 * Sets up the online match screen, connects it to the socket and holds the helpers its handlers
 * share. BuildScene gathers the services and start settings and gives the scene a manager, whose
 * constructor builds the view, subscribes to the socket events, watches the connection and then
 * starts the opening task, in that order. Incoming events pass through the wrapper made in Handle,
 * which traces them before calling the handler, and outgoing ones through Emit. Work that can
 * finish late is tied to the manager's lifetime by tasks_, alive_ and weak node references.
 */
#include "online/online_game_manager.h"

#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "account/lobby_socket.h"
#include "core/dice_node.h"
#include "core/match_settings.h"
#include "core/match_trace.h"
#include "core/profile_picture.h"
#include "core/token_node.h"
#include "core/win_loss_screen.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/scene_manager.h"
#include "engine/text.h"
#include "engine/toasts.h"
#include "net/http_client.h"
#include "net/socket_io_client.h"
#include "platform/ip_manager.h"
#include "platform/reachability.h"
#include "platform/tcp_reachability.h"
#include "sound/sound_manager.h"
#include "ui/kesto_hud.h"

namespace online {

namespace {

// Set by the constructor and cleared by the destructor, so it is null while no online match screen
// exists.
OnLineGameManager* instance = nullptr;

// The auth key never reaches the log or the trace.
nlohmann::json Redacted(const nlohmann::json& payload) {
    // Masking a copy leaves the caller's payload untouched. Only a string token at the top level
    // is replaced.
    nlohmann::json copy = payload;
    if (copy.is_object() && copy.contains("token") && copy["token"].is_string()) {
        copy["token"] = "***";
    }
    return copy;
}

engine::Text* AddText(engine::Node& parent, const char* name, const std::string& text,
                      engine::Rect rect, float size) {
    auto* t = parent.Add<engine::Text>(name, text);
    t->SetRect(rect);
    t->fontSize = size;
    return t;
}

// Returns the cover, not the box inside it, so one SetActive call shows or hides the whole dialog.
// Callers reach the box with Find("dialog") to add their controls. While shown, the cover keeps
// presses from the screen beneath.
engine::Node* AddDialog(engine::Node& root, const char* name, engine::Rect box) {
    auto* cover = root.Add<engine::Node>(name);
    cover->SetSize(root.Size());
    cover->SetColor({0, 0, 0, 170});
    cover->blocksPointer = true;
    cover->SetActive(false);
    auto* dialog = cover->Add<engine::Node>("dialog");
    dialog->SetRect(box);
    dialog->SetColor({40, 46, 80, 255});
    dialog->cornerRadius = 30;
    return cover;
}

}  // namespace

// Takes a snapshot of the static match settings, so later changes to them don't reach a match
// already set up. The autoplay flag and health values don't come from there: BuildScene fills them
// in afterwards.
OnlineStart OnlineStart::FromSettings() {
    OnlineStart s;
    s.AlreadyJoined = core::MatchSettings::AlreadyJoined;
    s.ISRandomJoin = core::MatchSettings::ISRandomJoin;
    s.RoomCode = core::MatchSettings::RoomCode;
    s.LocalColor = core::MatchSettings::LocalColor;
    s.RandomJoinPlayer = core::MatchSettings::RandomJoinPlayer;
    s.RandomJoinAmount = core::MatchSettings::RandomJoinAmount;
    return s;
}

// Members are initialised in the order the class declares them, so screen_ must be declared before
// Game, UIPlayer, turnTimer and popup, which are all taken from it.
OnLineGameManager::OnLineGameManager(engine::Engine& engine, engine::Node& parent,
                                     OnlineServices services, OnlineStart start)
    : engine_(engine),
      services_(std::move(services)),
      start_(std::move(start)),
      screen_(engine, parent, "OnLineGameManager",
              {[this](int v) { Action_DButton_Move(v); }, [this] { Action_Exit_Yes(); },
               [this] { Action_Close_Exit(); }}),
      Game(screen_.board->Game),
      UIPlayer(screen_.UIPlayer),
      turnTimer(screen_.turnTimer),
      popup(screen_.popup) {
    instance = this;
    sound_ = &sound::SoundManager::Create(engine_);
    GameBoard = screen_.GameBoard;
    TopUI = screen_.board->TopUI;
    ExitUI = screen_.ExitUI;
    minScreenX = 0;
    maxScreenX = engine::Engine::kDesignWidth;
    playerscolors = core::PlayerColor::Defaults();
    // Each emoji has three frames, such as emoji_2_0, emoji_2_1 and emoji_2_0 again, so the face
    // winks in the middle and ends as it began. The list must be filled before BuildView, which
    // makes one picker button per entry.
    for (int i = 0; i < 6; ++i) {
        Emojis.push_back({{"emoji_" + std::to_string(i) + "_0", "emoji_" + std::to_string(i) + "_1",
                           "emoji_" + std::to_string(i) + "_0"}});
    }
    // The model's changes are the trace's moves, captures, homes and lives.
    model_.SetListener(
        [](const core::MatchEvent& e) { core::TraceEvent(e.Name(), [&] { return e.Fields(); }); });
    // The view comes first because socket handlers and the opening task may touch its nodes as
    // soon as they run.
    BuildView();
    Subscribe();
    WatchConnection();
    tasks_.Start(ScreenStart());
}

OnLineGameManager::~OnLineGameManager() {
    *alive_ = false;
    // Event sources are dropped before the tasks are stopped, so no new event can start work on a
    // manager that is being torn down.
    subscriptions_.clear();
    healthSubscriptions_.clear();
    health_.reset();
    tasks_.StopAll();
    // The reconnect notice has no watchdog: left standing, it would block the next screen.
    if (reconnectNoticeShown_) {
        HideHud();
    }
    // A newer screen may have registered itself before this one is destroyed, and its pointer must
    // then stay.
    if (instance == this) {
        instance = nullptr;
    }
}

OnLineGameManager* OnLineGameManager::Instance() {
    return instance;
}

core::WinLossScreen& OnLineGameManager::WinLoss() {
    return *screen_.winLoss;
}

bool OnLineGameManager::ResultsShown() const {
    return screen_.winLoss->Showing();
}

// Called once per match scene. The engine is captured and passed on by reference, so it must
// outlive the scene, which owns the finished manager.
void OnLineGameManager::BuildScene(engine::Engine& engine, engine::Scene& scene,
                                   const account::AppSettings& settings, bool autoplay) {
    OnlineServices services;
    net::SocketIoClient& client = account::CreateAppSocket(engine, settings);
    services.socket = MakeSocketIoGameSocket(client);
    auto* http = engine.AppWide().Get<net::HttpClient>();
    // The client is offered app-wide, so a later match finds this one and doesn't create another.
    if (http == nullptr) {
        http = engine.AppWide().Offer(std::make_unique<net::HttpClient>(engine, settings.caFile));
    }
    // The downloads belong to the screen: they stop with it.
    struct PictureLoader {
        engine::TaskScope tasks;
    };
    auto loader = std::make_shared<PictureLoader>();
    // loadPicture below holds only a raw pointer to the loader, so keepAlive must be held for as
    // long as loadPicture can be called.
    services.keepAlive = loader;
    services.loadPicture = [http, raw = loader.get()](const std::string& url,
                                                      const std::string& name) {
        auto [future, resolve] = engine::MakeFuture<bool>();
        // The future and the resolver are passed as parameters so that they live in the coroutine
        // and not in the temporary lambda. A transport error, a bad status and a failed future all
        // resolve to false, which leaves the caller a single test for failure.
        raw->tasks.Start(
            [](engine::Future<net::HttpResponse> f, engine::Resolver<bool> done) -> engine::Task {
                try {
                    net::HttpResponse response = co_await f;
                    done(response.error.empty() && response.Ok());
                } catch (const engine::FutureFailed&) {
                    done(false);  // cancelled or never started: no picture
                }
            }(http->DownloadPicture(url, name), resolve));
        return future;
    };
    // These services read GameDefaults at each call, so a value changed during the match is seen
    // the next time it is asked for.
    services.authKey = [] { return account::GameDefaults::AUTH_KEY(); };
    services.lastColor = [] { return account::GameDefaults::LASTCOLOR(); };
    services.vibration = [] { return account::GameDefaults::VIBRATION(); };
    services.userName = [] { return account::GameDefaults::USERNAME(); };
    services.goToLobby = [&engine] { engine.Scenes().Load(1); };
    services.currentAddress = [] { return platform::IPManager::GetIP(platform::ADDRESSFAM::IPv6); };
    // A server on this device is always within reach: a machine whose only network is its
    // loopback would otherwise hold the link Off, behind the reconnect notice, all match long.
    auto server = platform::ReachabilityTarget::FromUrl(settings.SOCKETURL);
    // A server address that can't be parsed counts as remote and is watched too. For a loopback
    // host, reachability stays empty.
    if (!server || !platform::IPManager::IsLoopbackHost(server->host)) {
        services.reachability = std::make_shared<platform::InterfaceReachability>(engine.Events());
    }
    OnlineStart start = OnlineStart::FromSettings();
    start.autoplay = autoplay;
    start.health.pingDropCount = settings.pingDropCount;
    start.health.waitTime = settings.pingWaitTime;
    scene.Own(std::make_unique<OnLineGameManager>(engine, scene.Root(), std::move(services),
                                                  std::move(start)));
}

void OnLineGameManager::BuildView() {
    engine::Node& root = *screen_.root;
    for (int s = 0; s < core::kSeats; ++s) {
        for (int k = 0; k < core::kTokensPerSeat; ++k) {
            core::Player& token = screen_.board->Token(s, k);
            token.view->onClick = [this, &token] {
                // The local seat is read at the moment of the click, not when the view is built.
                // Clicks on other seats' tokens, or on our own while they aren't tappable, do
                // nothing.
                if (token.PlayerID == LOCALPLAYERID && token.view->tappable) {
                    Action_MovePlayer(token.MyOwnID);
                }
            };
        }
    }
    // The table's code and its pot, each after its caption.
    auto* roomInfo = root.Add<engine::Node>("RoomInfo");
    roomInfo->SetRect({230, 40, 620, 120});
    // Captions are right-aligned and end at x 300, while values are left-aligned and start at 316,
    // which leaves a gap of 16. A value's 304 then reaches the full 620 of RoomInfo, and longer
    // text is cut with an ellipsis.
    auto caption = [&](const char* name, const char* text, float y) {
        auto* t = AddText(*roomInfo, name, text, {0, y, 300, 56}, 36);
        t->align = engine::TextAlign::Right;
        t->textColor = {190, 200, 230, 255};
    };
    auto value = [&](const char* name, float y) {
        auto* t = AddText(*roomInfo, name, "", {316, y, 304, 56}, 40);
        t->align = engine::TextAlign::Left;
        t->bold = true;
        t->ellipsis = true;
        return t;
    };
    caption("txtRoomCodeCaption", "Room Code :", 4);
    txtroomcode = value("txtroomcode", 4);
    caption("txtRoomAmountCaption", "Pot :", 62);
    txtRoomAmount = value("txtRoomAmount", 62);

    SkipButton =
        core::AddBoardButton(root, "SkipButton", "Skip", "Action_Skip", {400, 1780, 280, 100});
    SkipButton->SetActive(false);
    core::AddBoardButton(root, "btnExit", "Exit", "Action_Open_Exit", {860, 40, 200, 100})
        ->onClick = [this] {
        if (ISSeated) {
            Action_Open_Exit();
        }
    };
    core::AddBoardButton(root, "btnEmoji", "Emoji", "Action_Emoji_Open", {20, 40, 200, 100})
        ->onClick = [this] { Action_Emoji_Open(); };

    // Covers the whole screen and holds the bubbles that StartBubble spawns.
    EmojiParent = root.Add<engine::Node>("EmojiParent");
    EmojiParent->SetSize(root.Size());

    EmojiUI = AddDialog(root, "EmojiUI", {140, 1180, 800, 330});
    auto* picker = EmojiUI->Find("dialog");
    for (size_t i = 0; i < Emojis.size(); ++i) {
        // Buttons stand 125 apart: the sixth starts at 30 + 125 * 5 = 655 and ends at 765, inside
        // the dialog's 800. A seventh would end at 890 and stick out.
        auto* b = core::AddBoardButton(*picker, ("btnEmoji_" + std::to_string(i)).c_str(), "",
                                       "Action_Emoji_Send",
                                       {30 + 125 * static_cast<float>(i), 40, 110, 110});
        // Copied for the two lambdas below, which run long after the loop variable is gone.
        int index = static_cast<int>(i);
        b->onClick = [this, index] { Action_Emoji_Send(index); };
        auto* face = b->Add<engine::Image>("face");
        face->SetRect({5, 5, 100, 100});
        face->sprite = Emojis[i].sprites.front();
        face->onDraw = [index](engine::Painter& painter, const engine::Node& node) {
            DrawEmojiFace(painter, node, index, false);
        };
    }
    core::AddBoardButton(*picker, "btnEmojiClose", "Close", "Action_Emoji_Close",
                         {270, 190, 260, 100})
        ->onClick = [this] { Action_Emoji_Close(); };

    JoinWaitScreen = root.Add<engine::Node>("JoinWaitScreen");
    JoinWaitScreen->SetSize(root.Size());
    JoinWaitScreen->SetColor({16, 20, 40, 245});
    JoinWaitScreen->blocksPointer = true;
    JoinWaitScreen->SetActive(false);
    AddText(*JoinWaitScreen, "txtTitle", "Waiting for players", {0, 300, 1080, 80}, 56)->bold =
        true;
    txtjoincode = AddText(*JoinWaitScreen, "txtjoincode", "", {0, 420, 1080, 60}, 40);
    txtjoinamount = AddText(*JoinWaitScreen, "txtjoinamount", "", {0, 490, 1080, 60}, 40);
    // Corners run clockwise from the bottom left, and joinProfiles keeps that order. With cards
    // 300 wide, the columns span 140 to 440 and 640 to 940, which leaves equal margins on the 1080
    // wide screen.
    const engine::Vec2 corners[4] = {{140, 1150}, {140, 700}, {640, 700}, {640, 1150}};
    for (int i = 0; i < 4; ++i) {
        JoinProfile profile;
        profile.Parent = JoinWaitScreen->Add<engine::Node>("JoinProfile_" + std::to_string(i));
        profile.Parent->SetRect({corners[i].x, corners[i].y, 300, 330});
        profile.Parent->SetColor({40, 46, 80, 255});
        profile.Parent->cornerRadius = 30;
        profile.profilepic = profile.Parent->Add<core::ProfilePicture>("profilepic");
        profile.profilepic->SetRect({70, 30, 160, 160});
        profile.txtname = AddText(*profile.Parent, "txtname", "", {14, 220, 272, 60}, 36);
        profile.txtname->ellipsis = true;
        joinProfiles.push_back(profile);
    }
    txtWaitJoinTime = AddText(*JoinWaitScreen, "txtWaitJoinTime", "", {0, 1600, 1080, 60}, 36);

    JoinfaliedUI = AddDialog(root, "JoinfaliedUI", {140, 720, 800, 420});
    auto* failed = JoinfaliedUI->Find("dialog");
    txtJoinfaliedInfo = AddText(*failed, "txtJoinfaliedInfo", "", {20, 60, 760, 120}, 38);
    core::AddBoardButton(*failed, "btnJoinFailedOk", "OK", "Action_JoinFailed_Ok",
                         {270, 260, 260, 110})
        ->onClick = [this] { Action_JoinFailed_Ok(); };

    // Every branch returns true, so the back key is consumed even when it does nothing, as it does
    // before we are seated. During the match it opens the exit question, or closes it if it is
    // already open.
    backHandler_ = engine_.GetInput().PushBackHandler([this] {
        if (ended_) {
            // The match is over: the back key goes on to the menu as the results' Home does.
            LeaveToLobby();
            return true;
        }
        if (!ISSeated) {
            return true;
        }
        if (ExitUI->Active()) {
            Action_Close_Exit();
        } else {
            Action_Open_Exit();
        }
        return true;
    });
}

void OnLineGameManager::Subscribe() {
    Handle("playerJoin", &OnLineGameManager::OnplayerJoin);
    Handle("playerLeft", &OnLineGameManager::OnplayerLeft);
    Handle("startGame", &OnLineGameManager::OnstartGame);
    Handle("make_diceroll", &OnLineGameManager::NewOnMakeDiceRoll);
    Handle("dice_rolled", &OnLineGameManager::NewOnDiceRolled);
    Handle("make_move", &OnLineGameManager::NewOnMakeMove);
    Handle("move_made", &OnLineGameManager::NewOnMoveMade);
    Handle("token_killed", &OnLineGameManager::Ontoken_killed);
    Handle("life_deduct", &OnLineGameManager::Onlife_deduct);
    Handle("complete_turn", &OnLineGameManager::Oncomplete_turn);
    Handle("tokenList", &OnLineGameManager::OnTokenListReceived);
    Handle("end_game", &OnLineGameManager::Onend_game);
    Handle("received_emoji", &OnLineGameManager::Onreceived_emoji);
}

// The event name is kept as a bare pointer, so it must outlive the subscription, as the string
// literals in Subscribe do. The subscription is stored in subscriptions_ and ends when the
// destructor clears that list.
void OnLineGameManager::Handle(const char* event,
                               void (OnLineGameManager::*handler)(const nlohmann::json&)) {
    std::weak_ptr<bool> alive = alive_;
    subscriptions_.push_back(
        services_.socket->On(event, [this, alive, event, handler](const nlohmann::json& payload) {
            // Must come before any use of this, which dangles once the manager is gone.
            if (alive.expired()) {
                return;
            }
            // Socket traffic is traced under the socket event's own name.
            core::TraceEvent(event, [&] {
                return nlohmann::json({{"dir", "recv"}, {"payload", payload}});
            });
            (this->*handler)(payload);
        }));
}

// The trace gets a redacted JSON copy, while the socket gets the payload itself with its token. An
// answer may come after the screen has closed, so a callback that uses the manager should be
// wrapped in Guarded.
void OnLineGameManager::Emit(const std::string& event, const Payload& payload,
                             GameSocket::Ack ack) {
    core::TraceEvent(event.c_str(), [&] {
        return nlohmann::json(
            {{"dir", "send"}, {"payload", Redacted(nlohmann::json::parse(payload.dump()))}});
    });
    services_.socket->Emit(event, payload, std::move(ack));
}

// Wraps an answer callback so that it is silently skipped once the manager, and with it alive_,
// has been destroyed. The weak pointer watches the manager without prolonging its life.
GameSocket::Ack OnLineGameManager::Guarded(std::function<void(const nlohmann::json&)> fn) {
    std::weak_ptr<bool> alive = alive_;
    return [alive, fn = std::move(fn)](const nlohmann::json& answer) {
        if (!alive.expired()) {
            fn(answer);
        }
    };
}

// False until we hold a table, so room events that arrive earlier are ignored along with those for
// other rooms.
bool OnLineGameManager::OurRoom(const std::string& room) const {
    return hasTable && room == rootObject.table.room;
}

void OnLineGameManager::LogDropped(const char* event, const std::string& why) const {
    spdlog::warn("{}: malformed payload dropped ({})", event, why);
}

// Does nothing without a LogInfo node. The limit counts calls: the 41st entry empties the text and
// becomes entry 1 of a fresh log.
void OnLineGameManager::AppendLog(const char* label, const nlohmann::json& payload) {
    if (LogInfo == nullptr) {
        return;
    }
    // The on-screen log keeps its last lines only.
    if (++logLines_ > 40) {
        LogInfo->text.clear();
        logLines_ = 1;
    }
    LogInfo->text += "\n" + std::string(label) + payload.dump();
}

// Uses Instance and not Create, so hiding never builds a HUD just to hide it.
void OnLineGameManager::HideHud() {
    reconnectNoticeShown_ = false;
    if (auto* hud = ui::KestoHud::Instance()) {
        hud->HudHide();
    }
}

// Clearing the flag also means the destructor leaves this message standing, so the "Loading..."
// from Action_Exit_Yes isn't taken down when the screen closes.
void OnLineGameManager::ShowHud(const std::string& message) {
    // Whatever is shown now is no longer the reconnect notice.
    reconnectNoticeShown_ = false;
    ui::KestoHud::Create(engine_).ShowHud(message);
}

void OnLineGameManager::Toast(const std::string& text) {
    engine_.GetToasts().Show(text);
}

// Several paths lead here, and Action_Back even arrives twice, so left_ makes sure the lobby is
// asked for only once. The timer and the local offer are closed before the scene change is
// requested.
void OnLineGameManager::LeaveToLobby() {
    if (left_) {
        return;
    }
    left_ = true;
    StopTimer();
    CloseLocalOffer();
    if (services_.goToLobby) {
        services_.goToLobby();
    }
}

void OnLineGameManager::LoadProfilePic(const std::string& url, std::vector<engine::Image*> images) {
    if (url.empty() || !services_.loadPicture) {
        return;
    }
    // This one string is both the name the picture is downloaded under and the sprite name the
    // images are given later.
    std::string name = "profile:" + url;
    std::vector<engine::NodeRef> refs;
    for (engine::Image* image : images) {
        // The images may be destroyed while the download runs, so only weak references are kept.
        refs.push_back(image->Weak());
    }
    // The lambda captures nothing: its values are copied into the coroutine, which can then wait
    // after LoadProfilePic has returned. Only the engine is held by reference.
    tasks_.Start([](engine::Engine& engine, engine::Future<bool> arrived, std::string sprite,
                    std::vector<engine::NodeRef> targets) -> engine::Task {
        // A failed download leaves the pictures as they were.
        if (!co_await arrived) {
            co_return;
        }
        // Shown in a circle; a picture the store cannot hold round is shown as it came.
        if (std::string round = core::RoundPicture(engine.Images(), sprite); !round.empty()) {
            sprite = round;
        }
        for (const engine::NodeRef& ref : targets) {
            // Lock gives null for a node that no longer exists, and that one is skipped. The cast
            // holds because the references were made from Image pointers above.
            if (auto* image = static_cast<engine::Image*>(engine::Node::Lock(ref))) {
                image->sprite = sprite;
            }
        }
    }(engine_, services_.loadPicture(url, name), name, std::move(refs)));
}

}  // namespace online
