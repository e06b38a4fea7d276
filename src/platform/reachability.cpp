/*
 * Answers network checks by posting the callback to the event queue, so a caller's code never runs
 * inside its own Check call.
 */
#include "platform/reachability.h"

#include <algorithm>

#include "engine/event_queue.h"
#include "platform/ip_manager.h"

namespace platform {

void InterfaceReachability::Check(std::function<void(bool reachable)> done) {
    auto addresses = IPManager::ListAddresses();
    // An empty address list gives false, so a device without interfaces counts as unreachable.
    bool reachable = std::any_of(addresses.begin(), addresses.end(), [](const auto& a) {
        return IPManager::IsExternalAddress(a.address);
    });
    events_.Post([done = std::move(done), reachable] { done(reachable); });
}

void FakeReachability::Check(std::function<void(bool reachable)> done) {
    ++checks;
    if (manual) {
        waiting_.push_back(std::move(done));
        return;
    }
    events_.Post([done = std::move(done), value = reachable] { done(value); });
}

void FakeReachability::Answer(bool value) {
    // The list is emptied before posting, so each waiting check is answered once.
    auto answers = std::move(waiting_);
    waiting_.clear();
    for (auto& done : answers) {
        events_.Post([done = std::move(done), value] { done(value); });
    }
}

}  // namespace platform
