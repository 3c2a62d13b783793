// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/JobLock.h"

#include "core/SystemError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <map>

#include <sys/stat.h>

namespace {
using Kind = ProductionProblemKind;

// These spellings are part of the stored format: makeJobLock writes them, lockReads looks for
// them, and the key id's and the members' names are also inside the text that lockMac digests. A
// lock made under one spelling does not check out under another.
const QString kLockMember = QStringLiteral("lock");
const QString kLockKeyId = QStringLiteral("key_id");
const QString kLockMembers = QStringLiteral("members");
const QString kLockMac = QStringLiteral("mac");

// Qt's hash takes the message first and the key second, the reverse of this function; both are
// byte arrays, so a swap would still compile. The result is 64 lower-case hex digits.
QString hmacHex(const QByteArray &key, const QByteArray &message)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex());
}

// Each value of the job but its lock, by its place: a member's name, a
// list's item after it in brackets, an object's member after a dot
// ("fields[1].state"). An empty list or object is a value of its own.
using JobValues = std::map<QString, QByteArray>;

// Walks down to the leaves, building the place on the way: {"fields": [{"field": "a"}]} ends as
// the place "fields[0].field" with the value ["a"]. A leaf is wrapped in a one-item array because
// QJsonDocument holds only an object or an array; the text "1" and the number 1 stay different.
void addValues(const QString &place, const QJsonValue &value, JobValues *values)
{
    // An empty object falls through to be recorded as [{}]; walked into, it would leave no entry,
    // and adding or removing it would go unnoticed.
    if (value.isObject() && !value.toObject().isEmpty()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            addValues(place + u'.' + it.key(), it.value(), values);
        return;
    }
    if (value.isArray() && !value.toArray().isEmpty()) {
        const QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            addValues(QStringLiteral("%1[%2]").arg(place).arg(i), list[i], values);
        return;
    }
    // One way to write each value: compact JSON.
    (*values)[place] = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

JobValues jobValues(const QJsonObject &job)
{
    JobValues values;
    for (auto it = job.begin(); it != job.end(); ++it) {
        // The lock cannot hold a digest of itself. Only the top-level member is left out: a "lock"
        // deeper in the job counts as a value.
        if (it.key() != kLockMember)
            addValues(it.key(), it.value(), &values);
    }
    return values;
}

// The digest of one value: its place and its value under the key.
QString valueDigest(const QByteArray &key, const QString &place, const QByteArray &value)
{
    // The zero byte marks where the place ends: without it, "ab" with "c" and "a" with "bc" would
    // give the same message.
    return hmacHex(key, place.toUtf8() + '\0' + value);
}

// The lock's own digest, over the key's id and every value's digest.
QString lockMac(const QByteArray &key, const QString &keyId, const QJsonObject &members)
{
    // QJsonObject keeps its keys sorted, so the text is the same for members just made and for
    // members read back from a file.
    const QJsonObject signedPart{{kLockKeyId, keyId}, {kLockMembers, members}};
    return hmacHex(key, QJsonDocument(signedPart).toJson(QJsonDocument::Compact));
}

// Two digests compared in a time that does not tell where they differ.
bool sameDigest(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of every pair without leaving early: 'a' against 'b' is 0x61 ^
    // 0x62 = 0x03, and a bit once set stays set.
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a[i].unicode() ^ b[i].unicode();
    return difference == 0;
}

// The lock as read, when it has its shape: a key id, a text per value and
// the MAC.
bool lockReads(const QJsonValue &value)
{
    // The types are checked here because toObject() and toString() turn a wrong type into an empty
    // value instead of failing.
    if (!value.isObject())
        return false;
    const QJsonObject lock = value.toObject();
    if (!lock.value(kLockKeyId).isString() || !lock.value(kLockMac).isString() || !lock.value(kLockMembers).isObject())
        return false;
    const QJsonObject members = lock.value(kLockMembers).toObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (!it.value().isString())
            return false;
    }
    return true;
}

// Each value that differs from the one locked.
std::vector<ProductionProblem> changedValues(const JobKey &key, const JobValues &values, const QJsonObject &locked)
{
    std::vector<ProductionProblem> changes;
    // The places of both sides, each once, so that removed and added values are both met. They are
    // sorted as text: "fields[10]" comes before "fields[2]".
    std::map<QString, bool> places;
    for (const auto &[place, value] : values)
        places[place] = true;
    for (auto it = locked.begin(); it != locked.end(); ++it)
        places[it.key()] = true;
    for (const auto &[place, unused] : places) {
        const auto value = values.find(place);
        if (value == values.end())
            changes.push_back({Kind::JobLockValueRemoved, {place}});
        else if (!locked.contains(place))
            changes.push_back({Kind::JobLockValueAdded, {place}});
        else if (!sameDigest(locked.value(place).toString(), valueDigest(key.bytes, place, value->second)))
            changes.push_back({Kind::JobLockValueChanged, {place}});
    }
    return changes;
}
} // namespace

