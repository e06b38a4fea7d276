#pragma once

namespace platform {

// Whether the device has been rooted (its operating system opened up to the user), which the
// start-up refuses. A desktop has no such notion: it always answers false.
bool IsDeviceRooted();

}  // namespace platform
