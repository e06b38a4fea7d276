/*
 * Runs the game's own update download against a server set to deliver the package slowly, cut
 * short or with the wrong contents. StartWithNewVersion prepares the server and opens the game on
 * the new-version screen; each test then taps download and follows the status line in TextDebug. A
 * good package must end up on disk at full size, and a refused one must leave no file at the same
 * path.
 */
#include <filesystem>

#include "signin_support.h"

using namespace signin;

namespace {

class SelfUpdateFlow : public SigninTest {
  protected:
    testsupport::DevServer server;

    // The menu after start-up, showing the new-version screen.
    std::unique_ptr<Ludo> StartWithNewVersion(const std::string& mode) {
        // The package's mode and the version number are set before the game is launched, because
        // the new-version screen is expected straight from start-up.
        auto set = CurlJson("-X POST '" + server.Url() + "/dev/update_package' -d mode=" + mode +
                            " -d size=600000");
        EXPECT_EQ(set.value("status", 0), 1) << set.dump();
        CurlJson("-X POST '" + server.Url() + "/dev/app_version' -d value=6");
        auto ludo = std::make_unique<Ludo>(server, dir / "data");
        EXPECT_TRUE(ludo->WaitVisible("VersionUI").is_object());
        return ludo;
    }
    // The download lands in a data folder inside the data directory. The refusal tests check that
    // this path does not exist.
    fs::path Saved() const { return dir / "data" / "data" / "kavimbo.apk"; }
};

}  // namespace

TEST_F(SelfUpdateFlow, ASlowDownloadShowsProgressThenIsSavedAndHandedOver) {
    // On the real clock: the hand-over comes 10.5 s after the package was saved.
    auto ludo = StartWithNewVersion("slow");
    ludo->Send("tap Action_Download_Update");
    // Accepts a fraction such as "Start: 0.42", but neither "Start: 0" nor "Start: 1", so the
    // status must be caught while the download is under way.
    auto progress = ludo->WaitFor([](const nlohmann::json& d) {
        std::string status = TextOf(d, "TextDebug");
        return status.starts_with("Start: 0.") && status != "Start: 0";
    });
    ASSERT_TRUE(progress.is_object()) << "progress is shown as a fraction while it arrives";
    // The longer limit of 30 makes room for the rest of the slow download and the 10.5 s pause
    // before "Success".
    auto done = ludo->WaitFor(
        [](const nlohmann::json& d) { return TextOf(d, "TextDebug") == "Success"; }, 30);
    ASSERT_TRUE(done.is_object());
    ASSERT_TRUE(fs::exists(Saved()));
    EXPECT_EQ(fs::file_size(Saved()), 600000u);
    EXPECT_EQ(ludo->Quit(), 0);
}

TEST_F(SelfUpdateFlow, ATruncatedDownloadIsRefusedWithAMessage) {
    auto ludo = StartWithNewVersion("truncated");
    ludo->Send("tap Action_Download_Update");
    auto refused = ludo->WaitFor(
        [](const nlohmann::json& d) { return TextOf(d, "TextDebug").starts_with("Error: "); });
    ASSERT_TRUE(refused.is_object());
    // The word "remaining" tells a download that stopped early from one refused for its checksum,
    // since both begin with "Error: ".
    EXPECT_NE(TextOf(refused, "TextDebug").find("remaining"), std::string::npos)
        << TextOf(refused, "TextDebug");
    EXPECT_FALSE(fs::exists(Saved()));
    EXPECT_EQ(ludo->Quit(), 0);
}

TEST_F(SelfUpdateFlow, AMismatchedDownloadIsRefused) {
    auto ludo = StartWithNewVersion("corrupt");
    ludo->Send("tap Action_Download_Update");
    // The wait ends on any error; comparing the full message afterwards shows in the test output
    // which other error came instead.
    auto refused = ludo->WaitFor(
        [](const nlohmann::json& d) { return TextOf(d, "TextDebug").starts_with("Error: "); });
    EXPECT_EQ(TextOf(refused, "TextDebug"),
              "Error: the download does not match its published checksum");
    EXPECT_FALSE(fs::exists(Saved()));
    EXPECT_EQ(ludo->Quit(), 0);
}
