/*
 * Runs a panel over the stage in which the user picks an item or a saved picture, or mixes a
 * colour, in one of six modes set in pictureOptionsMode before the panel is made. build() loads
 * the mode's layout, and walkList finds the positions and counts that the icons, thumbnails and
 * pages then rely on. Clicks arrive through links carrying a slot, item or layout position, and
 * the answer is left in pictureOptionsResult or pictureOptionsColour. The end of a clip also
 * drives the panel: it starts the next instruction, or closes the panel once an item is picked.
 * Closing only withdraws pictureOptionsRequested; hidePictureOptionsPanel does the deleting.
 */
#include "Creative/pickopts/pictureoptions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Creative/painttools.h"
#include "Creative/picturethumbnail.h"
#include "Creative/resourcebytes.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiocursors.h"
#include "Creative/studiomain.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "Creative/studioworld.h"
#include "host/ui/loop_nesting.h"
#include "omevent.h"
#include "omnfnt.h"
#include "omistream.h"
#include "omlink.h"
#include "omresfile.h"
#include "rhotspot.h"
#include "rtext.h"

int32_t pictureOptionsMode = 0;
bool pictureOptionsRequested = false;
bool pictureOptionsUp = false;
int32_t pictureOptionsResult = -1;
uint8_t pictureOptionsColour = 0;
// The first item of the page last shown in each mode, counted from 0; -1 means none is remembered,
// and choosePageStart then begins at the first offered item.
int32_t pictureOptionsPageStart[kPictureOptionsModes] = {-1, -1, -1, -1, -1, -1};
PictureOptionsPanel* pictureOptionsPanel = nullptr;

namespace {

constexpr uintptr_t kEngineEnter = 0xE802;
constexpr uintptr_t kEngineEscape = 0xE804;
constexpr int16_t kCaptionFont = 1014;
constexpr int32_t kPageItems = 7;

// One mode's resources. The instruction list needs its closing 0, because clipEnded steps along it
// until it meets one.
struct ModeData {
    int16_t comb;
    int16_t captions;        // TEXT; 0: none
    int16_t instructions[3]; // ends with 0
};

constexpr ModeData kModes[kPictureOptionsModes] = {
    {15000, 15002, {16190, 0, 0}}, {15100, 15102, {15501, 0, 0}}, {15500, 0, {15600, 15601, 0}},
    {15400, 0, {21218, 0, 0}},     {15440, 15202, {22201, 0, 0}}, {15600, 15302, {22201, 0, 0}},
};

constexpr int16_t kPotIds[] = {15511, 15512, 15513, 15514, 15515, 15516, 15517, 15518, 15519};
// Palette indexes matched to kPotIds by place, so both arrays must keep the same length and order:
// pot 15514 is fourth and gives 213.
constexpr uint8_t kPotColours[] = {191, 210, 225, 213, 234, 58, 81, 150, 149};
constexpr int16_t kSwatch = 15510;
constexpr int16_t kDone = 15321;
constexpr int16_t kClose = 15509;
constexpr int16_t kSoundClose = 29046;
constexpr int16_t kNextArrow = 29052;
constexpr int16_t kPreviousArrow = 29053;
constexpr int16_t kArrowSound = 29052;
constexpr int16_t kChoiceSound = 29047;
constexpr int16_t kFirstModeItem = 15400;
constexpr int16_t kLastModeItem = 15413;

// Which instruction a speech button says.
int16_t speechButtonClip(int16_t id)
{
    switch (id) {
    case 15011:
        return 15501;
    case 15010:
        return 16190;
    case 15420:
        return 21218;
    case 15450:
        return 22201;
    default:
        return 0;
    }
}

// These objects are never shown themselves: walkList hides them, and makeIcons copies the one
// found for every slot.
bool isFrameAnimation(int16_t id)
{
    return id == 15220 || id == 15320 || id == 15440 || id == 15600;
}

bool isSlot(int16_t id)
{
    return id == 15610 || id == 29047;
}

int32_t potIndex(int16_t id)
{
    for (int32_t i = 0; i < int32_t(std::size(kPotIds)); ++i)
        if (kPotIds[i] == id)
            return i;
    return -1;
}

// The clip said for item k (0-13) of the mode; 0: none.
int16_t itemClip(int32_t mode, int32_t k)
{
    switch (mode) {
    case 0:
        return int16_t(16200 + k);
    case 1:
        return int16_t(k == 0 ? 17300 : 17301 + 2 * k);
    case 3:
        return int16_t(21222 + k);
    default:
        return 0;
    }
}

// Line n of a TEXT resource (lines end with a carriage return); the last
// line may end with the resource; a missing line is empty.
std::string textLine(const std::vector<uint8_t>& text, int32_t n)
{
    size_t start = 0;
    for (int32_t line = 0; line < n; ++line) {
        const auto cr = std::find(text.begin() + long(start), text.end(), uint8_t('\r'));
        if (cr == text.end())
            return std::string();
        start = size_t(cr - text.begin()) + 1;
    }
    const auto end = std::find(text.begin() + long(start), text.end(), uint8_t('\r'));
    return std::string(text.begin() + long(start), end);
}

StudioUserRecord* record()
{
    return studioUserFile ? &studioUserFile->record : nullptr;
}

// getCaptions answers a reference, so an unknown slot needs an empty list that outlives the call.
std::vector<RText*> noCaptions;

} // namespace

