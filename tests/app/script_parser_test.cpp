/*
 * Feeds lines and whole scripts to the parser and checks the verb, arguments, line number or error
 * it gives back, without running a command. ParseScriptLine has three outcomes: a step, an error,
 * or neither for a line with nothing to do. ParseScript applies the same grammar to a full text
 * and adds the position of the line that failed.
 */
#include "app/script_parser.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// One accepted line with the verb and the arguments expected after quotes and escapes are
// resolved.
struct Case {
    const char* line;
    const char* verb;
    std::vector<std::string> args;
};

TEST(ScriptParser, ReadsEveryCommandWithItsQuotingRules) {
    const Case cases[] = {
        {"tap Action_Login", "tap", {"Action_Login"}},
        {"  tap   LoginUI/btnLogin  ", "tap", {"LoginUI/btnLogin"}},
        {"tap \"Play Offline\"", "tap", {"Play Offline"}},
        {"type inploginPhone 9876543210", "type", {"inploginPhone", "9876543210"}},
        {"type txtname  two  words here ", "type", {"txtname", "two  words here"}},
        {"type txtname \"say \\\"hi\\\"\\\\\"", "type", {"txtname", "say \"hi\"\\"}},
        {"type txtname \"\"", "type", {"txtname", ""}},
        {"type room #1234", "type", {"room", "#1234"}},
        {"select ddColor 2", "select", {"ddColor", "2"}},
        {"toggle tglSound off", "toggle", {"tglSound", "off"}},
        {"key back", "key", {"back"}},
        {"key 7", "key", {"7"}},
        {"key m", "key", {"m"}},
        {"window minimize", "window", {"minimize"}},
        {"window blur", "window", {"blur"}},
        {"wait 0.25", "wait", {"0.25"}},
        {"until LobbyUI visible", "until", {"LobbyUI", "visible"}},
        {"until KestoHud hidden 31", "until", {"KestoHud", "hidden", "31"}},
        {"expect text txtinfo \"Invalid  OTP\"", "expect", {"text", "txtinfo", "Invalid  OTP"}},
        {"expect text txtinfo Rs. 10", "expect", {"text", "txtinfo", "Rs. 10"}},
        {"expect hidden ExitUI", "expect", {"hidden", "ExitUI"}},
        {"dump", "dump", {}},
        {"dump \"/tmp/a b.json\"", "dump", {"/tmp/a b.json"}},
        {"screenshot shot.png", "screenshot", {"shot.png"}},
        {"quit", "quit", {}},
        {"web type amount 500", "web", {"type", "amount", "500"}},
        {"web press sucess", "web", {"press", "sucess"}},
        {"web message Cancel", "web", {"message", "Cancel"}},
        {"web close", "web", {"close"}},
        {"web script document.querySelector('button').click();",
         "web",
         {"script", "document.querySelector('button').click();"}},
        {"web screenshot page.png", "web", {"screenshot", "page.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The number is handed in by the caller and must come back unchanged in the step.
        ParsedLine parsed = ParseScriptLine(c.line, 3);
        ASSERT_TRUE(parsed.Ok()) << parsed.error;
        // Checked apart from Ok(), because a skipped line is also Ok but carries no step to
        // dereference.
        ASSERT_TRUE(parsed.step);
        EXPECT_EQ(parsed.step->verb, c.verb);
        EXPECT_EQ(parsed.step->args, c.args);
        EXPECT_EQ(parsed.step->line, 3);
    }
}

TEST(ScriptParser, SkipsBlankAndCommentLines) {
    // A lone carriage return counts as blank, so empty lines of a file with CRLF endings are
    // skipped too.
    for (const char* line : {"", "   ", "\t\r", "# tap btnLogin", "   # note"}) {
        ParsedLine parsed = ParseScriptLine(line, 1);
        EXPECT_TRUE(parsed.Ok());
        EXPECT_FALSE(parsed.step) << line;
    }
}

TEST(ScriptParser, RejectsMalformedLinesWithAReason) {
    // The rows cover missing arguments, surplus words, bad numbers and unknown names. Unquoted,
    // "/tmp/a b.json" is two words and is refused, while the quoted form in the accepted table is
    // one argument.
    const std::pair<const char*, const char*> cases[] = {
        {"jump btnLogin", "unknown command \"jump\""},
        {"tap", "usage: tap NAME"},
        {"web", "usage: web type"},
        {"web go home", "unknown action \"go\""},
        {"web press", "usage: web type"},
        {"web close now", "unexpected words"},
        {"tap a b", "unexpected words"},
        {"type field", "usage: type NAME TEXT"},
        {"type field \"open", "missing closing quote"},
        {"expect text txtinfo \"a\" b", "after the closing quote"},
        {"select dd -1", "whole number"},
        {"select dd 1.5", "whole number"},
        {"toggle t maybe", "toggle NAME on|off"},
        {"key escape", "unknown key"},
        {"window", "usage: window minimize"},
        {"window close", "unknown change \"close\""},
        {"window hide now", "unexpected words"},
        {"wait soon", "SECONDS must be a number"},
        {"wait -1", "SECONDS must be a number"},
        {"until x shown", "until NAME visible|hidden"},
        {"until x visible 1 2", "unexpected words"},
        {"expect colour x", "unknown check"},
        {"screenshot", "usage: screenshot FILE"},
        {"dump /tmp/a b.json", "unexpected words"},
    };
    for (const auto& [line, reason] : cases) {
        ParsedLine parsed = ParseScriptLine(line, 1);
        // An accepted line has an empty error, in which no reason can be found, so wrongly
        // accepting a line fails here as well.
        EXPECT_NE(parsed.error.find(reason), std::string::npos)
            << line << " gave: " << parsed.error;
    }
}

TEST(ScriptParser, WholeScriptNamesTheFailingLine) {
    ParsedScript ok = ParseScript("# start\ntap a\n\nwait 1\r\nquit");
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    ASSERT_EQ(ok.steps.size(), 3u);
    EXPECT_EQ(ok.steps[1].line, 4);
    // The source text is kept for messages, without the carriage return that ended the line.
    EXPECT_EQ(ok.steps[1].source, "wait 1");

    ParsedScript bad = ParseScript("tap a\nwait 1\nfly away\ntap b\n");
    // The two good lines before the bad one are dropped too, so a caller can't run half of a
    // faulty script.
    EXPECT_TRUE(bad.steps.empty());
    EXPECT_EQ(bad.error, "script line 3: unknown command \"fly\"");
}

}  // namespace
}  // namespace app
