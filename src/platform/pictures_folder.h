#pragma once

#include <string>

namespace platform {

// The user's Pictures folder: XDG_PICTURES_DIR from the user-dirs file of the XDG config folder,
// else ~/Pictures.
std::string PicturesFolder();

}  // namespace platform
