// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/Image.h"

#include <QByteArray>

#include <functional>

class GridEditor;
class Prompts;

// The bytes the user changed in the buffer are never lost without a word:
// before the window closes, another file is loaded or the buffer is
// cleared, the user is asked to save them, to let them go or to go back;
// when a signal ends the program they are kept in a recovery file, which
// the next start offers to put back.
class WorkKeeper {
public:
    // `save` runs the save command (its dialog, the save, a failure's
    // message); `chipSize` gives the size of the chip in use.
    WorkKeeper(Image &image, GridEditor &editor, Prompts &prompts, std::function<void()> save,
               std::function<int()> chipSize);

    // True when nothing unsaved would go, or the user saved it or let it
    // go; false when the user went back, or the save was cancelled or
    // failed.
    bool mayGo();
    // The program is being ended without a question: unsaved changes go to
    // the recovery file.
    void keepForNextStart();
    // At start: changes kept when the program was last ended are offered,
    // and the recovery file goes once answered.
    void offerKeptChanges();

private:
    Image &m_image;
    GridEditor &m_editor;
    Prompts &m_prompts;
    std::function<void()> m_save;
    std::function<int()> m_chipSize;
};
