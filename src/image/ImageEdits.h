// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/Image.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The bytes the user changed by hand in the image: every change can be taken
// back and repeated, and a byte counts as edited while it differs from what
// it was when the image was last loaded, read, cleared, saved or programmed.
// No change of a byte ever reaches past the chip's size. A change of the
// whole image (the buffer cleared) is a step of the history too.
class ImageEdits {
public:
    // What undo and redo return for a step that changed the whole image.
    static constexpr int kWholeImage = kImageSize;

    explicit ImageEdits(Image &image);

    // Sets the byte at `address` to `value`; false (and nothing changed)
    // when the address is not inside a chip of `size` bytes. Setting a byte
    // to the value it has is no change and goes into no history.
    bool change(int address, std::uint8_t value, int size);

    // Takes back the last change, or repeats the last change taken back;
    // the address changed, or -1 when there is nothing to do or the change
    // lies past a chip of `size` bytes (a smaller chip chosen since), which
    // leaves everything as it was.
    int undo(int size);
    int redo(int size);
    // Replaces the whole image with `with` as one step: nothing counts as
    // edited afterwards, and undoing the step brings back the image and its
    // edited bytes as they were before. `shownBefore` is what the front end
    // showed of the image (the file it came from), given back by
    // wholeShown() once the step is undone.
    void replaceWhole(const Image &with, const QString &shownBefore = {});
    // The same for bytes that are nowhere else (recovered after the program
    // was ended): they count as edited.
    void replaceWholeUnkept(const Image &with);
    // After an undo or redo of a whole step: what the front end showed of
    // the image it brought back (empty after a redo).
    QString wholeShown() const { return m_wholeShown; }
    bool canUndo() const { return !m_done.empty(); }
    bool canRedo() const { return !m_undone.empty(); }
    // The address the next undo or redo would change, -1 for none.
    int nextUndo() const { return m_done.empty() ? -1 : m_done.back().address; }
    int nextRedo() const { return m_undone.empty() ? -1 : m_undone.back().address; }

    bool isEdited(int address) const;
    bool anyEdited() const;

    // The image was saved or programmed: what it holds now is what the user
    // has elsewhere, so nothing counts as edited. The history stays.
    void keep();
    // The image was replaced (loaded, read, cleared): no edits, no history.
    void forget();

private:
    // The image and what it was kept as, on either side of a whole change.
    struct WholeChange {
        Image before;
        Image keptBefore;
        Image after;
        Image keptAfter;
        QString shownBefore;
    };
    struct Step {
        int address;
        std::uint8_t before;
        std::uint8_t after;
        std::shared_ptr<const WholeChange> whole; // set for a change of the whole image
    };
    bool canStep(const Step &step, int size) const;
    void pushWhole(const Image &with, const Image &keptAfter, const QString &shownBefore);

    Image &m_image;
    Image m_kept; // the image as it was last kept or replaced
    QString m_wholeShown;
    std::vector<Step> m_done;
    std::vector<Step> m_undone;
};
