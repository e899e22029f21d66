#pragma once
// A capture of a headless demo run (a PNG the timeline's `capture` step
// wrote), read as RGB.
#include "host/ui/png_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qvpw32demo {

class Capture {
public:
    Capture(const std::string& folder, const std::string& name)
        : image_(host::readPngFile(folder + "/" + name + ".png", host::PngKind::Rgb))
    {
        EXPECT_TRUE(image_) << name;
    }

    // The pixel's colour as 0xRRGGBB; -1 outside or without the capture.
    long at(int x, int y) const
    {
        if (!image_ || x < 0 || y < 0 || x >= image_->width || y >= image_->height)
            return -1;
        const uint8_t* p = &image_->bytes[(size_t(y) * size_t(image_->width) + size_t(x)) * 3];
        return long(p[0]) << 16 | long(p[1]) << 8 | p[2];
    }

    // True when the w x h area at (x, y) equals other's at (ox, oy).
    bool sameArea(int x, int y, const Capture& other, int ox, int oy, int w, int h) const
    {
        return differences(x, y, other, ox, oy, w, h) == 0;
    }

    // The pixels of the w x h area at (x, y) that differ from other's at
    // (ox, oy).
    long differences(int x, int y, const Capture& other, int ox, int oy, int w, int h) const
    {
        long count = 0;
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx)
                count += at(x + dx, y + dy) < 0 || at(x + dx, y + dy) != other.at(ox + dx, oy + dy);
        return count;
    }

    // The pixels that differ from other's, outside the rectangles (left,
    // top, right, bottom); -1 when a capture is missing.
    long differences(const Capture& other, std::vector<std::array<int, 4>> outside) const
    {
        if (!image_ || !other.image_)
            return -1;
        long count = 0;
        for (int y = 0; y < image_->height; ++y) {
            for (int x = 0; x < image_->width; ++x) {
                const bool skipped = std::any_of(outside.begin(), outside.end(), [&](const std::array<int, 4>& r) {
                    return x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
                });
                if (!skipped && at(x, y) != other.at(x, y))
                    ++count;
            }
        }
        return count;
    }

private:
    std::optional<host::PngImage> image_;
};

} // namespace qvpw32demo
