// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <vector>

// The six operation commands that can be enabled and disabled.
enum class Command { Read, Program, Erase, Verify, BlankCheck, Register };

inline constexpr Command kOperationCommands[] = {Command::Read, Command::Program, Command::Erase,
                                                 Command::Verify, Command::BlankCheck, Command::Register};

// The object name of a command's menu item ("readChip").
inline const char *commandItemName(Command command)
{
    switch (command) {
    case Command::Read: return "readChip";
    case Command::Program: return "programChip";
    case Command::Erase: return "eraseChip";
    case Command::Verify: return "verifyChip";
    case Command::BlankCheck: return "blankCheck";
    case Command::Register: return "statusRegister";
    }
    return "";
}

// The six operation dialogs.
enum class Dialog { Read, Program, Verify, BlankCheck, Erase, Register };

// Buttons of the operation dialogs; Button3 exists only in the register dialog.
enum class DialogButton { Button1, Button2, Button3 };

// Status bar panels: 0 buffer size, 1 selected cell, 2 checksum, 3 file name.
enum class StatusPanel { BufferSize = 0, Cell = 1, Checksum = 2, FileName = 3 };

// Everything the window's presenter and commands do to the windows goes
// through this interface, so that they run without a window. The Qt windows
// implement it; tests implement it with a recorder.
class WindowServices {
public:
    virtual ~WindowServices() = default;

    // 1. Modal message box with an OK button and no icon; replies and the
    //    watchdog keep being delivered while it is open.
    virtual void showMessage(const QString &caption, const QString &text) = 0;
    // 2. The standard error box ("Error", error icon, OK).
    virtual void showError(const QString &text) = 0;
    // 3. The standard confirmation ("Confirm", Yes, No); true for Yes. No is
    //    the default: every question asks before the image takes what may
    //    be wrong data, and Enter by habit must not say yes to it.
    virtual bool ask(const QString &text) = 0;
    // 4. Text of a status bar panel.
    virtual void setStatusText(StatusPanel panel, const QString &text) = 0;
    // 5. Hint shown while the pointer rests on the status bar.
    virtual void setStatusHint(const QString &text) = 0;
    // 6. Enable or disable an operation command (menu item, shortcut, toolbar button).
    virtual void enableCommand(Command command, bool on) = 0;
    // 7. Mark port command COMn (1..8) as the checked item of its radio group;
    //    0 marks none.
    virtual void markPort(int n) = 0;
    // 8. The current-chip label, and the caption of a chip menu item.
    virtual void setChipLabel(const QString &text) = 0;
    virtual QString chipCaption(const QString &itemName) = 0;
    // 9. Rebuild the grid from the image and the buffer size, show the checksum.
    virtual void redrawGrid() = 0;
    // 10. The open and save file dialogs; nothing when cancelled.
    virtual std::optional<QString> chooseFileToOpen() = 0;
    virtual std::optional<QString> chooseFileToSave() = 0;
    // 11. Enable or disable a dialog button.
    virtual void enableDialogButton(Dialog dialog, DialogButton button, bool on) = 0;
    // 12. Progress bar of the Read, Program, Verify or Blank-check dialog.
    virtual void setProgressMaximum(Dialog dialog, int maximum) = 0;
    virtual void setProgressPosition(Dialog dialog, int position) = 0;
    // 12a. What the progress line of such a dialog says first: the phase of
    //      an operation of two (empty: none).
    virtual void setProgressPhase(Dialog dialog, const QString &phase)
    {
        (void)dialog;
        (void)phase;
    }
    // 13. Check boxes B0..B7 of the register dialog.
    virtual void setRegisterBox(int bit, bool checked) = 0;
    // 14. Close (hide) an operation dialog; its close handler clears the link state.
    virtual void closeDialog(Dialog dialog) = 0;
    // 15. Mark the cells of the chip addresses where a check found the chip
    //     not as it should be, and select the first; an empty list takes the
    //     marks away.
    virtual void markDifferences(const std::vector<int> &addresses) = 0;
    // 16. While an operation runs in the Read, Program, Verify or Blank-check
    //     dialog, its exit button reads 取消, is enabled, and stops the
    //     operation (so does Escape); off, it reads 退出 again, disabled
    //     until the dialog closes.
    virtual void offerCancel(Dialog dialog, bool on) = 0;
    // 17. The image is what the user has elsewhere now (saved to a file,
    //     programmed into the chip): bytes changed by hand are no longer
    //     marked as such.
    virtual void imageKept() {}
    // 18. The image was replaced (loaded, read, cleared): the bytes changed
    //     by hand and their undo history are forgotten.
    virtual void imageReplaced() {}
};
