/*
 * Records audio calls as lines of text in call order instead of playing them, and keeps named
 * images with a version number for each.
 */
#include <fmt/format.h>

#include "engine/audio_output.h"
#include "engine/image_store.h"

namespace engine {

void RecordingAudioOutput::Play(int channel, std::string_view clip, float volume, bool loop) {
    calls.push_back(
        fmt::format("play {} {} {:g} {}", channel, clip, volume, loop ? "loop" : "once"));
}

void RecordingAudioOutput::SetChannelVolume(int channel, float volume) {
    calls.push_back(fmt::format("volume {} {:g}", channel, volume));
}

void RecordingAudioOutput::SetMasterVolume(float volume) {
    calls.push_back(fmt::format("master {:g}", volume));
}

// Each Put takes a new number from one store-wide counter, so replacing or re-adding a name
// changes its Version().
void ImageStore::Put(const std::string& name, ImageData image) {
    images_[name] = Entry{std::move(image), nextVersion_++};
}

const ImageData* ImageStore::Get(const std::string& name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : &it->second.image;
}

// An unknown or removed name gives 0.
uint64_t ImageStore::Version(const std::string& name) const {
    auto it = images_.find(name);
    return it == images_.end() ? 0 : it->second.version;
}

void ImageStore::Remove(const std::string& name) {
    images_.erase(name);
}

// Without a decoder, or with no bytes, the result is empty and no decoding is tried.
std::optional<ImageData> ImageStore::Decode(const std::vector<uint8_t>& bytes) const {
    if (!decoder_ || bytes.empty()) {
        return std::nullopt;
    }
    return decoder_(bytes);
}

}  // namespace engine
