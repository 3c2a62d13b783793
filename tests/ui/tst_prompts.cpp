// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/QtPrompts.h"
#include "texts/WindowTexts.h"
#include "ui/language/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

// The real message boxes and file dialogs, driven from inside their own
// event loops, with Qt's Chinese texts loaded as the program loads them.
class TestPrompts : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls this before it creates the application. Qt's own widget dialogs are needed
    // because the tests look up labels, buttons and models inside them, which a native dialog
    // doesn't offer as child widgets.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

private slots:
    // Qt Test runs this once before the first test, so the Chinese translations are in place for
    // all the tests below.
    void initTestCase();
    void boxes_data();
    void boxes();
    void answers_data();
    void answers();
    void boxesSpeakTheWindowsLanguage_data();
    void boxesSpeakTheWindowsLanguage();
    void eventsFlowWhileAMessageIsOpen();
    void fileDialogs();
    void fileDialogsSpeakChinese_data();
    void fileDialogsSpeakChinese();
    void fileDialogListsKindsInChinese();
};

namespace {

using Builder = std::unique_ptr<QMessageBox> (*)(const QString &);

// Returns the button texts sorted, because the order of the buttons in a box depends on the
// platform's layout. Expected lists must therefore be in sorted order too: "&Save" comes before
// "Cancel" since the ampersand sorts before letters.
QStringList buttonTexts(const QMessageBox &box)
{
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

// Lets a function pointer of this type be stored in a test data column and fetched again. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Builder)

void TestPrompts::initTestCase()
{
    QVERIFY(useQtTranslations(Language::Chinese));
}

void TestPrompts::boxes_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");

    // `messageBox` takes a caption as well as a text, so a lambda supplies the caption. It
    // captures nothing, which is what lets it convert to the plain function pointer `Builder`.
    QTest::newRow("message") << Builder([](const QString &text) { return QtPrompts::messageBox("信　息", text); })
                             << "信　息" << int(QMessageBox::NoIcon) << QStringList{"确定"};
    // This row ignores the text it is given and shows its own, so `boxes` leaves out the text
    // comparison for this caption.
    QTest::newRow("verify mismatch")
        << Builder([](const QString &) { return QtPrompts::messageBox("数据校验错误", "共有错误字节 5 个"); })
        << "数据校验错误" << int(QMessageBox::NoIcon) << QStringList{"确定"};
    QTest::newRow("error") << Builder(&QtPrompts::errorBox) << "错误" << int(QMessageBox::Critical)
                           << QStringList{"确定"};
    QTest::newRow("confirm") << Builder(&QtPrompts::confirmBox) << "确认" << int(QMessageBox::Question)
                             << QStringList{"否(&N)", "是(&Y)"};
    QTest::newRow("unsaved changes") << Builder(&QtPrompts::unsavedWorkBox) << "确认" << int(QMessageBox::Warning)
                                     << QStringList{"不保存(&D)", "保存(&S)", "取消"};
    QTest::newRow("recovery") << Builder(&QtPrompts::recoveryBox) << "确认" << int(QMessageBox::Question)
                              << QStringList{"否(&N)", "是(&Y)"};
    QTest::newRow("general error") << Builder(&QtPrompts::applicationErrorBox) << "Zazovod1.0"
                                   << int(QMessageBox::Critical) << QStringList{"确定"};
}

void TestPrompts::boxes()
{
    QFETCH(Builder, build);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);

    // Lines separated by carriage returns show as lines.
    const auto box = build(QStringLiteral("a.bin\r文件打开错误。\r请检查文件是否存在或损坏。"));
    QCOMPARE(box->windowTitle(), caption);
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(buttonTexts(*box), buttons);
    if (caption != QStringLiteral("数据校验错误"))
        QCOMPARE(box->text(), QStringLiteral("a.bin\n文件打开错误。\n请检查文件是否存在或损坏。"));

    // A close button only; and wide enough that a title bar shows the whole
    // caption in bold beside a window icon and three 20-pixel buttons with
    // their margins, as window managers lay it out.
    QVERIFY(box->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The box is shown before it is measured, since its layout settles the width only then.
    box->show();
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // The caption's width in bold plus 96 pixels: four squares of 20 for the icon and the buttons,
    // and 16 for margins.
    const int needed = QFontMetrics(titleFont).horizontalAdvance(caption) + 4 * 20 + 16;
    QVERIFY2(box->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(needed)));
    box->hide();
}

