/*
 * Closes an online match and runs its exit and emoji controls. A readable end_game payload for our
 * room stops play, stores the ranks and, half a second later, leads to ShowResults, which passes
 * them to the results screen. The flags ended_, leaving_ and hasTable decide what the exit
 * controls may still do. Emojis picked here or received from the server have their index checked
 * and then go through StartBubble, whose bubble is drawn by DrawEmojiFace.
 */
#include <spdlog/spdlog.h>

#include "core/emoji_animation.h"
#include "core/match_trace.h"
#include "core/win_loss_screen.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/painter.h"
#include "online/online_game_manager.h"
#include "sound/sound_manager.h"

namespace online {

// Shapes are sized from the node's width: at width 100, r is 45 and an eye about 6.3. The emoji
// number must not be negative, since its remainder indexes the colours. Number 5 takes the last
// colour, and its mouth is a line, because 5 is odd, with a half-width of r * 0.28, because 5 % 4
// is 1.
void DrawEmojiFace(engine::Painter& painter, const engine::Node& node, int emoji, bool second) {
    engine::Vec2 z = node.Size();
    float a = node.EffectiveAlpha();
    engine::Vec2 c{z.x / 2, z.y / 2};
    float r = z.x * 0.45f;
    const engine::Color faces[] = {{255, 205, 60, 255},  {255, 120, 90, 255},  {120, 200, 255, 255},
                                   {160, 230, 120, 255}, {240, 150, 230, 255}, {255, 170, 60, 255}};
    engine::Color dark = engine::Color{40, 30, 20, 255}.WithAlpha(a);
    painter.FillCircle(c, r, faces[emoji % 6].WithAlpha(a));
    float eye = r * 0.14f;
    painter.FillCircle({c.x - r * 0.35f, c.y - r * 0.25f}, eye, dark);
    if (!second) {
        painter.FillCircle({c.x + r * 0.35f, c.y - r * 0.25f}, eye, dark);
    } else {
        painter.Line({c.x + r * 0.2f, c.y - r * 0.25f}, {c.x + r * 0.5f, c.y - r * 0.25f}, dark, 5);
    }
    float mouth = r * (0.2f + 0.08f * static_cast<float>(emoji % 4));
    if (emoji % 2 == 0) {
        painter.FillCircle({c.x, c.y + r * 0.35f}, mouth, dark);
    } else {
        painter.Line({c.x - mouth, c.y + r * 0.35f}, {c.x + mouth, c.y + r * 0.35f}, dark, 6);
    }
}

void OnLineGameManager::Onend_game(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadGameRanks(payload, why);
    if (!e) {
        LogDropped("end_game", why);
        return;
    }
    // A repeated end_game stops here, so the results task below can't be started twice.
    if (!OurRoom(e->room) || ended_) {
        return;
    }
    sound_->TimerSoundoff();
    gameRanks = *e;
    StopTimer();
    CloseLocalOffer();
    ++turnEpoch_;
    ended_ = true;
    // Nothing is left to throw, and the table is closed: no leaving question either.
    for (core::GameElements* seat : Game) {
        seat->Dice->SetInteractable(false);
    }
    ExitUI->SetActive(false);
    EmojiUI->SetActive(false);
    core::TraceEvent("end", [&] {
        nlohmann::json ranks = nlohmann::json::array();
        for (const GameData& g : gameRanks.game_data) {
            ranks.push_back({{"seat", g.player_index},
                             {"rank", g.rank},
                             {"amount", g.amount},
                             {"name", g.name}});
        }
        return nlohmann::json({{"room", gameRanks.room}, {"ranks", ranks}});
    });
    // The manager goes in as a parameter because a coroutine keeps its parameters, while captures
    // would die with this temporary lambda before the wait ends. The destructor stops tasks_, so a
    // screen closed during the wait shows no results.
    tasks_.Start([](OnLineGameManager* self) -> engine::Task {
        co_await engine::Wait(0.5);
        self->ShowResults();
    }(this));
}

void OnLineGameManager::ShowResults() {
    std::vector<core::OnlineRank> entries;
    for (const GameData& g : gameRanks.game_data) {
        entries.push_back({g.player_index, g.rank, g.amount, g.name});
    }
    core::WinLossScreen& results = WinLoss();
    // The match is over and the table closed: leaving the results only goes back to the menu.
    results.onLeave = [this] { LeaveToLobby(); };
    // Calling an empty std::function throws, so a missing userName service is replaced by an empty
    // name.
    results.ShowLocalWinnerLosserOnline(entries, LOCALPLAYERID, UIPlayer,
                                        rootObject.table.no_of_players, rootObject.table.room,
                                        services_.userName ? services_.userName() : "");
    if (start_.autoplay) {
        tasks_.Start(AutoplayLeaveResults());
    }
}

void OnLineGameManager::Action_Open_Exit() {
    if (!ISSeated || ended_) {
        return;
    }
    sound_->PlayTapSound();
    ExitUI->SetActive(true);
}

void OnLineGameManager::Action_Close_Exit() {
    sound_->PlayTapSound();
    ExitUI->SetActive(false);
}

void OnLineGameManager::Action_Exit_Yes() {
    sound_->PlayTapSound();
    // After the end the server has closed the table itself.
    if (!leaving_ && hasTable && !ended_) {
        // Set before sending, so leaveTable goes out once at most. The answer's callback holds a
        // copy of the room and not the manager, so it may arrive after this screen is gone.
        leaving_ = true;
        std::string room = rootObject.table.room;
        Emit("leaveTable", LeaveTablePayload(services_.authKey(), room),
             [room](const nlohmann::json& answer) {
                 spdlog::info("Room Quit {} {}", room, answer.dump());
             });
    }
    ShowHud("Loading...");
    LeaveToLobby();
}

void OnLineGameManager::Action_Back() {
    Action_Exit_Yes();
    sound_->PlayTapSound();
    LeaveToLobby();
}

void OnLineGameManager::Action_Emoji_Open() {
    sound_->PlayTapSound();
    EmojiUI->SetActive(true);
}

void OnLineGameManager::Action_Emoji_Close() {
    sound_->PlayTapSound();
    EmojiUI->SetActive(false);
}

void OnLineGameManager::Action_Emoji_Send(int index) {
    sound_->PlayTapSound();
    if (hasTable && index >= 0 && static_cast<size_t>(index) < Emojis.size()) {
        Emit("send_emoji", SendEmojiPayload(rootObject.table.room, LOCALPLAYERID, index),
             [](const nlohmann::json& answer) { spdlog::info("send_emoji {}", answer.dump()); });
        StartBubble(index, LOCALPLAYERID);
    }
    EmojiUI->SetActive(false);
}

void OnLineGameManager::Onreceived_emoji(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadReceivedEmoji(payload, why);
    if (!e) {
        LogDropped("received_emoji", why);
        return;
    }
    if (!OurRoom(e->room)) {
        return;
    }
    // The cast turns a negative index into a huge one, so this single test rejects both ends of
    // the range.
    if (static_cast<size_t>(e->emoji_index) >= Emojis.size()) {
        LogDropped("received_emoji", "no such emoji");
        return;
    }
    StartBubble(e->emoji_index, e->position);
}

// Both arguments are used as indexes unchecked, so callers must pass an existing emoji and seat.
void OnLineGameManager::StartBubble(int emoji, int seat) {
    engine::Node* anchor = Game[static_cast<size_t>(seat)]->EmojiPos;
    engine::Rect at = anchor->WorldBounds();
    engine::Rect layer = EmojiParent->WorldBounds();
    // The bubble is placed relative to EmojiParent: an anchor at x 700 with the layer at x 40
    // gives 660.
    auto* bubble = core::EmojiAnimation::Spawn(*EmojiParent, {at.x - layer.x, at.y - layer.y},
                                               Emojis[static_cast<size_t>(emoji)].sprites);
    // The sprite name's last character tells the frame: emoji_3_1 has one eye closed, emoji_3_0
    // both open. The emoji number is captured by value because drawing outlives this call.
    bubble->image->onDraw = [emoji](engine::Painter& painter, const engine::Node& node) {
        const auto& image = static_cast<const engine::Image&>(node);
        bool second = !image.sprite.empty() && image.sprite.back() == '1';
        DrawEmojiFace(painter, node, emoji, second);
    };
    core::TraceEvent("emoji", [&] { return nlohmann::json({{"seat", seat}, {"emoji", emoji}}); });
}

}  // namespace online
