/*
 * Builds a small tree with one widget of each kind under an inactive panel, dumps the engine to
 * JSON and compares the panel's part as exact text, which pins the order of the keys as well as
 * their values.
 */
#include "app/widget_dump.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/widgets.h"

namespace app {
namespace {

TEST(WidgetDump, GivesEachNodeItsFlagsTextAndValueInAFixedOrder) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    auto* panel = engine.SceneLayer().Add<engine::Node>("LoginUI");
    // Makes every descendant report "visible":false while its own "active" stays true, so the two
    // flags can be told apart.
    panel->SetActive(false);
    auto* pass = panel->Add<engine::InputField>("inploginpass");
    pass->content = engine::InputField::Content::Password;
    // The é takes two bytes in UTF-8, yet six asterisks are expected: the mask counts characters,
    // not bytes.
    pass->SetText("sécret");
    auto* button = panel->Add<engine::Button>("btnLogin", "Login");
    button->action = "Action_Login";
    button->SetInteractable(false);
    panel->Add<engine::Toggle>("tglSound", true);
    auto* dd = panel->Add<engine::Dropdown>("ddColor");
    dd->options = {"Red", "Green"};
    dd->SetValue(1, false);
    // Widened to double, 0.8f would print as 0.800000011920929, so the expected 0.8 needs the
    // value written in short form.
    panel->Add<engine::Image>("Loader")->SetFillAmount(0.8f);

    auto json = DumpEngine(engine);
    // No scene has been loaded, which the dump shows as -1.
    EXPECT_EQ(json["scene"], -1);
    // The path goes from the root through its first child, the scene layer, to the panel.
    const auto& login = json["root"]["children"][0]["children"][0];
    EXPECT_EQ(login.dump(),
              R"({"name":"LoginUI","type":"Panel","active":false,"visible":false,)"
              R"("interactable":true,"children":[)"
              R"({"name":"inploginpass","type":"InputField","active":true,"visible":false,)"
              R"("interactable":true,"text":"******","children":[]},)"
              R"({"name":"btnLogin","type":"Button","active":true,"visible":false,)"
              R"("interactable":false,"text":"Login","action":"Action_Login","children":[)"
              R"({"name":"Text","type":"Text","active":true,"visible":false,"interactable":true,)"
              R"("text":"Login","children":[]}]},)"
              R"({"name":"tglSound","type":"Toggle","active":true,"visible":false,)"
              R"("interactable":true,"value":true,"children":[]},)"
              R"({"name":"ddColor","type":"Dropdown","active":true,"visible":false,)"
              R"("interactable":true,"text":"Green","value":1,"children":[]},)"
              R"({"name":"Loader","type":"Image","active":true,"visible":false,)"
              R"("interactable":true,"value":0.8,"children":[]}]})");
}

}  // namespace
}  // namespace app