PictureOptionsPanel::PictureOptionsPanel() : OMTrinket(nullptr, 2)
{
    showWaitCursor();
    stopEffects();
    pictureOptionsUp = true;
    choosing_ = true;
    build();
    keys_.take(OMMethodLink<PictureOptionsPanel>(this, &PictureOptionsPanel::onKey));
    // Set before the first instruction: a clip that cannot play calls clipEnded at once, and that
    // goes on to the next one only while the panel is active.
    active_ = true;
    instructions_ = kModes[pictureOptionsMode].instructions;
    instruction_ = 0;
    sayInstruction();
    hideWaitCursor();
}

PictureOptionsPanel::~PictureOptionsPanel()
{
    // Cleared first, so that a clip end fired by stopClip cannot close the panel or start another
    // instruction during the teardown.
    active_ = false;
    stopClip();
    for (int16_t id : played_)
        removeSound(id, currentSoundOwner);
    pictureOptionsRequested = false;
    pictureOptionsUp = false;
    keys_.restore();
    // Stored under the mode the panel was made for, so pictureOptionsMode must not change before
    // the panel is deleted.
    pictureOptionsPageStart[pictureOptionsMode] = pageStart_;
    // The captions were made with font_, and the font over fontResource_, so they go in that
    // order.
    for (int32_t k = 0; k < int32_t(captions_.size()); ++k)
        deleteCaptions(k);
    delete font_;
    delete fontResource_;
    delete speechSpot_;
    delete blocker_;
    for (StudioAnimation* icon : icons_)
        delete icon;
    for (PictureThumbnail* thumbnail : thumbnails_)
        delete thumbnail;
    layout_.reset();
    files_.closeAll();
    if (studioUserFile)
        resumeSounds(false);
}

void PictureOptionsPanel::build()
{
    const int32_t mode = pictureOptionsMode;
    files_.open("pickopts");
    files_.open("picksfx");
    if (kModes[mode].captions != 0) {
        fontResource_ = OMResFile::openResource(kCaptionFont, "NFNT", -1);
        if (fontResource_)
            font_ = new OMNFNTFont(fontResource_);
        captionText_ = readResourceBytes(kModes[mode].captions, "TEXT");
    }
    // The activity's group number is put back after the layout is loaded, so what the activity
    // makes later still belongs to its own group.
    const int32_t group = currentAnimationGroup;
    layout_ = std::make_unique<ScreenLayout>(kModes[mode].comb, true);
    setCurrentAnimationGroup(group);
    walkList();
    makeIcons();
    makeThumbnails();
    choosePageStart();
    // Mode 3 pages through the layout's own items instead of slots; this gives nextPage and
    // previousPage their step of seven.
    if (mode == 3)
        slotCount_ = kPageItems;
    showPage();
    blocker_ = makeBlockingHotSpot(getWorld(), kBlockerLevel);
    // A click beside the panel's objects lands on the blocker and cuts the running clip.
    const OMMethodLink<PictureOptionsPanel> stop(this, &PictureOptionsPanel::onMouseDown);
    blocker_->setMouseDownLink(&stop);
}

