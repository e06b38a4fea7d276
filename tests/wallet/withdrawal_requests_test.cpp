/*
 * Tests the withdrawal chooser, its panels for the payout methods, and the name and address forms
 * that stand in front of it. Opening the chooser first looks at the profile's flags and shows a
 * form if a detail is missing; the forms lead back to the chooser through a callback. A panel
 * checks its fields on the device, sends a request, and turns the answer into a message, emptied
 * fields and a refresh. Tests fill the fields directly, press the panel's submit button and look
 * at sent to see whether a request went out, so setup traffic has to be cleared or avoided first.
 */
#include "wallet/withdrawal_requests.h"

#include "engine/input_field.h"
#include "engine/text.h"
#include "wallet/update_profile.h"
#include "wallet_fixture.h"

using namespace wallettest;
using wallet::UpdateProfile;
using wallet::WithdrawalRequests;

namespace {

using Names = std::vector<std::string>;

class WithdrawalTest : public WalletFixture {
  protected:
    // The two objects refer to each other, so requests is built first, forms gets a callback that
    // reaches it through this, and requests gets the forms pointer last. That pointer is not
    // owned; forms is declared later and so is destroyed first.
    void Build() {
        requests = std::make_unique<WithdrawalRequests>(*root, Services(), nullptr, nullptr);
        forms =
            std::make_unique<UpdateProfile>(*root, Services(), [this] { requests->ShowChooser(); });
        requests->SetProfileForms(forms.get());
    }
    // The chooser as the player reaches it, then one method's panel.
    void OpenChooser() {
        // Works only with both profile flags true, as FakeProfile starts, since otherwise a form
        // opens in place of the chooser.
        requests->Action_Open_Withdrwal();
        ASSERT_TRUE(requests->WithdrwalUI->Visible());
    }
    void Type(engine::InputField* field, const std::string& text) { field->SetText(text); }
    // The panels use the same button name, so the search has to start at the panel and not at the
    // root.
    engine::Node* SubmitOf(engine::Node* panel) { return panel->Find("btnWithdrawSubmit"); }

