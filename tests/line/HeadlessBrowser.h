// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Debian's Chromium without a window, as a person's browser reads a page:
// the page's document as the browser built it (--dump-dom: the text it
// shows, markup it would run included), or a picture of it.
class HeadlessBrowser {
public:
    static constexpr const char *kProgram = "/usr/bin/chromium";

    // The browser asks for pages in `language` ("en", "zh-CN") first.
    explicit HeadlessBrowser(QString language = QStringLiteral("en")) : m_language(std::move(language)) {}

    // The document of `url` once loaded; empty when the browser failed,
    // with its standard error in `error`.
    QString dom(const QString &url, QString *error = nullptr) const
    {
        QByteArray out;
        if (!run({QStringLiteral("--dump-dom"), url}, &out, error))
            return {};
        return QString::fromUtf8(out);
    }

    // A PNG picture of `url` at `width` x `height` into `file`.
    bool screenshot(const QString &url, const QString &file, int width, int height, QString *error = nullptr) const
    {
        QByteArray out;
        return run({QStringLiteral("--screenshot=") + file, QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                    QStringLiteral("--hide-scrollbars"), url},
                   &out, error);
    }

private:
    bool run(const QStringList &arguments, QByteArray *out, QString *error) const
    {
        QTemporaryDir profile;
        QProcess browser;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), m_language);
        browser.setProcessEnvironment(environment);
        // No sandbox: the tests may run as root, where Chromium refuses one.
        browser.start(QString::fromLatin1(kProgram),
                      QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                  QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                                  QStringLiteral("--user-data-dir=") + profile.path(),
                                  QStringLiteral("--lang=") + m_language, QStringLiteral("--accept-lang=") + m_language}
                          + arguments);
        const bool ok = browser.waitForFinished(120000) && browser.exitStatus() == QProcess::NormalExit
                        && browser.exitCode() == 0;
        *out = browser.readAllStandardOutput();
        if (error)
            *error = QString::fromLocal8Bit(browser.readAllStandardError()).right(2000);
        if (browser.state() != QProcess::NotRunning) {
            browser.kill();
            browser.waitForFinished();
        }
        return ok;
    }

    QString m_language;
};
