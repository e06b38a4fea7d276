#pragma once

#include <functional>
#include <string>

#include "engine/node.h"

namespace engine {

// A one-line text entry. It takes the keyboard focus when tapped; typed text is UTF-8.
class InputField : public Node {
  public:
    enum class Content { Standard, Password, Number, Email, Phone };
    explicit InputField(std::string name, std::string placeholderText = {})
        : Node(std::move(name)), placeholder(std::move(placeholderText)) {}
    const char* TypeName() const override { return "InputField"; }
    bool AcceptsPointer() const override { return true; }
    void PointerUp(Vec2 screenPoint, bool inside) override;
    void DrawSelf(Painter& painter) const override;

    const std::string& Value() const { return text_; }
    // Sets the text (cut to characterLimit code points when a limit is set).
    void SetText(std::string text);
    void TypeText(std::string_view utf8);
    void Backspace();
    bool Focused() const { return focused_; }
    void SetFocused(bool focused);

    std::string placeholder;
    Content content = Content::Standard;
    // A secret shown as typed (a one-time code): kept out of widget dumps like a password.
    bool secret = false;
    size_t characterLimit = 0;
    float fontSize = 30;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

  private:
    std::string text_;
    bool focused_ = false;
};

// Splits UTF-8 text into its code points' byte lengths; a malformed byte counts as one.
size_t Utf8Length(std::string_view utf8);
std::string Utf8Prefix(std::string_view utf8, size_t codePoints);

}  // namespace engine