void PictureOptionsPanel::walkList()
{
    const int32_t mode = pictureOptionsMode;
    // Product pairs: modes 3-5 follow products 1 and 3, modes 0 and 1
    // products 0 and 2; with one of a pair only seven items are offered.
    // The colour mixer (mode 2) follows no pair.
    const bool music = mode >= 3;
    const int32_t a = music ? 1 : 0;
    const int32_t b = music ? 3 : 2;
    int16_t background = 15001;
    // With only the second product of a pair, items 7-13 are offered; with only the first, or
    // neither, items 0-6. The background object that matches is kept, and the other ones are
    // hidden in the loop.
    if (mode != 2 && !(productFlags[a] && productFlags[b])) {
        firstItem_ = productFlags[b] ? kPageItems : 0;
        itemCount_ = firstItem_ + kPageItems;
        if (productFlags[b])
            background = music ? 15002 : 15003;
        else if (!music)
            background = 15000;
    }
    const bool fewItems = itemCount_ - firstItem_ < 8;

    // The list ends at id 0. Negative ids are passed over but still count as positions, which
    // matters because links and later lookups use the position.
    for (int32_t i = 0; layout_->getObjectId(i) != 0; ++i) {
        const int16_t id = layout_->getObjectId(i);
        if (id <= 0)
            continue;
        StudioAnimation* object = layout_->getObjectSprite(i, 1);
        if (!object)
            continue;
        object->setZ(kObjectLevel + i);
        if (id == kSwatch) {
            swatchPosition_ = i;
            lastPot_ = -1;
            object->replaceColor(kSwatchIndex, pictureOptionsColour, -2);
        }
        if (id >= 15000 && id <= 15003 && id != background)
            object->hide();
        const OMMethodLink<PictureOptionsPanel> click(this, &PictureOptionsPanel::buttonClick, i);
        if (isFrameAnimation(id)) {
            object->hide();
            object->setTouchy(0);
            framePosition_ = i;
            // Saved pictures follow the built-in items in the paging, so their number is added to
            // the total that the page methods wrap at.
            if (StudioUserRecord* r = record()) {
                if (id == 15220)
                    total_ += r->paintingPictureCount;
                else if (id == 15320)
                    total_ += r->paintingPictureCount + r->calendarPictureCount;
            }
        } else if (id == kDone) {
            // -1 tells choose that nothing was picked.
            const OMMethodLink<PictureOptionsPanel> done(this, &PictureOptionsPanel::choose, -1);
            object->setMouseDownLink(&done);
        } else if (speechButtonClip(id) != 0) {
            object->setTouchy(0);
            // The speech object gives up its own clicks to a hot spot over its rectangle. Only the
            // first such object gets one.
            if (!speechSpot_) {
                speechSpot_ = new RHotSpot(layout_->getObjectRect(i), 0, getWorld());
                speechSpot_->setZ(kObjectLevel + i);
                getWorld()->getTrinkets().remove(speechSpot_);
                getWorld()->getTrinkets().add(speechSpot_);
                speechSpot_->setVisible(1);
                speechSpot_->setTouchy(1);
                speechSpot_->setMouseDownLink(&click);
            }
        } else if (isSlot(id)) {
            // Slots are later addressed as firstSlot_ + k, so they have to stand in one unbroken
            // run in the layout.
            if (slotCount_++ == 0)
                firstSlot_ = i;
            object->setTouchy(0);
        } else if (id == kNextArrow || id == kPreviousArrow) {
            (id == kNextArrow ? nextArrow_ : previousArrow_) = i;
            object->setMouseDownLink(&click);
            // Seven items fill one page and need no arrows; makeThumbnails shows them again when
            // saved pictures add pages.
            if (fewItems)
                object->hide();
        } else if (id >= kFirstModeItem && id <= kLastModeItem) {
            if (firstModeItem_ < 0)
                firstModeItem_ = i;
            // The item's number is its distance from the first mode item, so these objects must be
            // consecutive in the layout too.
            const int32_t k = i - firstModeItem_;
            const OMMethodLink<PictureOptionsPanel> choice(this, &PictureOptionsPanel::choose, k);
            const OMMethodLink<PictureOptionsPanel> enters(this, &PictureOptionsPanel::pointerEnters, k);
            const OMMethodLink<PictureOptionsPanel> leaves(this, &PictureOptionsPanel::pointerLeaves, k);
            object->setMouseDownLink(&choice);
            object->setFlyOnLink(&enters);
            object->setFlyOffLink(&leaves);
            object->setVisible(k >= firstItem_ && k < firstItem_ + kPageItems ? 1 : 0);
        } else {
            object->setMouseDownLink(&click);
        }
    }
}

