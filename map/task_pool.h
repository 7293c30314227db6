// The run's one pool of threads. A batch of tasks, numbered 0 to count - 1,
// is taken in turn: each thread takes the next number until none is left.
// The reading of the sources and the writing of the outputs are batches of
// the same pool; the thread that starts a batch may take its tasks too.
// Every thread keeps the signal mask of the thread that made the pool.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vmap {

class task_pool {
public:
    // task(number, worker): worker is the taking thread's own number, 0 to
    // workers() - 1, the same for every task that thread takes.
    using task_fn = std::function<void(size_t number, size_t worker)>;

    // Up to threads threads (fewer when the system gives no more; none at
    // all and every batch runs on the thread that starts it).
    explicit task_pool(int threads);
    ~task_pool();
    task_pool(const task_pool&) = delete;
    task_pool& operator=(const task_pool&) = delete;

    // The pool's threads, and one more number for the thread that starts
    // a batch and helps.
    size_t threads() const { return threads_.size(); }
    size_t workers() const { return threads_.size() + 1; }

    // Starts a batch (one at a time); without threads it runs here.
    void start(size_t count, task_fn task);
    // Takes the batch's tasks here too when help is true, then waits until
    // every task is done. A task's exception ends the batch (the tasks not
    // yet taken are dropped) and is thrown here.
    void wait(bool help);
    // Takes one task of the batch here (worker number threads()); false
    // when none was left.
    bool take_one();
    // start and wait.
    void run(size_t count, task_fn task, bool help);

private:
    void work(size_t worker);
    bool take_task(size_t worker);
    void take(size_t worker);

    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    task_fn task_;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    size_t batch_ = 0;    // the number of the batch, counted up
    size_t busy_ = 0;     // threads still in the batch
    bool ending_ = false;
    std::exception_ptr failure_;
};

}  // namespace vmap
