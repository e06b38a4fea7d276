#include "account/version_check.h"

namespace account {

std::optional<VersionAnswer> ReadVersionAnswer(const ApiAnswer& answer, int currentVersion,
                                               bool developerMode) {
    if (answer.body.empty() || !answer.isJsonObject || answer.status != 1 ||
        !answer.data.is_object()) {
        return std::nullopt;
    }
    const nlohmann::json& data = answer.data;
    VersionAnswer out;
    out.apkLink = FieldText(data, "apk_link");
    if (data.contains("value")) {
        std::optional<int> value = FieldInt(data, "value");
        out.newVersion = value.has_value() && *value != currentVersion;
    }
    out.underMaintenance = FieldText(data, "undermaintenance") == "Y" && !developerMode;
    if (out.underMaintenance) {
        out.note = FieldText(data, "note");
    }
    out.websiteLink = FieldText(data, "website_link");
    out.number = FieldText(data, "number");
    out.email = FieldText(data, "email");
    return out;
}

}  // namespace account
