#pragma once

#include <cstdint>
#include <cstdio>

namespace gridpoly {

// Length in bytes of the TIFF file for a raster of xmax * ymax cells:
// 3 * xmax * ymax + 206.
uint64_t tiff_file_size(int32_t xmax, int32_t ymax);

// Writes the raster (xmax * ymax cells, row-major, both at least 1,
// 3 * xmax * ymax + 206 below 2^32) to out as one big-endian, uncompressed,
// single-strip 8-bit RGB TIFF file, each cell value v as the pixel v, v, v.
// ImageWidth, ImageLength and RowsPerStrip are SHORT up to 65535 and LONG
// above. Streams front to back, never seeking, so out may be a pipe: the
// header and pixels through one buffer of 4 MiB (less for a small picture)
// allocated for the call, one fwrite per 4 MiB, or through 48 KiB on the
// stack when that allocation fails; the directory is left in out's own
// buffer. Neither flushes nor checks out; the caller does.
void write_tiff(const uint8_t* raster, int32_t xmax, int32_t ymax, std::FILE* out);

}  // namespace gridpoly
