#include "signin_support.h"

namespace {

class HeadlessStop : public signin::SigninTest {
  protected:
    testsupport::DevServer server;
};

// A headless game stopped by SIGTERM or SIGINT (a supervisor, Ctrl-C) ends as a quit does, with
// 128 + the signal as its code, so its sockets say goodbye: on the real clock, where frames go on
// between the script's lines, and on the virtual clock, where it waits on the next line.
TEST_F(HeadlessStop, ASignalEndsTheRunAsAQuitDoes) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        int signal;
    };
    const Case cases[] = {
        {"real clock, SIGTERM", {}, SIGTERM},
        {"virtual clock, SIGINT", {"--virtual-time"}, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signin::Ludo ludo(server, dir / "data", c.flags);
        ASSERT_TRUE(ludo.WaitVisible("TitleUI", 20).is_object());
        ludo.Signal(c.signal);
        // An exit code at all: a process the signal ended has none (-1 here).
        EXPECT_EQ(ludo.Wait(10), 128 + c.signal);
    }
}

}  // namespace
