// The reporter's screen: product buttons, command buttons, the player list
// and its scroll bar, the dialog layer.
#include "ttlscreen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "omalert.h"
#include "omanimation.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omfont.h"
#include "omregion.h"
#include "omtworld.h"
#include "rtext.h"
#include "rwslider.h"
#include "ttlform.h"
#include "ttlmain.h"
#include "ttlplugin.h"
#include "ttlscene.h"

namespace {

constexpr uint32_t kAlertFlags = 0x3000;
constexpr int32_t kButtonZ = 200;
constexpr int32_t kDialogZ = 10000;
constexpr int32_t kPanelZ = 999;
constexpr int32_t kDialogMask = OMTrinket::kAllFlags;  // 0x3af
constexpr int16_t kCommandButtonIds[4] = {kPersonalisationButton, kRewardsButton, kLanternNookButton, kExitButton};
constexpr int16_t kOverlayOffset = 1;  // 10201 for 10200
constexpr int16_t kDialogPanel = 12000;
constexpr int16_t kCancelPicture = 12070;
constexpr int16_t kOkPicture = 13000;

// The list's place: rows 28 pixels high from (243, 233); the scroll bar
// beside it.
constexpr int32_t kRowX = 243;
constexpr int32_t kRowTop = 233;
constexpr int32_t kRowHeight = 28;
constexpr int32_t kHiddenY = 10000;
// The list's column: a name is drawn within it.
const OMRect kUserListRect(239, 229, 381, 467);
const OMPoint kSliderAt(389, 242);
constexpr int32_t kSliderLength = 209;
const OMRect kMessageRect(182, 106, 464, 160);
const OMPoint kContentAt(178, 95);
const OMPoint kOkAt(395, 170);
const OMPoint kCancelAt(185, 170);
const OMPoint kPanelAt(151, 73);

// The screen's clear colour (255, 227, 156), in 16-bit channels.
const OMColor kScreenColor(255 * 257, 227 * 257, 156 * 257);
const OMColor kBlack(0, 0, 0);
const OMColor kRed(65535, 0, 0);
const OMColor kYellow(65535, 65535, 0);

constexpr const char* kNoProducts = "You currently have none of our products installed.";
constexpr const char* kChooseProduct = "You must select a product first";

// A player row: a plug-in may answer a name far wider than the column, and
// the row draws only what lies within it.
class UserRow : public RText {
public:
    using RText::RText;
    void draw() override
    {
        OMCanvas* canvas = getCanvas();
        OMRegion clip(kUserListRect);
        const OMRegion saved = canvas->getClipRegion();
        if (saved.isSet())
            clip &= saved;
        // An empty clip region would mean no clipping at all.
        if (!clip.isSet())
            return;
        canvas->setClipRegion(clip);
        RText::draw();
        canvas->setClipRegion(saved);
    }
};

// The list's scroll bar. The second click of a quick pair arrives as a
// double click, which the stage hands over without holding the bar
// pressed: the release would then never reach it and the arrow would stay
// down. Held here, the second click counts as one more step.
class UserListSlider : public RWSlider {
public:
    using RWSlider::RWSlider;
    void onDblClick() override
    {
        RWSlider::onDblClick();
        // Press states, not the bar's own states of the same names.
        if (getPressState() == OMTrinket::kIdle)
            setPressState(OMTrinket::kHeld);
    }
};

struct Screen {
    ProductButton* products[kProductCount] = {};
    ProductButton* commands[4] = {};
    RText* rows[kMaxUserRows] = {};
    int32_t count = 0;
    int32_t first = 0;
    int32_t last = -1;
    int32_t chosen = -1;
    // The product whose players the list holds.
    int32_t listProduct = -1;
    ProductButton* lastPressed = nullptr;
    RWSlider* slider = nullptr;
    // The dialog layer.
    ProductButton* ok = nullptr;
    ProductButton* cancel = nullptr;
    OMAnimation* panel = nullptr;
    OMTrinket* content = nullptr;
    OMFont* contentFont = nullptr;
    int32_t savedCapture = 0;
};
Screen screen;

// Text order without regard to case: below 0, 0 or above 0.
int compareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// A new animation of an "ASEQ" number through the animation source hook.
OMAnimation* newAnimation(int16_t id, const OMPoint& at)
{
    OMAnimationStreamHook source = OMAnimation::getSourceHook();
    return new OMAnimation(source ? source(id) : nullptr, at.x(), at.y(), reporterStage);
}

template <typename T>
void deleteTrinket(T*& trinket)
{
    delete trinket;
    trinket = nullptr;
}

void quitApplication(OMLinkArgument)
{
    if (OMApp* app = OMApp::getApp())
        app->quit();
}

void closeDialogHit(OMLinkArgument)
{
    closeDialog();
}

void onSliderMoved(OMLinkArgument)
{
    onListScrolled();
}

void onRowPressed(OMLinkArgument row)
{
    onUserPressed(row);
}

void onProductHit(OMLinkArgument)
{
    selectProduct();
}

void onExitLink(OMLinkArgument)
{
    destroyReporterScreen();
}

void showExitDialog(OMLinkArgument)
{
    const OMFunctionLink quit(&quitApplication, 0);
    showDialogPicture(kExitDialog, &quit);
}

// The slider's arrows and thumb stay in the world when it goes: they go
// with it here.
void deleteSlider()
{
    if (!screen.slider)
        return;
    OMAnimation* pieces[3] = {screen.slider->getThumbPiece(), screen.slider->getDecreasePiece(),
                              screen.slider->getIncreasePiece()};
    deleteTrinket(screen.slider);
    for (OMAnimation* piece : pieces)
        delete piece;
}

// The largest first row of a page: the list's last page starts there.
int32_t lastFirstRow()
{
    return std::max(screen.count - kUserPageRows, 0);
}

void buildSlider()
{
    if (screen.count <= 0)
        return;
    screen.slider = new UserListSlider(kSliderAt, kSliderLength, 1, lastFirstRow(), kUserPageRows, reporterStage);
    const OMFunctionLink moved(&onSliderMoved, 0);
    screen.slider->setMovedLink(&moved);
    screen.slider->toFront();
}

void hidePage()
{
    for (int32_t row = screen.first; row <= screen.last && row < screen.count; ++row) {
        if (screen.rows[row])
            screen.rows[row]->hide();
    }
}

// The list from the current plug-in again, for another product.
void refillUserList()
{
    hidePage();
    deleteSlider();
    screen.count = 0;
    screen.first = 0;
    screen.last = -1;
    screen.chosen = -1;
    fillUserList();
    buildSlider();
}

void makeUserRows()
{
    const int32_t wasVisible = OMTrinket::getDefaultVisible();
    OMTrinket::setDefaultVisible(0);
    for (int32_t i = 0; i < kMaxUserRows; ++i) {
        RText* row = new UserRow("", OMPoint(0, kHiddenY), nullptr, kBlack, 1, reporterStage);
        row->setMovable(0);
        const OMFunctionLink pressed(&onRowPressed, reinterpret_cast<OMLinkArgument>(row));
        row->setMouseDownLink(&pressed);
        screen.rows[i] = row;
    }
    OMTrinket::setDefaultVisible(wasVisible);
}

// The buttons, the scroll bar and the rows go; the dialog too when open.
void deleteScreenTrinkets()
{
    closeDialog();
    for (ProductButton*& button : screen.products) {
        if (button)
            delete button->getOverlay();
        deleteTrinket(button);
    }
    for (ProductButton*& button : screen.commands)
        deleteTrinket(button);
    deleteSlider();
    for (RText*& row : screen.rows)
        deleteTrinket(row);
    screen.lastPressed = nullptr;
    screen.count = 0;
}

// The dialog's buttons and panel; only they answer the mouse afterwards.
void showDialogFrame(const OMLink* okLink)
{
    reporterStage->update();
    screen.ok = new ProductButton(kOkAt, kOkPicture, reporterStage);
    screen.ok->setHitLink(okLink);
    screen.ok->setEnabled(1);
    screen.ok->setZ(kDialogZ);
    screen.cancel = new ProductButton(kCancelAt, kCancelPicture, reporterStage);
    screen.cancel->setEnabled(1);
    screen.cancel->setZ(kDialogZ);
    const OMFunctionLink close(&closeDialogHit, 0);
    screen.cancel->setHitLink(&close);
    screen.panel = newAnimation(kDialogPanel, kPanelAt);
    screen.panel->setZ(kPanelZ);
    screen.panel->setMovable(0);

    screen.savedCapture = reporterStage->getDefaultTrinketFlags();
    reporterStage->setTrinketFlags(kDialogMask, nullptr);
    reporterStage->setDefaultTrinketFlags(0);
    screen.panel->clearFlags(kDialogMask);
    screen.ok->clearFlags(kDialogMask);
    screen.cancel->clearFlags(kDialogMask);
}

} // namespace

