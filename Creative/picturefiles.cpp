/*
 * Turns an 8-bit canvas into a picture file and back. Writing locks the canvas, gathers header and
 * rows into one buffer, unlocks, and only then hands the buffer to the save. Reading loads the
 * file into memory first and lets readPictureData check it fully before a pixel of the canvas
 * changes. The path buffer is shared: picturePath refills it, and readPicture blanks whatever path
 * it was given to report failure.
 */
#include "Creative/picturefiles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Creative/canvasrows.h"
#include "Creative/savefailure.h"
#include "Creative/studiousers.h"
#include "host/system/paths.h"
#include "omcanvs.h"

namespace {

constexpr size_t kHeaderSize = 8;

void put32(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(v >> shift));
}

int32_t get32(const uint8_t* at)
{
    // Each byte is widened to unsigned before its shift, so a high top byte cannot overflow a
    // signed int. The bytes 64, 1, 0, 0 give 64 + 256 = 320.
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// The whole file, at most `limit` bytes; false when it does not open.
bool readFile(const char* path, size_t limit, std::vector<uint8_t>& bytes)
{
    // Read-only: a picture the player may not change is still there.
    std::FILE* file = host::openFile(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    uint8_t block[16384];
    for (size_t n; bytes.size() < limit && (n = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    return true;
}

std::string gPicturePath;

} // namespace

char* picturePath(int32_t n)
{
    gPicturePath.clear();
    if (!userFilePath.empty()) {
        std::string base = userFilePath;
        const size_t name = base.find_last_of("\\/:");
        const size_t dot = base.rfind('.');
        // A dot counts as the extension's only after the last separator, so a dot in a folder name
        // survives. With n 15, "C:\a.b\ann.usr" becomes "C:\a.b\annP15.dat".
        if (dot != std::string::npos && (name == std::string::npos || dot > name))
            base.erase(dot);
        gPicturePath = base + "P" + std::to_string(n) + ".dat";
    }
    return gPicturePath.data();
}

bool writePicture(const char* path, OMMemCanvas* canvas)
{
    uint8_t* top = nullptr;
    int32_t pitch = 0;
    if (!path || !*path || !lockRowsTopFirst(canvas, top, pitch))
        return false;
    const int32_t width = canvas->getWidth();
    const int32_t height = canvas->getHeight();
    std::vector<uint8_t> file;
    file.reserve(kHeaderSize + size_t(width) * size_t(height));
    put32(file, width);
    put32(file, height);
    // Rows are copied singly because the pitch may differ from the width; the file holds no
    // padding between them.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = top + intptr_t(y) * pitch;
        file.insert(file.end(), row, row + width);
    }
    canvas->unlockBits();
    const host::ChildSave saved = savePlayerFile(path, file.data(), file.size());
    // A player removed while she plays is told nothing: her pictures went
    // with her and none comes back.
    if (saved == host::ChildSave::NotSaved)
        sayPictureNotSaved(path);
    return saved == host::ChildSave::Saved;
}

bool readPictureData(const uint8_t* data, size_t size, OMMemCanvas* canvas, const uint8_t* table)
{
    uint8_t* top = nullptr;
    int32_t pitch = 0;
    // The lock comes last in the test, so a refused argument leaves nothing to unlock. After it
    // succeeds, each way out must unlock.
    if (!data || size < kHeaderSize || !table || !lockRowsTopFirst(canvas, top, pitch))
        return false;
    const int32_t fileWidth = get32(data);
    const int32_t fileHeight = get32(data + 4);
    const int32_t width = canvas->getWidth();
    const int32_t height = canvas->getHeight();
    // A file narrower or lower than the canvas (a step of 0) has nothing to
    // show.
    const bool sized = fileWidth >= width && fileHeight >= height && fileWidth <= kLargestPictureSide &&
                       fileHeight <= kLargestPictureSide;
    // Whole division drops the remainder at the right and bottom. A 640x480 file on a 150x110
    // canvas gives steps 4 and 4: the last column read is 149 * 4 = 596, the last row 436.
    const int32_t stepX = sized ? fileWidth / width : 0;
    const int32_t stepY = sized ? fileHeight / height : 0;
    // The rows it reads, the dropped ones among them.
    const size_t rowsRead = fileWidth == width ? size_t(height) : size_t(height) * size_t(stepY);
    // The sized test must come first: it keeps a negative width from the file out of the unsigned
    // product.
    if (!sized || size - kHeaderSize < rowsRead * size_t(fileWidth)) {
        canvas->unlockBits();
        return false;
    }
    const uint8_t* rows = data + kHeaderSize;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = top + intptr_t(y) * pitch;
        if (fileWidth == width) {
            // At equal width the rows are taken one after another without the table or stepY, so a
            // taller file shows only its top part.
            std::memcpy(out, rows + size_t(y) * size_t(width), size_t(width));
            continue;
        }
        const uint8_t* in = rows + size_t(y) * size_t(stepY) * size_t(fileWidth);
        for (int32_t x = 0; x < width; ++x)
            out[x] = table[in[size_t(x) * size_t(stepX)]];
    }
    canvas->unlockBits();
    return true;
}

void readPicture(char* path, OMMemCanvas* canvas, const uint8_t* table)
{
    if (!path || !*path)
        return;
    const size_t largest = kHeaderSize + size_t(kLargestPictureSide) * size_t(kLargestPictureSide);
    // The path must be writable, since its first character carries the failure back.
    std::vector<uint8_t> file;
    if (!readFile(path, largest, file) || !readPictureData(file.data(), file.size(), canvas, table))
        path[0] = 0;
}
