// Throughput of write_tiff against a plain fwrite of the same number of bytes
// from memory, both into a FILE* on /dev/null, so that the numbers show what
// the pixel expansion and the stream calls cost on top of the bytes alone;
// and the same into a file, against a loop of write calls that hands the
// kernel all the bytes at once; and the library's whole picture of a built
// polygon into a file, against drawing the whole raster first and writing it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "gridpoly/gridpoly.h"
#include "image/raster.h"
#include "image/tiff_writer.h"

namespace {

std::FILE* open_null() {
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (out == nullptr) std::perror("/dev/null");
    return out;
}

// A square raster with all three cell values spread over it.
std::vector<uint8_t> sample_raster(int32_t side) {
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    std::vector<uint8_t> raster(cells);
    const uint8_t values[3] = {gridpoly::PIXEL_BACKGROUND, gridpoly::PIXEL_OUTLINE,
                               gridpoly::PIXEL_POINT};
    for (size_t i = 0; i < cells; ++i) raster[i] = values[(i * 7 + i / 13) % 3];
    return raster;
}

void BM_WriteTiff(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> raster = sample_raster(side);
    std::FILE* out = open_null();
    if (out == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        gridpoly::write_tiff(raster.data(), side, side, out);
        std::fflush(out);
    }
    std::fclose(out);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(gridpoly::tiff_file_size(side, side)));
}

// The same number of bytes as the TIFF file, already in memory, one fwrite.
void BM_PlainWrite(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> bytes(gridpoly::tiff_file_size(side, side), 0x7F);
    std::FILE* out = open_null();
    if (out == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
    }
    std::fclose(out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The same bytes copied from memory through a 48 KiB buffer and written from
// there: on /dev/null a direct fwrite costs nothing per byte, so this is the
// speed of writing the bytes from memory that a writer of generated pixels
// can hope to reach.
void BM_BufferedWrite(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> bytes(gridpoly::tiff_file_size(side, side), 0x7F);
    std::FILE* out = open_null();
    if (out == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    constexpr size_t CHUNK = 3 * 16384;
    std::vector<uint8_t> buffer(CHUNK);
    for (auto _ : state) {
        for (size_t done = 0; done < bytes.size(); done += CHUNK) {
            const size_t k = std::min(CHUNK, bytes.size() - done);
            std::memcpy(buffer.data(), bytes.data() + done, k);
            benchmark::DoNotOptimize(buffer.data());
            std::fwrite(buffer.data(), 1, k, out);
        }
        std::fflush(out);
    }
    std::fclose(out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// Empties the scratch file before an iteration, so that every write lands at
// offset 0 of an empty file.
void empty_file(std::FILE* f) {
    std::rewind(f);
    if (ftruncate(fileno(f), 0) != 0) std::perror("ftruncate");
}

void BM_WriteTiffToFile(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> raster = sample_raster(side);
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        state.SkipWithError("cannot open a scratch file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        empty_file(out);
        state.ResumeTiming();
        gridpoly::write_tiff(raster.data(), side, side, out);
        std::fflush(out);
    }
    std::fclose(out);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(gridpoly::tiff_file_size(side, side)));
}

// The TIFF file's number of bytes, already in memory, through write(2) on
// the same kind of file: one call, repeated only if the kernel takes less.
void BM_WriteLoopToFile(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> bytes(gridpoly::tiff_file_size(side, side), 0x7F);
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        state.SkipWithError("cannot open a scratch file");
        return;
    }
    const int fd = fileno(out);
    for (auto _ : state) {
        state.PauseTiming();
        empty_file(out);
        state.ResumeTiming();
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                state.SkipWithError("write failed");
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    std::fclose(out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// A polygon of range(1) vertices on a range(0) x range(0) grid, at a fixed
// seed.
gridpoly::Polygon sample_polygon(const benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    return gridpoly::build_polygon(1, static_cast<int32_t>(state.range(1)), side, side);
}

// write_image as the command calls it: the picture drawn and written a band
// at a time.
void BM_WriteImageToFile(benchmark::State& state) {
    const gridpoly::Polygon polygon = sample_polygon(state);
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        state.SkipWithError("cannot open a scratch file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        empty_file(out);
        state.ResumeTiming();
        if (gridpoly::write_image(polygon, out) != 0) state.SkipWithError("write_image failed");
        std::fflush(out);
    }
    std::fclose(out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gridpoly::tiff_file_size(
                                                     polygon.xmax, polygon.ymax)));
}

// The same file from the whole raster: allocated, cleared, drawn and marked
// before write_tiff writes its first byte.
void BM_WholeRasterImageToFile(benchmark::State& state) {
    const gridpoly::Polygon polygon = sample_polygon(state);
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        state.SkipWithError("cannot open a scratch file");
        return;
    }
    const auto n = static_cast<uint32_t>(polygon.vertices.size());
    const auto m = static_cast<uint32_t>(polygon.leftover.size());
    const int32_t w = polygon.xmax;
    const int32_t h = polygon.ymax;
    for (auto _ : state) {
        state.PauseTiming();
        empty_file(out);
        state.ResumeTiming();
        std::vector<gridpoly::Point> array(n);
        for (uint32_t i = 0; i < n; ++i) array[i] = gridpoly::array_vertex(polygon, i);
        std::unique_ptr<uint8_t[]> raster(
            new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h)]);
        gridpoly::raster_clear(raster.get(), w, h);
        gridpoly::draw_outline(n, array.data(), raster.get(), w, h);
        gridpoly::mark_points(n, array.data(), raster.get(), w, h);
        if (m != 0) gridpoly::mark_points(m, polygon.leftover.data(), raster.get(), w, h);
        gridpoly::write_tiff(raster.get(), w, h, out);
        std::fflush(out);
    }
    std::fclose(out);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(gridpoly::tiff_file_size(w, h)));
}

}  // namespace

BENCHMARK(BM_WriteTiff)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferedWrite)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTiffToFile)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLoopToFile)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteImageToFile)
    ->Args({1024, 100})
    ->Args({8192, 100})
    ->Args({8192, 10000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRasterImageToFile)
    ->Args({1024, 100})
    ->Args({8192, 100})
    ->Args({8192, 10000})
    ->Unit(benchmark::kMillisecond);
