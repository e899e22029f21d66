#pragma once
// The text a script getter writes its value into: a buffer of 256 bytes that
// carries its capacity, so every writer cuts its text to fit.
#include <cstddef>
#include <cstdint>

class OMScriptResult {
public:
    static constexpr size_t kCapacity = 256;

    void clear() { text_[0] = '\0'; }
    // Copies the text (null counts as ""), cut to the capacity.
    void set(const char* text);
    // printf-style, cut to the capacity.
    void format(const char* pattern, ...) __attribute__((format(printf, 2, 3)));
    // "%d", as getters write numbers.
    void setInt(int32_t value) { format("%d", value); }

    const char* text() const { return text_; }
    // For writers that fill the bytes themselves; they keep the terminator
    // within capacity().
    char* data() { return text_; }
    constexpr size_t capacity() const { return kCapacity; }

private:
    char text_[kCapacity] = {};
};
