#include "tools/lib/media_cel.h"

#include <algorithm>
#include <vector>

namespace tools {

namespace {

constexpr int kMinPx = 7;
constexpr int kMaxPx = 32;

int borderWidth(const CelContent& c)
{
    return std::clamp(std::min(c.width, c.height) / 24, 1, 4);
}

// A talker's features, by the cel's height.
struct FaceParts {
    int eye = 0;        // eye size
    int eyeTop = 0;
    int mouthMiddle = 0;
    int mouthOpen = 0;  // the widest opening
};

FaceParts faceParts(const CelContent& c)
{
    FaceParts f;
    f.eye = std::max(2, std::min(c.width, c.height) / 12);
    f.eyeTop = c.height * 12 / 100;
    f.mouthMiddle = c.height * 84 / 100;
    f.mouthOpen = std::max(2, c.height * 14 / 100);
    return f;
}

// Where the text lines may go.
CelRect textArea(const CelContent& c, CelShape shape)
{
    const int b = borderWidth(c) + 1;
    CelRect r{b, b, c.width - b, c.height - b};
    if (shape == CelShape::Disc) {
        // The square inside the circle.
        const int inset = std::min(c.width, c.height) * 3 / 20 + b;
        r = {inset + (c.width - std::min(c.width, c.height)) / 2, inset + (c.height - std::min(c.width, c.height)) / 2,
             0, 0};
        r.right = c.width - r.left;
        r.bottom = c.height - r.top;
    } else if (shape == CelShape::Face) {
        const FaceParts f = faceParts(c);
        r.top = std::max(r.top, f.eyeTop + f.eye + 1);
        r.bottom = std::min(r.bottom, f.mouthMiddle - f.mouthOpen / 2 - 1);
    }
    return r;
}

// The lines for at most count of them: the id, the label and the cel's
// number; a small cel drops the label first, then the number.
std::vector<std::string> textLines(const CelContent& c, size_t count)
{
    std::vector<std::string> lines = {std::to_string(c.id)};
    if (count >= 3 && !c.label.empty())
        lines.push_back(c.label);
    if (count >= 2 && c.group > 0)
        lines.push_back("#" + std::to_string(c.cel / c.group) + "." + std::to_string(c.cel % c.group));
    else if (count >= 2)
        lines.push_back("#" + std::to_string(c.cel));
    return lines;
}

bool layout(const CelContent& c, CelShape shape, Lettering& lettering, CelLayout& out,
            std::vector<std::string>& lines, std::string& error)
{
    const CelRect area = textArea(c, shape);
    const int areaWidth = std::max(0, area.right - area.left);
    const int areaHeight = std::max(0, area.bottom - area.top);
    const std::string id = std::to_string(c.id);
    const size_t wanted = c.label.empty() ? 2 : 3;
    // The largest size at which every line fits down and the id across; at
    // the smallest size, as many lines as fit.
    int px = std::clamp(areaHeight / int(wanted), kMinPx, kMaxPx);
    int lineHeight = 0;
    for (;; --px) {
        if (!lettering.ready(px, error))
            return false;
        lineHeight = std::max(1, lettering.ascent(px) + lettering.descent(px));
        if (px == kMinPx ||
            (int(wanted) * lineHeight <= areaHeight && lettering.width(px, id) <= areaWidth))
            break;
    }
    lines = textLines(c, std::clamp<size_t>(size_t(areaHeight / lineHeight), 1, wanted));
    const int block = int(lines.size()) * lineHeight;
    out.px = px;
    out.idTop = area.top + std::max(0, (areaHeight - block) / 2);
    out.idBottom = std::min(out.idTop + lineHeight, area.bottom);
    return true;
}

void fillRect(std::vector<int>& pixels, const CelContent& c, int left, int top, int right, int bottom, int value)
{
    for (int y = std::max(0, top); y < std::min(c.height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(c.width, right); ++x)
            pixels[size_t(y) * size_t(c.width) + size_t(x)] = value;
}

void drawShape(std::vector<int>& pixels, const CelContent& c, const CelStyle& s)
{
    const int b = borderWidth(c);
    if (s.shape == CelShape::Disc) {
        // Squared distances from the centre in half pixels, so the disc is
        // the same on every machine.
        const int64_t d = std::min(c.width, c.height);
        const int64_t outer = d * d;
        const int64_t inner = (d - 2 * b) * (d - 2 * b);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int64_t dx = 2 * x + 1 - c.width;
                const int64_t dy = 2 * y + 1 - c.height;
                const int64_t r = dx * dx + dy * dy;
                pixels[size_t(y) * size_t(c.width) + size_t(x)] =
                    r > outer ? kRleTransparent : r > inner ? s.border : s.fill;
            }
        }
        return;
    }
    if (s.shape == CelShape::Outline)
        return;
    fillRect(pixels, c, 0, 0, c.width, c.height, s.border);
    fillRect(pixels, c, b, b, c.width - b, c.height - b, s.fill);
    if (s.shape != CelShape::Face)
        return;
    const FaceParts f = faceParts(c);
    const bool shut = c.cel == 9;
    for (int eyeX : {c.width * 3 / 10, c.width * 7 / 10}) {
        const int left = eyeX - f.eye / 2;
        if (shut)
            fillRect(pixels, c, left, f.eyeTop + f.eye / 2, left + f.eye, f.eyeTop + f.eye / 2 + 1, s.ink);
        else
            fillRect(pixels, c, left, f.eyeTop, left + f.eye, f.eyeTop + f.eye, s.ink);
    }
    // At rest and closed a line; cels 2 to 8 open wider one step each.
    const int open = c.cel >= 2 && c.cel <= 8 ? std::max(2, f.mouthOpen * (c.cel - 1) / 7) : 1;
    const int half = (c.cel == 0 ? c.width * 3 / 10 : c.width * 4 / 10) / 2;
    const int top = f.mouthMiddle - open / 2;
    fillRect(pixels, c, c.width / 2 - half, top, c.width / 2 + half, top + open, s.ink);
}

// A colouring page's lines, over the text so that they stay closed: a
// vertical and a horizontal line that move with the cel, a box, and a ring
// of eight pixels around a single pixel of the fill near the top right.
void drawOutlines(std::vector<int>& pixels, const CelContent& c, int colour, int fill)
{
    const int x = c.width / 4 + 8 * c.cel;
    const int y = c.height / 3 + 6 * c.cel;
    fillRect(pixels, c, x, 0, x + 2, c.height, colour);
    fillRect(pixels, c, x, y, c.width, y + 2, colour);
    const int left = c.width / 2 + 4 * c.cel;
    const int top = c.height * 3 / 5;
    const int right = c.width * 5 / 6;
    const int bottom = c.height * 5 / 6;
    fillRect(pixels, c, left, top, right, top + 2, colour);
    fillRect(pixels, c, left, bottom - 2, right, bottom, colour);
    fillRect(pixels, c, left, top, left + 2, bottom, colour);
    fillRect(pixels, c, right - 2, top, right, bottom, colour);
    const int ringX = c.width - 12;
    const int ringY = 8;
    fillRect(pixels, c, ringX - 1, ringY - 1, ringX + 2, ringY + 2, colour);
    fillRect(pixels, c, ringX, ringY, ringX + 1, ringY + 1, fill);
}

} // namespace

