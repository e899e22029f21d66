#pragma once
// The two controls of a stage dialog: OMTDialogButton, a grey push button
// whose caption's "&" letter is underlined and serves as its accelerator,
// and OMTDialogText, static text wrapped to the width of its rectangle.
// Both draw with the dialog's font (not owned; null: the canvas's font).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omcolor.h"
#include "omlink.h"
#include "omrect.h"
#include "omtrinket.h"

class OMFont;

class OMTDialogButton : public OMTrinket {
public:
    static constexpr int32_t kRaised = 0;
    static constexpr int32_t kPressed = 1;

    // The kind word holds the id. Null world: the default one.
    OMTDialogButton(const OMRect& rect, const char* text, int32_t id, OMFont* font, OMTrinketWorld* world = nullptr);
    ~OMTDialogButton() override;

    OMScriptableObject* clone() override { return nullptr; }
    // The base interface and the event "hit".
    void declareInterface() override;
    int32_t getAccelerator() override;
    void showDragCursor() override { OMTrinket::showFlyCursor(); }
    void updateZOrder() override {}
    void offsetBy(int32_t& dx, int32_t& dy) override {}
    void onMouseDown() override;
    void onMouseUp() override;
    void onDrag() override;
    void draw() override;

    // Drops enclosing double quotes, then removes the first "&" and makes
    // the character behind it the accelerator.
    void setText(const char* text);
    // A clone of the link (null: none); a release over the button fires it
    // instead of the event "hit".
    void setHitLink(const OMLink* link) { OMInstallLink(hitLink_, link); }

    const std::string& getText() const { return text_; }
    int32_t getLook() const { return look_; }
    int32_t getAcceleratorIndex() const { return accelerator_; }

private:
    void setLook(int32_t look);

    OMFont* font_;
    int32_t look_ = kRaised;
    std::string text_;
    OMLink* hitLink_ = nullptr;
    int32_t accelerator_ = -1;
};

class OMTDialogText : public OMTrinket {
public:
    // Not touchy: clicks go to what lies beneath. Null text: no lines.
    OMTDialogText(const OMRect& rect, const char* text, OMFont* font, OMTrinketWorld* world = nullptr);

    OMScriptableObject* clone() override { return nullptr; }
    void showDragCursor() override { OMTrinket::showFlyCursor(); }
    void updateZOrder() override {}
    void offsetBy(int32_t& dx, int32_t& dy) override {}
    void draw() override;

    // Wraps the text to the width of the bounds at spaces, CR and LF; a
    // word wider than the box is broken where it stops fitting. "&" has no
    // meaning here. Null changes nothing.
    void setText(const char* text);
    const std::vector<std::string>& getLines() const { return lines_; }

private:
    OMFont* font();

    OMFont* font_;
    std::vector<std::string> lines_;
};

// Drops a pair of double quotes enclosing a control's text.
std::string OMTDialogUnquote(const char* text);

// The four greys of the dialog's looks, made once.
struct OMTDialogColors {
    OMColor black{0, 0, 0};
    OMColor darkGrey{0x8080, 0x8080, 0x8080};
    OMColor lightGrey{0xC0C0, 0xC0C0, 0xC0C0};
    OMColor white{0xFFFF, 0xFFFF, 0xFFFF};
    OMColor caption{0, 0, 0x8080};
    static const OMTDialogColors& get();
};

class OMCanvas;

// Keeps a canvas's framed and filled switches, frame width and colours for
// the lifetime of a draw, and gives them back.
class OMTDialogPenSaver {
public:
    explicit OMTDialogPenSaver(OMCanvas* canvas);
    ~OMTDialogPenSaver();
    OMTDialogPenSaver(const OMTDialogPenSaver&) = delete;
    OMTDialogPenSaver& operator=(const OMTDialogPenSaver&) = delete;

private:
    OMCanvas* canvas_;
    bool framed_;
    bool filled_;
    int32_t frameWidth_;
    OMColor fill_;
    OMColor frame_;
};
