// The window's file unit: the open and save commands, the loads rendered
// in the windows, and the binary writer.

#include "ui/FileCommands.h"

#include "image/ImageFiles.h"
#include "image/ImageLoader.h"

#include <algorithm>
#include <variant>

FileCommands::FileCommands(ImageBuffer &image, const ChipParams &chip, WindowServices &windows)
    : m_image(image), m_chip(chip), m_windows(windows)
{
}

void FileCommands::openChosenFile()
{
    if (const auto path = m_windows.chooseFileToOpen())
        openFile(*path);
}

void FileCommands::saveToChosenFile()
{
    if (const auto path = m_windows.chooseFileToSave())
        saveFile(*path);
}

void FileCommands::openFile(const QString &path)
{
    if (isHexFile(path))
        loadHexFile(path);
    else
        loadBinaryFile(path);
}

void FileCommands::loadBinaryFile(const QString &path)
{
    m_image.backUpToShadow();
    const LoadResult result = loadImageFile(path, ImageFormat::Binary, usedSize());
    if (const auto *loaded = std::get_if<LoadedImage>(&result)) {
        m_image.BinCode = *loaded->bytes;
        showLoaded(path);
    } else {
        // A binary file is never refused for what it holds, only when it
        // cannot be read.
        reportOpenError(path);
    }
}

void FileCommands::saveFile(const QString &path)
{
    saveBinaryFile(path);
}

void FileCommands::saveBinaryFile(const QString &path)
{
    saveFileAtomically(path, reinterpret_cast<const char *>(m_image.BinCode.data()), usedSize());
}

int FileCommands::usedSize() const
{
    return std::clamp(m_chip.BufferSize, 0, kImageSize);
}

QString FileCommands::fileMessage(const QString &path, std::initializer_list<TextKey> lines) const
{
    QString message = path;
    for (const TextKey key : lines)
        message += u'\r' + Text(key);
    return message;
}

void FileCommands::showLoaded(const QString &path)
{
    const QString panel = u'[' + path + u']';
    m_windows.redrawGrid();
    m_windows.setStatusText(StatusPanel::FileName, panel);
    // The hint's prefix is fixed, not a text of the table.
    m_windows.setStatusHint(QStringLiteral("文件名：") + panel);
}

void FileCommands::reportOpenError(const QString &path)
{
    m_windows.showError(fileMessage(path, {TextKey::SFileOpenError, TextKey::SCheckFile}));
    restoreAndRedraw();
}

void FileCommands::restoreAndRedraw()
{
    m_image.restoreFromShadow();
    m_windows.redrawGrid();
}

void FileCommands::loadHexFile(const QString &path)
{
    m_image.backUpToShadow();
    const LoadResult result = loadImageFile(path, ImageFormat::IntelHex, usedSize(), m_checkHexChecksums);
    if (const auto *loaded = std::get_if<LoadedImage>(&result)) {
        m_image.BinCode = *loaded->bytes;
        showLoaded(path);
        return;
    }

    switch (std::get<LoadRefusal>(result).kind) {
    case LoadRefusal::BeyondChip:
        m_windows.showError(fileMessage(path, {TextKey::SHexAddressBeyondChip}));
        restoreAndRedraw();
        break;
    case LoadRefusal::Damaged:
        if (m_windows.ask(fileMessage(path, {TextKey::SAskOpenAsBin}))) {
            // The binary loader takes its own backup of the restored image
            // and reports its own outcome.
            m_image.restoreFromShadow();
            loadBinaryFile(path);
        } else {
            restoreAndRedraw();
        }
        break;
    case LoadRefusal::Unreadable:
        reportOpenError(path);
        break;
    }
}
