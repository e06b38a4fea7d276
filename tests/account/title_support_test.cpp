/*
 * Checks what the title screen hands to the share sheet, the mail composer and the device's URL
 * opener. A recording layer takes the place of the platform one, so tests read back the exact
 * arguments. Link, phone number and mail address come from the /app_version answer, and each
 * action is tried before and after it to cover the fallbacks. The last test uses the desktop layer
 * directly, with an engine of its own.
 */
#include "platform/my_share.h"
#include "title_fixture.h"

using namespace titletest;
using account::GameDefaults;

namespace {

// Keeps the arguments of each call in parameter order, so index 3 of a mail is the recipient.
// Share fills in error even when it returns true, so only the return value tells the outcome.
class RecordingShare final : public platform::ShareLayer {
  public:
    bool Share(const std::string& text, const std::string& link, const std::string& image,
               std::string& error) override {
        shared.push_back({text, link, image});
        error = "cancelled";
        return ok;
    }
    bool ComposeMail(const std::string& subject, const std::string& body, const std::string& url,
                     const std::string& recipient, std::string&) override {
        mails.push_back({subject, body, url, recipient});
        return ok;
    }
    std::vector<std::vector<std::string>> shared;
    std::vector<std::vector<std::string>> mails;
    bool ok = true;
};

class TitleSupport : public TitleFixture {
  protected:
    void BuildWithShare() {
        Build();
        auto layer = std::make_unique<RecordingShare>();
        // The raw pointer is taken before the layer is moved away. MyShare owns the layer from
        // then on, so share is valid only while that layer stays installed.
        share = layer.get();
        platform::MyShare::Instance(engine).SetLayer(std::move(layer));
    }
    engine::RecordingDeviceServices& Device() {
        return static_cast<engine::RecordingDeviceServices&>(engine.Device());
    }
    RecordingShare* share = nullptr;
};

}  // namespace

TEST_F(TitleSupport, ReferralShareUsesTheVersionAnswersLink) {
    GameDefaults::SetREFCODE("ABC123");
    BuildWithShare();
    // Without a version answer there is no link yet: the text ends right after "from : " and the
    // link argument is a single space, not an empty string.
    menu->Action_ShareReferCode();
    ASSERT_EQ(share->shared.size(), 1u);
    EXPECT_TRUE(
        share->shared[0][0].ends_with("ABC123. Play Real Money Ludo Games. Download App "
                                      "from : "));
    EXPECT_EQ(share->shared[0][1], " ");
    EXPECT_EQ(share->shared[0][2], "");

    api->Answer("/app_version",
                Envelope(1, "App version", {{"value", 5}, {"website_link", "https://z.example/"}}));
    Settle();
    menu->Action_ShareReferCode();
    EXPECT_TRUE(share->shared[1][0].ends_with("Download App from : https://z.example/"));
}

TEST_F(TitleSupport, SupportMailAndChatAddresses) {
    BuildWithShare();
    menu->Action_Make_Email();
    ASSERT_EQ(share->mails.size(), 1u);
    EXPECT_EQ(share->mails[0],
              (std::vector<std::string>{"Reach US", "Zentaro", "", "support@example.com"}));

    menu->Action_Make_Call();
    EXPECT_TRUE(Device().openedUrls.empty()) << "no number yet: nothing to open";
    EXPECT_EQ(engine.GetToasts().History().back(), "Support chat is not available yet");

    api->Answer(
        "/app_version",
        Envelope(1, "App version",
                 {{"value", 5}, {"number", "+91 98765 43210"}, {"email", "help@zentaro.example"}}));
    Settle();
    // The number loses its spaces for the chat address, +91 98765 43210 becoming +919876543210,
    // while the contact panel shows it as the server sent it.
    menu->Action_Make_Call();
    ASSERT_EQ(Device().openedUrls.size(), 1u);
    EXPECT_EQ(Device().openedUrls[0], "whatsapp://send?phone=+919876543210&text=[hello]");
    menu->Action_Make_Email();
    EXPECT_EQ(share->mails[1][3], "help@zentaro.example");
    menu->Action_Open_ContacUs();
    EXPECT_TRUE(Shown(menu->ContactUSUI));
    EXPECT_EQ(static_cast<engine::Text*>(menu->ContactUSUI->Find("txtContactNo"))->text,
              "+91 98765 43210");
}

TEST(DesktopShare, ClipboardWithToastAndAMailtoAddress) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    platform::DesktopShareLayer layer(engine);
    std::string error;
    EXPECT_TRUE(layer.Share("Join me", " ", "", error));
    EXPECT_EQ(engine.Device().GetClipboardText(), "Join me");
    EXPECT_FALSE(engine.GetToasts().History().empty());
    // A real link is appended to the text after a space. The blank link above added nothing, so
    // the clipboard held just "Join me".
    EXPECT_TRUE(layer.Share("Join me", "https://z.example/", "", error));
    EXPECT_EQ(engine.Device().GetClipboardText(), "Join me https://z.example/");

    EXPECT_TRUE(layer.ComposeMail("Reach US", "Zentaro", "", "help@z.example", error));
    auto& device = static_cast<engine::RecordingDeviceServices&>(engine.Device());
    EXPECT_EQ(device.openedUrls.back(), "mailto:help@z.example?subject=Reach%20US&body=Zentaro");
    // An address that would add headers or recipients is refused, not opened.
    EXPECT_FALSE(layer.ComposeMail("s", "b", "", "a@b.example?cc=x@y.example", error));
    // The count is still 1 from the accepted mail, which shows that the refused one never reached
    // the device.
    EXPECT_EQ(device.openedUrls.size(), 1u);
    EXPECT_FALSE(error.empty());
}
