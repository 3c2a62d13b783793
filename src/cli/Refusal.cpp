#include "cli/Refusal.h"

#include "cli/BoxReport.h"

#include <QJsonDocument>
#include <QJsonObject>

void printRefusal(std::FILE *out, std::FILE *err, bool json, const QString &reason, const QString &message,
                  int status)
{
    // Message boxes join their lines with a carriage return.
    QString text = message;
    text.replace(u'\r', u'\n');
    if (json) {
        const QJsonObject object{{QStringLiteral("error"), text},
                                 {QStringLiteral("reason"), reason},
                                 {QStringLiteral("status"), status}};
        std::fputs(QJsonDocument(object).toJson(QJsonDocument::Indented).constData(), out);
        std::fflush(out);
        // Standard error says why too, on one line, for a script that
        // sends standard output elsewhere.
        text.replace(u'\n', u' ');
    }
    std::fputs(QStringLiteral("zazovod-cli: %1\n").arg(text).toLocal8Bit().constData(), err);
    std::fflush(err);
}

int refuseRun(std::FILE *out, std::FILE *err, bool json, const Refusal &refusal)
{
    printRefusal(out, err, json, refusal.reason, refusal.message, ExitStatus::Usage);
    return ExitStatus::Usage;
}
