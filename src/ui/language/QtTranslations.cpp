// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/language/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Loaded once, kept for the whole run, installed while the window speaks
// Chinese.
QTranslator *chineseTranslator()
{
    static QTranslator *translator = [] {
        auto *loaded = new QTranslator(QCoreApplication::instance());
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        const QString programFolder = QCoreApplication::applicationDirPath();
        const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                   programFolder + QStringLiteral("/translations"), programFolder};
        for (const QString &folder : folders) {
            if (loaded->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
                return loaded;
        }
        delete loaded;
        return static_cast<QTranslator *>(nullptr);
    }();
    return translator;
}

} // namespace

bool useQtTranslations(Language language)
{
    QTranslator *chinese = chineseTranslator();
    if (language == Language::English) {
        if (chinese)
            QCoreApplication::removeTranslator(chinese);
        return true;
    }
    return chinese && QCoreApplication::installTranslator(chinese);
}