ProductButton::ProductButton(const OMPoint& at, int16_t pictureId, OMTrinketWorld* world)
    : RPButton(at, pictureId, world)
{
    setZ(kButtonZ);
}

// The overlay stays in the world, which deletes it with the rest of its
// trinkets; the screen deletes it before the button.
ProductButton::~ProductButton() = default;

void ProductButton::setOverlay(int16_t id)
{
    delete overlay_;
    OMAnimationStreamHook source = OMAnimation::getSourceHook();
    overlay_ = new OMAnimation(source ? source(id) : nullptr, 0, -1000, getWorld());
    // It lies over the button and must not take its clicks.
    overlay_->setTouchy(0);
}

void ProductButton::setEnabled(int32_t on)
{
    enabled_ = on;
    showVisibleFrame(on ? kNormalFrame : kDisabledFrame, false);
    setTouchy(on ? 1 : 0);
}

void ProductButton::setSelected(int32_t on)
{
    selected_ = on;
    if (!overlay_)
        return;
    // The overlay's frames lie at their offsets from its point.
    const SequenceStruct* record = overlay_->getFrameRecord(-1);
    const int32_t dx = record ? record->DeltaX : 0;
    const int32_t dy = record ? record->DeltaY : 0;
    overlay_->setPosition(dx, (on ? 0 : -10000) + dy);
}

