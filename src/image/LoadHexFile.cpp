// The Intel HEX loader of the file unit: the loader's outcome rendered in
// the windows.

#include "image/FileFun.h"
#include "image/ImageLoader.h"
#include "core/Texts.h"

#include <variant>

// Runs an Intel HEX load for the windows: back up the image, let loadImageFile judge the file,
// then show the new image or report the refusal. The digit and address helpers keep no state.
std::uint8_t HexCharValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    // Any other character gives 0, just as '0' does, so a caller must check for hex digits itself.
    return 0;
}

void FileFun::LoadHexFile(const QString &path)
{
    m_image.CopyCode(1);
    // Naming the format skips detection, so the file is judged as HEX whatever its first byte;
    // m_image stays untouched until a load succeeds.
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
            m_image.CopyCode(0);
            LoadBinFile(path);
        } else {
            restoreAndRedraw();
        }
        break;
    case LoadRefusal::Unreadable:
        reportOpenError(path);
        break;
    }
}

std::vector<bool> hexDataAddresses(const QString &path, int usedSize, bool checkChecksums)
{
    const LoadResult result = loadImageFile(path, ImageFormat::IntelHex, usedSize, checkChecksums);
    if (const auto *loaded = std::get_if<LoadedImage>(&result))
        return loaded->defined;
    // A refused file gives an empty vector, so check the size before indexing by address.
    return {};
}
