// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/RegisterDialog.h"

#include "chips/RegisterBits.h"
#include "ui/frame/Pictures.h"
#include "ui/presenter/OperationRequests.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Lets the user read, edit and write a status register as eight check boxes. The write button
// packs the boxes into a byte and passes it to requests(), while the read button only asks for a
// read; the boxes are then set from outside through box(). The m_boxes array is indexed by bit
// number, which ties the layout table, box() and checkedValue together.
const OperationDialog::Frame kRegisterFrame{Dialog::Register, "registerDialog", QSize(291, 231), true, 14,
                                    TextKey::SRegDialogCaption, TextKey::SRegDialogTitle, TextKey::SRegBitsGroup};

// The top is measured inside the group box. The captions are fixed Latin-1 text and do not change
// with the language.
struct BoxRow {
    int bit;
    int top;
    const char *caption;
};

// From the top bit down.
constexpr BoxRow kBoxes[] = {
    {7, 32, " Bit7 WPEN"}, {6, 50, " Bit6 "},    {5, 68, " Bit5 WD1"},  {4, 86, " Bit4 WD0"},
    {3, 105, " Bit3 BP1"}, {2, 123, " Bit2 BP0"}, {1, 141, " Bit1 WEN"}, {0, 160, " Bit0 RDY"},
};

} // namespace

RegisterDialog::RegisterDialog(OperationRequests &requests, QWidget *parent) : OperationDialog(kRegisterFrame, requests, parent)
{
    m_note = new QLabel(groupBox());
    m_note->setObjectName(QStringLiteral("Label2"));
    m_note->setGeometry(32, 16, 250, 14);

    for (const BoxRow &row : kBoxes) {
        auto *box = new QCheckBox(QString::fromLatin1(row.caption), groupBox());
        box->setObjectName(QStringLiteral("B%1").arg(row.bit));
        box->setGeometry(48, row.top, 97, 17);
        // Stored by bit, not by row: the first row, at the top of the box, goes to m_boxes[7].
        m_boxes[static_cast<std::size_t>(row.bit)] = box;
    }

    auto *picture = new QLabel(groupBox());
    picture->setObjectName(QStringLiteral("Image2"));
    picture->setPixmap(registerBitsPixmap());
    picture->setGeometry(240, 32, 32, 32);

    QPushButton *write = addButton(DialogButton::Button1, QRect(196, 80, 55, 25), TextKey::SButtonWrite);
    QPushButton *read = addButton(DialogButton::Button2, QRect(196, 116, 55, 25), TextKey::SButtonRead);
    QPushButton *exit = addButton(DialogButton::Button3, QRect(196, 152, 55, 25), TextKey::SButtonExit);
    // The boxes must exist by now, as box() would hand out null pointers before the loop. Read
    // comes first and has the focus on opening, so an early Enter does not write.
    setTabSequence({read, write, box(7), box(6), box(5), box(4), box(3), box(2), box(1), box(0), exit});

    connect(write, &QPushButton::clicked, this, [this] { this->requests().writeRegister(checkedValue()); });
    connect(read, &QPushButton::clicked, this, [this] { this->requests().readRegister(); });
    connect(exit, &QPushButton::clicked, this, &RegisterDialog::closeDialog);
}

// The bit is not checked against 0..7; a value outside that range would index past the array.
QCheckBox *RegisterDialog::box(int bit) const
{
    return m_boxes[static_cast<std::size_t>(bit)];
}

// Boxes 1 and 3 checked set bits[1] and bits[3], which gives 2 + 8 = 10.
std::uint8_t RegisterDialog::checkedValue() const
{
    RegisterBits bits{};
    for (std::size_t bit = 0; bit < bits.size(); ++bit)
        bits[bit] = m_boxes[bit]->isChecked();
    return registerByte(bits);
}

void RegisterDialog::applyLabelTexts()
{
    m_note->setText(Text(TextKey::SRegBitsNote));
}

// Runs at each showing, so the boxes never open with the value of the last one; closing leaves
// them as they are.
void RegisterDialog::resetControls()
{
    for (QCheckBox *box : m_boxes)
        box->setChecked(false);
}
