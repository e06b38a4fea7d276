/*
 * Runs the built game as a separate process and judges it only by what it leaves behind: exit
 * code, printed JSON, trace files and screenshots. The fixture gives each test its own directory,
 * and its helpers start the game there and read the results back. The tests cover a match played
 * through the menus, a start from command-line flags, a real window, and bulk simulation. Output
 * files are overwritten by the next run, so a test has to read what it needs before starting the
 * game again.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop/desktop_runtime.h"
#include "engine/image_store.h"

namespace {

namespace fs = std::filesystem;

// Runs the built game as a player would start it, headless on the virtual clock.
class OfflineMatch : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name and the fixture's address keep directories apart when several tests run.
        dir = fs::temp_directory_path() /
              ("ludo-offline-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Everything goes, logs included, which is why the tests print err.txt in their failure
    // messages.
    void TearDown() override { fs::remove_all(dir); }

    // Returns the game's exit code. With a script the run is headless on virtual time with its own
    // data directory; without one the flags stand alone, as the simulations and the rejected
    // command lines need.
    int Run(const std::string& flags, const std::string& script = "") {
        std::string command = std::string("'") + LUDO_BINARY_DIR "/src/ludo' " + flags;
        if (!script.empty()) {
            // The temporary stream closes at the end of this statement, so the script is fully on
            // disk before the game starts.
            std::ofstream(dir / "script.txt") << script;
            command += " --headless --virtual-time --data-dir '" + (dir / "data").string() +
                       "' --script '" + (dir / "script.txt").string() + "'";
        }
        // A single > truncates, so both files hold the output of the latest run only.
        command +=
            " > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
        int status = std::system(command.c_str());
        // -1 stands for a command that did not exit normally, and it can never equal an expected
        // exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const fs::path& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Lines(const fs::path& path) {
        std::vector<std::string> lines;
        std::istringstream in(Read(path));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    fs::path dir;
};

// Searches depth first, parents before children, and returns the first match or null. The pointer
// leads into the given tree, so the parsed dump must outlive it.
const nlohmann::json* FindNamed(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", "") == name) {
        return &node;
    }
    // Each node visited needs a "children" key, since operator[] on a const object does not add a
    // missing one.
    for (const auto& child : node["children"]) {
        if (const auto* found = FindNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Each channel may be off by up to 11, and alpha is ignored.
bool Near(const uint8_t* px, int r, int g, int b) {
    return std::abs(px[0] - r) < 12 && std::abs(px[1] - g) < 12 && std::abs(px[2] - b) < 12;
}

// The board is drawn in the screenshot: the local colour in the bottom-left yard, the colour two
// seats on opposite, a white loop square and the local home column.
void ExpectBoardDrawn(const std::string& path, int localColor) {
    // Indexed by colour number, with the opposite seat two further round: local colour 3 faces (3
    // + 2) % 4 = 1.
    const int tints[4][3] = {{46, 160, 67}, {240, 190, 30}, {40, 110, 220}, {215, 50, 50}};
    std::ifstream png(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(png),
                               std::istreambuf_iterator<char>()};
    engine::ImageStore images;
    desktop::InstallImageDecoder(images);
    auto picture = images.Decode(bytes);
    // A fatal assertion leaves the function with a plain return, so this helper has to stay void.
    ASSERT_TRUE(picture) << "screenshot decodes: " << path;
    // Positions below are written for a screen 1080 wide; a 540-wide picture gives 0.5, and x =
    // 720 is read at pixel 360.
    float scale = static_cast<float>(picture->width) / 1080.0f;
    auto at = [&](float x, float y) {
        size_t px = static_cast<size_t>(x * scale);
        size_t py = static_cast<size_t>(y * scale);
        // Rows are stored one after another at 4 bytes a pixel: at width 1080, x 10 and y 2 start
        // at (2 * 1080 + 10) * 4 = 8680.
        return &picture->rgba[(py * static_cast<size_t>(picture->width) + px) * 4];
    };
    // Fifteen cells of 72 fill the width of 1080, and the board starts 420 down. Positions are in
    // cells from its top-left corner.
    const float top = 420, cell = 72;
    const int* mine = tints[localColor];
    const int* opposite = tints[(localColor + 2) % 4];
    EXPECT_TRUE(Near(at(0.3f * cell, top + 9.3f * cell), mine[0], mine[1], mine[2])) << "own yard";
    EXPECT_TRUE(Near(at(14.7f * cell, top + 0.3f * cell), opposite[0], opposite[1], opposite[2]))
        << "opposite yard";
    // Tokens and move hints may cover any one loop square at the moment of the shot: most of the
    // plain squares of the left arm must still show white.
    int whiteSquares = 0;
    // Two rows by four columns give 8 samples, so up to 3 may be covered.
    for (float row : {6.5f, 8.5f}) {
        for (float column : {0.5f, 3.5f, 4.5f, 5.5f}) {
            whiteSquares += Near(at(column * cell, top + row * cell), 255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_GE(whiteSquares, 5) << "the loop squares";
    EXPECT_TRUE(Near(at(7.85f * cell, top + 12.5f * cell), mine[0], mine[1], mine[2]))
        << "own home column";
    // Same square as the check above, but at its centre, where the white mark covers the tint; the
    // sample at 7.85 lies beside the mark.
    EXPECT_TRUE(Near(at(7.5f * cell, top + 12.5f * cell), 255, 255, 255))
        << "the colour's mark on it";
}

TEST_F(OfflineMatch, FromTheMenuToTheResults) {
    std::string shot = (dir / "match.png").string();
    // The failure text is evaluated only after Run has returned, so it reads the finished log.
    ASSERT_EQ(Run("--autoplay --trace '" + (dir / "trace.jsonl").string() + "'",
                  "until TitleUI visible 5\n"
                  "tap btnPlayOffline\n"
                  "until UILevelSelection visible 1\n"
                  "tap btnComputer\n"
                  "tap btnTwoPlayers\n"
                  "tap btnColorBlue\n"
                  "until BoardLayer visible 5\n"
                  "wait 60\n"
                  "screenshot \"" +
                      shot +
                      "\"\n"
                      "until WinLossScreen visible 20000\n"
                      "dump\n"
                      "quit\n"),
              0)
        << Read(dir / "err.txt");
    auto out = Lines(dir / "out.txt");
    ASSERT_FALSE(out.empty());
    // The dump is the last thing the script prints before quitting, so it is the last line of the
    // output.
    auto end = nlohmann::json::parse(out.back());
    EXPECT_EQ(end["scene"], 2);
    const auto* win = FindNamed(end["root"], "WinUI");
    const auto* loss = FindNamed(end["root"], "LossUI");
    ASSERT_TRUE(win && loss);
    // Exactly one of the two panels may show, whichever side won.
    EXPECT_NE(win->at("visible").get<bool>(), loss->at("visible").get<bool>());

    // The trace tells the whole match: turns, rolls, moves, and one winner at the end.
    std::set<std::string> kinds;
    nlohmann::json last;
    for (const auto& line : Lines(dir / "trace.jsonl")) {
        last = nlohmann::json::parse(line);
        kinds.insert(last["event"].get<std::string>());
    }
    for (const char* kind : {"turn", "roll", "move", "home", "winner"}) {
        EXPECT_TRUE(kinds.count(kind)) << kind;
    }
    EXPECT_EQ(last["event"], "winner");

    // Colour 2 is the blue picked in the menu.
    ExpectBoardDrawn(shot, 2);
}

TEST_F(OfflineMatch, StartsDirectlyFromTheCommandLine) {
    ASSERT_EQ(Run("--offline --mode local --players 4 --color 3",
                  "until BoardLayer visible 5\n"
                  "wait 4\n"
                  "expect text PlayerUI_3/Scorebg/Timertext \"30\"\n"
                  "tap Dice\n"
                  "wait 1\n"
                  "dump\n"
                  "quit\n"),
              0)
        << Read(dir / "err.txt");
    auto dump = nlohmann::json::parse(Lines(dir / "out.txt").back());
    EXPECT_EQ(dump["scene"], 2);
    for (int s = 0; s < 4; ++s) {
        const auto* panel = FindNamed(dump["root"], "PlayerUI_" + std::to_string(s));
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->at("visible").get<bool>()) << s;
    }
    // Bad arguments must end the run with code 2; no script is needed because no match starts.
    EXPECT_EQ(Run("--offline --players 3"), 2) << "two or four seats";
    EXPECT_EQ(Run("--simulate 1 --dice 6,7"), 2);
    // err.txt now belongs to the run with the 7 in its dice, and the message has to name the
    // faulty flag.
    EXPECT_NE(Read(dir / "err.txt").find("--dice"), std::string::npos);
}

// The real window under a virtual X server, mouse-driven by the script, drawing a match.
TEST_F(OfflineMatch, WindowScreenshotUnderXvfb) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    std::string shot = (dir / "window.png").string();
    std::ofstream(dir / "script.txt") << "until BoardLayer visible 5\nwait 4\ntap Dice\nwait 2\n"
                                         "screenshot \"" +
                                             shot + "\"\nquit\n";
    // Built by hand because Run would add --headless and --virtual-time to a scripted game, and
    // this one needs a real window.
    std::string command =
        std::string("xvfb-run -a '") + LUDO_BINARY_DIR +
        "/src/ludo' --offline --players 2 --color 1 --dice 6,3 --mute --data-dir '" +
        (dir / "data").string() + "' --script '" + (dir / "script.txt").string() + "' > '" +
        (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << Read(dir / "err.txt");
    ExpectBoardDrawn(shot, 1);
}

TEST_F(OfflineMatch, SimulationIsReproducibleAndEndsWithItsFigures) {
    ASSERT_EQ(Run("--simulate 30 --players 4 --seed 11"), 0) << Read(dir / "err.txt");
    // Parsed now, as the second run overwrites out.txt.
    auto first = nlohmann::json::parse(Lines(dir / "out.txt").back());
    EXPECT_EQ(first["matches"], 30);
    ASSERT_EQ(first["wins"].size(), 4u);
    int total = 0;
    for (const auto& w : first["wins"]) {
        total += w.get<int>();
    }
    // One win per match, so the four seats' wins add up to the 30 matches.
    EXPECT_EQ(total, 30);
    EXPECT_GT(first["mean_turns"].get<double>(), 50);
    EXPECT_GT(first["matches_per_second"].get<double>(), 0);
    // The same seed with tracing on must give the same figures, so writing a trace may not disturb
    // the play. The speed is left out of the comparison because it depends on the machine.
    ASSERT_EQ(
        Run("--simulate 30 --players 4 --seed 11 --trace '" + (dir / "t.jsonl").string() + "'"), 0);
    auto second = nlohmann::json::parse(Lines(dir / "out.txt").back());
    EXPECT_EQ(second["wins"], first["wins"]);
    EXPECT_EQ(second["mean_turns"], first["mean_turns"]);
    size_t winners = 0;
    for (const auto& line : Lines(dir / "t.jsonl")) {
        auto event = nlohmann::json::parse(line);
        if (event["event"] == "winner") {
            ++winners;
        }
        if (event["event"] == "move") {
            for (const char* key : {"seat", "token", "from", "to", "value"}) {
                ASSERT_TRUE(event.contains(key)) << line;
            }
        }
    }
    EXPECT_EQ(winners, 30u);
    // Scripted dice: every match opens with three sixes at its first turn, then goes random.
    ASSERT_EQ(Run("--simulate 2 --players 2 --seed 3 --dice 6,6,6 --trace '" +
                  (dir / "d.jsonl").string() + "'"),
              0);
    std::vector<int> firstRolls;
    for (const auto& line : Lines(dir / "d.jsonl")) {
        auto event = nlohmann::json::parse(line);
        // Only the first three rolls in the file are kept; the later ones are random.
        if (event["event"] == "roll" && firstRolls.size() < 3) {
            firstRolls.push_back(event["value"]);
        }
    }
    EXPECT_EQ(firstRolls, (std::vector<int>{6, 6, 6}));
}

}  // namespace
