#pragma once
// OMTrinketGroup: a trinket that owns other trinkets of its world and moves
// them with itself. OMTrinketDialog: the one modal dialog drawn on the
// stage, built from a DIALOG resource of the program or by a script. While
// it exists every other trinket is inert; while it is shown the program's
// other idle tasks and the sound device stand still and it takes the keys.
// A button (or its accelerator letter) dismisses it with the button's id.
#include <cstdint>
#include <memory>
#include <string>

#include "omlink.h"
#include "omlist.h"
#include "omrect.h"
#include "omtrinket.h"

class OMTTFont;

class OMTrinketGroup : public OMTrinket {
public:
    OMTrinketGroup(const OMRect& area, OMTrinketWorld* world);
    // Deletes every member.
    ~OMTrinketGroup() override;
    // Moves the members by the distances the group moved.
    void offsetBy(int32_t& dx, int32_t& dy) override;
    virtual void addTrinket(OMTrinket* trinket) { members_.append(trinket); }
    // Takes it out without deleting it.
    virtual void removeTrinket(OMTrinket* trinket) { members_.remove(trinket); }
    OMList<OMTrinket>& getMembers() { return members_; }

protected:
    OMRect area_;
    OMList<OMTrinket> members_;
};

class OMTrinketDialog : public OMTrinketGroup {
public:
    // Both build the dialog (1) unless one exists (0, nothing built). A
    // template dialog shows itself; suspend pauses the program at once for
    // a template, at "show" for an empty one. Null world: the default one.
    static int32_t create(int16_t resourceId, int32_t suspend, OMTrinketWorld* world = nullptr);
    static int32_t createEmpty(const OMRect& rect, int32_t suspend, OMTrinketWorld* world = nullptr);
    static OMTrinketDialog* getCurrent();
    // A clone of the link (null: none), fired at dismissal instead of the
    // script's path; the link it replaces is deleted.
    static void setDismissLink(const OMLink* link);
    // The id of the button that dismissed the dialog; -1 before.
    static int32_t getResult();
    // The script factory: "ID" (or "ID 0") builds from a template, "LEFT TOP
    // RIGHT BOTTOM" an empty dialog; the current dialog either way.
    static OMScriptableObject* createFromScript();
    // Registers the dialog as the stage's dialog of the numbered dialogs.
    static void registerStageDialogs();

    ~OMTrinketDialog() override;
    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult& out) override;
    void declareInterface() override;
    void showDragCursor() override {}
    void showFlyCursor() override {}
    void updateZOrder() override {}
    // Accelerators; Enter and Escape do nothing.
    void onKey() override;
    void draw() override;
    // While a dialog exists: hidden, top layer 1, a member of the current
    // dialog.
    void addTrinket(OMTrinket* trinket) override;

    void show() override;
    // Deletes the dialog after reporting the result.
    void dismiss(int32_t result);
    int16_t getResourceId() const { return resourceId_; }

private:
    OMTrinketDialog(int16_t resourceId, int32_t suspend, OMTrinketWorld* world);
    OMTrinketDialog(const OMRect& rect, int32_t suspend, OMTrinketWorld* world);
    void initialise();
    void buildFromTemplate(const void* layout);
    void suspendOthers();
    void scriptShow() { show(); }
    void scriptAddButton();
    void scriptAddRPButton();
    void scriptAddText();
    void scriptAddBitmap();
    void scriptAddTrinket();

    std::unique_ptr<OMTTFont> font_;
    int16_t resourceId_ = 0;
    bool built_ = false;
    // A template's caption, drawn in the band its window gives it: the
    // frame's width on every side and the band's height.
    std::string caption_;
    int32_t captionInset_ = 0;
    int32_t captionHeight_ = 0;
};
