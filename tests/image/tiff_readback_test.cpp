// The tool's images decoded by libtiff, an independent TIFF reader, and
// compared pixel by pixel with the raster that the run must have drawn.

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "image/raster.h"
#include "image/run_picture.h"
#include "image/tiff_writer.h"
#include "support/run_capture.h"

namespace gridpoly {
namespace {

// libtiff reports through process-wide handlers. Errors are collected and fail
// the test; warnings are collected too instead of going to standard error.
std::vector<std::string> tiff_errors;
std::vector<std::string> tiff_warnings;

// A message longer than 511 characters is cut, not overrun, since vsnprintf stops at the size of
// text and still ends it with a null. A null module gets a fixed name because building a
// std::string from a null pointer is undefined.
void collect(std::vector<std::string>& sink, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    sink.push_back(std::string(module != nullptr ? module : "libtiff") + ": " + text);
}
// libtiff's classic handlers are plain function pointers with no user argument, so the two vectors
// at namespace scope are how a message gets back to decode.
void on_tiff_error(const char* module, const char* format, va_list args) {
    collect(tiff_errors, module, format, args);
}
void on_tiff_warning(const char* module, const char* format, va_list args) {
    collect(tiff_warnings, module, format, args);
}

struct Decoded {
    uint32_t width = 0;
    uint32_t length = 0;
    std::vector<uint8_t> rgb;  // width * length pixels of three samples
};

// Decodes file through libtiff, checking the tags that make it a plain 8-bit
// RGB image in one strip.
void decode(const std::string& file, Decoded& image) {
    // decode runs many times in one process, so messages left by an earlier file would otherwise
    // be reported against this one.
    tiff_errors.clear();
    tiff_warnings.clear();
    // Installed before the open, so that a rejected header is collected as well. The handlers stay
    // in place after decode returns.
    TIFFSetErrorHandler(on_tiff_error);
    TIFFSetWarningHandler(on_tiff_warning);

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // A fatal assertion leaves only decode, with image partly filled or untouched, which is why
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
    // The rewind also flushes what fwrite buffered; without it libtiff could read a short or empty
    // file through the descriptor.
    std::rewind(f);  // libtiff reads the header from the descriptor's position
    // The duplicate gives libtiff a descriptor of its own: fclose ends the original, TIFFClose the
    // duplicate, and the unnamed temporary file lives until both are gone. The "c" in the mode
    // turns off strip chopping, with which libtiff may present one large uncompressed strip as
    // several small ones and so upset the strip checks below.
    TIFF* tiff = TIFFFdOpen(dup(fileno(f)), "image", "rc");
    std::fclose(f);
    ASSERT_NE(tiff, nullptr) << (tiff_errors.empty() ? "" : tiff_errors.front());

    uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, compression = 0;
    uint16_t orientation = 0, format = 0;
    uint32_t rows_per_strip = 0;
    // TIFFGetField is variadic, so the compiler cannot check the output types: width, length and
    // rows per strip need uint32_t even when the file stores them as SHORT, the other tags here
    // uint16_t.
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &image.width), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &image.length), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &format), 1);
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip), 1);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(format, SAMPLEFORMAT_UINT);
    EXPECT_EQ(rows_per_strip, image.length);
    EXPECT_EQ(TIFFNumberOfStrips(tiff), 1u);
    EXPECT_EQ(TIFFIsTiled(tiff), 0);
    EXPECT_EQ(TIFFIsBigEndian(tiff), 1);
    // Fatal because the buffer below allows exactly 3 * width bytes for each row; a longer
    // scanline would be written past its end.
    ASSERT_EQ(TIFFScanlineSize64(tiff), 3 * int64_t{image.width});

    image.rgb.assign(3 * size_t{image.width} * image.length, 0);
    for (uint32_t row = 0; row < image.length; ++row) {
        // Row r starts at byte 3 * width * r, so in a 70000-wide image row 2 starts at 420000. A
        // failed row ends the loop but not the function, so the TIFF is still closed.
        if (TIFFReadScanline(tiff, image.rgb.data() + 3 * size_t{image.width} * row, row) != 1) {
            ADD_FAILURE() << "row " << row << " unreadable";
            break;
        }
    }
    // Moves libtiff on to the next directory, so it has to follow the scanline reads; 0 means that
    // there is none.
    EXPECT_EQ(TIFFReadDirectory(tiff), 0) << "a second image directory";
    TIFFClose(tiff);
    // Left until after TIFFClose, so that errors raised at any stage are counted.
    for (const std::string& e : tiff_errors) ADD_FAILURE() << e;
}

