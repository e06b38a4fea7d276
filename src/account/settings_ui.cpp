/*
 * Lays out the settings screen, the profile screen and the e-mail verification modal, and connects
 * their controls to TitleScreen's methods. The settings column leaves a run of slots that
 * BuildSupportButtons fills, and BuildSupportPanels is called at the end to add the screens those
 * buttons lead to. Controls are kept in member pointers, while values that can appear on several
 * screens are pushed as weak references into shared lists. The lists are only appended to, so the
 * layout is meant to be built once for each TitleScreen.
 */
#include "account/title_screen.h"
#include "account/title_screen_style.h"
#include "engine/painter.h"
#include "engine/widgets.h"

namespace account {

using engine::InputField;
using namespace style;

namespace {

void Bind(engine::Button* button, std::function<void()> fn) {
    button->onClick = std::move(fn);
}

// A settings row: a caption on the left, its switch on the right.
engine::Toggle* SwitchRow(engine::Node& card, const std::string& name, const std::string& caption,
                          float y) {
    float w = card.Size().x;
    // The caption ends at w - 220 and the switch starts at w - 190, which leaves 30 between them
    // on a card of any width.
    MakeText(card, name + "Label", caption, {40, y, w - 260, 90}, kBodyFont, kInk,
             engine::TextAlign::Left);
    auto* toggle = card.Add<engine::Toggle>(name, false);
    // A switch 70 high, set 10 down, is centred on the caption's height of 90.
    toggle->SetRect({w - 40 - 150, y + 10, 150, 70});
    toggle->onColor = kGreen;
    return toggle;
}

// A round verified mark: a white tick on a green disc.
engine::Image* VerifiedMark(engine::Node& parent, const std::string& name, engine::Rect rect) {
    auto* mark = parent.Add<engine::Image>(name);
    mark->shape = engine::Image::Shape::Circle;
    mark->tint = kGreen;
    mark->SetRect(rect);
    // The tick is drawn as fractions of the node's size, so it scales with the mark. At 100 by 100
    // it runs from (26, 52) down to (44, 70) and up to (76, 34), about 11 thick; both strokes
    // share the middle point, so they join.
    mark->onDraw = [](engine::Painter& painter, const engine::Node& node) {
        engine::Vec2 s = node.Size();
        engine::Color white = engine::Color{255, 255, 255, 255}.WithAlpha(node.EffectiveAlpha());
        float t = s.x / 9;
        painter.Line({s.x * 0.26f, s.y * 0.52f}, {s.x * 0.44f, s.y * 0.70f}, white, t);
        painter.Line({s.x * 0.44f, s.y * 0.70f}, {s.x * 0.76f, s.y * 0.34f}, white, t);
    };
    return mark;
}

}  // namespace

void TitleScreen::BuildSettingsLayout(engine::Node& root) {
    SettingsUI = MakeScreen(root, "SettingsUI");
    Bind(MakeHeader(*SettingsUI, "Settings", "Action_Settings_Close"),
         [this] { Action_Settings_Close(); });
    engine::Node* switches = MakeCard(*SettingsUI, "SwitchesCard", 200, 360);
    TglSound = SwitchRow(*switches, "TglSound", "Sound", 30);
    TglVibration = SwitchRow(*switches, "TglVibration", "Vibration", 140);
    TglNotification = SwitchRow(*switches, "TglNotification", "Notifications", 250);
    // The new state is dropped in all three callbacks, so the ChangeSettings_ methods have to read
    // it from the switches or elsewhere.
    TglSound->onValueChanged = [this](bool) { ChangeSettings_Sound(); };
    TglVibration->onValueChanged = [this](bool) { ChangeSettings_Vibration(); };
    TglNotification->onValueChanged = [this](bool) { ChangeSettings_Notification(); };

    // Top of a column of seven slots, `step` apart: the profile button takes slot 0, the support
    // buttons 1 to 4, the screenshot 5 and the logout 6.
    float y = 620;
    const float step = kButtonHeight + kGap;
    Bind(MakeButton(*SettingsUI, "btnProfile", "MY PROFILE", "Action_Profile_Open",
                    {kMargin, y, kContentWidth, kButtonHeight}),
         [this] { Action_Profile_Open(); });
    // Fills four slots using the same step formula. Another button there would land on the
    // screenshot slot unless the multipliers 5 and 6 below move too.
    BuildSupportButtons(*SettingsUI, y + step);
    Bind(MakeButton(*SettingsUI, "btnScreenshot", "SAVE SCREENSHOT", "CaptureSS",
                    {kMargin, y + 5 * step, kContentWidth, kButtonHeight}, ButtonKind::Quiet),
         [this] { CaptureSS(); });
    Bind(MakeButton(*SettingsUI, "btnLogOut", "LOGOUT", "Action_LogOut",
                    {kMargin, y + 6 * step, kContentWidth, kButtonHeight}, ButtonKind::Danger),
         [this] { Action_LogOut(); });
    SettingsUI->SetActive(false);

    ProfileUI = MakeScreen(root, "ProfileUI");
    Bind(MakeHeader(*ProfileUI, "My profile", "Action_Profile_Close"),
         [this] { Action_Profile_Close(); });
    ProfileImage = ProfileUI->Add<engine::Image>("ProfileImage", DefalutProfile);
    ProfileImage->SetRect({(kWidth - 260) / 2, 200, 260, 260});
    // Puts the picture in the shared list, so code that walks ProfilePics reaches it along with
    // any others.
    ProfilePics.push_back(ProfileImage->Weak());
    Bind(MakeButton(*ProfileUI, "btnChangePicture", "CHANGE PICTURE", "Action_SelectProfile",
                    {(kWidth - 420) / 2, 480, 420, 84}, ButtonKind::Quiet),
         [this] { Action_SelectProfile(); });

    y = 610;
    // Leaves 70 between fields; a caption starts 46 above its field and is 40 high, so it fits in
    // that gap.
    const float row = kFieldHeight + 70;
    // Frees 180 on the right for the verified mark or the VERIFY button, which is 160 wide.
    const float fieldWidth = kContentWidth - 180;
    auto caption = [this](const std::string& name, const std::string& text, float top) {
        MakeText(*ProfileUI, name, text, {kMargin, top - 46, kContentWidth, 40}, kInfoFont,
                 {190, 194, 220, 255}, engine::TextAlign::Left);
    };
    caption("txtUserNameCaption", "User name", y);
    inpusername = MakeInput(*ProfileUI, "inpusername", "User name", y);
    inpusername->characterLimit = 20;
    // The typed text is not passed on, so OnNameEdit has to read it from the field; the e-mail
    // handler works the same way.
    inpusername->onEndEdit = [this](const std::string&) { OnNameEdit(); };
    y += row;
    caption("txtEmailCaption", "E-mail", y);
    inpprofileEmail = MakeInput(*ProfileUI, "inpprofileEmail", "E-mail", y,
                                InputField::Content::Email, kMargin, fieldWidth);
    inpprofileEmail->onEndEdit = [this](const std::string&) { OnEmailEdit(); };
    imgEmailVerified =
        VerifiedMark(*ProfileUI, "imgEmailVerified", {kWidth - kMargin - 100, y + 5, 100, 100});
    // Shares the right-hand strip with the verified mark: the button covers its last 160 and the
    // mark its last 100, so the two overlap if both are shown.
    auto* verify = MakeButton(*ProfileUI, "imgEditEmail", "VERIFY", "Action_Email_Veri_Open",
                              {kWidth - kMargin - 160, y + 13, 160, 84}, ButtonKind::Gold);
    Bind(verify, [this] { Action_Email_Veri_Open(); });
    imgEditEmail = verify;
    txtEmailVerifed = MakeText(*ProfileUI, "txtEmailVerifed", "",
                               {kMargin, y + kFieldHeight + 6, kContentWidth, 44}, kInfoFont,
                               kErrorOnDark, engine::TextAlign::Left);
    // The extra 30 makes room for txtEmailVerifed, which ends 50 below the e-mail field. The next
    // field starts 100 below it and that field's caption 54 below, just clear of the message;
    // without the 30 the caption would start at 24 and overlap.
    y += row + 30;
    caption("txtMobileCaption", "Mobile number", y);
    inpprofileMobile = MakeInput(*ProfileUI, "inpprofileMobile", "Mobile number", y,
                                 InputField::Content::Phone, kMargin, fieldWidth);
    // The number cannot be edited here, so the field needs no end-edit handler and changes only
    // from code.
    inpprofileMobile->SetInteractable(false);
    imgMobileVerfied =
        VerifiedMark(*ProfileUI, "imgMobileVerfied", {kWidth - kMargin - 100, y + 5, 100, 100});
    y += row;

    engine::Node* stats = MakeCard(*ProfileUI, "ProfileStatsCard", y, 200);
    float third = stats->Size().x / 3;
    const char* captions[3] = {"Matches", "Wins", "Referral code"};
    const char* names[3] = {"txtTotalMatch", "txtTotalWinMatch", "txtmyrefercode"};
    // Pointers to the member lists, so the loop appends to the members themselves. The three
    // arrays are matched by index and have to keep the same order.
    std::vector<engine::NodeRef>* lists[3] = {&txtTotalMatch, &txtTotalWinMatch, &txtmyrefercode};
    for (int i = 0; i < 3; ++i) {
        float x = third * static_cast<float>(i);
        MakeText(*stats, std::string(names[i]) + "Caption", captions[i], {x, 30, third, 50},
                 kInfoFont, kMutedInk);
        // All three start as "0", the referral code included, until real values are written
        // through the lists.
        auto* value = MakeText(*stats, names[i], "0", {x, 90, third, 80}, kHeadingFont, kInk,
                               engine::TextAlign::Center, true);
        lists[i]->push_back(value->Weak());
    }
    Bind(MakeButton(*ProfileUI, "btnCopyRefCode", "COPY REFERRAL CODE", "Action_RoomClick",
                    {kMargin, y + 230, kContentWidth, kButtonHeight}, ButtonKind::Secondary),
         [this] { Action_RoomClick(); });
    ProfileUI->SetActive(false);

    engine::Node* card = nullptr;
    // A child of `root` rather than of ProfileUI, so hiding the profile does not hide it through
    // the tree.
    VerifyEmailUI = MakeModal(root, "VerifyEmailUI", 560, &card);
    float cw = card->Size().x;
    MakeText(*card, "Header", "Verify e-mail", {0, 30, cw, 80}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    inpVerifyEmail =
        MakeInput(*card, "inpVerifyEmail", "E-mail", 140, InputField::Content::Email, 40, cw - 80);
    txtVerifyemailInfo =
        MakeInfo(*card, "txtVerifyemailInfo", 140 + kFieldHeight + 20, 40, cw - 80);
    txtVerifyemailInfo->textColor = kMutedInk;
    Bind(MakeButton(*card, "btnVerifyEmail", "SEND", "Action_Verify_Email",
                    {40, 380, (cw - 100) / 2, kButtonHeight}),
         [this] { Action_Verify_Email(); });
    Bind(MakeButton(*card, "btnCloseVerifyEmail", "CLOSE", "Action_Email_Veri_Close",
                    {60 + (cw - 100) / 2, 380, (cw - 100) / 2, kButtonHeight}, ButtonKind::Danger),
         [this] { Action_Email_Veri_Close(); });
    VerifyEmailUI->SetActive(false);

    BuildSupportPanels(root);
}

}  // namespace account
