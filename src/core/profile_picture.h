#pragma once

#include <string>

#include "engine/image.h"

namespace engine {
class ImageStore;
}

namespace core {

// A player's picture in a circle: the picture named by `sprite` when the image store holds it
// (made round with RoundPicture), otherwise a placeholder that is plainly not a photo: a person's
// silhouette, or a robot's head for a computer seat, white on a disc of the seat's colour.
class ProfilePicture : public engine::Image {
  public:
    explicit ProfilePicture(std::string name) : engine::Image(std::move(name)) {}
    void DrawSelf(engine::Painter& painter) const override;

    // Whether a picture is shown (else the placeholder).
    bool HasPicture() const;
    // Shows what `other` shows.
    void ShowAs(const ProfilePicture& other);

    engine::Color seatTint{150, 155, 175, 255};
    bool computer = false;
};

// The name under which `images` holds a round copy of picture `name` (the middle square, at most
// 256 pixels a side, transparent outside its circle), made when missing or older than the
// picture; empty when the store has no such picture.
std::string RoundPicture(engine::ImageStore& images, const std::string& name);

}  // namespace core
