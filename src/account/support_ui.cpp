/*
 * Adds the support part of the menu: a block of four buttons for a panel the caller supplies, and
 * the refer, contact and coming-soon panels. BuildSettingsLayout calls both methods, placing the
 * buttons in its own column and the panels under the same root as its screens. The panels start
 * inactive. The referral code and contact details start as empty texts that are registered in
 * TitleScreen's lists as weak references, to be filled in later.
 */
#include "account/title_screen.h"
#include "account/title_screen_style.h"
#include "engine/widgets.h"

namespace account {

using namespace style;

namespace {

// Overwrites any earlier handler, so a button runs one action.
void Bind(engine::Button* button, std::function<void()> fn) {
    button->onClick = std::move(fn);
}

}  // namespace

// Uses four slots from `top` downwards, so the caller's next free position is top + 4 * step. The
// step has to match the caller's spacing for the column to look even.
void TitleScreen::BuildSupportButtons(engine::Node& panel, float top) {
    const float step = kButtonHeight + kGap;
    Bind(MakeButton(panel, "btnRefer", "REFER & EARN", "Action_ReferUI_Open",
                    {kMargin, top, kContentWidth, kButtonHeight}, ButtonKind::Secondary),
         [this] { Action_ReferUI_Open(); });
    Bind(MakeButton(panel, "btnContactUs", "CONTACT US", "Action_Open_ContacUs",
                    {kMargin, top + step, kContentWidth, kButtonHeight}, ButtonKind::Quiet),
         [this] { Action_Open_ContacUs(); });
    Bind(MakeButton(panel, "btnHowToPlay", "HOW TO PLAY", "Action_HowToPlay",
                    {kMargin, top + 2 * step, kContentWidth, kButtonHeight}, ButtonKind::Quiet),
         [this] { Action_HowToPlay(); });
    // Tournaments gets the coming-soon action instead of a screen of its own; ComingSoonUI is the
    // modal built for that message.
    Bind(MakeButton(panel, "btnTournaments", "TOURNAMENTS", "Action_ComingSoon_Open",
                    {kMargin, top + 3 * step, kContentWidth, kButtonHeight}, ButtonKind::Quiet),
         [this] { Action_ComingSoon_Open(); });
}

void TitleScreen::BuildSupportPanels(engine::Node& root) {
    ReferUI = MakeScreen(root, "ReferUI");
    Bind(MakeHeader(*ReferUI, "Refer & earn", "Action_ReferUI_Close"),
         [this] { Action_ReferUI_Close(); });
    MakeText(*ReferUI, "txtReferHint",
             "Invite your friends: they sign up with your code and you both play for real money.",
             {kMargin, 240, kContentWidth, 140}, kBodyFont, kOnDark);
    engine::Node* card = MakeCard(*ReferUI, "ReferCodeCard", 420, 220);
    MakeText(*card, "txtReferCodeCaption", "Your referral code", {0, 30, card->Size().x, 50},
             kInfoFont, kMutedInk);
    auto* code = MakeText(*card, "txtmyrefercode", "", {0, 90, card->Size().x, 100}, kTitleFont,
                          kInk, engine::TextAlign::Center, true);
    // The profile screen has already added its own text to this list when the settings layout
    // runs, so a new code has to be written to each live entry.
    txtmyrefercode.push_back(code->Weak());
    Bind(MakeButton(*ReferUI, "btnShareReferCode", "SHARE INVITATION", "Action_ShareReferCode",
                    {kMargin, 700, kContentWidth, kButtonHeight}, ButtonKind::Secondary),
         [this] { Action_ShareReferCode(); });
    // Bound to the same action as the profile's COPY REFERRAL CODE button, so a change to
    // Action_RoomClick affects both.
    Bind(MakeButton(*ReferUI, "btnCopyCode", "COPY CODE", "Action_RoomClick",
                    {kMargin, 700 + kButtonHeight + kGap, kContentWidth, kButtonHeight},
                    ButtonKind::Quiet),
         [this] { Action_RoomClick(); });
    ReferUI->SetActive(false);

    ContactUSUI = MakeScreen(root, "ContactUSUI");
    Bind(MakeHeader(*ContactUSUI, "Contact us", "Action_Close_ContactUs"),
         [this] { Action_Close_ContactUs(); });
    // `card` is only a working pointer: moving it to the contact card leaves the referral card in
    // its tree. The referral code lines above must therefore stay before this one.
    card = MakeCard(*ContactUSUI, "ContactCard", 240, 360);
    float cw = card->Size().x;
    MakeText(*card, "txtContactNoCaption", "WhatsApp", {0, 30, cw, 50}, kInfoFont, kMutedInk);
    // The text is created empty and only its weak reference is kept, so the list is the way to set
    // the contact number; the e-mail address below is handled alike.
    txtContactNo.push_back(MakeText(*card, "txtContactNo", "", {0, 80, cw, 70}, kHeadingFont, kInk,
                                    engine::TextAlign::Center, true)
                               ->Weak());
    MakeText(*card, "txtContactEmailCaption", "E-mail", {0, 190, cw, 50}, kInfoFont, kMutedInk);
    txtCOntactEmail.push_back(MakeText(*card, "txtCOntactEmail", "", {0, 240, cw, 70}, kBodyFont,
                                       kInk, engine::TextAlign::Center, true)
                                  ->Weak());
    Bind(MakeButton(*ContactUSUI, "btnWhatsApp", "CHAT ON WHATSAPP", "Action_Make_Call",
                    {kMargin, 660, kContentWidth, kButtonHeight}, ButtonKind::Secondary),
         [this] { Action_Make_Call(); });
    Bind(MakeButton(*ContactUSUI, "btnEmailUs", "E-MAIL US", "Action_Make_Email",
                    {kMargin, 660 + kButtonHeight + kGap, kContentWidth, kButtonHeight}),
         [this] { Action_Make_Email(); });
    ContactUSUI->SetActive(false);

    // MakeModal points `card` at the modal's own surface, which is why `cw` is read again before
    // the contents are placed; the contact card's width need not match.
    ComingSoonUI = MakeModal(root, "ComingSoonUI", 420, &card);
    cw = card->Size().x;
    MakeText(*card, "txtComingSoon", "Coming soon!", {0, 60, cw, 100}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    Bind(MakeButton(*card, "btnComingSoonOk", "OK", "Action_ComingSoon_Close",
                    {40, 220, cw - 80, kButtonHeight}),
         [this] { Action_ComingSoon_Close(); });
    ComingSoonUI->SetActive(false);
}

}  // namespace account