void expect_pixels(const Decoded& image, const std::vector<uint8_t>& raster, int32_t xmax,
                   int32_t ymax) {
    ASSERT_EQ(image.width, static_cast<uint32_t>(xmax));
    ASSERT_EQ(image.length, static_cast<uint32_t>(ymax));
    // Keeps the pointer arithmetic below inside rgb, which must hold three bytes for each cell.
    ASSERT_EQ(image.rgb.size(), 3 * raster.size());
    size_t wrong = 0;
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint8_t* px = image.rgb.data() + 3 * i;
        if (px[0] != raster[i] || px[1] != raster[i] || px[2] != raster[i]) {
            // The increment sits in the condition, so wrong counts each bad pixel while only the
            // first five are printed. In a 7-wide image, index 9 is reported as (2, 1).
            if (wrong++ < 5) {
                ADD_FAILURE() << "pixel (" << i % static_cast<size_t>(xmax) << ", "
                              << i / static_cast<size_t>(xmax) << ") is " << int{px[0]} << ","
                              << int{px[1]} << "," << int{px[2]} << ", cell " << int{raster[i]};
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// The picture is rebuilt from nedges, xmax and ymax, not from args, so a row must state the same
// values in both places.
struct ToolCase {
    const char* name;
    uint32_t seed;
    std::vector<std::string> args;
    int32_t nedges;  // 0: the default drawn from the seed
    int32_t xmax;
    int32_t ymax;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class TiffReadback : public ::testing::TestWithParam<ToolCase> {};

TEST_P(TiffReadback, ToolOutputDecodesToTheRunsRaster) {
    const ToolCase& c = GetParam();
    const testing::RunResult run = testing::run_in_process(c.args, c.seed);
    // Status 1 passes as well as 0: a run that ends with it must still have written a complete
    // image.
    ASSERT_LE(run.status, 1) << run.err;
    const testing::RunPicture picture =
        testing::build_run_picture(c.seed, c.nedges, c.xmax, c.ymax);
    // build_run_picture returns an empty raster when setup or insertion fails, which would leave
    // nothing to compare.
    ASSERT_FALSE(picture.raster.empty());
    Decoded image;
    ASSERT_NO_FATAL_FAILURE(decode(run.out, image));
    expect_pixels(image, picture.raster, c.xmax, c.ymax);
}

// Each name becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores.
const ToolCase TOOL_CASES[] = {
    {"default_grid", 1000000001, {}, 0, 256, 256},
    {"odd_grid", 2024, {"-s", "7", "5", "-n", "6"}, 6, 7, 5},
    {"odd_grid_nonconvergence", 1100000020, {"-s", "6", "-n", "30"}, 30, 6, 6},
    {"odd_grid_large", 77, {"-s", "301", "199", "-n", "60"}, 60, 301, 199},
    {"wider_than_65535", 42, {"-n", "3", "-s", "70000", "3"}, 3, 70000, 3},
    {"taller_than_65535", 43, {"-n", "3", "-s", "3", "70001"}, 3, 3, 70001},
};

INSTANTIATE_TEST_SUITE_P(Runs, TiffReadback, ::testing::ValuesIn(TOOL_CASES),
                         [](const ::testing::TestParamInfo<ToolCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Rasters of every cell value straight through write_tiff, at sizes where the
// file's layout has its edges: one cell, an odd offset, LONG dimensions.
TEST(TiffReadbackDirect, MixedRastersDecodeUnchanged) {
    struct Size {
        int32_t w;
        int32_t h;
    };
    const Size sizes[] = {{1, 1}, {3, 3}, {10, 7}, {65535, 2}, {65536, 2}, {2, 65536}};
    uint32_t s = 12345;
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        std::vector<uint8_t> raster(static_cast<size_t>(size.w) * static_cast<size_t>(size.h));
        const uint8_t values[3] = {PIXEL_BACKGROUND, PIXEL_OUTLINE, PIXEL_POINT};
        for (uint8_t& cell : raster) {
            s = s * 1103515245u + 12345u;
            // The low bits of this generator repeat after short periods, so the cell is chosen
            // from bits 16 and up. The state s runs on from one size to the next.
            cell = values[(s >> 16) % 3];
        }
        testing::Capture capture = testing::capture_open();
        write_tiff(raster.data(), size.w, size.h, capture.stream);
        const std::string file = testing::capture_close(capture);
        ASSERT_EQ(file.size(), tiff_file_size(size.w, size.h));
        Decoded image;
        ASSERT_NO_FATAL_FAILURE(decode(file, image));
        expect_pixels(image, raster, size.w, size.h);
    }
}

}  // namespace
}  // namespace gridpoly
