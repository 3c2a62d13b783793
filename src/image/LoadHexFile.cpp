// The Intel HEX loader: checked records with 16-bit addresses, which
// segment (02) and linear (04) address records move by a base.

#include "image/FileFun.h"
#include "image/HexRecords.h"
#include "core/Texts.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

namespace {

enum class HexOutcome { Success, AddressError, NotHex, OpenError };

// What a record does, by its type (the reader ends at the end record, 01).
// Every type without a meaning of its own is stored as data.
enum class RecordKind { Data, BaseAddress, StartAddress };

struct RecordType {
    RecordKind kind;
    // For the two address records: what their value is multiplied by to
    // give the base address of the data records that follow.
    std::int64_t baseUnit = 0;
};

RecordType recordType(int type)
{
    switch (type) {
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

// Stores the records until the end record or the first thing that stops
// the load; data bytes go below `usedSize`, each handed to `store` with its
// address. Every record is checked whole
// before anything of it is stored, so a damaged record stores nothing; a
// damaged file is not HEX. A segment or linear address record sets the base
// that every following data record's address is added to; the sum is
// checked against the chip like any address.
template <typename Store>
HexOutcome readRecords(HexRecordReader &reader, int usedSize, Store store)
{
    using enum HexOutcome;
    std::int64_t base = 0;
    for (;;) {
        switch (reader.next()) {
        case HexRecordReader::Step::End:
            return Success;
        case HexRecordReader::Step::Fault:
            return NotHex;
        case HexRecordReader::Step::Record:
            break;
        }
        const HexRecord &record = reader.record();
        const RecordType type = recordType(record.type);
        std::int64_t value = 0;
        for (int i = 0; i < record.count; ++i) {
            const std::uint8_t byte = record.data[static_cast<std::size_t>(i)];
            const std::int64_t address = base + record.offset + i;
            if (type.kind == RecordKind::Data) {
                if (address >= usedSize)
                    return AddressError;
                store(static_cast<std::size_t>(address), byte);
            } else {
                value = nextValueByte(value, byte);
            }
        }
        if (type.kind == RecordKind::BaseAddress)
            base = value * type.baseUnit;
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
        HexRecordReader reader(file, m_checkHexChecksums);
        Image &image = m_image.BinCode;
        outcome = readRecords(reader, usedSize(), [&image](std::size_t at, std::uint8_t byte) { image[at] = byte; });
        if (reader.readFailed())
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

std::vector<bool> hexDataAddresses(const QString &path, int usedSize, bool checkChecksums)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<bool> covered(static_cast<std::size_t>(std::clamp(usedSize, 0, kImageSize)), false);
    HexRecordReader reader(file, checkChecksums);
    const HexOutcome outcome = readRecords(reader, usedSize, [&covered](std::size_t at, std::uint8_t) {
        covered[at] = true;
    });
    if (outcome != HexOutcome::Success || reader.readFailed())
        return {};
    return covered;
}
