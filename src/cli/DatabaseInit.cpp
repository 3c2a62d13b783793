// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DatabaseInit.h"

#include "cli/CliPrint.h"
#include "cli/CliTexts.h"
#include "cli/JsonOutput.h"
#include "cli/ProductionTexts.h"
#include "production/PgConnection.h"
#include "production/PgSchema.h"
#include "cli/Refusal.h"

int runDatabaseInit(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    const QString command = QStringLiteral("db-init");
    const QString &uri = options.file;
    const QString shown = PgConnection::shownUri(uri);
    if (!PgConnection::isUri(uri))
        return refuseRun(out, err, options.json, command,
                         refusalFor(RefusalReason::BadValue, cliText(CliText::DatabaseNotUri).arg(uri)));
    ProductionProblem problem = PgConnection::uriProblem(uri);
    PgConnection connection;
    QString error;
    if (problem.isNone() && !connection.connect(uri, &error))
        problem = systemProblem(error);
    if (problem.isNone())
        createLineSchema(connection, options.stationRole, &problem);
    if (!problem.isNone())
        return refuseRun(out, err, options.json, command,
                         {QStringLiteral("database-refused"),
                          cliText(CliText::DatabaseCannotInit).arg(shown, productionText(problem))});
    if (options.json)
        printText(out, QString::fromUtf8(jsonText(jsonOutput(command, ExitStatus::Ok), out)));
    else if (options.stationRole.isEmpty())
        printText(out, cliText(CliText::DatabaseReady).arg(shown) + u'\n');
    else
        printText(out, cliText(CliText::DatabaseReadyForRole).arg(shown, options.stationRole) + u'\n');
    return ExitStatus::Ok;
}
