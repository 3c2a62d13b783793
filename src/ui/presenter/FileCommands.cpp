// SPDX-License-Identifier: GPL-3.0-or-later
// The window's file unit: the open and save commands, and the loads rendered
// in the windows.

#include "ui/presenter/FileCommands.h"

#include "chips/ChipCatalogue.h"
#include "core/ProgramSettings.h"
#include "texts/FindingTexts.h"
#include "texts/WindowTexts.h"
#include "messages/HexFaultText.h"
#include "image/FileFormatRule.h"
#include "image/ImageFiles.h"
#include "image/HexText.h"
#include "image/ImageLoader.h"
#include "ui/presenter/RegularFileCheck.h"

#include <QFileInfo>

#include <algorithm>
#include <variant>

// Moves bytes between files and the image. A load backs the image up to the shadow, has loadImage
// decode the file into a result of its own, and copies that into BinCode only once it is accepted;
// showLoaded then updates the window. Refusals and a No go through restoreAndRedraw, which relies
// on that backup. A HEX load may continue as a binary load or run again on another chip, both with
// the bytes already read and the same backup.
FileCommands::FileCommands(ImageBuffer &image, const ChipParams &chip, WindowServices &windows)
    : m_image(image), m_chip(chip), m_windows(windows)
{
}

void FileCommands::openChosenFile()
{
    if (const auto path = m_windows.chooseFileToOpen()) {
        rememberFolder(*path);
        openFile(*path);
    }
}

void FileCommands::saveToChosenFile()
{
    if (const auto path = m_windows.chooseFileToSave()) {
        // Comes before the save because saveFile may throw; the folder is then remembered all the
        // same.
        rememberFolder(*path);
        saveFile(*path);
    }
}

void FileCommands::rememberFolder(const QString &path)
{
    storeFileFolder(QFileInfo(path).absolutePath());
}

void FileCommands::openFile(const QString &path)
{
    // Refused before the backup is taken, so the image and its shadow both stay untouched.
    if (!regularFileOrRefused(path, m_windows))
        return;
    m_image.backUpToShadow();
    QByteArray bytes;
    // The result tests true on failure, so this branch is the error path.
    if (readImageFile(path, &bytes)) {
        reportOpenError(path);
        return;
    }
    if (formatToLoad(path, bytes) == ImageFormat::IntelHex)
        loadHexBytes(path, bytes);
    else
        loadBinaryBytes(path, bytes);
}

void FileCommands::loadBinaryFile(const QString &path)
{
    m_image.backUpToShadow();
    QByteArray bytes;
    if (readImageFile(path, &bytes)) {
        reportOpenError(path);
        return;
    }
    loadBinaryBytes(path, bytes);
}

void FileCommands::loadBinaryBytes(const QString &path, const QByteArray &bytes)
{
    // A binary file is never refused for what it holds.
    const auto loaded = std::get<LoadedImage>(loadImage(bytes, ImageFormat::Binary, usedSize()));
    if (loaded.fileBytes > usedSize()) {
        // For a file of 5000 bytes and a usedSize() of 4096, the question is given 5000, 4096 and
        // the difference, 904.
        const QString longer = Text(FindingText::AskCutLongFile)
                                   .arg(loaded.fileBytes)
                                   .arg(usedSize())
                                   .arg(loaded.fileBytes - usedSize());
        if (!m_windows.ask(fileMessage(path, {longer, chipHolding(loaded.fileBytes)}))) {
            restoreAndRedraw();
            return;
        }
    }
    m_image.BinCode = *loaded.bytes;
    showLoaded(path);
}

void FileCommands::saveFile(const QString &path)
{
    // Intel HEX for a HEX name, raw binary for any other: opened again, the
    // file gives the same bytes.
    saveChipData(path, m_image.BinCode.data(), usedSize());
    // Not reached when saveChipData throws, so a failed save does not report the image as kept.
    m_windows.imageKept();
}

int FileCommands::usedSize() const
{
    // A negative BufferSize gives 0 and one above kImageSize gives kImageSize, so the result can
    // bound accesses to BinCode.
    return std::clamp(m_chip.BufferSize, 0, kImageSize);
}

QString FileCommands::fileMessage(const QString &path, const QStringList &lines) const
{
    QString message = path;
    for (const QString &line : lines) {
        // Lets callers pass chipHolding's empty answer as it is: path "a.bin" with lines "x" and
        // "" gives "a.bin", a carriage return and "x".
        if (!line.isEmpty())
            message += u'\r' + line;
    }
    return message;
}

QString FileCommands::chipHolding(std::optional<qint64> size) const
{
    // A size of zero counts as no size, so no chip is suggested for it.
    if (!m_chip.row || !size || *size == 0)
        return {};
    if (const ChipRow *fits = smallestChipHolding(*m_chip.row, *size))
        return Text(FindingText::SmallestChipFits).arg(QString::fromUtf8(fits->caption));
    return Text(FindingText::NoChipFits);
}

