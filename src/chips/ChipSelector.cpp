#include "chips/ChipSelector.h"

#include "core/Texts.h"

ChipSelector::ChipSelector(ChipParams &chip, WindowServices &windows)
    : m_chip(chip), m_windows(windows)
{
}

void ChipSelector::select(const ChipRow &row)
{
    m_chip.BufferSize = row.BufferSize;
    m_chip.ChipType = row.ChipType;
    m_chip.ChipMode = row.ChipMode;
    if (row.AddrBits >= 0)
        m_chip.AddrBits = static_cast<std::uint8_t>(row.AddrBits);
    m_windows.redrawGrid();
    m_windows.setStatusText(StatusPanel::BufferSize,
                            Text(TextKey::SBufferSize) + QString::fromUtf8(row.sizeText));
    m_windows.enableCommand(Command::N5, row.erase);
    m_windows.enableCommand(Command::N29, row.reg);
    m_windows.setChipLabel(QStringLiteral("当前芯片：") + m_windows.chipCaption(QString::fromUtf8(row.item)));
}

#define CHIP(group, item, caption, size, type, mode, bits, erase, reg, text) \
    void ChipSelector::item##Click() { select(*findChip(#item)); }
#define SEPARATOR(group, name)
#include "chips/ChipCatalogue.inc"
#undef CHIP
#undef SEPARATOR
