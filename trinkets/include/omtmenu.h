#pragma once
// Menus drawn with trinkets on the stage: OMTMenu, a white panel with a
// raised frame holding a column of items, and OMTMenuPanel, a menu bar
// holding a row of items across the canvas. Each item (OMTMenuItem) is a
// trinket of its own that measures and draws itself and tracks the mouse;
// an item may open a submenu, another OMTMenu, and a top menu with its
// submenus opens, tracks and closes as one chain (omtmenu_track.cpp). While
// a chain is open the rest of the stage stands still (omtmodal.h). Menus
// have no script interface; programs build them in code, item by item or
// from a MENU resource, and learn of a choice through the chosen item's
// link and getChosenItem.
#include <cstdint>

#include "omlink.h"
#include "omlist.h"
#include "omtrinket.h"

class OMFont;
class OMResourceModule;
namespace host {
struct Menu;
}
class OMTMenu;

// The tag of every menu and menu item.
inline constexpr int32_t OMTMenuTag = 19797;
// The text that makes an item a separator: the value -1 as a text pointer.
inline const char* const OMTMenuSeparatorText = reinterpret_cast<const char*>(~uintptr_t(0));

// The item interface. Items hide the trinket's own kind word with theirs.
class OMTMenuItemBase : public OMTrinket {
public:
    // Item kinds.
    static constexpr int32_t kText = 0;
    static constexpr int32_t kSeparator = -1;
    static constexpr int32_t kSubmenu = -2;

    // In the default world, redraw mode 2.
    OMTMenuItemBase() : OMTrinket(nullptr, 2) {}

    OMScriptableObject* clone() override = 0;
    void onFlyOn() override = 0;
    void onFlyOff() override = 0;
    void onMouseDown() override = 0;
    void onMouseUp() override = 0;
    void offsetBy(int32_t& dx, int32_t& dy) override = 0;
    void draw() override = 0;

    virtual void setKind(int32_t kind) = 0;
    virtual int32_t getKind() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setUserWord(int32_t word) = 0;
    virtual int32_t getUserWord() = 0;
    virtual void setFont(OMFont* font) = 0;
    virtual OMFont* getFont() = 0;
    virtual void setHighlighted(int32_t flag) = 0;
    virtual int32_t isHighlighted() = 0;
    virtual void setChecked(int32_t flag) = 0;
    virtual int32_t isChecked() = 0;
    virtual void setEnabled(int32_t flag) = 0;
    virtual int32_t isEnabled() = 0;
    virtual void setText2(const char* text) = 0;
    virtual const char* getText2() = 0;
    virtual void setLink(const OMLink* link) = 0;
    virtual OMLink* getLink() = 0;
    virtual void setSubmenu(OMTMenu* menu) = 0;
    virtual OMTMenu* getSubmenu() = 0;
    virtual void choose() = 0;
    virtual int32_t getLevel(int32_t n) = 0;
    virtual void openSubmenu() = 0;
    virtual void closeSubmenu() = 0;
    virtual void measure() = 0;
    virtual void endTracking() = 0;
    virtual void drawCheckMark() = 0;
    virtual void setMenuStyle(int32_t flag) = 0;
    virtual int32_t isMenuStyle() = 0;
    virtual void setLeft(int32_t x) = 0;
    virtual void setTop(int32_t y) = 0;
    virtual void setRight(int32_t x) = 0;
    virtual void setBottom(int32_t y) = 0;
    virtual void setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;

protected:
    void declareInterface() override {}
};

class OMTMenuItem : public OMTMenuItemBase {
public:
    // Hidden, touchy, empty bounds, in the lowest top layer, tagged; the
    // link is cloned (null allowed); the font is the world canvas's.
    OMTMenuItem(int32_t kind, const OMLink* link, OMTMenu* owner);
    // Deletes the link and both texts; the submenu is left alone.
    ~OMTMenuItem() override;

    OMScriptableObject* clone() override { return nullptr; }
    void onFlyOn() override;
    void onFlyOff() override;
    void onMouseDown() override;
    void onMouseUp() override;
    // Items are moved only by their menu's layout, never dragged.
    void offsetBy(int32_t& dx, int32_t& dy) override { dx = dy = 0; }
    void draw() override;

