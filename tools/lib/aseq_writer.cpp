// ASEQ blocks from descriptions.
#include "tools/lib/aseq_writer.h"

#include "tools/lib/byte_fields.h"

#include <cstdlib>
#include <sstream>

namespace tools {

namespace {

// The largest count a signed 16-bit word can hold, so every count checked against it also fits the
// 16-bit field it is written to.
constexpr size_t kMaxCount = 32767;

// Picks the byte order on each call, so the writing code below is the same for both orders. It
// holds a reference to the output vector, which must outlive it.
struct FieldWriter {
    formats::ByteOrder order;
    std::vector<uint8_t>& out;

    void word(uint32_t v) const
    {
        order == formats::ByteOrder::Big ? appendBE16(out, v) : appendLE16(out, v);
    }
    void dword(uint32_t v) const
    {
        order == formats::ByteOrder::Big ? appendBE32(out, v) : appendLE32(out, v);
    }
};

// The cel's three header words in the block's order; the rows as written.
void putImage(const std::vector<uint8_t>& cel, formats::ByteOrder order, std::vector<uint8_t>& out)
{
    const FieldWriter w{order, out};
    // The encoded cel holds its header words low byte first, so they are put together that way and
    // then written in the block's order: bytes 34 12 become 0x1234 and go out as 12 34 in a
    // big-endian block. The cel must have at least six bytes, as the copy of the rows starts after
    // them.
    for (size_t i = 0; i < 3; ++i)
        w.word(uint32_t(cel[2 * i] | cel[2 * i + 1] << 8));
    out.insert(out.end(), cel.begin() + 6, cel.end());
}

// The image count is passed in because writeAseqCels counts its cels and not d.images. No images
// at all is accepted, no sequences is not.
bool countsFit(const AseqDescription& d, size_t images, std::string& error)
{
    if (d.sequences.empty() || d.sequences.size() > kMaxCount || images > kMaxCount) {
        error = "a block holds 1 to 32767 sequences and up to 32767 images";
        return false;
    }
    return true;
}

} // namespace

bool writeAseq(const AseqDescription& d, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    // Checked before any picture is encoded, so a bad count fails early; writeAseqCels checks
    // again because it can also be called directly.
    if (!countsFit(d, d.images.size(), error))
        return false;
    std::vector<std::vector<uint8_t>> cels;
    for (const RlePicture& picture : d.images) {
        cels.emplace_back();
        if (!writeRleCel(picture, cels.back(), error))
            return false;
    }
    return writeAseqCels(d, cels, out, error);
}

// The order of the parts is fixed: five header words, one offset per cel, one four-byte slot per
// sequence, the step lists, then the images. d.images is not looked at here; only the cels count.
bool writeAseqCels(const AseqDescription& d, const std::vector<std::vector<uint8_t>>& cels, std::vector<uint8_t>& out,
                   std::string& error)
{
    out.clear();
    if (!countsFit(d, cels.size(), error))
        return false;
    size_t celBytes = 0;
    for (const std::vector<uint8_t>& cel : cels)
        celBytes += cel.size();
    // The 10 is the five header words. The step lists are left out of the sum, so the vector may
    // still grow; this only saves reallocations.
    out.reserve(celBytes + 4 * cels.size() + 4 * d.sequences.size() + 10);
    const FieldWriter w{d.order, out};
    w.word(uint32_t(d.sequences.size()));
    w.word(uint32_t(cels.size()));
    // Negative settings go out in two's complement, -1 as FF FF.
    w.word(uint16_t(d.framesPerSecond));
    w.word(uint16_t(d.invisibleColor));
    w.word(uint16_t(d.numberOfRects));
    // Offsets count from the start of the image area, not of the block. Cels of 20, 30 and 10
    // bytes get 0, 20 and 50. putImage keeps a cel's size in either byte order, so the sums hold
    // for both.
    uint32_t offset = 0;
    for (const std::vector<uint8_t>& cel : cels) {
        w.dword(offset);
        offset += uint32_t(cel.size());
    }
    for (size_t s = 0; s < d.sequences.size(); ++s) {
        // Only the first sequence's slot comes from the description, copied byte by byte whatever
        // the order; the others are four zeros.
        if (s == 0)
            out.insert(out.end(), d.slot0.begin(), d.slot0.end());
        else
            out.insert(out.end(), 4, 0);
    }
    for (const std::vector<AseqStepRecord>& steps : d.sequences) {
        // Unlike the count check above, this one fails after the header and tables are written, so
        // out holds part of a block when the answer is false.
        if (steps.size() > kMaxCount) {
            error = "a sequence holds up to 32767 steps";
            return false;
        }
        w.word(uint32_t(steps.size()));
        for (const AseqStepRecord& step : steps)
            for (int16_t v : {step.dx, step.dy, step.frame, step.pad})
                w.word(uint16_t(v));
    }
    // Must follow the order of the offset table, which was summed over the same list.
    for (const std::vector<uint8_t>& cel : cels)
        putImage(cel, d.order, out);
    return true;
}

namespace {

// The whole token has to be a number: "12x" stops at the x and fails, and an empty token fails
// too. strtol clamps on overflow, so the range check also refuses numbers too long for a long.
// value is overwritten even when the answer is false.
bool number(const std::string& token, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(token.c_str(), &end, 10);
    return !token.empty() && *end == 0 && value >= low && value <= high;
}

bool pixel(const std::string& token, int& value)
{
    if (token == ".") {
        value = kRleTransparent;
        return true;
    }
    // Base 16 without a prefix, so "10" is index 16 and "1F" is 31.
    char* end = nullptr;
    const long v = std::strtol(token.c_str(), &end, 16);
    value = int(v);
    return !token.empty() && *end == 0 && v >= 0 && v <= 255;
}

// Fills the description one statement at a time. The last sequence and the last image are the open
// ones: steps and rows are added to them, and inImage_ tells whether rows are accepted at the
// moment.
class DescriptionReader {
public:
    explicit DescriptionReader(AseqDescription& d) : d_(d) {}

