// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/QtPrompts.h"

#include "texts/WindowTexts.h"
#include "core/Identity.h"

#include "ui/frame/WindowFrame.h"

#include <QApplication>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <initializer_list>

namespace {

// The logic separates lines with a carriage return; Qt's labels break at
// line feeds.
QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The message boxes' buttons in the window's language, whether or not Qt's
// own translations are installed.
struct ButtonText {
    QMessageBox::StandardButton button;
    WindowText text;
};
constexpr ButtonText kButtonTexts[] = {
    {QMessageBox::Ok, WindowText::BoxOk},           {QMessageBox::Yes, WindowText::BoxYes},
    {QMessageBox::No, WindowText::BoxNo},           {QMessageBox::Save, WindowText::BoxSave},
    {QMessageBox::Discard, WindowText::BoxDiscard}, {QMessageBox::Cancel, WindowText::BoxCancel},
};

// Room in a title bar besides the caption: the window's icon, the close
// button and the margins around them.
constexpr int kTitleBarAllowance = 110;

// The box's client area is at least as wide as its caption needs in a
// title bar, whose font is commonly bold and no smaller than the window's.
int widthForCaption(const QString &caption)
{
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarAllowance;
}

std::unique_ptr<QMessageBox> box(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                 QMessageBox::StandardButtons buttons)
{
    // Over the window the user works in: the open dialog, else the active
    // window, else the program's main window.
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    if (!over) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->inherits("QMainWindow"))
                over = window;
        }
    }
    auto box = std::make_unique<QMessageBox>(icon, caption, displayText(text), buttons, over);
    // A close button only: no minimise, no maximise.
    box->setWindowFlags(fixedDialogFlags(true));
    keepFromMinimising(box.get());
    box->setTextFormat(Qt::PlainText);
    // QMessageBox sizes itself to its text; a spacer across the bottom row
    // keeps it wide enough for the caption as well.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        grid->addItem(new QSpacerItem(widthForCaption(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    for (const ButtonText &entry : kButtonTexts) {
        if (QAbstractButton *button = box->button(entry.button))
            button->setText(Text(entry.text));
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

// The kinds of file a dialog offers, in the shown language; the kind chosen
// stays chosen when the language changes. `last` is a kind of no language.
void setNameFilters(QFileDialog *dialog, std::initializer_list<WindowText> kinds, const QString &last = {})
{
    const int chosen = std::max<int>(0, dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
    QStringList filters;
    for (WindowText kind : kinds)
        filters << Text(kind);
    if (!last.isEmpty())
        filters << last;
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.value(chosen, filters.constFirst()));
}

// HEX and BIN together first, then each alone, then every file; no kind
// that would be loaded as something else than its filter says.
void offerKindsToOpen(QFileDialog *dialog)
{
    setNameFilters(dialog,
                   {WindowText::FilterHexAndBin, WindowText::FilterBin, WindowText::FilterHex, WindowText::FilterAll});
}

void offerKindsToSave(QFileDialog *dialog)
{
    setNameFilters(dialog, {WindowText::FilterBin, WindowText::FilterHex}, QStringLiteral("*.*"));
}

std::optional<QString> run(QFileDialog *dialog)
{
    if (!dialog || dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

// The folder of a file chosen: where both dialogs start next.
QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

} // namespace

QtPrompts::QtPrompts(QWidget *window)
    : m_openDialog(new QFileDialog(window)), m_saveDialog(new QFileDialog(window))
{
    m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
    m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is passed on; the loader reports it.
    m_openDialog->setFileMode(QFileDialog::AnyFile);
    offerKindsToOpen(m_openDialog);

    m_saveDialog->setObjectName(QStringLiteral("SaveDialog"));
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setFileMode(QFileDialog::AnyFile);
    // HEX beside BIN: a name ending in .hex is saved as Intel HEX.
    offerKindsToSave(m_saveDialog);
    m_saveDialog->setDefaultSuffix(QStringLiteral("Bin"));
    // A name typed without an extension takes the one of the kind chosen.
    QObject::connect(m_saveDialog, &QFileDialog::filterSelected, m_saveDialog, [dialog = m_saveDialog](const QString &filter) {
        dialog->setDefaultSuffix(filter.contains(QStringLiteral("*.hex")) ? QStringLiteral("hex") : QStringLiteral("Bin"));
    });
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
    return box(QMessageBox::Critical, Text(WindowText::BoxError), text, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> QtPrompts::confirmBox(const QString &text)
{
    auto confirm = box(QMessageBox::Question, Text(WindowText::BoxConfirm), text, QMessageBox::Yes | QMessageBox::No);
    // No is the default: a question comes before the image takes what may
    // be wrong data, and an Enter by habit must not say Yes to it.
    confirm->setDefaultButton(QMessageBox::No);
    confirm->setEscapeButton(QMessageBox::No);
    return confirm;
}

std::unique_ptr<QMessageBox> QtPrompts::unsavedWorkBox(const QString &text)
{
    auto question = box(QMessageBox::Warning, Text(WindowText::BoxConfirm), text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Nothing goes on a habitual Enter or Escape.
    question->setDefaultButton(QMessageBox::Cancel);
    question->setEscapeButton(QMessageBox::Cancel);
    return question;
}

std::unique_ptr<QMessageBox> QtPrompts::recoveryBox(const QString &text)
{
    auto offer = box(QMessageBox::Question, Text(WindowText::BoxConfirm), text, QMessageBox::Yes | QMessageBox::No);
    // Putting the changes back loses nothing: the buffer is blank at start.
    offer->setDefaultButton(QMessageBox::Yes);
    offer->setEscapeButton(QMessageBox::No);
    return offer;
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

UnsavedWork QtPrompts::askAboutUnsavedWork(const QString &text)
{
    switch (unsavedWorkBox(text)->exec()) {
    case QMessageBox::Save: return UnsavedWork::Save;
    case QMessageBox::Discard: return UnsavedWork::Discard;
    default: return UnsavedWork::Cancel;
    }
}

bool QtPrompts::offerRecovery(const QString &text)
{
    return recoveryBox(text)->exec() == QMessageBox::Yes;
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
    if (m_openDialog)
        offerKindsToOpen(m_openDialog);
    const std::optional<QString> chosen = run(m_openDialog);
    if (chosen)
        setFileDialogFolder(folderOf(*chosen));
    return chosen;
}

std::optional<QString> QtPrompts::fileToSave()
{
    if (m_saveDialog)
        offerKindsToSave(m_saveDialog);
    const std::optional<QString> chosen = run(m_saveDialog);
    if (chosen)
        setFileDialogFolder(folderOf(*chosen));
    return chosen;
}
