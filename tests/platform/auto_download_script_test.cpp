/*
 * Tests the self-update from the published checksum to the handover to the installer, with a fake
 * transfer in place of the network and a callback in place of the installer. Starting an update
 * fetches the checksum and then the package; the test ends the download with Complete, a frame
 * lets the script handle the result, and the installer follows after a fixed delay on the virtual
 * clock. Each SelfUpdate test has its own temporary folder as the engine's data directory, so it
 * can check the files on disk. The status label and the `installed` list show how far an update
 * came.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "net/sha256.h"
#include "platform/auto_download_script.h"

namespace {

namespace fs = std::filesystem;
using platform::AutoDownLoadScript;

// Serves the checksum and the package as the test sets them; the download is answered when the
// test says so.
class FakeTransfer final : public platform::PackageTransfer {
  public:
    // Resolved before it is returned, so the checksum needs no further step from the test, whereas
    // Download leaves its future open until Complete.
    engine::Future<net::HttpResponse> Get(const std::string& url) override {
        gets.push_back(url);
        auto [future, resolve] = engine::MakeFuture<net::HttpResponse>();
        net::HttpResponse r;
        r.statusCode = digestStatus;
        r.body = digestBody;
        resolve(r);
        return future;
    }
    engine::Future<net::HttpResponse> Download(const std::string& url, const std::string& path,
                                               std::function<void(double)> progress,
                                               const std::string& userAgent) override {
        downloads.push_back(url);
        agent = userAgent;
        target = path;
        report = std::move(progress);
        auto [future, resolve] = engine::MakeFuture<net::HttpResponse>();
        // Only the latest download's callbacks and path are kept, so Complete answers that one.
        finish = resolve;
        return future;
    }
    // Writes what arrived and answers.
    void Complete(const std::string& bytes, int64_t announced, std::string error = {}) {
        // Needs a Download first, which sets `target` and `finish`; calling an empty std::function
        // throws. The stream is a temporary that closes at the end of this statement, so the bytes
        // are in the file before the answer goes out.
        std::ofstream(target, std::ios::binary) << bytes;
        net::HttpResponse r;
        r.statusCode = 200;
        // The announced length is separate from the received one, so a test can announce 4000
        // bytes and deliver 1000. The status stays 200; a failure shows in the lengths, the error
        // text or the content.
        r.contentLength = announced;
        r.bytesReceived = static_cast<int64_t>(bytes.size());
        r.error = std::move(error);
        finish(r);
    }

    int digestStatus = 200;
    std::string digestBody;
    std::vector<std::string> gets;
    std::vector<std::string> downloads;
    std::string agent;
    std::string target;
    std::function<void(double)> report;
    std::function<void(net::HttpResponse)> finish;
};

class SelfUpdate : public ::testing::Test {
  protected:
    SelfUpdate() : engine(clock) {
        // The process id and the test name keep runs that share the temporary folder apart; a
        // leftover folder of the same name is removed first.
        dir = fs::temp_directory_path() /
              ("ludo-update-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine.SetDataDir(dir.string());
        transfer = std::make_shared<FakeTransfer>();
        script = std::make_unique<AutoDownLoadScript>(
            engine, "https://example.test/kavimbo.apk", transfer,
            [this](const std::string& path, std::string& error) {
                // The path is recorded even when the installer is set to fail. An empty
                // `installError` means success.
                installed.push_back(path);
                error = installError;
                return installError.empty();
            });
        label = engine.SceneLayer().Add<engine::Text>("TextDebug", "");
        script->SetStatusLabel(label);
    }
    ~SelfUpdate() override { fs::remove_all(dir); }

    // Starts a download with the right checksum for `bytes` published.
    void Start(const std::string& bytes) {
        // Sha256OfFile works on a file, so the bytes go through a scratch file that is gone again
        // before the update starts. The published text is the digest, two spaces and the file
        // name, as sha256sum prints it.
        std::ofstream(dir / "expected", std::ios::binary) << bytes;
        transfer->digestBody = *net::Sha256OfFile((dir / "expected").string()) + "  kavimbo.apk\n";
        fs::remove(dir / "expected");
        script->Action_Open_Web();
        // This frame takes the checksum answer on to the package download, so `report` and
        // `finish` are set when Start returns.
        engine.Frame();
    }

    // Declared before the engine, which is constructed with it; the script comes after the engine
    // and is destroyed first.
    engine::VirtualClock clock;
    engine::Engine engine;
    fs::path dir;
    std::shared_ptr<FakeTransfer> transfer;
    std::unique_ptr<AutoDownLoadScript> script;
    engine::Text* label = nullptr;
    std::vector<std::string> installed;
    std::string installError;
};

}  // namespace

TEST_F(SelfUpdate, ACheckedDownloadIsSavedThenInstalledAfterTheDelay) {
    const std::string package(5000, 'p');
    Start(package);
    EXPECT_EQ(transfer->gets, std::vector<std::string>{"https://example.test/kavimbo.apk.sha256"});
    ASSERT_EQ(transfer->downloads.size(), 1u);
    EXPECT_EQ(transfer->agent, AutoDownLoadScript::kUserAgent);
    // Progress is a fraction of 1 and appears on the label as it is.
    transfer->report(0.25);
    EXPECT_EQ(label->text, "Start: 0.25");

    // A second tap while it runs starts nothing.
    script->Action_Open_Web();
    EXPECT_EQ(transfer->downloads.size(), 1u);

    transfer->Complete(package, 5000);
    engine.Frame();
    EXPECT_EQ(label->text, "Saved Data");
    ASSERT_TRUE(fs::exists(script->SavePath()));
    EXPECT_EQ(fs::file_size(script->SavePath()), 5000u);
    EXPECT_FALSE(fs::exists(transfer->target)) << "the download was moved into place";

    // Looks 0.1 s before and 0.1 s after the delay ends, so both an early and a late installer
    // would fail the test.
    engine.RunFor(AutoDownLoadScript::kInstallDelaySeconds - 0.1);
    EXPECT_TRUE(installed.empty()) << "the installer waits 10.5 s";
    engine.RunFor(0.2);
    EXPECT_EQ(installed, std::vector<std::string>{script->SavePath()});
    EXPECT_EQ(label->text, "Success");
    EXPECT_FALSE(script->Running());
}

TEST_F(SelfUpdate, AMissingFolderIsCreatedAndAFailedSaveInstallsNothing) {
    const std::string package(300, 'q');
    Start(package);
    EXPECT_EQ(label->text, "Start: 0");
    transfer->Complete(package, 300);
    engine.Frame();
    // The fixture creates the data directory without a "data" folder in it, so finding one shows
    // that saving made it.
    EXPECT_TRUE(fs::is_directory(dir / "data"));
    EXPECT_EQ(label->text, "Saved Data");
    // 11 s is past the 10.5 s delay, here and in the tests where nothing may be installed.
    engine.RunFor(11);
    ASSERT_EQ(installed.size(), 1u);

    // A file where the folder should be: the package cannot be saved, and an older one that
    // may lie there is not installed either.
    installed.clear();
    fs::remove_all(dir / "data");
    std::ofstream(dir / "data") << "not a folder";
    Start(package);
    transfer->Complete(package, 300);
    engine.Frame();
    EXPECT_EQ(label->text, "Error Saving Data");
    engine.RunFor(11);
    EXPECT_TRUE(installed.empty());
}

TEST_F(SelfUpdate, FailedTruncatedOrMismatchedDownloadsAreNeverHandedOver) {
    const std::string package(4000, 'z');
    // The rows fail at different points. The second has both a transport error and a short count,
    // and the label shows the transport's error. The third has no error, so the count of 1000
    // against 4000 gives it away. The last has the full length but 'y' for 'z', which only the
    // checksum can tell.
    struct Case {
        const char* name;
        // Empty means that Start publishes the right checksum for `package`. Any other text is
        // served as it stands, and the download must not begin.
        std::string digest;
        std::string arrived;
        int64_t announced;
        std::string error;
        std::string status;
    } cases[] = {
        {"no checksum", "not a checksum", package, 4000, "",
         "Error: the update's checksum could not be read"},
        {"truncated by the transport", "", package.substr(0, 1000), 4000,
         "transfer closed with 3000 bytes remaining to read",
         "Error: transfer closed with 3000 bytes remaining to read"},
        {"shorter than announced", "", package.substr(0, 1000), 4000, "",
         "Error: the download is incomplete (1000 of 4000 bytes)"},
        {"checksum mismatch", "", std::string(4000, 'y'), 4000, "",
         "Error: the download does not match its published checksum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, because the row without a checksum expects this list to stay
        // empty.
        transfer->downloads.clear();
        if (!c.digest.empty()) {
            transfer->digestBody = c.digest;
            script->Action_Open_Web();
            engine.Frame();
            EXPECT_TRUE(transfer->downloads.empty()) << "nothing is fetched without a checksum";
        } else {
            Start(package);
            transfer->Complete(c.arrived, c.announced, c.error);
            engine.Frame();
        }
        EXPECT_EQ(label->text, c.status);
        engine.RunFor(11);
        EXPECT_TRUE(installed.empty());
        // A rejected download must leave neither an installable package nor a partial file behind.
        EXPECT_FALSE(fs::exists(script->SavePath()));
        EXPECT_FALSE(fs::exists(dir / "kavimbo.apk.download"));
    }
}

TEST_F(SelfUpdate, InstallerErrorsShowOnTheLabel) {
    installError = "no installer could open the package";
    // Called directly, without a download or a delay. The installer's error text reaches the label
    // with "Error: " in front.
    EXPECT_FALSE(script->installApp((dir / "x.apk").string()));
    EXPECT_EQ(label->text, "Error: no installer could open the package");
}

TEST(PublishedDigest, FirstWordOfSixtyFourHexDigits) {
    // The word must have exactly 64 digits: 65 or 63 give an empty string, not a cut or padded
    // digest. Upper-case digits come back in lower case, so 64 times 'A' equals 64 times 'a'.
    std::string hex(64, 'a');
    EXPECT_EQ(AutoDownLoadScript::ReadPublishedDigest(hex + "  kavimbo.apk\n"), hex);
    EXPECT_EQ(AutoDownLoadScript::ReadPublishedDigest(std::string(64, 'A')), hex);
    EXPECT_EQ(AutoDownLoadScript::ReadPublishedDigest(hex + "b"), "");
    EXPECT_EQ(AutoDownLoadScript::ReadPublishedDigest(std::string(63, 'a')), "");
    EXPECT_EQ(AutoDownLoadScript::ReadPublishedDigest("<html>"), "");
}
