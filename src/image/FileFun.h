#pragma once

#include "chips/ChipParams.h"
#include "image/ImageBuffer.h"
#include "core/Texts.h"
#include "core/WindowServices.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

// The description as the application's general error box shows it: a full
// stop is added unless it already ends in one, "." or "。".
QString withFullStop(const QString &description);

// A save that failed. It is left to the application's general error
// handler, which shows `description()` (the platform's description of the
// error, ending in a full stop by the rule of withFullStop) in an error box
// captioned with the application title.
class SaveError : public std::runtime_error {
public:
    explicit SaveError(const QString &description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// Writes `size` bytes to `path` through a temporary file that replaces the
// target only when all of them are written, so a failed save (SaveError)
// leaves an earlier file of that name as it was. A character device or a
// named pipe at `path` (also through a link) is written into instead of
// being replaced: saving to /dev/null discards the bytes.
void saveFileAtomically(const QString &path, const char *data, qint64 size);

// Saves chip contents as a file of the kind its name asks for: Intel HEX
// for ".hex" in any letter case, else raw binary; atomically, as above.
void saveChipData(const QString &path, const std::uint8_t *data, int size);

// The value of one hexadecimal digit: 0-9, A-F and a-f give 0 to 15, every
// other character gives 0 without complaint.
std::uint8_t HexCharValue(char c);

// True when a file name asks for Intel HEX: its extension is ".hex" in any
// letter case. Every other name is raw binary.
bool isHexFile(const QString &path);

// Which addresses below `usedSize` the data records of an Intel HEX file
// give a byte, as its loader places them; empty when the file does not load
// (cannot be read, is damaged, or has data beyond `usedSize`).
std::vector<bool> hexDataAddresses(const QString &path, int usedSize, bool checkChecksums);

// The file unit: opening a file into the image (Intel HEX or raw binary,
// chosen by the extension) and saving the part of the image in use as raw
// binary. Every load backs the image up into ShadowCode first and puts it
// back whole when the load does not succeed.
class FileFun {
public:
    FileFun(ImageBuffer &image, const ChipParams &chip, WindowServices &windows);

    // Menu commands: open and save, each through its file dialog; a
    // cancelled dialog does nothing. N15Click throws SaveError when the
    // file cannot be written.
    void N1Click();
    void N15Click();

    // Chooses the loader by the extension: ".hex" in any letter case goes
    // to the HEX loader, everything else to the binary loader.
    void OpenCodeFile(const QString &path);
    // Every record is checked (hex digits, length, line end, checksum); a
    // damaged file takes the path of a file that is not HEX.
    void LoadHexFile(const QString &path);
    void LoadBinFile(const QString &path);
    // Write BinCode[0 .. BufferSize-1] as raw bytes. The file is replaced
    // only once all of it is written, so a failed save (SaveError) leaves an
    // earlier file of that name as it was.
    void SaveCodeFile(const QString &path);
    void SaveBinFile(const QString &path);

    // False: the HEX loader lets a wrong record checksum pass, for files from
    // a tool known to write wrong ones; digits and structure are still
    // checked. True unless set.
    void setHexChecksumsChecked(bool checked) { m_checkHexChecksums = checked; }
    // The language of its messages: the window's Chinese unless set (the
    // command line follows the locale).
    void setLanguage(Language language) { m_language = language; }

private:
    // The part of the image in use, never more than the image holds.
    int usedSize() const;
    // A file message: the path, then each text on a line of its own, the
    // lines joined with a carriage return.
    QString fileMessage(const QString &path, std::initializer_list<TextKey> lines) const;
    // The outcomes every load shares.
    void showLoaded(const QString &path);
    void reportOpenError(const QString &path);
    void restoreAndRedraw();

    ImageBuffer &m_image;
    const ChipParams &m_chip;
    WindowServices &m_windows;
    bool m_checkHexChecksums = true;
    Language m_language = Language::Chinese;
};