    std::unique_ptr<WithdrawalRequests> requests;
    std::unique_ptr<UpdateProfile> forms;
};

TEST_F(WithdrawalTest, MissingNameOrAddressPutsTheirFormInFrontOfTheChooser) {
    // The first two columns are the profile's flags, the rest are the expected panels. With both
    // details missing only the name form shows, because the name comes first.
    struct Case {
        bool name;
        bool address;
        bool nameForm;
        bool addressForm;
        bool chooser;
    } cases[] = {{false, false, true, false, false},
                 {false, true, true, false, false},
                 {true, false, false, true, false},
                 {true, true, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << c.address);
        root->DestroyChildren();
        Build();
        // The screens share this profile object, so setting the flags after Build still decides
        // what the next call shows.
        profile->nameValid = c.name;
        profile->addressValid = c.address;
        requests->Action_Open_Withdrwal();
        EXPECT_EQ(forms->updateNameUI->Visible(), c.nameForm);
        EXPECT_EQ(forms->updateAddressUI->Visible(), c.addressForm);
        EXPECT_EQ(forms->canvas->Visible(), c.nameForm || c.addressForm);
        EXPECT_EQ(requests->WithdrwalUI->Visible(), c.chooser);
    }
}

TEST_F(WithdrawalTest, NameFormLeadsToTheAddressFormOrTheChooser) {
    Build();
    profile->nameValid = false;
    profile->addressValid = false;
    requests->Action_Open_Withdrwal();
    Tap(forms->updateNameUI->Find("btnUpdateName"));
    EXPECT_EQ(forms->messageName->text, "Please enter valid name");
    EXPECT_TRUE(sent.empty());

    forms->inpName->SetText("Ravi Kumar");
    Tap(forms->updateNameUI->Find("btnUpdateName"));
    Tap(forms->updateNameUI->Find("btnUpdateName"));  // while the first waits: nothing more
    // Count includes answered requests too, so 1 means that the second tap sent nothing at all.
    ASSERT_EQ(Count("/profile_update"), 1);
    // session-data is sent first and with developerMode off, unlike in the payout requests, where
    // it is added only in developer mode.
    EXPECT_EQ(Pending("/profile_update")->Names(), (Names{"session-data", "token", "name"}));
    Answer("/profile_update",
           Envelope(1, "Name updated", {{"isNameValid", true}, {"isAddressValid", false}}));
    EXPECT_TRUE(profile->nameValid);
    EXPECT_FALSE(forms->updateNameUI->Visible());
    EXPECT_TRUE(forms->updateAddressUI->Visible());
    EXPECT_EQ(toasts, Names{"Name updated"});
    EXPECT_FALSE(requests->WithdrwalUI->Visible());

    // A refusal keeps the form and the flags.
    forms->HideAddress();
    profile->nameValid = false;
    forms->ShowName();
    Tap(forms->updateNameUI->Find("btnUpdateName"));
    // The refusal claims the address is valid, and the flag is still expected to be false below,
    // so flags are taken only from an accepted answer.
    Answer("/profile_update", Envelope(0, "Please enter your full name",
                                       {{"isNameValid", false}, {"isAddressValid", true}}));
    EXPECT_EQ(forms->messageName->text, "Please enter your full name");
    EXPECT_TRUE(forms->updateNameUI->Visible());
    EXPECT_FALSE(profile->addressValid);

    // With a valid address the chooser follows at once.
    Tap(forms->updateNameUI->Find("btnUpdateName"));
    // The flags arrive as text in mixed case here and have to count as true, or the address form
    // would open instead of the chooser.
    Answer("/profile_update",
           Envelope(1, "Name updated", {{"isNameValid", "True"}, {"isAddressValid", "TRUE"}}));
    EXPECT_FALSE(forms->canvas->Visible());
    EXPECT_TRUE(requests->WithdrwalUI->Visible());
    EXPECT_TRUE(profile->addressValid);
}

TEST_F(WithdrawalTest, AddressFormSendsEveryFieldAndOpensTheChooser) {
    Build();
    profile->addressValid = false;
    requests->Action_Open_Withdrwal();
    Tap(forms->updateAddressUI->Find("btnUpdateAddress"));
    EXPECT_EQ(forms->messageAddress->text, "Please enter your address");
    EXPECT_TRUE(sent.empty());
    // One address line is enough for the device check; the blank fields are still sent, as empty
    // text.
    forms->inpAddressLine_1->SetText("12 MG Road");
    Tap(forms->updateAddressUI->Find("btnUpdateAddress"));
    ASSERT_EQ(Count("/profile_update"), 1);
    const Sent& r = *Pending("/profile_update");
    EXPECT_EQ(r.Names(),
              (Names{"session-data", "token", "address1", "address2", "city", "state", "pincode"}));
    EXPECT_EQ(r.Field("address1"), "12 MG Road");
    EXPECT_EQ(r.Field("city"), "");
    Answer("/profile_update", Envelope(0, "Please enter a 6 digit PIN code",
                                       {{"isNameValid", true}, {"isAddressValid", false}}));
    EXPECT_EQ(forms->messageAddress->text, "Please enter a 6 digit PIN code");
    EXPECT_TRUE(forms->updateAddressUI->Visible());
    Tap(forms->updateAddressUI->Find("btnUpdateAddress"));
    // The chooser opens on success whatever the flags say.
    Answer("/profile_update",
           Envelope(1, "Address updated", {{"isNameValid", true}, {"isAddressValid", false}}));
    // The answer said the address is not valid, yet the chooser opens, while the name form goes by
    // the address flag to choose where to go next.
    EXPECT_EQ(forms->messageAddress->text, "Address updated");
    EXPECT_FALSE(forms->canvas->Visible());
    EXPECT_TRUE(requests->WithdrwalUI->Visible());
    EXPECT_EQ(toasts, Names{"Address updated"});
}

TEST_F(WithdrawalTest, DeviceChecksStopTheRequest) {
    struct Case {
        const char* name;
        float winnings;
        // Opens and fills one panel and returns it, so that the loop can find its submit button. A
        // case leaves out or spoils a single thing, so the message can be traced to one check.
        std::function<engine::Node*(WithdrawalRequests&)> fill;
        const char* message;
    } cases[] = {
        {"bank without IFSC", 120,
         [](WithdrawalRequests& w) {
             // This call asks the server for saved details first, so the loop has to answer it
             // before it fills the fields.
             w.Action_Open_Bank_With();
             return w.WithdrwalBankUI;
         },
         "Please fill all the details"},
        {"paytm without amount", 120,
         [](WithdrawalRequests& w) {
             w.Action_Open_Paytm_With();
             return w.WithdrwalPaytmUI;
         },
         "Please fill all the details"},
        {"upi without address", 120,
         [](WithdrawalRequests& w) {
             // The panel is switched on directly, which avoids the request for saved details that
             // the chooser's button would send.
             w.WithdrwalUpiUI->SetActive(true);
             w.inpUpiamount->SetText("60");
             return w.WithdrwalUpiUI;
         },
         "Please fill all the details"},
        {"phonepe without amount", 120,
         [](WithdrawalRequests& w) {
             w.Action_Open_Phonepay_With();
             w.inpphonepayMob->SetText("9876543210");
             return w.WithdrwalPhonepayUI;
         },
         "Please fill all the details"},
        {"phonepe without mobile or upi", 120,
         [](WithdrawalRequests& w) {
             w.Action_Open_Phonepay_With();
             w.inpphonepayamount->SetText("60");
             return w.WithdrwalPhonepayUI;
         },
         "Either Mobile No or UPI ID Required"},
        {"phonepe above the winnings", 120,
         [](WithdrawalRequests& w) {
             w.Action_Open_Phonepay_With();
             w.inpphonepayamount->SetText("121");
             w.inpphonepayMob->SetText("9876543210");
             return w.WithdrwalPhonepayUI;
         },
         "Withdrawal amount must be greater than 50 and not more than win amount."},
        {"google pay with winnings below 50", 40,
         [](WithdrawalRequests& w) {
             w.Action_Open_GooglePay_With();
             // 40 is within the winnings but under the minimum of 50, so no amount can pass with
             // these winnings.
             w.inpGooglepayamount->SetText("40");
             w.inpGooglepayUPI->SetText("ravi@upi");
             return w.WithdrwalGooglepayUI;
         },
         "Withdrawal amount must be greater than 50 and not more than win amount."},
        {"google pay below 50", 120,
         [](WithdrawalRequests& w) {
             w.Action_Open_GooglePay_With();
             w.inpGooglepayamount->SetText("49");
             w.inpGooglepayUPI->SetText("ravi@upi");
             return w.WithdrwalGooglepayUI;
         },
         "Withdrawal amount must be greater than 50 and not more than win amount."},
        {"google pay not a whole number", 120,
         [](WithdrawalRequests& w) {
             w.Action_Open_GooglePay_With();
             // 50.5 lies between 50 and 120, so it can fail only for not being whole.
             w.inpGooglepayamount->SetText("50.5");
             w.inpGooglepayUPI->SetText("ravi@upi");
             return w.WithdrwalGooglepayUI;
         },
         "Withdrawal amount must be greater than 50 and not more than win amount."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->DestroyChildren();
        sent.clear();
        Build();
        profile->winAmount = c.winnings;
        OpenChooser();
        engine::Node* panel = c.fill(*requests);
        // The answer leaves the server's message in the bank label, and the check's own message
        // must replace it. Only the IFSC field stays empty.
        if (std::string(c.name) == "bank without IFSC") {
            Answer("/last-payout-details", Envelope(0, "No previous payout details found"));
            requests->inpacconntno->SetText("123456789012");
            requests->inpbankamount->SetText("60");
        }
        // Drops the request for saved details, so that sent shows only what the submit button
        // does.
        sent.clear();
        Tap(SubmitOf(panel));
        EXPECT_TRUE(sent.empty());
        EXPECT_FALSE(hudShown);
        std::string info;
        // The five labels are joined, so the comparison also proves that the other four are empty.
        for (auto* t : {requests->txtWithrawaBankInfo, requests->txtWithrawaPaytmInfo,
                        requests->txtWithrawaUpiInfo, requests->txtWithdrealPhonepayInfo,
                        requests->txtWithdrealGooglepayInfo}) {
            info += t->text;
        }
        EXPECT_EQ(info, c.message);
    }
}

TEST_F(WithdrawalTest, EachMethodSendsItsFieldsInOrder) {
    struct Case {
        const char* name;
        // In developer mode session-data joins the request: last for Paytm, but before the mobile
        // number for PhonePe, where the optional fields come at the end.
        bool dev;
        std::function<engine::Node*(WithdrawalRequests&)> fill;
        const char* path;
        Names fields;
    } cases[] = {
        {"paytm", true,
         [](WithdrawalRequests& w) {
             w.Action_Open_Paytm_With();
             w.inppaytmamount->SetText("60");
             return w.WithdrwalPaytmUI;
         },
         "/payout_request", Names{"token", "amount", "payout_type", "phone_no", "session-data"}},
        {"upi", false,
         [](WithdrawalRequests& w) {
             w.WithdrwalUpiUI->SetActive(true);
             w.inpUpiid->SetText("ravi@upi");
             w.inpUpiamount->SetText("60");
             return w.WithdrwalUpiUI;
         },
         "/payout_request", Names{"token", "payout_type", "vpa", "amount"}},
        {"bank", false,
         [](WithdrawalRequests& w) {
             w.WithdrwalBankUI->SetActive(true);
             w.inpacconntno->SetText("123456789012");
             w.inpifsccode->SetText("HDFC0001234");
             w.inpbankamount->SetText("60");
             return w.WithdrwalBankUI;
         },
         "/payout_request", Names{"token", "payout_type", "account_no", "ifsc_code", "amount"}},
        // Winnings 120: exactly 50 passes, with only the mobile number.
        {"phonepe, mobile only", true,
         [](WithdrawalRequests& w) {
             w.Action_Open_Phonepay_With();
             w.inpphonepayamount->SetText("50");
             // With no UPI address typed, upi_id is left out of the request instead of being sent
             // empty.
             w.inpphonepayMob->SetText("9876543210");
             return w.WithdrwalPhonepayUI;
         },
         "/withdrawal_request",
         Names{"token", "amount", "payment_type", "session-data", "mobile_no"}},
        // The whole winnings pass too, with both ways given.
        {"google pay, both", false,
         [](WithdrawalRequests& w) {
             w.Action_Open_GooglePay_With();
             w.inpGooglepayamount->SetText("120");
             w.inpGooglepayMob->SetText("9876543210");
             w.inpGooglepayUPI->SetText("ravi@upi");
             return w.WithdrwalGooglepayUI;
         },
         "/withdrawal_request", Names{"token", "amount", "payment_type", "mobile_no", "upi_id"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->DestroyChildren();
        sent.clear();
        developerMode = c.dev;
        Build();
        OpenChooser();
        Tap(SubmitOf(c.fill(*requests)));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, c.path);
        EXPECT_EQ(sent[0].Names(), c.fields);
        EXPECT_TRUE(hudShown);
        EXPECT_EQ(hudMessage, "Loading...");
    }
    EXPECT_EQ(sent[0].Field("payment_type"), "google_pay");
    EXPECT_EQ(sent[0].Field("upi_id"), "ravi@upi");
}

TEST_F(WithdrawalTest, OutcomesResetsAndRefresh) {
    Build();
    OpenChooser();
    requests->Action_Open_Paytm_With();
    EXPECT_EQ(requests->inppaytmmonum->Value(), "9876543210");
    // Typed over the number filled in from the profile, so that the reset to 9876543210 after
    // success can be told from a field that was never touched.
    requests->inppaytmmonum->SetText("9000000001");
    requests->inppaytmamount->SetText("75");
    Tap(SubmitOf(requests->WithdrwalPaytmUI));
    Answer("/payout_request", Envelope(0, "Insufficient winning balance"));
    EXPECT_EQ(requests->txtWithrawaPaytmInfo->text, "Insufficient winning balance");
    EXPECT_EQ(requests->inppaytmamount->Value(), "75") << "what the player typed stays";
    EXPECT_FALSE(hudShown);
    EXPECT_EQ(refreshes, 0);

    Tap(SubmitOf(requests->WithdrwalPaytmUI));
    // No word from the server: the indicator stays for its watchdog, nothing is said.
    Answer("/payout_request", std::string());
    EXPECT_TRUE(hudShown);
    EXPECT_EQ(requests->txtWithrawaPaytmInfo->text, "Insufficient winning balance");

    // The lost answer also ended the wait, so this press is accepted although the indicator is
    // still on.
    Tap(SubmitOf(requests->WithdrwalPaytmUI));
    Answer("/payout_request", Envelope(1, "Withdrawal request placed successfully."));
    EXPECT_EQ(requests->txtWithrawaPaytmInfo->text, "Withdrawal request placed successfully.");
    EXPECT_EQ(requests->inppaytmmonum->Value(), "9876543210");
    EXPECT_EQ(requests->inppaytmamount->Value(), "");
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(hudShown);

    // Google Pay keeps the mobile and UPI fields, UPI keeps its address, the bank empties all.
    requests->Action_Open_GooglePay_With();
    requests->inpGooglepayamount->SetText("60");
    requests->inpGooglepayMob->SetText("9876543210");
    Tap(SubmitOf(requests->WithdrwalGooglepayUI));
    Answer("/withdrawal_request", Envelope(1, "ok"));
    EXPECT_EQ(requests->inpGooglepayamount->Value(), "");
    EXPECT_EQ(requests->inpGooglepayMob->Value(), "9876543210");
    requests->WithdrwalUpiUI->SetActive(true);
    requests->inpUpiid->SetText("ravi@upi");
    requests->inpUpiamount->SetText("60");
    Tap(SubmitOf(requests->WithdrwalUpiUI));
    // This envelope has no data and gives its status as the text "1", which still counts as
    // success. The label then shows a fixed sentence, not the "ok" from the answer.
    Answer("/payout_request", nlohmann::json{{"status", "1"}, {"message", "ok"}});
    EXPECT_EQ(requests->inpUpiid->Value(), "ravi@upi");
    EXPECT_EQ(requests->inpUpiamount->Value(), "");
    EXPECT_EQ(requests->txtWithrawaUpiInfo->text, "Withdrawal request placed successfully.");
    EXPECT_EQ(refreshes, 3);
    // The second tap of a double tap, landing after a quick answer, asks for no second payout.
    Tap(SubmitOf(requests->WithdrwalUpiUI));
    EXPECT_EQ(requests->txtWithrawaUpiInfo->text, "Please fill all the details");
    // Three Paytm requests and one UPI request; the last tap failed on the emptied amount and
    // added none.
    EXPECT_EQ(Count("/payout_request"), 4);
}

TEST_F(WithdrawalTest, ASecondPressWhileARequestWaitsSendsNothing) {
    Build();
    OpenChooser();
    requests->Action_Open_Paytm_With();
    requests->inppaytmamount->SetText("60");
    engine::Node* submit = SubmitOf(requests->WithdrwalPaytmUI);
    // Uses the input directly because the fixture's Tap runs the clock after a press, and these
    // two must fall in one frame.
    ASSERT_TRUE(engine.GetInput().Tap(*submit));
    ASSERT_TRUE(engine.GetInput().Tap(*submit));  // same frame
    engine.RunFor(0.1);
    Tap(submit);
    // Another method while the first waits is a second payout too.
    requests->Action_Open_Phonepay_With();
    requests->inpphonepayamount->SetText("60");
    requests->inpphonepayMob->SetText("9876543210");
    Tap(SubmitOf(requests->WithdrwalPhonepayUI));
    // The guard covers the panels together: of three presses on Paytm and one on PhonePe, just the
    // first sent a request.
    EXPECT_EQ(sent.size(), 1u);
    Answer("/payout_request", Envelope(1, "ok"));
    // Success emptied the amount, so without this the press would stop at the field check and say
    // nothing about the guard.
    requests->inppaytmamount->SetText("60");
    Tap(submit);
    EXPECT_EQ(Count("/payout_request"), 2) << "once answered, the next press sends again";
}

TEST_F(WithdrawalTest, SavedBankAndUpiDetails) {
    Build();
    OpenChooser();
    Tap(requests->WithdrwalUI->Find("btnBank"));
    EXPECT_TRUE(hudShown);
    // The panel stays closed until the saved details arrive, so that it opens already filled.
    EXPECT_FALSE(requests->WithdrwalBankUI->Active());
    EXPECT_EQ(Pending("/last-payout-details")->Field("payout_type"), "IMPS");
    Answer("/last-payout-details",
           Envelope(1, "Last payout details",
                    {{"bankAccount", "0012345678901"}, {"ifsc", "hdfc0001234"}}));
    EXPECT_TRUE(requests->WithdrwalBankUI->Visible());
    // The account number is handled as text; as a number it would lose its leading zeros.
    EXPECT_EQ(requests->inpacconntno->Value(), "0012345678901");
    EXPECT_EQ(requests->inpifsccode->Value(), "hdfc0001234");
    EXPECT_EQ(requests->txtWithrawaBankInfo->text, "");
    EXPECT_FALSE(hudShown);
    requests->Action_Close_Bank_With();

    // Unreadable: the panel stays shut and the indicator waits for its watchdog.
    Tap(requests->WithdrwalUI->Find("btnBank"));
    Answer("/last-payout-details", std::string("<html>"));
    EXPECT_FALSE(requests->WithdrwalBankUI->Active());
    EXPECT_TRUE(hudShown);

    // No earlier UPI payout: the server's message, empty fields, and no indicator at all.
    hudShown = false;
    Tap(requests->WithdrwalUI->Find("btnUpi"));
    EXPECT_FALSE(hudShown);
    EXPECT_EQ(Pending("/last-payout-details")->Field("payout_type"), "UPI");
    Answer("/last-payout-details", Envelope(0, "No previous payout details found"));
    // A status of 0 still opens the panel, because a player without an earlier payout has to enter
    // an address.
    EXPECT_TRUE(requests->WithdrwalUpiUI->Visible());
    EXPECT_EQ(requests->txtWithrawaUpiInfo->text, "No previous payout details found");
    EXPECT_EQ(requests->inpUpiid->Value(), "");
    requests->Action_Close_UPI_With();
    Tap(requests->WithdrwalUI->Find("btnUpi"));
    Answer("/last-payout-details", Envelope(1, "Last payout details", {{"vpa", "ravi@okhdfc"}}));
    EXPECT_EQ(requests->inpUpiid->Value(), "ravi@okhdfc");
    // The earlier message is gone: a successful answer fills the field and clears the label rather
    // than showing its text.
    EXPECT_EQ(requests->txtWithrawaUpiInfo->text, "");
}

}  // namespace
