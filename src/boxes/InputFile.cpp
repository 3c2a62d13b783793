// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/InputFile.h"

#include "image/ImageLoader.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool InputFile::open(const QString &given, InputFault *fault)
{
    m_given = given;
    m_name = isStandardInput() ? QStringLiteral("standard input") : given;
    m_bytes.clear();
    m_source = std::make_unique<QFile>();
    if (isStandardInput()) {
        if (!m_source->open(stdin, QIODevice::ReadOnly)) {
            *fault = {InputFault::OpenFailed, {}, m_source->errorString()};
            return false;
        }
    } else {
        const InputProblem problem = findInputProblem(given);
        if (problem) {
            *fault = {InputFault::NotOpened, problem, {}};
            return false;
        }
        const QFileInfo info(given);
        m_fileSize = info.isFile() ? info.size() : -1;
        m_source->setFileName(given);
        if (!m_source->open(QIODevice::ReadOnly)) {
            *fault = {InputFault::OpenFailed, {}, m_source->errorString()};
            return false;
        }
    }
    // The first byte tells a HEX file from raw bytes.
    return readUpTo(0, fault);
}

bool InputFile::readUpTo(qint64 limit, InputFault *fault)
{
    m_limit = limit;
    QString reason;
    if (!readBytesUpTo(*m_source, &m_bytes, limit, &reason)) {
        *fault = {InputFault::ReadFailed, {}, reason};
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

QString FileSizeFit::warningKey() const
{
    switch (kind) {
    case LongerLeftOut: return QStringLiteral("file-longer");
    case StreamLeftOut: return QStringLiteral("input-longer");
    case Shorter: return QStringLiteral("file-shorter");
    case Fits:
    case TooLarge:
    case StreamTooLarge: break;
    }
    return {};
}

FileSizeFit fitFileSize(qint64 fileBytes, qint64 chipBytes, bool allowLarger, bool programs, bool holdsMore)
{
    const auto fit = [&](FileSizeFit::Kind kind) { return FileSizeFit{kind, fileBytes, chipBytes, programs}; };
    if (holdsMore)
        return fit(allowLarger ? FileSizeFit::StreamLeftOut : FileSizeFit::StreamTooLarge);
    if (fileBytes < 0 || fileBytes == chipBytes)
        return fit(FileSizeFit::Fits);
    if (fileBytes > chipBytes)
        return fit(allowLarger ? FileSizeFit::LongerLeftOut : FileSizeFit::TooLarge);
    return fit(FileSizeFit::Shorter);
}
