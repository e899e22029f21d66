#include "host/ui/menu_resource.h"

#include "formats/bytes.h"
#include "host/system/program_resources.h"
#include "host/ui/keyboard.h"

namespace host {

namespace {

constexpr uint16_t kMenuResourceType = 4;   // RT_MENU

class MenuReader {
public:
    MenuReader(const uint8_t* data, size_t size) : bytes_{data, size} {}

    bool u16(uint16_t& out)
    {
        const auto v = formats::readU16(bytes_, at_);
        if (!v)
            return false;
        out = *v;
        at_ += 2;
        return true;
    }

    bool skip(size_t count)
    {
        if (count > bytes_.size - at_)
            return false;
        at_ += count;
        return true;
    }

    // A zero-terminated UTF-16 text, in code page 1252; a surrogate pair is
    // one character.
    bool text(std::string& out)
    {
        out.clear();
        for (uint16_t unit = 0;;) {
            if (!u16(unit))
                return false;
            if (unit == 0)
                return true;
            uint32_t code = unit;
            const auto low = formats::readU16(bytes_, at_);
            if (unit >= 0xD800 && unit < 0xDC00 && low && *low >= 0xDC00 && *low < 0xE000) {
                code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (*low - 0xDC00);
                at_ += 2;
            }
            const uint8_t c = characterFromCodePoint(code);
            out += c ? char(c) : '?';
        }
    }

    // One level of items, up to the one marked MF_END.
    bool items(std::vector<MenuTemplateItem>& out, int depth)
    {
        if (depth > kMaxMenuTemplateDepth)
            return false;
        for (;;) {
            MenuTemplateItem item;
            if (!u16(item.options))
                return false;
            if (!(item.options & MF_POPUP) && !u16(item.id))
                return false;
            if (!text(item.text))
                return false;
            if ((item.options & MF_POPUP) && !items(item.items, depth + 1))
                return false;
            const bool last = item.options & MF_END;
            out.push_back(std::move(item));
            if (last)
                return true;
        }
    }

private:
    formats::ByteView bytes_;
    size_t at_ = 0;
};

// Fills a menu with the items of one level.
void fill(HMENU menu, const std::vector<MenuTemplateItem>& items)
{
    for (const MenuTemplateItem& item : items) {
        const uint32_t kept = item.options & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK);
        if (item.options & MF_POPUP) {
            HMENU popup = createPopupMenu();
            fill(popup, item.items);
            appendMenu(menu, MF_POPUP | kept, reinterpret_cast<uintptr_t>(popup), item.text);
        } else if ((item.options & MF_SEPARATOR) || (item.id == 0 && item.text.empty())) {
            appendMenu(menu, MF_SEPARATOR | kept, 0, "");
        } else {
            appendMenu(menu, MF_STRING | kept, item.id, item.text);
        }
    }
}

} // namespace

std::optional<std::vector<MenuTemplateItem>> parseMenuTemplate(const uint8_t* data, size_t size)
{
    MenuReader reader(data, size);
    uint16_t version = 0;
    uint16_t offset = 0;
    std::vector<MenuTemplateItem> items;
    if (!reader.u16(version) || version != 0 || !reader.u16(offset) || !reader.skip(offset) ||
        !reader.items(items, 0))
        return std::nullopt;
    return items;
}

HMENU loadMenuIndirect(const uint8_t* data, size_t size)
{
    const auto items = parseMenuTemplate(data, size);
    if (!items)
        return nullptr;
    HMENU menu = createMenu();
    fill(menu, *items);
    return menu;
}

HMENU loadMenu(const Instance* instance, uint16_t id)
{
    const std::string programFile = instance ? instance->programFile : runningProgramFile();
    const std::vector<uint8_t> bytes = readProgramResource(programFile, kMenuResourceType, id);
    return bytes.empty() ? nullptr : loadMenuIndirect(bytes.data(), bytes.size());
}

} // namespace host
