#pragma once

// Builds that Ctrl-C can stop, for every binding of the module.

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <future>
#include <new>
#include <system_error>

namespace gridpoly {

// How often a waiting call looks for a signal (Ctrl-C) to act on.
inline constexpr std::chrono::milliseconds SIGNAL_CHECK_INTERVAL{20};

// build(&cancel) on a thread of its own with the interpreter released, so
// that other Python threads run meanwhile, while this thread looks for
// signals in short slices. When a signal's handler raises (KeyboardInterrupt),
// cancel is set, the build stops soon after, and the exception goes up. The
// library's loops read only the flag: nothing calls back into Python. Without
// a thread to spare, the build runs here and cannot be interrupted.
template <typename Build>
auto run_interruptibly(Build build) {
    namespace py = pybind11;
    std::atomic<bool> cancel{false};
    using Result = decltype(build(&cancel));
    std::future<Result> built;
    {
        py::gil_scoped_release release;
        try {
            built = std::async(std::launch::async, [&build, &cancel] { return build(&cancel); });
        } catch (const std::system_error&) {
            return build(nullptr);
        } catch (const std::bad_alloc&) {
            return build(nullptr);
        }
    }
    for (;;) {
        {
            py::gil_scoped_release release;
            if (built.wait_for(SIGNAL_CHECK_INTERVAL) == std::future_status::ready) break;
        }
        if (PyErr_CheckSignals() != 0) {
            cancel.store(true, std::memory_order_relaxed);
            {
                py::gil_scoped_release release;
                built.wait();
            }
            throw py::error_already_set();
        }
    }
    return built.get();
}

}  // namespace gridpoly
