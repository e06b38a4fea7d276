/*
 * Checks how a page opened in the browser reports its outcome: the view opens the page with a
 * loopback return address attached, and a visit to that address becomes a message. The test plays
 * the browser with a plain socket, on the same thread that runs the engine's frames. Load and Show
 * have to come first, because the port and the token are read from the opened address.
 */
#include "platform/browser_web_view.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

#include "engine/clock.h"
#include "engine/engine.h"

namespace {

// One HTTP GET of `path` to 127.0.0.1:port while the engine runs frames; the answer's status line.
std::string Visit(engine::Engine& engine, int port, const std::string& path) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The system completes the connection from the listen queue, so this blocking call returns
    // although no frame has accepted it yet.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return "no connection";
    }
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // An unlimited recv would stop the frames that produce the answer. Waiting 20 ms in each of
    // 200 rounds limits a visit to about 4 s; a timeout gives -1 and the loop goes on.
    timeval wait{0, 20000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    for (int i = 0; i < 200 && answer.find("\r\n") == std::string::npos; ++i) {
        engine.Frame();
        char chunk[512];
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            answer.append(chunk, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        }
    }
    close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

TEST(BrowserWebView, ThePagesOutcomeComesBackOnLoopbackWithItsToken) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    engine::RecordingDeviceServices device;
    engine.SetDevice(&device);
    platform::BrowserWebView view(engine);
    std::vector<std::string> messages;
    view.OnMessage([&](const std::string& path) {
        // Recorded before Hide, which here runs from inside the message callback.
        messages.push_back(path);
        if (path == "sucess") {
            view.Hide();
        }
    });
    view.Load("http://127.0.0.1:8080//testtxn/100042");
    EXPECT_FALSE(view.Showing());
    view.Show();
    ASSERT_TRUE(view.Showing());
    ASSERT_EQ(device.openedUrls.size(), 1u);
    std::smatch m;
    // The address is percent-encoded: the loopback host, a port, then 32 hex digits as the token.
    std::regex returned(R"(return_to=http%3A%2F%2F127\.0\.0\.1%3A(\d+)%2F([0-9a-f]{32})%2F$)");
    ASSERT_TRUE(std::regex_search(device.openedUrls[0], m, returned)) << device.openedUrls[0];
    EXPECT_EQ(device.openedUrls[0].rfind("http://127.0.0.1:8080//testtxn/100042?return_to=", 0),
              0u);
    int port = std::stoi(m[1]);
    std::string token = m[2];
    EXPECT_EQ(view.ReturnAddress(), "http://127.0.0.1:" + m[1].str() + "/" + token + "/");

    // Without the token it is somebody else's visit: refused, no message.
    EXPECT_EQ(Visit(engine, port, "/sucess"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Visit(engine, port, "/" + std::string(32, '0') + "/sucess"),
              "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(messages.empty());
    // Every path is handed over as it came; the controller decides what ends the payment.
    EXPECT_EQ(Visit(engine, port, "/" + token + "/Cancel"), "HTTP/1.1 200 OK");
    EXPECT_EQ(Visit(engine, port, "/" + token + "/sucess"), "HTTP/1.1 200 OK");
    EXPECT_EQ(messages, (std::vector<std::string>{"Cancel", "sucess"}));
    EXPECT_FALSE(view.Showing());
    // Hide has closed the port, so even the right token finds no connection.
    EXPECT_EQ(Visit(engine, port, "/" + token + "/sucess"), "no connection");
    // The device is declared after the engine and destroyed before it, so the engine has to drop
    // the pointer first.
    engine.SetDevice(nullptr);
}

}  // namespace
