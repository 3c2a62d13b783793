// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipParams.h"
#include "texts/Texts.h"
#include "ui/presenter/WindowServices.h"
#include "image/ImageBuffer.h"
#include "image/ImageLoader.h"

#include <QString>

#include <QStringList>

#include <functional>
#include <optional>

// The file unit: opening a file into the image (Intel HEX or raw binary,
// chosen by formatToLoad from its name and bytes) and saving the part of the
// image in use (Intel HEX for a HEX name, raw binary for any other). Every load backs
// the image up into ShadowCode first and puts it back whole when the load
// does not succeed or the user says No to a file that is not as expected.
class FileCommands {
public:
    FileCommands(ImageBuffer &image, const ChipParams &chip, WindowServices &windows);

    // Menu commands: open and save, each through its file dialog; a
    // cancelled dialog does nothing. saveToChosenFile throws SaveError when the
    // file cannot be written.
    void openChosenFile();
    void saveToChosenFile();

    // Reads the file once and chooses the loader by formatToLoad: a file of
    // well-formed HEX records, or one with a HEX name, goes to the HEX
    // loader; a .bin name and everything else to the binary loader.
    void openFile(const QString &path);
    // Every record is checked (hex digits, length, line end, checksum); a
    // damaged file is opened as binary only when the user says Yes to the
    // question that names its line and what is wrong there.
    void loadHexFile(const QString &path);
    // A file longer than the chip is cut only when the user says Yes.
    void loadBinaryFile(const QString &path);
    // Write BinCode[0 .. BufferSize-1]. The file is replaced only once all
    // of it is written, so a failed save (SaveError) leaves an earlier file
    // of that name as it was.
    void saveFile(const QString &path);

    // False: the HEX loader lets a wrong record checksum pass, for files from
    // a tool known to write wrong ones; digits and structure are still
    // checked. True unless set.
    void setHexChecksumsChecked(bool checked) { m_checkHexChecksums = checked; }

    // How a chip is chosen as its menu item chooses it: a HEX file that does
    // not fit the chip chosen is offered the smallest chip of the family
    // that holds it. Without it the file is only refused.
    void setChipChooser(std::function<void(const ChipRow &)> choose) { m_chooseChip = std::move(choose); }

private:
    // The folder of a file chosen in a file dialog, kept for the next start.
    static void rememberFolder(const QString &path);
    // The part of the image in use, never more than the image holds.
    int usedSize() const;
    // A file message: the path, then each text that is not empty on a line
    // of its own, the lines joined with a carriage return.
    QString fileMessage(const QString &path, const QStringList &lines) const;
    // Which chip of the chosen one's family holds `size` bytes (a line for
    // a file message); empty before a chip is chosen or without a size.
    QString chipHolding(std::optional<qint64> size) const;
    // Load bytes already read; the caller has backed the image up.
    void loadBinaryBytes(const QString &path, const QByteArray &bytes);
    void loadHexBytes(const QString &path, const QByteArray &bytes);
    // The outcomes every load shares.
    void showLoaded(const QString &path);
    void reportOpenError(const QString &path);
    // A HEX file with data past the chip: the smallest chip of the family
    // that holds it is offered (No, the default, keeps the image); without
    // one the file is refused.
    void offerChipHolding(const QString &path, const QByteArray &bytes);
    // Records that overwrote each other with other bytes, said once the
    // file is loaded.
    void tellOverlap(const QString &path, const HexOverlap &overlap);
    void restoreAndRedraw();

    ImageBuffer &m_image;
    const ChipParams &m_chip;
    WindowServices &m_windows;
    bool m_checkHexChecksums = true;
    std::function<void(const ChipRow &)> m_chooseChip;
};
