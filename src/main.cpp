#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "cli/driver.h"

int main(int argc, char** argv) {
    // The clock second, modulo 2^32, decides the whole run unless -r is given.
    const auto seed = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
    return gridpoly::run_program(argc, argv, seed, stdout, stderr, isatty(STDOUT_FILENO) == 1,
                                 isatty(STDERR_FILENO) == 1);
}