void ProductButton::onFlyOn()
{
    if (enabled_)
        showVisibleFrame(kHoverFrame, false);
}

void ProductButton::onFlyOff()
{
    if (enabled_)
        showVisibleFrame(kNormalFrame, false);
}

void ProductButton::press()
{
    RPButton::press();
    screen.lastPressed = this;
}

bool buildReporterScreen(const std::string& pluginFolder)
{
    screen = Screen{};
    setUpScenePalette(kReporterScene);
    const OMFunctionLink exitLink(&onExitLink, 0);
    OMApp::setExitLink(&exitLink);

    if (OMWndCanvas* canvas = reporterStage->getCanvas()) {
        canvas->clear(kScreenColor);
        canvas->setTextColor(kBlack);
    }

    for (int product = 0; product < kProductCount; ++product) {
        ProductButton* button = new ProductButton(OMPoint(0, 0), kProductButtonIds[product], reporterStage);
        button->setKind(product);
        button->setOverlay(int16_t(kProductButtonIds[product] + kOverlayOffset));
        screen.products[product] = button;
    }
    for (int i = 0; i < 4; ++i)
        screen.commands[i] = new ProductButton(OMPoint(0, 0), kCommandButtonIds[i], reporterStage);

    const OMFunctionLink exitDialog(&showExitDialog, 0);
    screen.commands[3]->setHitLink(&exitDialog);
    for (ProductButton* button : screen.commands)
        button->setEnabled(1);

    const OMFunctionLink productHit(&onProductHit, 0);
    for (ProductButton* button : screen.products)
        button->setHitLink(&productHit);
    const OMFunctionLink personalisation(&personalisationButtonHit, 0);
    const OMFunctionLink rewards(&rewardsButtonHit, 0);
    const OMFunctionLink lanternNook(&lanternNookButtonHit, 0);
    screen.commands[0]->setHitLink(&personalisation);
    screen.commands[1]->setHitLink(&rewards);
    screen.commands[2]->setHitLink(&lanternNook);

    loadProductPlugins(pluginFolder);
    for (int product = 0; product < kProductCount; ++product)
        screen.products[product]->setEnabled(productPlugin(product) ? 1 : 0);

    int firstInstalled = -1;
    for (int product = 0; product < kProductCount && firstInstalled < 0; ++product) {
        if (productPlugin(product))
            firstInstalled = product;
    }
    if (firstInstalled < 0) {
        alertBox(kNoProducts, kAlertFlags, nullptr);
        deleteScreenTrinkets();
        OMApp::setExitLink(nullptr);
        return false;
    }
    setCurrentProduct(firstInstalled);

    makeUserRows();
    fillUserList();
    screen.listProduct = firstInstalled;
    buildSlider();
    setCurrentProduct(-1);
    return true;
}

void destroyReporterScreen()
{
    deleteScreenTrinkets();
    quitApplication(0);
}

void fillUserList()
{
    char answer[kPluginAnswerSize];
    if (queryCurrentPlugin(2, 0, answer) != 0)
        fatalError("Error retrieving number of users.");
    // The list holds at most 100 players.
    screen.count = std::clamp(std::atoi(answer), 0, kMaxUserRows);
    if (screen.count == 0)
        return;
    screen.first = 0;
    screen.last = std::min(screen.count, kUserPageRows) - 1;
    for (int32_t i = 0; i < screen.count; ++i) {
        if (queryCurrentPlugin(3, i, answer) != 0)
            fatalError("Error retrieving user name.");
        screen.rows[i]->setText(answer);
        screen.rows[i]->setKind(i);
    }
    sortUserList();
    screen.chosen = -1;
    showUserPage();
}

