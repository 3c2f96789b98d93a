#pragma once

// Helpers shared by the fuzz targets. A broken property prints what broke and
// aborts, which libFuzzer reports as a crash and saves the input for.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/driver.h"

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

// A stream that collects what is written to it in memory.
struct Capture {
    char* data;
    size_t size;
    std::FILE* stream;
};

// Opens an empty capture; aborts when the stream cannot be made.
inline Capture capture_open() {
    Capture capture{nullptr, 0, nullptr};
    capture.stream = open_memstream(&capture.data, &capture.size);
    require(capture.stream != nullptr, "open_memstream");
    return capture;
}

// Closes the capture's stream and returns everything written to it.
inline std::string capture_close(Capture& capture) {
    std::fclose(capture.stream);
    std::string text(capture.data, capture.size);
    std::free(capture.data);
    return text;
}

// What one in-process run left behind.
struct RunOutput {
    int status;
    std::string out;
    std::string err;
};

// One whole run of the program named "gridpoly" with args, seed the clock reading.
inline RunOutput run_captured(const std::vector<std::string>& args, uint32_t seed) {
    std::vector<std::string> storage{"gridpoly"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    Capture out = capture_open();
    Capture err = capture_open();
    RunOutput run{};
    run.status =
        run_program(static_cast<int>(storage.size()), argv.data(), seed, out.stream, err.stream);
    run.out = capture_close(out);
    run.err = capture_close(err);
    return run;
}

}  // namespace gridpoly::fuzzing