    // False with the reason in error_.
    bool statement(const std::vector<std::string>& t)
    {
        // Needs at least one token; the caller skips blank lines. A known keyword with the wrong
        // number of values matches no branch and ends as an unknown statement.
        const std::string& key = t[0];
        if (key == "order" && t.size() == 2 && (t[1] == "little" || t[1] == "big")) {
            d_.order = t[1] == "big" ? formats::ByteOrder::Big : formats::ByteOrder::Little;
            return true;
        }
        if ((key == "fps" || key == "invisible" || key == "rects") && t.size() == 2) {
            long v = 0;
            if (!number(t[1], -32768, 32767, v))
                return fail("a 16-bit number is expected");
            (key == "fps" ? d_.framesPerSecond : key == "invisible" ? d_.invisibleColor : d_.numberOfRects) =
                int16_t(v);
            return true;
        }
        if (key == "slot" && t.size() == 5) {
            for (size_t i = 0; i < 4; ++i) {
                long v = 0;
                if (!number(t[i + 1], 0, 255, v))
                    return fail("slot bytes are 0 to 255");
                d_.slot0[i] = uint8_t(v);
            }
            return true;
        }
        if (key == "sequence" && t.size() == 1) {
            d_.sequences.emplace_back();
            // Closes the open image: a row after this is refused until the next bare "image". The
            // reverse does not hold, as a step after an image still joins the last sequence.
            inImage_ = false;
            return true;
        }
        if (key == "step" && t.size() == 5) {
            if (d_.sequences.empty())
                return fail("a step outside a sequence");
            long v[4] = {};
            for (size_t i = 0; i < 4; ++i)
                if (!number(t[i + 1], -32768, 32767, v[i]))
                    return fail("step values are 16-bit numbers");
            d_.sequences.back().push_back(
                AseqStepRecord{int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3])});
            return true;
        }
        if (key == "image" && (t.size() == 1 || t.size() == 4))
            return image(t);
        if (key == "row" && inImage_)
            return row(t);
        return fail("unknown statement: " + key);
    }

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why)
    {
        error_ = why;
        return false;
    }

    bool image(const std::vector<std::string>& t)
    {
        d_.images.emplace_back();
        RlePicture& picture = d_.images.back();
        // A bare "image" opens an empty picture for rows. The form with W H C is complete at once,
        // so a row after it is refused.
        inImage_ = t.size() == 1;
        if (inImage_)
            return true;
        long width = 0;
        long height = 0;
        int colour = 0;
        if (!number(t[1], 0, 4096, width) || !number(t[2], 0, 4096, height) || !pixel(t[3], colour))
            return fail("image W H C: sizes 0 to 4096 and one colour");
        picture.width = int(width);
        picture.height = int(height);
        picture.pixels.assign(size_t(width) * size_t(height), colour);
        return true;
    }

    bool row(const std::vector<std::string>& t)
    {
        RlePicture& picture = d_.images.back();
        // The keyword is a token too, so "row . 1F 1F" is three pixels wide.
        const int width = int(t.size()) - 1;
        // The first row sets the width, and later rows must match it.
        if (picture.height > 0 && width != picture.width)
            return fail("rows of one image have one width");
        for (size_t i = 1; i < t.size(); ++i) {
            int value = 0;
            if (!pixel(t[i], value))
                return fail("a pixel is \".\" or a hexadecimal index");
            picture.pixels.push_back(value);
        }
        // Updated once the full row is in, which keeps the pixel count equal to width times
        // height.
        picture.width = width;
        ++picture.height;
        return true;
    }

    AseqDescription& d_;
    bool inImage_ = false;
    std::string error_;
};

} // namespace

bool parseAseqDescription(std::string_view text, AseqDescription& description, std::string& error)
{
    description = AseqDescription();
    DescriptionReader reader(description);
    std::istringstream lines{std::string(text)};
    std::string line;
    // Blank and comment lines are counted as well, so the number in an error is the line in the
    // text.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (tokens.empty())
            continue;
        if (!reader.statement(tokens)) {
            error = "line " + std::to_string(number) + ": " + reader.error();
            return false;
        }
    }
    if (description.sequences.empty()) {
        error = "no sequence";
        return false;
    }
    return true;
}

} // namespace tools
