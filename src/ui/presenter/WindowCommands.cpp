// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presenter/WindowCommands.h"

#include "texts/WindowTexts.h"
#include "texts/Texts.h"
#include "programmer/Programmer.h"

// Carries out the window's commands that need no dialog. Each changes the Programmer first and
// then brings the grid, difference marks and status bar into line through WindowServices.
void chooseChip(Programmer &programmer, WindowServices &windows, const ChipRow &row)
{
    // Comes before redrawGrid(), which rebuilds the grid from the image and the buffer size.
    programmer.selectChip(row);
    windows.markDifferences({});
    windows.redrawGrid();
    windows.setStatusText(StatusPanel::BufferSize, Text(TextKey::SBufferSize) + QString::fromUtf8(row.sizeText));
    windows.enableCommand(Command::Erase, row.erase);
    windows.enableCommand(Command::Register, row.reg);
    windows.setChipLabel(Text(WindowText::CurrentChip) + windows.chipCaption(QString::fromUtf8(row.item)));
}

void clearImage(Programmer &programmer, WindowServices &windows)
{
    programmer.image().fillBlank();
    // Marks from an earlier check would point at cells whose bytes are now blank.
    windows.markDifferences({});
    windows.redrawGrid();
    windows.imageReplaced();
    forgetFileName(windows);
}

void forgetFileName(WindowServices &windows)
{
    windows.setStatusText(StatusPanel::FileName, Text(TextKey::SFileName));
    windows.setStatusHint(QString());
}