void PictureOptionsPanel::makeIcons()
{
    StudioAnimation* frames = layout_->getObjectSprite(framePosition_, 0);
    // Mode 3 shows its items directly. Leaving here keeps icons_ and captions_ both empty, so
    // showPage never asks for a caption list that is missing.
    if (pictureOptionsMode == 3 || !frames)
        return;
    for (int32_t k = 0; k < slotCount_; ++k) {
        auto* icon = new StudioAnimation(*frames);
        icon->setZ(kIconLevel);
        const OMRect slot = layout_->getObjectRect(firstSlot_ + k);
        const int32_t inset = pictureOptionsMode == 5 ? 0 : 10;
        icon->setPosition(slot.left() + inset, slot.top() + inset);
        icon->showVisibleFrame(k + 1 + (pictureOptionsMode == 4 ? firstItem_ : 0), true);
        icon->setVisible(1);
        icon->setTouchy(1);
        // The links carry the slot, not the item, because an icon changes its item with the page;
        // choose adds the page start.
        const OMMethodLink<PictureOptionsPanel> choice(this, &PictureOptionsPanel::choose, k);
        const OMMethodLink<PictureOptionsPanel> enters(this, &PictureOptionsPanel::pointerEnters, k);
        const OMMethodLink<PictureOptionsPanel> leaves(this, &PictureOptionsPanel::pointerLeaves, k);
        icon->setMouseDownLink(&choice);
        icon->setFlyOnLink(&enters);
        icon->setFlyOffLink(&leaves);
        icons_.push_back(icon);
    }
    captions_.resize(size_t(slotCount_));
}

void PictureOptionsPanel::makeThumbnails()
{
    StudioUserRecord* r = record();
    // Two pages of slots hold the built-in items, so a total within them leaves no saved picture
    // to show.
    if (!r || slotCount_ == 0 || total_ <= 2 * slotCount_)
        return;
    // The order here is the paging order: calendar pictures first, numbered from 1, then
    // paintings, numbered from 15 by their base. Mode 0 offers paintings alone.
    if (pictureOptionsMode != 0)
        addThumbnails(r->calendarPictureCount, r->calendarPictureLast, 0);
    addThumbnails(r->paintingPictureCount, r->paintingPictureLast, kPictureOptionsItems);
    if (!thumbnails_.empty()) {
        for (int32_t position : {nextArrow_, previousArrow_})
            if (StudioAnimation* arrow = layout_->getObjectSprite(position, 0))
                arrow->setVisible(1);
    }
}

