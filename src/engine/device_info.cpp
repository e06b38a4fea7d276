/*
 * Fills a DeviceInfo from Linux system files and system calls. Sources that may be absent have a
 * fallback, such as the host name for the machine id or the machine type for the model.
 */
#include "engine/device_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

namespace engine {

namespace {

// A file that cannot be opened gives an empty string, which Read takes as the sign to use its
// fallback.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string Trim(std::string s) {
    // The parameter is unsigned because isspace is undefined for negative char values, which UTF-8
    // bytes can be.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// FNV-1a, twice with different seeds, for a 128-bit looking id; not a secret, just stable.
std::string StableId(const std::string& text) {
    auto fnv = [&](uint64_t h) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        return h;
    };
    std::ostringstream out;
    // The width applies only to the next value, so it is set again for the second half; the
    // padding keeps the id at 32 digits.
    out << std::hex << std::setfill('0') << std::setw(16) << fnv(1469598103934665603ULL)
        << std::setw(16) << fnv(0x9E3779B97F4A7C15ULL);
    return out.str();
}

}  // namespace

DeviceInfo DeviceInfo::Read(const std::string& appId) {
    DeviceInfo info;
    char host[256] = {};
    // The last byte stays zero, so even a cut-off name is terminated.
    gethostname(host, sizeof host - 1);
    std::string machineId = Trim(FirstLine("/etc/machine-id"));
    info.uniqueIdentifier =
        StableId((machineId.empty() ? std::string(host) : machineId) + "/" + appId);
    info.name = host;

    utsname uts{};
    uname(&uts);
    std::string product = Trim(FirstLine("/sys/devices/virtual/dmi/id/product_name"));
    info.model = product.empty() ? std::string(uts.machine) : product;

    std::string os = "Linux";
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            // Skips the 12 characters of the key and its equals sign, so PRETTY_NAME="Debian"
            // becomes Debian once the quotes are gone.
            os = line.substr(12);
            std::erase(os, '"');
        }
    }
    info.operatingSystem = os + " (" + uts.release + ")";

    std::ifstream cpu("/proc/cpuinfo");
    for (std::string line; std::getline(cpu, line);) {
        if (line.rfind("model name", 0) == 0) {
            auto colon = line.find(':');
            info.processorType = Trim(line.substr(colon + 1));
            break;
        }
    }
    if (info.processorType.empty()) {
        info.processorType = uts.machine;
    }
    info.processorCount = static_cast<int>(std::thread::hardware_concurrency());
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying so the byte count fits where long has 32 bits: 4194304 pages of
    // 4096 bytes give 16384 MB.
    info.systemMemoryMb =
        static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    return info;
}

}  // namespace engine