void sortUserList()
{
    for (int32_t pass = 0; pass < screen.count; ++pass) {
        bool swapped = false;
        for (int32_t i = 0; i + 1 < screen.count; ++i) {
            if (compareNoCase(screen.rows[i]->getText(), screen.rows[i + 1]->getText()) > 0) {
                std::swap(screen.rows[i], screen.rows[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

void showUserPage()
{
    if (screen.count == 0)
        return;
    for (int32_t row = screen.first; row <= screen.last; ++row) {
        RText* text = screen.rows[row];
        text->setPosition(kRowX, kRowTop + kRowHeight * (row - screen.first));
        // The chosen player's own row is red on any page.
        text->setColor(screen.chosen >= 0 && text->getKind() == screen.chosen ? kRed : kBlack);
        text->show();
    }
}

void onListScrolled(OMLinkArgument)
{
    if (!screen.slider)
        return;
    hidePage();
    // The slider may go further than the list: its smallest maximum is
    // not 0.
    screen.first = std::clamp(screen.slider->getPosition(), 0, lastFirstRow());
    screen.last = screen.first + std::min(screen.count, kUserPageRows) - 1;
    showUserPage();
}

void onUserPressed(OMLinkArgument rowArgument)
{
    RText* pressed = reinterpret_cast<RText*>(rowArgument);
    if (installedProductCount() > 1 && currentProduct() < 0) {
        const OMFunctionLink close(&closeDialogHit, 0);
        showMessageBox(kChooseProduct, &close);
        return;
    }
    for (int32_t row = screen.first; row <= screen.last && row < screen.count; ++row) {
        screen.rows[row]->setColor(kBlack);
        screen.rows[row]->markDirty();
    }
    if (!pressed)
        return;
    screen.chosen = pressed->getKind();
    pressed->setColor(kRed);
}

void selectProduct(OMLinkArgument)
{
    if (!screen.lastPressed)
        return;
    setCurrentProduct(screen.lastPressed->getKind());
    for (ProductButton* button : screen.products) {
        if (button)
            button->setSelected(0);
    }
    if (ProductButton* button = productButton(currentProduct()))
        button->setSelected(1);
    // The list and the chosen player belong to the chosen product.
    if (currentProduct() >= 0 && currentProduct() != screen.listProduct) {
        screen.listProduct = currentProduct();
        refillUserList();
    }
}

void showDialogPicture(int16_t pictureId, const OMLink* okLink)
{
    closeDialog();
    OMAnimation* picture = newAnimation(pictureId, kContentAt);
    picture->setZ(kDialogZ);
    screen.content = picture;
    showDialogFrame(okLink);
}

void showMessageBox(const char* text, const OMLink* okLink)
{
    closeDialog();
    OMTTFont* font = new OMTTFont("Geneva", nullptr, nullptr, nullptr);
    font->setStyle(1);
    font->setSize(14);
    screen.contentFont = font;
    RText* message = new RText(text, kMessageRect, font, kYellow, 1, reporterStage);
    message->setZ(kDialogZ);
    screen.content = message;
    showDialogFrame(okLink);
}

void closeDialog()
{
    if (!isDialogOpen())
        return;
    if (screen.lastPressed == screen.ok || screen.lastPressed == screen.cancel)
        screen.lastPressed = nullptr;
    deleteTrinket(screen.ok);
    deleteTrinket(screen.panel);
    deleteTrinket(screen.content);
    delete screen.contentFont;
    screen.contentFont = nullptr;
    deleteTrinket(screen.cancel);
    reporterStage->setDefaultTrinketFlags(screen.savedCapture);
    reporterStage->clearTrinketFlags(kDialogMask, nullptr);
}

OMFunctionLink closeDialogLink()
{
    return OMFunctionLink(&closeDialogHit, 0);
}

int32_t chosenPlayer()
{
    return screen.chosen;
}

int32_t userCount()
{
    return screen.count;
}

RText* userRow(int32_t row)
{
    return row >= 0 && row < kMaxUserRows ? screen.rows[row] : nullptr;
}

int32_t firstVisibleRow()
{
    return screen.first;
}

int32_t lastVisibleRow()
{
    return screen.last;
}

RWSlider* userListSlider()
{
    return screen.slider;
}

ProductButton* productButton(int32_t product)
{
    return product >= 0 && product < kProductCount ? screen.products[product] : nullptr;
}

ProductButton* commandButton(int32_t index)
{
    return index >= 0 && index < 4 ? screen.commands[index] : nullptr;
}

ProductButton* lastPressedButton()
{
    return screen.lastPressed;
}

bool isDialogOpen()
{
    return screen.ok || screen.cancel || screen.panel || screen.content;
}

ProductButton* dialogOkButton()
{
    return screen.ok;
}

ProductButton* dialogCancelButton()
{
    return screen.cancel;
}

OMTrinket* dialogPanel()
{
    return screen.panel;
}

OMTrinket* dialogContent()
{
    return screen.content;
}
