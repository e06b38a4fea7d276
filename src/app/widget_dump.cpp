/*
 * Describes the widget tree as JSON. DumpEngine starts at the root, DumpNode writes the fields
 * common to nodes and calls itself for the children, and AddTextAndValue adds what the widget's
 * type has to show. ordered_json keeps insertion order, so the order of the assignments is the
 * order of the keys in the output.
 */
#include "app/widget_dump.h"

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/widgets.h"

namespace app {

namespace {

// Four decimals: 0.8f reads as 0.8, not 0.800000011920929.
double Rounded(float v) {
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}

// The first matching cast wins, and a node of none of these types gets no text or value key. A
// button without a label likewise has no text key.
void AddTextAndValue(const engine::Node& node, nlohmann::ordered_json& out) {
    if (auto* text = dynamic_cast<const engine::Text*>(&node)) {
        out["text"] = text->text;
    } else if (auto* button = dynamic_cast<const engine::Button*>(&node)) {
        if (button->Label() != nullptr) {
            out["text"] = button->Label()->text;
        }
        if (!button->action.empty()) {
            out["action"] = button->action;
        }
    } else if (auto* field = dynamic_cast<const engine::InputField*>(&node)) {
        // The mask gives away only the length, counted in characters, so a multibyte letter yields
        // one star.
        out["text"] = field->content == engine::InputField::Content::Password || field->secret
                          ? std::string(engine::Utf8Length(field->Value()), '*')
                          : field->Value();
    } else if (auto* toggle = dynamic_cast<const engine::Toggle*>(&node)) {
        out["value"] = toggle->IsOn();
    } else if (auto* dropdown = dynamic_cast<const engine::Dropdown*>(&node)) {
        out["text"] = dropdown->SelectedText();
        out["value"] = dropdown->Value();
    } else if (auto* image = dynamic_cast<const engine::Image*>(&node)) {
        out["value"] = Rounded(image->FillAmount());
        if (!image->sprite.empty()) {
            out["sprite"] = image->sprite;
        }
    } else if (auto* scroll = dynamic_cast<const engine::ScrollView*>(&node)) {
        out["value"] = Rounded(scroll->NormalizedPosition());
    }
}

}  // namespace

nlohmann::ordered_json DumpNode(const engine::Node& node) {
    nlohmann::ordered_json out;
    out["name"] = node.Name();
    out["type"] = node.TypeName();
    out["active"] = node.Active();
    out["visible"] = node.Visible();
    out["interactable"] = node.Interactable();
    AddTextAndValue(node, out);
    // Made an array up front so that a leaf is written as [] and not null.
    auto children = nlohmann::ordered_json::array();
    for (const auto& child : node.Children()) {
        children.push_back(DumpNode(*child));
    }
    out["children"] = std::move(children);
    return out;
}

nlohmann::ordered_json DumpEngine(engine::Engine& engine) {
    nlohmann::ordered_json out;
    out["scene"] = engine.Scenes().ActiveIndex();
    out["root"] = DumpNode(engine.Root());
    return out;
}

}  // namespace app
