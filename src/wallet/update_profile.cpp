/*
 * Puts two forms, full name and address, on one shaded overlay and posts either of them to the
 * same server path. A press on SAVE goes through a click handler, which refuses empty input, and
 * then into a coroutine owned by `tasks_` that sends the fields and acts on the answer. An
 * accepted name leads to the address form or straight to the chooser callback; an accepted address
 * leads to the chooser callback. Both coroutines share `waiting_`, so a request from one form also
 * holds back the other.
 */
#include "wallet/update_profile.h"

#include <spdlog/spdlog.h>

#include "engine/button.h"
#include "engine/input_field.h"
#include "engine/text.h"
#include "ui/menu_style.h"

namespace wallet {

using namespace ui::style;

// Points at the most recently constructed object until that object is destroyed, and is null
// before the first one exists.
UpdateProfile* UpdateProfile::Instance = nullptr;

namespace {

constexpr float kRow = kFieldHeight + kGap;

// Centres the card vertically by leaving half of the unused height above it.
engine::Node* Form(engine::Node& canvas, const std::string& name, const std::string& title,
                   float height) {
    auto* card = MakeCard(canvas, name, (kHeight - height) / 2, height);
    MakeText(*card, name + "Title", title, {0, 30, card->Size().x, 80}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    return card;
}

engine::Text* FormMessage(engine::Node& card, const std::string& name, float y) {
    auto* text = MakeText(card, name, "", {40, y, card.Size().x - 80, 70}, kInfoFont, kError);
    return text;
}

}  // namespace

// The layout is built before `Instance` is set, so code that reaches the object through `Instance`
// finds the widget pointers filled in.
UpdateProfile::UpdateProfile(engine::Node& root, WalletServices services,
                             std::function<void()> showChooser)
    : services_(std::move(services)), showChooser_(std::move(showChooser)) {
    BuildLayout(root);
    Instance = this;
}

// The coroutines use members of this object, so they are stopped before those members go away.
// `Instance` is cleared only if it still points here: if a second object was built meanwhile,
// destroying the first leaves the second registered.
UpdateProfile::~UpdateProfile() {
    tasks_.StopAll();
    if (Instance == this) {
        Instance = nullptr;
    }
}

void UpdateProfile::BuildLayout(engine::Node& root) {
    canvas = root.Add<engine::Node>("UpdateProfileCanvas");
    canvas->SetRect({0, 0, kWidth, kHeight});
    canvas->SetColor(kShade);
    canvas->blocksPointer = true;

    updateNameUI = Form(*canvas, "updateNameUI", "Your full name", 640);
    // Both cards take their width from MakeCard, so the address form below reuses `w`. The two
    // buttons share a row with margins of 40 and a gap of 20: for a width of 1000 each is 450
    // wide, spanning 40 to 490 and 510 to 960.
    float w = updateNameUI->Size().x;
    MakeText(*updateNameUI, "txtNameHint", "Payouts are made only to the name on your account.",
             {40, 110, w - 80, 60}, kInfoFont, kMutedInk);
    inpName = MakeInput(*updateNameUI, "inpName", "Full name", 200,
                        engine::InputField::Content::Standard, 40, w - 80);
    messageName = FormMessage(*updateNameUI, "messageName", 330);
    MakeButton(*updateNameUI, "btnUpdateName", "SAVE", "OnUpdateNameButtonClick",
               {40, 420, (w - 100) / 2, kButtonHeight})
        ->onClick = [this] { OnUpdateNameButtonClick(); };
    MakeButton(*updateNameUI, "btnCloseName", "CLOSE", "OnCloseNameButtonClick",
               {60 + (w - 100) / 2, 420, (w - 100) / 2, kButtonHeight}, ButtonKind::Danger)
        ->onClick = [this] { OnCloseNameButtonClick(); };
    updateNameUI->SetActive(false);

    updateAddressUI = Form(*canvas, "updateAddressUI", "Your address", 1160);
    // `y` moves down one row inside each call from the second field on, so the order of these
    // statements is the order on screen. After five fields the message stands at 130 + 5 * kRow,
    // with the buttons 90 below it.
    float y = 130;
    inpAddressLine_1 = MakeInput(*updateAddressUI, "inpAddressLine_1", "Address line 1", y,
                                 engine::InputField::Content::Standard, 40, w - 80);
    inpAddressLine_2 = MakeInput(*updateAddressUI, "inpAddressLine_2", "Address line 2", y += kRow,
                                 engine::InputField::Content::Standard, 40, w - 80);
    inpCity = MakeInput(*updateAddressUI, "inpCity", "City", y += kRow,
                        engine::InputField::Content::Standard, 40, w - 80);
    inpState = MakeInput(*updateAddressUI, "inpState", "State", y += kRow,
                         engine::InputField::Content::Standard, 40, w - 80);
    inpPincode = MakeInput(*updateAddressUI, "inpPincode", "PIN code", y += kRow,
                           engine::InputField::Content::Number, 40, w - 80);
    // An Indian PIN code has six digits.
    inpPincode->characterLimit = 6;
    messageAddress = FormMessage(*updateAddressUI, "messageAddress", y += kRow);
    MakeButton(*updateAddressUI, "btnUpdateAddress", "SAVE", "OnUpdateAddressButtonClick",
               {40, y + 90, (w - 100) / 2, kButtonHeight})
        ->onClick = [this] { OnUpdateAddressButtonClick(); };
    MakeButton(*updateAddressUI, "btnCloseAddress", "CLOSE", "OnCloseAddressButtonClick",
               {60 + (w - 100) / 2, y + 90, (w - 100) / 2, kButtonHeight}, ButtonKind::Danger)
        ->onClick = [this] { OnCloseAddressButtonClick(); };
    updateAddressUI->SetActive(false);
    canvas->SetActive(false);
}

void UpdateProfile::ShowName() {
    canvas->SetActive(true);
    updateNameUI->SetActive(true);
}

// Switches off the form as well as the overlay; otherwise the form would reappear with the overlay
// the next time the other one is shown.
void UpdateProfile::HideName() {
    canvas->SetActive(false);
    updateNameUI->SetActive(false);
}

// Reached both directly and from an accepted name, when the name form is still up on the same
// overlay, so that form is hidden first.
void UpdateProfile::ShowAddress() {
    updateNameUI->SetActive(false);
    canvas->SetActive(true);
    updateAddressUI->SetActive(true);
}

void UpdateProfile::HideAddress() {
    canvas->SetActive(false);
    updateAddressUI->SetActive(false);
}

// Only an empty name is stopped here; any other judgement comes from the server's answer.
// `waiting_` is tested first, so a press during a request leaves the message as it is.
void UpdateProfile::OnUpdateNameButtonClick() {
    services_.Tap();
    if (waiting_) {
        return;
    }
    if (inpName->Value().empty()) {
        messageName->text = "Please enter valid name";
        return;
    }
    tasks_.Start(UpdateNameProcess());
}

// Only the first line is required on the device. The second line, city, state and PIN code are
// sent as they stand, even when empty.
void UpdateProfile::OnUpdateAddressButtonClick() {
    services_.Tap();
    if (waiting_) {
        return;
    }
    if (inpAddressLine_1->Value().empty()) {
        messageAddress->text = "Please enter your address";
        return;
    }
    tasks_.Start(UpdateAddressProcess());
}

// Closing hides the form but does not stop a request already sent: its answer is still handled
// when it arrives.
void UpdateProfile::OnCloseNameButtonClick() {
    services_.Tap();
    HideName();
}

void UpdateProfile::OnCloseAddressButtonClick() {
    services_.Tap();
    HideAddress();
}

// A flag missing from the answer leaves the stored value alone, so an answer with only
// `isNameValid` cannot reset the address flag. The withdrawal screen reads these flags to decide
// which form to show.
void UpdateProfile::StoreFlags(const nlohmann::json& data) {
    if (auto name = net::FieldBool(data, "isNameValid")) {
        services_.profile->SetIsNameValid(*name);
    }
    if (auto address = net::FieldBool(data, "isAddressValid")) {
        services_.profile->SetIsAddressValid(*address);
    }
}

engine::Task UpdateProfile::UpdateNameProcess() {
    waiting_ = true;
    std::vector<net::FormField> fields;
    // Passing true sends `session-data` even when developer mode is off, and calling this first
    // puts it ahead of the token.
    services_.AddSessionData(fields, true);
    fields.push_back({"token", services_.profile->AuthKey()});
    fields.push_back({"name", inpName->Value()});
    net::ApiAnswer answer = co_await services_.post("/profile_update", std::move(fields));
    // Cleared before any of the early returns below, so the form can be submitted again whatever
    // the answer was.
    waiting_ = false;
    if (!answer.Usable()) {
        spdlog::warn("name update: no readable answer");
        co_return;
    }
    // The server's text is shown for a refusal and for a success alike, hence before the status
    // test.
    messageName->text = answer.message;
    if (answer.status != 1) {
        co_return;
    }
    StoreFlags(answer.data);
    // A missing flag counts as not valid: an answer holding only `isNameValid` opens the address
    // form, not the chooser.
    if (net::FieldBool(answer.data, "isAddressValid").value_or(false)) {
        HideName();
        if (showChooser_) {
            showChooser_();
        }
    } else {
        ShowAddress();
    }
    services_.Toast(answer.message);
}

// Works like the name request, but status 1 alone leads on to the chooser: the flags are stored
// and not consulted here.
engine::Task UpdateProfile::UpdateAddressProcess() {
    waiting_ = true;
    std::vector<net::FormField> fields;
    services_.AddSessionData(fields, true);
    fields.push_back({"token", services_.profile->AuthKey()});
    fields.push_back({"address1", inpAddressLine_1->Value()});
    fields.push_back({"address2", inpAddressLine_2->Value()});
    fields.push_back({"city", inpCity->Value()});
    fields.push_back({"state", inpState->Value()});
    fields.push_back({"pincode", inpPincode->Value()});
    net::ApiAnswer answer = co_await services_.post("/profile_update", std::move(fields));
    waiting_ = false;
    if (!answer.Usable()) {
        spdlog::warn("address update: no readable answer");
        co_return;
    }
    messageAddress->text = answer.message;
    if (answer.status != 1) {
        co_return;
    }
    StoreFlags(answer.data);
    // The overlay goes first, so it no longer covers the screen when the chooser is shown.
    HideAddress();
    services_.Toast(answer.message);
    if (showChooser_) {
        showChooser_();
    }
}

}  // namespace wallet
