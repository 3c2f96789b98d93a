#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace gridpoly {

// Where a text writer's bytes go: a stream (file set) or a string (text
// set). One writer serves both the write_* and the *_text functions, so that
// the two give the same bytes. Bytes for a stream gather in buffer and go out
// in large writes, since a locked fwrite per number costs more than the text.
struct TextSink {
    std::FILE* file = nullptr;
    std::string* text = nullptr;
    size_t used = 0;  // bytes of buffer not yet written to file
    char buffer[16384] = {};
};

// Writes what buffer still holds to file; a writer to a stream calls it last.
void finish(TextSink& sink);

// Appends size bytes of bytes. Appending to a string may throw std::bad_alloc;
// the *_text functions catch it and return an empty string.
void put(TextSink& sink, const char* bytes, size_t size);

// Appends a string literal or any other null-terminated text.
void put(TextSink& sink, const char* text);

// Appends value in decimal.
void put_int(TextSink& sink, int64_t value);

// Appends thousandths / 1000 with exactly three decimals ("0.250", "12.000");
// thousandths >= 0.
void put_thousandths(TextSink& sink, int64_t thousandths);

}  // namespace gridpoly
