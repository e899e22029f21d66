#pragma once
// A line built where nothing may be allocated or locked (a signal handler):
// a fixed buffer that keeps what fits and cuts the rest, always with room
// for a closing line break.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

class SignalText {
public:
    void push_back(char c)
    {
        if (size_ + 1 < sizeof text_)
            text_[size_++] = c;
    }
    SignalText& operator+=(std::string_view text)
    {
        for (char c : text)
            push_back(c);
        return *this;
    }
    // The line break fits whatever was cut before it.
    void endLine()
    {
        if (size_ < sizeof text_)
            text_[size_++] = '\n';
    }

    const char* data() const { return text_; }
    std::size_t size() const { return size_; }

private:
    char text_[256];
    std::size_t size_ = 0;
};

// The number in decimal digits, onto a text with push_back (a std::string or
// a SignalText).
template <typename Text>
void appendNumber(Text& text, uint32_t number)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0)
        text.push_back(digits[--count]);
}

} // namespace host
