/*
 * Checks what the desktop build hands to the system or takes in from outside: addresses, clipboard
 * text, package files and encoded pictures. The address rules are tested as plain functions from
 * text to an answer, while the clipboard and picture tests first build an engine on a virtual
 * clock. The picture test makes its own input by rendering a SampleScreen to a PNG and decoding
 * those bytes again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "desktop/desktop_runtime.h"
#include "desktop/image_decoder.h"
#include "desktop/sdl_device_services.h"
#include "desktop_fixture.h"
#include "engine/clock.h"

namespace {

// An upper-case scheme is accepted like a lower-case one; a scheme with nothing behind it, or an
// address holding a line break, is refused.
TEST(DeviceServicesTest, OnlyWebAndMailAddressesGoToTheBrowser) {
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://example.com/help", true},
        {"HTTP://example.com", true},
        {"mailto:support@example.com", true},
        {"whatsapp://send?phone=+911234567890&text=[hello]", true},
        {"whatsapp://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan", false},
        {"https://", false},
        {"https://example.com/\nrm -rf", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop::IsOpenableUrl(c.url), c.openable) << c.url;
    }
}

TEST(DeviceServicesTest, WithoutADisplayTheClipboardAndVibrationStillWork) {
    // Set before the runtime is built, because SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    desktop::RuntimeOptions options;
    options.audio = false;
    desktop::DesktopRuntime runtime(engine, options);
    engine.Device().SetClipboardText("ROOM42");
    EXPECT_EQ(engine.Device().GetClipboardText(), "ROOM42");
    engine.Device().Vibrate();  // no haptic device here: logged, nothing else
    EXPECT_FALSE(engine.Device().OpenUrl("file:///etc/passwd"));
}

TEST(DeviceServicesTest, PicturesDecodeAndGarbageIsDropped) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    desktoptest::SampleScreen screen(engine);
    std::string path = desktoptest::TempPath("decode.png");
    ASSERT_TRUE(desktop::RenderToPng(engine, path, 108));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Removed before the checks, as a failing ASSERT would return first.
    std::remove(path.c_str());

    desktop::InstallImageDecoder(engine.Images());
    auto image = engine.Images().Decode(bytes);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 108);
    EXPECT_EQ(image->height, 192);
    EXPECT_EQ(image->rgba.size(), 108u * 192 * 4);

    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes still begin like a
    // picture but hold no pixel data.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 40);
    EXPECT_FALSE(engine.Images().Decode(truncated).has_value());
    EXPECT_FALSE(engine.Images().Decode({'n', 'o', 'p', 'e'}).has_value());
}

}  // namespace

TEST(DeviceServicesTest, PackagesAreHandedOverAsEncodedFileAddresses) {
    EXPECT_EQ(desktop::FileUrl("/home/ravi/.local/share/ludo/data/kavimbo.apk"),
              "file:///home/ravi/.local/share/ludo/data/kavimbo.apk");
    // Slashes stay as they are; a bare # would start a fragment and cut the path short.
    EXPECT_EQ(desktop::FileUrl("/tmp/a b;$(x)#.apk"), "file:///tmp/a%20b%3B%24%28x%29%23.apk");
    desktop::SdlDeviceServices device;
    EXPECT_FALSE(device.OpenFile("relative/kavimbo.apk"));
    EXPECT_FALSE(device.OpenFile("/nonexistent/kavimbo.apk"));
}
