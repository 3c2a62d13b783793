// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliPrint.h"

#include <unistd.h>

void printText(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    // Standard output to a file or pipe is buffered in blocks, so without the flush, text on the
    // two streams could come out of order.
    std::fflush(to);
}

void printNote(std::FILE *err, const QString &message)
{
    printText(err, QStringLiteral("zazovod-cli: %1\n").arg(message));
}

bool showsColour(std::FILE *to)
{
    return ::isatty(::fileno(to)) == 1 && qEnvironmentVariableIsEmpty("NO_COLOR")
           && qEnvironmentVariable("TERM") != QLatin1String("dumb");
}
