// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/WorkKeeper.h"

#include "texts/WindowTexts.h"
#include "ui/grid/GridEditor.h"
#include "ui/system/Prompts.h"
#include "ui/system/RecoveryFile.h"

#include <QDir>

#include <algorithm>

// Stands between the user's unsaved edits and the events that would lose them. The editor's
// holdsUnkeptEdits() decides whether there is anything to protect: mayGo() then asks the user,
// while keepForNextStart() writes the bytes away without asking. offerKeptChanges() is the other
// half of that, reading the file back and handing the result to the editor. The image, editor and
// prompts are held by reference and must outlive this object.
WorkKeeper::WorkKeeper(Image &image, GridEditor &editor, Prompts &prompts, std::function<void()> save,
                       std::function<int()> chipSize)
    : m_image(image), m_editor(editor), m_prompts(prompts), m_save(std::move(save)), m_chipSize(std::move(chipSize))
{
}

bool WorkKeeper::mayGo()
{
    if (!m_editor.holdsUnkeptEdits())
        return true;
    switch (m_prompts.askAboutUnsavedWork(Text(WindowText::UnsavedEdits))) {
    case UnsavedWork::Discard: return true;
    case UnsavedWork::Cancel: return false;
    case UnsavedWork::Save: break;
    }
    m_save();
    // The save callback returns nothing, so its success is read from the editor: edits still
    // unkept mean the answer is no.
    return !m_editor.holdsUnkeptEdits();
}

void WorkKeeper::keepForNextStart()
{
    if (!m_editor.holdsUnkeptEdits())
        return;
    // The chip in use, or the whole image when a smaller chip was chosen
    // after the changes.
    int size = std::clamp(m_chipSize(), 1, kImageSize);
    // One edit at or past the chip's size is enough to keep the whole image; without one, the size
    // stays the chip's.
    for (int address = kImageSize - 1; address >= size; --address) {
        if (m_editor.edits().isEdited(address)) {
            size = kImageSize;
            break;
        }
    }
    // Nothing can be said any more: a recovery file that cannot be written
    // is lost, as the settings are.
    keepForRecovery(QByteArray(reinterpret_cast<const char *>(m_image.data()), size));
}

void WorkKeeper::offerKeptChanges()
{
    QString error;
    const std::optional<QByteArray> kept = readRecovery(&error);
    if (!kept) {
        // No bytes and no error text means there is nothing to tell the user.
        if (!error.isEmpty())
            m_prompts.error(Text(WindowText::RecoveryUnreadable).arg(error));
        return;
    }
    if (kept->isEmpty()) {
        forgetRecovery();
        return;
    }
    if (m_prompts.offerRecovery(Text(WindowText::RecoveryOffer).arg(QDir::toNativeSeparators(recoveryFilePath())))) {
        // The kept bytes are laid over a copy of the present image, so a shorter file leaves the
        // tail as it is.
        Image recovered = m_image;
        std::copy_n(kept->constData(), std::min<qsizetype>(kept->size(), kImageSize), recovered.begin());
        m_editor.takeRecovered(recovered);
    }
    // Reached after either answer, so refused changes are not offered again.
    forgetRecovery();
}