// Saved pictures oldest first: the count pictures before the last one's
// place, numbered 1-14 (plus base).
void PictureOptionsPanel::addThumbnails(int32_t count, int32_t last, int32_t base)
{
    count = std::min(count, int32_t(kPictureOptionsItems));
    for (int32_t i = 0; i < count && int32_t(thumbnails_.size()) < kMostThumbnails; ++i) {
        // Numbers run in a ring of 14, and the added 14 keeps the remainder from being negative.
        // With last 3 and count 5 this yields 13, 14, 1, 2, 3, the newest at the end.
        int32_t number = (((last - count) % 14 + 14) % 14) + i + 1;
        number = (number - 1) % 14 + 1;
        // Thumbnails of different pages share the same slots, so they start hidden and showPage
        // reveals one page of them.
        const int32_t slot = firstSlot_ + int32_t(thumbnails_.size()) % slotCount_;
        auto* thumbnail = new PictureThumbnail(layout_->getObjectRect(slot), number + base, getWorld());
        thumbnail->setZ(kObjectLevel + slot);
        thumbnail->setVisible(0);
        thumbnail->setTouchy(1);
        const int32_t k = slot - firstSlot_;
        // The added 14 keeps these values clear of the built-in items 0-13: calendar picture 3
        // sends 17 and painting 3 sends 31.
        const OMMethodLink<PictureOptionsPanel> choice(this, &PictureOptionsPanel::choose, number + base + 14);
        const OMMethodLink<PictureOptionsPanel> enters(this, &PictureOptionsPanel::pointerEnters, k);
        const OMMethodLink<PictureOptionsPanel> leaves(this, &PictureOptionsPanel::pointerLeaves, k);
        thumbnail->setMouseDownLink(&choice);
        thumbnail->setFlyOnLink(&enters);
        thumbnail->setFlyOffLink(&leaves);
        thumbnails_.push_back(thumbnail);
    }
}

void PictureOptionsPanel::choosePageStart()
{
    const int32_t saved = pictureOptionsPageStart[pictureOptionsMode];
    const bool firstPageOnly = itemCount_ - firstItem_ < 8 && firstItem_ == 0;
    pageStart_ = firstItem_;
    // A remembered page is used only if it still exists and holds offered items. With items 0-6
    // alone on offer, a saved 7 is refused and the panel opens at 0.
    if (saved >= 0 && saved < total_ && saved >= firstItem_ &&
        !(firstPageOnly && saved >= kPageItems && saved < kPictureOptionsItems))
        pageStart_ = saved;
}

StudioAnimation* PictureOptionsPanel::slotObject(int32_t k)
{
    if (pictureOptionsMode == 3)
        return layout_->getObjectSprite(firstModeItem_ + k, 0);
    return layout_->getObjectSprite(firstSlot_ + k, 0);
}

StudioAnimation* PictureOptionsPanel::getIcon(int32_t k) const
{
    return k >= 0 && k < int32_t(icons_.size()) ? icons_[size_t(k)] : nullptr;
}

const std::vector<RText*>& PictureOptionsPanel::getCaptions(int32_t k) const
{
    return k >= 0 && k < int32_t(captions_.size()) ? captions_[size_t(k)] : noCaptions;
}

void PictureOptionsPanel::showPage()
{
    if (pictureOptionsMode == 3) {
        // Here pageStart_ works as a window of seven over the mode's items.
        for (int32_t k = 0; k < kPictureOptionsItems; ++k)
            if (StudioAnimation* item = layout_->getObjectSprite(firstModeItem_ + k, 0))
                item->setVisible(k >= pageStart_ && k < pageStart_ + kPageItems ? 1 : 0);
        return;
    }
    for (int32_t k = 0; k < int32_t(icons_.size()); ++k) {
        deleteCaptions(k);
        // Frames count from 1: the page starting at 7 shows frame 8 in its first slot. On the page
        // starting at 14 the first number is 15, past the built-in items, so the icon is hidden
        // and its captions stay deleted.
        const int32_t item = k + 1 + pageStart_;
        if (item > 2 * slotCount_) {
            icons_[size_t(k)]->setVisible(0);
            continue;
        }
        icons_[size_t(k)]->showVisibleFrame(item, true);
        icons_[size_t(k)]->setVisible(1);
        if (font_)
            makeCaptions(k);
    }
    for (PictureThumbnail* thumbnail : thumbnails_)
        thumbnail->setVisible(0);
    if (pageStart_ >= 2 * slotCount_) {
        // Thumbnail places count from the end of the built-in items: with seven slots, page start
        // 21 shows thumbnails 7-13.
        const int32_t first = pageStart_ - 2 * slotCount_;
        for (int32_t k = 0; k < slotCount_; ++k) {
            const int32_t j = first + k;
            if (j >= int32_t(thumbnails_.size()) || 2 * slotCount_ + j >= total_)
                break;
            thumbnails_[size_t(j)]->setVisible(1);
        }
    }
}