void TestPrompts::answers_data()
{
    QTest::addColumn<QString>("question"); // "open as binary" (confirm) or "unsaved work"
    QTest::addColumn<int>("key");          // pressed in the box; 0: the box closed
    QTest::addColumn<int>("answer");       // confirm's bool, or the UnsavedWork answer
    const QString binary = QStringLiteral("open as binary");
    const QString unsaved = QStringLiteral("unsaved work");
    // Enter must never say Yes by itself: the default button is the one that changes nothing, as
    // Cancel is for unsaved work.
    QTest::newRow("Enter takes the default No") << binary << int(Qt::Key_Return) << int(false);
    QTest::newRow("Y, the mark of &Yes, answers Yes") << binary << int(Qt::Key_Y) << int(true);
    QTest::newRow("Escape answers No") << binary << int(Qt::Key_Escape) << int(false);
    QTest::newRow("closing the box answers No") << binary << 0 << int(false);
    QTest::newRow("Enter takes the default Cancel") << unsaved << int(Qt::Key_Return) << int(UnsavedWork::Cancel);
    QTest::newRow("Escape cancels") << unsaved << int(Qt::Key_Escape) << int(UnsavedWork::Cancel);
    QTest::newRow("closing the box cancels") << unsaved << 0 << int(UnsavedWork::Cancel);
    QTest::newRow("S, the mark of Save") << unsaved << int(Qt::Key_S) << int(UnsavedWork::Save);
    QTest::newRow("D, the mark of Discard") << unsaved << int(Qt::Key_D) << int(UnsavedWork::Discard);
}

void TestPrompts::answers()
{
    QFETCH(QString, question);
    QFETCH(int, key);
    QFETCH(int, answer);
    // A single pair of columns serves both questions, so the bool and the enum answers are each
    // compared as int.
    QtPrompts prompts(nullptr);
    // The question below blocks in its own event loop, so the answer has to be queued first. The
    // timer fires once that loop runs, when the box is already the active modal widget.
    QTimer::singleShot(0, [key] {
        QWidget *box = QApplication::activeModalWidget();
        if (!qobject_cast<QMessageBox *>(box))
            return;
        // Key 0 stands for closing the box by its window, which must give the same answer as
        // Escape.
        if (key)
            QTest::keyClick(box, Qt::Key(key));
        else
            box->close();
    });
    if (question == u"open as binary")
        QCOMPARE(int(prompts.confirm(QStringLiteral("非Hex文件或文件损坏,以Bin格式打开？"))), answer);
    else
        QCOMPARE(int(prompts.askAboutUnsavedWork(Text(WindowText::UnsavedEdits))), answer);
}

void TestPrompts::boxesSpeakTheWindowsLanguage_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("message") << Builder([](const QString &text) { return QtPrompts::messageBox("Information", text); })
                             << "Information" << QStringList{"OK"};
    QTest::newRow("error") << Builder(&QtPrompts::errorBox) << "Error" << QStringList{"OK"};
    QTest::newRow("confirm") << Builder(&QtPrompts::confirmBox) << "Confirm" << QStringList{"&No", "&Yes"};
    QTest::newRow("unsaved changes") << Builder(&QtPrompts::unsavedWorkBox) << "Confirm"
                                     << QStringList{"&Discard", "&Save", "Cancel"};
}

void TestPrompts::boxesSpeakTheWindowsLanguage()
{
    // The English window: no Chinese left on the boxes, whatever Qt's
    // translations say.
    QFETCH(Builder, build);
    QFETCH(QString, caption);
    QFETCH(QStringList, buttons);
    // The language has to be switched before the box is built, as the caption and button texts are
    // checked on the finished box.
    setShownLanguage(Language::English);
    // The shown language is shared by the whole process, and a failed QCOMPARE returns at once.
    // The guard puts Chinese back on every way out, so that later tests still find the Chinese
    // texts they expect.
    const auto chinese = qScopeGuard([] { setShownLanguage(Language::Chinese); });
    const auto box = build(QStringLiteral("text"));
    QCOMPARE(box->windowTitle(), caption);
    QCOMPARE(buttonTexts(*box), buttons);
}

void TestPrompts::eventsFlowWhileAMessageIsOpen()
{
    QtPrompts prompts(nullptr);
    QWidget window;
    window.show();
    bool timerRanWhileOpen = false;
    bool modalForAll = false;
    // The outer timer runs inside the message's event loop and queues a second one. If the second
    // also runs before the box closes, events are still being delivered while the message is open.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Noted while the box is open and checked after `message` returns, when the box can no
        // longer be asked.
        modalForAll = box->windowModality() == Qt::ApplicationModal;
        // A second event, a timer as the watchdog is, arrives while the box is open.
        QTimer::singleShot(0, [&timerRanWhileOpen, box] {
            // `box` is captured by value because the outer lambda, whose local it is, has returned
            // by now. The flag is captured by reference and outlives both timers, since it belongs
            // to the test function.
            timerRanWhileOpen = QApplication::activeModalWidget() == box;
            // `message` returns only when the box is answered, so this click is what lets the test
            // go on.
            box->button(QMessageBox::Ok)->click();
        });
    });
    prompts.message(QStringLiteral("错误"), QStringLiteral("通讯错误！"));
    QVERIFY(modalForAll);
    QVERIFY(timerRanWhileOpen);
}

