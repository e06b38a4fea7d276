/*
 * Checks the payment screen's use of a web view: which calls it makes and in what order, and how
 * the page's messages end a payment. Build gives the controller a factory that returns a
 * FakeWebView and keeps a plain pointer to each one, so a test can open a page, send it messages
 * through the stored handler and then read the recorded calls and the refresh count.
 */
#include "wallet/paytm_controller.h"

#include "wallet_fixture.h"

using namespace wallettest;
using wallet::PaytmController;

namespace {

// Records what the controller asks of the web view and lets the test send it messages.
class FakeWebView final : public platform::WebView {
  public:
    void SetShowSpinnerWhileLoading(bool show) override {
        calls.push_back(show ? "spinner on" : "spinner off");
    }
    void SetFrame(engine::Rect frame) override {
        calls.push_back("frame " + std::to_string(static_cast<int>(frame.w)) + "x" +
                        std::to_string(static_cast<int>(frame.h)));
    }
    void Load(const std::string& url) override { calls.push_back("load " + url); }
    void SetShowToolbar(bool show, bool animated) override {
        calls.push_back(std::string("toolbar ") + (show ? "on" : "off") +
                        (animated ? " animated" : ""));
    }
    // The handlers are only stored and add nothing to calls; a test plays the page's part by
    // calling them.
    void OnMessage(MessageHandler handler) override { message = std::move(handler); }
    void OnKey(KeyHandler handler) override { key = std::move(handler); }
    void Show() override {
        showing = true;
        calls.push_back("show");
    }
    void Hide() override {
        showing = false;
        calls.push_back("hide");
    }
    void CleanCache() override { calls.push_back("clean cache"); }
    bool Showing() const override { return showing; }

    std::vector<std::string> calls;
    MessageHandler message;
    KeyHandler key;
    bool showing = false;
};

class PaytmTest : public WalletFixture {
  protected:
    void Build() {
        auto services = Services();
        services.apiUrl = "http://127.0.0.1:8080/";
        services.makeWebView = [this] {
            auto view = std::make_unique<FakeWebView>();
            // Ownership leaves with the return value, so this pointer is valid only while the
            // controller keeps the view. The test with two openings needs the first view kept
            // after the second has opened.
            views.push_back(view.get());
            return view;
        };
        paytm = std::make_unique<PaytmController>(*root, services);
    }
    std::vector<FakeWebView*> views;
    std::unique_ptr<PaytmController> paytm;
};

TEST_F(PaytmTest, OpensThePaymentPageFullScreenAndEveryOutcomeRefreshes) {
    Build();
    paytm->Action_AddWallete_Open();
    TapAction(*paytm->WalletAddUI, "Action_OpenPaytm");
    ASSERT_EQ(views.size(), 1u);
    FakeWebView& view = *views[0];
    EXPECT_EQ(paytm->webView, &view);
    // The base address ends in a slash and the path begins with one, so both appear, followed by
    // the profile's user id 100042.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"spinner on", "frame 1080x1920",
                                                    "load http://127.0.0.1:8080//testtxn/100042",
                                                    "toolbar on", "show"}));
    // Anything but the three outcomes, letter case included, leaves the page open.
    for (const char* other : {"Cancel", "SUCESS", "success", "", "sucess/", "done"}) {
        view.message(other);
    }
    EXPECT_TRUE(view.showing);
    EXPECT_EQ(refreshes, 0);
    view.key(4);
    EXPECT_TRUE(view.showing);
    view.calls.clear();
    view.message("cancel");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"clean cache", "hide", "toolbar on"}));
    EXPECT_EQ(refreshes, 1) << "a cancelled payment refreshes exactly as a paid one";
    for (const char* outcome : {"sucess", "failed"}) {
        // The earlier outcome closed its view, so each round opens a new one and the message must
        // go to the last of views. One refresh before the loop and two in it make 3.
        TapAction(*paytm->WalletAddUI, "Action_OpenPaytm");
        views.back()->message(outcome);
    }
    EXPECT_EQ(refreshes, 3);
}

TEST_F(PaytmTest, EachOpeningMakesANewWebViewAndTheLastOneIsKept) {
    Build();
    paytm->Action_OpenPaytm();
    paytm->Action_OpenPaytm();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(paytm->webView, views[1]);
    EXPECT_TRUE(views[0]->showing);
    views[1]->message("sucess");
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(views[1]->showing);
    // The first view is still there and still ends its own payment.
    views[0]->message("failed");
    EXPECT_EQ(refreshes, 2);
    paytm->Action_Open_WebView("http://127.0.0.1:8080/offers");
    // Index 2 is the load, after the spinner and frame calls, and the address is passed through
    // unchanged.
    EXPECT_EQ(views[2]->calls[2], "load http://127.0.0.1:8080/offers");
    views[2]->message("sucess");
    EXPECT_EQ(refreshes, 3);
}

TEST_F(PaytmTest, WithoutAWebViewNothingOpens) {
    auto services = Services();
    // The fixture's services set no makeWebView, so the function is empty and calling it would
    // throw.
    paytm = std::make_unique<PaytmController>(*root, services);
    paytm->Action_OpenPaytm();
    EXPECT_EQ(paytm->webView, nullptr);
    EXPECT_EQ(refreshes, 0);
}

}  // namespace
