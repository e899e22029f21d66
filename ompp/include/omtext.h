#pragma once
// An owned, zero-ended copy of a text, for the objects that keep the names
// and paths they are given.
#include <algorithm>
#include <memory>
#include <string_view>

inline std::unique_ptr<char[]> OMCopyText(std::string_view text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), copy.get());
    copy[text.size()] = '\0';
    return copy;
}
