/*
 * Draws the basic controls and turns pointer input into value changes. Toggle and Dropdown decide
 * in PointerUp whether a release was a click, then call a setter that stores the value and calls
 * the handler only on a change. Edits to an InputField all pass through SetText, so the character
 * limit holds for typing and deleting alike. ScrollView shifts a content child by zero or negative
 * offsets, and that child skips rows outside the view.
 */
#include <algorithm>

#include "engine/painter.h"
#include "engine/widgets.h"

namespace engine {

void Text::DrawSelf(Painter& painter) const {
    Node::DrawSelf(painter);
    if (text.empty()) {
        return;
    }
    if (ellipsis) {
        painter.TextLine(text, LocalRect(), fontSize, textColor.WithAlpha(EffectiveAlpha()), align,
                         bold);
    } else {
        painter.Text(text, LocalRect(), fontSize, textColor.WithAlpha(EffectiveAlpha()), align,
                     bold);
    }
}

void Image::DrawSelf(Painter& painter) const {
    Node::DrawSelf(painter);
    Color c = tint.WithAlpha(EffectiveAlpha());
    Rect r = LocalRect();
    if (!sprite.empty()) {
        painter.Image(sprite, r, c);
        return;
    }
    float radius = std::min(r.w, r.h) / 2;
    switch (shape) {
        case Shape::Rect:
            painter.FillRect(r, c, cornerRadius);
            break;
        case Shape::Circle:
            painter.FillCircle(r.Center(), radius, c);
            break;
        case Shape::Ring:
            if (FillAmount() > 0) {
                // The radius is pulled in by half the thickness, so a stroke centred on it stays
                // within the box: in 100 by 60 with thickness 10 it is 25. A fill of 0.25 sweeps
                // 90 degrees.
                painter.Arc(r.Center(), radius - ringThickness / 2, 0, 360 * FillAmount(), c,
                            ringThickness);
            }
            break;
    }
}

Button::Button(std::string name, std::string label) : Node(std::move(name)) {
    cornerRadius = 18;
    label_ = Add<Text>("Text", std::move(label));
}

void Button::SetLabel(std::string text) {
    label_->text = std::move(text);
}

void Button::DrawSelf(Painter& painter) const {
    Color base = !Interactable() ? disabledColor : (Pressed() ? pressedColor : normalColor);
    painter.FillRect(LocalRect(), base.WithAlpha(EffectiveAlpha()), cornerRadius);
    if (outline.a != 0 && outlineThickness > 0) {
        painter.StrokeRect(LocalRect(), outline.WithAlpha(EffectiveAlpha()), outlineThickness,
                           cornerRadius);
    }
    // The label fills the button unless it was laid out by hand.
    if (label_ != nullptr && label_->Size() == Vec2{}) {
        label_->SetSize(Size());
    }
}

void Toggle::PointerUp(Vec2 screenPoint, bool inside) {
    // The click is decided before the base class handles the release, so it rests on the pressed
    // state from before that call.
    bool click = Pressed() && inside && Visible() && Interactable();
    Node::PointerUp(screenPoint, inside);
    if (click) {
        SetIsOn(!isOn_);
    }
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (isOn_ == on) {
        return;
    }
    isOn_ = on;
    if (notify && onValueChanged) {
        // Calling a copy lets the handler replace onValueChanged without destroying the function
        // that is running. isOn_ is already updated, so the handler reads the new value.
        auto changed = onValueChanged;
        changed(on);
    }
}

void Toggle::DrawSelf(Painter& painter) const {
    float a = EffectiveAlpha();
    Rect r = LocalRect();
    // The track is twice as wide as high and sits at the right edge. In a 200 by 40 box at x 0, h
    // is 40, the track starts at 120, and the knob centre is at 140 when off or 180 when on.
    float h = std::min(r.h, r.w / 2);
    Rect track{r.x + r.w - 2 * h, r.y + (r.h - h) / 2, 2 * h, h};
    painter.FillRect(track, (isOn_ ? onColor : offColor).WithAlpha(a), h / 2);
    float knobX = isOn_ ? track.x + track.w - h / 2 : track.x + h / 2;
    painter.FillCircle({knobX, track.y + h / 2}, h / 2 - 3, Color{250, 250, 250, 255}.WithAlpha(a));
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte letter
// counts once. Malformed input is not rejected.
size_t Utf8Length(std::string_view utf8) {
    size_t count = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string Utf8Prefix(std::string_view utf8, size_t codePoints) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // The cut falls just before the first character over the limit. For "aéb" (4 bytes)
            // and a limit of 2 it comes at byte 3, leaving "aé" whole.
            if (count == codePoints) {
                return std::string(utf8.substr(0, i));
            }
            ++count;
        }
    }
    return std::string(utf8);
}

