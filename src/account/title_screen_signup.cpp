#include "account/game_defaults.h"
#include "account/signup_checks.h"
#include "account/title_screen.h"
#include "account/title_screen_picture.h"
#include "engine/engine.h"
#include "engine/widgets.h"

namespace account {

namespace {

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
    tasks_.Start(SignUpProcess());
    txtsignupinfo->text.clear();
}

void TitleScreen::AppendDeviceFields(std::vector<net::FormPart>& parts, DeviceFieldSet set) const {
    switch (set) {
        case DeviceFieldSet::Login:
            parts.push_back(ApiExchange::DeviceId());
            parts.push_back(ApiExchange::Platform());
            parts.push_back(net::FormField{"onesignal_id", *ApiExchange::PushId({})});
            break;
        case DeviceFieldSet::Signup:
            parts.push_back(ApiExchange::Platform());
            parts.push_back(ApiExchange::DeviceId());
            parts.push_back(net::FormField{"onesignal_id", *ApiExchange::PushId({})});
            break;
        case DeviceFieldSet::FacebookSignup:
            parts.push_back(ApiExchange::Platform());
            parts.push_back(ApiExchange::DeviceId());
            if (auto id = ApiExchange::PushId({}, "ABCD", false)) {
                parts.push_back(net::FormField{"onesignal_id", *id});
            }
            break;
        case DeviceFieldSet::FacebookLogin:
            parts.push_back(ApiExchange::DeviceId());
            parts.push_back(net::FormField{"onesignal_id", *ApiExchange::PushId({})});
            parts.push_back(ApiExchange::Platform());
            break;
    }
    std::vector<net::FormField> description;
    ApiExchange::AddDeviceDescription(description);
    parts.insert(parts.end(), description.begin(), description.end());
}

net::FilePart TitleScreen::UploadPicture() const {
    return net::FilePart{"profile_pic", "pic.png", "image/png",
                         PictureAsPng(engine_.Images(), docs)};
}

engine::Task TitleScreen::SignUpProcess() {
    co_await engine::NextFrame();
    txtsignupinfo->text.clear();
    SignupForm typed{inpsignname->Value(),  inpsignusername->Value(), inpsignnemail->Value(),
                     inpsignpass1->Value(), inpsignpass2->Value(),    inpmobile->Value(),
                     inprefcode->Value(),   tglSinupT_C->IsOn()};
    if (std::string refusal = CheckSignupForm(typed); !refusal.empty()) {
        txtsignupinfo->text = refusal;
        co_return;
    }
    SignupForm f = TrimmedSignupForm(typed);
    services_.feedback->ShowHud("Loading...");
    std::vector<net::FormPart> parts = {net::FormField{"password", f.password1},
                                        net::FormField{"email", f.email},
                                        net::FormField{"mobile_no", f.mobile},
                                        net::FormField{"name", f.name},
                                        ApiExchange::AppVersion(),
                                        net::FormField{"referral_code", f.referralCode},
                                        net::FormField{"username", f.username},
                                        UploadPicture()};
    AppendDeviceFields(parts, DeviceFieldSet::Signup);
    ApiAnswer answer = co_await services_.api->Post("/signup", std::move(parts));
    if (!answer.body.empty() && answer.isJsonObject) {
        if (answer.status == 1) {
            txtOptinfo->text = answer.message;
            inpOtp->SetText("");
            Slide(OtpUI, Axis::X, 0);
            StartSignupCountdown();
            Slide(SignupUI, Axis::X, -1000);
            GameDefaults::Batch batch;
            GameDefaults::SetAUTH_KEY(FieldText(answer.data, "token").value_or(""));
            GameDefaults::SetUSERID(FieldText(answer.data, "numeric_id").value_or(""));
        } else if (answer.status == 0) {
            txtsignupinfo->text = answer.message;
        }
    }
    services_.feedback->HudHide();
}

}  // namespace account
