/*
 * Builds a seat's panel as a small tree of nodes and keeps plain pointers to the parts that change
 * during play. The moving effects store only a start time: the home burst works out its look from
 * the clock on each draw, and the turn pulse does so whenever ColorOf is asked. Nothing therefore
 * has to be advanced per frame, but start and query must use the same clock. Life icons and the
 * countdown box are drawn by callbacks that read the nodes' current tint and text, so changing
 * those fields is enough to change the picture.
 */
#include "core/player_ui.h"

#include <algorithm>
#include <cmath>

#include "core/dice_node.h"
#include "core/profile_picture.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/painter.h"
#include "engine/text.h"

namespace core {

namespace {
// Falls back to 0 when no engine is running, so panels can be built and timers started without
// one.
double NowOrZero() {
    return engine::Engine::Current() ? engine::Engine::Current()->Now() : 0;
}

// Expects t within 0 to 1; beyond that a channel could leave the byte range. Halfway between alpha
// 60 and 255 is 157.5, which rounds to 158.
engine::Color Lerp(engine::Color a, engine::Color b, float t) {
    auto mix = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(
            static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}
}  // namespace

void HomeEffect::DrawSelf(engine::Painter& painter) const {
    {
        double t = NowOrZero() - startedAt;
        // A negative start means the burst was never played. One second after Play the drawing
        // stops by itself, with nothing to reset.
        if (startedAt < 0 || t < 0 || t > 1.0) {
            return;
        }
        engine::Vec2 c = Size() * 0.5f;
        float k = static_cast<float>(t);
        // The ring grows to the node's edge and no further, so it stays within its place.
        float dot = 10 * (1 - k) + 2;
        // 12 is the largest dot radius, reached at k = 0, so even a full dot on the outermost ring
        // stays inside the node. On a node too small for that the reach becomes 0 instead of
        // negative.
        float reach = std::max(0.0f, std::min(c.x, c.y) - 12);
        for (int i = 0; i < 12; ++i) {
            // Twelve sparks, 30 degrees (0.5235988 radians) apart. With a half side of 100 the
            // reach is 88 and the ring's radius grows from 17.6 to 88.
            float a = static_cast<float>(i) * 0.5235988f;
            float r = reach * (0.2f + 0.8f * k);
            painter.FillCircle({c.x + std::cos(a) * r, c.y + std::sin(a) * r}, dot,
                               engine::Color{255, 215, 80, 255}.WithAlpha(1 - k));
        }
    }
}

// Playing again during a burst starts it over from the small ring.
void HomeEffect::Play() {
    startedAt = NowOrZero();
}

// The result is returned by value and holds only pointers, so it can be moved into a list, but it
// is usable only while the nodes under `parent` exist.
PlayerUI PlayerUI::Build(engine::Node& parent, int seat, engine::Rect rect, bool dieOnRight) {
    PlayerUI ui;
    std::string s = std::to_string(seat);
    ui.Parent = parent.Add<engine::Node>("PlayerUI_" + s);
    ui.Parent->SetRect(rect);
    ui.profilebg = ui.Parent->Add<engine::Image>("profilebg");
    ui.profilebg->SetRect({0, 0, rect.w, rect.h});
    ui.profilebg->tint = {30, 36, 60, 235};
    ui.profileboard = ui.Parent->Add<engine::Image>("profileboard");
    ui.profileboard->SetRect({0, 0, rect.w, rect.h});
    ui.profileboard->tint = {0, 0, 0, 0};

    // The name across the top; below it the die and the picture at the two ends, the lives,
    // the countdown and the values held between them. Every text is at least 36 units high, so
    // 12 pixels on the smallest window.
    float pic = 110;
    float dieSize = 120;
    // For a panel 500 wide with the die on the right, the picture starts at 24, the middle column
    // at 152 and the die at 360. The column's widest row, the countdown box, ends at 152 + 112 +
    // 88 = 352. Mirrored, the column starts at 158 and ends at 358, just short of the ring at 360,
    // so a narrower panel makes them overlap.
    float picX = dieOnRight ? 24 : rect.w - 24 - pic;
    float dieX = dieOnRight ? rect.w - 20 - dieSize : 20;
    float midX = dieOnRight ? picX + pic + 18 : dieX + dieSize + 18;

    ui.txtPlayerName =
        ui.Parent->Add<engine::Text>("txtPlayerName", "Player " + std::to_string(seat + 1));
    ui.txtPlayerName->SetRect({20, 8, rect.w - 40, 54});
    ui.txtPlayerName->fontSize = 36;
    ui.txtPlayerName->bold = true;
    ui.txtPlayerName->ellipsis = true;

    ui.profilering = ui.Parent->Add<engine::Image>("profilering");
    ui.profilering->shape = engine::Image::Shape::Circle;
    // The ring reaches 6 units past the picture on each side, and being added first it lies behind
    // it.
    ui.profilering->SetRect({picX - 6, 68, pic + 12, pic + 12});
    ui.ProfilePic = ui.Parent->Add<ProfilePicture>("ProfilePic");
    ui.ProfilePic->SetRect({picX, 74, pic, pic});

    for (size_t i = 0; i < 3; ++i) {
        auto* heart = ui.Parent->Add<engine::Image>("Health_" + std::to_string(i));
        heart->SetRect({midX + static_cast<float>(i) * 36, 78, 32, 32});
        // The life pictures are drawn in code over the (named) sprite.
        heart->onDraw = [](engine::Painter& painter, const engine::Node& node) {
            // The cast holds because this callback is attached only to the Image nodes made here.
            // Two circles and a downward triangle form the heart, in the tint SetLife last gave
            // it.
            const auto& icon = static_cast<const engine::Image&>(node);
            engine::Vec2 z = node.Size();
            engine::Color c = icon.tint.WithAlpha(node.EffectiveAlpha());
            float r = z.x * 0.27f;
            painter.FillCircle({z.x * 0.3f, z.y * 0.35f}, r, c);
            painter.FillCircle({z.x * 0.7f, z.y * 0.35f}, r, c);
            engine::Vec2 tip[] = {
                {z.x * 0.05f, z.y * 0.45f}, {z.x * 0.95f, z.y * 0.45f}, {z.x * 0.5f, z.y * 0.95f}};
            painter.FillPolygon(tip, c);
        };
        ui.Health[i] = heart;
    }
    ui.Scorebg = ui.Parent->Add<engine::Image>("Scorebg");
    ui.Scorebg->SetRect({midX + 112, 70, 88, 48});
    // Its box shows only behind a countdown: an empty one would read as a missing value.
    ui.Scorebg->tint = {0, 0, 0, 0};
    ui.Timertext = ui.Scorebg->Add<engine::Text>("Timertext", s);
    ui.Timertext->SetRect({0, 0, 88, 48});
    ui.Timertext->fontSize = 36;
    ui.Timertext->bold = true;
    ui.Scorebg->onDraw = [timer = ui.Timertext](engine::Painter& painter,
                                                const engine::Node& node) {
        // The callback holds the text node's own pointer, not `ui`, which is a local that ends
        // with Build.
        if (timer->Active() && !timer->text.empty()) {
            painter.FillRect(node.LocalRect(),
                             engine::Color{0, 0, 0, 120}.WithAlpha(node.EffectiveAlpha()), 10);
        }
    };

    for (size_t i = 0; i < 3; ++i) {
        auto* icon = ui.Parent->Add<DiceIcon>("imgDiceHistory_" + std::to_string(i));
        icon->SetRect({midX + static_cast<float>(i) * 54, 136, 46, 46});
        icon->SetActive(false);
        ui.imgDiceHistory[i] = icon;
    }
    ui.DiceImage = ui.Parent->Add<DiceView>("Dice");
    ui.DiceImage->action = "DiceThrow";
    ui.DiceImage->SetRect({dieX, 72, dieSize, dieSize});

    // The dark cover and its badge span the whole panel and start hidden. They are added after the
    // other widgets so that they lie over them.
    ui.LeftImage = ui.Parent->Add<engine::Image>("LeftImage");
    ui.LeftImage->SetRect({0, 0, rect.w, rect.h});
    ui.LeftImage->tint = {0, 0, 0, 150};
    ui.LeftImage->SetActive(false);
    auto* badge = ui.LeftImage->Add<engine::Text>("txtBadge");
    badge->SetRect({0, 0, rect.w, rect.h});
    badge->fontSize = 52;
    badge->bold = true;

    ui.HomeParticle = ui.Parent->Add<HomeEffect>("HomeParticle");
    ui.HomeParticle->SetRect({0, 0, rect.w, rect.h});
    // Must follow the loop that fills Health, because SetLife goes through each of the three
    // pointers.
    ui.SetLife(3);
    return ui;
}

// An n above 3 simply lights all three icons. SetLife(2) lights icons 0 and 1 and greys icon 2.
// The sprite name doubles as the state that LivesShown counts, so HealthOn and HealthOff have to
// differ.
void PlayerUI::SetLife(int n) {
    n = std::max(n, 0);
    for (int i = 0; i < 3; ++i) {
        engine::Image* icon = Health[static_cast<size_t>(i)];
        bool on = i < n;
        icon->sprite = on ? HealthOn : HealthOff;
        icon->tint = on ? engine::Color{235, 60, 80, 255} : engine::Color{90, 90, 100, 255};
    }
}

int PlayerUI::LivesShown() const {
    return static_cast<int>(std::count_if(
        Health.begin(), Health.end(), [this](engine::Image* i) { return i->sprite == HealthOn; }));
}

void PlayerUI::showTimer() {
    // Clearing the old text keeps the box undrawn until a new countdown value is written.
    Timertext->text.clear();
    Timertext->SetActive(true);
}

void PlayerUI::hideTimer() {
    Timertext->SetActive(false);
}

void TurnTimer::StartAnimation(engine::Image* frame) {
    image = frame;
    since_ = NowOrZero();
    // Resets the frames so the previous seat's frame does not keep a pulse colour. The pulse
    // itself is not written to the tint here; it comes from ColorOf.
    for (engine::Image* f : images) {
        f->tint = C2;
    }
}

// With no current frame, ColorOf gives C2 for each real frame.
void TurnTimer::Stop() {
    image = nullptr;
}

engine::Color TurnTimer::ColorOf(const engine::Image* frame, double now) const {
    if (frame != image) {
        return C2;
    }
    // A `now` before the start counts as the start. The phase repeats every second and rises, then
    // falls: 1.3 s after the start it is 0.3, so t = 0.6 on the way to C1; at 1.75 s t is 0.5 on
    // the way back.
    double phase = std::fmod(std::max(0.0, now - since_), 1.0);
    float t = static_cast<float>(phase < 0.5 ? phase / 0.5 : (1.0 - phase) / 0.5);
    return Lerp(C2, C1, t);
}

}  // namespace core
