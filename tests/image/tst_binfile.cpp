// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFixture.h"

#include "chips/ChipCatalogue.h"
#include "image/ImageLoader.h"
#include "texts/WindowTexts.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

// Ways a save can fail.
enum class SaveFailure { NoFolder, ReadOnlyFolder, FileSizeLimit };
// Lets a test table hold the enum in a column and QFETCH read it back.
Q_DECLARE_METATYPE(SaveFailure)

class TestBinFile : public QObject {
    Q_OBJECT
private slots:
    // QTest finds the tests through the private slots: a slot ending in _data fills the table, and
    // its partner runs once for each row. The two names must match. commands() has no table and
    // runs once.
    void dispatchByExtension_data();
    void dispatchByExtension();
    void load_data();
    void load();
    void longerFileAsks_data();
    void longerFileAsks();
    void openError_data();
    void openError();
    void fileClosedBeforeTheErrorBox_data();
    void fileClosedBeforeTheErrorBox();
    void saveThenLoad_data();
    void saveThenLoad();
    void failedSaveKeepsEarlierFile_data();
    void failedSaveKeepsEarlierFile();
    void saveErrorEndsInOneFullStop_data();
    void saveErrorEndsInOneFullStop();
    void commands();
};

namespace {

// The first part of `image` as bytes.
QByteArray head(const Image &image, int size)
{
    // Copies the bytes, so the result may outlive the image. The explicit size keeps zero bytes
    // from ending it early; nothing checks it, so it must not exceed the image.
    return QByteArray(reinterpret_cast<const char *>(image.data()), size);
}

// How many descriptors of this process are open on `path`.
int openDescriptors(const QString &path)
{
    // The links in /proc name the resolved file, so the path is resolved too before the two are
    // compared.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // System is needed for entries that lead to pipes, sockets or devices; Files alone would leave
    // them out.
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // Counts descriptors, not files: a file opened twice counts as 2.
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            ++count;
    }
    return count;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file, so callers
    // compare with content that is not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs as an unprivileged user while it lives, when the test runs as root
// (root writes into any folder).
struct UnprivilegedUser {
    // Only the effective user changes. The real user stays root, which is what lets the destructor
    // switch back. When the test does not start as root, this stays false and there is nothing to
    // undo.
    const bool switched = geteuid() == 0 && seteuid(65534) == 0;
    ~UnprivilegedUser()
    {
        // Going on without root would run the later tests with the wrong rights, so the process
        // ends here.
        if (switched && seteuid(0) != 0)
            qFatal("cannot return to root");
    }
};

// Lets no file of this process grow beyond `bytes` while it lives; a write
// past that fails instead of raising SIGXFSZ.
struct FileSizeLimit {
    rlimit old{};
    // Member initialisers run before the constructor body, so the signal is already ignored when
    // the limit drops. Its default action would end the test process.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        // Lowers only the soft limit. The hard one stays, so the destructor may raise the soft one
        // again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so at no moment is a low limit paired with the
        // old handler.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};

} // namespace

void TestBinFile::dispatchByExtension_data()
{
    // A file of well-formed HEX records is HEX whatever its name, but for a
    // .bin name, which is binary whatever it holds.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asHex");
    QTest::newRow(".hex") << "a.hex" << true;
    QTest::newRow(".HEX") << "a.HEX" << true;
    QTest::newRow(".Hex") << "a.Hex" << true;
    QTest::newRow(".ihx") << "a.ihx" << true;
    QTest::newRow(".ihex") << "a.ihex" << true;
    QTest::newRow(".eep") << "a.eep" << true;
    QTest::newRow(".bin.hex") << "a.bin.hex" << true;
    // Only the file's own name counts: the .bin of the folder must not make this binary.
    QTest::newRow("dotted folder, .hex file") << "d.bin/a.hex" << true;
    QTest::newRow(".bin") << "a.bin" << false;
    QTest::newRow(".BIN") << "a.BIN" << false;
    QTest::newRow(".txt") << "a.txt" << true;
    QTest::newRow(".dat") << "a.dat" << true;
    QTest::newRow(".hex.bin") << "a.hex.bin" << false;
    QTest::newRow(".hexx") << "a.hexx" << true;
    QTest::newRow("no extension") << "data" << true;
    // On Linux a backslash or a colon is an ordinary character of a file name, so neither this
    // name nor the next ends in .hex. Both still load as HEX because of their content.
    QTest::newRow("backslash after the dot") << "C:\\a.hex\\data" << true;
    QTest::newRow("colon after the dot") << "a.hex:data" << true;
    QTest::newRow("folder named .hex") << "a.hex/data" << true;
    QTest::newRow("folder named .bin") << "a.bin/data" << true;
}

// The same file means two different images to the two loaders, so the
// image tells which one ran.
void TestBinFile::dispatchByExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, asHex);
    // One data record putting 55 at address 0, then the end record. The HEX loader stores the
    // single byte 0x55; the binary loader stores all 28 characters, which fit the 128-byte chip,
    // so no question about length comes up.
    const QByteArray content = ":0100000055AA\r\n:00000001FF\r\n";
    FileFixture f(128);
    const QString path = f.write(name, content);
    f.files.openFile(path);
    QCOMPARE(f.windows.log, loadedLog(path));
    QVERIFY(f.image->BinCode == (asHex ? filledImage(0, "\x55") : filledImage(0, content)));
}