void PictureOptionsPanel::makeCaptions(int32_t k)
{
    const std::string line = textLine(captionText_, k + pageStart_);
    const size_t slash = line.find('/');
    const std::string first = line.substr(0, slash);
    // A text line without a slash still makes two texts, the second a single space, so a captioned
    // slot holds two entries.
    const std::string second = slash == std::string::npos ? std::string(" ") : line.substr(slash + 1);
    const OMRect bounds = icons_[size_t(k)]->getBounds();
    const int32_t x = (bounds.left() + bounds.right()) / 2;
    const int32_t y = bounds.bottom() + (pictureOptionsMode == 5 ? 0 : 8);
    for (int32_t n = 0; n < 2; ++n) {
        auto* text = new RText((n == 0 ? first : second).c_str(), OMPoint(x, y + 12 * n), font_, int16_t(0), 1,
                               getWorld());
        text->setTouchy(0);
        text->setZ(kIconLevel);
        text->setVisible(1);
        captions_[size_t(k)].push_back(text);
    }
}

void PictureOptionsPanel::deleteCaptions(int32_t k)
{
    for (RText* text : captions_[size_t(k)])
        delete text;
    captions_[size_t(k)].clear();
}

// The highlight is frame 2 of the slot's object, or of the item itself in mode 3. Once an item is
// picked it freezes, as both pointer methods then do nothing.
void PictureOptionsPanel::pointerEnters(intptr_t k)
{
    if (choosing_)
        if (StudioAnimation* object = slotObject(int32_t(k)))
            object->showVisibleFrame(2, true);
}

void PictureOptionsPanel::pointerLeaves(intptr_t k)
{
    if (choosing_)
        if (StudioAnimation* object = slotObject(int32_t(k)))
            object->showVisibleFrame(1, true);
}

void PictureOptionsPanel::choose(intptr_t k)
{
    if (!choosing_)
        return;
    const int32_t mode = pictureOptionsMode;
    if (k == -1) {
        pictureOptionsResult = -1;
        close();
        return;
    }
    // In mode 3 the link already carries the item. Elsewhere it is a slot: slot 2 on the page
    // starting at 7 gives item 9.
    pictureOptionsResult = int32_t(mode == 3 ? k : k + pageStart_);
    if (mode == 0 || mode == 1 || mode == 3) {
        // Locks out further picks while the item's clip plays; clipEnded sees the flag and closes
        // the panel when the clip ends or cannot play.
        choosing_ = false;
        if (pictureOptionsResult >= 0 && pictureOptionsResult < kPictureOptionsItems) {
            say(itemClip(mode, pictureOptionsResult));
            return;
        }
        // A saved picture has no clip. Its link value is the answer as it stands, so the page
        // start added above is dropped again.
        pictureOptionsResult = int32_t(k);
    } else if (mode == 4) {
        choosing_ = false;
        playCurrent(kChoiceSound, nullptr);
    }
    close();
}

void PictureOptionsPanel::buttonClick(intptr_t position)
{
    if (!active_)
        return;
    // Cuts the clip before anything else. If that was a picked item's clip, its end may already
    // have asked for the close, hence the test that follows.
    stopClip();
    if (!pictureOptionsRequested || !choosing_)
        return;
    const int32_t p = int32_t(position);
    const int16_t id = layout_->getObjectId(p);
    StudioAnimation* object = layout_->getObjectSprite(p, 0);
    if (potIndex(id) >= 0) {
        if (object)
            object->resume();
        mixWith(p);
        return;
    }
    if (object) {
        // Arrows and close buttons act when their animation ends, in buttonEnd; a pot mixes on the
        // click itself.
        const OMMethodLink<PictureOptionsPanel> ended(this, &PictureOptionsPanel::buttonEnd, p);
        object->setEndLink(&ended);
        object->playFromStart();
    }
    if (const int16_t clip = speechButtonClip(id))
        say(clip);
}

