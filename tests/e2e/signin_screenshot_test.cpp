/*
 * Draws the account screens inside the test process, writes them as PNG files, decodes those again
 * and compares sampled pixels with the colours the widgets should have. The first test is one long
 * walk through the panels on a shared menu, so each step starts from the panels the previous ones
 * left open or closed. Server answers and socket events are fed in by hand through the fixture.
 * The second test checks that the default picture survives PNG encoding.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "account/title_fixture.h"
#include "account/title_screen_picture.h"
#include "account/title_screen_style.h"
#include "desktop/desktop_runtime.h"
#include "desktop/image_decoder.h"

using namespace titletest;

namespace {

namespace fs = std::filesystem;

class SigninScreenshots : public TitleFixture {
  protected:
    void SetUp() override {
        // Installed before a test builds its screens or reads pictures from the engine.
        desktop::InstallImageDecoder(engine.Images());
        outDir = fs::path(LUDO_BINARY_DIR) / "screens";
        fs::create_directories(outDir);
    }

    // Renders the screen and reads the picture back.
    engine::ImageData Render(const std::string& name) {
        fs::path path = outDir / (name + ".png");
        EXPECT_TRUE(desktop::RenderToPng(engine, path.string(), kWidth));
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto image = desktop::DecodeImage(bytes);
        EXPECT_TRUE(image.has_value()) << path;
        // A picture that can't be decoded has already been recorded as a failure; the caller gets
        // an empty image.
        return image.value_or(engine::ImageData{});
    }

    // The colour at a point of a widget (fractions of its size; clear of labels by default).
    static engine::Color At(const engine::ImageData& image, const engine::Node& node,
                            float fx = 0.08f, float fy = 0.5f) {
        // Bounds are in design units and are scaled to the picture's width, with the same factor
        // for both axes. By default a widget at x 100 and 200 wide is sampled at 100 + 200 * 0.08
        // = 116 units. The point must lie inside the picture.
        engine::Rect r = node.WorldBounds();
        float scale = static_cast<float>(image.width) / engine::Engine::kDesignWidth;
        int x = static_cast<int>((r.x + r.w * fx) * scale);
        int y = static_cast<int>((r.y + r.h * fy) * scale);
        // Rows follow one another at four bytes a pixel: in a picture 540 wide, pixel (3, 2)
        // starts at byte (2 * 540 + 3) * 4 = 4332.
        const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
    // Leaves room for blending and rounding: a channel may differ by up to 23, so 235 matches 212
    // but not 211. Alpha is ignored.
    static bool Near(engine::Color a, engine::Color b) {
        return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
    }
    // Counts distinct colours over every seventh pixel, which gives a lower bound. At a width of
    // 540 the samples shift by a column per row (539, then column 6 of the next), so they don't
    // fall into fixed columns.
    static size_t Colours(const engine::ImageData& image) {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4 * 7) {
            seen.insert(static_cast<uint32_t>(image.rgba[i] << 16 | image.rgba[i + 1] << 8 |
                                              image.rgba[i + 2]));
        }
        return seen.size();
    }
    void ExpectButtonDrawn(const engine::ImageData& image, const std::string& path) {
        auto* button = root->Find<engine::Button>(path);
        ASSERT_NE(button, nullptr) << path;
        EXPECT_TRUE(Near(At(image, *button), button->normalColor)) << path;
    }

    static constexpr int kWidth = 540;
    fs::path outDir;
};

}  // namespace

TEST_F(SigninScreenshots, TitleLoginSignupAndLobbyAreDrawn) {
    Build();
    Settle();
    auto title = Render("title");
    // A blank or flat picture has few colours, so more than 20 shows that something was drawn.
    EXPECT_GT(Colours(title), 20u);
    ExpectButtonDrawn(title, "TitleUI/btnLogin");
    ExpectButtonDrawn(title, "TitleUI/btnSignup");

    menu->Action_LoginOpen();
    Settle();
    auto login = Render("login");
    ExpectButtonDrawn(login, "LoginUI/btnDoLogin");
    EXPECT_TRUE(Near(At(login, *menu->inploginPhone, 0.9f), {235, 236, 240, 255}));

    menu->Action_OtpOpen();
    menu->Action_Otp_Resend();
    Settle();
    ExpectButtonDrawn(Render("otp"), "OtpUI/btnOtpOk");
    menu->Action_OtpClose();
    menu->Action_ForgotOpen();
    Settle();
    ExpectButtonDrawn(Render("forgot"), "ForgotUI/SendForgotOtpButton");
    menu->Action_ForgotClose();
    menu->Action_LoginClose();
    Settle();
    menu->Action_SignupOpen();
    Settle();
    auto signup = Render("signup");
    ExpectButtonDrawn(signup, "SignupUI/btnDoSignup");
    EXPECT_TRUE(Near(At(signup, *menu->inpsignpass2, 0.9f), {235, 236, 240, 255}));

    // The key is set before the lobby opens, and the answers and the count of 3 follow by hand.
    account::GameDefaults::SetAUTH_KEY("tok");
    menu->Action_Lobby_Open();
    nlohmann::json profile = Profile();
    api->Answer("/app_version", Envelope(1, "", {{"value", 5}}));
    menu->RefreshData();
    api->Answer("/auto_login", Envelope(1, "ok", profile));
    socket->Fire("broadcast_count", nlohmann::json::array({{{"count", 3}}}));
    Settle();
    auto lobby = Render("lobby");
    EXPECT_GT(Colours(lobby), 20u);
    EXPECT_TRUE(Near(At(lobby, *root->Find("WalletCard"), 0.5f, 0.05f), {250, 250, 253, 255}));
    // The default picture is drawn, round, on the lobby.
    auto* picture = root->Find("LobbyUI/ProfileImage");
    // Had the picture not been drawn, its centre would show the screen's background.
    EXPECT_FALSE(Near(At(lobby, *picture, 0.5f, 0.5f), account::style::kBackground));

    menu->Action_Open_ChangePws();
    ExpectButtonDrawn(Render("change_password"), "ChangePasswordUI/Card/btnChangePassword");
    menu->Action_Close_ChangePws();

    menu->Action_Settings_Open();
    Settle();
    auto settingsPanel = Render("settings");
    EXPECT_GT(Colours(settingsPanel), 20u);
    ExpectButtonDrawn(settingsPanel, "SettingsUI/btnProfile");

    // Opened with the settings panel still open, as nothing closes it first.
    menu->Action_Profile_Open();
    Settle();
    auto profilePanel = Render("profile");
    EXPECT_GT(Colours(profilePanel), 20u);
    ExpectButtonDrawn(profilePanel, "ProfileUI/btnCopyRefCode");
    EXPECT_FALSE(Near(At(profilePanel, *root->Find("ProfileUI/ProfileImage"), 0.5f, 0.5f),
                      account::style::kBackground));
}

TEST_F(SigninScreenshots, TheUploadedDefaultPictureIsAValidPng) {
    account::EnsureDefaultProfilePicture(engine.Images());
    // No picture has this name, so the default one is expected in its place, as the comparison
    // below confirms.
    auto bytes = account::PictureAsPng(engine.Images(), "unknown picture");
    auto image = desktop::DecodeImage(bytes);
    ASSERT_TRUE(image.has_value());
    const auto* original = engine.Images().Get(account::TitleScreen::DefalutProfile);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(image->width, original->width);
    // PNG is lossless, so the pixels must match exactly. With equal widths, equal data also means
    // equal heights.
    EXPECT_EQ(image->rgba, original->rgba);
}
