/*
 * Fetches a newer app package, verifies it and passes it to the system's installer.
 * Action_Open_Web starts one coroutine that reads the published digest, downloads to a temporary
 * file, compares size and digest, renames the file to SavePath() and, after a delay, calls
 * installApp. Each step relies on the one before it, and a failure ahead of the install ends the
 * run through Refuse, which deletes the temporary file and shows the reason. Transfer and
 * installer come in through the constructor; Create supplies the real ones.
 */
#include "platform/auto_download_script.h"

#include <cctype>
#include <filesystem>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/task.h"
#include "engine/text.h"
#include "net/sha256.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

class HttpPackageTransfer final : public PackageTransfer {
  public:
    explicit HttpPackageTransfer(net::HttpClient& http) : http_(http) {}
    engine::Future<net::HttpResponse> Get(const std::string& url) override {
        return http_.Get(url);
    }
    engine::Future<net::HttpResponse> Download(const std::string& url, const std::string& path,
                                               std::function<void(double)> progress,
                                               const std::string& userAgent) override {
        return http_.DownloadFile(url, path, std::move(progress), userAgent);
    }

  private:
    net::HttpClient& http_;
};

// One client serves the whole app and is owned by the engine's app-wide objects; caFile counts
// only when this call creates it.
net::HttpClient& AppHttpClient(engine::Engine& engine, const std::string& caFile) {
    if (auto* http = engine.AppWide().Get<net::HttpClient>()) {
        return *http;
    }
    return *engine.AppWide().Offer(std::make_unique<net::HttpClient>(engine, caFile));
}

}  // namespace

AutoDownLoadScript* AutoDownLoadScript::Instance(engine::Engine& engine) {
    return engine.AppWide().Get<AutoDownLoadScript>();
}

AutoDownLoadScript& AutoDownLoadScript::Create(engine::Engine& engine,
                                               const std::string& packageUrl,
                                               const std::string& caFile) {
    if (auto* script = Instance(engine)) {
        return *script;
    }
    auto transfer = std::make_shared<HttpPackageTransfer>(AppHttpClient(engine, caFile));
    Installer install = [&engine](const std::string& path, std::string& error) {
        if (!engine.Device().OpenFile(path)) {
            error = "no installer could open the package";
            return false;
        }
        return true;
    };
    return *engine.AppWide().Offer(std::make_unique<AutoDownLoadScript>(
        engine, packageUrl, std::move(transfer), std::move(install)));
}

AutoDownLoadScript::AutoDownLoadScript(engine::Engine& engine, std::string packageUrl,
                                       std::shared_ptr<PackageTransfer> transfer, Installer install)
    : engine_(engine),
      packageUrl_(std::move(packageUrl)),
      transfer_(std::move(transfer)),
      install_(std::move(install)) {}

std::string AutoDownLoadScript::SavePath() const {
    return (fs::path(engine_.DataDir()) / "data" / kPackageName).string();
}

// Only the first word is considered, and it must be exactly 64 hex digits. A line of 64 digits,
// two spaces and a file name gives the digits; 63 or 65 digits, or a name in front, give an empty
// result. Lower-casing leaves one form for the text comparison in downLoadFromServer.
std::string AutoDownLoadScript::ReadPublishedDigest(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    size_t start = i;
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool wordEnds = i == text.size() || std::isspace(static_cast<unsigned char>(text[i]));
    if (i - start != 64 || !wordEnds) {
        return {};
    }
    std::string digest = text.substr(start, 64);
    for (char& c : digest) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digest;
}

void AutoDownLoadScript::SetStatus(const std::string& text) {
    status_ = text;
    // The label is held weakly, as it may be destroyed before the script; status_ keeps the text
    // in either case.
    if (auto* label = engine::Node::Lock<engine::Text>(label_)) {
        label->text = text;
    }
}

void AutoDownLoadScript::Refuse(const std::string& downloaded, const std::string& message) {
    std::error_code ignored;
    // The file may not exist, for instance when the checksum could not be read, so a failed
    // removal is ignored.
    fs::remove(downloaded, ignored);
    spdlog::warn("update refused: {}", message);
    SetStatus("Error: " + message);
}