void PictureOptionsPanel::mixWith(int32_t position)
{
    const int32_t pot = potIndex(layout_->getObjectId(position));
    // Repeated clicks on one pot move further from the same base toward its colour; another pot
    // takes the colour reached so far as its new base.
    if (position == lastPot_) {
        if (mixStep_ > kMixSteps - 1)
            return;
        ++mixStep_;
    } else {
        lastPot_ = position;
        OMColor base;
        paletteColor(base, pictureOptionsColour);
        base_[0] = base.getRed();
        base_[1] = base.getGreen();
        base_[2] = base.getBlue();
        mixStep_ = 1;
    }
    OMColor target;
    paletteColor(target, kPotColours[pot]);
    const uint16_t to[3] = {target.getRed(), target.getGreen(), target.getBlue()};
    // Used when the steps run out: the last one gives the pot's own colour, and more clicks on
    // that pot change nothing.
    uint8_t mixed = kPotColours[pot];
    // Steps that land on the present palette entry are skipped, so a click does not seem to do
    // nothing. Half way through the steps, a base component of 0 and a pot component of 40000 give
    // 20000. The lookup relies on the palette snapshot of the paint tools.
    while (mixStep_ < kMixSteps) {
        uint16_t c[3];
        for (int32_t n = 0; n < 3; ++n)
            c[n] = uint16_t((uint32_t(base_[n]) * uint32_t(kMixSteps - mixStep_) + uint32_t(to[n]) * uint32_t(mixStep_)) /
                            kMixSteps);
        const uint8_t nearest = nearestColor(c[0], c[1], c[2]);
        if (nearest != pictureOptionsColour) {
            mixed = nearest;
            break;
        }
        ++mixStep_;
    }
    pictureOptionsColour = mixed;
    remakeSwatch();
}

void PictureOptionsPanel::remakeSwatch()
{
    if (swatchPosition_ < 0)
        return;
    const int32_t group = currentAnimationGroup;
    StudioAnimation* swatch = layout_->getObjectSprite(swatchPosition_, -1);
    setCurrentAnimationGroup(group);
    if (!swatch)
        return;
    // Colour, level, touch, visibility and link are all set on the sprite fetched here, so the
    // swatch keeps the place and the click walkList gave it.
    swatch->replaceColor(kSwatchIndex, pictureOptionsColour, -2);
    swatch->setZ(kObjectLevel + swatchPosition_);
    swatch->setTouchy(1);
    swatch->setVisible(1);
    const OMMethodLink<PictureOptionsPanel> click(this, &PictureOptionsPanel::buttonClick, swatchPosition_);
    swatch->setMouseDownLink(&click);
}

void PictureOptionsPanel::buttonEnd(intptr_t position)
{
    // An animation may end after the close was asked for; its action is then dropped.
    if (!active_ || !pictureOptionsRequested)
        return;
    switch (layout_->getObjectId(int32_t(position))) {
    case kNextArrow:
        playCurrent(kArrowSound, nullptr);
        nextPage();
        break;
    case kPreviousArrow:
        playCurrent(kArrowSound, nullptr);
        previousPage();
        break;
    case kClose:
        close();
        break;
    case kSoundClose:
        playCurrent(kSoundClose, nullptr);
        close();
        break;
    default:
        break;
    }
}

void PictureOptionsPanel::nextPage()
{
    // At least 1, so that a layout without slots neither stands still nor divides by zero in
    // previousPage.
    const int32_t page = std::max(slotCount_, 1);
    // Skips the items not on offer. With seven slots, items 0-6 and a total of 20, the pages go 0,
    // 14 and back to 0.
    if (itemCount_ - firstItem_ < 8 && pageStart_ == 0)
        pageStart_ = page;
    pageStart_ += page;
    if (pageStart_ >= total_)
        pageStart_ = firstItem_;
    showPage();
}

