// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/JobFile.h"

#include "production/PgConnection.h"

#include "core/SystemError.h"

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
const QStringList kMembers{"command", "chip", "file", "file_sha256", "fields", "overwrites", "warn", "log",
                           "pad", "operator_required", "lock",
                           "product", "shifts", "renumber", "spool"};
const QStringList kFieldMembers{"field", "state", "end"};

// Reads the job's members, noting each problem.
class JobReader {
public:
    JobReader(const QString &path, const QJsonObject &job, std::vector<ProductionProblem> *reasons)
        : m_folder(QFileInfo(path).absoluteDir()), m_name(QFileInfo(path).fileName()), m_job(job), m_reasons(reasons)
    {
    }

    // Goes on after a problem, so that one reading reports them all. The job is filled as far as
    // it can be; readJobFile drops it when there was a complaint.
    void read(JobFile *job)
    {
        // An unknown member is a problem rather than passed over: a misspelt "overwrite" would
        // otherwise leave the setting at its default without a word.
        for (auto it = m_job.begin(); it != m_job.end(); ++it) {
            if (!kMembers.contains(it.key()))
                complain({ProductionProblemKind::JobUnknownMember, {m_name, it.key()}});
        }
        const QString command = text(QStringLiteral("command"), true);
        // A null text was missing or not text, and text() has complained already; testing it again
        // would report one mistake twice. The digest below is guarded the same way.
        if (!command.isNull() && command != QLatin1String("program") && command != QLatin1String("verify"))
            complain({ProductionProblemKind::JobCommandNotKnown, {m_name}});
        const QString file = text(QStringLiteral("file"), true);
        const QString chip = text(QStringLiteral("chip"), true);
        // Made lower case before the check, so a digest written in capitals passes too.
        job->fileSha256 = text(QStringLiteral("file_sha256"), true).toLower();
        static const QRegularExpression sha(QStringLiteral("^[0-9a-f]{64}$"));
        if (!job->fileSha256.isNull() && !sha.match(job->fileSha256).hasMatch())
            complain({ProductionProblemKind::JobSha256NotHex, {m_name}});
        job->command = command;
        job->file = inFolder(file);
        job->chip = chip;
        readFields(job->fields);
        flag(QStringLiteral("overwrites"), &job->overwrites);
        flag(QStringLiteral("pad"), &job->pad);
        flag(QStringLiteral("operator_required"), &job->operatorRequired);
        flag(QStringLiteral("renumber"), &job->renumber);
        if (m_job.contains(QStringLiteral("warn"))) {
            const QJsonValue warn = m_job.value(QStringLiteral("warn"));
            // toInteger gives 0 for a number that is not whole, so 2.5 is compared with 0 and
            // refused, as is one too large for 64 bits; 10 compares equal and passes.
            if (!warn.isDouble() || warn.toDouble() < 0 || warn.toDouble() != double(warn.toInteger()))
                complain({ProductionProblemKind::JobNotCount, {m_name, QStringLiteral("warn")}});
            else
                job->warn = warn.toInteger();
        }
        // Its serial numbers' counters are the product's: two jobs of one
        // product count on together, two products apart.
        const QString product = text(QStringLiteral("product"), false);
        // Without a product the job file's name stands in, less its last suffix: "board.v2.json"
        // gives "board.v2". Renaming such a job therefore changes its product.
        job->product = product.isNull() ? QFileInfo(m_name).completeBaseName() : product;
        // Kept apart, since `product` alone no longer tells whether the job named it.
        job->productGiven = !product.isNull();
        const QString log = text(QStringLiteral("log"), false);
        if (!log.isEmpty())
            job->log = inFolder(log);
        // "shifts": ["06-14", "14-22", "22-06"], as --shift takes them.
        if (m_job.contains(QStringLiteral("shifts"))) {
            const QJsonValue shifts = m_job.value(QStringLiteral("shifts"));
            // After the complaint the loop below has nothing to do, as toArray() of another type
            // is an empty list.
            if (!shifts.isArray())
                complain({ProductionProblemKind::JobNotList, {m_name, QStringLiteral("shifts")}});
            for (const QJsonValue &shift : shifts.toArray())
                job->shifts << shift.toString();
        }
        const QString spool = text(QStringLiteral("spool"), false);
        if (!spool.isEmpty())
            job->spool = inFolder(spool);
    }

private:
    void complain(ProductionProblem reason) { m_reasons->push_back(std::move(reason)); }

    // A member that is true or false; `value` stays as it is when it is missing.
    void flag(const QString &member, bool *value)
    {
        // A missing flag is no problem and keeps the default; a present one must be a real true or
        // false, so "true" in quotes or 1 is refused.
        if (!m_job.contains(member))
            return;
        if (!m_job.value(member).isBool())
            complain({ProductionProblemKind::JobNotBool, {m_name, member}});
        else
            *value = m_job.value(member).toBool();
    }

