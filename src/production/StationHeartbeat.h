// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/PgConnection.h"
#include "production/ShiftCount.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A field's numbers left, as the station's last take left them.
struct NumbersLeftNow {
    QString field;
    QString format;
    std::uint64_t left = 0;
};

// What a station says of itself in its heartbeat: the PC and its ports,
// who runs it and which job, its boxes, the round under way or the last
// one, its chips this shift, its last failure, its fields' numbers left.
struct StationBeat {
    QString host;
    QStringList ports;
    QString operatorName;
    QString job; // the job file's path; without one, the name the run gave; empty: none
    QString jobSha256;
    int boxesLoaded = 0;
    int boxesAway = 0;
    qint64 round = 0;
    bool roundRunning = false;
    ShiftCount shift;
    QString lastFailureReason;
    QString lastFailurePort;
    QDateTime lastFailureAt;
    std::vector<NumbersLeftNow> numbers;
    QDateTime startedAt;
    std::optional<double> lastRoundSeconds;
    bool ended = false;
};

// How often a station that waits for its operator says it is still there,
// and how long a round may take before its first one is timed.
struct HeartbeatTiming {
    std::chrono::milliseconds waiting{5000};
    std::chrono::milliseconds firstRound{120000};
};

// The seconds within which a station promises its next heartbeat: while
// it waits, three of its waiting beats; while a round runs, twice its last
// round (without one yet: the first round's allowance) and a waiting beat
// more. After that the dashboard shows it stopped.
double stoppedAfterSeconds(const StationBeat &beat, const HeartbeatTiming &timing);

// The station's row in zazovod_stations, written beside its log in the
// line's database, on a connection and a thread of its own: a beat never
// holds up a chip, and a database that is away only misses beats (the
// next is sent when it answers again). While the station waits, the last
// beat is sent again every `timing.waiting`. A database without the table
// (version 2) gets none, and the station runs on.
class StationHeartbeat {
public:
    explicit StationHeartbeat(HeartbeatTiming timing = {}) : m_timing(timing) {}
    ~StationHeartbeat();
    StationHeartbeat(const StationHeartbeat &) = delete;
    StationHeartbeat &operator=(const StationHeartbeat &) = delete;

    // Connects to the database at `uri`; false (and no beat is sent) when
    // it keeps no heartbeats or cannot be reached now.
    bool open(const QString &uri);
    bool isOpen() const { return m_worker.joinable(); }

    // The station as it is now: sent as soon as the thread can.
    void beat(const StationBeat &beat);
    // The station's last beat (ended), sent before this returns, as far as
    // the database answers.
    void finish(StationBeat beat);

private:
    void run();
    bool send(const StationBeat &beat);

    HeartbeatTiming m_timing;
    PgConnection m_connection; // used by the thread only, once it runs
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<StationBeat> m_pending; // not sent yet
    StationBeat m_last;
    bool m_stop = false;
};
