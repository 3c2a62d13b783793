// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/ToolBar.h"

#include "ui/frame/MainMenu.h"
#include "ui/frame/Pictures.h"
#include "texts/WindowTexts.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>

#include <optional>

namespace {

// Lays out the row of buttons from a fixed table and answers their tooltip requests. The
// constructor looks up each row's entry in the menu, so the menu must hold its items before the
// toolbar is made. An entry that names a submenu makes the button a drop-down; otherwise the
// button takes over the item's action. Each button goes into two hashes, one by object name for
// lookup from outside and one by pointer, which the event filter reads to choose the hint.
struct ButtonRow {
    const char *name;
    int left;
    int picture;
    std::optional<WindowText> hint; // none: the button shows no hint
    const char *item; // the menu item it runs, or the submenu it drops down
};

// Left edges step by the button width of 39, so neighbours touch: 4 + 39 = 43. Groups stand 15
// pixels apart: 43 + 39 = 82, and the next button starts at 97. The last one ends at 346 + 39 =
// 385, before the panel at 400.
constexpr ButtonRow kButtons[] = {
    {"ToolButton1", 4, 0, WindowText::HintOpen, "openFile"},
    {"ToolButton13", 43, 12, std::nullopt, "saveFile"},
    {"ToolButton4", 97, 2, WindowText::HintRead, "readChip"},
    {"ToolButton5", 136, 3, WindowText::HintProgram, "programChip"},
    {"ToolButton6", 175, 4, WindowText::HintErase, "eraseChip"},
    {"ToolButton7", 214, 5, WindowText::HintVerify, "verifyChip"},
    {"ToolButton2", 253, 15, std::nullopt, "blankCheck"},
    {"ToolButton8", 292, 14, std::nullopt, "statusRegister"},
    {"ToolButton14", 346, 9, std::nullopt, "portMenu"},
};

constexpr QSize kButtonSize(39, 38);
constexpr int kPanelLeft = 400;
constexpr QPoint kLabelPos(24, 8);

} // namespace

ToolBar::ToolBar(const MainMenu &menu, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setFixedHeight(kHeight);
    for (const ButtonRow &row : kButtons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(32, 32));
        button->setGeometry(QRect(QPoint(row.left, 1), kButtonSize));
        button->setFocusPolicy(Qt::NoFocus);
        const QString item = QString::fromLatin1(row.item);
        // The submenu is looked up first, and a null answer means the entry is an ordinary item.
        if (QMenu *dropDown = menu.submenu(item)) {
            button->setMenu(dropDown);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setIcon(imageListPixmap(row.picture));
        } else {
            // The button shows its item's picture, which is the same entry.
            button->setDefaultAction(menu.item(item));
        }
        // Qt gives a button its action's text as a tooltip; the bar shows its
        // own hints instead, or none.
        m_hints.insert(button, row.hint);
        // The bar now sees the button's events before the button does.
        button->installEventFilter(this);
        m_buttons.insert(button->objectName(), button);
    }

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setFrameShape(QFrame::NoFrame);
    // The width of 10000 carries the panel past the bar's right edge without a resize handler; a
    // child widget is clipped to its parent.
    panel->setGeometry(kPanelLeft, 0, 10000, kHeight);
    m_label = new QLabel(Text(WindowText::CurrentChip), panel);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->move(kLabelPos);
    m_label->setMinimumWidth(200);
}

bool ToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_hints.contains(watched)) {
        const std::optional<WindowText> key = m_hints.value(watched);
        const QString hint = key ? Text(*key) : QString();
        auto *help = static_cast<QHelpEvent *>(event);
        // A button without a hint must hide the tooltip too, or the one shown for its neighbour
        // could stay up.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, static_cast<QWidget *>(watched));
        // Consuming the event keeps the button from showing its action's text as a tooltip.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
