#pragma once
// OMMultiTrinket: a trinket made of other trinkets of the same world. It
// draws nothing itself; it moves, shows, hides and layers its children as
// one group, keeps its bounds as their union, and reports input on any
// child as input on itself (no double click). Scripts fill one with
// addTrinket; RCharacter adds its own children. A child that a script
// deletes leaves the group (through TrinketWatch).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omrect.h"
#include "omtrinket.h"

class OMCursor;

class OMMultiTrinket : public OMTrinket {
public:
    OMMultiTrinket(OMTrinketWorld* world, int32_t kind);
    ~OMMultiTrinket() override;

    OMScriptableObject* clone() override { return nullptr; }
    void declareInterface() override;
    void setAttribute(int32_t selector, int32_t a, int32_t b = 0) override;
    const OMRegion& hitRegion() override;
    bool hitTest(const OMPoint& point) override;
    void setX(int32_t x) override;
    int32_t getX() override { return getBounds().left(); }
    void setY(int32_t y) override;
    int32_t getY() override { return getBounds().top(); }
    void setPosition(int32_t x, int32_t y) override;
    void getPosition(int32_t& x, int32_t& y) override
    {
        x = getBounds().left();
        y = getBounds().top();
    }
    void show() override;
    void hide() override;
    void enableDrag() override;
    void disableDrag() override;
    void stamp() override;
    void unstamp() override;
    // Constrains the delta for the group, then moves every child by it.
    void offsetBy(int32_t& dx, int32_t& dy) override;
    void tick() override {}
    void draw() override {}

    // Children (owned ones are deleted when they leave). A trinket already
    // in the group (or the group itself) is refused: false, nothing changes.
    bool addChild(OMTrinket* child, int32_t zOffset, int32_t childId, bool owned);
    bool hasChild(const OMTrinket* child) const;
    void removeChild(OMTrinket* child);
    void removeChildrenWithID(int32_t childId);
    void removeAllChildren();
    OMTrinket* findChild(int32_t childId) const;
    size_t childCount() const { return children_.size(); }
    OMTrinket* childAt(size_t i) const { return i < children_.size() ? children_[i].child : nullptr; }
    void setGroupDownCursor(OMCursor* cursor);
    void setGroupCursor(OMCursor* cursor);
    void recomputeBounds();

    const std::string* getUserData() const { return userData_.get(); }

private:
    struct ChildRecord {
        bool owned;
        OMTrinket* child;
        int32_t zOffset;
        int32_t childId;
    };

    // The base's attribute on the group, then the operation on every child.
    void applyToAll(int32_t selector, int32_t value, void (OMTrinket::*operation)());
    // Takes the record out of the list and releases or deletes its child.
    void releaseRecord(size_t index);
    // A registered child is being destroyed: its record goes, untouched.
    void childDestroyed(OMLinkArgument object);

    // Forwarders installed on every child.
    void forwardMouseDown();
    void forwardMouseUp();
    void forwardFlyOn();
    void forwardFlyOff();
    void forwardDrag();
    // Fires the event unless the flag bit silences it, then (still alive)
    // the group's own link through the base. False when destroyed.
    bool forward(int32_t silenceBit, const char* event, void (OMTrinket::*own)(), bool storePoint);

    // Script face.
    void scriptAddTrinket();
    void scriptRemoveTrinkets();
    void scriptSetCorralled(const char* text);
    void scriptGetCorralled(OMScriptResult& out);
    void scriptSetUserData(const char* text);
    void scriptGetUserData(OMScriptResult& out);
    void scriptGetWidth(OMScriptResult& out);
    void scriptGetHeight(OMScriptResult& out);
    void scriptIgnore(const char*) {}

    std::unique_ptr<std::string> userData_;
    std::vector<ChildRecord> children_;
    OMPoint lastMouse_;
};
