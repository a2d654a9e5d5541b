// The cut of a range on its worker thread: a kept file, a cancel, a job let
// go without keeping its file, and a name that is already taken. The
// channel file comes from a simulator recording split by kvxsplit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "player/recording/channel_cut_job.h"
#include "splitter/read/kvx_result.h"

namespace fs = std::filesystem;
using korvo::recording::ChannelCutJob;

namespace {

const std::string kChannelFile = std::string(CUT_MEDIA_DIR) + "/long/Video1.kvx";

class ChannelCutJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("cut_job_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ASSERT_TRUE(fs::exists(kChannelFile));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Output() const { return (folder_ / "range.kvx").string(); }

    // Runs the job to its end; the finished call must come exactly once.
    static void Finish(ChannelCutJob& job, std::atomic<int>& calls) {
        for (int i = 0; i < 600 && !job.Done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(job.Done());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(calls.load(), 1);
    }

    fs::path folder_;
};

TEST_F(ChannelCutJobTest, AKeptCutStaysAndIsSmallerThanItsChannel) {
    std::atomic<int> calls{0};
    {
        ChannelCutJob job([&calls] { ++calls; });
        ASSERT_TRUE(job.Start(kChannelFile, Output(), 4000, 9000));
        EXPECT_FALSE(job.Start(kChannelFile, Output(), 0, 1000));
        Finish(job, calls);
        ASSERT_EQ(job.Result(), KVX_SUCCESS) << job.Failure();
        EXPECT_EQ(job.Progress(), 1.0);
        EXPECT_EQ(job.Failure(), "");
        job.Keep();
    }
    ASSERT_TRUE(fs::exists(Output()));
    EXPECT_GT(fs::file_size(Output()), 0u);
    EXPECT_LT(fs::file_size(Output()), fs::file_size(kChannelFile) / 2);
}

// Whether it was stopped on its way or had ended unheard of, a job that
// goes without Keep leaves no file.
TEST_F(ChannelCutJobTest, CancelledOrNotKeptLeavesNothing) {
    for (bool cancelFirst : {true, false}) {
        std::atomic<int> calls{0};
        {
            ChannelCutJob job([&calls] { ++calls; });
            if (cancelFirst) job.Cancel();
            ASSERT_TRUE(job.Start(kChannelFile, Output(), 0, 15000));
            Finish(job, calls);
            if (cancelFirst) {
                EXPECT_EQ(job.Result(), KVX_ERROR_CANCELLED);
                EXPECT_NE(job.Failure().find("cancelled"), std::string::npos);
            } else {
                EXPECT_EQ(job.Result(), KVX_SUCCESS);
            }
        }
        EXPECT_FALSE(fs::exists(Output())) << (cancelFirst ? "cancelled" : "not kept");
    }
}

TEST_F(ChannelCutJobTest, AnExistingFileIsNeitherReplacedNorRemoved) {
    { std::ofstream(Output()) << "mine"; }
    std::atomic<int> calls{0};
    {
        ChannelCutJob job([&calls] { ++calls; });
        ASSERT_TRUE(job.Start(kChannelFile, Output(), 0, 3000));
        Finish(job, calls);
        EXPECT_EQ(job.Result(), KVX_ERROR_FAIL_OPEN_FILE);
        EXPECT_FALSE(job.Failure().empty());
    }
    std::ifstream in(Output());
    std::string text;
    in >> text;
    EXPECT_EQ(text, "mine");
}

}  // namespace
