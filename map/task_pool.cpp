/*
 * Hands out a batch's task numbers through one atomic counter to the pool's threads and, when
 * asked, to the calling thread. start() sets the batch up under the lock and wakes the threads;
 * each takes numbers until they run out, then lowers busy_. wait() sleeps until busy_ is 0 and
 * throws the first failure kept.
 */
#include "map/task_pool.h"

#include <system_error>

namespace vmap {

task_pool::task_pool(int threads) {
    for (int k = 0; k < threads; ++k) {
        try {
            threads_.emplace_back([this, k] { work(static_cast<size_t>(k)); });
        } catch (const std::system_error&) {
            break;  // the threads there are do the work
        }
    }
}

task_pool::~task_pool() {
    {
        // Set under the lock, so that a thread between its check and its sleep cannot miss the
        // end.
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

// One task taken by worker; false when none was left or it failed.
bool task_pool::take_task(size_t worker) {
    // With 3 tasks the takes give 0, 1 and 2; later ones give 3 or more and are refused.
    const size_t number = next_.fetch_add(1);
    if (number >= count_) return false;
    try {
        task_(number, worker);
    } catch (...) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!failure_) failure_ = std::current_exception();
        // Drops the numbers not yet taken; tasks already running on other threads still finish.
        next_ = count_;
        return false;
    }
    return true;
}

void task_pool::take(size_t worker) {
    while (take_task(worker)) {
    }
}

bool task_pool::take_one() { return take_task(threads_.size()); }

void task_pool::work(size_t worker) {
    size_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            // Comparing batch numbers lets a thread that comes late to the wait still see a batch
            // started before it.
            wake_.wait(hold, [&] { return ending_ || batch_ != seen; });
            if (ending_) return;
            seen = batch_;
        }
        take(worker);
        std::lock_guard<std::mutex> hold(lock_);
        if (--busy_ == 0) idle_.notify_all();
    }
}

void task_pool::start(size_t count, task_fn task) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        task_ = std::move(task);
        count_ = count;
        next_ = 0;
        failure_ = nullptr;
        if (!threads_.empty()) {
            busy_ = threads_.size();
            ++batch_;
        }
    }
    if (threads_.empty()) {
        take(0);
        return;
    }
    wake_.notify_all();
}

void task_pool::wait(bool help) {
    if (help) take(threads_.size());
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [&] { return busy_ == 0; });
    task_ = nullptr;
    if (failure_) {
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

void task_pool::run(size_t count, task_fn task, bool help) {
    start(count, std::move(task));
    wait(help);
}

}  // namespace vmap
