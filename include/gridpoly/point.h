#pragma once

#include <cstdint>

namespace gridpoly {

// A grid point: x is the column (growing to the right), y the row. Senses of
// turning are stated for a frame whose y grows upward; on the picture, where
// rows grow downward, each sense is mirrored.
struct Point {
    int32_t x;
    int32_t y;
};

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

}  // namespace gridpoly
