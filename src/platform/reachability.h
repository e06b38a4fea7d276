#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class EventQueue;
}

namespace platform {

// Whether the device can reach the network. Check() never blocks and never answers inside the
// call: the answer runs later on the logic thread, between frames.
class Reachability {
  public:
    virtual ~Reachability() = default;
    virtual void Check(std::function<void(bool reachable)> done) = 0;
};

// The device's own view: reachable while any interface other than loopback has an address.
class InterfaceReachability final : public Reachability {
  public:
    explicit InterfaceReachability(engine::EventQueue& events) : events_(events) {}
    void Check(std::function<void(bool reachable)> done) override;

  private:
    engine::EventQueue& events_;
};

// For tests: answers `reachable` through the engine's event queue at the next frame. With
// `manual` set the answers wait until Answer() sends them, to model a slow network.
class FakeReachability final : public Reachability {
  public:
    explicit FakeReachability(engine::EventQueue& events) : events_(events) {}
    void Check(std::function<void(bool reachable)> done) override;
    // Sends `value` to every check still waiting.
    void Answer(bool value);
    size_t Waiting() const { return waiting_.size(); }

    bool reachable = true;
    bool manual = false;
    int checks = 0;

  private:
    engine::EventQueue& events_;
    std::vector<std::function<void(bool)>> waiting_;
};

}  // namespace platform
