// The stage dialog: building it from a template or a script, the modal
// state around it, its keys, dismissal and panel.
#include "omtdialog.h"

#include <cctype>
#include <string>
#include <vector>

#include "host/drawing/font.h"
#include "host/system/eventlog.h"
#include "host/ui/dialog.h"
#include "host/ui/window.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omcomponent.h"
#include "omcursor.h"
#include "omdialog.h"
#include "omevent.h"
#include "omfont.h"
#include "omistreamres.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omsound.h"
#include "omtcursor.h"
#include "omtdialogctl.h"
#include "omtmodal.h"
#include "omtworld.h"
#include "rpbutton.h"
#include "rtbitmap.h"
#include "rvar.h"

namespace {

// Runs one modal dialog on the stage. A template is laid out by a hidden system dialog and rebuilt
// from trinkets, while an empty dialog is filled by script calls before it is shown. initialise
// makes the other trinkets refuse input, show puts in the dialog's cursor and suspends other work
// if asked, and a button or key leads to dismiss. The destructor gives the stage back. What has to
// be restored lives in one shared DialogState, so a second dialog is refused while one is open.
constexpr uint16_t kEnterKey = 0xE802;
constexpr uint16_t kEscapeKey = 0xE804;

// The one dialog of the program and what it put aside.
struct DialogState {
    OMTrinketDialog* current = nullptr;
    // Stays -1 until dismiss stores the result, and returns to -1 when the dialog is destroyed.
    int32_t result = -1;
    OMLink* dismissLink = nullptr;
    OMCursor* savedCursor = nullptr;
    OMTAnimCursor* dialogCursor = nullptr;
    int32_t savedShowCursors = 1;
    // Guards the saved value: a second show would otherwise save the 0 that the first one set.
    bool showCursorsSaved = false;
    int32_t savedDefaultFlags = 0;
    OMList<OMIdleHook> suspended;
    // A request to suspend is only noted here. It is carried out at show, so a script can fill an
    // empty dialog first.
    int32_t suspendPending = 0;
    int32_t fontHeight = 10;
    // The destructor resumes the sound device only if this dialog paused it.
    bool devicePaused = false;
};

DialogState& state()
{
    // A local static is built on first use, so the state is ready for start-up code in any order.
    static DialogState s;
    return s;
}

OMComponentRegistration dialogClass("OMTrinketDialog", &OMTrinketDialog::createFromScript);

void dismissCurrent(OMLinkArgument id)
{
    // The dialog is looked up when the link fires, so a link that outlives its dialog does
    // nothing.
    if (OMTrinketDialog* dialog = OMTrinketDialog::getCurrent())
        dialog->dismiss(int32_t(id));
}

const OMLink& dismissLink(int32_t id)
{
    // One link serves all buttons, and the next call overwrites its argument. A caller has to hand
    // it over at once and not keep the reference.
    static OMFunctionLink link(&dismissCurrent, 0);
    link.setArgument(id);
    return link;
}

void logDialog(const std::string& detail)
{
    host::logEvent("stage-dialog", detail);
}

std::string dialogName(const OMTrinketDialog* dialog)
{
    return std::to_string(dialog->getResourceId());
}

// One control window of a laid-out template, on the stage.
struct Control {
    std::string className;
    OMRect rect;
    uint32_t style = 0;
    int32_t id = 0;
    std::string text;
};

struct Layout {
    bool made = false;
    OMRect area;
    std::vector<Control> controls;
    // The window's caption and its band: inset by the frame, down to the
    // client area.
    std::string caption;
    int32_t captionInset = 0;
    int32_t captionHeight = 0;
};

constexpr uint32_t kCaptionStyle = 0x00C00000;

host::INT_PTR templateProc(host::HWND, uint32_t message, host::WPARAM wParam, host::LPARAM)
{
    // Only the font message matters: it gives the height for the stage font.
    if (message != host::WM_SETFONT)
        return 0;
    if (const auto* font = reinterpret_cast<const host::Font*>(wParam))
        state().fontHeight = font->metrics().height;
    return 1;
}

// Lets the dialog manager build the template hidden and disabled, and
// reads back where it put the dialog and its controls, moved onto a stage
// of that size with the dialog centred.
Layout layOut(int16_t resourceId, int32_t stageWidth, int32_t stageHeight)
{
    Layout layout;
    std::vector<uint8_t> bytes;
    {
        OMIStreamRes stream(resourceId, "DIALOG");
        stream.setBufferSize(-1);
        const int32_t n = stream.deliver();
        // The bytes are copied out before the stream ends its scope, because the style in them is
        // changed below.
        if (n > 0 && stream.getData())
            bytes.assign(stream.getData(), stream.getData() + n);
    }
    // The extended form reads four style bytes from offset 12, so 16 bytes is the least that both
    // forms can be read from.
    if (bytes.size() < 16)
        return layout;
    // The style word: the first, or at byte 12 of an extended template.
    const bool extended = bytes[2] == 0xFF && bytes[3] == 0xFF;
    const size_t at = extended ? 12 : 0;
    uint32_t style = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                     uint32_t(bytes[at + 3]) << 24;
    // Clears the visible bit and sets the disabled bit: 0x90C80000 becomes 0x88C80000. The loop
    // writes the bytes back lowest first, in the order they were read.
    style = (style & ~0x10000000u) | 0x08000000u;
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(style >> (8 * i));
    host::HWND window = host::createDialogIndirectParam(bytes.data(), bytes.size(), nullptr, &templateProc, 0);
    if (!window)
        return layout;
    const host::RECT outer = host::getWindowRect(window);
    const int32_t w = outer.right - outer.left;
    const int32_t h = outer.bottom - outer.top;
    // A dialog 300 wide on a stage of 640 starts at 170. One wider than the stage gets a negative
    // left edge.
    const int32_t left = (stageWidth - w) / 2;
    const int32_t top = (stageHeight - h) / 2;
    layout.made = true;
    layout.area = OMRect(left, top, left + w, top + h);
    // The shift from screen to stage coordinates. With the window at 50 and the dialog at 170 it
    // is 120, and each control moves by the same amount.
    const int32_t dx = left - outer.left;
    const int32_t dy = top - outer.top;
    // The caption style is made of two bits, and one of them alone is only a kind of border, so
    // both must be present.
    if ((host::getWindowStyle(window) & kCaptionStyle) == kCaptionStyle) {
        const host::POINT client = host::clientToScreen(window, host::POINT{0, 0});
        layout.caption = host::getWindowText(window).substr(0, 255);
        layout.captionInset = client.x - outer.left;
        // The frame is taken off the distance down to the client area: with a frame of 3 and the
        // client area 22 below the top, the band is 19 high.
        layout.captionHeight = client.y - outer.top - layout.captionInset;
    }
    OMRect inside = layout.area;
    // Controls are clipped to the area within the two-pixel edge that draw puts around the panel.
    inside.inset(2, 2);
    for (host::HWND child = host::getTopWindow(window); child; child = host::getNextWindow(child)) {
        Control c;
        c.className = host::getClassName(child).substr(0, 127);
        // The constructor compares class names in lower case. The cast to uint8_t is needed
        // because tolower is undefined for negative characters.
        for (char& ch : c.className)
            ch = char(std::tolower(uint8_t(ch)));
        const host::RECT r = host::getWindowRect(child);
        c.rect = OMRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy) & inside;
        c.style = host::getWindowStyle(child) & 0xFFFF;
        c.id = host::getDlgCtrlID(child);
        c.text = host::getWindowText(child).substr(0, 255);
        layout.controls.push_back(std::move(c));
    }
    host::destroyWindow(window);
    return layout;
}

