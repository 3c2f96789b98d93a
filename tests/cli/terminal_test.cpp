// The real program with its standard output or its standard error on a
// pseudo-terminal, as a user at a terminal runs it: no picture bytes unless
// -f tiff asks for them, and a progress line for a long build.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_capture.h"

namespace gridpoly {
namespace {

struct TerminalRun {
    int status;
    std::string terminal;  // what the terminal received
    std::string other;     // the other stream, in a file of its own
};

// Which standard stream the pseudo-terminal takes.
enum class OnTerminal { OUT, ERR };

// Runs the executable with args, standard input and one stream on a
// pseudo-terminal; the other stream goes to a scratch file, so that a large
// output cannot stall the run while the terminal is read.
TerminalRun run_on_pseudo_terminal(const std::vector<std::string>& args,
                                   OnTerminal on_terminal = OnTerminal::OUT) {
    std::vector<std::string> storage{GRIDPOLY_EXECUTABLE};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::FILE* other = std::tmpfile();
    if (other == nullptr) std::abort();
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) std::abort();
    if (pid == 0) {
        // The terminal passes the bytes on as written, line feeds included.
        termios mode{};
        tcgetattr(0, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(0, TCSANOW, &mode);
        dup2(fileno(other), on_terminal == OnTerminal::OUT ? 2 : 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    TerminalRun run{0, testing::read_to_end(terminal), ""};
    close(terminal);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.other = testing::read_back(other);
    std::fclose(other);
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
        EXPECT_EQ(run.other, refused);
    }
    // Asked for by name: the picture goes out.
    const TerminalRun tiff =
        run_on_pseudo_terminal({"-f", "tiff", "-s", "8", "-n", "4", "-r", "3"});
    EXPECT_EQ(tiff.status, 0) << tiff.other;
    EXPECT_EQ(tiff.terminal, testing::run_executable({"-s", "8", "-n", "4", "-r", "3"}).out);
    EXPECT_EQ(tiff.terminal.size(), 3u * 8 * 8 + 206);
    // Text formats are welcome.
    const TerminalRun list = run_on_pseudo_terminal({"-a", "-n", "3", "-r", "3"});
    EXPECT_EQ(list.status, 0) << list.other;
    EXPECT_NE(list.terminal.find(','), std::string::npos);
}

// The counts of the progress lines at the start of text ("\r<name>: N of
// <nedges> points inserted" each), and in rest what follows them.
std::vector<long> progress_counts(const std::string& text, long nedges, std::string& rest) {
    const std::string head = "\rgridpoly: ";
    const std::string tail = " of " + std::to_string(nedges) + " points inserted";
    std::vector<long> counts;
    size_t at = 0;
    while (text.compare(at, head.size(), head) == 0) {
        const size_t digits = at + head.size();
        const size_t end = text.find_first_not_of("0123456789", digits);
        if (end == digits || end == std::string::npos || text.compare(end, tail.size(), tail) != 0)
            break;
        counts.push_back(std::stol(text.substr(digits, end - digits)));
        at = end + tail.size();
    }
    rest = text.substr(at);
    return counts;
}

// A build of about a second or more: on a terminal, a line of growing counts
// redrawn in place and erased before the run's own message; standard output,
// the exit status and every other byte on standard error stay those of the
// run without a terminal, which gets no progress bytes at all.
TEST(Terminal, LongBuildShowsProgressOnlyThere) {
    const std::vector<std::string> args{"-f",    "wkt",   "-n", "80000", "-s",
                                        "32768", "32767", "-r", "1"};
    const testing::RunResult plain = testing::run_executable(args);
    const TerminalRun shown = run_on_pseudo_terminal(args, OnTerminal::ERR);
    EXPECT_EQ(shown.other, plain.out);
    EXPECT_EQ(shown.status, plain.status);
    // This seed does not converge, so there is a message to keep apart.
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, "Nonconvergence\n");

    std::string rest;
    const std::vector<long> counts = progress_counts(shown.terminal, 80000, rest);
    ASSERT_FALSE(counts.empty()) << shown.terminal;
    EXPECT_EQ(rest, "\r\033[K" + plain.err);
    for (size_t k = 1; k < counts.size(); ++k) EXPECT_LE(counts[k - 1], counts[k]);
    // Never more than the vertices the polygon ends with (the ring repeats
    // its first one).
    const auto ring_points = std::count(plain.out.begin(), plain.out.end(), ',') + 1;
    EXPECT_LE(counts.back(), ring_points - 1);
}

// Just below the size that shows progress a build still outlasts the first
// redraw, so a wrong size would show; and a batch never shows it, however
// large its polygons.
TEST(Terminal, ShortBuildsAndBatchesShowNoProgress) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-f", "wkt", "-n", "69999", "-s", "32768", "32767", "-r", "1"},
             {"-f", "wkt", "-n", "80000", "-s", "32768", "32767", "-r", "1", "-c", "1"}}) {
        const TerminalRun shown = run_on_pseudo_terminal(args, OnTerminal::ERR);
        const testing::RunResult plain = testing::run_executable(args);
        EXPECT_EQ(shown.terminal, plain.err);
        EXPECT_EQ(shown.other, plain.out);
        EXPECT_EQ(shown.status, plain.status);
    }
}

}  // namespace
}  // namespace gridpoly
