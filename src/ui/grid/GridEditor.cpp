// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid/GridEditor.h"

#include "texts/WindowTexts.h"
#include "image/ByteSearch.h"
#include "image/HexText.h"
#include "ui/grid/FindDialog.h"
#include "ui/grid/GoToDialog.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"

#include <QAbstractItemView>

// Carries out typed edits, undo and redo, jumps and searches on the shared image, and passes the
// outcome to the grid, the status bar and the owner. A typed byte arrives in change() through the
// callback set here, goes into m_edits, and is then redrawn and reported by changedAt(); steps
// that replace the whole image end in changedWhole() instead. Commands settle a half-typed byte
// before they act.
GridEditor::GridEditor(Image &image, HexGridView &grid, QWidget *window, std::function<void(const QString &)> say,
                       std::function<void()> changed)
    : QObject(window), m_image(image), m_grid(grid), m_edits(image), m_goTo(new GoToDialog(window)),
      m_find(new FindDialog(window)), m_say(std::move(say)), m_changed(std::move(changed))
{
    m_grid.gridModel()->setEdits(&m_edits);
    m_grid.setEditor([this](int address, std::uint8_t value) { return change(address, value); },
                     [this](QChar c) { m_say(Text(WindowText::EditNotByteChar).arg(c)); });
}

// Also calls the callback at once, so that its owner starts from the present state; it must not be
// empty, as this first call does not test it.
void GridEditor::onHistoryChanged(std::function<void(bool, bool)> changed)
{
    m_historyChanged = std::move(changed);
    m_historyChanged(m_edits.canUndo(), m_edits.canRedo());
}

// The grid moves on to the next byte only when this returns true.
bool GridEditor::change(int address, std::uint8_t value)
{
    if (!m_edits.change(address, value, m_grid.gridModel()->chipSize())) {
        m_say(Text(WindowText::EditPastChip).arg(upperHex(address, 4)));
        return false;
    }
    changedAt(address);
    return true;
}

void GridEditor::changedAt(int address)
{
    m_grid.gridModel()->byteChanged(address);
    m_changed();
    if (m_historyChanged)
        m_historyChanged(m_edits.canUndo(), m_edits.canRedo());
}

void GridEditor::changedWhole()
{
    // Marks are kept by address and would otherwise stay on cells whose bytes were replaced.
    m_grid.markDifferences({});
    m_grid.redrawImage();
    m_changed();
    if (m_historyChanged)
        m_historyChanged(m_edits.canUndo(), m_edits.canRedo());
}

void GridEditor::clearImage(const QString &fileShown)
{
    m_grid.finishTyping();
    Image blank;
    blank.fill(kFillValue);
    m_edits.replaceWhole(blank, fileShown);
    changedWhole();
}

void GridEditor::takeRecovered(const Image &bytes)
{
    m_grid.finishTyping();
    m_edits.replaceWholeUnkept(bytes);
    changedWhole();
}

void GridEditor::undo()
{
    stepThroughHistory(&ImageEdits::nextUndo, &ImageEdits::undo);
}

void GridEditor::redo()
{
    stepThroughHistory(&ImageEdits::nextRedo, &ImageEdits::redo);
}

void GridEditor::stepThroughHistory(int (ImageEdits::*next)() const, int (ImageEdits::*step)(int))
{
    m_grid.finishTyping();
    // Read before the step, so that a refused edit can still be named. If this is negative too,
    // there was nothing to step to and no message is shown.
    const int pending = (m_edits.*next)();
    const int address = (m_edits.*step)(m_grid.gridModel()->chipSize());
    if (address < 0) {
        if (pending >= 0)
            m_say(Text(WindowText::UndoPastChip).arg(upperHex(pending, 4)));
        return;
    }
    // No single cell can be selected for a whole-image step, so it must leave before
    // selectAddress().
    if (address == ImageEdits::kWholeImage) {
        changedWhole();
        if (m_wholeStepped)
            m_wholeStepped(m_edits.wholeShown());
        return;
    }
    changedAt(address);
    m_grid.selectAddress(address);
}

void GridEditor::goTo()
{
    m_grid.finishTyping();
    if (const auto address = m_goTo->ask(m_grid.gridModel()->chipSize()))
        m_grid.selectAddress(*address);
}

void GridEditor::find()
{
    m_grid.finishTyping();
    const auto bytes = m_find->ask();
    if (!bytes)
        return;
    // Stored only once the dialog is accepted, so a cancelled one leaves the earlier search for
    // findNext().
    m_sought = *bytes;
    m_soughtName = m_find->sought();
    m_soughtLetters = m_find->letterCase();
    findFromSelected();
}

void GridEditor::findNext()
{
    if (m_sought.isEmpty()) {
        find();
        return;
    }
    m_grid.finishTyping();
    findFromSelected();
}

void GridEditor::findFromSelected()
{
    const int size = m_grid.gridModel()->chipSize();
    // Starting one byte on keeps a repeated search from finding the same match: after one at 0x10
    // it starts at 0x11. With no cell selected, currentAddress() is -1 and the search starts at 0.
    const auto found = findBytes(m_image, size, m_sought, m_grid.currentAddress() + 1, m_soughtLetters);
    if (!found) {
        m_say(Text(WindowText::FindNotFound).arg(QString::number(size), m_soughtName));
        return;
    }
    m_grid.selectBytes(found->address, int(m_sought.size()));
    if (found->wrapped)
        m_say(Text(WindowText::FindWrapped).arg(upperHex(found->address, 4)));
    else
        m_say(QString());
}

void GridEditor::imageKept()
{
    m_edits.keep();
    m_grid.viewport()->update();
}

void GridEditor::imageReplaced()
{
    m_edits.forget();
    // Only repaints; the row count and the checksum are recomputed by redrawImage(), not here.
    m_grid.viewport()->update();
    if (m_historyChanged)
        m_historyChanged(false, false);
}
