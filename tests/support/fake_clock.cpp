// Preloaded into the executable under test so that its clock reads a chosen
// second: the one way to fix the seed of a real run from outside.
#include <time.h>

#include <cstdlib>

extern "C" time_t time(time_t* result) {
    const char* fixed = std::getenv("GRIDPOLY_FAKE_CLOCK");
    time_t now;
    if (fixed != nullptr) {
        now = static_cast<time_t>(std::strtoll(fixed, nullptr, 10));
    } else {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        now = ts.tv_sec;
    }
    if (result != nullptr) *result = now;
    return now;
}
