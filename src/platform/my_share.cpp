/*
 * Hands text, links and mail drafts to the platform and logs how it went. MyShare passes each call
 * to its ShareLayer, which returns success or fills an error string, and Report turns that pair
 * into a log line. The desktop layer copies text to the clipboard and shows a toast, or builds a
 * mailto: address and has the device open it. Instance creates the service on first use, and later
 * calls find the same one among the app-wide objects.
 */
#include "platform/my_share.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace platform {

namespace {

// Works byte by byte, so a space becomes %20 and a two-byte UTF-8 letter becomes two escapes. The
// unsigned char matters: std::isalnum is undefined for negative values.
std::string PercentEncode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

// Needs exactly one '@' with text on both sides: "a@b" passes, "a@" fails because at + 1 equals
// the size. The character list leaves out '?', '&' and '%', so MailtoAddress can insert the
// recipient unencoded without it adding fields.
bool IsPlainAddress(const std::string& address) {
    size_t at = address.find('@');
    if (at == 0 || at == std::string::npos || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos) {
        return false;
    }
    return std::all_of(address.begin(), address.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+' || c == '@';
    });
}

}  // namespace

std::string MailtoAddress(const std::string& recipient, const std::string& subject,
                          const std::string& body) {
    if (!IsPlainAddress(recipient)) {
        return {};
    }
    return "mailto:" + recipient + "?subject=" + PercentEncode(subject) +
           "&body=" + PercentEncode(body);
}

bool DesktopShareLayer::Share(const std::string& text, const std::string& link, const std::string&,
                              std::string&) {
    // A blank link adds nothing to the text.
    bool blank = std::all_of(link.begin(), link.end(), [](unsigned char c) { return c == ' '; });
    // An empty link counts as blank too, since all_of is true for an empty range.
    engine_.Device().SetClipboardText(blank ? text : text + " " + link);
    engine_.GetToasts().Show("Copied to the clipboard, ready to share");
    return true;
}

bool DesktopShareLayer::ComposeMail(const std::string& subject, const std::string& body,
                                    const std::string& url, const std::string& recipient,
                                    std::string& error) {
    // An empty result can only mean a refused recipient, as every other result starts with
    // "mailto:".
    std::string address = MailtoAddress(recipient, subject, url.empty() ? body : body + "\n" + url);
    if (address.empty()) {
        error = "the recipient is not an e-mail address";
        return false;
    }
    if (!engine_.Device().OpenUrl(address)) {
        error = "no mail program could be opened";
        return false;
    }
    return true;
}

MyShare& MyShare::Instance(engine::Engine& engine) {
    if (auto* share = engine.AppWide().Get<MyShare>()) {
        return *share;
    }
    return *engine.AppWide().Offer(
        std::make_unique<MyShare>(std::make_unique<DesktopShareLayer>(engine)));
}

void MyShare::ShareData(const std::string& text, const std::string& link,
                        const std::string& image) {
    std::string error;
    // The layer writes into error before Report's body runs, and Report holds it by reference, so
    // it sees the final text.
    Report(layer_->Share(text, link, image, error), error);
}

void MyShare::ShareToEmail(const std::string& subject, const std::string& message,
                           const std::string& url, const std::string& recipient) {
    std::string error;
    Report(layer_->ComposeMail(subject, message, url, recipient, error), error);
}

void MyShare::Report(bool ok, const std::string& error) {
    if (ok) {
        spdlog::info("Sharing Completed.");
    } else {
        spdlog::info("Failed to share: {}", error);
    }
}

}  // namespace platform