void TestPrompts::fileDialogs()
{
    QWidget window;
    QtPrompts prompts(&window);
    // The folder is given with a trailing slash, while the dialogs report their absolute path
    // without one.
    prompts.setFileDialogFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    QFileDialog *open = prompts.openDialog();
    QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(open->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(open->nameFilters(),
             (QStringList{"HEX 和 BIN 文件 (*.hex *.ihx *.bin)", "BIN文件(*.bin)", "HEX文件(*.hex)", "所有文件(*)"}));
    QCOMPARE(open->selectedNameFilter(), QStringLiteral("HEX 和 BIN 文件 (*.hex *.ihx *.bin)"));
    // An opened file's name is taken as typed: no suffix is added to it, unlike in the save
    // dialog.
    QCOMPARE(open->defaultSuffix(), QString());
    QCOMPARE(open->directory().absolutePath(), QCoreApplication::applicationDirPath());

    QFileDialog *save = prompts.saveDialog();
    QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(save->nameFilters(), (QStringList{"BIN文件(*.bin)", "HEX文件(*.hex)", "*.*"}));
    QCOMPARE(save->defaultSuffix(), QStringLiteral("Bin"));
    // Choosing HEX makes a bare name a .hex file, choosing BIN again a .Bin.
    save->selectNameFilter(QStringLiteral("HEX文件(*.hex)"));
    // Selecting a filter from code doesn't send the signal that a user's choice would, so the test
    // sends it by hand.
    emit save->filterSelected(QStringLiteral("HEX文件(*.hex)"));
    QCOMPARE(save->defaultSuffix(), QStringLiteral("hex"));
    // Only the signal is sent here, and the dialog's selected filter is still HEX. The suffix must
    // therefore follow the filter named in the signal, not the one the dialog has selected.
    emit save->filterSelected(QStringLiteral("BIN文件(*.bin)"));
    QCOMPARE(save->defaultSuffix(), QStringLiteral("Bin"));
    // Qt's question before overwriting an existing file must stay switched on.
    QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(save->directory().absolutePath(), QCoreApplication::applicationDirPath());

    // Cancelling gives no path.
    QTimer::singleShot(0, [open] { open->reject(); });
    QCOMPARE(prompts.fileToOpen(), std::optional<QString>());
}

void TestPrompts::fileDialogsSpeakChinese_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    // These lists are in code order, as the texts seen are sorted before the comparison. That puts
    // Cancel first for opening but second for saving.
    QTest::newRow("open") << false << "打开" << QStringList{"取消", "打开(&O)"};
    QTest::newRow("save") << true << "另存为" << QStringList{"保存(&S)", "取消"};
}

// Qt's own dialogs speak Chinese whatever the system's language, while the
// message boxes above keep their English captions and buttons.
void TestPrompts::fileDialogsSpeakChinese()
{
    QFETCH(bool, save);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);

    QWidget window;
    QtPrompts prompts(&window);
    QFileDialog *dialog = save ? prompts.saveDialog() : prompts.openDialog();
    QStringList seen;
    QStringList labels;
    QString seenTitle;
    // The texts are collected while the dialog is running and compared only after it has closed.
    // Rejecting it at the end is what makes the blocking call below return, with no path.
    QTimer::singleShot(0, [&] {
        seenTitle = dialog->windowTitle();
        // These are the object names Qt gives the labels in its own file dialog. The labels are
        // kept in this order and not sorted, so the expected list follows it.
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            labels << dialog->findChild<QLabel *>(QString::fromLatin1(name))->text();
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            seen << button->text();
        seen.sort();
        dialog->reject();
    });
    QCOMPARE(save ? prompts.fileToSave() : prompts.fileToOpen(), std::optional<QString>());
    QCOMPARE(seenTitle, title);
    QCOMPARE(labels, (QStringList{"查找范围：", "文件名称(&N)：", "文件类型："}));
    QCOMPARE(seen, buttons);
}

// The kinds of the entries the dialog lists ("Folder" in the Chinese
// window was Qt's English).
void TestPrompts::fileDialogListsKindsInChinese()
{
    QTemporaryDir folder;
    // The subfolder gives the listing one entry of a known kind.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QWidget window;
    QtPrompts prompts(&window);
    QFileDialog *dialog = prompts.openDialog();
    // The folder is set after the dialog has been fetched, so the setting has to reach a dialog
    // that already exists.
    prompts.setFileDialogFolder(folder.path());
    QString kind;
    QTimer::singleShot(0, [&] {
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        const QModelIndex sub = model->index(folder.filePath(QStringLiteral("sub")));
        // The file system model gathers its entries in the background, so the kind may be empty at
        // first. The wait keeps the event loop running until it arrives. Column 2 is the model's
        // type column, after name and size.
        QTRY_VERIFY(sub.isValid() && !model->data(sub.siblingAtColumn(2)).toString().isEmpty());
        kind = model->data(sub.siblingAtColumn(2)).toString();
        dialog->reject();
    });
    QCOMPARE(prompts.fileToOpen(), std::optional<QString>());
    QCOMPARE(kind, QStringLiteral("文件夹"));
}

// Creates a full QApplication, which the widgets need, after running `initMain`.
QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
