#include "boxes/InputProblem.h"

#include "cli/CliTexts.h"
#include "core/SystemError.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString withReason(CliText what, int error)
{
    return cliText(CliText::WithSystemReason).arg(cliText(what), systemErrorText(error));
}

// What a failed stat() or open() of an input means, by its errno.
struct ErrnoWords {
    int error;
    CliText what;
};

constexpr ErrnoWords kProblems[] = {
    {ENOENT, CliText::InputMissing},
    {ENOTDIR, CliText::InputPathNotFolder},
    {EACCES, CliText::InputNoPermission},
    {EPERM, CliText::InputNoPermission},
    {ELOOP, CliText::InputLinkCircle},
    {ENAMETOOLONG, CliText::InputNameTooLong},
    {ENXIO, CliText::InputNoDevice},
    {ENODEV, CliText::InputNoDevice},
};

QString problemOf(int error)
{
    for (const ErrnoWords &words : kProblems) {
        if (words.error == error)
            return withReason(words.what, error);
    }
    return withReason(CliText::InputCannotOpen, error);
}
} // namespace

QString inputOpenProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return problemOf(errno);
    if (S_ISDIR(status.st_mode))
        return withReason(CliText::InputIsFolder, EISDIR);
    // Not blocking: a named pipe without a writer opens at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return problemOf(errno);
    ::close(fd);
    return {};
}

QString inputReadProblem(const QString &systemReason)
{
    return cliText(CliText::WithSystemReason).arg(cliText(CliText::InputReadFailed), systemReason);
}
