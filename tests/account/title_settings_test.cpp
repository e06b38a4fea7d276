/*
 * Exercises the signed-in menu: switches, profile edits, e-mail verification, pictures,
 * screenshots and logout. Most tests restore a session with SignedIn, act through taps or typed
 * text, look up the request this caused, answer it and then compare widgets, GameDefaults and the
 * feedback fake. Pictures come from small files in a folder made for the test, a stub decodes
 * them, and the picker waits until the test supplies its result.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "account/title_screen_picture.h"
#include "engine/audio_output.h"
#include "engine/widgets.h"
#include "sound/sound_manager.h"
#include "title_fixture.h"
#include "ui/menu_style.h"

using namespace titletest;
using account::GameDefaults;

namespace {

namespace fs = std::filesystem;

// A picker that keeps the request so the test can answer it.
class HeldPicker final : public platform::ImagePicker {
  public:
    void PickImage(const std::string& title, std::function<void(Result)> done) override {
        titles.push_back(title);
        pending = std::move(done);
    }
    void Answer(Result result) {
        // Taken out and cleared before the call, so a callback that opens the picker again does
        // not lose its new request. Calling this with nothing pending would throw, which is why
        // the limits test asserts `pending` first.
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(result));
    }
    std::vector<std::string> titles;
    std::function<void(Result)> pending;
};

class TitleSettings : public TitleFixture {
  protected:
    TitleSettings() {
        // Process id and test name keep parallel runs out of each other's files. Leftovers from an
        // earlier run are removed below.
        dir = fs::temp_directory_path() /
              ("ludo-settings-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine.SetAudio(&audio);
        sound::SoundManager::Create(engine);
        // Any bytes starting with "IMG" decode to a 2 x 3 picture.
        engine.Images().SetDecoder(
            [](const std::vector<uint8_t>& bytes) -> std::optional<engine::ImageData> {
                if (bytes.size() < 3 || bytes[0] != 'I' || bytes[1] != 'M' || bytes[2] != 'G') {
                    return std::nullopt;
                }
                // 24 bytes are 2 x 3 pixels of four channels each.
                return engine::ImageData{2, 3, std::vector<uint8_t>(24, 200)};
            });
        auto held = std::make_shared<HeldPicker>();
        // The menu shares the picker through the base class; this plain pointer lets the test
        // answer it.
        heldPicker = held.get();
        picker = held;
    }
    ~TitleSettings() override { fs::remove_all(dir); }

    // A restored session on the lobby, its registration done.
    void SignedIn(nlohmann::json profile = Profile(true)) {
        // The stored key is what makes the start sequence ask for the session. Its "tok-1" is
        // replaced by the profile's "tok-2".
        GameDefaults::SetAUTH_KEY("tok-1");
        Build();
        api->Answer("/auto_login", Envelope(1, "ok", std::move(profile)));
        Settle(2.5);
        // The join must have been emitted by now, hence the longer wait above. With `joined` 0 the
        // player stays in the lobby; 1 would lead to a running table.
        socket->AckLast("join", {{"status", 1}, {"server_time", "1700000000000"}, {"joined", 0}});
        Settle();
        ASSERT_TRUE(Shown(menu->LobbyUI));
    }

    void OpenSettings() {
        Tap(menu->LobbyUI->Find("btnSettings"));
        ASSERT_TRUE(Shown(menu->SettingsUI));
    }

    // Types into a field and ends the editing, as the player does.
    void Edit(engine::InputField* field, const std::string& text) {
        ASSERT_TRUE(engine.GetInput().Tap(*field)) << field->Path() << " is not on screen";
        // Clears what the field showed after it got the focus, so the typed text replaces it
        // instead of being added.
        field->SetText({});
        engine.GetInput().TextTyped(text);
        // Losing the focus is what ends the edit and makes the menu compare and save the value.
        engine.GetInput().ClearFocus();
        engine.Frame();
    }

    fs::path WriteFile(const std::string& name, size_t size, bool picture = true) {
        fs::path path = dir / name;
        std::string bytes(size, 'x');
        if (picture) {
            // Replaces bytes instead of adding them, so the file keeps exactly `size` bytes, which
            // the 1 MiB limit check needs. A picture therefore needs at least 3.
            bytes.replace(0, 3, "IMG");
        }
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    engine::RecordingAudioOutput audio;
    HeldPicker* heldPicker = nullptr;
    fs::path dir;
};

}  // namespace

TEST_F(TitleSettings, StoredSwitchesReachTheTogglesAndADifferentNotificationFlagIsSent) {
    GameDefaults::SetVIBRATION(true);
    GameDefaults::SetNOTIFICATION(true);
    // Sound off is stored as 0, which must reach both the toggle and the audio output.
    engine.Prefs().SetInt(sound::SoundManager::kMusicKey, 0);
    SignedIn();
    EXPECT_FALSE(menu->TglSound->IsOn());
    EXPECT_EQ(audio.calls.back(), "master 0");
    EXPECT_TRUE(menu->TglVibration->IsOn());
    EXPECT_TRUE(menu->TglNotification->IsOn());
    SentRequest* push = api->Pending("/profile_update");
    ASSERT_NE(push, nullptr) << "the toggle changed, so the push status goes to the server";
    // The token from the answered profile, not the "tok-1" stored before the start.
    EXPECT_EQ(push->Field("token"), "tok-2");
    EXPECT_EQ(push->Field("push_status"), "True");

    // Taps store at once; the notification switch reports its state again.
    OpenSettings();
    Tap(menu->TglVibration);
    EXPECT_FALSE(GameDefaults::VIBRATION());
    Tap(menu->TglSound);
    EXPECT_TRUE(sound::SoundManager::StoredSoundStateMusic(engine));
    Tap(menu->TglNotification);
    EXPECT_FALSE(GameDefaults::NOTIFICATION());
    // Uses the last request, because the first update is still unanswered and Pending would return
    // that one.
    EXPECT_EQ(api->sent.back().Field("push_status"), "False");
    EXPECT_EQ(api->Count("/profile_update"), 2);
    // A refresh with unchanged settings sends nothing more.
    menu->CheckSettings();
    EXPECT_EQ(api->Count("/profile_update"), 2);
}

TEST_F(TitleSettings, ProfileMarksFollowTheVerificationFlags) {
    struct Case {
        bool email;
        bool mobile;
    } cases[] = {{false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.email) + std::to_string(c.mobile));
        GameDefaults::SetEMAIL_VERIFIED(c.email);
        GameDefaults::SetMOBILE_VERIFIED(c.mobile);
        // Built once and reopened for the later rows, so the marks have to change both ways on the
        // same panel: the mobile mark goes from shown to hidden and back.
        if (!menu) {
            Build();
        }
        menu->Action_Profile_Open();
        EXPECT_TRUE(Shown(menu->ProfileUI));
        // The reminder and the edit button appear together, and the verified mark takes their
        // place.
        EXPECT_EQ(Shown(menu->txtEmailVerifed), !c.email);
        EXPECT_EQ(Shown(menu->imgEditEmail), !c.email);
        EXPECT_EQ(Shown(menu->imgEmailVerified), c.email);
        EXPECT_EQ(Shown(menu->imgMobileVerfied), c.mobile);
        if (!c.email) {
            EXPECT_EQ(menu->txtEmailVerifed->text,
                      "your email is not verified please check your inbox.");
        }
    }
}

TEST_F(TitleSettings, UserNameEditsCompareWithTheNameShownAtStart) {
    SignedIn();
    OpenSettings();
    Tap(menu->SettingsUI->Find("btnProfile"));
    ASSERT_EQ(menu->inpusername->Value(), "ravi_k");

    // An empty name is never sent.
    Edit(menu->inpusername, "");
    EXPECT_EQ(menu->inpusername->Value(), "ravi_k") << "an emptied editor gets the old name back";
    EXPECT_EQ(api->Count("/profile_update"), 0);

    Edit(menu->inpusername, "ravi_new");
    SentRequest* rename = api->Pending("/profile_update");
    ASSERT_NE(rename, nullptr);
    // The user name travels under the key "name".
    EXPECT_EQ(rename->Field("name"), "ravi_new");
    EXPECT_EQ(rename->Field("token"), "tok-2");
    EXPECT_TRUE(feedback->hudShown);
    api->Answer("/profile_update", Envelope(1, "User name updated successfully"));
    Settle();
    EXPECT_EQ(GameDefaults::USERNAME(), "ravi_new");
    // A successful rename shows in the lobby as well, without a new profile request.
    EXPECT_EQ(static_cast<engine::Text*>(menu->LobbyUI->Find("txtusername"))->text, "ravi_new");
    EXPECT_FALSE(feedback->hudShown);

    Edit(menu->inpusername, "ravi_k");
    EXPECT_EQ(api->Count("/profile_update"), 1) << "back to the name shown at start: nothing sent";

    // A refused name must fall back to "ravi_new", the last one the server accepted, not to the
    // "ravi_k" of the start.
    Edit(menu->inpusername, "taken");
    api->Answer("/profile_update", Envelope(0, "This user name is already taken"));
    Settle();
    EXPECT_EQ(menu->inpusername->Value(), "ravi_new") << "a refusal puts the stored name back";
    EXPECT_EQ(GameDefaults::USERNAME(), "ravi_new");
}

TEST_F(TitleSettings, EmailEditsCompareWithTheStoredAddress) {
    SignedIn();
    menu->Action_Profile_Open();
    // Same address as stored, so ending the edit sends nothing.
    Edit(menu->inpprofileEmail, "ravi@example.com");
    EXPECT_EQ(api->Count("/profile_update"), 0);
    Edit(menu->inpprofileEmail, "new@example.com");
    ASSERT_NE(api->Pending("/profile_update"), nullptr);
    EXPECT_EQ(api->Pending("/profile_update")->Field("email"), "new@example.com");
    api->Answer("/profile_update", Envelope(0, "This email is already registered"));
    Settle();
    EXPECT_EQ(menu->inpprofileEmail->Value(), "ravi@example.com");
    // The refusal left the stored address as it was, so the same input counts as a change again
    // and is sent a second time.
    Edit(menu->inpprofileEmail, "new@example.com");
    api->Answer("/profile_update", Envelope(1, "Email updated successfully"));
    Settle();
    EXPECT_EQ(GameDefaults::EMAIL(), "new@example.com");
}

TEST_F(TitleSettings, VerificationResendShowsTheAnswer) {
    SignedIn();
    menu->Action_Profile_Open();
    Tap(menu->imgEditEmail);
    ASSERT_TRUE(Shown(menu->VerifyEmailUI));
    EXPECT_EQ(menu->inpVerifyEmail->Value(), "ravi@example.com");

    // An empty address is answered on the spot: the text appears in the error colour and no
    // request goes out.
    menu->inpVerifyEmail->SetText("");
    menu->Action_Verify_Email();
    EXPECT_EQ(menu->txtVerifyemailInfo->text, "Enter your Email ID");
    EXPECT_EQ(menu->txtVerifyemailInfo->textColor, ui::style::kError);
    EXPECT_EQ(api->Count("/resend_verify_email"), 0);

    struct Case {
        std::string body;
        std::string info;
        // How the progress display must end. The row with an empty body is not an envelope, so it
        // ends as failed and has no message to show.
        std::string end;
        engine::Color colour;  // a success reads differently from a refusal
    } cases[] = {
        {Envelope(1, "Verification email sent to ravi@example.com").dump(),
         "Verification email sent to ravi@example.com", "success", ui::style::kSuccess},
        {Envelope(0, "Please enter a valid email address").dump(),
         "Please enter a valid email address", "failed", ui::style::kError},
        {"", "", "failed", ui::style::kError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Opening the panel fills in the stored address again. The field was emptied above, yet
        // the request carries it.
        menu->Action_Email_Veri_Open();
        menu->Action_Verify_Email();
        SentRequest* sent = api->Pending("/resend_verify_email");
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->Field("email"), "ravi@example.com");
        EXPECT_EQ(sent->Field("token"), "tok-2");
        api->Answer("/resend_verify_email", c.body);
        Settle();
        EXPECT_EQ(menu->txtVerifyemailInfo->text, c.info);
        // The colour matters only where there is text to see.
        if (!c.info.empty()) {
            EXPECT_EQ(menu->txtVerifyemailInfo->textColor, c.colour);
        }
        EXPECT_EQ(feedback->hudEnds.back(), c.end);
    }
}

TEST_F(TitleSettings, PickedPictureLimitsAndUpload) {
    SignedIn();
    struct Case {
        const char* name;
        // Filled by position: whether the pick worked, the path, the error. A failed pick and an
        // unreadable file end in slightly different warnings.
        platform::ImagePicker::Result result;
        std::string warning;
    } cases[] = {
        {"picker failed", {false, {}, "cancelled"}, "Failed to pick an image."},
        {"no such file", {true, (dir / "missing.png").string(), {}}, "Failed to pick an image "},
        {"not a picture",
         {true, WriteFile("text.png", 100, false).string(), {}},
         "Failed to pick an image "},
        {"exactly 1 MiB",
         {true, WriteFile("big.png", 1048576).string(), {}},
         "Failed to pick an image!!.. Image size should be less then 1 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        feedback->warnings.clear();
        menu->Action_SelectProfile();
        EXPECT_EQ(feedback->hudMessage, "Loading...");
        ASSERT_TRUE(heldPicker->pending);
        EXPECT_EQ(heldPicker->titles.back(), "Select Image");
        // Runs the menu's callback directly, so the warning can be checked without running a
        // frame.
        heldPicker->Answer(c.result);
        ASSERT_EQ(feedback->warnings.size(), 1u);
        EXPECT_EQ(feedback->warnings[0], c.warning);
        EXPECT_FALSE(feedback->hudShown);
        // A refused file leaves the old picture in place and uploads nothing.
        EXPECT_EQ(menu->ProfileImage->sprite, account::TitleScreen::DefalutProfile);
        EXPECT_EQ(api->Count("/profile_update"), 0);
    }

    // One byte less is taken, shown everywhere and uploaded as PNG.
    feedback->warnings.clear();
    menu->Action_SelectProfile();
    // 1048575 bytes is the largest file accepted, since 1048576, exactly 1024 x 1024, was refused
    // above.
    heldPicker->Answer({true, WriteFile("ok.png", 1048575).string(), {}});
    EXPECT_TRUE(feedback->warnings.empty());
    EXPECT_EQ(menu->ProfileImage->sprite, "unimagepicker");
    EXPECT_EQ(static_cast<engine::Image*>(menu->LobbyUI->Find("ProfileImage"))->sprite,
              "unimagepicker");
    SentRequest* upload = api->Pending("/profile_update");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->Field("token"), "tok-2");
    // SentRequest::Field skips files, so the parts are searched by hand.
    const net::FilePart* file = nullptr;
    for (const auto& part : upload->parts) {
        if (auto* f = std::get_if<net::FilePart>(&part)) {
            file = f;
        }
    }
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name, "profile_pic");
    EXPECT_EQ(file->fileName, "pic.png");
    EXPECT_EQ(file->contentType, "image/png");
    ASSERT_GT(file->bytes.size(), 8u);
    // A PNG starts with eight signature bytes, the second being 'P'. The picked file has 'M'
    // there, so this shows that the decoded picture was encoded anew and not passed on as read.
    EXPECT_EQ(file->bytes[1], 'P');
    api->Answer("/profile_update",
                Envelope(1, "ok", {{"profilepic", "http://127.0.0.1:1/profile_pics/a.png"}}));
    Settle();
    EXPECT_EQ(GameDefaults::PROFILEPIC(), "http://127.0.0.1:1/profile_pics/a.png");
    // The address from the answer is stored and then fetched, so the server's copy becomes the
    // profile picture.
    EXPECT_EQ(api->downloads.back(), "http://127.0.0.1:1/profile_pics/a.png");
    EXPECT_FALSE(feedback->hudShown);
}

TEST_F(TitleSettings, PictureBeforeSignUpWaitsForTheForm) {
    Build();
    menu->Action_SelectProfile();
    heldPicker->Answer({true, WriteFile("ok.png", 10).string(), {}});
    // Nobody is signed in, so there is no account to upload to. The picture is remembered in
    // `docs` instead, and the progress display still has to close.
    EXPECT_EQ(menu->docs, "unimagepicker");
    EXPECT_EQ(api->Count("/profile_update"), 0);
    EXPECT_FALSE(feedback->hudShown);
}

TEST_F(TitleSettings, LargePicturesAreScaledAndKeptUnderTheUploadLimit) {
    engine::ImageData photo{2000, 1000, std::vector<uint8_t>(2000 * 1000 * 4)};
    // Noise does not compress: the PNG must shrink by scaling.
    uint32_t seed = 7;
    // A fixed seed gives the same noise on each run. Unsigned arithmetic wraps as intended, and
    // the top eight bits are used because the low bits of such a generator repeat quickly.
    for (auto& byte : photo.rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    // The longer side is brought to 1024 and the other follows: 1000 x 1024 / 2000 = 512.
    engine::ImageData fitted = account::ScaleToFit(photo, 1024);
    EXPECT_EQ(fitted.width, 1024);
    EXPECT_EQ(fitted.height, 512);
    // 1024 x 512 pixels of four bytes are 2 MiB, and noise hardly compresses, so the picture has
    // to be made smaller still to stay below 1 MiB.
    std::vector<uint8_t> png = account::PictureAsPng(&fitted);
    EXPECT_LT(png.size(), 1024u * 1024u);
    EXPECT_EQ(png[1], 'P');
}

TEST_F(TitleSettings, ScreenshotGoesToThePicturesFolderWithAToast) {
    picturesDir = (dir / "Pictures").string();
    std::string written;
    // Writes a real file, so the second shot meets a folder where the first name is taken.
    saveScreenshot = [&](const std::string& path) {
        written = path;
        std::ofstream(path) << "png";
        return true;
    };
    Build();
    menu->CaptureSS();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(fs::path(written).parent_path(), fs::path(picturesDir));
    std::string name = fs::path(written).filename().string();
    EXPECT_TRUE(name.starts_with("Ludo img ")) << name;
    EXPECT_EQ(engine.GetToasts().History().back(), "Screenshot saved as " + name);
    // No frame runs between the shots, so the virtual clock stands still and cannot be what makes
    // the names differ.
    menu->CaptureSS();
    EXPECT_NE(fs::path(written).filename().string(), name) << "a second shot never overwrites";

    saveScreenshot = [](const std::string&) { return false; };
    // The running menu still holds the old callback, so it has to be rebuilt. It goes before its
    // nodes, which it points into.
    menu.reset();
    engine.SceneLayer().DestroyChildren();
    Build();
    menu->CaptureSS();
    ASSERT_EQ(feedback->warnings.size(), 1u);
    EXPECT_TRUE(feedback->warnings[0].starts_with("SS\n")) << feedback->warnings[0];
}

TEST_F(TitleSettings, RoomClickCopiesTheReferralCode) {
    SignedIn();
    menu->Action_RoomClick();
    // The code comes from the restored profile, and the toast repeats it for the player.
    EXPECT_EQ(engine.Device().GetClipboardText(), "RK123");
    EXPECT_EQ(engine.GetToasts().History().back(), "Code is copied RK123");
}

TEST_F(TitleSettings, LogoutForgetsEverythingAndLandsOnTheTitle) {
    secrets->values["password"] = "secret-1";
    GameDefaults::SetVIBRATION(true);
    SignedIn();
    ASSERT_TRUE(menu->ISRegistred);
    OpenSettings();
    // Taken after sign-in, whose own requests must not count against the logout.
    size_t before = api->sent.size();
    Tap(menu->SettingsUI->Find("btnLogOut"));
    Settle();
    EXPECT_EQ(socket->closes, 1);
    EXPECT_FALSE(menu->ISRegistred);
    EXPECT_TRUE(Shown(menu->TitleUI));
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_FALSE(Shown(menu->SettingsUI));
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "");
    EXPECT_EQ(GameDefaults::USERNAME(), "");
    EXPECT_FALSE(GameDefaults::VIBRATION());
    // The key itself must be gone, not merely hold an empty value.
    EXPECT_FALSE(engine.Prefs().HasKey("auth_key"));
    // The password is put straight into the store above; logout has to remove it there as well.
    EXPECT_EQ(secrets->values.count("password"), 0u);
    EXPECT_EQ(menu->ProfileImage->sprite, account::TitleScreen::DefalutProfile);
    EXPECT_EQ(menu->docs, account::TitleScreen::DefalutProfile);
    EXPECT_EQ(menu->inploginpass->Value(), "");
    EXPECT_EQ(api->sent.size(), before) << "logout sends no request";
    EXPECT_TRUE(loadedScenes.empty()) << "the menu stays in scene 1";

    // Signing in again registers a new lobby session.
    int joins = socket->Count("join");
    menu->Action_LoginOpen();
    menu->inploginPhone->SetText("9876543210");
    menu->inploginpass->SetText("secret-1");
    menu->Action_Login();
    api->Answer("/login", Envelope(1, "ok", Profile(true)));
    Settle(2.5);
    // Shows that logout really reset the registration: had it stayed set, this sign-in would send
    // no second join.
    EXPECT_EQ(socket->Count("join"), joins + 1);
}

// Enter on the profile's own editors ends the edit, which saves it; it presses no other button of
// the panel (the e-mail's VERIFY once opened over a name that was being saved).
TEST_F(TitleSettings, EnterOnAProfileEditorSavesItAndOpensNothing) {
    SignedIn();
    menu->Action_Profile_Open();
    // Pairs each editor with the form key its value is sent under.
    for (auto [field, key] :
         {std::pair{menu->inpusername, "name"}, std::pair{menu->inpprofileEmail, "email"}}) {
        ASSERT_TRUE(engine.GetInput().Tap(*field));
        field->SetText({});
        engine.GetInput().TextTyped(std::string("new_") + key);
        // Enter alone must end the edit; unlike Edit, nothing here clears the focus by hand.
        engine.GetInput().KeyDown(engine::Key::Enter);
        engine.Frame();
        ASSERT_NE(api->Pending("/profile_update"), nullptr) << key;
        // The text goes out as typed: "new_email" is no address, and it is left to the server to
        // refuse it.
        EXPECT_EQ(api->Pending("/profile_update")->Field(key), std::string("new_") + key);
        EXPECT_FALSE(Shown(menu->VerifyEmailUI)) << key;
        EXPECT_EQ(engine.GetInput().FocusedField(), nullptr);
        // Answered in each round, so that Pending finds the next editor's request and not this
        // one.
        api->Answer("/profile_update", Envelope(1, "Profile updated"));
        Settle();
    }
}
