#pragma once

// Reading back what a test captured: a stream that a writer under test wrote
// to, a whole run in process, a scratch file or a descriptor a child wrote to.
// Header only, so that the fuzz targets share it without the test library.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/driver.h"

namespace gridpoly::testing {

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
    if (capture.stream == nullptr) std::abort();
    return capture;
}

// Closes the capture's stream and returns everything written to it.
inline std::string capture_close(Capture& capture) {
    std::fclose(capture.stream);
    std::string text(capture.data, capture.size);
    std::free(capture.data);
    return text;
}

// What one program run left behind.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// A whole run in process: args follow the program name "gridpoly", seed is
// the clock reading; out_is_terminal makes standard output count as one.
inline RunResult run_in_process(const std::vector<std::string>& args, uint32_t seed,
                                bool out_is_terminal = false) {
    std::vector<std::string> storage{"gridpoly"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    Capture out = capture_open();
    Capture err = capture_open();
    RunResult result{};
    result.status = run_program(static_cast<int>(storage.size()), argv.data(), seed, out.stream,
                                err.stream, out_is_terminal);
    result.out = capture_close(out);
    result.err = capture_close(err);
    return result;
}

// Everything in a file stream from its start, for a scratch file that has a
// descriptor (one a child process wrote to); the stream stays open.
inline std::string read_back(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

// Everything read from fd until it ends; a pseudo-terminal ends with EIO
// once its other side is closed.
inline std::string read_to_end(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// The whole file at path; empty when it cannot be opened.
inline std::string read_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {};
    std::string text = read_back(f);
    std::fclose(f);
    return text;
}

}  // namespace gridpoly::testing
