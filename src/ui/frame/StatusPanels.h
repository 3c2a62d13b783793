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

private:
    std::array<QLabel *, 4> m_panels{};
};
