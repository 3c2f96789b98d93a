#include "image/tiff_writer.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define GRIDPOLY_HAVE_SSSE3_PATH 1
#endif

namespace gridpoly {

namespace {

constexpr uint16_t TYPE_SHORT = 3;
constexpr uint16_t TYPE_LONG = 4;

// Bytes that are not pixels: header 8, entry count 2, 14 entries of 12, next
// directory offset 4, four arrays of three SHORTs.
constexpr uint32_t HEADER_SIZE = 8;
constexpr uint32_t ENTRY_COUNT = 14;

size_t put16(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v);
    return 2;
}

size_t put32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
    return 4;
}

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;  // a SHORT value, a LONG value, or the offset of an array
};

size_t put_entry(uint8_t* out, const Entry& e) {
    size_t n = put16(out, e.tag);
    n += put16(out + n, e.type);
    n += put32(out + n, e.count);
    if (e.type == TYPE_SHORT && e.count == 1) {
        n += put16(out + n, e.value);  // a SHORT fills the first two bytes
        n += put16(out + n, 0);
    } else {
        n += put32(out + n, e.value);
    }
    return n;
}

// out[3i], out[3i + 1], out[3i + 2] = cells[i] for i < count.
void expand_cells_plain(const uint8_t* cells, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t v = cells[i];
        out[3 * i] = v;
        out[3 * i + 1] = v;
        out[3 * i + 2] = v;
    }
}

#ifdef GRIDPOLY_HAVE_SSSE3_PATH
// The same with one byte shuffle per 16 output bytes; three to four times the
// plain loop's speed, which is what keeps the writer near memory speed.
__attribute__((target("ssse3"))) void expand_cells_ssse3(const uint8_t* cells, size_t count,
                                                         uint8_t* out) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        uint8_t* o = out + 3 * i;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(v, first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_shuffle_epi8(v, second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32), _mm_shuffle_epi8(v, third));
    }
    expand_cells_plain(cells + i, count - i, out + 3 * i);
}
#endif

void flush_output(TiffStream& s) {
    if (s.used != 0) std::fwrite(s.data, 1, s.used, s.out);
    s.used = 0;
}

void put_bytes(TiffStream& s, const uint8_t* bytes, size_t count) {
    while (count != 0) {
        if (s.used == s.size) flush_output(s);
        const size_t k = count < s.size - s.used ? count : s.size - s.used;
        std::memcpy(s.data + s.used, bytes, k);
        s.used += k;
        bytes += k;
        count -= k;
    }
}

// SHORT where the value fits, LONG beyond: every accepted grid gets a file.
Entry dimension_entry(uint16_t tag, uint32_t value) {
    return Entry{tag, value > 0xFFFF ? TYPE_LONG : TYPE_SHORT, 1, value};
}

}  // namespace

uint64_t tiff_file_size(int32_t xmax, int32_t ymax) {
    return 3 * static_cast<uint64_t>(xmax) * static_cast<uint64_t>(ymax) + 206;
}

void tiff_begin(TiffStream& s, int32_t xmax, int32_t ymax, std::FILE* out) {
    s.xmax = static_cast<uint32_t>(xmax);
    s.ymax = static_cast<uint32_t>(ymax);
    s.out = out;
    s.used = 0;
    const uint64_t buffered = uint64_t{HEADER_SIZE} + 3 * uint64_t{s.xmax} * s.ymax;
    const size_t capacity =
        buffered < TIFF_BUFFER_BYTES ? static_cast<size_t>(buffered) : TIFF_BUFFER_BYTES;
    s.heap.reset(new (std::nothrow) uint8_t[capacity]);
    s.data = s.heap ? s.heap.get() : s.fallback;
    s.size = s.heap ? capacity : sizeof s.fallback;

    const uint32_t n = 3 * s.xmax * s.ymax;
    uint8_t header[HEADER_SIZE];
    header[0] = 'M';
    header[1] = 'M';
    put16(header + 2, 42);
    put32(header + 4, n + HEADER_SIZE);  // the directory follows the pixels
    put_bytes(s, header, sizeof header);
}

void tiff_put_cells(TiffStream& s, const uint8_t* cells, size_t count) {
#ifdef GRIDPOLY_HAVE_SSSE3_PATH
    const bool shuffle = __builtin_cpu_supports("ssse3") != 0;
#endif
    while (count != 0) {
        if (s.size - s.used < 3) flush_output(s);
        const size_t room = (s.size - s.used) / 3;
        const size_t k = count < room ? count : room;
        uint8_t* at = s.data + s.used;
#ifdef GRIDPOLY_HAVE_SSSE3_PATH
        if (shuffle) {
            expand_cells_ssse3(cells, k, at);
        } else {
            expand_cells_plain(cells, k, at);
        }
#else
        expand_cells_plain(cells, k, at);
#endif
        s.used += 3 * k;
        cells += k;
        count -= k;
    }
}

void tiff_finish(TiffStream& s) {
    const uint32_t w = s.xmax;
    const uint32_t h = s.ymax;
    const uint32_t n = 3 * w * h;
    const uint32_t bits_per_sample = n + 182;
    const uint32_t min_sample = n + 188;
    const uint32_t max_sample = n + 194;
    const uint32_t sample_format = n + 200;
    const Entry entries[ENTRY_COUNT] = {
        dimension_entry(256, w),                // ImageWidth
        dimension_entry(257, h),                // ImageLength
        {258, TYPE_SHORT, 3, bits_per_sample},  // BitsPerSample
        {259, TYPE_SHORT, 1, 1},                // Compression: none
        {262, TYPE_SHORT, 1, 2},                // PhotometricInterpretation: RGB
        {273, TYPE_LONG, 1, HEADER_SIZE},       // StripOffsets
        {274, TYPE_SHORT, 1, 1},                // Orientation: row 0 at the top
        {277, TYPE_SHORT, 1, 3},                // SamplesPerPixel
        dimension_entry(278, h),                // RowsPerStrip: one strip
        {279, TYPE_LONG, 1, n},                 // StripByteCounts
        {280, TYPE_SHORT, 3, min_sample},       // MinSampleValue
        {281, TYPE_SHORT, 3, max_sample},       // MaxSampleValue
        {284, TYPE_SHORT, 1, 1},                // PlanarConfiguration: chunky
        {339, TYPE_SHORT, 3, sample_format},    // SampleFormat: unsigned
    };
    uint8_t tail[206];
    size_t t = put16(tail, ENTRY_COUNT);
    for (const Entry& e : entries) t += put_entry(tail + t, e);
    t += put32(tail + t, 0);  // no next directory
    const uint16_t arrays[4] = {8, 0, 255, 1};
    for (uint16_t v : arrays) {
        for (int i = 0; i < 3; ++i) t += put16(tail + t, v);
    }
    flush_output(s);
    s.heap.reset();
    // The directory stays in the stream's own buffer until the caller
    // flushes, so that a device which refused the pixels refuses it again
    // there, with its reason in errno.
    std::fwrite(tail, 1, t, s.out);
}

void write_tiff(const uint8_t* raster, int32_t xmax, int32_t ymax, std::FILE* out) {
    TiffStream s;
    tiff_begin(s, xmax, ymax, out);
    tiff_put_cells(s, raster, static_cast<size_t>(xmax) * static_cast<size_t>(ymax));
    tiff_finish(s);
}

}  // namespace gridpoly
