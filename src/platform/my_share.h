#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace platform {

// The platform's share sheet and mail composer. Each call says whether it worked and, when not,
// why.
class ShareLayer {
  public:
    virtual ~ShareLayer() = default;
    // `image` names a picture of the image store, or is empty.
    virtual bool Share(const std::string& text, const std::string& link, const std::string& image,
                       std::string& error) = 0;
    virtual bool ComposeMail(const std::string& subject, const std::string& body,
                             const std::string& url, const std::string& recipient,
                             std::string& error) = 0;
};

// The desktop's share sheet is the clipboard (with a toast saying so); its mail composer is the
// system's mail program, reached through a mailto: address.
class DesktopShareLayer final : public ShareLayer {
  public:
    explicit DesktopShareLayer(engine::Engine& engine) : engine_(engine) {}
    bool Share(const std::string& text, const std::string& link, const std::string& image,
               std::string& error) override;
    bool ComposeMail(const std::string& subject, const std::string& body, const std::string& url,
                     const std::string& recipient, std::string& error) override;

  private:
    engine::Engine& engine_;
};

// The sharing service, one for the whole run among the app-wide objects. Results reach only the
// log: the player sees the platform's own dialogs.
class MyShare {
  public:
    // The instance of this engine, made on first use with the desktop layer.
    static MyShare& Instance(engine::Engine& engine);

    explicit MyShare(std::unique_ptr<ShareLayer> layer) : layer_(std::move(layer)) {}

    void Init() {}
    void ShareData(const std::string& text, const std::string& link, const std::string& image = {});
    void ShareToEmail(const std::string& subject, const std::string& message,
                      const std::string& url, const std::string& recipient);
    void SetLayer(std::unique_ptr<ShareLayer> layer) { layer_ = std::move(layer); }

  private:
    void Report(bool ok, const std::string& error);
    std::unique_ptr<ShareLayer> layer_;
};

// A mailto: address (RFC 6068) with the subject and body percent-encoded; empty when the recipient
// is not a plain address.
std::string MailtoAddress(const std::string& recipient, const std::string& subject,
                          const std::string& body);

}  // namespace platform
