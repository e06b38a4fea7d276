/*
 * Drives widgets as a player would, with taps, typed text and keys sent through the engine's
 * input, and reads back the state they leave. Taps are matched against the rectangles of the
 * nodes, so the tests place each widget before touching it. Toasts and scenes depend on frames
 * being played, which the virtual clock does without real waiting. Name lookup and the ellipsis
 * cut are tested directly, without an engine.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/painter.h"
#include "engine/widgets.h"

using namespace engine;

TEST(WidgetsTest, FindByNameAndPathAndVisibility) {
    Node root("root");
    auto* panel = root.Add<Node>("LoginUI");
    auto* field = panel->Add<InputField>("inploginPhone");
    // A second node of the same name, of another type and in another branch: a plain name finds
    // the one added first.
    root.Add<Node>("Other")->Add<Text>("inploginPhone");
    EXPECT_EQ(root.Find("LoginUI/inploginPhone"), field);
    EXPECT_EQ(root.Find("inploginPhone"), field);
    // The type is part of the search: two nodes have this name, but neither is a button.
    EXPECT_EQ(root.Find<Button>("inploginPhone"), nullptr);
    EXPECT_EQ(root.Find("LoginUI/missing"), nullptr);
    panel->SetActive(false);
    // Active() is the node's own flag, while Visible() also depends on its parents.
    EXPECT_TRUE(field->Active());
    EXPECT_FALSE(field->Visible());
}

TEST(WidgetsTest, PressAndReleaseSemantics) {
    VirtualClock clock;
    Engine engine(clock);
    auto* button = engine.SceneLayer().Add<Button>("b", "OK");
    button->SetRect({100, 100, 200, 80});
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    Input& input = engine.GetInput();
    input.PointerDown({150, 120});
    input.PointerUp({150, 120});
    EXPECT_EQ(clicks, 1);
    input.PointerDown({150, 120});
    input.PointerUp({500, 500});  // released elsewhere
    EXPECT_EQ(clicks, 1);
    input.PointerDown({10, 10});  // began elsewhere
    input.PointerUp({150, 120});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    EXPECT_FALSE(input.Tap(*button));
    button->SetInteractable(true);
    auto* modal = engine.OverlayLayer().Add<Node>("modal");
    modal->SetRect({0, 0, 1080, 1920});
    // The panel has no click handler of its own; this flag is what keeps the press from the button
    // underneath.
    modal->blocksPointer = true;
    input.PointerDown({150, 120});
    input.PointerUp({150, 120});
    EXPECT_EQ(clicks, 1) << "a modal panel must swallow the press";
}

TEST(WidgetsTest, InputFieldTypingLimitsAndToggle) {
    VirtualClock clock;
    Engine engine(clock);
    auto* field = engine.SceneLayer().Add<InputField>("f");
    field->SetRect({0, 0, 400, 80});
    // The limit counts characters, not bytes: "ab" and two two-byte letters make four, so the "x"
    // is dropped although the value is already six bytes long.
    field->characterLimit = 4;
    engine.GetInput().Tap(*field);
    engine.GetInput().TextTyped("ab");
    engine.GetInput().TextTyped("\xC3\xA9\xC3\xA9x");
    EXPECT_EQ(field->Value(), "ab\xC3\xA9\xC3\xA9");
    // Removes the whole last letter, both of its bytes; cutting one byte would leave broken UTF-8.
    engine.GetInput().KeyDown(Key::Backspace);
    EXPECT_EQ(field->Value(), "ab\xC3\xA9");
    auto* toggle = engine.SceneLayer().Add<Toggle>("t");
    toggle->SetRect({0, 200, 120, 60});
    bool seen = false;
    toggle->onValueChanged = [&](bool v) { seen = v; };
    engine.GetInput().Tap(*toggle);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(seen);
    // Tapping another widget takes the focus from the field.
    EXPECT_FALSE(field->Focused());
}

TEST(WidgetsTest, ToastsFadeByThemselves) {
    VirtualClock clock;
    Engine engine(clock);
    engine.GetToasts().Show("Copied", 2);
    EXPECT_EQ(engine.GetToasts().Showing(), (std::vector<std::string>{"Copied"}));
    engine.RunFor(2.5);
    EXPECT_TRUE(engine.GetToasts().Showing().empty());
}

TEST(WidgetsTest, ScenesAreBuiltBetweenFramesAndTornDown) {
    VirtualClock clock;
    Engine engine(clock);
    int built = 0;
    bool taskResumedAfterUnload = false;
    engine.Scenes().Register(1, [&](Engine&, Scene& scene) {
        ++built;
        scene.Root().Add<Text>("txt", "menu");
        auto t = [&]() -> Task {
            co_await Wait(5);
            taskResumedAfterUnload = true;
        };
        scene.Tasks().Start(t());
    });
    engine.Scenes().Register(2, [&](Engine&, Scene& scene) { scene.Root().Add<Text>("board"); });
    engine.Scenes().Load(1);
    // Load() only files the request; the scene is built when the next frame runs. This lets code
    // inside a scene ask for another one without being torn down in the middle of its call.
    EXPECT_EQ(built, 0);
    engine.Frame();
    EXPECT_EQ(engine.Scenes().ActiveIndex(), 1);
    EXPECT_NE(engine.Root().Find("txt"), nullptr);
    engine.Scenes().Load(2);
    // Ten seconds go well past the five the first scene's task waits for, so it would have resumed
    // had it outlived its scene.
    engine.RunFor(10);
    EXPECT_EQ(engine.Root().Find("txt"), nullptr);
    EXPECT_NE(engine.Root().Find("board"), nullptr);
    EXPECT_FALSE(taskResumedAfterUnload);
}

// Tab goes round the fields of one form; Enter presses that form's button after the field, never
// a button of another panel that happens to be in the tree too.
TEST(WidgetsTest, TabMovesThroughAFormAndEnterSubmitsIt) {
    VirtualClock clock;
    Engine engine(clock);
    auto* login = engine.SceneLayer().Add<Node>("LoginUI");
    login->SetSize({1080, 1920});
    auto* back = login->Add<Button>("btnBack", "Back");
    auto* phone = login->Add<InputField>("inploginPhone");
    auto* pass = login->Add<InputField>("inploginpass");
    auto* submit = login->Add<Button>("btnLogin", "LOGIN");
    auto* other = engine.SceneLayer().Add<Node>("OtpUI");
    auto* code = other->Add<InputField>("inpOtp");
    auto* verify = other->Add<Button>("btnVerify", "VERIFY");
    float y = 0;
    for (Node* n : std::initializer_list<Node*>{back, phone, pass, submit, code, verify}) {
        // y grows before it is used, giving tops of 150, 300 and so on up to 900. At 100 high the
        // boxes do not overlap, so a tap lands on one widget.
        n->SetRect({100, y += 150, 600, 100});
    }
    int backs = 0, logins = 0, verifies = 0;
    back->onClick = [&] { ++backs; };
    submit->onClick = [&] { ++logins; };
    verify->onClick = [&] { ++verifies; };
    Input& input = engine.GetInput();

    ASSERT_TRUE(input.Tap(*phone));
    input.KeyDown(Key::Tab);
    EXPECT_EQ(input.FocusedField(), pass);
    input.KeyDown(Key::Tab);
    EXPECT_EQ(input.FocusedField(), phone) << "round to the first field";
    // The focus is on the phone field, so the search passes the password field to reach the login
    // button. The back button comes before the fields and must stay unpressed.
    input.KeyDown(Key::Enter);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(input.FocusedField(), nullptr);

    ASSERT_TRUE(input.Tap(*code));
    input.KeyDown(Key::Tab);
    EXPECT_EQ(input.FocusedField(), code) << "a form of one field keeps it";
    input.KeyDown(Key::Enter);
    EXPECT_EQ(verifies, 1);
    // Still one: Enter in the second form left the first form's button alone.
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(backs, 0);
}

// A line too wide for its box keeps its longest start that fits with the ellipsis; characters
// are never split and a cut does not end in a space.
TEST(WidgetsTest, TextTooWideEndsInAnEllipsis) {
    // Ten units per character (a multi-byte character counts once).
    auto width = [](std::string_view s) {
        float w = 0;
        for (unsigned char c : s) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and add no width, so the
            // three-byte ellipsis counts as 10.
            w += (c & 0xC0) == 0x80 ? 0 : 10;
        }
        return w;
    };
    // With room for 70, "Anand " and the ellipsis would fit exactly, but the trailing space is
    // dropped; 80 has room for the "K" as well. With room for 5 not even the ellipsis fits, yet it
    // is still shown, while an empty text stays empty.
    struct Case {
        const char* text;
        float room;
        const char* shown;
    } cases[] = {
        {"Anand", 50, "Anand"},
        {"Anand", 200, "Anand"},
        {"Anand Kumar", 60, "Anand\xE2\x80\xA6"},
        {"Anand Kumar", 70, "Anand\xE2\x80\xA6"},
        {"Anand Kumar", 80, "Anand K\xE2\x80\xA6"},
        {"J\xC3\xBCrgen M\xC3\xBCller", 40,
         "J\xC3\xBC"
         "r\xE2\x80\xA6"},
        {"Anand", 5, "\xE2\x80\xA6"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::FitWithEllipsis(c.text, c.room, width), c.shown)
            << c.text << " in " << c.room;
    }
}
