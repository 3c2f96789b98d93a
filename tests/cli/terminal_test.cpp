// The real program with its standard output on a pseudo-terminal, as a user
// at a terminal runs it: no picture bytes unless -f tiff asks for them.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace gridpoly {
namespace {

struct TerminalRun {
    int status;
    std::string terminal;  // what the terminal received
    std::string err;       // standard error, on a pipe of its own
};

// Reads fd until it ends; a pseudo-terminal ends with EIO once its other side
// is closed.
std::string drain(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

TerminalRun run_on_pseudo_terminal(const std::vector<std::string>& args) {
    std::vector<std::string> storage{GRIDPOLY_EXECUTABLE};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int err_pipe[2];
    if (pipe(err_pipe) != 0) std::abort();
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) std::abort();
    if (pid == 0) {
        // Standard input and output stay on the terminal.
        dup2(err_pipe[1], 2);
        close(err_pipe[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err_pipe[1]);
    TerminalRun run{0, drain(terminal), drain(err_pipe[0])};
    close(terminal);
    close(err_pipe[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return run;
}

TEST(Terminal, GetsNoPictureUnlessAskedFor) {
    const std::string refused = std::string(GRIDPOLY_EXECUTABLE) +
                                ": not writing a TIFF picture to a terminal: redirect standard "
                                "output to a file, or use -a for the vertex list (-f tiff writes "
                                "the picture anyway)\n";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"-s", "4096"}, {"-n", "5", "-k", "2"}}) {
        const TerminalRun run = run_on_pseudo_terminal(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.terminal, "");
        EXPECT_EQ(run.err, refused);
    }
    // Asked for by name: the picture goes out (the terminal may turn its line
    // feeds into two bytes, so only its start is compared).
    const TerminalRun tiff =
        run_on_pseudo_terminal({"-f", "tiff", "-s", "8", "-n", "4", "-r", "3"});
    EXPECT_EQ(tiff.status, 0) << tiff.err;
    EXPECT_EQ(tiff.terminal.substr(0, 4), std::string("MM\0\x2a", 4));
    EXPECT_GE(tiff.terminal.size(), 3u * 8 * 8 + 206);
    // Text formats are welcome.
    const TerminalRun list = run_on_pseudo_terminal({"-a", "-n", "3", "-r", "3"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.terminal.find(','), std::string::npos);
}

}  // namespace
}  // namespace gridpoly