// Numbered dialogs handed over to the stage.
class StageDialogs : public OMStageDialogs {
public:
    // Numbered dialogs ask for suspension, and the number is cut to 16 bits.
    bool create(int32_t number) override { return OMTrinketDialog::create(int16_t(number), 1) != 0; }
    void disableDrag() override
    {
        if (OMTrinketDialog* dialog = OMTrinketDialog::getCurrent())
            dialog->disableDrag();
    }
    void setDismissLink(const OMLink* link) override { OMTrinketDialog::setDismissLink(link); }
    int32_t getResult() override { return OMTrinketDialog::getResult(); }
};

// Numbered dialogs go to the stage once the program enables it.
struct StageDialogsRegistration {
    StageDialogsRegistration() { OMTrinketDialog::registerStageDialogs(); }
} stageDialogsRegistration;

} // namespace

// --- The group.

OMTrinketGroup::OMTrinketGroup(const OMRect& area, OMTrinketWorld* world) : OMTrinket(world, 2), area_(area) {}

namespace {

// A world being destroyed has emptied its list and deletes every trinket
// itself: members missing from it are not the group's to delete.
bool inWorld(OMTrinketWorld* world, const OMTrinket* trinket)
{
    // Compares addresses only, so it can be asked about a trinket that has already been deleted.
    for (OMListIterator<OMTrinket> it(world->getTrinkets()); OMTrinket* t = it.item(); it.next()) {
        if (t == trinket)
            return true;
    }
    return false;
}

} // namespace

