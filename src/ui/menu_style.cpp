/*
 * Builds the menu's widgets in one shared look. Each Make function adds a named child to the given
 * parent, places and styles it, and returns it for further changes. Colours depend on the ground:
 * the OnDark variants are for text straight on a screen, the plain ones for text on a card.
 * Vertical positions mostly come from the caller, while widths derive from the shared layout
 * constants.
 */
#include "ui/menu_style.h"

#include "engine/painter.h"
#include "engine/widgets.h"

namespace ui::style {

using engine::Color;
using engine::Rect;

engine::Node* MakeScreen(engine::Node& parent, const std::string& name) {
    auto* screen = parent.Add<engine::Node>(name);
    screen->SetRect({0, 0, kWidth, kHeight});
    screen->SetColor(kBackground);
    screen->blocksPointer = true;
    // A soft band of the four seat colours under the header, the menu's signature.
    screen->onDraw = [](engine::Painter& painter, const engine::Node& node) {
        // Read at every draw, so the band fades together with the screen.
        float a = node.EffectiveAlpha();
        painter.FillRect({0, 0, kWidth, 150}, kBackgroundDeep.WithAlpha(a));
        const Color seats[4] = {kRed, kGreen, kYellow, kBlue};
        for (int i = 0; i < 4; ++i) {
            // Four stripes, each a quarter of the width and 8 high, directly below the 150 high
            // header.
            painter.FillRect({kWidth / 4 * static_cast<float>(i), 150, kWidth / 4, 8},
                             seats[i].WithAlpha(a));
        }
    };
    return screen;
}

engine::Button* MakeHeader(engine::Node& screen, const std::string& title,
                           const std::string& backAction) {
    // Leaves 180 units free on both sides, so the title is centred on the screen with or without a
    // back button.
    MakeText(screen, "Header", title, {180, 30, kWidth - 360, 100}, kHeadingFont, kOnDark,
             engine::TextAlign::Center, true);
    if (backAction.empty()) {
        // Callers that pass no back action get null and must not use the result as a button.
        return nullptr;
    }
    return MakeButton(screen, "btnBack", "< BACK", backAction, {30, 38, 180, 84},
                      ButtonKind::Quiet);
}

engine::Node* MakeCard(engine::Node& parent, const std::string& name, float y, float height) {
    auto* card = parent.Add<engine::Node>(name);
    // The card reaches 20 units past the content column on each side, so widgets aligned to that
    // column keep an inner margin.
    card->SetRect({kMargin - 20, y, kContentWidth + 40, height});
    card->SetColor(kCard);
    card->cornerRadius = 36;
    return card;
}

engine::Text* MakeText(engine::Node& parent, const std::string& name, const std::string& text,
                       Rect rect, float fontSize, Color color, engine::TextAlign align, bool bold) {
    auto* t = parent.Add<engine::Text>(name, text);
    t->SetRect(rect);
    t->fontSize = fontSize;
    t->textColor = color;
    t->align = align;
    t->bold = bold;
    return t;
}

// Starts empty, in the error colour for a dark ground, until ShowInfo fills it. Note that y comes
// before x in the parameters, unlike in a Rect.
engine::Text* MakeInfo(engine::Node& parent, const std::string& name, float y, float x,
                       float width) {
    return MakeText(parent, name, "", {x, y, width, 60}, kInfoFont, kErrorOnDark,
                    engine::TextAlign::Center, false);
}

void ShowInfo(engine::Text& info, const std::string& message, bool success, bool onCard) {
    info.text = message;
    // The colour is set on every call, so a success after an error does not stay in the error
    // colour. A wrong onCard picks the shade meant for the other ground.
    if (onCard) {
        info.textColor = success ? kSuccess : kError;
    } else {
        info.textColor = success ? kSuccessOnDark : kErrorOnDark;
    }
}

engine::InputField* MakeInput(engine::Node& parent, const std::string& name,
                              const std::string& placeholder, float y,
                              engine::InputField::Content content, float x, float width) {
    auto* field = parent.Add<engine::InputField>(name, placeholder);
    field->SetRect({x, y, width, kFieldHeight});
    field->content = content;
    field->fontSize = kBodyFont;
    // The limit follows the content type at creation; changing content later leaves it as it is.
    field->characterLimit = content == engine::InputField::Content::Phone ? 15 : 64;
    return field;
}

engine::Button* MakeButton(engine::Node& parent, const std::string& name, const std::string& label,
                           const std::string& action, Rect rect, ButtonKind kind) {
    auto* button = parent.Add<engine::Button>(name, label);
    // The size must be set before ApplyButtonKind, which derives the corner radius and the label's
    // font from it.
    button->SetRect(rect);
    button->action = action;
    ApplyButtonKind(*button, kind);
    return button;
}

// Works on an existing button too, replacing its colours and label style. It reads the current
// size, so call it again after a resize: at a height of 84 the radius is 42, which makes the ends
// fully round.
void ApplyButtonKind(engine::Button& button, ButtonKind kind) {
    Rect rect{0, 0, button.Size().x, button.Size().y};
    button.cornerRadius = rect.h / 2;
    switch (kind) {
        case ButtonKind::Primary:
            button.normalColor = kBlue;
            button.pressedColor = {21, 101, 192, 255};
            break;
        case ButtonKind::Secondary:
            button.normalColor = kGreen;
            button.pressedColor = {46, 125, 50, 255};
            break;
        case ButtonKind::Quiet:
            // Both states are white and differ only in opacity, 28 against 70 of 255, so the
            // background shows through.
            button.normalColor = {255, 255, 255, 28};
            button.pressedColor = {255, 255, 255, 70};
            break;
        case ButtonKind::Facebook:
            button.normalColor = {59, 89, 152, 255};
            button.pressedColor = {41, 63, 110, 255};
            break;
        case ButtonKind::Danger:
            button.normalColor = kRed;
            button.pressedColor = {183, 28, 28, 255};
            break;
        case ButtonKind::Gold:
            button.normalColor = kGold;
            button.pressedColor = {214, 158, 0, 255};
            break;
    }
    // Shared by all kinds, so a disabled button looks the same whatever its kind.
    button.disabledColor = {120, 124, 140, 255};
    if (engine::Text* l = button.Label()) {
        // Buttons lower than kButtonHeight, such as the 84 high back button if the constant is
        // larger, take the smaller info font.
        l->fontSize = rect.h >= kButtonHeight ? kButtonFont : kInfoFont;
        l->bold = true;
        l->textColor = kind == ButtonKind::Gold ? kInk : kOnDark;
    }
}

engine::Toggle* MakeTermsToggle(engine::Node& parent, const std::string& name,
                                const std::string& label, float y, float x) {
    auto* toggle = parent.Add<engine::Toggle>(name, false);
    toggle->SetRect({x, y, 130, 70});
    toggle->onColor = kGreen;
    // The label is a sibling of the toggle, not its child, so hiding or moving the toggle leaves
    // it in place; find it by the name with "Label" added. It starts 20 units right of the 130
    // wide toggle. Its width assumes x is the left edge of the content column, so a larger x
    // pushes its end past the column.
    MakeText(parent, name + "Label", label, {x + 150, y, kContentWidth - 150, 70}, kInfoFont,
             kOnDark, engine::TextAlign::Left);
    return toggle;
}

// Returns the shade and hands the card back through `card`, which must not be null. Put the
// content on the card and switch the shade, which takes the card with it. The shade is
// screen-sized and placed at the parent's origin, so the parent should start at the screen's
// corner; the card is centred vertically for the given height.
engine::Node* MakeModal(engine::Node& parent, const std::string& name, float cardHeight,
                        engine::Node** card) {
    auto* shade = parent.Add<engine::Node>(name);
    shade->SetRect({0, 0, kWidth, kHeight});
    shade->SetColor(kShade);
    shade->blocksPointer = true;
    *card = MakeCard(*shade, "Card", (kHeight - cardHeight) / 2, cardHeight);
    return shade;
}

}  // namespace ui::style
