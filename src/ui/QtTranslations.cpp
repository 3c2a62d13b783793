/*
 * Tries a fixed list of folders until one gives a Chinese qtbase translator that also installs.
 */
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtChineseTranslations(QCoreApplication &application)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               programFolder + QStringLiteral("/translations"), programFolder};
    // The application owns the translator, so it outlives this call, as an installed translator
    // must. One object serves each attempt.
    auto *translator = new QTranslator(&application);
    for (const QString &folder : folders) {
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator))
            return true;
    }
    delete translator;
    return false;
}