void AutoDownLoadScript::Action_Open_Web() {
    // Runs share one temporary file, so they must not overlap. Running() stays true through the
    // install delay too, since that wait is part of the same task.
    if (Running()) {
        spdlog::info("update: a download is already running");
        return;
    }
    download_ = tasks_.Start(downLoadFromServer());
}

engine::Task AutoDownLoadScript::downLoadFromServer() {
    const std::string url = packageUrl_;
    const std::string savePath = SavePath();
    // Kept beside the store until it is checked; only a checked package reaches the save path.
    const std::string downloaded =
        (fs::path(engine_.DataDir()) / (std::string(kPackageName) + ".download")).string();

    SetStatus("Start: 0");
    engine::Future<net::HttpResponse> digestAnswer = transfer_->Get(url + ".sha256");
    net::HttpResponse published = co_await digestAnswer;
    // A failed request and a malformed checksum are treated alike: without a digest the package is
    // not even requested.
    std::string digest = published.Ok() ? ReadPublishedDigest(published.body) : "";
    if (digest.empty()) {
        Refuse(downloaded, "the update's checksum could not be read");
        co_return;
    }

    // Made outside the co_await expression: GCC 12 can destroy temporaries there twice.
    std::weak_ptr<bool> alive = alive_;
    // The weak reference expires with the script and is tested before SetStatus touches a member.
    // A fraction of 0.25 shows as "Start: 0.25".
    std::function<void(double)> onProgress = [this, alive](double fraction) {
        if (!alive.expired()) {
            SetStatus(fmt::format("Start: {:g}", fraction));
        }
    };
    engine::Future<net::HttpResponse> pending =
        transfer_->Download(url, downloaded, std::move(onProgress), kUserAgent);
    net::HttpResponse answer = co_await pending;
    if (!answer.Ok()) {
        Refuse(downloaded, answer.error.empty()
                               ? fmt::format("the server answered {}", answer.statusCode)
                               : answer.error);
        co_return;
    }
    std::error_code error;
    uintmax_t size = fs::file_size(downloaded, error);
    if (error) {
        Refuse(downloaded, "the download is missing");
        co_return;
    }
    SetStatus(fmt::format("Done downloading. Size: {}", size));
    // A negative length skips this test and leaves the decision to the checksum. Looking at the
    // sign first also keeps -1 from turning into a huge unsigned number.
    if (answer.contentLength >= 0 && static_cast<uintmax_t>(answer.contentLength) != size) {
        Refuse(downloaded, fmt::format("the download is incomplete ({} of {} bytes)", size,
                                       answer.contentLength));
        co_return;
    }
    // A file that yields no digest is refused too, since its empty text cannot equal the 64 digits
    // read earlier.
    if (net::Sha256OfFile(downloaded).value_or("") != digest) {
        Refuse(downloaded, "the download does not match its published checksum");
        co_return;
    }

    fs::path folder = fs::path(savePath).parent_path();
    if (!fs::is_directory(folder, error)) {
        // A folder that cannot be created shows up as a failed rename below, which puts its own
        // result in error.
        fs::create_directories(folder, error);
        SetStatus("Created Dir");
    }
    fs::rename(downloaded, savePath, error);
    if (error) {
        spdlog::warn("Failed To Save Data to: {}", savePath);
        spdlog::warn("Error: {}", error.message());
        // An older package may still lie there: nothing is installed.
        Refuse(downloaded, "Error Saving Data");
        SetStatus("Error Saving Data");
        co_return;
    }
    spdlog::info("Saved Data to: {}", savePath);
    SetStatus("Saved Data");

    co_await engine::Wait(kInstallDelaySeconds);
    installApp(savePath);
}

bool AutoDownLoadScript::installApp(const std::string& apkPath) {
    SetStatus("Installing App");
    std::string error;
    // A missing installer function is reported like one that failed without giving a reason.
    if (!install_ || !install_(apkPath, error)) {
        SetStatus("Error: " +
                  (error.empty() ? std::string("the installer could not start") : error));
        return false;
    }
    SetStatus("Success");
    return true;
}

}  // namespace platform
