// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A job locked by a supervisor's key runs only as it was when it was
// locked. The lock is a member of the job:
//
//   "lock": {"key_id": "5c1f0e9a27b3d864",
//            "members": {"chip": "<digest>", "fields[0].field": "<digest>", ...},
//            "mac": "<digest>"}
//
// Every value of the job but the lock is named by its place ("chip",
// "fields[1].state") and has a digest: an HMAC-SHA256 under the key of its
// place and its value, so that a changed value is named. "mac" is the
// HMAC-SHA256 of the key's id and all the digests, so that the lock itself
// cannot be edited to match. The key stays outside the job's folder, in a
// file only its owner may read.

// A supervisor's key, as read from its file.
struct JobKey {
    QString path;     // the key file's absolute path
    QByteArray bytes; // the key: the file's bytes without the white space around them
    QString id;       // 16 hex digits that name the key and give none of it away
};

// The fewest bytes a key may have.
inline constexpr int kJobKeyLeast = 16;

// Reads the key at `path` for a job in `jobFolders` (the folder it is
// named in and, for a link, the folder it lies in). Nothing, and why, when
// it is missing, not a plain file, inside a job's folder, open to anyone
// but its owner (as ssh refuses a private key) or shorter than kJobKeyLeast.
std::optional<JobKey> readJobKey(const QString &path, const QStringList &jobFolders, ProductionProblem *problem);

// The lock of `job` (its members but "lock") under `key`.
QJsonObject makeJobLock(const QJsonObject &job, const JobKey &key);

// The key id `job`'s lock names; empty when the job has no lock.
QString jobLockKeyId(const QJsonObject &job);

// Checks the lock of the job `name` (its file's name, for the problems).
// Without a lock, nothing is wrong when no key is given; with a key, the
// job must be locked by it. With a lock, the key must be the one it names,
// the lock must be as it was made and every value as it was locked: the
// problems then say which key is wanted, or name each value changed, added
// or removed. Empty: the job may run.
std::vector<ProductionProblem> checkJobLock(const QString &name, const QJsonObject &job, const JobKey *key);
