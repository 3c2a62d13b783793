// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"
#include "texts/WindowTexts.h"

#include <QHash>
#include <QWidget>

#include <optional>

class MainMenu;
class QLabel;
class QToolButton;

// ToolBar1: flat 39 x 38 buttons with 32 x 32 pictures along the top of the
// main window, each bound to a menu item (a click runs the item's command
// and does nothing while the item is disabled), the button that drops down
// the port list, and Panel3 with the current-chip label Label1.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    ToolBar(const MainMenu &menu, QWidget *parent = nullptr);

    QLabel *chipLabel() const { return m_label; }
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QString, QToolButton *> m_buttons;
    QHash<QObject *, std::optional<WindowText>> m_hints; // looked up when shown
    QLabel *m_label = nullptr;
};