void InputField::SetText(std::string text) {
    // Cutting before the comparison means that typing into a full field yields the same text and
    // calls no handler. A limit of 0 means none.
    if (characterLimit > 0 && Utf8Length(text) > characterLimit) {
        text = Utf8Prefix(text, characterLimit);
    }
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    if (onValueChanged) {
        auto changed = onValueChanged;
        changed(text_);
    }
}

void InputField::TypeText(std::string_view utf8) {
    SetText(text_ + std::string(utf8));
}

void InputField::Backspace() {
    if (text_.empty()) {
        return;
    }
    // Steps back over continuation bytes to the lead byte, so one call removes a whole code point
    // instead of its last byte.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) {
        --end;
    }
    SetText(text_.substr(0, end));
}

void InputField::SetFocused(bool focused) {
    if (focused_ == focused) {
        return;
    }
    focused_ = focused;
    if (!focused && onEndEdit) {
        auto ended = onEndEdit;
        ended(text_);
    }
}

void InputField::PointerUp(Vec2 screenPoint, bool inside) {
    bool click = Pressed() && inside && Visible() && Interactable();
    Node::PointerUp(screenPoint, inside);
    if (click) {
        SetFocused(true);
    }
}

void InputField::DrawSelf(Painter& painter) const {
    float a = EffectiveAlpha();
    Rect r = LocalRect();
    painter.FillRect(r, Color{255, 255, 255, 235}.WithAlpha(a), 14);
    painter.StrokeRect(
        r, (focused_ ? Color{52, 120, 246, 255} : Color{170, 170, 180, 255}).WithAlpha(a),
        focused_ ? 3.0f : 2.0f, 14);
    Rect textBox{r.x + 20, r.y, r.w - 40, r.h};
    if (text_.empty()) {
        painter.Text(placeholder, textBox, fontSize, Color{140, 140, 150, 255}.WithAlpha(a),
                     TextAlign::Left, false);
        return;
    }
    std::string shown = content == Content::Password ? std::string(Utf8Length(text_), '*') : text_;
    if (focused_) {
        shown += "|";
    }
    painter.Text(shown, textBox, fontSize, Color{30, 30, 40, 255}.WithAlpha(a), TextAlign::Left,
                 false);
}

