/*
 * Plays an emoji bubble as one coroutine that steps the image through its frames while tweens move
 * and fade it. Spawn fills in the frames and position before calling Play, because Run reads both.
 * The task scope belongs to the node itself, which is why the bubble cannot simply delete itself
 * at the end.
 */
#include "core/emoji_animation.h"

#include "engine/image.h"
#include "engine/scheduler.h"
#include "engine/task.h"
#include "engine/tween.h"

namespace core {

EmojiAnimation::EmojiAnimation(std::string name) : engine::Node(std::move(name)) {
    SetSize({140, 140});
    image = Add<engine::Image>("image");
    image->SetSize({140, 140});
}

EmojiAnimation* EmojiAnimation::Spawn(engine::Node& layer, engine::Vec2 position,
                                      std::vector<std::string> frames) {
    auto* bubble = layer.Add<EmojiAnimation>("EmojiAnimation");
    bubble->sprites = std::move(frames);
    bubble->SetPosition(position);
    bubble->SetScale({1, 1});
    bubble->SetActive(true);
    bubble->Play();
    return bubble;
}

void EmojiAnimation::Play() {
    tasks_.Start(Run());
}

engine::Task EmojiAnimation::Run() {
    if (!sprites.empty()) {
        image->sprite = sprites.front();
    }
    engine::Vec2 p = Position();
    // The tween is not awaited, so the rise overlaps the first frames. With three frames the
    // bubble lives 1.5 + 0.5 + 1.5 = 3.5 s.
    engine::Tween::Move(*this, {p.x, p.y - 225}, 0.7);
    for (const std::string& frame : sprites) {
        image->sprite = frame;
        co_await engine::Wait(0.5);
    }
    co_await engine::Wait(0.5);
    engine::Tween::Fade(*image, 0, 0.5);
    co_await engine::Wait(1.5);
    // Removing the node destroys this task's owner: hand the removal to the scheduler so it
    // happens after this step has finished.
    engine::NodeRef self = Weak();
    if (auto* scheduler = engine::Scheduler::Current()) {
        // The lambda holds a weak reference because the bubble may be gone, for example with its
        // layer, before the scheduler runs it.
        scheduler->Soon([self] {
            if (engine::Node* me = engine::Node::Lock(self)) {
                if (engine::Node* parent = me->Parent()) {
                    parent->DestroyChild(me);
                }
            }
        });
    }
}

}  // namespace core
