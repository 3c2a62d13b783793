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
                         usageRefusal(cliText(CliText::DatabaseNotUri).arg(uri)));
    // One problem value carries the first failure through three steps: checking the URI,
    // connecting and creating the tables. Each later step runs only while it is still none, so a
    // bad URI opens no connection and a failed connection never reaches createLineSchema.
    ProductionProblem problem = PgConnection::uriProblem(uri);
    PgConnection connection;
    QString error;
    // connect() gives its reason as plain text; wrapping it as a ProductionProblem lets the one
    // refusal below word all three failures.
    if (problem.isNone() && !connection.connect(uri, &error))
        problem = systemProblem(error);
    // Either name may be empty and is passed on as it is; the success text then leaves that role
    // out.
    if (problem.isNone())
        createLineSchema(connection, {options.stationRole, options.reader}, &problem);
    if (!problem.isNone())
        return refuseRun(out, err, options.json, command,
                         {QStringLiteral("database-refused"),
                          cliText(CliText::DatabaseCannotInit).arg(shown, productionText(problem))});
    if (options.json)
        printText(out, QString::fromUtf8(jsonText(jsonOutput(command, ExitStatus::Ok), out)));
    else
        printText(out, (options.stationRole.isEmpty()
                            ? cliText(CliText::DatabaseReady).arg(shown)
                            : cliText(CliText::DatabaseReadyForRole).arg(shown, options.stationRole))
                           + (options.reader.isEmpty() ? QString()
                                                       : cliText(CliText::DatabaseReaderMayRead).arg(options.reader))
                           + u'\n');
    return ExitStatus::Ok;
}