CelLayout celLayout(const CelContent& content, CelShape shape, Lettering& lettering)
{
    CelLayout out;
    std::vector<std::string> lines;
    std::string error;
    layout(content, shape, lettering, out, lines, error);
    return out;
}

bool drawCel(const CelContent& c, const CelStyle& style, Lettering& lettering, RlePicture& picture,
             std::string& error)
{
    CelLayout at;
    std::vector<std::string> lines;
    if (!layout(c, style.shape, lettering, at, lines, error))
        return false;
    // The canvas of the picture's previous cel, if any, is drawn over.
    picture.firstWord = 0;
    picture.width = c.width;
    picture.height = c.height;
    picture.pixels.assign(size_t(c.width) * size_t(c.height), style.fill);
    drawShape(picture.pixels, c, style);

    const CelRect area = textArea(c, style.shape);
    const int lineHeight = lettering.ascent(at.px) + lettering.descent(at.px);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int textWidth = lettering.width(at.px, lines[i]);
        const int x = area.left + (area.right - area.left - textWidth) / 2;
        lettering.draw(picture.pixels, c.width, c.height, at.px, x, at.idTop + int(i) * lineHeight, lines[i],
                       style.ink, area);
    }
    if (style.shape == CelShape::Outline)
        drawOutlines(picture.pixels, c, style.border, style.fill);
    return true;
}

} // namespace tools
