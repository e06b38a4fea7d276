/*
 * Builds one JSON object per event and sends it to an open file, an in-memory list, or both. Open
 * or StartCapture must come before Write, which otherwise returns at once.
 */
#include "engine/trace.h"

#include "engine/scheduler.h"

namespace engine {

bool Trace::Open(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file) {
        return false;
    }
    out_ = std::move(file);
    return true;
}

void Trace::Close() {
    out_.reset();
}

void Trace::Write(const std::string& event, nlohmann::json fields) {
    if (!out_ && !capturing_) {
        return;
    }
    // ordered_json keeps insertion order, so a line starts with t and event; a field with either
    // name would replace that value.
    nlohmann::ordered_json line;
    Scheduler* scheduler = Scheduler::Current();
    line["t"] = scheduler ? scheduler->Now() : 0.0;
    line["event"] = event;
    for (auto& [key, value] : fields.items()) {
        line[key] = value;
    }
    if (capturing_) {
        captured_.push_back(nlohmann::json(line));
    }
    if (out_) {
        *out_ << line.dump() << '\n';
        unflushed_ = true;
    }
}

void Trace::Flush() {
    if (out_ && unflushed_) {
        out_->flush();
        unflushed_ = false;
    }
}

void Trace::StartCapture() {
    capturing_ = true;
    captured_.clear();
}

std::vector<nlohmann::json> Trace::StopCapture() {
    capturing_ = false;
    return std::move(captured_);
}

}  // namespace engine
