#include "platform/helper_web_view.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/clock.h"
#include "engine/engine.h"

namespace {

// A stand-in for ludo-webview that writes `lines` and then waits for its input to end.
std::string FakeHelper(const std::string& lines) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("fake-webview-" + std::to_string(getpid())))
            .string();
    std::ofstream(path) << "#!/bin/sh\nprintf '" << lines << "'\ncat >/dev/null\n";
    chmod(path.c_str(), 0700);
    return path;
}

TEST(HelperWebView, KeysTypedIntoThePageAreNeitherHandedOnNorKept) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    std::string helper = FakeHelper(
        "ready\\nkey 52\\nkey 65456\\nkey 65307\\nkey 269025062\\nkey 97\\nmessage sucess\\n");
    platform::HelperWebView view(engine, helper, {540, 960});
    std::vector<int> keys;
    std::vector<std::string> messages;
    view.OnKey([&](int code) { keys.push_back(code); });
    view.OnMessage([&](const std::string& path) { messages.push_back(path); });
    view.SetFrame({0, 0, 1080, 1920});
    view.Load("http://127.0.0.1:1/testtxn/1");
    view.Show();
    ASSERT_TRUE(view.Showing());
    // The child's output arrives when it arrives; bounded in frames and in time.
    for (int i = 0; i < 400 && messages.empty(); ++i) {
        engine.Frame();
        usleep(5000);
    }
    view.Hide();
    std::filesystem::remove(helper);
    ASSERT_EQ(messages, (std::vector<std::string>{"sucess"}));
    // Escape and the browser's back key pass; a digit, a keypad digit and a letter do not.
    EXPECT_EQ(keys, (std::vector<int>{0xff1b, 0x1008ff26}));
    EXPECT_EQ(view.Lines(),
              (std::vector<std::string>{"ready", "key 65307", "key 269025062", "message sucess"}));
}

}  // namespace