void TestBinFile::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("bufferSize");
    // left() takes from the pattern and right(5) takes exactly the special bytes. The length 5 is
    // given because the literal holds a zero byte.
    const QByteArray every = head(filePattern(3), 300) + QByteArray("\r\n\x1A\x00\xFF", 5);
    QTest::newRow("256 bytes, 256-byte chip") << every.left(256) << 256;
    QTest::newRow("100 bytes, 256-byte chip") << every.left(100) << 256;
    QTest::newRow("empty, 256-byte chip") << QByteArray() << 256;
    QTest::newRow("CR LF 0x1A 0x00 0xFF kept") << every.right(5) << 256;
    QTest::newRow("12 bytes, 12-byte chip") << every.left(12) << 12;
    QTest::newRow("64 KiB, 64 KiB chip") << head(filePattern(4), kImageSize) << kImageSize;
}

void TestBinFile::load()
{
    QFETCH(QByteArray, content);
    QFETCH(int, bufferSize);
    FileFixture f(bufferSize);
    const QString path = f.write("data.bin", content);
    QElapsedTimer timer;
    timer.start();
    f.files.loadBinaryFile(path);
    // Only the full-size row reports its time; no limit is set on it.
    if (content.size() == kImageSize)
        qInfo("64 KiB binary image loaded in %lld ms", qlonglong(timer.elapsed()));
    QCOMPARE(f.windows.log, loadedLog(path));
    // A file shorter than the chip must leave nothing of the former image behind it: the rest has
    // to be the fill of filledImage().
    QVERIFY(f.image->BinCode == filledImage(0, content.left(bufferSize)));
    QVERIFY(f.image->ShadowCode == f.before);
}

// A file longer than the chip is cut only when the user says Yes to the
// question that says how much would be dropped and which chip holds it all.
void TestBinFile::longerFileAsks_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QByteArray>("chip");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("yes");
    const QString smallest = QStringLiteral("能装下此文件的本系列最小芯片：");
    QTest::newRow("300 bytes, 24C02, No") << 300 << QByteArray("A24C02") << 256 << smallest + "24C04---512" << false;
    QTest::newRow("300 bytes, 24C02, Yes") << 300 << QByteArray("A24C02") << 256 << smallest + "24C04---512" << true;
    QTest::newRow("20 bytes, 93C06 x8, Yes") << 20 << QByteArray("B93C06A") << 12 << smallest + "93C46---128x8" << true;
    // Same size as the row above but the x16 part, so the question must name the chip of the x16
    // organisation and not the x8 one.
    QTest::newRow("20 bytes, 93C06 x16: its own part") << 20 << QByteArray("B93C06B") << 12 << smallest + "93C46---64X16" << false;
    // 40000 bytes exceed the 32768 of this chip, and the question must say that no chip of the
    // series holds them.
    QTest::newRow("40 KiB, 25256: none") << 40000 << QByteArray("C25256") << 32768 << QStringLiteral("本系列没有能装下此文件的芯片") << false;
}

