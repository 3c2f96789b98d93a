/*
 * Appends text either to a string at once or through a fixed buffer to a stream. The integer and
 * thousandths writers format into small local arrays and hand them to the sized put, so the choice
 * of destination and the buffering are settled in one place.
 */
#include "library/text_sink.h"

#include <charconv>
#include <cstring>

namespace gridpoly {

void put(TextSink& sink, const char* bytes, size_t size) {
    if (sink.file == nullptr) {
        sink.text->append(bytes, size);
        return;
    }
    // Flushing first keeps the bytes in order: what is already buffered must reach the file before
    // a block too large for the buffer bypasses it.
    if (size > sizeof sink.buffer - sink.used) finish(sink);
    if (size >= sizeof sink.buffer) {
        std::fwrite(bytes, 1, size, sink.file);
        return;
    }
    std::memcpy(sink.buffer + sink.used, bytes, size);
    sink.used += size;
}

void finish(TextSink& sink) {
    if (sink.file == nullptr || sink.used == 0) return;
    std::fwrite(sink.buffer, 1, sink.used, sink.file);
    sink.used = 0;
}

void put(TextSink& sink, const char* text) { put(sink, text, std::strlen(text)); }

void put_int(TextSink& sink, int64_t value) {
    // An int64_t needs at most 20 characters, sign included, so to_chars cannot run out of room.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    put(sink, digits, static_cast<size_t>(end.ptr - digits));
}

void put_thousandths(TextSink& sink, int64_t thousandths) {
    put_int(sink, thousandths / 1000);
    const int64_t fraction = thousandths % 1000;
    const char decimals[5] = {'.', static_cast<char>('0' + fraction / 100),
                              static_cast<char>('0' + fraction / 10 % 10),
                              static_cast<char>('0' + fraction % 10), '\0'};
    put(sink, decimals, 4);
}

}  // namespace gridpoly
