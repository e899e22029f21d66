#include "Creative/namelist.h"

#include <cstring>
#include <string>

#include "omistream.h"
#include "omresfile.h"

namespace {

constexpr char kCR = 13;

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Characters dropped from the end of a name's key: punctuation and the
// accents and symbols of the upper half, never a digit.
bool isTrailingNoise(unsigned char c)
{
    if (isDigit(c))
        return false;
    return c < 65 || (c >= 91 && c <= 96) || (c >= 160 && c <= 202) || (c >= 210 && c <= 213) ||
           (c >= 225 && c <= 227);
}

} // namespace

NameList::NameList(int32_t id)
    : NameList(OMResFile::openResource(id, "TEXT", -1))
{
}

NameList::NameList(OMIStream* stream)
    : stream_(stream)
{
    if (!stream_)
        return;
    stream_->setBufferSize(-1);
    const int32_t count = stream_->deliver();
    if (count <= 0 || !stream_->getData())
        return;
    text_ = reinterpret_cast<const char*>(stream_->getData());
    length_ = size_t(count);
    indexLines();
}

NameList::~NameList()
{
    delete stream_;
}

void NameList::indexLines()
{
    size_t at = 0;
    // A line starts wherever the previous one ended; the position just past
    // a final carriage return starts one last, empty line.
    while (at <= length_ && (at == length_ || text_[at] != '*')) {
        lines_.push_back(text_ + at);
        const void* cr = std::memchr(text_ + at, kCR, length_ - at);
        if (!cr)
            break;
        at = size_t(static_cast<const char*>(cr) - text_) + 1;
    }
}

std::string_view NameList::rest(int32_t line) const
{
    if (line < 0 || line >= getLineCount())
        return {};
    const char* start = lines_[size_t(line)];
    return std::string_view(start, size_t(text_ + length_ - start));
}

void NameList::copyName(int32_t line, char* buffer, size_t bufferSize) const
{
    if (!buffer || bufferSize == 0)
        return;
    const std::string_view text = rest(line);
    size_t n = 0;
    while (n < text.size() && text[n] != ',' && text[n] != kCR && n + 1 < bufferSize) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = '\0';
}

std::string_view NameList::secondField(int32_t line) const
{
    const std::string_view text = rest(line);
    const size_t end = text.find(kCR);
    const std::string_view whole = text.substr(0, end);
    const size_t comma = whole.find(',');
    if (comma == std::string_view::npos)
        return {};
    return whole.substr(comma + 1);
}

int32_t NameList::findName(std::string_view name) const
{
    std::string key;
    for (char c : name) {
        if (static_cast<unsigned char>(c) <= 32)
            break;
        key += lowerAscii(c);
    }
    while (!key.empty() && isTrailingNoise(static_cast<unsigned char>(key.back())))
        key.pop_back();
    // An empty key names nobody (it would only meet lines without a name).
    if (key.empty())
        return -1;

    for (int32_t i = 0; i < getLineCount(); ++i) {
        const std::string_view line = rest(i);
        // The line's character at a position, a control character, a comma
        // or the end of the text counting as the end of its name.
        auto lineAt = [&line](size_t k) -> char {
            if (k >= line.size())
                return 0;
            const char c = line[k];
            return (static_cast<unsigned char>(c) < 32 || c == ',') ? 0 : c;
        };
        if (line.empty() || lowerAscii(line[0]) != key[0])
            continue;
        // From the key's second character up to and including its end.
        bool same = true;
        for (size_t k = 1; k <= key.size() && same; ++k)
            same = lineAt(k) == (k < key.size() ? key[k] : 0);
        if (same)
            return i;
    }
    return -1;
}