OMTrinketGroup::~OMTrinketGroup()
{
    while (OMTrinket* member = members_.firstItem()) {
        // The member leaves the list before it is deleted, so the list never holds a dead pointer
        // and the loop ends when it is empty.
        members_.remove(member);
        if (inWorld(getWorld(), member))
            delete member;
    }
}

void OMTrinketGroup::offsetBy(int32_t& dx, int32_t& dy)
{
    // The base call takes the offsets by reference and may change them. The members move by what
    // is left in them, which keeps them in place on the panel.
    OMTrinket::offsetBy(dx, dy);
    for (OMListIterator<OMTrinket> it(members_); OMTrinket* member = it.item(); it.next())
        member->offset(dx, dy);
}

// --- Building.

int32_t OMTrinketDialog::create(int16_t resourceId, int32_t suspend, OMTrinketWorld* world)
{
    if (state().current)
        return 0;
    auto* dialog = new OMTrinketDialog(resourceId, suspend, world);
    // A template that cannot be laid out leaves nothing to press: the stage
    // is given back at once.
    if (!dialog->built_)
        dialog->dismiss(-1);
    // Tells that a dialog was created, even one dismissed straight away. It may be deleted by now,
    // so it is not touched again.
    return 1;
}

int32_t OMTrinketDialog::createEmpty(const OMRect& rect, int32_t suspend, OMTrinketWorld* world)
{
    if (state().current)
        return 0;
    // The pointer is not kept here because initialise records the dialog as the current one.
    new OMTrinketDialog(rect, suspend, world);
    return 1;
}

OMTrinketDialog* OMTrinketDialog::getCurrent()
{
    return state().current;
}

void OMTrinketDialog::setDismissLink(const OMLink* link)
{
    // Has to be called after the dialog is created, since initialise clears any earlier link.
    OMInstallLink(state().dismissLink, link);
}

int32_t OMTrinketDialog::getResult()
{
    // The result is still there while the dismiss link runs. Once the dialog is destroyed this
    // gives -1.
    return state().result;
}

void OMTrinketDialog::registerStageDialogs()
{
    static StageDialogs stageDialogs;
    setStageDialogs(&stageDialogs);
}

OMScriptableObject* OMTrinketDialog::createFromScript()
{
    const char* texts[4];
    // All four arguments are taken before deciding. If the second is zero the first is a template
    // number, otherwise the four form a rectangle: "128 0" names a template, "40 60 300 200" an
    // empty dialog.
    for (const char*& text : texts)
        text = OMScriptArgs::next();
    if (!state().current && OMTrinketWorld::getDefaultWorld()) {
        if (OMScriptNumber(texts[1]) == 0)
            create(int16_t(OMScriptNumber(texts[0])), 1, nullptr);
        else
            createEmpty(OMRect(OMScriptCoordinate(texts[0]), OMScriptCoordinate(texts[1]),
                               OMScriptCoordinate(texts[2]), OMScriptCoordinate(texts[3])),
                        1, nullptr);
    }
    // If a dialog was already open, that one is returned and the arguments have no effect.
    return state().current;
}

