// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/AccessToken.h"

#include "line/LineTexts.h"

#include <QFile>

namespace {
// Admits a request from this machine on its address alone and asks any other for a token.
// readAccessToken fetches the expected token from a file, and requestAdmitted then takes the
// offered one out of the header and compares the two. A missing or malformed header ends up as an
// empty offer, which is refused like a wrong one.
constexpr qsizetype kShortestToken = 16;

bool sameToken(const QByteArray &given, const QByteArray &token)
{
    // An empty expected token matches nothing; without this an empty offer would equal it, since
    // the loop below would not run.
    if (token.isEmpty())
        return false;
    // Lengths count as a difference from the start: with token "abcd" and offer "abcde" all four
    // compared bytes agree, and only this 1 refuses the offer.
    unsigned char difference = given.size() == token.size() ? 0 : 1;
    for (qsizetype i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(token[i] ^ (i < given.size() ? given[i] : 0));
    return difference == 0;
}

// The token an Authorization header carries; empty when none.
QByteArray carriedToken(const QByteArray &authorization)
{
    const QByteArray value = authorization.trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space < 0)
        return {};
    const QByteArray scheme = value.left(space).toLower();
    const QByteArray credentials = value.mid(space + 1).trimmed();
    if (scheme == "bearer")
        return credentials;
    if (scheme == "basic") {
        const QByteArray decoded = QByteArray::fromBase64(credentials);
        // Splits at the first colon, so a password may hold colons itself: "user:ab:cd" gives
        // "ab:cd".
        const qsizetype colon = decoded.indexOf(':');
        return colon < 0 ? QByteArray() : decoded.mid(colon + 1);
    }
    return {};
}
} // namespace

std::optional<QByteArray> readAccessToken(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = lineText(LineText::TokenCannotRead).arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray token = file.readLine(4096).trimmed();
    if (token.size() < kShortestToken) {
        *error = lineText(LineText::TokenTooShort).arg(path);
        return std::nullopt;
    }
    return token;
}

bool requestAdmitted(const QHostAddress &from, const QByteArray &authorization, const QByteArray &token)
{
    bool mapped = false;
    const quint32 ipv4 = from.toIPv4Address(&mapped);
    if (from.isLoopback() || (mapped && QHostAddress(ipv4).isLoopback()))
        return true;
    return sameToken(carriedToken(authorization), token);
}
