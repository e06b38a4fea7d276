/*
 * Gathers the flags in the README's table rows into a set, then has ParseOptions print its help
 * and looks up each flag found there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/options.h"

namespace {

// The README's flag table is where a new player looks: every flag of --help must be in it.
TEST(ReadmeFlagsTest, TheFlagTableListsEveryFlag) {
    std::ifstream file(std::string(LUDO_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(file);
    std::stringstream readme;
    readme << file.rdbuf();
    std::set<std::string> listed;
    std::string line;
    std::regex flag("`(--[a-z-]+)");
    while (std::getline(readme, line)) {
        // Rows that don't open with a flag in backquotes are passed over, so a flag mentioned only
        // in prose doesn't count as listed.
        if (line.rfind("| `--", 0) != 0) {
            continue;
        }
        for (std::sregex_iterator it(line.begin(), line.end(), flag), end; it != end; ++it) {
            listed.insert((*it)[1]);
        }
    }

    testing::internal::CaptureStdout();
    app::Options options;
    const char* argv[] = {"ludo", "--help"};
    EXPECT_EQ(app::ParseOptions(2, const_cast<char**>(argv), options), 0);
    std::string help = testing::internal::GetCapturedStdout();
    // The optional short form is skipped: an indented "-x,--example" would capture "--example".
    std::regex helpFlag("^\\s+(?:-\\w,)?(--[a-z-]+)");
    std::stringstream lines(help);
    int flags = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, helpFlag)) {
            ++flags;
            EXPECT_TRUE(listed.count(m[1])) << m[1] << " is missing from README.md";
        }
    }
    // Were the help layout to stop matching the pattern, the loop would check nothing and pass;
    // this count prevents that.
    EXPECT_GT(flags, 10) << help;
}

}  // namespace
