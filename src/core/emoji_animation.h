#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/task_scope.h"

namespace engine {
class Image;
}

namespace core {

// The frames of one emoji.
struct Emoji {
    std::vector<std::string> sprites;
};

// A bubble that rises from a seat playing an emoji's frames, fades out and removes itself:
// frames 0.5 s each, then 0.5 s, a 0.5 s fade, and gone 1.5 s after the fade began.
class EmojiAnimation : public engine::Node {
  public:
    explicit EmojiAnimation(std::string name);
    // Places a new bubble under `layer` at `position` (the seat's emoji anchor) and starts it.
    static EmojiAnimation* Spawn(engine::Node& layer, engine::Vec2 position,
                                 std::vector<std::string> frames);

    std::vector<std::string> sprites;
    engine::Image* image = nullptr;
    // Starts the animation (called when the bubble is first shown).
    void Play();

  private:
    engine::Task Run();
    engine::TaskScope tasks_;
};

}  // namespace core