void Dropdown::SetValue(int index, bool notify) {
    // With no options the upper bound below would be -1, under the lower bound, which std::clamp
    // does not allow.
    if (options.empty()) {
        value_ = 0;
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (index == value_) {
        return;
    }
    value_ = index;
    if (notify && onValueChanged) {
        auto changed = onValueChanged;
        changed(index);
    }
}

const std::string& Dropdown::SelectedText() const {
    static const std::string empty;
    return options.empty() ? empty : options[static_cast<size_t>(value_)];
}

void Dropdown::PointerUp(Vec2 screenPoint, bool inside) {
    // `inside` is not part of this test, since entries of an open list lie below the box; it
    // decides only whether a closed box opens.
    bool click = Pressed() && Visible() && Interactable();
    Transform2D inverse;
    Vec2 local{};
    if (WorldTransform().Invert(inverse)) {
        local = inverse.Apply(screenPoint);
    }
    Node::PointerUp(screenPoint, inside);
    if (!click) {
        return;
    }
    if (!expanded_) {
        if (inside) {
            expanded_ = true;
        }
        return;
    }
    expanded_ = false;
    // Entries are laid out below the box, one box height each.
    float h = Size().y;
    if (local.x >= 0 && local.x < Size().x && local.y >= h) {
        // With a height of 50, a release at y 120 gives (120 - 50) / 50 = 1.4, so entry 1, the
        // second.
        int index = static_cast<int>((local.y - h) / h);
        if (index < static_cast<int>(options.size())) {
            SetValue(index);
        }
    }
}

void Dropdown::DrawSelf(Painter& painter) const {
    float a = EffectiveAlpha();
    Rect r = LocalRect();
    painter.FillRect(r, Color{255, 255, 255, 235}.WithAlpha(a), 14);
    painter.StrokeRect(r, Color{170, 170, 180, 255}.WithAlpha(a), 2, 14);
    painter.Text(SelectedText(), {r.x + 20, r.y, r.w - 70, r.h}, fontSize,
                 Color{30, 30, 40, 255}.WithAlpha(a), TextAlign::Left, false);
    Vec2 arrow[3] = {{r.w - 46, r.h / 2 - 6}, {r.w - 22, r.h / 2 - 6}, {r.w - 34, r.h / 2 + 8}};
    painter.FillPolygon(arrow, Color{80, 80, 90, 255}.WithAlpha(a));
    if (expanded_) {
        for (size_t i = 0; i < options.size(); ++i) {
            // Same spacing as in PointerUp; changing one without the other would make taps pick a
            // different entry than the one drawn.
            Rect entry{0, r.h * static_cast<float>(i + 1), r.w, r.h};
            painter.FillRect(entry, Color{245, 245, 250, 255}.WithAlpha(a), 0);
            painter.Text(options[i], {entry.x + 20, entry.y, entry.w - 40, entry.h}, fontSize,
                         Color{30, 30, 40, 255}.WithAlpha(a), TextAlign::Left,
                         static_cast<int>(i) == value_);
        }
    }
}

namespace {

// The scrolled content: rows that lie wholly outside the viewport are not drawn, so a list of
// hundreds of rows costs only the few on screen.
class ScrollContent final : public Node {
  public:
    ScrollContent() : Node("Content") {}
    bool SkipsChild(const Node& child) const override {
        const Node* view = Parent();
        if (view == nullptr) {
            return false;
        }
        Rect port = view->WorldBounds();
        Rect box = child.WorldBounds();
        // A row that only touches an edge of the view counts as outside.
        return box.y >= port.y + port.h || box.y + box.h <= port.y || box.x >= port.x + port.w ||
               box.x + box.w <= port.x;
    }
};

}  // namespace

ScrollView::ScrollView(std::string name) : Node(std::move(name)) {
    content_ = Add<ScrollContent>();
}

// 0 is the start and 1 the end. Content of 1000 in a view of 400 has a range of 600, so an offset
// of -300 reads as 0.5. Content that fits reads as 0.
float ScrollView::NormalizedPosition() const {
    float range = vertical ? content_->Size().y - Size().y : content_->Size().x - Size().x;
    if (range <= 0) {
        return 0;
    }
    float offset = vertical ? -content_->Position().y : -content_->Position().x;
    return std::clamp(offset / range, 0.0f, 1.0f);
}

void ScrollView::SetNormalizedPosition(float position) {
    position = std::clamp(position, 0.0f, 1.0f);
    float range = vertical ? content_->Size().y - Size().y : content_->Size().x - Size().x;
    float offset = range > 0 ? -position * range : 0;
    content_->SetPosition(vertical ? Vec2{0, offset} : Vec2{offset, 0});
}

void ScrollView::LayoutVertically(float spacing) {
    float y = 0;
    float width = Size().x;
    for (const auto& child : content_->Children()) {
        if (!child->Active()) {
            continue;
        }
        child->SetPosition({child->Position().x, y});
        y += child->Size().y + spacing;
    }
    // The loop adds a gap after the last row too, removed here: three rows of 50 with spacing 10
    // leave y at 180 and give height 170. With no active rows the max holds the height at 0.
    content_->SetSize({width, std::max(0.0f, y - spacing)});
}

void ScrollView::PointerDown(Vec2 screenPoint) {
    Node::PointerDown(screenPoint);
    // Both anchors stay fixed for the whole drag, so PointerDrag works from the press point and
    // does not add up small steps.
    dragStart_ = screenPoint;
    contentStart_ = content_->Position();
}

void ScrollView::PointerDrag(Vec2 screenPoint) {
    if (!Pressed()) {
        return;
    }
    Vec2 delta = screenPoint - dragStart_;
    float range = vertical ? content_->Size().y - Size().y : content_->Size().x - Size().x;
    // Content that fits cannot be dragged; the check also keeps the lower bound -range below 0 for
    // std::clamp.
    if (range <= 0) {
        return;
    }
    if (vertical) {
        content_->SetPosition({0, std::clamp(contentStart_.y + delta.y, -range, 0.0f)});
    } else {
        content_->SetPosition({std::clamp(contentStart_.x + delta.x, -range, 0.0f), 0});
    }
}

void ScrollView::PointerUp(Vec2 screenPoint, bool inside) {
    Node::PointerUp(screenPoint, inside);
}

void ScrollView::DrawSelf(Painter& painter) const {
    Node::DrawSelf(painter);
}

}  // namespace engine
