// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/language/QtTranslations.h"

#include "texts/WindowTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt's that its Chinese translation lacks: the kinds of entry the
// file dialogs list (Qt 6 moved them to a context the translation does not
// have yet). Their English is Qt's own source text.
constexpr WindowText kKindsOfEntry[] = {
    WindowText::QtKindFolder, WindowText::QtKindFileFolder, WindowText::QtKindFile,     WindowText::QtKindFileOf,
    WindowText::QtKindDrive,  WindowText::QtKindAlias,      WindowText::QtKindShortcut, WindowText::QtKindUnknown,
};

class MissingChinese : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        const QString english = QString::fromUtf8(source);
        for (WindowText kind : kKindsOfEntry) {
            if (Text(kind, Language::English) == english)
                return Text(kind, Language::Chinese);
        }
        return {};
    }
};

QTranslator *missingChinese()
{
    static auto *translator = new MissingChinese(QCoreApplication::instance());
    return translator;
}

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
        QCoreApplication::removeTranslator(missingChinese());
        if (chinese)
            QCoreApplication::removeTranslator(chinese);
        // Dates, sizes and the kinds of file in Qt's dialogs in English too,
        // as the system's country writes them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::system().territory()));
        return true;
    }
    // Dates, sizes and the kinds of file in Qt's dialogs in Chinese too.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCoreApplication::installTranslator(missingChinese());
    return chinese && QCoreApplication::installTranslator(chinese);
}
