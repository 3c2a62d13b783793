#include "cli/InputFile.h"

#include "cli/CliTexts.h"

#include "image/FileFun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool InputFile::open(const QString &given, QString *error, std::optional<bool> hex)
{
    m_given = given;
    m_name = isStandardInput() ? QStringLiteral("standard input") : given;
    m_path = given;
    const QFileInfo info(given);
    if (!isStandardInput()) {
        if (!info.exists() || info.isDir())
            return true; // the loader's own message
        if (info.isFile() && (!hex || isHexFile(given) == *hex)) {
            m_size = info.size();
            return true;
        }
    }

    QFile source;
    bool opened = false;
    if (isStandardInput()) {
        opened = source.open(stdin, QIODevice::ReadOnly);
    } else {
        source.setFileName(given);
        opened = source.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        *error = QStringLiteral("cannot read %1: %2").arg(m_name, source.errorString());
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(m_name, source.errorString());
        return false;
    }
    // The loaders choose by the name: keep ".hex" for a pipe named so, or
    // give the copy the name of the format asked for.
    const bool asHex = hex.value_or(!isStandardInput() && isHexFile(given));
    const QString suffix = asHex ? QStringLiteral(".hex") : QStringLiteral(".bin");
    m_copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zazovod-cli-XXXXXX") + suffix);
    if (!m_copy->open() || m_copy->write(bytes) != bytes.size() || !m_copy->flush()) {
        *error = QStringLiteral("cannot keep %1 in a temporary file: %2").arg(m_name, m_copy->errorString());
        return false;
    }
    m_copy->close();
    m_path = m_copy->fileName();
    m_size = bytes.size();
    return true;
}

FileSizeVerdict judgeFileSize(const QString &name, qint64 fileBytes, qint64 chipBytes, bool allowLarger,
                              bool programs)
{
    if (fileBytes < 0 || fileBytes == chipBytes)
        return {};
    if (fileBytes > chipBytes) {
        if (!allowLarger)
            return {QStringLiteral("%1 holds %2 bytes, more than the chip's %3 (--allow-larger-file uses its "
                                   "first %3 bytes)")
                        .arg(name)
                        .arg(fileBytes)
                        .arg(chipBytes),
                    {}};
        return {{},
                cliText(CliText::FileLongerLeftOut)
                    .arg(fileBytes)
                    .arg(chipBytes)
                    .arg(fileBytes - 1)};
    }
    return {{},
            cliText(programs ? CliText::FileShorterProgrammedFF : CliText::FileShorterComparedFF)
                .arg(fileBytes)
                .arg(chipBytes)
                .arg(chipBytes - 1)};
}