OMTrinketDialog::OMTrinketDialog(int16_t resourceId, int32_t suspend, OMTrinketWorld* world)
    : OMTrinketGroup(OMRect(), world), resourceId_(resourceId)
{
    if (suspend)
        state().suspendPending = 1;
    OMCanvas* canvas = getCanvas();
    // Layout comes before initialise, which needs the area for the bounds. It also updates the
    // font height, which is applied once initialise has made the font.
    const Layout layout = layOut(resourceId, canvas ? canvas->getWidth() : 0, canvas ? canvas->getHeight() : 0);
    area_ = layout.area;
    caption_ = layout.caption;
    captionInset_ = layout.captionInset;
    captionHeight_ = layout.captionHeight;
    initialise();
    font_->setSize(state().fontHeight);
    logDialog(dialogName(this) + " shown");
    for (const Control& c : layout.controls) {
        OMTrinket* member = nullptr;
        if (c.className == "button") {
            // Buttons with these style values get no trinket. Each other button passes its control
            // id to dismiss as the result.
            if (c.style == 2 || c.style == 3 || c.style == 4 || c.style == 5 || c.style == 6 || c.style == 9)
                continue;
            auto* button = new OMTDialogButton(c.rect, c.text.c_str(), c.id, font_.get(), getWorld());
            button->setHitLink(&dismissLink(c.id));
            member = button;
        } else if (c.className == "static") {
            if (c.style == 3 || c.style == 4 || c.style == 7)
                continue;
            if (c.style == 14) {
                // A picture static names its bitmap as 0xFF, id low, id high.
                if (c.text.size() != 3 || uint8_t(c.text[0]) != 0xFF)
                    continue;
                // The low byte comes first: after 0xFF, the bytes 0x2C and 0x01 give 0x012C, which
                // is 300.
                const uint16_t id = uint16_t(uint8_t(c.text[1]) | uint8_t(c.text[2]) << 8);
                member = new RTBitmap(c.rect, id, getWorld());
            } else {
                auto* text = new OMTDialogText(c.rect, nullptr, font_.get(), getWorld());
                text->setText(c.text.c_str());
                member = text;
            }
        }
        // Controls of other window classes leave member null and do not appear on the stage.
        if (member)
            addTrinket(member);
    }
    // When no window could be made the dialog stays hidden, and create dismisses it.
    built_ = layout.made;
    if (built_)
        show();
}

OMTrinketDialog::OMTrinketDialog(const OMRect& rect, int32_t suspend, OMTrinketWorld* world)
    : OMTrinketGroup(rect, world)
{
    state().suspendPending = suspend;
    built_ = true;
    // An empty dialog stays hidden until the script has added its controls and calls show.
    hide();
    initialise();
    logDialog(dialogName(this) + " shown");
}

void OMTrinketDialog::initialise()
{
    DialogState& s = state();
    // A link left from before must not fire for this dialog.
    OMInstallLink(s.dismissLink, nullptr);
    s.current = this;
    OMTrinketWorld* world = getWorld();
    // Each trinket keeps its own refusal bits to get them back at the end;
    // the defaults are saved before the dialog changes them.
    s.savedDefaultFlags = world->getDefaultTrinketFlags();
    // The bits are saved before setTrinketFlags sets them all for the whole world. After that call
    // the old values could no longer be read.
    for (OMListIterator<OMTrinket> it(world->getTrinkets()); OMTrinket* t = it.item(); it.next()) {
        if (t != this)
            t->setModalFlags(t->getFlags() & kAllFlags);
    }
    world->setTrinketFlags(kAllFlags, nullptr);
    s.result = -1;
    // The panel's own updateZOrder does nothing, so it is sorted here.
    setTopLayer(1);
    OMTrinket::updateZOrder();
    setBounds(area_);
    font_ = std::make_unique<OMTTFont>("Arial");
    // The cursor in use is noted for dismiss to put back. The dialog's own cursor, sequence 1
    // since the sign is dropped, is created here but takes over only in show.
    s.savedCursor = OMCursor::getCurrent();
    s.dialogCursor = new OMTAnimCursor(int16_t(-1), world);
}

