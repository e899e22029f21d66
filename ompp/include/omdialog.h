#pragma once
// Numbered dialogs: the program's DIALOG resources shown as system dialog
// boxes (host/ui/dialog.h) or, once the program's stage is up, handed to
// the stage's dialog. Answers follow the buttons' ids: 1 and 1001 give 2,
// 1002 gives 1, anything else (Escape, closing) 0; -1 when the dialog
// cannot be shown (no such resource).
#include <cstdint>

class OMLink;

// The creative program's state that the dialogs read and write. The
// program sets stageDialogsEnabled once its stage exists; lastDialogResult
// holds the mapped answer of the last stage dialog; showDialog stores the
// dialog's number in lastDialogId before showing it.
extern int16_t stageDialogsEnabled;
extern int32_t lastDialogResult;
extern int32_t lastDialogId;

// Dialog numbers that are always system dialogs: the CD cannot be read
// (4011), not enough memory (4012), insert a product's CD (5000-5009).
inline bool isSystemOnlyDialog(int32_t number)
{
    return number == 4011 || number == 4012 || (number >= 5000 && number <= 5009);
}

// The answer of a dialog's button id.
inline int32_t mapDialogButton(int32_t button)
{
    if (button == 1 || button == 1001)
        return 2;
    return button == 1002 ? 1 : 0;
}

// The stage's dialog, as the dialog functions hand dialogs over to it. The
// stage's dialog class registers one; until then every dialog is a system
// dialog.
class OMStageDialogs {
public:
    virtual ~OMStageDialogs() = default;
    // Builds the single stage dialog of DIALOG resource number on the
    // default stage, suspending the program's other work; false, building
    // nothing, while a stage dialog is up.
    virtual bool create(int32_t number) = 0;
    // The user cannot move the current stage dialog.
    virtual void disableDrag() = 0;
    // Dismissing the current stage dialog fires a clone of the link.
    virtual void setDismissLink(const OMLink* link) = 0;
    // The id of the button that dismissed the stage dialog.
    virtual int32_t getResult() = 0;
};

// Registers the stage's dialog (null: none); the caller keeps it.
void setStageDialogs(OMStageDialogs* stageDialogs);
OMStageDialogs* getStageDialogs();

// Shows DIALOG resource number and answers 2, 1 or 0 (see above).
// With stageDialogsEnabled set and a stage dialog registered, every number
// but the system-only ones becomes a stage dialog: the function returns the
// current lastDialogResult at once, which is the previous dialog's answer;
// the real answer reaches lastDialogResult when the child presses a button,
// and callers read it there afterwards. A system dialog requested while
// another is up answers 0 at once, showing nothing. A system dialog is
// owned by the application's frame window; before the application object
// exists a temporary one (black, over the screen) is made as its owner and
// deleted afterwards.
int32_t runDialog(int32_t number);
// Records number in lastDialogId, then runDialog's answer minus 1.
int32_t showDialog(int32_t number);
// runDialog, then 0.
int32_t showNoticeDialog(int32_t number);
// runDialog, then the number.
int32_t runDialogNumber(int32_t number);

// The integer that the check box 1601 of a system dialog toggles; null
// (the default) designates none.
void setDialogCheckFlag(int32_t* flag);

// Around a system dialog: leave DirectDraw's exclusive full-screen mode
// (only when the application object uses DirectDraw), and come back.
void leaveExclusiveMode();
void restoreExclusiveMode();
