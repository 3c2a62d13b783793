// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/InputProblem.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What a failed stat() or open() of an input means, by its errno.
struct ErrnoKind {
    int error;
    InputProblem::Kind kind;
};

constexpr ErrnoKind kProblems[] = {
    {ENOENT, InputProblem::Missing},
    {ENOTDIR, InputProblem::PathNotFolder},
    {EACCES, InputProblem::NoPermission},
    {EPERM, InputProblem::NoPermission},
    {ELOOP, InputProblem::LinkCircle},
    {ENAMETOOLONG, InputProblem::NameTooLong},
    {ENXIO, InputProblem::NoDevice},
    {ENODEV, InputProblem::NoDevice},
};

InputProblem problemOf(int error)
{
    for (const ErrnoKind &row : kProblems) {
        if (row.error == error)
            return {row.kind, error};
    }
    return {InputProblem::CannotOpen, error};
}
} // namespace

InputProblem findInputProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return problemOf(errno);
    if (S_ISDIR(status.st_mode))
        return {InputProblem::IsFolder, EISDIR};
    // Not blocking: a named pipe without a writer opens at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return problemOf(errno);
    ::close(fd);
    return {};
}