    void setKind(int32_t kind) override { kind_ = kind; }
    int32_t getKind() override { return kind_; }
    // Null changes nothing; OMTMenuSeparatorText makes a separator (neither
    // measured nor redrawn); any other text is copied, measured and drawn.
    void setText(const char* text) override;
    const char* getText() override { return text_; }
    void setUserWord(int32_t word) override { userWord_ = word; }
    int32_t getUserWord() override { return userWord_; }
    void setFont(OMFont* font) override;
    OMFont* getFont() override { return font_; }
    void setHighlighted(int32_t flag) override;
    int32_t isHighlighted() override { return highlighted_; }
    void setChecked(int32_t flag) override;
    int32_t isChecked() override { return checked_; }
    void setEnabled(int32_t flag) override;
    int32_t isEnabled() override { return enabled_; }
    void setText2(const char* text) override;
    const char* getText2() override { return text2_; }
    void setLink(const OMLink* link) override { OMInstallLink(link_, link); }
    OMLink* getLink() override { return link_; }
    // A menu given becomes this item's submenu, with this item as its parent.
    void setSubmenu(OMTMenu* menu) override;
    OMTMenu* getSubmenu() override { return submenu_; }
    void choose() override;
    int32_t getLevel(int32_t n) override;
    void openSubmenu() override;
    void closeSubmenu() override;
    void measure() override;
    void endTracking() override;
    void drawCheckMark() override;
    void setMenuStyle(int32_t flag) override;
    int32_t isMenuStyle() override { return menuStyle_; }
    void setLeft(int32_t x) override;
    void setTop(int32_t y) override;
    void setRight(int32_t x) override;
    void setBottom(int32_t y) override;
    void setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) override;

    void setOwnerMenu(OMTMenu* menu) { owner_ = menu; }
    OMTMenu* getOwnerMenu() const { return owner_; }
    int32_t getTextWidth() const { return textWidth_; }

    // The tracking shared by every menu: the item holding it, the item that
    // took the press that began it, and the releases on top-level items
    // since.
    static OMTMenuItem* getTrackingItem() { return sTracking_; }
    static OMTMenuItem* getFirstPressedItem() { return sFirstPressed_; }
    static int32_t getReleaseCount() { return sReleaseCount_; }

private:
    // The point of the mouse event being delivered.
    static OMPoint eventPoint();
    // Whether the point lies inside the item's bounds.
    bool holds(const OMPoint& point);
    // Sets one edge, keeping the others.
    void setEdges(int32_t left, int32_t top, int32_t right, int32_t bottom);

    int32_t menuStyle_ = 1;
    char* text_ = nullptr;
    char* text2_ = nullptr;
    int32_t kind_;
    OMLink* link_ = nullptr;
    OMTMenu* submenu_ = nullptr;
    int32_t checked_ = 0;
    int32_t enabled_ = 1;
    int32_t highlighted_ = 0;
    OMTMenu* owner_;
    OMFont* font_;
    int32_t userWord_ = 0;
    int32_t marginLeft_ = 0;
    int32_t marginRight_ = 0;
    int32_t marginTop_ = 1;
    int32_t marginBottom_ = 2;
    int32_t textWidth_ = 0;

    inline static OMTMenuItem* sTracking_ = nullptr;
    inline static OMTMenuItem* sFirstPressed_ = nullptr;
    inline static int32_t sReleaseCount_ = 0;
};

class OMTMenu : public OMTrinket {
public:
    // A menu with a title and a second text (both may be null) and a link
    // fired when it opens (cloned; null allowed). Needs the application.
    OMTMenu(const char* title, const char* title2, const OMLink* link);
    // A menu holding the entries of MENU resource resId (above 128) of the
    // module (null: the program). A resource that cannot be loaded, or whose
    // first entry is not a popup, leaves the menu empty.
    OMTMenu(uint16_t resId, OMResourceModule* module, const OMLink* link);
    // Deletes the link, the hover task and the title item; the items stay
    // their creator's.
    ~OMTMenu() override;

    OMScriptableObject* clone() override { return nullptr; }
    // Fills the bounds white and draws the frame.
    void draw() override;

    // Fires the link, when there is one.
    virtual void notify();
    virtual void open();
    // Places the items and sizes the menu.
    virtual void layout();
    // Hides the items and closes their submenus; with the flag set also
    // hides the menu.
    virtual void close(int32_t flag);
    virtual void moveTo(int32_t x, int32_t y) { setPosition(x, y); }
    virtual void drawFrame();
    // Whether items follow the pointer without a pressed button.
    virtual int32_t tracksHover() { return 1; }
    // The pointer rests on an item.
    virtual void hover(OMTMenuItem* item);
    // The pointer left an item.
    virtual void cancelHover();
    virtual void beginModal();
    // 1 + n for a top menu; one more per level below it.
    virtual int32_t getLevel(int32_t n);
    // Closes this menu and the chain above it.
    virtual void closeAll();
    virtual void setLeft(int32_t x);
    virtual void setTop(int32_t y);
    virtual void setRight(int32_t x);
    virtual void setBottom(int32_t y);
    // Entries of a system menu from a position on, as items.
    virtual void loadMenu(host::Menu* menu, int32_t first);
    // One popup entry as a submenu item.
    virtual void loadPopup(host::Menu* menu, int32_t position);
    // One plain entry as a text item.
    virtual void loadItem(host::Menu* menu, int32_t position);

