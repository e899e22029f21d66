// "NFNT" bitmap fonts: the header and the places of the strike and the two
// tables, each checked against the resource.
#include "formats/nfnt.h"

#include <cstring>

namespace formats {

std::optional<NfntHeader> readNfntHeader(ByteView font, ByteOrder order)
{
    if (font.size < kNfntHeaderSize)
        return std::nullopt;
    NfntHeader h;
    int16_t fields[13];
    for (size_t i = 0; i < 13; ++i)
        fields[i] = int16_t(*readU16(font, 2 * i, order));
    std::memcpy(&h, fields, sizeof h);
    return h;
}

std::optional<NfntLayout> parseNfnt(ByteView font, ByteOrder order)
{
    const auto header = readNfntHeader(font, order);
    if (!header || header->lastChar < header->firstChar || header->fRectHeight < 0 || header->rowWords < 0)
        return std::nullopt;
    NfntLayout layout;
    layout.header = *header;
    layout.rowBytes = size_t(header->rowWords) * 2;
    layout.strikeRows = size_t(header->fRectHeight);
    layout.tableEntries = size_t(int32_t(header->lastChar) - header->firstChar) + 3;
    // owTLoc counts words from its own field, at byte 16.
    layout.offsetWidthOffset = 16 + 2 * size_t(uint16_t(header->owTLoc));
    if (layout.offsetWidthOffset < kNfntHeaderSize + layout.tableSize())
        return std::nullopt;
    layout.locationOffset = layout.offsetWidthOffset - layout.tableSize();
    if (!font.sub(layout.strikeOffset, layout.strikeSize()) ||
        !font.sub(layout.offsetWidthOffset, layout.tableSize()))
        return std::nullopt;
    return layout;
}

} // namespace formats
