/*
 * Pins which push id a login carries: the stored one if there is one, else the one the push
 * service gives, which is then stored.
 */
#include "platform/push_manager.h"
#include "title_fixture.h"

using namespace titletest;
using account::GameDefaults;

namespace {

class FixedIdPush final : public platform::PushService {
  public:
    void Start(const std::string&, Handlers) override {}
    void SendTag(const std::string&, const std::string&) override {}
    bool Subscribed() const override { return true; }
    std::string UserId() const override { return "push-7"; }
    void ClearNotifications() override {}
};

class TitlePushId : public TitleFixture {
  protected:
    // Reads the oldest unanswered login, so an earlier one must be answered before the next call,
    // or its id would be returned again.
    std::optional<std::string> LoginSends() {
        menu->Action_LoginOpen();
        menu->inploginPhone->SetText("9876543210");
        menu->inploginpass->SetText("secret12");
        menu->Action_Login();
        SentRequest* login = api->Pending("/login");
        return login != nullptr ? login->Field("onesignal_id") : std::nullopt;
    }
};

}  // namespace

TEST_F(TitlePushId, SignInSendsTheStoredIdElseThePushServicesAndStoresIt) {
    platform::PushManager::Create(engine, std::make_unique<FixedIdPush>(), "app", nullptr);
    Build();
    EXPECT_EQ(LoginSends(), "push-7");
    EXPECT_EQ(GameDefaults::PUSHID(), "push-7");

    GameDefaults::SetPUSHID("stored-1");
    // A refusal closes the first request and leaves the menu signed out, ready for the second
    // login.
    api->Answer("/login", Envelope(0, "Invalid mobile no. or password"));
    Settle();
    EXPECT_EQ(LoginSends(), "stored-1");
}
