/*
 * Puts into words why an input could not be opened or read, each time with a reason in brackets.
 * For a failed open it looks at the path again, first with stat() and then with a trial open(),
 * and the errno of the call that fails picks the words from a table. An empty result means that
 * both calls succeeded, so this second look found nothing to report.
 */
#include "cli/InputProblem.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString withReason(const char *what, int error)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

// What a failed stat() or open() of an input means, by its errno.
struct ErrnoWords {
    int error;
    const char *what;
};

constexpr ErrnoWords kProblems[] = {
    {ENOENT, "there is no such file"},
    {ENOTDIR, "a part of its path is not a folder"},
    {EACCES, "this user may not read it"},
    {EPERM, "this user may not read it"},
    {ELOOP, "it is a link that leads round in a circle"},
    {ENAMETOOLONG, "its name is too long"},
    {ENXIO, "the device behind it is not there"},
    {ENODEV, "the device behind it is not there"},
};

QString problemOf(int error)
{
    for (const ErrnoWords &words : kProblems) {
        if (words.error == error)
            return withReason(words.what, error);
    }
    // An errno without a row in the table still gets its system text, behind general words.
    return withReason("it cannot be opened", error);
}
} // namespace

QString inputOpenProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return problemOf(errno);
    // open() with O_RDONLY succeeds on a folder, so a folder has to be caught by its mode. No call
    // failed here, so EISDIR is given by hand to supply the reason.
    if (S_ISDIR(status.st_mode))
        return withReason("it is a folder, not a file", EISDIR);
    // Not blocking: a named pipe without a writer opens at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return problemOf(errno);
    ::close(fd);
    return {};
}

QString inputReadProblem(const QString &systemReason)
{
    return QStringLiteral("reading it failed (%1)").arg(systemReason);
}
