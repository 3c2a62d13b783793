#include "production/JobFile.h"

#include "production/PgConnection.h"

#include "cli/CliOptionNames.h"
#include "cli/CliTexts.h"
#include "core/SystemError.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
// What a job reads: the members it knows, and those of each field.
const QStringList kMembers{"command", "chip", "file", "file_sha256", "fields", "overwrites", "warn", "log"};
const QStringList kFieldMembers{"field", "state", "end"};

// The options that may come with --job: which boxes, how many chips, who.
const QStringList kWithJob{CliOption::Job, CliOption::Port, QStringLiteral("p"), CliOption::Sim,
                           CliOption::Repeat, CliOption::RepeatCount, QStringLiteral("operator")};

// Reads the job's members into a command line, noting each problem.
class JobReader {
public:
    JobReader(const QString &path, const QJsonObject &job, QStringList *reasons)
        : m_folder(QFileInfo(path).absoluteDir()), m_name(QFileInfo(path).fileName()), m_job(job), m_reasons(reasons)
    {
    }

    QStringList read(QString *fileSha256)
    {
        for (auto it = m_job.begin(); it != m_job.end(); ++it) {
            if (!kMembers.contains(it.key()))
                complain(cliText(CliText::JobUnknownMember).arg(m_name, it.key()));
        }
        const QString command = text(QStringLiteral("command"), true);
        if (!command.isNull() && command != QLatin1String("program") && command != QLatin1String("verify"))
            complain(cliText(CliText::JobCommand).arg(m_name));
        const QString file = text(QStringLiteral("file"), true);
        const QString chip = text(QStringLiteral("chip"), true);
        *fileSha256 = text(QStringLiteral("file_sha256"), true).toLower();
        static const QRegularExpression sha(QStringLiteral("^[0-9a-f]{64}$"));
        if (!fileSha256->isNull() && !sha.match(*fileSha256).hasMatch())
            complain(cliText(CliText::JobSha256).arg(m_name));
        QStringList arguments{command, inFolder(file), QStringLiteral("--chip"), chip};
        readFields(arguments);
        if (m_job.contains(QStringLiteral("overwrites"))) {
            if (!m_job.value(QStringLiteral("overwrites")).isBool())
                complain(cliText(CliText::JobNotBool).arg(m_name, QStringLiteral("overwrites")));
            else if (m_job.value(QStringLiteral("overwrites")).toBool())
                arguments << QStringLiteral("--serial-overwrites");
        }
        if (m_job.contains(QStringLiteral("warn"))) {
            const QJsonValue warn = m_job.value(QStringLiteral("warn"));
            if (!warn.isDouble() || warn.toDouble() < 0 || warn.toDouble() != double(warn.toInteger()))
                complain(cliText(CliText::JobNotCount).arg(m_name, QStringLiteral("warn")));
            else
                arguments << QStringLiteral("--serial-warn") << QString::number(warn.toInteger());
        }
        const QString log = text(QStringLiteral("log"), false);
        if (!log.isEmpty())
            arguments << QStringLiteral("--log") << inFolder(log);
        return arguments;
    }

private:
    void complain(const QString &reason) { *m_reasons << reason; }

    // A member that is text, not empty; null when it is missing (and
    // `needed` says so) or not text.
    QString text(const QString &member, bool needed, const QJsonObject *in = nullptr, const QString &where = {})
    {
        const QJsonObject &object = in ? *in : m_job;
        const QString owner = where.isEmpty() ? m_name : where;
        if (!object.contains(member)) {
            if (needed)
                complain(cliText(CliText::JobMissing).arg(owner, member));
            return {};
        }
        const QJsonValue value = object.value(member);
        if (!value.isString() || value.toString().isEmpty()) {
            complain(cliText(CliText::JobNotText).arg(owner, member));
            return {};
        }
        return value.toString();
    }

    // A path in the job's folder; a database's URI as it stands.
    QString inFolder(const QString &path) const
    {
        return path.isEmpty() || PgConnection::isUri(path) ? path : m_folder.absoluteFilePath(path);
    }

