#pragma once

#include <string>

namespace engine {

// What the device tells about itself; the id is stable for one install on one machine.
struct DeviceInfo {
    std::string uniqueIdentifier;
    std::string name;
    std::string model;
    std::string operatingSystem;
    std::string processorType;
    int processorCount = 0;
    int systemMemoryMb = 0;

    // Reads the running machine; the id is derived from /etc/machine-id (or the host name when
    // there is none) and the app id, hashed, so it reveals neither.
    static DeviceInfo Read(const std::string& appId);
};

}  // namespace engine
