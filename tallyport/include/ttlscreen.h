#pragma once
// The reporter's screen: a button per product, four command buttons, the list
// of the players of the chosen product with its scroll bar, and a dialog layer
// (a picture or a message, OK and Cancel) that alone answers the mouse while
// it is open. Built once before the message loop; torn down by the
// application's exit link.
#include <cstdint>
#include <string>

#include "omlink.h"
#include "rpbutton.h"

class OMAnimation;
class OMTrinket;
class RText;
class RWSlider;

// A product's button (and the dialog layer's OK and Cancel): frames 1 normal,
// 2 pressed, 3 under the pointer, 4 disabled; an overlay animation that
// shows while the product is selected. The kind word holds the product.
class ProductButton : public RPButton {
public:
    static constexpr int32_t kNormalFrame = 1;
    static constexpr int32_t kHoverFrame = 3;
    static constexpr int32_t kDisabledFrame = 4;

    // At the point on the stage with the picture's "ASEQ" animation; not
    // enabled, not selected, z-order 200.
    ProductButton(const OMPoint& at, int16_t pictureId, OMTrinketWorld* world);
    ~ProductButton() override;

    // The overlay: the "ASEQ" animation of that number, off the stage. It
    // belongs to the world, not to the button.
    void setOverlay(int16_t id);
    OMAnimation* getOverlay() const { return overlay_; }
    // Frame 1 and touchy when on; frame 4 and not touchy when off.
    void setEnabled(int32_t on);
    int32_t isEnabled() const { return enabled_; }
    // Shows the overlay on the stage when on, moves it off when off.
    void setSelected(int32_t on);
    int32_t isSelected() const { return selected_; }

    void onFlyOn() override;
    void onFlyOff() override;
    // RPButton's press, then this becomes the last pressed button.
    void press() override;

private:
    int32_t enabled_ = 0;
    OMAnimation* overlay_ = nullptr;
    int32_t selected_ = 0;
};

// The screen's numbers.
constexpr int16_t kReporterScene = 10000;
constexpr int16_t kProductButtonIds[4] = {10200, 10300, 10400, 10500};
constexpr int16_t kPersonalisationButton = 10600;
constexpr int16_t kRewardsButton = 10700;
constexpr int16_t kLanternNookButton = 10800;
constexpr int16_t kExitButton = 10900;
constexpr int16_t kExitDialog = 12060;
constexpr int32_t kMaxUserRows = 100;
constexpr int32_t kUserPageRows = 8;

// Builds the screen over reporterStage; the plug-ins come from the folder
// (the reporter's own when empty). False when no product is installed: the
// alert was shown and the message loop must not run.
bool buildReporterScreen(const std::string& pluginFolder = std::string());
// Deletes the buttons, the scroll bar and the rows, then quits the
// application (its exit link).
void destroyReporterScreen();

// The player list.
void fillUserList();
void sortUserList();
void showUserPage();
void onListScrolled(OMLinkArgument = 0);
void onUserPressed(OMLinkArgument row);
void selectProduct(OMLinkArgument = 0);

// The dialog layer. The OK link is kept (cloned); an action started from OK,
// other than quitting, closes the dialog first (closeDialog).
void showDialogPicture(int16_t pictureId, const OMLink* okLink);
void showMessageBox(const char* text, const OMLink* okLink);
void closeDialog();
// A link that closes the dialog.
OMFunctionLink closeDialogLink();

// The screen's state.
// The chosen player's number in the current product's plug-in, -1 for none.
int32_t chosenPlayer();
// The players in the list (at most 100).
int32_t userCount();
RText* userRow(int32_t row);
int32_t firstVisibleRow();
int32_t lastVisibleRow();
RWSlider* userListSlider();
ProductButton* productButton(int32_t product);
// Buttons 10600, 10700, 10800, 10900 by position 0 to 3.
ProductButton* commandButton(int32_t index);
ProductButton* lastPressedButton();
bool isDialogOpen();
ProductButton* dialogOkButton();
ProductButton* dialogCancelButton();
OMTrinket* dialogPanel();
OMTrinket* dialogContent();