void OMTrinketDialog::suspendOthers()
{
    DialogState& s = state();
    OMSound::pauseDevice();
    s.devicePaused = true;
    OMTrinketWorld* world = getWorld();
    OMTSuspendIdleTasks(world, s.suspended);
    // Trinkets made from here on start without refusal bits. The destructor restores the saved
    // default.
    world->setDefaultTrinketFlags(0);
}

OMTrinketDialog::~OMTrinketDialog()
{
    DialogState& s = state();
    font_.reset();
    OMInstallLink(s.dismissLink, nullptr);
    s.current = nullptr;
    s.savedCursor = nullptr;
    s.dialogCursor = nullptr;
    s.suspendPending = 0;
    s.result = -1;
    if (s.devicePaused) {
        OMSound::resumeDevice();
        s.devicePaused = false;
    }
    OMTrinketWorld* world = getWorld();
    if (s.showCursorsSaved) {
        world->setShowCursors(s.savedShowCursors);
        s.showCursorsSaved = false;
    }
    world->setDialogFlush(0);
    // The bits are cleared for the whole world first, and then each trinket gets its saved ones
    // back. The other way round would wipe out what was just restored.
    world->clearTrinketFlags(kAllFlags, nullptr);
    world->setDefaultTrinketFlags(s.savedDefaultFlags);
    for (OMListIterator<OMTrinket> it(world->getTrinkets()); OMTrinket* t = it.item(); it.next()) {
        // A negative value means nothing was saved for this trinket. After restoring it is set to
        // -1 again, ready for the next dialog.
        if (t->getModalFlags() < 0)
            continue;
        t->setFlags(t->getModalFlags());
        t->setModalFlags(-1);
    }
    OMTResumeIdleTasks(s.suspended);
    // This runs before the group's destructor deletes the members, so script variables let go of
    // them in time. Members missing from the world are not touched.
    for (OMListIterator<OMTrinket> it(members_); OMTrinket* member = it.item(); it.next()) {
        if (inWorld(world, member))
            RVarTable::instance().forgetTrinket(member, false);
    }
}

// --- Showing, keys and dismissal.

void OMTrinketDialog::show()
{
    DialogState& s = state();
    OMTrinketWorld* world = getWorld();
    if (s.dialogCursor)
        s.dialogCursor->install(nullptr);
    if (!s.showCursorsSaved) {
        s.savedShowCursors = world->getShowCursors();
        s.showCursorsSaved = true;
    }
    world->setShowCursors(0);
    world->setDialogFlush(1);
    if (s.suspendPending) {
        // Cleared first, so showing the dialog again does not suspend everything a second time.
        s.suspendPending = 0;
        suspendOthers();
    }
    // initialise made the whole world refuse input. The members and then the panel are opened
    // again, which leaves them as the part that responds.
    for (OMListIterator<OMTrinket> it(members_); OMTrinket* member = it.item(); it.next())
        member->clearFlags(kAllFlags);
    clearFlags(kAllFlags);
    for (OMListIterator<OMTrinket> it(members_); OMTrinket* member = it.item(); it.next())
        member->show();
    takeKeyFocus();
    // Named with its class, because a plain show would call this method again without end.
    OMTrinket::show();
}

void OMTrinketDialog::onKey()
{
    int32_t key = int32_t(OMEvent::getKey());
    // Moves a control code up to its letter: code 1 becomes 0x41, "A".
    if (OMEvent::isControlDown())
        key += 0x40;
    if (key == kEnterKey || key == kEscapeKey)
        return;
    for (OMListIterator<OMTrinket> it(members_); OMTrinket* member = it.item(); it.next()) {
        const int32_t accelerator = member->getAccelerator();
        // Upper and lower case count as the same, and keys above 0xFF match no accelerator. The
        // first member that matches decides the result.
        if (accelerator && std::tolower(accelerator & 0xFF) == std::tolower(key & 0xFF) && (key & ~0xFF) == 0) {
            dismiss(member->getKind());
            // dismiss may have deleted the dialog and the list being walked, so the loop must not
            // go on.
            return;
        }
    }
}

