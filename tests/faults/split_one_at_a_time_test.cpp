// The splitter keeps the recording being split in a process-wide context.
// While a split runs (the player runs it on a worker thread), a second open,
// a second split or a release from another thread must be refused with a
// code and leave the running split's recording alone.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "split_test_support.h"

namespace kvx_split_test {
namespace {

using kvx_test::MultiPayloadPacket;
using kvx_test::Payload;
using kvx_test::RecordingBuilder;
using kvx_test::TempDir;

RecordingBuilder TwoChannels(uint8_t packets) {
    RecordingBuilder b;
    for (uint8_t i = 0; i < packets; ++i) {
        b.packets.push_back(MultiPayloadPacket(
            {Payload{.stream = 2, .key = i == 0, .object_number = i, .pts = 40u * i,
                     .data = Bytes(3000, i)},
             Payload{.stream = 3, .key = i == 0, .object_number = i, .pts = 40u * i,
                     .data = Bytes(2000, i)}}));
    }
    return b;
}

// Holds the split at its first packet until the other thread has tried.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool split_waiting = false;
    bool release = false;

    static int AtPacket(uint64_t done, uint64_t, void* user) {
        auto* gate = static_cast<Gate*>(user);
        if (done != 1) return 0;
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->split_waiting = true;
        gate->changed.notify_all();
        gate->changed.wait(hold, [gate] { return gate->release; });
        return 0;
    }
};

TEST(SplitOneAtATime, SecondRequestsAreRefusedWhileOneRuns) {
    TempDir dir, out, second_out;
    const std::string first = TwoChannels(6).Write(dir.path(), "first.kvx");
    const std::string second = TwoChannels(3).Write(dir.path(), "second.kvx");
    ASSERT_EQ(kvx_open_recording(first.c_str()), KVX_SUCCESS);
    kvx_file* running = g_current_recording;

    Gate gate;
    kvx_set_progress_callback(&Gate::AtPacket, &gate);
    int split_rc = 0;
    std::thread worker([&] { split_rc = kvx_split_recording(out.path().c_str(), 0); });
    {
        std::unique_lock<std::mutex> hold(gate.lock);
        gate.changed.wait(hold, [&] { return gate.split_waiting; });
    }

    EXPECT_EQ(kvx_open_recording(second.c_str()), KVX_ERROR_BUSY);
    EXPECT_EQ(g_current_recording, running);
    EXPECT_EQ(kvx_split_recording(second_out.path().c_str(), 0), KVX_ERROR_BUSY);
    kvx_release_recording();
    EXPECT_EQ(g_current_recording, running) << "released under the running split";
    EXPECT_TRUE(std::filesystem::is_empty(second_out.path()));

    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.release = true;
    }
    gate.changed.notify_all();
    worker.join();
    kvx_set_progress_callback(nullptr, nullptr);

    // The held split finished whole, and the splitter takes the next one.
    EXPECT_EQ(split_rc, KVX_SUCCESS);
    EXPECT_EQ(g_current_recording, nullptr);
    EXPECT_EQ(Split(second, second_out.path()), KVX_SUCCESS);
    // Byte for byte what an undisturbed split makes.
    TempDir undisturbed;
    ASSERT_EQ(Split(first, undisturbed.path()), KVX_SUCCESS);
    for (const char* name : {"Audio1.wav", "Video1.kvx", "Video2.kvx"}) {
        SCOPED_TRACE(name);
        const Bytes held = ReadBytes(out.path() + "/" + name);
        EXPECT_FALSE(held.empty());
        EXPECT_EQ(held, ReadBytes(undisturbed.path() + "/" + name));
    }
    EXPECT_EQ(kvx_result_name(KVX_ERROR_BUSY), std::string("KVX_ERROR_BUSY"));
}

}  // namespace
}  // namespace kvx_split_test
