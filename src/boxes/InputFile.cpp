#include "boxes/InputFile.h"

#include "cli/CliTexts.h"
#include "boxes/InputProblem.h"
#include "cli/LoadRefusalText.h"
#include "image/ImageLoader.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool InputFile::open(const QString &given, QString *error)
{
    m_given = given;
    m_name = isStandardInput() ? QStringLiteral("standard input") : given;
    m_bytes.clear();
    m_source = std::make_unique<QFile>();
    if (isStandardInput()) {
        if (!m_source->open(stdin, QIODevice::ReadOnly)) {
            *error = unreadableText(m_name, QStringLiteral("it cannot be opened (%1)").arg(m_source->errorString()));
            return false;
        }
    } else {
        const QString problem = inputOpenProblem(given);
        if (!problem.isEmpty()) {
            *error = unreadableText(m_name, problem);
            return false;
        }
        const QFileInfo info(given);
        m_fileSize = info.isFile() ? info.size() : -1;
        m_source->setFileName(given);
        if (!m_source->open(QIODevice::ReadOnly)) {
            *error = unreadableText(m_name, QStringLiteral("it cannot be opened (%1)").arg(m_source->errorString()));
            return false;
        }
    }
    // The first byte tells a HEX file from raw bytes.
    return readUpTo(0, error);
}

bool InputFile::readUpTo(qint64 limit, QString *error)
{
    m_limit = limit;
    QString reason;
    if (!readBytesUpTo(*m_source, &m_bytes, limit, &reason)) {
        *error = unreadableText(m_name, inputReadProblem(reason));
        return false;
    }
    return true;
}

qint64 InputFile::size() const
{
    if (m_fileSize >= 0)
        return m_fileSize;
    return holdsMore() ? -1 : m_bytes.size();
}

FileSizeVerdict judgeFileSize(const QString &name, qint64 fileBytes, qint64 chipBytes, bool allowLarger,
                              bool programs, bool holdsMore)
{
    if (holdsMore) {
        if (!allowLarger)
            return {cliText(CliText::InputTooLarge).arg(name).arg(chipBytes), {}};
        return {{}, {QStringLiteral("input-longer"), cliText(CliText::InputLongerLeftOut).arg(chipBytes)}};
    }
    if (fileBytes < 0 || fileBytes == chipBytes)
        return {};
    if (fileBytes > chipBytes) {
        if (!allowLarger)
            return {cliText(CliText::FileTooLarge).arg(name).arg(fileBytes).arg(chipBytes), {}};
        return {{},
                {QStringLiteral("file-longer"),
                 cliText(CliText::FileLongerLeftOut).arg(fileBytes).arg(chipBytes).arg(fileBytes - 1)}};
    }
    return {{},
            {QStringLiteral("file-shorter"),
             cliText(programs ? CliText::FileShorterProgrammedFF : CliText::FileShorterComparedFF)
                 .arg(fileBytes)
                 .arg(chipBytes)
                 .arg(chipBytes - 1)}};
}
