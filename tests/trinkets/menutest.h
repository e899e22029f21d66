#pragma once
// Stage menus for the tests: a headless stage whose shared menu font is a
// fixed-metric bitmap font (every letter a solid 8 x 12 block with an
// advance of 10, ascent 12, descent 3: items are 18 pixels high), menus
// built in code, links that log, and the colour shown at a stage point.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "omistreammem.h"
#include "omnfnt.h"
#include "omtmenu.h"
#include "tools/lib/nfnt_writer.h"
#include "trinkettest.h"

namespace menutest {

inline std::unique_ptr<OMNFNTFont> blockFont()
{
    tools::NfntFont font;
    font.ascent = 12;
    font.descent = 3;
    std::vector<std::string> rows(12, "########");
    rows.resize(15, "........");
    for (int c = 'A'; c <= 'z'; ++c) {
        if (std::isalpha(c))
            font.glyphs[c] = {rows, 0, 10};
    }
    std::vector<uint8_t> bytes;
    std::string error;
    tools::writeNfnt(font, bytes, error);
    OMIStreamMem stream(int32_t(bytes.size()), bytes.data());
    return std::make_unique<OMNFNTFont>(&stream);
}

// The stage with the block font as the shared menu font for its lifetime.
class MenuStage : public trinkettest::Stage {
public:
    explicit MenuStage(const std::string& timeline = "") : trinkettest::Stage(timeline), font_(blockFont())
    {
        OMTMenu::setSharedFont(font_.get());
    }
    ~MenuStage() { OMTMenu::setSharedFont(nullptr); }

    // The grey level (0 to 255, red channel) shown off-screen at a point.
    int grey(int32_t x, int32_t y)
    {
        const uint32_t pixel = offscreen(x, y);
        return world().getOffscreenCanvas()->getPaletteEntry(int(pixel)).getRed() >> 8;
    }
    // A method link that logs the line.
    const OMLink* logLink(const std::string& line)
    {
        entries_.push_back(std::make_unique<trinkettest::Entry>(&log, line));
        link_ = std::make_unique<OMMethodLink<trinkettest::Entry>>(entries_.back().get(),
                                                                   &trinkettest::Entry::fire);
        return link_.get();
    }

private:
    std::unique_ptr<OMNFNTFont> font_;
    std::vector<std::unique_ptr<trinkettest::Entry>> entries_;
    std::unique_ptr<OMLink> link_;
};

// Deletes a menu the way its creator must: the items (and the submenus
// they open) first, then the menu.
inline void deleteMenu(OMTMenu* menu)
{
    while (menu && menu->getItemCount() > 0) {
        if (OMTMenu* submenu = menu->remove(0))
            deleteMenu(submenu);
    }
    delete menu;
}

// Owns a menu chain for a test.
struct MenuOwner {
    OMTMenu* menu = nullptr;
    ~MenuOwner() { deleteMenu(menu); }
};

} // namespace menutest