    // Item operations. Positions count from 0; an invalid position or an
    // item of the wrong kind makes an operation do nothing (and answer 0 or
    // null).
    // A separator for OMTMenuSeparatorText, else a text item.
    void insert(int32_t position, const char* text, const OMLink* link, const char* text2);
    // An existing item, which this menu then owns.
    void insert(int32_t position, OMTMenuItem* item);
    // A new submenu item opening the submenu, with its title.
    void insert(int32_t position, OMTMenu* submenu);
    void append(const char* text, const OMLink* link, const char* text2)
    {
        insert(items_.count(), text, link, text2);
    }
    void appendItem(OMTMenuItem* item) { insert(items_.count(), item); }
    void appendMenu(OMTMenu* submenu) { insert(items_.count(), submenu); }
    // Text and submenu items.
    void check(int32_t position, int32_t flag);
    // Text items.
    int32_t isChecked(int32_t position);
    // All but separators.
    void enable(int32_t position, int32_t flag);
    int32_t isEnabled(int32_t position);
    // Text items.
    OMLink* getLink(int32_t position);
    void setLink(int32_t position, const OMLink* link);
    // Submenu items.
    OMTMenu* getMenu(int32_t position);
    // A text item's text; OMTMenuSeparatorText for a separator; null for a
    // submenu item.
    const char* getString(int32_t position);
    // Text items; null leaves a text as it was. Lays out in every case.
    void setString(int32_t position, const char* text, const char* text2);
    // Detaches and deletes the item; answers the submenu it opened, now
    // detached, or null.
    OMTMenu* remove(int32_t position);
    void destroy(int32_t position);
    // Takes the item out of the list without deleting it.
    void removeItem(OMTMenuItem* item);
    static void deleteItem(OMTMenuItem* item) { delete item; }
    OMTMenuItem* getItem(int32_t position);
    int32_t getItemCount() const { return items_.count(); }
    // Programs may set an ordering function on the list.
    OMList<OMTMenuItem>& getItems() { return items_; }
    const char* getTitle() { return title_->getText(); }
    OMTMenuItem* getTitleItem() const { return title_; }
    void setParentItem(OMTMenuItem* item) { parent_ = item; }
    OMTMenuItem* getParentItem() const { return parent_; }
    // Stores the item here and in every menu above this one.
    void setChosenItem(OMTMenuItem* item);
    OMTMenuItem* getChosenItem() const { return chosen_; }
    void setMenuLink(const OMLink* link) { OMInstallLink(link_, link); }
    OMLink* getMenuLink() const { return link_; }
    OMTMenuItem* getCurrentItem() const { return current_; }
    OMTMenuItem* getPendingItem() const { return pending_; }
    int32_t isShown() const { return shown_; }

    // The font of every item the menu code makes: "Arial" at size 14, made
    // by the first menu; the menu module's clean-up deletes it.
    static OMFont* getSharedFont() { return sSharedFont_; }
    static void setSharedFont(OMFont* font) { sSharedFont_ = font; }
    static void deleteSharedFont();

    // The modal menu state is in force.
    static bool isModal();

protected:
    // For OMTMenuPanel: no title, no link.
    OMTMenu();

    // Leaves the modal menu state when it is in force.
    void endModal();
    // The hover check, run by the hover task on every idle pass.
    void checkHover();
    void deleteHoverTask();
    // The item at a valid position; else null, with the reporter's warning
    // "OMTMenu::<operation> - position is invalid!".
    OMTMenuItem* itemAt(const char* operation, int32_t position);
    // The reporter's warning "OMTMenu::<operation> - <reason>".
    static void refuse(const char* operation, const char* reason);
    // Places an item (ordered insertion when the list has an ordering).
    void place(int32_t position, OMTMenuItem* item);
    // A new item with the shared font.
    OMTMenuItem* makeItem(int32_t kind, const OMLink* link);

    OMTMenuItem* title_ = nullptr;
    OMList<OMTMenuItem> items_;
    OMTMenuItem* chosen_ = nullptr;
    uint32_t hoverStart_ = uint32_t(-1);
    OMTMenuItem* parent_ = nullptr;
    int32_t marginLeft_ = 3;
    int32_t marginRight_ = 3;
    int32_t marginTop_ = 3;
    int32_t marginBottom_ = 5;
    OMTMenuItem* current_ = nullptr;
    OMTMenuItem* pending_ = nullptr;
    OMIdleHook* hoverTask_ = nullptr;
    OMLink* link_ = nullptr;
    int32_t shown_ = 0;

private:
    // What both constructors share: the trinket's setup and the title item.
    void setUp(const char* title, const char* title2, const OMLink* link);

    inline static OMFont* sSharedFont_ = nullptr;
};

// A menu bar across the full width of the canvas; its items open submenus
// below them.
class OMTMenuPanel : public OMTMenu {
public:
    OMTMenuPanel();
    ~OMTMenuPanel() override = default;

    void layout() override;
    // Resets the bar: inactive, no current item, every submenu closed; the
    // bar stays visible.
    void close(int32_t flag) override;
    void drawFrame() override;
    int32_t tracksHover() override { return active_; }
    // Switches to the item at once.
    void hover(OMTMenuItem* item) override;
    void beginModal() override {}

    int32_t isActive() const { return active_; }

private:
    int32_t active_ = 0;
};