    // "fields": [{"field": ..., "state": ..., "end": ...}, ...]
    void readFields(QStringList &arguments)
    {
        if (!m_job.contains(QStringLiteral("fields")))
            return;
        const QJsonValue fields = m_job.value(QStringLiteral("fields"));
        if (!fields.isArray()) {
            complain(cliText(CliText::JobNotList).arg(m_name, QStringLiteral("fields")));
            return;
        }
        int index = 0;
        for (const QJsonValue &value : fields.toArray()) {
            const QString where = QStringLiteral("%1: fields[%2]").arg(m_name).arg(index++);
            if (!value.isObject()) {
                complain(cliText(CliText::JobFieldNotObject).arg(where));
                continue;
            }
            const QJsonObject field = value.toObject();
            for (auto it = field.begin(); it != field.end(); ++it) {
                if (!kFieldMembers.contains(it.key()))
                    complain(cliText(CliText::JobUnknownMember).arg(where, it.key()));
            }
            arguments << QStringLiteral("--serial") << text(QStringLiteral("field"), true, &field, where);
            const QString state = text(QStringLiteral("state"), false, &field, where);
            if (!state.isNull())
                arguments << QStringLiteral("--serial-state") << inFolder(state);
            const QString end = text(QStringLiteral("end"), false, &field, where);
            if (!end.isNull())
                arguments << QStringLiteral("--serial-end") << end;
        }
    }

    QDir m_folder;
    QString m_name;
    const QJsonObject &m_job;
    QStringList *m_reasons;
};
} // namespace

std::optional<JobFile> readJobFile(const QString &path, QStringList *reasons)
{
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        *reasons << cliText(CliText::JobNotThere).arg(path);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *reasons << cliText(CliText::JobCannotRead).arg(path, systemErrorText());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *reasons << cliText(CliText::JobNotJson)
                        .arg(path)
                        .arg(error.error != QJsonParseError::NoError ? error.offset : 0);
        return std::nullopt;
    }
    JobFile job;
    job.path = QFileInfo(path).absoluteFilePath();
    job.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const qsizetype before = reasons->size();
    const QJsonObject object = document.object();
    job.arguments = JobReader(path, object, reasons).read(&job.fileSha256);
    if (reasons->size() > before)
        return std::nullopt;
    return job;
}

std::optional<Refusal> expandJob(const QCommandLineParser &parser, const QString &program, QStringList *expanded,
                                 JobFile *job)
{
    using namespace CliOption;
    if (!parser.isSet(Job))
        return std::nullopt;
    for (const QString &name : parser.optionNames()) {
        if (!kWithJob.contains(name))
            return usageRefusal(cliText(CliText::JobOptionRefused).arg(name.size() == 1 ? QStringLiteral("-") + name
                                                                                        : QStringLiteral("--") + name));
    }
    if (parser.values(Job).size() > 1)
        return usageRefusal(cliText(CliText::JobTwice));
    if (!parser.positionalArguments().isEmpty())
        return usageRefusal(cliText(CliText::JobNoCommand).arg(parser.positionalArguments().constFirst()));
    QStringList reasons;
    const std::optional<JobFile> read = readJobFile(parser.value(Job), &reasons);
    if (!read)
        return Refusal{QStringLiteral("job-refused"), reasons.join(QStringLiteral("; "))};
    *job = *read;
    *expanded = QStringList{program} + job->arguments;
    for (const QString &port : parser.values(Port))
        *expanded << QStringLiteral("--port") << port;
    if (parser.isSet(Sim))
        *expanded << QStringLiteral("--sim");
    if (parser.isSet(Repeat))
        *expanded << QStringLiteral("--repeat");
    if (parser.isSet(RepeatCount))
        *expanded << QStringLiteral("--repeat-count") << parser.value(RepeatCount);
    if (parser.optionNames().contains(QStringLiteral("operator")))
        *expanded << QStringLiteral("--operator") << parser.value(QStringLiteral("operator"));
    return std::nullopt;
}
