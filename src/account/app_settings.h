#pragma once

#include <string>

namespace account {

// Deployment values of the client: where the operator's servers are and how the build behaves.
// Defaults point at the local dev server; a configuration file and the command line override
// them. Nothing here is ever logged.
struct AppSettings {
    std::string APIURL = "http://127.0.0.1:8080/";
    std::string SOCKETURL = "ws://127.0.0.1:8080/socket.io/?EIO=4&transport=websocket";
    int VERSION = 5;
    // The maintenance access value sent as `session-data`.
    std::string SESSION_DATA;
    bool ISDeveloperMode = false;
    // A private certificate authority for the API and the socket server (PEM), empty for the
    // system's.
    std::string caFile;

    // The settings of this run.
    static AppSettings& Current();

    // Reads a JSON object whose keys are the field names above; unknown keys are ignored.
    // False with a reason when the file cannot be read or is not such an object.
    bool LoadFile(const std::string& path, std::string& error);
};

}  // namespace account
