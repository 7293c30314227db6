// The run's pool: every task of a batch is taken exactly once, by a worker
// number of its own per thread, batch after batch; a task's exception ends
// its batch and comes out of wait, and the pool goes on with the next.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "map/task_pool.h"

TEST(task_pool, every_task_once_batch_after_batch) {
    const struct {
        int threads;
        bool help;
        size_t count;
    } cases[] = {{0, false, 50}, {0, true, 50}, {1, false, 1000}, {1, true, 1000}, {4, false, 3000},
                 {4, true, 3000}, {4, true, 0}, {8, false, 3}};
    for (const auto& c : cases) {
        vmap::task_pool pool(c.threads);
        ASSERT_EQ(pool.threads(), static_cast<size_t>(c.threads));
        for (int batch = 0; batch < 3; ++batch) {
            std::vector<std::atomic<int>> taken(c.count);
            std::mutex lock;
            std::set<std::pair<size_t, std::thread::id>> owners;
            pool.run(c.count,
                     [&](size_t k, size_t worker) {
                         ++taken[k];
                         std::lock_guard<std::mutex> hold(lock);
                         owners.insert({worker, std::this_thread::get_id()});
                     },
                     c.help);
            for (size_t k = 0; k < c.count; ++k) EXPECT_EQ(taken[k].load(), 1) << c.threads << " " << k;
            // One thread per worker number, and the numbers in range.
            std::set<size_t> numbers;
            for (const auto& o : owners) {
                EXPECT_LT(o.first, pool.workers());
                EXPECT_TRUE(numbers.insert(o.first).second) << "worker " << o.first << " on two threads";
            }
            if (!c.help && c.threads > 0) {
                for (const auto& o : owners) EXPECT_NE(o.second, std::this_thread::get_id());
            }
        }
    }
}

TEST(task_pool, a_failure_ends_its_batch_only) {
    for (int threads : {0, 3}) {
        vmap::task_pool pool(threads);
        std::atomic<size_t> ran{0};
        EXPECT_THROW(pool.run(100000,
                              [&](size_t k, size_t) {
                                  ++ran;
                                  if (k == 10) throw std::runtime_error("task 10");
                              },
                              true),
                     std::runtime_error);
        EXPECT_LT(ran.load(), 100000u) << "the tasks after the failure were dropped";
        std::atomic<size_t> again{0};
        pool.run(500, [&](size_t, size_t) { ++again; }, false);
        EXPECT_EQ(again.load(), 500u);
    }
}