void OMTrinketDialog::dismiss(int32_t result)
{
    DialogState& s = state();
    // Stored first, so that a dismiss link can read it through getResult.
    s.result = result;
    logDialog(dialogName(this) + " -> " + std::to_string(result));
    // The saved cursor goes back while the dialog's cursor still exists, since that one has to be
    // taken off before it is deleted.
    if (OMWndCanvas* canvas = getWorld()->getCanvas())
        canvas->setCursor(s.savedCursor);
    delete s.dialogCursor;
    s.dialogCursor = nullptr;
    // With a link, the program is told and the dialog deletes itself, so callers must not use it
    // afterwards. Without a link, a dialog that no script variable names is simply deleted.
    if (s.dismissLink) {
        s.dismissLink->fire();
        delete this;
        return;
    }
    RVarTable& vars = RVarTable::instance();
    const char* owner = vars.nameOfTrinket(this);
    if (!owner) {
        delete this;
        return;
    }
    // The name is copied before the event runs, because its handlers may change the variables. For
    // the same reason the variable is looked up again by name afterwards, and nothing of this
    // object is used after the event.
    const std::string name = owner;
    if (RVar* r = vars.at(vars.find("RESULT")))
        r->setInteger(result);
    fireEvent("dismissed");
    if (RVar* v = vars.at(vars.find(name)))
        v->setInteger(result);
}

// --- Drawing and the script interface.

void OMTrinketDialog::draw()
{
    OMCanvas* canvas = getCanvas();
    if (!canvas)
        return;
    const OMTDialogColors& c = OMTDialogColors::get();
    const OMTDialogPenSaver pen(canvas);
    const OMRect& b = getBounds();
    const int32_t l = b.left(), t = b.top(), r = b.right(), bt = b.bottom();
    canvas->setFrameWidth(1);
    canvas->setFilled(true);
    canvas->setFramed(false);
    canvas->setFillColor(c.lightGrey);
    // The fill leaves two pixels free on each side. The lines below draw a raised edge there:
    // light at the top and left, dark grey and black at the bottom and right.
    canvas->drawRect(OMRect(l + 2, t + 2, r - 2, bt - 2));
    canvas->setFramed(true);
    canvas->setFrameColor(c.lightGrey);
    canvas->drawLine(l, t, r - 2, t);
    canvas->drawLine(l, t + 1, l, bt - 2);
    canvas->setFrameColor(c.white);
    canvas->drawLine(l + 2, t + 1, r - 3, t + 1);
    canvas->drawLine(l + 1, t + 1, l + 1, bt - 2);
    canvas->setFrameColor(c.darkGrey);
    canvas->drawLine(l + 1, bt - 2, r - 2, bt - 2);
    canvas->drawLine(r - 2, t + 1, r - 2, bt - 2);
    canvas->setFrameColor(c.black);
    canvas->drawLine(l, bt - 1, r - 1, bt - 1);
    canvas->drawLine(r - 1, t, r - 1, bt - 1);
    // A template's caption in its window's caption band, as the window
    // shows it.
    if (caption_.empty() || captionHeight_ <= 0)
        return;
    // With an inset of 3 and a height of 19 the bar runs from 3 to 22 below the top, where the
    // client area began in the system window.
    const OMRect bar(l + captionInset_, t + captionInset_, r - captionInset_, t + captionInset_ + captionHeight_);
    canvas->setFramed(false);
    canvas->setFillColor(c.caption);
    canvas->drawRect(bar);
    // The canvas is shared, so its text colour and font are noted here and put back after the
    // caption is drawn.
    const OMColor textColor = canvas->getTextColor();
    OMFont* canvasFont = canvas->getFont();
    canvas->setFont(font_.get());
    canvas->setTextColor(c.white);
    const int32_t textHeight = font_->getAscent() + font_->getDescent();
    // drawText is given the baseline. For a band of 19 with ascent 10 and descent 3 it lies (19 -
    // 13) / 2 + 10 = 13 below the top of the bar.
    canvas->drawText(bar.left() + 2, bar.top() + (captionHeight_ - textHeight) / 2 + font_->getAscent(),
                     caption_.c_str());
    canvas->setTextColor(textColor);
    canvas->setFont(canvasFont);
}

