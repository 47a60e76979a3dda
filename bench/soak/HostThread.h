// The soak's "GUI thread": runs the host calls a real host makes from its user-interface thread
// (loading, idle, chunks, suspend and resume) on a second thread, as hosts do, so that their work
// does not evict the audio thread's caches. Each call is handed over and waited for, one at a
// time, so that the order of calls (and with it the run of a seed) stays what it is on one thread.
// The caller spins while it waits: a thread that sleeps through a long idle call gives its core
// up, and comes back to caches that other work has filled, which an audio thread that keeps
// running beside the user-interface thread does not.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class HostThread {
public:
    // With separate false every call runs on the calling thread.
    explicit HostThread(bool separate) {
        if (separate)
            _thread = std::thread([this] { loop(); });
    }
    ~HostThread() {
        if (!_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _quit = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    // Runs work on the host thread and returns when it has finished.
    void call(const std::function<void()>& work) {
        if (!_thread.joinable()) {
            work();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _work = &work;
            _done.store(false);
        }
        _wake.notify_all();
        while (!_done.load())
            relax();
    }

private:
    static void relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void loop() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _quit || _work != nullptr; });
            if (_quit)
                return;
            (*_work)();
            _work = nullptr;
            _done.store(true);
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    const std::function<void()>* _work = nullptr;
    std::atomic<bool> _done{true};
    bool _quit = false;
    std::thread _thread;
};
