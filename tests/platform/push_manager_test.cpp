/*
 * Tests the path of a push notice from the service to the player. PushManager is driven through a
 * fake service whose stored handlers the tests call in place of the network; its fixture gives
 * each test a fresh engine that has no manager yet. The remaining tests take the other steps one
 * at a time: reading a notice out of a socket message, preparing its text for the desktop, and
 * showing it inside the game until it is tapped or times out.
 */
#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/notice_presenters.h"
#include "platform/push_manager.h"
#include "platform/socket_push_service.h"

namespace {

using platform::PushManager;
using platform::PushNotification;

class FakePush final : public platform::PushService {
  public:
    explicit FakePush(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    // Lets a test see that a refused service was really destroyed, through a flag that outlives
    // the object.
    ~FakePush() override {
        if (destroyed_) {
            *destroyed_ = true;
        }
    }
    void Start(const std::string& appId, Handlers h) override {
        startedWith = appId;
        // Kept so that a test can act as the service and call received or opened itself.
        handlers = std::move(h);
        calls.push_back("start");
    }
    void SendTag(const std::string& key, const std::string& value) override {
        calls.push_back("tag " + key + "=" + value);
    }
    bool Subscribed() const override { return true; }
    std::string UserId() const override { return userId; }
    void ClearNotifications() override { calls.push_back("clear"); }

    std::string startedWith;
    Handlers handlers;
    std::vector<std::string> calls;
    std::string userId = "push-42";

  private:
    bool* destroyed_;
};

class Push : public ::testing::Test {
  protected:
    Push() : engine(clock) {}
    PushManager& Make() {
        auto service = std::make_unique<FakePush>();
        // Taken before the move, since the pointer is empty afterwards. Make is for one call per
        // test: a second Create destroys the service it is given, and fake would then dangle.
        fake = service.get();
        return PushManager::Create(engine, std::move(service), "app-id",
                                   [this](const std::string& id) { stored.push_back(id); });
    }
    PushNotification RoomNotice(std::optional<std::string> action, const std::string& method) {
        return {"Asha wants to join",
                "notification",
                std::move(action),
                nlohmann::json{{"method", method}, {"room", "123456"}},
                {}};
    }
    engine::VirtualClock clock;
    engine::Engine engine;
    FakePush* fake = nullptr;
    std::vector<std::string> stored;
};

}  // namespace

TEST_F(Push, StartRunsTheSdkStepsAndStoresThePushId) {
    PushManager& push = Make();
    push.Start();
    EXPECT_EQ(fake->startedWith, "app-id");
    // The order is checked too: the tag is sent and old notices are cleared after the service has
    // been started.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"start", "tag data=data", "clear"}));
    EXPECT_EQ(stored, std::vector<std::string>{"push-42"});
    EXPECT_EQ(push.GetPushID(), "push-42");

    // A second manager (the scene loaded again) is destroyed at once; the first keeps running.
    bool secondGone = false;
    PushManager& again =
        PushManager::Create(engine, std::make_unique<FakePush>(&secondGone), "other", nullptr);
    EXPECT_EQ(&again, &push);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(PushManager::Instance(engine), &push);
}

TEST_F(Push, OnlyTheAllowOrDenyOfARoomJoinNoticeShowsTheRoom) {
    Make().Start();
    // A toast needs both an allow or deny action and the method join exactly; joinrequest shows
    // that a matching beginning is not enough. The last two notices have the right action but no
    // usable data, and opening them must show nothing.
    struct Case {
        const char* name;
        PushNotification notice;
        bool toast;
    } cases[] = {
        {"allow", RoomNotice("allow", "join"), true},
        {"deny", RoomNotice("deny", "join"), true},
        {"body tapped", RoomNotice(std::nullopt, "join"), false},
        {"other button", RoomNotice("later", "join"), false},
        {"join request", RoomNotice("allow", "joinrequest"), false},
        {"no data", {"hi", "notification", "allow", std::nullopt, {}}, false},
        {"data not an object", {"hi", "notification", "allow", nlohmann::json("x"), {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The history grows from case to case, so each one is measured against the length just
        // before it.
        size_t before = engine.GetToasts().History().size();
        fake->handlers.received(c.notice);
        EXPECT_EQ(engine.GetToasts().History().size(), before) << "receiving only logs";
        fake->handlers.opened(c.notice);
        if (c.toast) {
            ASSERT_EQ(engine.GetToasts().History().size(), before + 1);
            EXPECT_EQ(engine.GetToasts().History().back(), "123456");
        } else {
            EXPECT_EQ(engine.GetToasts().History().size(), before);
        }
    }
}

TEST(SocketPushNotice, ReadsTheNoticeAndDropsWhatIsNotOne) {
    // Of the five buttons, allow and deny are kept, the one without an id is skipped without
    // taking a place, a becomes the third and b is over the limit.
    auto notice = platform::SocketPushService::ReadNotice(
        nlohmann::json::array({{{"body", "Join?"},
                                {"additional_data", {{"method", "join"}, {"room", "1"}}},
                                {"buttons",
                                 {{{"id", "allow"}, {"text", "Allow"}},
                                  {{"id", "deny"}},
                                  {{"text", "no id"}},
                                  {{"id", "a"}},
                                  {{"id", "b"}}}}}}));
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->body, "Join?");
    // The message names no display type, so this is the default.
    EXPECT_EQ(notice->displayType, "notification");
    EXPECT_EQ((*notice->additionalData)["room"], "1");
    ASSERT_EQ(notice->buttons.size(), 3u) << "at most three buttons, each with an id";
    EXPECT_EQ(notice->buttons[0], (std::pair<std::string, std::string>{"allow", "Allow"}));
    // Without a text the id serves as the label.
    EXPECT_EQ(notice->buttons[1], (std::pair<std::string, std::string>{"deny", "deny"}));
    for (const auto& bad : {nlohmann::json::array(), nlohmann::json::array({"text"}),
                            nlohmann::json::array({{{"body", 5}}}), nlohmann::json()}) {
        EXPECT_FALSE(platform::SocketPushService::ReadNotice(bad).has_value()) << bad.dump();
    }
}

TEST(DesktopNoticeBody, ShownAsSentWhereTheServiceReadsMarkup) {
    // Holds all five characters that XML reserves. Escaped for a service that reads markup, the
    // link appears as plain text, and the ampersands that escaping adds are not escaped again.
    const std::string sent = R"(Tom & "Jerry" <a href='https://x.example'>win</a>)";
    EXPECT_EQ(
        platform::NotificationBodyText(sent, true),
        "Tom &amp; &quot;Jerry&quot; &lt;a href=&apos;https://x.example&apos;&gt;win&lt;/a&gt;");
    EXPECT_EQ(platform::NotificationBodyText(sent, false), sent);
}

TEST(InGameNotice, ActionsBodyTapAndTimeout) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    platform::InGameNoticePresenter presenter(engine);
    std::vector<std::optional<std::string>> opened;
    auto record = [&](std::optional<std::string> action) { opened.push_back(std::move(action)); };
    PushNotification notice{"Asha wants to join",
                            "notification",
                            std::nullopt,
                            nlohmann::json::object(),
                            {{"allow", "Allow"}, {"deny", "Deny"}}};

    // Frames here are bounded: a free frame would jump straight to the notice's timeout.
    const double frame = 1.0 / 60;
    presenter.Show(notice, record);
    engine.Frame(engine.Now() + frame);
    engine::Node* shown = engine.OverlayLayer().Find("PushNotice");
    ASSERT_NE(shown, nullptr);
    // A button's node is named by the prefix plus the button's id, here allow.
    ASSERT_TRUE(engine.GetInput().Tap(*shown->Find("btnPushAction_allow")));
    engine.Frame(engine.Now() + frame);
    EXPECT_EQ(opened, (std::vector<std::optional<std::string>>{"allow"}));
    EXPECT_EQ(engine.OverlayLayer().Find("PushNotice"), nullptr);

    presenter.Show(notice, record);
    engine.Frame(engine.Now() + frame);
    // Taps the notice itself and not a button, so the opening carries no action.
    ASSERT_TRUE(engine.GetInput().Tap(*engine.OverlayLayer().Find("PushNotice")));
    engine.Frame(engine.Now() + frame);
    EXPECT_EQ(opened.back(), std::nullopt);

    presenter.Show(notice, record);
    engine.RunFor(platform::InGameNoticePresenter::kShowSeconds + 0.5);
    EXPECT_EQ(engine.OverlayLayer().Find("PushNotice"), nullptr) << "gone by itself";
    // Both entries come from the two taps above; the timeout adds none.
    EXPECT_EQ(opened.size(), 2u) << "and nothing opened";
}
