/*
 * Attaches a trace to an engine, writes one event, plays one frame and reads the file while the
 * trace is still open, so closing it cannot be what put the line there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/trace.h"

namespace {

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A running game's trace can be read, up to the frame just played, by another process.
TEST(TraceFile, EventsReachTheFileByTheEndOfTheirFrame) {
    auto file = std::filesystem::temp_directory_path() /
                ("ludo-trace-" + std::to_string(::getpid()) + ".jsonl");
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    engine::Trace trace;
    ASSERT_TRUE(trace.Open(file.string()));
    engine.SetTrace(&trace);
    trace.Write("turn", {{"seat", 2}});
    engine.Frame();
    EXPECT_EQ(Contents(file), "{\"t\":0.0,\"event\":\"turn\",\"seat\":2}\n");
    // The trace is destroyed before the engine, so the engine must drop its pointer first.
    engine.SetTrace(nullptr);
    trace.Close();
    std::filesystem::remove(file);
}

}  // namespace