void TestBinFile::longerFileAsks()
{
    QFETCH(int, fileSize);
    QFETCH(QByteArray, chip);
    QFETCH(int, bufferSize);
    QFETCH(QString, holder);
    QFETCH(bool, yes);
    FileFixture f(bufferSize);
    f.chip.row = findChip(chip.constData());
    // Stops the row if the catalogue has no chip of that name; the question could not be checked
    // without one.
    QVERIFY(f.chip.row);
    const QByteArray content = head(filePattern(3), fileSize);
    const QString path = f.write("data.bin", content);
    f.windows.answers = {yes};
    f.files.loadBinaryFile(path);

    // For 300 bytes on the 256-byte chip the text gives 300, 256 and 300 - 256 = 44 bytes dropped.
    const QString question = QStringLiteral("ask %1\r文件有 %2 字节，当前芯片只有 %3 字节：打开将丢弃文件最后的 %4 字节。仍然打开？\r%5")
                                 .arg(path).arg(fileSize).arg(bufferSize).arg(fileSize - bufferSize).arg(holder);
    if (yes) {
        QCOMPARE(f.windows.log, QStringList{question} + loadedLog(path));
        QVERIFY(f.image->BinCode == filledImage(0, content.left(bufferSize)));
    } else {
        // A No still ends in a redraw, though the image stays as it was.
        QCOMPARE(f.windows.log, (QStringList{question, "redraw"}));
        QVERIFY(f.image->BinCode == f.before);
    }
}

void TestBinFile::openError_data()
{
    QTest::addColumn<QString>("name");
    // An empty kind means that nothing is created at the path.
    QTest::addColumn<QString>("kind"); // what the path is instead of a file
    QTest::newRow("missing .hex") << "missing.hex" << QString();
    QTest::newRow("missing .bin") << "missing.bin" << QString();
    // Refused by their kind before anything reads them.
    QTest::newRow("folder .hex") << "folder.hex" << "folder";
    QTest::newRow("folder .bin") << "folder.bin" << "folder";
    // A pipe nobody writes to would block the read for good.
    QTest::newRow("named pipe .hex") << "pipe.hex" << "pipe";
    QTest::newRow("named pipe .bin") << "pipe.bin" << "pipe";
}

void TestBinFile::openError()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    FileFixture f(128);
    // Taken before the load because the two cases differ: a missing file fails after the backup,
    // so the shadow holds the former image, while a folder or pipe is refused earlier and the
    // shadow keeps this value.
    const Image shadowBefore = f.image->ShadowCode;
    const QString path = f.dir.filePath(name);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    // The pipe has no writer, so if the check of its kind were lost, openFile() below would hang
    // instead of failing.
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    f.files.openFile(path);
    if (kind.isEmpty()) {
        QCOMPARE(f.windows.log, openErrorLog(path));
    } else {
        const WindowText named = kind == QLatin1String("folder") ? WindowText::KindFolder : WindowText::KindNamedPipe;
        QCOMPARE(f.windows.log, QStringList{"error " + path + "\r" + Text(WindowText::NotRegularFile).arg(Text(named))});
    }
    QVERIFY(f.image->BinCode == f.before);
    // A refused path never got as far as the backup.
    QVERIFY(f.image->ShadowCode == (kind.isEmpty() ? f.before : shadowBefore));
}

using Loader = void (FileCommands::*)(const QString &);
// The alias lets one test body run both loaders, with the member function itself as table data.
Q_DECLARE_METATYPE(Loader)

void TestBinFile::fileClosedBeforeTheErrorBox_data()
{
    QTest::addColumn<Loader>("load");
    QTest::newRow("binary loader") << Loader(&FileCommands::loadBinaryFile);
    QTest::newRow("HEX loader") << Loader(&FileCommands::loadHexFile);
}

