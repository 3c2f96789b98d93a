/*
 * Checks the bytes that write_tiff produces, both against literal values and against a layout
 * recomputed from the raster's width and height. The helpers make a raster, capture the written
 * file as Bytes and read big-endian fields back out of it. With n = 3 * w * h pixel bytes, the
 * file is an 8-byte header, the pixels, a directory at n + 8 and four small arrays, n + 206 bytes
 * in all. Most expected numbers below follow from that sum. The tests share no state, so their
 * order does not matter.
 */
#include "image/tiff_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/raster.h"
#include "support/capture.h"

namespace gridpoly {
namespace {

using Bytes = std::vector<uint8_t>;

// Where char is signed, a 0xFF byte arrives as -1; the conversion to uint8_t wraps it back to 255.
Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The whole file that write_tiff gives for raster, through a real stream.
Bytes tiff_of(const Bytes& raster, int32_t w, int32_t h) {
    testing::Capture capture = testing::capture_open();
    write_tiff(raster.data(), w, h, capture.stream);
    // The error flag belongs to the stream, so it is read while the capture is still open. EXPECT
    // is needed here because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(std::ferror(capture.stream), 0);
    return bytes_of(testing::capture_close(capture));
}

// Cells of 0, 127 and 255 in an irregular pattern.
Bytes mixed_raster(int32_t w, int32_t h, uint32_t seed) {
    Bytes raster(static_cast<size_t>(w) * static_cast<size_t>(h));
    const uint8_t values[3] = {PIXEL_BACKGROUND, PIXEL_OUTLINE, PIXEL_POINT};
    uint32_t s = seed;
    for (uint8_t& cell : raster) {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same raster on every
        // platform. Seed 1 gives s = 1103527590, whose upper part 16838 leaves 2 modulo 3: the
        // first cell is PIXEL_POINT.
        s = s * 1103515245u + 12345u;
        cell = values[(s >> 16) % 3];
    }
    return raster;
}

// Reads big-endian, so 0x01 0x00 is 256. The index is not checked: callers assert the file's size
// first, or a short file would be read past its end.
uint32_t u16(const Bytes& b, size_t at) { return uint32_t{b[at]} << 8 | b[at + 1]; }
uint32_t u32(const Bytes& b, size_t at) { return u16(b, at) << 16 | u16(b, at + 2); }

// Needs at + length to be at most b.size(); the range is not checked.
Bytes slice(const Bytes& b, size_t at, size_t length) {
    return Bytes(b.begin() + static_cast<ptrdiff_t>(at),
                 b.begin() + static_cast<ptrdiff_t>(at + length));
}

// The 6 cells give 18 pixel bytes, which puts the directory at 26. It takes 2 + 14 * 12 + 4 = 174
// bytes, so the arrays start at 200, and four of 6 bytes end the file at 224.
TEST(WriteTiff, WorkedThreeByTwoExampleByteForByte) {
    const Bytes raster = {0, 127, 255, 255, 127, 0};
    // A single SHORT sits in the first two bytes of its four-byte value field, so width 3 is 00 03
    // 00 00, while the LONG 18 is 00 00 00 12. Three SHORTs take 6 bytes and do not fit, so those
    // entries hold an offset instead, such as 0xC8 for 200.
    const Bytes expected = {
        0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x1A,        // header, directory at 26
        0x00, 0x00, 0x00, 0x7F, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF,  // row 0
        0xFF, 0xFF, 0xFF, 0x7F, 0x7F, 0x7F, 0x00, 0x00, 0x00,  // row 1
        0x00, 0x0E,                                            // 14 entries
        0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00,  // ImageWidth
        0x01, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00,  // ImageLength
        0x01, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xC8,  // BitsPerSample
        0x01, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // Compression
        0x01, 0x06, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00,  // Photometric
        0x01, 0x11, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08,  // StripOffsets
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // Orientation
        0x01, 0x15, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00,  // SamplesPerPixel
        0x01, 0x16, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00,  // RowsPerStrip
        0x01, 0x17, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x12,  // StripByteCounts
        0x01, 0x18, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xCE,  // MinSampleValue
        0x01, 0x19, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xD4,  // MaxSampleValue
        0x01, 0x1C, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // Planar
        0x01, 0x53, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xDA,  // SampleFormat
        0x00, 0x00, 0x00, 0x00,                                                  // no next
        0x00, 0x08, 0x00, 0x08, 0x00, 0x08,  // at 200: BitsPerSample
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // at 206: MinSampleValue
        0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,  // at 212: MaxSampleValue
        0x00, 0x01, 0x00, 0x01, 0x00, 0x01,  // at 218: SampleFormat
    };
    ASSERT_EQ(expected.size(), 224u);
    EXPECT_EQ(tiff_of(raster, 3, 2), expected);
    EXPECT_EQ(tiff_file_size(3, 2), 224u);
}

struct Size {
    int32_t w;
    int32_t h;
};

// What every file must hold, checked field by field against W and H: the
// header, the pixels, the 14 entries (the three dimension fields LONG exactly
// when their value exceeds 65535), the arrays they point to.
void check_layout(const Bytes& file, const Bytes& raster, int32_t w, int32_t h) {
    // Widened before multiplying, so the product is not formed in 32 bits. The 206 added below is
    // 8 for the header, 174 for the directory and 24 for the arrays.
    const uint64_t n = 3 * uint64_t(w) * uint64_t(h);
    // Fatal because the reads that follow are unchecked and rely on this exact length.
    ASSERT_EQ(file.size(), n + 206);
    ASSERT_EQ(tiff_file_size(w, h), n + 206);
    EXPECT_EQ(slice(file, 0, 4), (Bytes{0x4D, 0x4D, 0x00, 0x2A}));
    EXPECT_EQ(u32(file, 4), n + 8);
    for (size_t i = 0; i < raster.size(); ++i) {
        const size_t at = 8 + 3 * i;
        if (file[at] != raster[i] || file[at + 1] != raster[i] || file[at + 2] != raster[i]) {
            ADD_FAILURE() << "pixel " << i << " differs from its cell";
            return;
        }
    }
    const size_t dir = static_cast<size_t>(n) + 8;
    ASSERT_EQ(u16(file, dir), 14u);
    struct Field {
        uint32_t tag;
        uint32_t type;
        uint32_t count;
        uint64_t value;
    };
    // 65535 is the largest value a SHORT holds, so it keeps type 3, and 65536 is the first to
    // become type 4, LONG.
    const auto dimension = [](uint32_t tag, int32_t v) {
        return Field{tag, v > 65535 ? 4u : 3u, 1, uint64_t(v)};
    };
    // Tags ascend, as TIFF requires of a directory. The array offsets start at n + 182, which is
    // the directory's n + 8 plus its 174 bytes, and go up by 6.
    const Field fields[14] = {
        dimension(256, w), dimension(257, h),    {258, 3, 3, n + 182}, {259, 3, 1, 1},
        {262, 3, 1, 2},    {273, 4, 1, 8},       {274, 3, 1, 1},       {277, 3, 1, 3},
        dimension(278, h), {279, 4, 1, n},       {280, 3, 3, n + 188}, {281, 3, 3, n + 194},
        {284, 3, 1, 1},    {339, 3, 3, n + 200},
    };
    for (size_t i = 0; i < 14; ++i) {
        // Entries are 12 bytes long and follow the two-byte count, so entry 8, RowsPerStrip,
        // starts at dir + 98.
        const size_t at = dir + 2 + 12 * i;
        const Field& f = fields[i];
        SCOPED_TRACE("tag " + std::to_string(f.tag));
        EXPECT_EQ(u16(file, at), f.tag);
        EXPECT_EQ(u16(file, at + 2), f.type);
        EXPECT_EQ(u32(file, at + 4), f.count);
        if (f.type == 3 && f.count == 1) {
            EXPECT_EQ(u16(file, at + 8), f.value);  // a SHORT in the first two bytes
            EXPECT_EQ(u16(file, at + 10), 0u);
        } else {
            EXPECT_EQ(u32(file, at + 8), f.value);
        }
    }
    // 170 is 2 + 14 * 12, just past the last entry; a zero there ends the chain of directories.
    EXPECT_EQ(u32(file, dir + 170), 0u);
    // In file order: BitsPerSample, MinSampleValue, MaxSampleValue, SampleFormat. The last value
    // read is at dir + 196 and ends exactly at the end of the file.
    const uint32_t arrays[4][3] = {{8, 8, 8}, {0, 0, 0}, {255, 255, 255}, {1, 1, 1}};
    for (size_t a = 0; a < 4; ++a) {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(u16(file, dir + 174 + 6 * a + 2 * k), arrays[a][k]);
    }
}

TEST(WriteTiff, LayoutHoldsForSmallOddWideAndTallRasters) {
    const Size sizes[] = {{1, 1},     {3, 2},     {3, 3},      {10, 1},    {10, 7},
                          {17, 16},   {256, 256}, {65535, 1},  {65536, 1}, {1, 65536},
                          {70000, 2}, {2, 70000}, {123457, 3}, {40000, 40}};
    uint32_t seed = 1;
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        const Bytes raster = mixed_raster(s.w, s.h, seed++);
        // A fatal failure inside check_layout returns only from there, so the remaining sizes are
        // still tried.
        check_layout(tiff_of(raster, s.w, s.h), raster, s.w, s.h);
    }
}

TEST(WriteTiff, OneByOneIs209BytesWithTheDirectoryAt11) {
    const Bytes file = tiff_of({PIXEL_POINT}, 1, 1);
    ASSERT_EQ(file.size(), 209u);
    EXPECT_EQ(slice(file, 4, 7), (Bytes{0x00, 0x00, 0x00, 0x0B, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(u16(file, 11), 14u);
    // 13 is the first entry, after the count at 11, and the value field is 8 bytes into an entry.
    // The arrays start at 11 + 174 = 185.
    EXPECT_EQ(u32(file, 13 + 2 * 12 + 8), 185u);   // BitsPerSample
    EXPECT_EQ(u32(file, 13 + 10 * 12 + 8), 191u);  // MinSampleValue
    EXPECT_EQ(u32(file, 13 + 11 * 12 + 8), 197u);  // MaxSampleValue
    EXPECT_EQ(u32(file, 13 + 13 * 12 + 8), 203u);  // SampleFormat
    EXPECT_EQ(slice(file, 203, 6), (Bytes{0x00, 0x01, 0x00, 0x01, 0x00, 0x01}));
}

// No alignment byte after the pixels: an odd cell count gives an odd offset.
TEST(WriteTiff, ThreeByThreePutsTheDirectoryAtOddOffset35) {
    const Bytes file = tiff_of(Bytes(9, PIXEL_OUTLINE), 3, 3);
    // 27 pixel bytes after the 8-byte header end at 34, so 35 is the very next byte.
    ASSERT_EQ(file.size(), 233u);
    EXPECT_EQ(u32(file, 4), 35u);
    EXPECT_EQ(file[34], 0x7F);
    EXPECT_EQ(slice(file, 35, 4), (Bytes{0x00, 0x0E, 0x01, 0x00}));
}

// A 0x0A byte, a line feed on every platform, goes out untranslated.
TEST(WriteTiff, WidthTenReachesTheFileUnchanged) {
    const Bytes file = tiff_of(Bytes(10 * 4, PIXEL_BACKGROUND), 10, 4);
    // A line feed expanded to two bytes would lengthen the file and fail here.
    ASSERT_EQ(file.size(), 3u * 10 * 4 + 206);
    const size_t width_entry = 3 * 10 * 4 + 10;
    EXPECT_EQ(slice(file, width_entry, 12),
              (Bytes{0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A, 0x00, 0x00}));
}

TEST(WriteTiff, DefaultGridHeaderAndDimensions) {
    const Bytes file = tiff_of(mixed_raster(256, 256, 7), 256, 256);
    ASSERT_EQ(file.size(), 3u * 256 * 256 + 206);
    // 3 * 65536 + 8 is 0x00030008, an offset that would lose its upper half if it were cut to 16
    // bits.
    EXPECT_EQ(slice(file, 4, 4), (Bytes{0x00, 0x03, 0x00, 0x08}));
    const size_t dir = 3 * 256 * 256 + 8;
    EXPECT_EQ(slice(file, dir + 2, 24),
              (Bytes{0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
                     0x01, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}));
}

// 70000 = 0x00011170 does not fit a SHORT: ImageWidth becomes a LONG filling
// its value field, while ImageLength and RowsPerStrip stay SHORT.
TEST(WriteTiff, WidthAbove65535IsWrittenAsLong) {
    const Bytes file = tiff_of(mixed_raster(70000, 2, 3), 70000, 2);
    ASSERT_EQ(file.size(), 420206u);
    // 3 * 70000 * 2 pixel bytes plus the 8 of the header.
    const size_t dir = 420008;
    EXPECT_EQ(u32(file, 4), dir);
    EXPECT_EQ(slice(file, dir + 2, 24),
              (Bytes{0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x11, 0x70,
                     0x01, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00}));
    // Entry 8 is RowsPerStrip, which follows the height of 2 and not the width.
    EXPECT_EQ(slice(file, dir + 2 + 8 * 12, 12),
              (Bytes{0x01, 0x16, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00}));
}

TEST(WriteTiff, LengthAndNonPixelBytesDependOnlyOnTheSize) {
    const Bytes blank = tiff_of(Bytes(12 * 5, PIXEL_BACKGROUND), 12, 5);
    const Bytes full = tiff_of(Bytes(12 * 5, PIXEL_POINT), 12, 5);
    const Bytes mixed = tiff_of(mixed_raster(12, 5, 99), 12, 5);
    ASSERT_EQ(blank.size(), 386u);
    ASSERT_EQ(full.size(), blank.size());
    ASSERT_EQ(mixed.size(), blank.size());
    EXPECT_EQ(slice(full, 0, 8), slice(blank, 0, 8));
    // The 60 cells fill bytes 8 to 187, so the 198 bytes from 188 on are the directory and its
    // arrays.
    EXPECT_EQ(slice(full, 188, 198), slice(blank, 188, 198));
    EXPECT_EQ(slice(mixed, 188, 198), slice(blank, 188, 198));
}

// The offsets are worked out from the size alone: a stream that already holds
// bytes, or one that cannot seek, gets the same file.
TEST(WriteTiff, StreamsFrontToBackIntoAnyStream) {
    const Bytes raster = mixed_raster(5, 3, 11);
    const Bytes alone = tiff_of(raster, 5, 3);

    testing::Capture capture = testing::capture_open();
    std::fputs("abc", capture.stream);
    write_tiff(raster.data(), 5, 3, capture.stream);
    const Bytes after = bytes_of(testing::capture_close(capture));
    // Past the three bytes of "abc" the file must match to the last byte, so its offsets count
    // from its own start and not from the stream's.
    EXPECT_EQ(slice(after, 3, after.size() - 3), alone);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::FILE* writer = fdopen(fds[1], "wb");
    ASSERT_NE(writer, nullptr);
    write_tiff(raster.data(), 5, 3, writer);  // 251 bytes fit the pipe's buffer
    EXPECT_EQ(std::ferror(writer), 0);
    // Flushes the buffered bytes and closes the pipe's write end, fds[1]; until then read_to_end
    // could not meet the end of the data. Only fds[0] is left to close by hand.
    std::fclose(writer);
    const Bytes piped = bytes_of(testing::read_to_end(fds[0]));
    close(fds[0]);
    EXPECT_EQ(piped, alone);
}

}  // namespace
}  // namespace gridpoly