void FileCommands::showLoaded(const QString &path)
{
    const QString panel = u'[' + path + u']';
    // Marks of an earlier check refer to bytes that have just been replaced, so they are cleared
    // before the grid is redrawn.
    m_windows.markDifferences({});
    m_windows.redrawGrid();
    m_windows.imageReplaced();
    m_windows.setStatusText(StatusPanel::FileName, panel);
    // The hint's prefix is a text of its own, beside the table's.
    m_windows.setStatusHint(Text(WindowText::FileNameHint) + panel);
}

void FileCommands::offerChipHolding(const QString &path, const QByteArray &bytes)
{
    // Takes the same checksum setting as the load that was refused, so both judge the records
    // alike.
    const std::optional<qint64> end = hexImageEnd(bytes, m_checkHexChecksums);
    const ChipRow *fits = m_chip.row && end ? smallestChipHolding(*m_chip.row, *end) : nullptr;
    // No question is asked without a chosen chip, a known end, a chip that fits and a chooser to
    // switch with. If only the chooser is absent, the error still names the chip that would fit.
    if (!fits || !m_chooseChip) {
        m_windows.showError(fileMessage(path, {Text(TextKey::SHexAddressBeyondChip), chipHolding(end)}));
        restoreAndRedraw();
        return;
    }
    if (!m_windows.ask(fileMessage(
            path, {Text(TextKey::SHexAddressBeyondChip), chipHolding(end), Text(WindowText::SwitchToChipHolding)}))) {
        restoreAndRedraw();
        return;
    }
    // The image is still as it was and backed up: the load runs again on
    // the chip that holds the file.
    m_chooseChip(*fits);
    // m_chip is a reference, so usedSize() follows the new chip here, provided the chooser has
    // updated that object before it returns. A file still beyond the chip would lead back to the
    // same offer.
    loadHexBytes(path, bytes);
}

void FileCommands::tellOverlap(const QString &path, const HexOverlap &overlap)
{
    // One arg() call with six strings fills the places in a single pass, so an inserted value is
    // not itself searched for place markers.
    const QString said = Text(WindowText::HexRecordsOverlap)
                             .arg(QString::number(overlap.addresses), upperHex(int(overlap.address), 4),
                                  QString::number(overlap.earlierLine), upperHex(overlap.earlier, 2),
                                  QString::number(overlap.laterLine), upperHex(overlap.later, 2));
    m_windows.showMessage(Text(TextKey::SCaptionInfo), fileMessage(path, {said}));
}

void FileCommands::reportOpenError(const QString &path)
{
    m_windows.showError(fileMessage(path, {Text(TextKey::SFileOpenError), Text(TextKey::SCheckFile)}));
    restoreAndRedraw();
}

void FileCommands::restoreAndRedraw()
{
    // Valid only after backUpToShadow in the same load; without it, older shadow contents would
    // replace the image.
    m_image.restoreFromShadow();
    m_windows.redrawGrid();
}

// Unlike openFile, makes no regular-file check and takes the format as given, whatever the name or
// bytes suggest.
void FileCommands::loadHexFile(const QString &path)
{
    m_image.backUpToShadow();
    QByteArray bytes;
    if (readImageFile(path, &bytes)) {
        reportOpenError(path);
        return;
    }
    loadHexBytes(path, bytes);
}

void FileCommands::loadHexBytes(const QString &path, const QByteArray &bytes)
{
    const LoadResult result = loadImage(bytes, ImageFormat::IntelHex, usedSize(), m_checkHexChecksums);
    if (const auto *loaded = std::get_if<LoadedImage>(&result)) {
        m_image.BinCode = *loaded->bytes;
        showLoaded(path);
        // An overlap does not refuse the file: the image is already replaced and shown when the
        // message appears.
        if (loaded->overlap)
            tellOverlap(path, *loaded->overlap);
        return;
    }

    const LoadRefusal &refusal = std::get<LoadRefusal>(result);
    switch (refusal.kind) {
    case LoadRefusal::BeyondChip:
        offerChipHolding(path, bytes);
        break;
    case LoadRefusal::Damaged:
        // No is the default: the text of a damaged HEX file is seldom the
        // bytes the user meant to program.
        if (m_windows.ask(
                fileMessage(path, {Text(TextKey::SAskOpenAsBin), hexFaultLine(refusal.fault, shownLanguage())}))) {
            // The image is untouched and its backup taken: the binary load
            // reports its own outcome.
            loadBinaryBytes(path, bytes);
        } else {
            restoreAndRedraw();
        }
        break;
    // Ends like a file that could not be read at all, with no offer to open it as binary.
    case LoadRefusal::Unreadable:
        reportOpenError(path);
        break;
    }
}
