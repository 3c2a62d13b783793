// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Refusal.h"
#include "production/JobFile.h"
#include "production/JobLock.h"

#include <QString>

#include <optional>

// The key file a job is checked or locked with: `option` (--key), else the
// file the setting JobKey names; empty: no key.
QString jobKeyPath(const QString &option);

// The key at `path` for `job`, or the refusal of the key (reason
// "job-key-refused").
std::optional<JobKey> jobKey(const QString &path, const JobFile &job, Refusal *refusal);

// The lock of `job` checked with the key at `keyPath` (empty: none): the
// refusal of a key that cannot be used ("job-key-refused") or of a job
// that may not run ("job-lock-refused", naming each value changed since
// it was locked); nothing when it may run.
std::optional<Refusal> lockRefusal(const JobFile &job, const QString &keyPath);
