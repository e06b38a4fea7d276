#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

// Short notices that fade by themselves, drawn above everything, newest at the bottom.
class Toasts {
  public:
    explicit Toasts(Node& layer) : layer_(layer) {}

    void Show(const std::string& text, double seconds = 2.0);
    // Texts currently on screen, oldest first.
    std::vector<std::string> Showing() const;
    // Every text shown this run, for tests and the trace.
    const std::vector<std::string>& History() const { return history_; }

  private:
    void Relayout();
    Node& layer_;
    std::vector<std::string> history_;
    uint64_t counter_ = 0;
};

}  // namespace engine
