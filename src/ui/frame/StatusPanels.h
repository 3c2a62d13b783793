// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presenter/WindowServices.h"

#include <QStatusBar>

#include <array>

class QLabel;

// StatusBar: 19 pixels high, four panels of 110, 120 and 120 pixels and the
// rest (buffer size, selected cell, checksum, file name), and a hint shown
// while the pointer rests on it.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusPanels(QWidget *parent = nullptr);

    void setPanelText(StatusPanel panel, const QString &text);
    QString panelText(StatusPanel panel) const;

    // A passing message over the panels (what a find found), for a few
    // seconds; empty takes it away.
    void showPassingMessage(const QString &text);
    // What the bar says of the port (that the window waits for the box, why
    // the port cannot be used), beside the panels; empty says nothing.
    void showPortState(const QString &text);
    QString portState() const;

private:
    std::array<QLabel *, 4> m_panels{};
    QLabel *m_portState = nullptr;
};
