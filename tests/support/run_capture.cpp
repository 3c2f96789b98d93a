/*
 * Runs a program as a child process and gathers its standard output, standard error and exit
 * status into a RunResult. The run functions differ only in the arguments, clock second and memory
 * limit they hand to run_argv, which forks, sets up the child, drains both pipes and only then
 * waits for it. parse_vertex_list turns such output back into vertices and accepts just one
 * spelling of each line.
 */
#include "support/run_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace gridpoly::testing {

namespace {

// Runs storage[0] with the rest as arguments; a clock second, when given, is
// fixed through the preloaded time(), and an address-space limit, when not 0,
// is set in the child.
RunResult run_argv(std::vector<std::string> storage, const uint32_t* clock_second,
                   uint64_t limit_bytes) {
    std::vector<char*> argv;
    // argv points into these strings, so storage must not change before execv.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard input is empty, so a program that reads it meets end of file instead of
        // waiting.
        const int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        if (limit_bytes != 0) {
            const rlimit limit{limit_bytes, limit_bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (clock_second != nullptr) {
            setenv("LD_PRELOAD", GRIDPOLY_FAKE_CLOCK_LIBRARY, 1);
            setenv("GRIDPOLY_FAKE_CLOCK", std::to_string(*clock_second).c_str(), 1);
            // A sanitizer runtime would otherwise insist on being loaded first.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options =
                std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves stdio buffers copied from the parent
        // unflushed; 127 is the shell's status for a command not found.
        _exit(127);
    }
    // If the parent kept these write ends open, read would never report the end of either pipe.
    close(out_pipe[1]);
    close(err_pipe[1]);
    RunResult result{0, {}, {}};
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[65536];
    // Both pipes are drained together: reading one to its end first could leave the child blocked
    // on the other once that is full.
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll ignores a negative descriptor, so the other pipe can still be waited for.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child killed by signal 9 gives 128 + 9 = 137, as a shell reports it.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

RunResult run_child(const std::vector<std::string>& args, const uint32_t* clock_second,
                    uint64_t limit_bytes) {
    std::vector<std::string> storage;
    storage.push_back(GRIDPOLY_EXECUTABLE);
    storage.insert(storage.end(), args.begin(), args.end());
    return run_argv(storage, clock_second, limit_bytes);
}

}  // namespace

RunResult run_executable(const std::vector<std::string>& args) {
    return run_child(args, nullptr, 0);
}

RunResult run_executable_limited(const std::vector<std::string>& args, uint64_t limit_bytes) {
    return run_child(args, nullptr, limit_bytes);
}

RunResult run_shell(const std::string& command) {
    return run_argv({"/bin/sh", "-c", command}, nullptr, 0);
}

// The second travels as a pointer, so 0 remains a usable clock reading and null means the real
// clock.
RunResult run_executable_at(const std::vector<std::string>& args, uint32_t clock_second) {
    return run_child(args, &clock_second, 0);
}

bool parse_vertex_list(const std::string& text, std::vector<Vertex>& vertices) {
    vertices.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        // The last line needs its newline too; empty text gives an empty list and true.
        if (end == std::string::npos) return false;
        const std::string line = text.substr(pos, end - pos);
        int x = 0;
        int y = 0;
        char tail = 0;
        // tail catches anything after the second number: 3,4x converts three items and is refused.
        if (std::sscanf(line.c_str(), "%d,%d%c", &x, &y, &tail) != 2) return false;
        // Printing the numbers back refuses other spellings that sscanf takes, such as 03,4 or
        // +3,4.
        if (std::to_string(x) + "," + std::to_string(y) != line) return false;
        vertices.push_back({x, y});
        pos = end + 1;
    }
    return true;
}

}  // namespace gridpoly::testing
