#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/profile_picture.h"
#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace core {

class DiceIcon;
class DiceView;

// A short burst drawn over a panel when one of the seat's tokens reaches home: a ring of sparks
// that grows to the node's edge in a second and fades.
class HomeEffect : public engine::Node {
  public:
    explicit HomeEffect(std::string name) : engine::Node(std::move(name)) {}
    void DrawSelf(engine::Painter& painter) const override;
    void Play();
    double startedAt = -1;
};

// One seat's panel beside the board: who plays, lives, the die, the countdown and the values held.
struct PlayerUI {
    engine::Node* Parent = nullptr;
    engine::Image* profilebg = nullptr;
    engine::Image* profilering = nullptr;
    ProfilePicture* ProfilePic = nullptr;
    engine::Image* profileboard = nullptr;
    engine::Image* Scorebg = nullptr;
    engine::Text* Timertext = nullptr;
    std::array<engine::Image*, 3> Health{};
    std::string HealthOn = "life_on";
    std::string HealthOff = "life_off";
    std::array<std::string, 6> DiceVal;
    std::array<std::string, 6> DiceAni;
    DiceView* DiceImage = nullptr;
    std::string DefaultDiceSprite;
    engine::Text* txtPlayerName = nullptr;
    engine::Image* LeftImage = nullptr;
    std::array<DiceIcon*, 3> imgDiceHistory{};
    HomeEffect* HomeParticle = nullptr;
    engine::Color tint{46, 160, 67, 255};
    int colorIndex = 0;

    // Builds a panel under `parent` at `rect`; the die sits on the side facing `dieOnRight`.
    static PlayerUI Build(engine::Node& parent, int seat, engine::Rect rect, bool dieOnRight);

    // Life icons 0..n-1 on, the rest off; a negative n counts as 0.
    void SetLife(int n);
    int LivesShown() const;
    void showTimer();
    void hideTimer();
};

// The pulse on the frame of the seat whose turn it is. The colour is a function of time since
// the pulse moved (0.5 s to C1, 0.5 s back to C2, repeated), evaluated when drawn (from the
// engine's ambient clock, so it changes in steps).
class TurnTimer {
  public:
    engine::Image* image = nullptr;
    engine::Color C1{255, 235, 120, 255};
    engine::Color C2{255, 255, 255, 60};
    std::vector<engine::Image*> images;

    void StartAnimation(engine::Image* frame);
    void Stop();
    // The frame's colour now.
    engine::Color ColorOf(const engine::Image* frame, double now) const;

  private:
    double since_ = 0;
};

}  // namespace core
