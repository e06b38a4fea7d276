#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "account/title_screen.h"
#include "engine/engine.h"
#include "platform/my_share.h"
#include "wallet/referral_text.h"

namespace account {

std::string TitleScreen::ReferralShareText() const {
    return wallet::ReferralShareText(GameDefaults::REFCODE(), New_Website_Link);
}

void TitleScreen::Action_ReferUI_Open() {
    Tap();
    ShowPanel(ReferUI, true);
}

void TitleScreen::Action_ReferUI_Close() {
    Tap();
    ShowPanel(ReferUI, false);
}

void TitleScreen::Action_ShareReferCode() {
    Tap();
    platform::MyShare::Instance(engine_).ShareData(ReferralShareText(), " ");
}

void TitleScreen::Action_Open_ContacUs() {
    Tap();
    ShowPanel(ContactUSUI, true);
}

void TitleScreen::Action_Close_ContactUs() {
    Tap();
    ShowPanel(ContactUSUI, false);
}

void TitleScreen::Action_Make_Call() {
    Tap();
    std::string number = GameDefaults::WHATSUPNO();
    std::optional<std::string> address = wallet::WhatsAppChatAddress(number);
    if (!address) {
        // Before the version answer there is no number to chat with.
        spdlog::info("support chat: {}", number.empty() ? "no support number yet"
                                                        : "the support number is not a number");
        engine_.GetToasts().Show("Support chat is not available yet");
        return;
    }
    engine_.Device().OpenUrl(*address);
}

void TitleScreen::Action_Make_Email() {
    Tap();
    wallet::SupportMail mail =
        wallet::SupportEmail(GameDefaults::CONTACTEMAIL(), services_.settings.supportEmail);
    platform::MyShare::Instance(engine_).ShareToEmail(mail.subject, mail.body, mail.link,
                                                      mail.recipient);
}

void TitleScreen::Action_ComingSoon_Open() {
    Tap();
    ShowPanel(ComingSoonUI, true);
}

void TitleScreen::Action_ComingSoon_Close() {
    Tap();
    ShowPanel(ComingSoonUI, false);
}

void TitleScreen::Action_HowToPlay() {
    Tap();
    if (!engine_.Device().OpenUrl(services_.settings.howToVideoUrl)) {
        engine_.GetToasts().Show("The video could not be opened");
    }
}

}  // namespace account
