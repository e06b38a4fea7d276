/*
 * Handles the sign-up panel: opening and closing it, checking the form, sending it and moving on
 * to the OTP panel. SignUpProcess checks the typed form, builds the request with SignupParts,
 * posts it and, on status 1, stores the token and user id. SignupParts also serves a sign-up
 * without a password, and AppendDeviceFields adds the device fields that suit each kind of
 * request. The picture comes from docs, which the profile picker sets.
 */
#include "account/game_defaults.h"
#include "account/signup_checks.h"
#include "account/title_screen.h"
#include "account/title_screen_picture.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/push_manager.h"
#include "ui/menu_style.h"

namespace account {

namespace {

// Runs on opening and on closing, so typed passwords do not stay in the hidden panel. The
// tglSinupT_C toggle is left as it is.
void ClearSignupInputs(TitleScreen& m) {
    for (engine::InputField* f : {m.inpsignname, m.inpsignusername, m.inpsignnemail, m.inpsignpass1,
                                  m.inpsignpass2, m.inpmobile, m.inprefcode}) {
        f->SetText("");
    }
}

}  // namespace

void TitleScreen::Action_SignupOpen() {
    Tap();
    ClearSignupInputs(*this);
    Slide(TitleUI, Axis::Y, 1000);
    Slide(SignupUI, Axis::X, 0);
    txtsignupinfo->text.clear();
}

void TitleScreen::Action_SignupClose() {
    Tap();
    ClearSignupInputs(*this);
    Slide(TitleUI, Axis::Y, 0);
    Slide(SignupUI, Axis::X, -1000);
}

void TitleScreen::Action_SignUp() {
    Tap();
    // The order with the clear below is harmless because the task waits a frame before it writes
    // any message.
    tasks_.Start(SignUpProcess());
    txtsignupinfo->text.clear();
}

// Each set has its own field order, so the cases are kept apart even where they add the same three
// fields. Only FacebookSignup may leave onesignal_id out, when its PushId call returns nothing.
void TitleScreen::AppendDeviceFields(std::vector<net::FormPart>& parts, DeviceFieldSet set) const {
    switch (set) {
        case DeviceFieldSet::Login:
            parts.push_back(ApiExchange::DeviceId(engine_.DeviceInformation()));
            parts.push_back(ApiExchange::Platform());
            parts.push_back(net::FormField{"onesignal_id", *ApiExchange::PushId(PushIdSource())});
            break;
        case DeviceFieldSet::Signup:
            parts.push_back(ApiExchange::Platform());
            parts.push_back(ApiExchange::DeviceId(engine_.DeviceInformation()));
            parts.push_back(net::FormField{"onesignal_id", *ApiExchange::PushId(PushIdSource())});
            break;
        case DeviceFieldSet::FacebookSignup:
            parts.push_back(ApiExchange::Platform());
            parts.push_back(ApiExchange::DeviceId(engine_.DeviceInformation()));
            if (auto id = ApiExchange::PushId(PushIdSource(), "ABCD", false)) {
                parts.push_back(net::FormField{"onesignal_id", *id});
            }
            break;
        case DeviceFieldSet::FacebookLogin:
            parts.push_back(ApiExchange::DeviceId(engine_.DeviceInformation()));
            parts.push_back(net::FormField{"onesignal_id", *ApiExchange::PushId(PushIdSource())});
            parts.push_back(ApiExchange::Platform());
            break;
    }
    // Collected in a list of plain fields first, because parts holds a variant of fields and
    // files.
    std::vector<net::FormField> description;
    ApiExchange::AddDeviceDescription(description, engine_.DeviceInformation());
    parts.insert(parts.end(), description.begin(), description.end());
}

std::vector<net::FormPart> TitleScreen::SignupParts(const std::optional<std::string>& password,
                                                    const std::string& email,
                                                    const std::string& mobileNo,
                                                    const std::string& name,
                                                    const std::string& referralCode,
                                                    const std::string& username) const {
    std::vector<net::FormPart> parts;
    // Having no password differs from having an empty one: an empty string is still sent and still
    // selects the Signup set, while nullopt drops the field and selects FacebookSignup.
    if (password) {
        parts.push_back(net::FormField{"password", *password});
    }
    parts.push_back(net::FormField{"email", email});
    parts.push_back(net::FormField{"mobile_no", mobileNo});
    parts.push_back(net::FormField{"name", name});
    parts.push_back(ApiExchange::AppVersion(services_.settings));
    parts.push_back(net::FormField{"referral_code", referralCode});
    parts.push_back(net::FormField{"username", username});
    // The picture is part of every sign-up, so HttpMenuApi sends this request as multipart.
    parts.push_back(UploadPicture());
    AppendDeviceFields(parts, password ? DeviceFieldSet::Signup : DeviceFieldSet::FacebookSignup);
    return parts;
}

void TitleScreen::StoreSignupSession(const nlohmann::json& data) {
    // Lives until the method returns, so both setters run within it.
    GameDefaults::Batch batch;
    // A missing token is stored as empty text, which the settings code reads as signed out.
    GameDefaults::SetAUTH_KEY(FieldText(data, "token").value_or(""));
    GameDefaults::SetUSERID(FieldText(data, "numeric_id").value_or(""));
}

// Gives an empty function when there is no push manager. Otherwise the function looks the manager
// up again when called and returns an empty id if it has gone. It captures the engine, not this,
// so it does not depend on the screen's lifetime.
ApiExchange::PushIdSource TitleScreen::PushIdSource() const {
    if (platform::PushManager::Instance(engine_) == nullptr) {
        return {};
    }
    engine::Engine* engine = &engine_;
    return [engine] {
        auto* push = platform::PushManager::Instance(*engine);
        return push != nullptr ? push->GetPushID() : std::string();
    };
}

net::FilePart TitleScreen::UploadPicture() const {
    // The file name and type are fixed because the picture is encoded as PNG here, whatever format
    // the player picked.
    return net::FilePart{"profile_pic", "pic.png", "image/png",
                         PictureAsPng(engine_.Images(), docs)};
}

engine::Task TitleScreen::SignUpProcess() {
    // Lets Action_SignUp finish first; its clear of the message would otherwise wipe a refusal
    // shown by this task.
    co_await engine::NextFrame();
    txtsignupinfo->text.clear();
    // The values are matched by position, so their order must follow the members of SignupForm.
    SignupForm typed{inpsignname->Value(),  inpsignusername->Value(), inpsignnemail->Value(),
                     inpsignpass1->Value(), inpsignpass2->Value(),    inpmobile->Value(),
                     inprefcode->Value(),   tglSinupT_C->IsOn()};
    if (std::string refusal = CheckSignupForm(typed); !refusal.empty()) {
        ui::style::ShowInfo(*txtsignupinfo, refusal, false);
        co_return;
    }
    // The check sees the form as typed, while the request carries the trimmed copy.
    SignupForm f = TrimmedSignupForm(typed);
    services_.feedback->ShowHud("Loading...");
    std::vector<net::FormPart> parts =
        SignupParts(f.password1, f.email, f.mobile, f.name, f.referralCode, f.username);
    ApiAnswer answer = co_await services_.api->Post("/signup", std::move(parts));
    if (answer.Unreadable()) {
        co_return;
    }
    if (!answer.body.empty() && answer.isJsonObject) {
        // Status 1 opens the OTP panel, with the server's message shown there because the sign-up
        // panel slides away. Status 0 keeps the form open with the message beside it, and any
        // other status shows no message.
        if (answer.status == 1) {
            ui::style::ShowInfo(*txtOptinfo, answer.message, true);
            inpOtp->SetText("");
            Slide(OtpUI, Axis::X, 0);
            StartSignupCountdown();
            Slide(SignupUI, Axis::X, -1000);
            // The token is stored as soon as the sign-up is accepted, before the player has
            // entered the code.
            StoreSignupSession(answer.data);
        } else if (answer.status == 0) {
            ui::style::ShowInfo(*txtsignupinfo, answer.message, false);
        }
    }
    services_.feedback->HudHide();
}

}  // namespace account
