// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/ByteSearch.h"
#include "image/Image.h"
#include "image/ImageEdits.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class FindDialog;
class GoToDialog;
class HexGridView;
class QWidget;

// What the 编辑 menu and typing in the grid do: bytes changed in place with
// their history, go to an address, find bytes or a text. Everything stays
// within the chip's size. Messages go to the status bar through `say`;
// `changed` runs after every change of a byte (the checksum shown again).
class GridEditor : public QObject {
    Q_OBJECT
public:
    GridEditor(Image &image, HexGridView &grid, QWidget *window, std::function<void(const QString &)> say,
               std::function<void()> changed);

    const ImageEdits &edits() const { return m_edits; }

    void undo();
    void redo();
    void goTo();
    // Asks what to find, then finds it from the byte after the selected one.
    void find();
    // Finds what was asked for last from the byte after the selected one;
    // asks first when nothing was.
    void findNext();

    // 清空缓冲区: the whole image to 0xFF as one step of the history, so
    // that undo brings the bytes and their edits back; `fileShown` is the
    // file the image came from, as the status bar names it (empty for
    // none), handed to onWholeStep when the clear is undone.
    void clearImage(const QString &fileShown);
    // Runs after a whole-image step was undone or redone, with the file
    // the image is now from (empty for none).
    void onWholeStep(std::function<void(const QString &fileShown)> stepped) { m_wholeStepped = std::move(stepped); }
    // Whether the image holds bytes changed by hand that were not saved or
    // programmed since.
    bool holdsUnkeptEdits() const { return m_edits.anyEdited(); }
    // Recovered bytes into the image as one step of the history, counted
    // as edited: they exist nowhere else.
    void takeRecovered(const Image &bytes);

    // The image was saved or programmed: no byte counts as edited now.
    void imageKept();
    // The image was loaded, read or cleared: no edits and no history.
    void imageReplaced();

    // Runs whenever undo or redo becomes possible or impossible.
    void onHistoryChanged(std::function<void(bool canUndo, bool canRedo)> changed);

private:
    bool change(int address, std::uint8_t value);
    void changedAt(int address);
    // The whole image changed in one step.
    void changedWhole();
    void findFromSelected();
    // Undo or redo: the edit `step` makes, or the reason it cannot.
    void stepThroughHistory(int (ImageEdits::*next)() const, int (ImageEdits::*step)(int));

    Image &m_image;
    HexGridView &m_grid;
    ImageEdits m_edits;
    GoToDialog *m_goTo;
    FindDialog *m_find;
    std::function<void(const QString &)> m_say;
    std::function<void()> m_changed;
    std::function<void(bool, bool)> m_historyChanged;
    std::function<void(const QString &)> m_wholeStepped;
    QByteArray m_sought;
    LetterCase m_soughtLetters = LetterCase::Matched;
    QString m_soughtName;
};