void PictureOptionsPanel::previousPage()
{
    const int32_t page = std::max(slotCount_, 1);
    // The extra step mirrors nextPage: from 14 with items 0-6 it reaches 0, and from 7 with items
    // 7-13 it falls below 0 and wraps to the last page.
    if (itemCount_ - firstItem_ < 8 && (pageStart_ == 7 || (pageStart_ == 14 && firstItem_ == 0)))
        pageStart_ -= page;
    pageStart_ -= page;
    if (pageStart_ < 0)
        pageStart_ = (total_ + page - 1) / page * page - page;
    // Items 8-14 are never shown when only items 1-7 are offered.
    if (itemCount_ - firstItem_ < 8 && firstItem_ == 0 && pageStart_ == kPageItems)
        pageStart_ = 0;
    showPage();
}

void PictureOptionsPanel::say(int16_t clip)
{
    // The clip said before is cut short without ending anything.
    if (const int16_t previous = clip_) {
        // Cleared before the stop, so clipEnded finds another id and ignores the end.
        clip_ = 0;
        stopSound(previous, currentSoundOwner);
    }
    if (clip == 0)
        return;
    clip_ = clip;
    // Each clip is noted once, for the destructor to remove its sound.
    if (std::find(played_.begin(), played_.end(), clip) == played_.end())
        played_.push_back(clip);
    const OMMethodLink<PictureOptionsPanel> ended(this, &PictureOptionsPanel::clipEnded, clip);
    if (!playCurrent(clip, &ended))
        clipEnded(clip);
}

void PictureOptionsPanel::stopClip()
{
    if (clip_ == 0)
        return;
    // Unlike in say, clip_ stays set during the stop: an end fired now is accepted, and the flag
    // tells clipEnded that the clip was cut. A picked item's panel then closes at once, while an
    // instruction list goes no further.
    stopping_ = true;
    stopSound(clip_, currentSoundOwner);
    stopping_ = false;
    clip_ = 0;
}

void PictureOptionsPanel::clipEnded(intptr_t id)
{
    // Ends of clips that were replaced, or that come during the teardown, are ignored here.
    if (!active_ || int16_t(id) != clip_)
        return;
    const bool stopped = stopping_;
    clip_ = 0;
    if (!choosing_) {
        close();
        return;
    }
    // A stopped instruction ends the list; one that played out goes on.
    if (!stopped && instructions_ && instructions_[instruction_] != 0) {
        ++instruction_;
        sayInstruction();
    }
}

void PictureOptionsPanel::sayInstruction()
{
    if (instructions_ && instruction_ < 3 && instructions_[instruction_] != 0)
        say(instructions_[instruction_]);
}

void PictureOptionsPanel::onMouseDown()
{
    stopClip();
}

void PictureOptionsPanel::onKey()
{
    if (!active_)
        return;
    // Any key cuts the clip, and after a pick this is how a key hurries the close.
    stopClip();
    if (!choosing_)
        return;
    const uintptr_t key = OMEvent::getKey();
    if (key == kEngineEnter)
        onMouseDown();
    else if (key == kEngineEscape)
        close();
}

void PictureOptionsPanel::close()
{
    closePictureOptionsPanel();
}

void showPictureOptionsPanel()
{
    if (!pictureOptionsPanel)
        pictureOptionsPanel = new PictureOptionsPanel;
}

void hidePictureOptionsPanel()
{
    PictureOptionsPanel* panel = pictureOptionsPanel;
    host::checkNotRunning(panel, "the picture-options panel");
    pictureOptionsPanel = nullptr;
    delete panel;
    // Reset after the delete, since the destructor files the page start under the mode.
    pictureOptionsMode = 0;
}

void closePictureOptionsPanel()
{
    // Only the request is withdrawn, because this is reached from the panel's own callbacks, which
    // must not delete the object they run in.
    pictureOptionsRequested = false;
}

void resetPictureOptions()
{
    // Has to come first: deleting the panel stores its page start, which the loop below then
    // forgets.
    hidePictureOptionsPanel();
    pictureOptionsRequested = false;
    pictureOptionsResult = -1;
    pictureOptionsColour = 0;
    for (int32_t& start : pictureOptionsPageStart)
        start = -1;
}
