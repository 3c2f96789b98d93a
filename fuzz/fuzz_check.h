#pragma once

// Helpers shared by the fuzz targets. A broken property prints what broke and
// aborts, which libFuzzer reports as a crash and saves the input for.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/capture.h"

namespace gridpoly::fuzzing {

// The fuzzer's bytes, read from the front; past the end they read 0.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t next;
};

// The next bytes (1 to 4) of in as a little-endian number.
inline uint32_t take(Input& in, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const uint32_t byte = in.next < in.size ? in.data[in.next] : 0u;
        ++in.next;
        value |= byte << (8 * i);
    }
    return value;
}

// Aborts the process with what on standard error when ok is false.
inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// Captures and in-process runs, shared with the tests.
using testing::Capture;
using testing::capture_close;
using testing::capture_open;
using testing::run_in_process;
using testing::RunResult;

}  // namespace gridpoly::fuzzing
