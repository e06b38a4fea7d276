#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace platform {

// The platform's picture picker. It answers once, on the logic thread, with the chosen file or
// the reason nothing was chosen.
class ImagePicker {
  public:
    struct Result {
        bool ok = false;
        std::string path;
        std::string error;
    };
    virtual ~ImagePicker() = default;
    virtual void PickImage(const std::string& title, std::function<void(Result)> done) = 0;
};

// Answers every pick with one file, or with a failure when `path` is empty: headless runs have
// no one to choose.
class FixedImagePicker final : public ImagePicker {
  public:
    explicit FixedImagePicker(std::string path) : path_(std::move(path)) {}
    void PickImage(const std::string& title, std::function<void(Result)> done) override;

  private:
    std::string path_;
};

// The desktop's file chooser: zenity or kdialog, whichever is installed, started without a shell.
// Null when neither is installed.
std::shared_ptr<ImagePicker> MakeDesktopImagePicker(engine::Engine& engine);

}  // namespace platform
