#pragma once

#include <QByteArray>
#include <QString>

// The file that program and verify load, read whole before any box starts,
// so that every box of a gang loads the same bytes and the file is read
// once. "-" is standard input.
class InputFile {
public:
    // False with the reason when the file cannot be read whole.
    bool open(const QString &given, QString *error);

    QString path() const { return isStandardInput() ? QString() : m_given; } // empty: standard input
    QString name() const { return m_name; }                                   // for messages
    const QByteArray &bytes() const { return m_bytes; }
    bool isStandardInput() const { return m_given == QLatin1String("-"); }

private:
    QString m_given;
    QString m_name;
    QByteArray m_bytes;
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
