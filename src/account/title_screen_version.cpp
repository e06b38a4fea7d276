#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "account/title_screen.h"
#include "account/version_check.h"
#include "engine/engine.h"
#include "engine/task.h"
#include "engine/widgets.h"

namespace account {

void TitleScreen::CheckGameVersion() {
    tasks_.Start(VersionProcess());
}

engine::Task TitleScreen::VersionProcess() {
    ApiAnswer answer = co_await services_.api->Get("/app_version");
    ApplyVersionAnswer(answer);
}

void TitleScreen::ApplyVersionAnswer(const ApiAnswer& answer) {
    std::optional<VersionAnswer> v =
        ReadVersionAnswer(answer, services_.settings.VERSION, ISDeveloperMode);
    if (!v) {
        return;
    }
    if (v->apkLink) {
        New_version_Link = *v->apkLink;
    }
    if (v->newVersion) {
        services_.feedback->ShowVersionUI();
    }
    if (v->underMaintenance) {
        services_.feedback->ShowUnderMaintanceUI(v->note);
    }
    if (v->websiteLink) {
        New_Website_Link = *v->websiteLink;
    }
    auto setAll = [](const std::vector<engine::NodeRef>& refs, const std::string& text) {
        for (const auto& ref : refs) {
            if (auto* t = engine::Node::Lock<engine::Text>(ref)) {
                t->text = text;
            }
        }
    };
    if (v->number) {
        GameDefaults::SetWHATSUPNO(*v->number);
        setAll(txtContactNo, *v->number);
    }
    if (v->email) {
        GameDefaults::SetCONTACTEMAIL(*v->email);
        setAll(txtCOntactEmail, *v->email);
    }
}

void TitleScreen::Action_Open_Web() {
    Tap();
    if (!New_version_Link.empty()) {
        engine_.Device().OpenUrl(New_version_Link);
    }
}

}  // namespace account