    // A member that is text, not empty; null when it is missing (and
    // `needed` says so) or not text.
    QString text(const QString &member, bool needed, const QJsonObject *in = nullptr, const QString &where = {})
    {
        // Reads from the job itself, or from one entry of "fields" when `in` is given; `where`
        // then names that entry in the problems.
        const QJsonObject &object = in ? *in : m_job;
        const QString owner = where.isEmpty() ? m_name : where;
        if (!object.contains(member)) {
            if (needed)
                complain({ProductionProblemKind::JobMissing, {owner, member}});
            return {};
        }
        const QJsonValue value = object.value(member);
        // A member that is there but empty is a problem even when it is not needed. So a null
        // result means missing or complained of, and any other result has at least one character.
        if (!value.isString() || value.toString().isEmpty()) {
            complain({ProductionProblemKind::JobNotText, {owner, member}});
            return {};
        }
        return value.toString();
    }

    // A path in the job's folder; a database's URI as it stands.
    QString inFolder(const QString &path) const
    {
        // A relative path is taken from the job file's folder and not from the working directory:
        // "a.hex" in a job in /jobs is /jobs/a.hex. An absolute path stays as it is, and an empty
        // one must stay empty, or it would turn into the folder itself.
        return path.isEmpty() || PgConnection::isUri(path) ? path : m_folder.absoluteFilePath(path);
    }

    // "fields": [{"field": ..., "state": ..., "end": ...}, ...]
    void readFields(std::vector<JobField> &fields)
    {
        // A job without fields is a valid one; the list stays empty.
        if (!m_job.contains(QStringLiteral("fields")))
            return;
        const QJsonValue list = m_job.value(QStringLiteral("fields"));
        if (!list.isArray()) {
            complain({ProductionProblemKind::JobNotList, {m_name, QStringLiteral("fields")}});
            return;
        }
        int index = 0;
        for (const QJsonValue &value : list.toArray()) {
            // The index moves on for each entry, also for one that is refused, so the number in a
            // problem is the entry's place in the list: the third is fields[2].
            const QString where = QStringLiteral("%1: fields[%2]").arg(m_name).arg(index++);
            if (!value.isObject()) {
                complain({ProductionProblemKind::JobFieldNotObject, {where}});
                continue;
            }
            const QJsonObject field = value.toObject();
            for (auto it = field.begin(); it != field.end(); ++it) {
                if (!kFieldMembers.contains(it.key()))
                    complain({ProductionProblemKind::JobUnknownMember, {where, it.key()}});
            }
            JobField read;
            read.field = text(QStringLiteral("field"), true, &field, where);
            const QString state = text(QStringLiteral("state"), false, &field, where);
            // A field without a state keeps the default of JobField.
            if (!state.isNull())
                read.state = inFolder(state);
            read.end = text(QStringLiteral("end"), false, &field, where);
            // Added even when a member was wrong, since any complaint makes readJobFile drop the
            // whole job.
            fields.push_back(read);
        }
    }

    QDir m_folder;
    QString m_name;
    // A reference, not a copy: the object must outlive the reader, which is why readJobFile holds
    // it in a variable of its own.
    const QJsonObject &m_job;
    std::vector<ProductionProblem> *m_reasons;
};
} // namespace

std::optional<JobFile> readJobFile(const QString &path, std::vector<ProductionProblem> *reasons)
{
    QFile file(path);
    // Asked before the result of opening matters, so that a missing job gets its own problem and
    // not a general reading error.
    if (!QFileInfo::exists(path)) {
        reasons->push_back({ProductionProblemKind::JobNotThere, {path}});
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reasons->push_back({ProductionProblemKind::JobCannotRead, {path, systemErrorText()}});
        return std::nullopt;
    }
    // Read once, then both parsed and hashed, so that the digest is of the very bytes the job was
    // read from.
    const QByteArray bytes = file.readAll();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // The offset is where the parser stopped; it is 0 when the text is valid JSON but not an
        // object, such as a list.
        reasons->push_back({ProductionProblemKind::JobNotJson,
                            {path, QString::number(error.error != QJsonParseError::NoError ? error.offset : 0)}});
        return std::nullopt;
    }
    JobFile job;
    job.path = QFileInfo(path).absoluteFilePath();
    job.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The caller's list may hold problems already, so only growth from here on counts against this
    // job.
    const std::size_t before = reasons->size();
    const QJsonObject object = document.object();
    // The members are kept as they were read, beside the values taken from them.
    job.members = object;
    JobReader(path, object, reasons).read(&job);
    if (reasons->size() > before)
        return std::nullopt;
    return job;
}
