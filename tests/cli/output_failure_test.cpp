// Standard output that cannot take the product: a full device, a closed
// descriptor, a pipe nobody reads. The run must end, and never with the
// status of success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace gridpoly::testing {
namespace {

const std::string PROGRAM = GRIDPOLY_EXECUTABLE;

enum class Sink {
    FULL_DEVICE,   // /dev/full: every write fails with ENOSPC
    CLOSED,        // descriptor 1 closed: EBADF
    NO_READER,     // a pipe whose read end is gone before the first write
    READER_STOPS,  // a pipe whose reader takes 1000 bytes and then closes it
};

struct Finished {
    bool hung;  // still running after the deadline; it was killed
    bool signalled;
    int code;  // exit status, or the signal number when signalled
    std::string err;
    double after_reader = 0;  // READER_STOPS: seconds from the reader's close to the end
};

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reads fd until end of file or the deadline; returns false on the deadline.
bool read_until(int fd, size_t limit, double deadline, std::string& sink) {
    char buffer[4096];
    while (sink.size() < limit) {
        const double left = deadline - seconds_now();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
        const size_t want = std::min(sizeof buffer, limit - sink.size());
        const ssize_t n = read(fd, buffer, want);
        if (n <= 0) return true;
        sink.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// Runs the executable with args, its standard output on sink, SIGPIPE at its
// default action or ignored (as a shell or a server may leave it).
Finished run_into(Sink sink, bool ignore_sigpipe, const std::vector<std::string>& args) {
    std::vector<std::string> storage{PROGRAM};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    int err_pipe[2];
    int out_pipe[2] = {-1, -1};
    if (pipe(err_pipe) != 0) std::abort();
    if (sink == Sink::NO_READER || sink == Sink::READER_STOPS) {
        if (pipe(out_pipe) != 0) std::abort();
        // Gone before the child exists: no process holds a read end.
        if (sink == Sink::NO_READER) close(out_pipe[0]);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
        const int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        dup2(err_pipe[1], 2);
        close(err_pipe[0]);
        if (sink == Sink::FULL_DEVICE) {
            dup2(open("/dev/full", O_WRONLY), 1);
        } else if (sink == Sink::CLOSED) {
            close(1);
        } else {
            dup2(out_pipe[1], 1);
            close(out_pipe[1]);
            if (sink == Sink::READER_STOPS) close(out_pipe[0]);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err_pipe[1]);
    if (out_pipe[1] >= 0) close(out_pipe[1]);

    const double deadline = seconds_now() + 60;
    Finished result{false, false, 0, {}};
    bool in_time = true;
    double reader_gone = 0;
    if (sink == Sink::READER_STOPS) {
        std::string taken;
        in_time = read_until(out_pipe[0], 1000, deadline, taken);
        close(out_pipe[0]);
        reader_gone = seconds_now();
    }
    // Standard error reaches its end when the program ends.
    in_time = in_time && read_until(err_pipe[0], 1 << 20, deadline, result.err);
    if (sink == Sink::READER_STOPS) result.after_reader = seconds_now() - reader_gone;
    close(err_pipe[0]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (!in_time || seconds_now() > deadline) {
            result.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            return result;
        }
        usleep(1000);
    }
    result.signalled = WIFSIGNALED(wstatus);
    result.code = result.signalled ? WTERMSIG(wstatus) : WEXITSTATUS(wstatus);
    return result;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// 40 points on the default grid; a nonconvergence, rare, changes nothing here.
const std::vector<std::string> LIST_RUN{"-a", "-n", "40"};
const std::vector<std::string> IMAGE_RUN{"-n", "40"};  // 196814 bytes, more than a pipe holds

struct Lost {
    const char* name;
    Sink sink;
    bool ignore_sigpipe;
    std::vector<std::string> args;
    const char* reason;  // strerror text the report carries; nullptr: SIGPIPE may end it first
};

void PrintTo(const Lost& lost, std::ostream* os) { *os << lost.name; }

struct LostOutputTest : ::testing::TestWithParam<Lost> {};

TEST_P(LostOutputTest, EndsWithoutReportingSuccess) {
    const Lost& lost = GetParam();
    const Finished run = run_into(lost.sink, lost.ignore_sigpipe, lost.args);
    ASSERT_FALSE(run.hung) << run.err;
    if (lost.reason == nullptr && run.signalled) {
        EXPECT_EQ(run.code, SIGPIPE);
        return;
    }
    ASSERT_FALSE(run.signalled) << "signal " << run.code;
    EXPECT_EQ(run.code, 1);
    const std::string report = PROGRAM + ": write error: ";
    if (lost.reason != nullptr) {
        EXPECT_TRUE(ends_with(run.err, report + lost.reason + "\n")) << run.err;
    } else {
        EXPECT_NE(run.err.find(report), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sinks, LostOutputTest,
    ::testing::Values(
        Lost{"ListToFullDevice", Sink::FULL_DEVICE, false, LIST_RUN, "No space left on device"},
        Lost{"ImageToFullDevice", Sink::FULL_DEVICE, false, IMAGE_RUN, "No space left on device"},
        Lost{"ListToClosedStdout", Sink::CLOSED, false, LIST_RUN, "Bad file descriptor"},
        Lost{"ImageToClosedStdout", Sink::CLOSED, false, IMAGE_RUN, "Bad file descriptor"},
        Lost{"ListToPipeWithoutReader", Sink::NO_READER, false, LIST_RUN, nullptr},
        Lost{"ListToPipeWithoutReaderSigpipeIgnored", Sink::NO_READER, true, LIST_RUN,
             "Broken pipe"},
        Lost{"ImageToPipeWithoutReader", Sink::NO_READER, false, IMAGE_RUN, nullptr},
        Lost{"ImageToPipeReaderStops", Sink::READER_STOPS, false, IMAGE_RUN, nullptr},
        Lost{"ImageToPipeReaderStopsSigpipeIgnored", Sink::READER_STOPS, true, IMAGE_RUN,
             "Broken pipe"}),
    [](const ::testing::TestParamInfo<Lost>& param_info) { return param_info.param.name; });

// A batch whose reader goes away while the next window is being built: the
// write error stops that build, so the run ends at once rather than after
// the window (64 polygons are built before the first write, the next 128
// while they are written: about two seconds here).
TEST(LostOutput, BatchStopsBuildingAtTheWriteError) {
    const std::vector<std::string> batch{"-f",   "wkt",  "-c", "1000", "-n", "3000", "-s",
                                         "4096", "4096", "-j", "1",    "-r", "1"};
    for (const Sink sink : {Sink::READER_STOPS, Sink::FULL_DEVICE}) {
        const Finished run = run_into(sink, true, batch);
        ASSERT_FALSE(run.hung) << run.err;
        ASSERT_FALSE(run.signalled) << "signal " << run.code;
        EXPECT_EQ(run.code, 1);
        const char* reason = sink == Sink::FULL_DEVICE ? "No space left on device" : "Broken pipe";
        EXPECT_TRUE(ends_with(run.err, PROGRAM + ": write error: " + reason + "\n")) << run.err;
        // A second is generous for stopping one build and freeing a window.
        if (sink == Sink::READER_STOPS) {
            EXPECT_LT(run.after_reader, 1.0);
        }
    }
}

}  // namespace
}  // namespace gridpoly::testing
