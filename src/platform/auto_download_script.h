#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/future.h"
#include "engine/node.h"
#include "engine/task_scope.h"
#include "net/http_client.h"

namespace engine {
class Engine;
}

namespace platform {

// How the update package travels: a small GET for its published checksum and the download of
// the package itself to a file. The app's HTTP client serves; tests plug in a fake.
class PackageTransfer {
  public:
    virtual ~PackageTransfer() = default;
    virtual engine::Future<net::HttpResponse> Get(const std::string& url) = 0;
    virtual engine::Future<net::HttpResponse> Download(const std::string& url,
                                                       const std::string& path,
                                                       std::function<void(double)> progress,
                                                       const std::string& userAgent) = 0;
};

// The self-update: downloads the new package into the data folder with its progress on the
// status label, checks it against the size the server announced and the SHA-256 it publishes
// beside the package (the package address + ".sha256"), and only then hands it to the system's
// installer. A failed, truncated or mismatched download is deleted, never handed over.
class AutoDownLoadScript {
  public:
    static constexpr const char* kPackageName = "kavimbo.apk";
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/55.0.2883.87 Safari/537.36";
    static constexpr double kInstallDelaySeconds = 10.5;

    // Makes the instance of this engine over the app's HTTP client (a later call returns it).
    static AutoDownLoadScript& Create(engine::Engine& engine, const std::string& packageUrl,
                                      const std::string& caFile);
    // The instance, or null before Create.
    static AutoDownLoadScript* Instance(engine::Engine& engine);

    // `install` opens the package with the system; false with a reason when it could not.
    using Installer = std::function<bool(const std::string& path, std::string& error)>;
    AutoDownLoadScript(engine::Engine& engine, std::string packageUrl,
                       std::shared_ptr<PackageTransfer> transfer, Installer install);

    // The update control: starts a download unless one is running.
    void Action_Open_Web();
    // Hands the package to the installer; true when the install screen was started.
    bool installApp(const std::string& apkPath);

    // The label progress and errors are written to ("TextDebug"); the text is also kept.
    void SetStatusLabel(engine::Node* label) { label_ = label ? label->Weak() : engine::NodeRef{}; }
    const std::string& Status() const { return status_; }
    bool Running() const { return tasks_.IsRunning(download_); }
    // "<data folder>/data/kavimbo.apk".
    std::string SavePath() const;

    // The first 64-hex-digit word of a checksum file, in lower case; "" when there is none.
    static std::string ReadPublishedDigest(const std::string& text);

  private:
    engine::Task downLoadFromServer();
    void SetStatus(const std::string& text);
    void Refuse(const std::string& downloaded, const std::string& message);

    engine::Engine& engine_;
    std::string packageUrl_;
    std::shared_ptr<PackageTransfer> transfer_;
    Installer install_;
    engine::NodeRef label_;
    std::string status_;
    engine::TaskScope tasks_;
    engine::TaskHandle download_;
    // Progress reports can arrive after the script is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
