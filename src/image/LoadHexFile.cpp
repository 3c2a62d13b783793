// The Intel HEX loader: records with 16-bit addresses, which segment (02)
// and linear (04) address records move by a base, read character by
// character with one character of look-ahead.

#include "image/CharStream.h"
#include "image/FileFun.h"
#include "core/Texts.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

namespace {

enum class HexOutcome { Success, AddressError, NotHex, OpenError };

// What a record does, by its type. Every type without a meaning of its own
// is stored as data.
enum class RecordKind { Data, End, BaseAddress, StartAddress };

struct RecordType {
    RecordKind kind;
    // For the two address records: what their value is multiplied by to
    // give the base address of the data records that follow.
    std::int64_t baseUnit = 0;
};

RecordType recordType(int type)
{
    switch (type) {
    case 0x01:
        return {RecordKind::End};
    case 0x02: // extended segment address: value x 16
        return {RecordKind::BaseAddress, 16};
    case 0x04: // extended linear address: value x 65536
        return {RecordKind::BaseAddress, 65536};
    case 0x03: // start segment address
    case 0x05: // start linear address
        return {RecordKind::StartAddress};
    default:
        return {RecordKind::Data};
    }
}

// An address record's value grows with each of its bytes, high byte first.
// Any value from 0x10000 on puts its base beyond the 64 KiB image, so it is
// held there rather than allowed to overflow on a long record.
std::int64_t nextValueByte(std::int64_t value, int byte)
{
    constexpr std::int64_t kBeyondImage = 0x10000;
    return std::min(value * 256 + byte, kBeyondImage);
}

// A field of `digits` hexadecimal digits, high digit first.
int readField(CharStream &in, int digits)
{
    int value = 0;
    for (int i = 0; i < digits; ++i)
        value = value * 16 + HexCharValue(static_cast<char>(in.read()));
    return value;
}

// A record ends with CR LF, LF or CR.
bool readLineEnd(CharStream &in)
{
    const std::uint8_t c = in.read();
    if (c == '\r') {
        in.skip('\n');
        return true;
    }
    return c == '\n';
}

// Reads records until the end record or the first thing that stops the
// load, storing data bytes below `usedSize`. Nothing is skipped before a
// record's colon; the checksum is read but not checked. A segment or linear
// address record sets the base that every following data record's address
// is added to; the sum is checked against the chip like any address.
HexOutcome readRecords(CharStream &in, Image &image, int usedSize)
{
    using enum HexOutcome;
    std::int64_t base = 0;
    for (;;) {
        if (in.read() != ':' || in.atEnd())
            return NotHex;
        const int count = readField(in, 2);
        if (in.atEnd())
            return NotHex;
        const int offset = readField(in, 4);
        if (in.atEnd())
            return NotHex;
        const RecordType type = recordType(readField(in, 2));
        if (in.atEnd())
            return NotHex;
        if (type.kind == RecordKind::End)
            return Success;

        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            // A record cut short by the end of the file ends the load with
            // the bytes stored so far.
            if (in.atEnd())
                return Success;
            const std::int64_t address = base + offset + i;
            if (type.kind == RecordKind::Data && address >= usedSize)
                return AddressError;
            const int byte = readField(in, 2);
            if (type.kind == RecordKind::Data)
                image[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(byte);
            else
                value = nextValueByte(value, byte);
        }
        if (type.kind == RecordKind::BaseAddress)
            base = value * type.baseUnit;
        readField(in, 2); // checksum
        if (!readLineEnd(in))
            return NotHex;
    }
}

} // namespace

std::uint8_t HexCharValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0;
}

void FileFun::LoadHexFile(const QString &path)
{
    m_image.CopyCode(1);
    m_image.BinCodeInit();

    HexOutcome outcome = HexOutcome::OpenError;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        CharStream in(file);
        outcome = readRecords(in, m_image.BinCode, usedSize());
        if (in.failed())
            outcome = HexOutcome::OpenError;
        file.close();
    }

    switch (outcome) {
    case HexOutcome::Success:
        showLoaded(path);
        break;
    case HexOutcome::AddressError:
        m_windows.showError(fileMessage(path, {TextKey::SHexAddressBeyondChip}));
        restoreAndRedraw();
        break;
    case HexOutcome::NotHex:
        if (m_windows.ask(fileMessage(path, {TextKey::SAskOpenAsBin}))) {
            // The binary loader takes its own backup of the restored image
            // and reports its own outcome.
            m_image.CopyCode(0);
            LoadBinFile(path);
        } else {
            restoreAndRedraw();
        }
        break;
    case HexOutcome::OpenError:
        reportOpenError(path);
        break;
    }
}
