/*
 * Checks that jobs run in the order posted, and that stopping lets the running job finish but
 * drops those still waiting.
 */
#include "platform/job_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace tarnix {
namespace {

TEST(JobThread, RunsJobsInOrderAndStopDropsWhatWaits) {
    std::vector<int> ran;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        JobThread jobs;
        ASSERT_TRUE(jobs.Post([&] { ran.push_back(1); }));
        ASSERT_TRUE(jobs.Post([&] {
            ran.push_back(2);
            started.set_value();
            released.wait();
        }));
        ASSERT_TRUE(jobs.Post([&] { ran.push_back(3); }));
        started.get_future().wait();
        // Stop waits for the running job; job 3, still waiting, never runs.
        std::thread stopper([&] { jobs.Stop(); });
        // Post is refused once Stop has taken effect, so the loop ends only then. Releasing job 2
        // any earlier could let job 3 start before the stop.
        while (jobs.Post([] {})) {
        }
        release.set_value();
        stopper.join();
        EXPECT_FALSE(jobs.Post([&] { ran.push_back(4); }));
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tarnix