// A file that opens but cannot be read: this process's own memory file
// fails to read at its start. The file is closed by the time the error box
// shows, so that the user can fix or replace it meanwhile.
void TestBinFile::fileClosedBeforeTheErrorBox()
{
    QFETCH(Loader, load);
    const QString path = QStringLiteral("/proc/%1/mem").arg(getpid());
    QFile probe(path);
    // Checks what the test rests on: the path opens, yet the first read returns -1. Otherwise the
    // loaders would fail for another reason, or not at all.
    QVERIFY(probe.open(QIODevice::ReadOnly));
    char byte = 0;
    QCOMPARE(probe.read(&byte, 1), qint64(-1));
    // The probe is itself a descriptor on this path; left open, it would be counted below and give
    // 1 instead of 0.
    probe.close();

    FileFixture f(128);
    // Stays -1 if no error box shows, so that a missing box is not taken for a closed file.
    int openWhileBoxShown = -1;
    // Runs inside the loader call, while the box is up. Counting after the call would prove
    // nothing, since the file would be closed by then anyway.
    f.windows.onError = [&](const QString &) { openWhileBoxShown = openDescriptors(path); };
    (f.files.*load)(path);
    QCOMPARE(f.windows.log, openErrorLog(path));
    QCOMPARE(openWhileBoxShown, 0);
    QVERIFY(f.image->BinCode == f.before);
}

void TestBinFile::saveThenLoad_data()
{
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QByteArray>("earlier"); // a file of that name before the save, if any
    QTest::newRow("12-byte chip") << 12 << QByteArray();
    // The earlier file is 1000 bytes and the chip 256: a save that did not cut the old content
    // would leave 744 bytes of it at the end.
    QTest::newRow("256-byte chip over a longer file") << 256 << QByteArray(1000, 'x');
    QTest::newRow("64 KiB chip") << kImageSize << QByteArray();
}

void TestBinFile::saveThenLoad()
{
    QFETCH(int, bufferSize);
    QFETCH(QByteArray, earlier);
    FileFixture f(bufferSize);
    const QString path = f.dir.filePath("saved.bin");
    // A null array means no earlier file; an empty but non-null one would still be written.
    if (!earlier.isNull())
        f.write("saved.bin", earlier);

    f.files.saveFile(path);
    QVERIFY(f.windows.log.isEmpty());
    QCOMPARE(readAll(path), head(f.before, bufferSize));
    QVERIFY(f.image->BinCode == f.before);
    // The saved file must be alone in the folder, with no temporary file left beside it.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"saved.bin"});

    // Replaces the image by another pattern, so that the comparison below passes only if the load
    // really brings the bytes back.
    f.image->BinCode = filePattern(9);
    f.files.openFile(path);
    QVERIFY(f.image->BinCode == filledImage(0, head(f.before, bufferSize)));
}

void TestBinFile::failedSaveKeepsEarlierFile_data()
{
    QTest::addColumn<SaveFailure>("failure");
    QTest::newRow("folder does not exist") << SaveFailure::NoFolder;
    QTest::newRow("folder not writable") << SaveFailure::ReadOnlyFolder;
    QTest::newRow("file size limit") << SaveFailure::FileSizeLimit;
}

