// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/MainWindowSize.h"

#include "core/ProgramSettings.h"
#include "ui/frame/WindowSize.h"

#include <QMainWindow>
#include <QMenuBar>

namespace {
// The client area below the menu bar at its default (and smallest) size.
constexpr QSize kClientSize(630, 405);
} // namespace

void MainWindowSize::fit()
{
    // The menu bar's height is known once its captions are set.
    const QSize defaultSize(kClientSize.width(), kClientSize.height() + m_window.menuBar()->sizeHint().height());
    const QSize largest = largestClientSize(&m_window);
    m_window.setMinimumSize(defaultSize.boundedTo(largest));
    if (!m_restored && !m_window.isMaximized())
        m_window.resize(defaultSize.boundedTo(largest));
}

void MainWindowSize::restore()
{
    const std::optional<StoredWindow> stored = readStoredWindow();
    if (!stored)
        return;
    m_restored = true;
    m_window.resize(sizeOnScreen(&m_window, stored->size, m_window.minimumSize()));
    if (stored->maximised)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
}

void MainWindowSize::store() const
{
    const bool maximised = m_window.isMaximized();
    storeWindow({maximised ? m_window.normalGeometry().size() : m_window.size(), maximised});
}
