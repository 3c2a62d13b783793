#include "ui/QtPrompts.h"

#include "core/Identity.h"

#include <QApplication>
#include <QCompleter>
#include <QPushButton>

namespace {

// The logic separates lines with a carriage return; Qt's labels break at
// line feeds.
QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The message boxes' buttons keep these texts in every language, while
// Qt's own dialogs around them may speak Chinese.
struct ButtonText {
    QMessageBox::StandardButton button;
    const char *text;
};
constexpr ButtonText kButtonTexts[] = {
    {QMessageBox::Ok, "OK"},
    {QMessageBox::Yes, "&Yes"},
    {QMessageBox::No, "&No"},
};

std::unique_ptr<QMessageBox> box(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                 QMessageBox::StandardButtons buttons)
{
    auto box = std::make_unique<QMessageBox>(icon, caption, displayText(text), buttons,
                                             QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    for (const ButtonText &entry : kButtonTexts) {
        if (QAbstractButton *button = box->button(entry.button))
            button->setText(QString::fromLatin1(entry.text));
    }
    return box;
}

// A closed file dialog keeps no completion: a popup whose folder was still
// being listed when the dialog closed would otherwise open on its own later,
// over the main window, and take the keyboard. The file name's line edit
// takes its completer back when it next gets the focus.
void dropCompletion(QFileDialog *dialog)
{
    for (QCompleter *completer : dialog->findChildren<QCompleter *>()) {
        completer->setWidget(nullptr);
        completer->setCompletionPrefix(QString());
    }
}

std::optional<QString> run(QFileDialog *dialog)
{
    if (!dialog || dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

} // namespace

QtPrompts::QtPrompts(QWidget *window)
    : m_openDialog(new QFileDialog(window)), m_saveDialog(new QFileDialog(window))
{
    m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
    m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is passed on; the loader reports it.
    m_openDialog->setFileMode(QFileDialog::AnyFile);
    m_openDialog->setNameFilters({QStringLiteral("BIN文件(*.bin)"), QStringLiteral("HEX文件(*.hex)"),
                                  QStringLiteral("TXT文件(*.txt)"), QStringLiteral("所有文件(*)")});

    m_saveDialog->setObjectName(QStringLiteral("SaveDialog"));
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setFileMode(QFileDialog::AnyFile);
    m_saveDialog->setNameFilters({QStringLiteral("BIN文件(*.bin)"), QStringLiteral("*.*")});
    m_saveDialog->setDefaultSuffix(QStringLiteral("Bin"));
    // Replacing an existing file is confirmed (Qt asks unless told not to).
    m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);

    for (QFileDialog *dialog : {m_openDialog.data(), m_saveDialog.data()}) {
        dialog->setSizeGripEnabled(true);
        dialog->selectNameFilter(dialog->nameFilters().constFirst());
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { dropCompletion(dialog); });
    }
}

QtPrompts::~QtPrompts()
{
    delete m_openDialog;
    delete m_saveDialog;
}

std::unique_ptr<QMessageBox> QtPrompts::messageBox(const QString &caption, const QString &text)
{
    return box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> QtPrompts::errorBox(const QString &text)
{
    return box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> QtPrompts::confirmBox(const QString &text)
{
    auto confirm = box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No);
    confirm->setDefaultButton(QMessageBox::Yes);
    confirm->setEscapeButton(QMessageBox::No);
    return confirm;
}

std::unique_ptr<QMessageBox> QtPrompts::applicationErrorBox(const QString &text)
{
    return box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok);
}

void QtPrompts::message(const QString &caption, const QString &text)
{
    messageBox(caption, text)->exec();
}

void QtPrompts::error(const QString &text)
{
    errorBox(text)->exec();
}

bool QtPrompts::confirm(const QString &text)
{
    return confirmBox(text)->exec() == QMessageBox::Yes;
}

void QtPrompts::applicationError(const QString &text)
{
    applicationErrorBox(text)->exec();
}

void QtPrompts::setFileDialogFolder(const QString &folder)
{
    for (QFileDialog *dialog : {m_openDialog.data(), m_saveDialog.data()}) {
        if (dialog)
            dialog->setDirectory(folder);
    }
}

std::optional<QString> QtPrompts::fileToOpen()
{
    return run(m_openDialog);
}

std::optional<QString> QtPrompts::fileToSave()
{
    return run(m_saveDialog);
}
