#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/capture.h"

namespace gridpoly::testing {

// The built executable run as a user runs it, with args after its name and
// standard input empty. status is the exit status, or 128 + the signal number.
RunResult run_executable(const std::vector<std::string>& args);

// The same with the executable's clock fixed at the given second (the seed),
// through a preloaded replacement of time().
RunResult run_executable_at(const std::vector<std::string>& args, uint32_t clock_second);

// The executable run as run_executable does, with its address space limited
// to limit_bytes (setrlimit RLIMIT_AS in the child).
RunResult run_executable_limited(const std::vector<std::string>& args, uint64_t limit_bytes);

// A command line run by /bin/sh -c, captured the same way.
RunResult run_shell(const std::string& command);

// Splits a vertex list ("x,y\n" lines) into its numbers; false if malformed.
struct Vertex {
    int32_t x;
    int32_t y;
};
bool parse_vertex_list(const std::string& text, std::vector<Vertex>& vertices);

}  // namespace gridpoly::testing