std::optional<JobKey> readJobKey(const QString &path, const QStringList &jobFolders, ProductionProblem *problem)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *problem = {Kind::JobKeyNotThere, {path}};
        return std::nullopt;
    }
    // Links are resolved first, so that a link elsewhere to a key inside a job's folder is still
    // found to be inside.
    const QString real = info.canonicalFilePath();
    if (!QFileInfo(real).isFile()) {
        *problem = {Kind::JobKeyNotFile, {path}};
        return std::nullopt;
    }
    for (const QString &jobFolder : jobFolders) {
        const QString folder = QFileInfo(jobFolder).canonicalFilePath();
        // The added slash keeps /jobs from matching /jobs-old/key. The root needs its own case, as
        // "//" starts no canonical path; an empty folder, one that does not exist, would otherwise
        // match every path.
        if (!folder.isEmpty() && (real.startsWith(folder + u'/') || folder == QLatin1String("/"))) {
            *problem = {Kind::JobKeyInJobFolder, {path, QDir::toNativeSeparators(jobFolder)}};
            return std::nullopt;
        }
    }
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = {Kind::JobKeyCannotRead, {path, systemErrorText()}};
        return std::nullopt;
    }
    // The mode of the file opened, the one that is read.
    struct stat status {};
    if (::fstat(file.handle(), &status) != 0) {
        *problem = {Kind::JobKeyCannotRead, {path, systemErrorText()}};
        return std::nullopt;
    }
    // Any permission bit for group or others refuses the key: 0640 & 077 leaves 040, while 0600
    // leaves 0. The problem shows the mode as four octal digits.
    if ((status.st_mode & 077) != 0) {
        *problem = {Kind::JobKeyOpen, {path, QStringLiteral("%1").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))}};
        return std::nullopt;
    }
    JobKey key;
    key.path = info.absoluteFilePath();
    // Trimmed before it is measured and used, so a newline at the file's end changes neither the
    // key nor its id, and does not count towards kJobKeyLeast.
    key.bytes = file.readAll().trimmed();
    if (key.bytes.size() < kJobKeyLeast) {
        *problem = {Kind::JobKeyTooShort, {path, QString::number(key.bytes.size()), QString::number(kJobKeyLeast)}};
        return std::nullopt;
    }
    // Locks store this id, so another text or length here would make checkJobLock report their own
    // key as a different one.
    key.id = hmacHex(key.bytes, QByteArrayLiteral("zazovod job key id")).left(16);
    return key;
}

QJsonObject makeJobLock(const QJsonObject &job, const JobKey &key)
{
    QJsonObject members;
    for (const auto &[place, value] : jobValues(job))
        members.insert(place, valueDigest(key.bytes, place, value));
    return {{kLockKeyId, key.id}, {kLockMembers, members}, {kLockMac, lockMac(key.bytes, key.id, members)}};
}

QString jobLockKeyId(const QJsonObject &job)
{
    // Each missing step yields an empty value, so a lock without a readable id also gives an empty
    // text.
    return job.value(kLockMember).toObject().value(kLockKeyId).toString();
}

std::vector<ProductionProblem> checkJobLock(const QString &name, const QJsonObject &job, const JobKey *key)
{
    if (!job.contains(kLockMember)) {
        if (key)
            return {{Kind::JobNotLocked, {name, key->id}}};
        return {};
    }
    if (!lockReads(job.value(kLockMember)))
        return {{Kind::JobLockNotReadable, {name}}};
    const QJsonObject lock = job.value(kLockMember).toObject();
    const QString keyId = lock.value(kLockKeyId).toString();
    if (!key)
        return {{Kind::JobLockedNoKey, {name, keyId}}};
    // Compared before the MAC, which a different key would fail too: the operator then learns
    // which key is wanted, not that the lock is broken.
    if (key->id != keyId)
        return {{Kind::JobLockOtherKey, {name, keyId, key->path, key->id}}};
    const QJsonObject members = lock.value(kLockMembers).toObject();
    // The members' digests count only once the MAC has confirmed them; changedValues relies on
    // that.
    if (!sameDigest(lock.value(kLockMac).toString(), lockMac(key->bytes, keyId, members)))
        return {{Kind::JobLockBroken, {name, keyId}}};
    std::vector<ProductionProblem> changes = changedValues(*key, jobValues(job), members);
    if (changes.empty())
        return {};
    // The summary goes in front of the values it introduces.
    changes.insert(changes.begin(), ProductionProblem{Kind::JobLockChanged, {name, keyId}});
    return changes;
}
