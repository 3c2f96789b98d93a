// The TIFF writer on fuzzed small sizes and raster contents, the widths and
// heights around 65535 (where SHORT fields become LONG) included. The file
// is read back independently: its length is 3 * W * H + 206, every offset
// points where the layout puts its data, and the pixels are the raster's.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "image/tiff_writer.h"

namespace gridpoly::fuzzing {
namespace {

uint32_t get16(const std::string& file, uint64_t at) {
    require(at + 2 <= file.size(), "a field inside the file");
    return (static_cast<uint32_t>(static_cast<uint8_t>(file[at])) << 8) |
           static_cast<uint8_t>(file[at + 1]);
}

uint32_t get32(const std::string& file, uint64_t at) {
    return (get16(file, at) << 16) | get16(file, at + 2);
}

// Checks a three-SHORT array entry: its value field is an offset, inside the
// file, to three copies of value.
void check_array(const std::string& file, uint64_t entry, uint64_t expected_offset,
                 uint32_t value) {
    require(get16(file, entry + 2) == 3 && get32(file, entry + 4) == 3, "three SHORTs");
    const uint32_t offset = get32(file, entry + 8);
    require(offset == expected_offset, "array offset follows the pixel data");
    for (uint64_t k = 0; k < 3; ++k) require(get16(file, offset + 2 * k) == value, "array values");
}

constexpr uint32_t SHORT = 3;
constexpr uint32_t LONG = 4;

// Checks a one-value entry of the given type: a SHORT in the first two bytes
// of the field and zeros after it, a LONG in all four.
void check_single(const std::string& file, uint64_t entry, uint32_t value, uint32_t type) {
    require(get16(file, entry + 2) == type, "field type");
    require(get32(file, entry + 4) == 1, "one value");
    if (type == SHORT) {
        require(get16(file, entry + 8) == value && get16(file, entry + 10) == 0, "SHORT value");
    } else {
        require(get32(file, entry + 8) == value, "LONG value");
    }
}

// Image dimensions are SHORT where they fit and LONG beyond.
uint32_t dimension_type(uint32_t value) { return value > 0xFFFF ? LONG : SHORT; }

}  // namespace
}  // namespace gridpoly::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gridpoly;
    using namespace gridpoly::fuzzing;
    if (size < 5) return 0;
    const uint32_t a = data[1] | (static_cast<uint32_t>(data[2]) << 8);
    const uint32_t b = data[3] | (static_cast<uint32_t>(data[4]) << 8);
    uint32_t w = 1 + a % 128;
    uint32_t h = 1 + b % 128;
    // One side around the SHORT limit, the other short, to keep files small.
    if (data[0] % 8 == 1) {
        w = 65530 + a % 12;
        h = 1 + b % 3;
    } else if (data[0] % 8 == 2) {
        w = 1 + a % 3;
        h = 65530 + b % 12;
    }
    const uint64_t cells = uint64_t{w} * h;
    std::vector<uint8_t> raster(cells);
    const size_t content = size - 5;  // the raster repeats the rest of the input
    for (uint64_t i = 0; i < cells; ++i) raster[i] = content == 0 ? 0 : data[5 + i % content];

    Capture capture = capture_open();
    write_tiff(raster.data(), static_cast<int32_t>(w), static_cast<int32_t>(h), capture.stream);
    const std::string file = capture_close(capture);

    const uint64_t n = 3 * cells;
    require(file.size() == n + 206, "file length is 3 * W * H + 206");
    require(tiff_file_size(static_cast<int32_t>(w), static_cast<int32_t>(h)) == n + 206,
            "tiff_file_size agrees with the file");
    require(file.compare(0, 4, "MM\0*", 4) == 0, "big-endian TIFF header");
    const uint32_t directory = get32(file, 4);
    require(directory == n + 8, "directory right after the pixels");
    for (uint64_t i = 0; i < cells; ++i) {
        for (uint64_t k = 0; k < 3; ++k) {
            require(static_cast<uint8_t>(file[8 + 3 * i + k]) == raster[i], "pixel samples");
        }
    }
    require(get16(file, directory) == 14, "14 directory entries");
    const uint32_t tags[14] = {256, 257, 258, 259, 262, 273, 274,
                               277, 278, 279, 280, 281, 284, 339};
    for (uint64_t e = 0; e < 14; ++e) {
        require(get16(file, directory + 2 + 12 * e) == tags[e], "entries in tag order");
    }
    const auto entry = [&](uint64_t e) { return directory + 2 + 12 * e; };
    check_single(file, entry(0), w, dimension_type(w));
    check_single(file, entry(1), h, dimension_type(h));
    check_array(file, entry(2), n + 182, 8);
    check_single(file, entry(3), 1, SHORT);
    check_single(file, entry(4), 2, SHORT);
    check_single(file, entry(5), 8, LONG);
    check_single(file, entry(6), 1, SHORT);
    check_single(file, entry(7), 3, SHORT);
    check_single(file, entry(8), h, dimension_type(h));
    check_single(file, entry(9), static_cast<uint32_t>(n), LONG);
    check_array(file, entry(10), n + 188, 0);
    check_array(file, entry(11), n + 194, 255);
    check_single(file, entry(12), 1, SHORT);
    check_array(file, entry(13), n + 200, 1);
    require(get32(file, directory + 2 + 12 * 14) == 0, "no next directory");
    return 0;
}