void OMTrinketDialog::stateString(OMScriptResult& out)
{
    // The text has the same form as the arguments of createFromScript: a template number, or the
    // four edges of a rectangle.
    if (resourceId_ != 0) {
        out.format("%d", int32_t(resourceId_));
        return;
    }
    const OMRect& b = getBounds();
    out.format("%d %d %d %d", b.left(), b.top(), b.right(), b.bottom());
}

void OMTrinketDialog::addTrinket(OMTrinket* trinket)
{
    OMTrinketDialog* current = state().current;
    if (!current || !trinket)
        return;
    // A member stays hidden until the dialog is shown. It joins the current dialog's group, which
    // moves it along and deletes it at the end.
    trinket->hide();
    // In front of the panel, whatever the member's own updateZOrder does.
    trinket->setTopLayer(1);
    trinket->OMTrinket::updateZOrder();
    current->members_.append(trinket);
}

void OMTrinketDialog::declareInterface()
{
    declareEvent("dismissed");
    declareDefaultMethod(this, &OMTrinketDialog::scriptShow);
    declareMethod("show", this, &OMTrinketDialog::scriptShow);
    declareMethod("addButton", this, &OMTrinketDialog::scriptAddButton);
    declareMethod("addRPButton", this, &OMTrinketDialog::scriptAddRPButton);
    declareMethod("addText", this, &OMTrinketDialog::scriptAddText);
    declareMethod("addBitmap", this, &OMTrinketDialog::scriptAddBitmap);
    declareMethod("addTrinket", this, &OMTrinketDialog::scriptAddTrinket);
    OMTrinket::declareInterface();
}

namespace {

OMRect nextRect()
{
    int32_t v[4];
    // The coordinates are read in a loop because C++ does not fix the order in which the arguments
    // of one call are evaluated, and the edges could be mixed up.
    for (int32_t& value : v)
        value = OMScriptCoordinate(OMScriptArgs::next());
    return OMRect(v[0], v[1], v[2], v[3]);
}

} // namespace

void OMTrinketDialog::scriptAddButton()
{
    const OMRect rect = nextRect();
    // Copied at once, so the text does not depend on what fetching the next argument does to its
    // buffer.
    const std::string text = OMScriptArgs::next();
    const int32_t id = int32_t(uint16_t(OMScriptNumber(OMScriptArgs::next())));
    auto* button = new OMTDialogButton(rect, text.c_str(), id, font_.get(), getWorld());
    button->setHitLink(&dismissLink(id));
    addTrinket(button);
}

void OMTrinketDialog::scriptAddRPButton()
{
    const int32_t x = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t id = OMScriptNumber(OMScriptArgs::next());
    auto* button = new RPButton(OMPoint(x, y), int16_t(id), getWorld());
    // The same number selects the button and becomes the dialog's result.
    button->setHitLink(&dismissLink(id));
    addTrinket(button);
}

void OMTrinketDialog::scriptAddText()
{
    const OMRect rect = nextRect();
    const std::string text = OMScriptArgs::next();
    addTrinket(new OMTDialogText(rect, text.c_str(), font_.get(), getWorld()));
}

void OMTrinketDialog::scriptAddBitmap()
{
    const int32_t x = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t id = OMScriptNumber(OMScriptArgs::next());
    OMRect rect = getBounds();
    // A rectangle as large as the panel is moved to the stage position x, y and cut at the panel's
    // edge. For a panel from 100,100 to 400,300 and the point 150,120 the bitmap gets 150,120 to
    // 400,300.
    rect.offset(x - rect.left(), y - rect.top());
    addTrinket(new RTBitmap(rect & getBounds(), uint16_t(id), getWorld()));
}

void OMTrinketDialog::scriptAddTrinket()
{
    const std::string name = OMScriptArgs::next();
    auto* trinket = dynamic_cast<OMTrinket*>(RVarTable::instance().findTrinket(name.c_str(), true));
    // An unknown name, or one that is no trinket, gives null and is ignored, as is a trinket
    // without a class name.
    if (trinket && trinket->getClassName() && *trinket->getClassName())
        addTrinket(trinket);
}
