// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/RequestLog.h"

#include "link/Protocol.h"

#include <array>

namespace {
// Turns a request into one log line by looking up its first byte in a small table of names and
// adding all its bytes in hexadecimal.
struct CommandName {
    std::uint8_t code;
    const char *name;
};

constexpr std::array<CommandName, 6> kCommands{{
    {Request::BlockRead, "block-read"},
    {Request::PageWriteStart, "page-write"},
    {Request::PageData, "data"},
    {Request::Erase, "erase"},
    {Request::RegisterRead, "register-read"},
    {Request::RegisterWrite, "register-write"},
}};

QByteArray commandName(const std::vector<std::uint8_t> &request)
{
    // Must come before front(), which is undefined on an empty vector.
    if (request.empty())
        return QByteArrayLiteral("empty");
    for (const CommandName &command : kCommands) {
        if (command.code == request.front())
            return command.name;
    }
    // Padded to two digits, so that an unlisted code 10 reads "0a", the same form as in the byte
    // list that follows.
    return QByteArray::number(request.front(), 16).rightJustified(2, '0');
}
} // namespace

QByteArray requestLogLine(const std::vector<std::uint8_t> &request)
{
    const QByteArray bytes(reinterpret_cast<const char *>(request.data()), static_cast<qsizetype>(request.size()));
    return commandName(request) + ' ' + bytes.toHex(' ') + '\n';
}
