#pragma once

#include <atomic>

namespace gridpoly {

// Whether the caller has asked a construction to stop: cancel is null, or a
// flag that another thread sets and never clears. A relaxed load, cheap
// enough for the loops that check it every few thousand steps; once it has
// read true, every later check on the same thread reads true as well.
inline bool cancel_requested(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// How many steps of a tight loop go between two checks of the flag (a mask:
// the loop checks when its counter & CANCEL_CHECK_MASK is 0).
constexpr unsigned CANCEL_CHECK_MASK = 4095;

}  // namespace gridpoly
