// The value of -H.

#include <cstring>

#include "cli/options.h"
#include "gridpoly/gridpoly.h"

namespace gridpoly {

namespace {

// Reads digits up to stop or the end into value (low to high); returns the
// character after them, or nullptr when the field is not such a number.
const char* read_field(const char* text, uint32_t low, uint32_t high, uint32_t& value) {
    const char* end = std::strchr(text, ':');
    const size_t length = end != nullptr ? static_cast<size_t>(end - text) : std::strlen(text);
    char field[16] = {};
    if (length == 0 || length >= sizeof field) return nullptr;
    std::memcpy(field, text, length);
    if (read_strict_number(field, low, high, value) != 0) return nullptr;
    return text + length;
}

}  // namespace

int32_t read_holes_value(const char* text, Options& options) {
    uint32_t holes = 0;
    uint32_t low = 0;
    uint32_t high = 0;
    const char* rest = read_field(text, 0, MAX_HOLES, holes);
    if (rest == nullptr) return -1;
    if (*rest == ':') {
        rest = read_field(rest + 1, 3, MAX_HOLE_SIZE, low);
        if (rest == nullptr) return -1;
        high = low;
        if (*rest == ':') {
            rest = read_field(rest + 1, low, MAX_HOLE_SIZE, high);
            if (rest == nullptr || *rest != '\0') return -1;
        }
    }
    options.holes = static_cast<int32_t>(holes);
    options.hole_low = static_cast<int32_t>(low);
    options.hole_high = static_cast<int32_t>(high);
    return 0;
}

}  // namespace gridpoly
