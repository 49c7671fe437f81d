#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the whole test process if the scope it guards hasn't finished in time, so
// that a call which never comes back fails the run at once instead of stalling it.
class Watchdog final
{
public:
    explicit Watchdog (std::string whatIsGuarded, std::chrono::seconds limit = std::chrono::seconds (20))
        : what (std::move (whatIsGuarded)),
          thread ([this, limit]
          {
              std::unique_lock<std::mutex> lock (mutex);

              if (! finished.wait_for (lock, limit, [this] { return done; }))
              {
                  std::fprintf (stderr, "\nHung for %lld s: %s\n", (long long) limit.count(), what.c_str());
                  std::fflush (stderr);
                  std::_Exit (3);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        finished.notify_one();
        thread.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    const std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};
