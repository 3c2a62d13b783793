#pragma once

#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <optional>

// The file that program and verify load, made ready before any box starts.
// "-" is standard input; it and any other pipe or device are read whole
// into a temporary file first, so that every box of a gang loads the same
// bytes and the size is known. A regular file is loaded where it is.
class InputFile {
public:
    // False with a reason when standard input (or the pipe) cannot be read.
    // A file that does not exist is not refused here: the loader says so.
    // `hex` forces Intel HEX (true) or raw binary (false) whatever the name
    // says: the file is then read through a copy whose name says it.
    bool open(const QString &given, QString *error, std::optional<bool> hex = std::nullopt);

    QString path() const { return m_path; }      // what the loaders read
    QString name() const { return m_name; }      // for messages
    qint64 size() const { return m_size; }       // bytes; -1 when unknown
    bool isStandardInput() const { return m_given == QLatin1String("-"); }

private:
    QString m_given;
    QString m_path;
    QString m_name;
    qint64 m_size = -1;
    std::unique_ptr<QTemporaryFile> m_copy;
};

// What a raw binary file's size means next to the chip's.
struct FileSizeVerdict {
    QString refusal; // not empty: the command does not run
    QString warning; // not empty: it runs, and the report says this
};

// A file larger than the chip is refused unless `allowLarger` (then its
// first chipBytes bytes are used); a smaller one leaves the rest of the
// image at 0xFF, which the warning says. `programs`: program (else verify).
FileSizeVerdict judgeFileSize(const QString &name, qint64 fileBytes, qint64 chipBytes, bool allowLarger,
                              bool programs);
