#pragma once

#include <string>

namespace engine {

// The data folder and the preference store hold the session token and, without a secret store,
// the remembered password: they are the user's alone.

// Creates the folder and its parents; a folder of the user's own that others may read or enter
// is made owner-only (0700), logged. Shared folders (sticky, like /tmp) and folders of other
// users are left as they are. False, with `error` set, when the folder cannot be made.
bool MakePrivateFolder(const std::string& path, std::string* error);

// Creates the file (empty) owner-only (0600) when missing, and makes a looser one of the
// user's own owner-only, logged.
void MakePrivateFile(const std::string& path);

}  // namespace engine
