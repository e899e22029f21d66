#pragma once
// Animations for the older library's tests: ASEQ blocks written with the
// writer of tools/ at test time, in either byte order.
#include "tools/lib/aseq_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace animtest {

using Step = tools::AseqStepRecord;

// A width x height picture of one colour.
inline tools::RlePicture solid(int width, int height, int colour)
{
    tools::RlePicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(size_t(width) * size_t(height), colour);
    return picture;
}

// One sequence of these steps over these pictures.
inline tools::AseqDescription animation(const std::vector<Step>& steps, const std::vector<tools::RlePicture>& cels,
                                        formats::ByteOrder order = formats::ByteOrder::Little)
{
    tools::AseqDescription d;
    d.order = order;
    d.sequences = {steps};
    d.images = cels;
    return d;
}

inline std::vector<uint8_t> block(const tools::AseqDescription& description)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(description, out, error)) << error;
    return out;
}

} // namespace animtest
