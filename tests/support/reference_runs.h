#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/capture.h"

namespace gridpoly::testing {

// Whole runs whose complete output was computed by an independent
// implementation; the files live in tests/data.
struct ReferenceRun {
    const char* file;
    uint32_t seed;
    std::vector<std::string> args;
    int status;
    const char* err;
};

inline const std::vector<ReferenceRun>& reference_runs() {
    static const std::vector<ReferenceRun> runs = {
        {"v01.txt", 1000000000u, {"-a", "-n", "30"}, 0, ""},
        {"v02.txt", 1000000001u, {"-a"}, 0, ""},
        {"v03.txt", 0u, {"-a", "-n", "99"}, 1, "Nonconvergence\n"},
        {"v04.txt", 1234567890u, {"-a", "-n", "200", "-s", "64", "64"}, 0, ""},
        {"v05.txt", 1100000020u, {"-a", "-s", "6", "-n", "30"}, 1, "Nonconvergence\n"},
        {"v06.txt", 77u, {"-a", "-s", "5", "5", "-n", "12"}, 0, ""},
        {"v07.txt", 31337u, {"-a", "-n", "50", "-s", "8"}, 0, ""},
        {"v08.txt", 42u, {"-a", "-n", "3"}, 0, ""},
        {"v09.tif", 2024u, {"-s", "7", "5", "-n", "6"}, 0, ""},
        {"v10.tif", 1100000020u, {"-s", "6", "-n", "30"}, 1, "Nonconvergence\n"},
        {"v11.tif", 1000000000u, {"-n", "30"}, 0, ""},
        {"v12.txt", 99u, {"-an10", "-s100", "50"}, 0, ""},
    };
    return runs;
}

// A file of tests/data whole; empty when it is missing.
inline std::string read_test_file(const std::string& name) {
    return read_file(std::string(GRIDPOLY_TEST_DATA) + "/" + name);
}

}  // namespace gridpoly::testing
