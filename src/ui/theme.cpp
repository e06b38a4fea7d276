/*
 * Builds the parts of a modal overlay as child nodes, styled from the shared theme constants. The
 * card comes first, and text and buttons are then added to it. Their positions are worked out once
 * from the card's size at the time of the call, so the card needs its final size beforehand and a
 * later resize moves none of them.
 */
#include "ui/theme.h"

#include "engine/engine.h"
#include "engine/widgets.h"

namespace ui {

engine::Node& AddModalCard(engine::Node& parent, const std::string& backdropName,
                           engine::Vec2 cardSize) {
    auto* backdrop = parent.Add<engine::Node>(backdropName);
    backdrop->SetRect({0, 0, engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});
    backdrop->SetColor(theme::kBackdrop);
    backdrop->blocksPointer = true;
    auto* card = backdrop->Add<engine::Node>("Card");
    // Half of the space left over goes on each side, which centres the card within the backdrop.
    card->SetRect({(engine::Engine::kDesignWidth - cardSize.x) / 2,
                   (engine::Engine::kDesignHeight - cardSize.y) / 2, cardSize.x, cardSize.y});
    card->SetColor(theme::kCard);
    card->cornerRadius = theme::kCardRadius;
    card->outline = theme::kCardOutline;
    card->outlineThickness = 2;
    return *card;
}

engine::Text& AddCardText(engine::Node& card, const std::string& name, const std::string& text,
                          float y, float height, float fontSize, bool bold) {
    auto* label = card.Add<engine::Text>(name, text);
    const float margin = 48;
    // A card 800 wide gives text 704 wide, with 48 free on both sides.
    label->SetRect({margin, y, card.Size().x - 2 * margin, height});
    label->fontSize = fontSize;
    label->bold = bold;
    // `bold` also chooses the colour, so a bold line looks like a title whatever its size.
    label->textColor = bold ? theme::kTitle : theme::kBody;
    return *label;
}

engine::Button& AddCardButton(engine::Node& card, const std::string& name, const std::string& label,
                              const std::string& action, float y) {
    auto* button = card.Add<engine::Button>(name, label);
    const engine::Vec2 size{360, 112};
    // On a card 800 wide the button starts at x 220 and ends at 580.
    button->SetRect({(card.Size().x - size.x) / 2, y, size.x, size.y});
    // Half the height, 56, makes the short ends full half circles.
    button->cornerRadius = size.y / 2;
    button->normalColor = theme::kPrimary;
    button->pressedColor = theme::kPrimaryPressed;
    button->action = action;
    button->Label()->fontSize = 40;
    button->Label()->bold = true;
    return *button;
}

engine::Button& AddCardCloseButton(engine::Node& card, const std::string& name,
                                   const std::string& action) {
    auto* close = card.Add<engine::Button>(name, "X");
    // 112 is the button's 88 plus a gap of 24, the same gap as at the top: on a card 800 wide it
    // spans 688 to 776.
    close->SetRect({card.Size().x - 112, 24, 88, 88});
    close->cornerRadius = 44;
    // Mostly transparent white, so the card's colour shows through; a press raises the opacity.
    close->normalColor = {255, 255, 255, 30};
    close->pressedColor = {255, 255, 255, 70};
    close->action = action;
    close->Label()->fontSize = 40;
    close->Label()->bold = true;
    return *close;
}

}  // namespace ui
