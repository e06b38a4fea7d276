#pragma once

#include <functional>
#include <string>

namespace engine {
class Engine;
class Node;
class Text;
}  // namespace engine

namespace ui {

// The app's modal message popup: a message, an OK button that may run a stored action, and a
// close button. Hidden when created.
class WarningScreen {
  public:
    // Offers a new popup to the engine's app-wide objects; the first one stays for the whole run
    // and a later one removes itself (with its widgets). Returns the instance.
    static WarningScreen& Create(engine::Engine& engine);
    // The registered instance of the current engine, or null before one was created.
    static WarningScreen* instance();
    static WarningScreen* Instance() { return instance(); }

    explicit WarningScreen(engine::Engine& engine);
    ~WarningScreen();
    WarningScreen(const WarningScreen&) = delete;
    WarningScreen& operator=(const WarningScreen&) = delete;

    // Shows the message; OK then only hides the popup.
    void Show(const std::string& message);
    // Shows the message; OK runs the action, then hides the popup.
    void Show(const std::string& message, std::function<void()> onOk);
    void Hide();
    void OnOkButtonClick();
    void OnCloseButtonClick();

    bool IsShown() const;

    // The widgets, by the names scripts use; `canvas` active means the popup is shown.
    engine::Node* canvas = nullptr;
    engine::Text* warningText = nullptr;
    std::function<void()> action;

  private:
    engine::Engine& engine_;
    engine::Node* root_ = nullptr;
};

}  // namespace ui
