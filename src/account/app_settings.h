#pragma once

#include <optional>
#include <string>

namespace account {

// Deployment values of the client: where the operator's servers are and how the build behaves.
// Defaults point at the local dev server; a configuration file overrides them and the command
// line overrides both. Nothing here is ever logged. The run's one copy is the application
// context's, built by the entry point.
struct AppSettings {
    std::string APIURL = "http://127.0.0.1:8080/";
    std::string SOCKETURL = "ws://127.0.0.1:8080/socket.io/?EIO=4&transport=websocket";
    int VERSION = 5;
    // The maintenance access value sent as `session-data`; the default is the local dev
    // server's placeholder, a deployment sets its own in the configuration file.
    std::string SESSION_DATA = DefaultSessionData();
    bool ISDeveloperMode = false;
    // The mixing text of the profile entries' check value. Part of the stored format: entries
    // written with one value read as invalid under another.
    std::string MD5_KEY = DefaultMd5Key();
    // Names the install when deriving the device identifier.
    std::string appId = "ludo";
    // A private certificate authority for the API and the socket server (PEM), empty for the
    // system's.
    std::string caFile;
    // Support mail goes here when the version answer named no contact address.
    std::string supportEmail = "support@example.com";
    // The how-to-play video, opened in the system's player.
    std::string howToVideoUrl = "http://127.0.0.1:8080/how_to_play.mp4";
    // The update package and, beside it with ".sha256" appended, its published SHA-256; empty
    // means the API server's "downloads/kavimbo.apk".
    std::string updatePackageUrl;
    std::string UpdatePackageUrl() const {
        return updatePackageUrl.empty() ? APIURL + "downloads/kavimbo.apk" : updatePackageUrl;
    }
    // The push service's application id (the operator's push account assigns it).
    std::string pushAppId = "00000000-0000-4000-8000-000000000000";
    // Shows the title's Facebook button. Off on the desktop, where no identity provider exists:
    // the button could only start a loading indicator that ends in the no-connection panel.
    bool facebookLogin = false;
    // The online match's link watch: a ping every pingWaitTime seconds, the link counted lost
    // once more than pingDropCount of them are unanswered.
    int pingDropCount = 3;
    float pingWaitTime = 2.0f;

    // What the command line may set; unset fields keep the file's or the default value.
    struct Overrides {
        std::optional<std::string> configFile;
        std::optional<std::string> apiUrl;
        std::optional<std::string> socketUrl;
        std::optional<std::string> caFile;
        std::optional<bool> developerMode;
    };

    static const std::string& DefaultMd5Key();
    static const std::string& DefaultSessionData();

    // Reads a JSON object whose keys are the field names above; unknown keys are ignored.
    // False with a reason when the file cannot be read or is not such an object; then no field
    // has changed.
    bool LoadFile(const std::string& path, std::string& error);

    // Defaults, then the configuration file, then the command line.
    static bool Configure(AppSettings& settings, const Overrides& overrides, std::string& error);
};

}  // namespace account
