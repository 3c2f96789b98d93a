#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace gridpoly {

// Length in bytes of the TIFF file for a raster of xmax * ymax cells:
// 3 * xmax * ymax + 206.
uint64_t tiff_file_size(int32_t xmax, int32_t ymax);

// The header and the pixels go out through one buffer of this size (or of
// their size when that is smaller), so that a large picture takes a few write
// calls per 4 MiB instead of one per 48 KiB; if it cannot be allocated,
// through the stream's own 48 KiB.
constexpr size_t TIFF_BUFFER_BYTES = size_t{4} << 20;
constexpr size_t TIFF_FALLBACK_BYTES = 3 * 16384;

// A TIFF file on its way to out, for a picture made a few rows at a time:
// tiff_begin writes the header, tiff_put_cells the cells in memory order (as
// many calls as it takes), tiff_finish the directory once all xmax * ymax
// cells are in. data[0..used-1] are bytes not yet handed to out.
struct TiffStream {
    std::unique_ptr<uint8_t[]> heap;
    uint8_t* data;
    size_t size;
    size_t used;
    std::FILE* out;
    uint32_t xmax;
    uint32_t ymax;
    uint8_t fallback[TIFF_FALLBACK_BYTES];
};

// The same limits as write_tiff's.
void tiff_begin(TiffStream& stream, int32_t xmax, int32_t ymax, std::FILE* out);
void tiff_put_cells(TiffStream& stream, const uint8_t* cells, size_t count);
void tiff_finish(TiffStream& stream);

// Writes the raster (xmax * ymax cells, row-major, both at least 1,
// 3 * xmax * ymax + 206 below 2^32) to out as one big-endian, uncompressed,
// single-strip 8-bit RGB TIFF file, each cell value v as the pixel v, v, v.
// ImageWidth, ImageLength and RowsPerStrip are SHORT up to 65535 and LONG
// above. Streams front to back, never seeking, so out may be a pipe: the
// header and pixels through one buffer of TIFF_BUFFER_BYTES (less for a small
// picture) allocated for the call, one fwrite per buffer, or through
// TIFF_FALLBACK_BYTES on the stack when that allocation fails; the directory
// is left in out's own buffer. Neither flushes nor checks out; the caller
// does.
void write_tiff(const uint8_t* raster, int32_t xmax, int32_t ymax, std::FILE* out);

}  // namespace gridpoly
