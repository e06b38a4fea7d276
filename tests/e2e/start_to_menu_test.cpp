/*
 * Runs the built game as a child process, feeds it a script and checks its exit code, its output
 * and the files it leaves. Run writes the script into the test's own temporary folder and sends
 * both output streams to files there; Read loads them back, so it shows what the latest Run left.
 * A dump is one line of JSON on standard output, and FindNamed looks up nodes in it. Exit codes
 * carry meaning: 0 for a script that passed, 1 for a failed step, 2 for flags or files refused
 * before the start.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Runs the built game headless on the virtual clock with a script on standard input.
class StartToMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ludo-start-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs with the script on standard input and `flags` after the usual ones; the exit code.
    int Run(const std::string& script, const std::string& flags = "") {
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the shell opens it.
        std::ofstream(dir / "script.txt") << script;
        // Paths stand in single quotes so that spaces survive the shell. `flags` goes in as it is,
        // so callers quote their own paths, and it follows `--script -`, which lets a case name a
        // script of its own.
        std::string command = std::string("'") + LUDO_BINARY_DIR "/src/ludo' --headless " +
                              "--virtual-time --data-dir '" + (dir / "data").string() +
                              "' --script - " + flags + " < '" + (dir / "script.txt").string() +
                              "' > '" + (dir / "out.txt").string() + "' 2> '" +
                              (dir / "err.txt").string() + "'";
        int status = std::system(command.c_str());
        // A shell that could not start or was killed by a signal gives -1, which no test expects
        // as an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that is absent reads as an empty string, the same as an empty one.
    std::string Read(const char* name) {
        std::ifstream in(dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
};

// Searches depth first, a parent before its children, and returns the first match. The pointer
// refers into `node`, so the parsed document must outlive it.
const nlohmann::json* FindNamed(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", "") == name) {
        return &node;
    }
    // On a const object this lookup cannot add a missing key, so each node searched must carry
    // `children`, even if empty.
    for (const auto& child : node["children"]) {
        if (const auto* found = FindNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(StartToMenu, TheRingFillsThenTheMenuLoads) {
    // The first dump falls at 0.6 s, when the ring is full but scene 0 still runs; the second
    // follows the switch to scene 1.
    ASSERT_EQ(Run("wait 0.6\n"
                  "dump\n"
                  "until TitleUI visible 3\n"
                  "dump\n"
                  "expect text TitleUI/txtGameName \"LUDO\"\n"
                  "screenshot \"" +
                  (dir / "menu.png").string() +
                  "\"\n"
                  "quit\n"),
              0)
        << Read("err.txt");
    std::istringstream lines(Read("out.txt"));
    std::string first, second;
    ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second)) << Read("out.txt");

    auto start = nlohmann::json::parse(first);
    EXPECT_EQ(start["scene"], 0);
    const auto* loader = FindNamed(start["root"], "Loader");
    ASSERT_NE(loader, nullptr);
    EXPECT_DOUBLE_EQ(loader->at("value").get<double>(), 0.8) << "filled to 0.8 in 0.5 s";
    EXPECT_TRUE(loader->at("visible").get<bool>());

    auto menu = nlohmann::json::parse(second);
    EXPECT_EQ(menu["scene"], 1);
    EXPECT_EQ(FindNamed(menu["root"], "Loader"), nullptr) << "scene 0 is gone";
    const auto* play = FindNamed(menu["root"], "btnLogin");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->at("action"), "Action_LoginOpen");
    EXPECT_TRUE(play->at("visible").get<bool>() && play->at("interactable").get<bool>());
    // The session and the remembered login are the user's alone.
    EXPECT_EQ(fs::status(dir / "data").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir / "data" / "prefs.sqlite").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // A PNG begins with one non-letter byte followed by these three letters, hence the offset of
    // 1.
    EXPECT_EQ(Read("menu.png").substr(1, 3), "PNG") << "headless screenshots draw off-screen";
}

TEST_F(StartToMenu, AFailedExpectationExitsNonZeroNamingTheStep) {
    EXPECT_EQ(
        Run("until TitleUI visible 3\n# a comment\nexpect text txtGameName \"Ludo!\"\ndump\n"), 1);
    EXPECT_NE(Read("err.txt").find("script line 3 (expect text txtGameName \"Ludo!\"): expected "
                                   "\"Ludo!\", found \"LUDO\""),
              std::string::npos)
        << Read("err.txt");
    EXPECT_EQ(Read("out.txt"), "") << "nothing after the failed step ran";
}

TEST_F(StartToMenu, TheMenuIsNotThereBeforeTheStartScriptLoadsIt) {
    // With the first test this brackets the load: not yet at 0.9 s, but visible within the 3 s
    // allowed there.
    EXPECT_EQ(Run("until TitleUI visible 0.9\n"), 1);
    EXPECT_NE(Read("err.txt").find("still not visible after 0.9 s"), std::string::npos)
        << Read("err.txt");
}

TEST_F(StartToMenu, BadFlagsAndFilesStopBeforeTheGameStarts) {
    // Valid JSON, but an array, so the refusal is about its shape and not its syntax.
    std::ofstream(dir / "bad.json") << "[1, 2]";
    std::ofstream(dir / "typo.txt") << "wait 1\ntapp btnPlayOffline\n";
    const std::pair<std::string, std::string> cases[] = {
        {"--bogus", "ludo: The following argument was not expected: --bogus"},
        {"--log-level loud", "--log-level"},
        {"--config '" + (dir / "missing.json").string() + "'", "--config"},
        {"--config '" + (dir / "bad.json").string() + "'", "ludo: --config"},
        {"--script '" + (dir / "typo.txt").string() + "'",
         "script line 2: unknown command \"tapp\""},
        {"--script '" + (dir / "none.txt").string() + "'", "cannot read the script"},
    };
    for (const auto& [flags, message] : cases) {
        // Had the game started on standard input, this `dump` would have left a line in out.txt.
        EXPECT_EQ(Run("dump\n", flags), 2) << flags;
        EXPECT_NE(Read("err.txt").find(message), std::string::npos)
            << flags << ": " << Read("err.txt");
        EXPECT_EQ(Read("out.txt"), "") << flags;
    }
}

}  // namespace
