// The window's splitter front end while another split holds the splitter
// (the window opens a second recording from its event loop): the request is
// refused with its own outcome and message, nothing is made in the
// temporary root, and the running split goes on to its end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "player/recording/split_runner.h"
#include "recording_builder.h"
#include "splitter/read/kvx.h"
#include "splitter/write/kvx_split.h"
#include "test_support.h"

namespace {

using kvx_test::Bytes;
using kvx_test::MultiPayloadPacket;
using kvx_test::Payload;
using kvx_test::RecordingBuilder;
using kvx_test::TempDir;

// Builds four packets, each with a 3000-byte payload for stream 2 and a 2000-byte one for stream
// 3. Times run 0, 40, 80, 120, and only object 0 of each stream is a key, so both channels can
// start at the first packet.
RecordingBuilder TwoChannels() {
    RecordingBuilder b;
    for (uint8_t i = 0; i < 4; ++i) {
        b.packets.push_back(MultiPayloadPacket(
            {Payload{.stream = 2, .key = i == 0, .object_number = i, .pts = 40u * i,
                     .data = Bytes(3000, i)},
             Payload{.stream = 3, .key = i == 0, .object_number = i, .pts = 40u * i,
                     .data = Bytes(2000, i)}}));
    }
    return b;
}

// Parks the splitting thread inside its progress callback. `waiting` tells the test that the split
// has begun and `release` lets it go on; both are touched only under `lock`.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool waiting = false;
    bool release = false;
    static int AtPacket(uint64_t done, uint64_t, void* user) {
        auto* gate = static_cast<Gate*>(user);
        // Only the report for the first packet blocks; the others return 0 at once, which lets the
        // split continue.
        if (done != 1) return 0;
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->waiting = true;
        gate->changed.notify_all();
        // Waiting gives up the mutex, so the test can read `waiting` and later set `release`.
        gate->changed.wait(hold, [gate] { return gate->release; });
        return 0;
    }
};

TEST(SplitRefusal, SecondSplitIsRefusedAndMakesNothing) {
    TempDir home, dir, out;
    setenv("XDG_CACHE_HOME", home.path().c_str(), 1);
    const std::string first = TwoChannels().Write(dir.path(), "first.kvx");
    const std::string second = TwoChannels().Write(dir.path(), "second.kvx");
    ASSERT_EQ(kvx_open_recording(first.c_str()), KVX_SUCCESS);
    Gate gate;
    kvx_set_progress_callback(&Gate::AtPacket, &gate);
    int rc = 0;
    std::thread worker([&] { rc = kvx_split_recording(out.path().c_str(), 0); });
    {
        std::unique_lock<std::mutex> hold(gate.lock);
        // The predicate covers a worker that got here first: if `waiting` is already true, the
        // missed notification does no harm.
        gate.changed.wait(hold, [&] { return gate.waiting; });
    }

    korvo::recording::SplitRunner runner;
    // Runs while the worker is parked, and the gate opens only further down, so a Run that waited
    // for the splitter would hang here instead of being refused.
    const korvo::recording::SplitOutcome outcome = runner.Run(second);
    EXPECT_EQ(outcome.kind, korvo::recording::SplitOutcome::Kind::Refused);
    EXPECT_TRUE(outcome.folder.empty());
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_NE(outcome.messages[0].find("being split"), std::string::npos);
    // The root may be absent or empty. The existence check comes first because is_empty throws on
    // a missing path.
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/RUvadoro") &&
                 !std::filesystem::is_empty(home.path() + "/RUvadoro"));

    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.release = true;
    }
    gate.changed.notify_all();
    worker.join();
    // Cleared after the join, so the split below runs without the gate and no pointer to this
    // local outlives it.
    kvx_set_progress_callback(nullptr, nullptr);
    EXPECT_EQ(rc, KVX_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(out.path() + "/Video2.kvx"));
    // The splitter is free again: the same request now splits.
    EXPECT_EQ(runner.Run(second).kind, korvo::recording::SplitOutcome::Kind::Split);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