void TestBinFile::failedSaveKeepsEarlierFile()
{
    QFETCH(SaveFailure, failure);
    FileFixture f(kImageSize);
    const QByteArray earlier = "an earlier file of that name";
    QString folder = f.dir.filePath("out");
    QString path = folder + "/saved.bin";
    f.write("out/saved.bin", earlier);
    // Lets other users pass through the outer folder. Without this the switched user could not
    // reach the path, and the save would fail for that reason instead of the one under test.
    QVERIFY(QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadOther | QFile::ExeOther));

    // Declared outside the block to outlive the guards. It stays empty if saveFile() throws
    // nothing, and the check on its size then fails.
    QString description;
    {
        // The guards live only in this block: root and the old size limit are back before the
        // clean-up and the checks, also when a QVERIFY returns early.
        std::optional<UnprivilegedUser> user;
        std::optional<FileSizeLimit> limit;
        switch (failure) {
        case SaveFailure::NoFolder:
            folder = f.dir.filePath("none");
            path = folder + "/saved.bin";
            break;
        case SaveFailure::ReadOnlyFolder:
            // The file itself is writable by all, so only the folder's missing write right stands
            // in the way. A save that wrote straight into the old file would succeed and be
            // caught.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
            // Comes after the permissions are set, since the unprivileged user could not change
            // them on root's files.
            user.emplace();
            break;
        case SaveFailure::FileSizeLimit:
            // Far below the 64 KiB image, so the save fails while writing, not when opening.
            limit.emplace(1000);
            break;
        }
        try {
            f.files.saveFile(path);
        } catch (const SaveError &error) {
            description = error.description();
            QCOMPARE(QString::fromStdString(error.what()), description);
        }
    }
    // Gives the write right back so that the folder's content can be deleted, and does so before
    // the checks, which leave the function when they fail.
    QFile::setPermissions(f.dir.filePath("out"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    qInfo("reported: %s", qPrintable(description));
    QVERIFY2(description.size() > 1 && description.endsWith(u'.'), qPrintable(description));
    // Spelled out anew because path points into the folder "none" in the NoFolder case.
    QCOMPARE(readAll(f.dir.filePath("out/saved.bin")), earlier);
    QCOMPARE(QDir(f.dir.filePath("out")).entryList(QDir::Files), QStringList{"saved.bin"});
    // A save must not create the folder it misses.
    QVERIFY(!QFileInfo::exists(f.dir.filePath("none")));
    // saveFile() reports failure by the exception alone and shows no window itself.
    QVERIFY(f.windows.log.isEmpty());
    QVERIFY(f.image->BinCode == f.before);
}

void TestBinFile::saveErrorEndsInOneFullStop_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shown");
    QTest::newRow("without a stop") << "No space left on device" << "No space left on device.";
    QTest::newRow("ending in .") << "Permission denied." << "Permission denied.";
    QTest::newRow("ending in 。") << "权限不够。" << "权限不够。";
    // Only a full stop, Western or Chinese, counts as an ending; after any other mark, as this
    // colon, a stop is added.
    QTest::newRow("ending in ：") << "无法写入：" << "无法写入：.";
}

void TestBinFile::saveErrorEndsInOneFullStop()
{
    QFETCH(QString, description);
    QFETCH(QString, shown);
    const SaveError error(description);
    QCOMPARE(error.description(), shown);
    QCOMPARE(QString::fromStdString(error.what()), shown);
}

// The menu commands go through the file dialogs; a cancelled dialog does
// nothing.
void TestBinFile::commands()
{
    FileFixture f(128);
    f.files.openChosenFile();
    f.files.saveToChosenFile();
    QCOMPARE(f.windows.log, QStringList({"choose-open", "choose-save"}));
    QVERIFY(f.image->BinCode == f.before);
    // A cancelled save must not leave even an empty file.
    QVERIFY(QDir(f.dir.path()).isEmpty());

    // A name ending in .hex or .ihx, in any case, is saved as Intel HEX
    // and loads back as the same image; any other name as raw bytes.
    for (const QString name : {"saved.hex", "SAVED.IHX", "saved.Bin", "saved.hex.bin"}) {
        f.windows.log.clear();
        f.windows.fileToSave = f.dir.filePath(name);
        f.files.saveToChosenFile();
        const QByteArray saved = readAll(*f.windows.fileToSave);
        // Enough for the four names here: "saved.hex.bin" ends in bin and is raw despite its inner
        // .hex.
        const bool hex = !name.endsWith("bin", Qt::CaseInsensitive);
        // For the raw names this relies on the fixture's image not starting with a colon.
        QCOMPARE(saved.startsWith(':'), hex);
        if (!hex)
            QCOMPARE(saved, head(f.before, 128));
        // Loads the bytes straight from memory, without the file commands, so the check does not
        // depend on the file's name.
        const LoadResult back = loadImage(saved, std::nullopt, 128);
        QVERIFY2(std::holds_alternative<LoadedImage>(back), qPrintable(name));
        // Compares the 128 bytes of the chip only; the rest of the image was never saved.
        QVERIFY(std::equal(f.before.begin(), f.before.begin() + 128, std::get<LoadedImage>(back).bytes->begin()));
    }
}

// Runs without a GUI application, so no display is needed; the fixture's windows only log what
// would be shown.
QTEST_GUILESS_MAIN(TestBinFile)
#include "tst_binfile.moc"
