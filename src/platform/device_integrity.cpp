/*
 * Answers the root check with a constant, without probing the system.
 */
#include "platform/device_integrity.h"

namespace platform {

bool IsDeviceRooted() {
    return false;
}

}  // namespace platform
