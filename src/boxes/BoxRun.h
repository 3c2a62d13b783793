// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/BoxJob.h"
#include "boxes/BoxSentences.h"
#include "programmer/BoxReport.h"

#include "image/ImageFiles.h"
#include "programmer/Programmer.h"
#include "link/QtLinkClock.h"
#include "serial/QSerialPortAdapter.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// One programmer box run by a front end: its own serial port, clock and
// Programmer (link, chip state and image), on the caller's event loop,
// hearing the operations' events itself. It opens the port without blocking
// the loop, runs the job's steps through the same engines as the window,
// stops at the first step that does not succeed, and fills in a report, its
// sentences in the front end's words (`sentences`, which outlives the run).
class BoxRun : private OperationEvents {
public:
    BoxRun(const BoxJob &job, const BoxSentences &sentences);
    ~BoxRun() override;
    BoxRun(const BoxRun &) = delete;
    BoxRun &operator=(const BoxRun &) = delete;

    // Opens the port and lets the box settle; `opened` is called once, from
    // the event loop: true when chips can be run, false when the port did
    // not open or the box was interrupted meanwhile (the report says which).
    void open(std::function<void(bool opened)> opened);
    // Runs the job's steps on the open port for the chip now in the box,
    // with a fresh report; `finished` is called once, from the event loop,
    // when the chip is done. Without keepPortOpen the port then closes; with
    // it the next chip can follow at once.
    void runChip(std::function<void()> finished);
    // open(), then runChip() if the port opened; `finished` is called once.
    void start(std::function<void()> finished);
    // Reads `blocks` of the chip now in the box, before its chip is run (a
    // station looks at the bytes its fields take); `done` is called once,
    // from the event loop: true with the bytes in chipBytes(), or false
    // with the report of the chip filled in as a failed chip's.
    void peek(std::vector<std::int32_t> blocks, std::function<void(bool read)> done);
    // The chip's bytes by address, as the last peek() read them (0xFF
    // where it read nothing).
    const std::vector<std::uint8_t> &chipBytes() const { return m_chipData; }
    // Whether the port is still opening, or the box settling: no chip is
    // under way yet.
    bool isOpening() const { return m_opening; }
    // Whether the port is open (a lost line closes it).
    bool isOpen() const { return m_programmer->state().PortOpen; }
    void close();
    // The serial number the next chip's report carries.
    void setNextSerial(const std::optional<ChipSerial> &serial) { m_nextSerial = serial; }

    // Asks the box to stop: a running step ends after the exchange (or, for
    // Program, the page) under way, and the box then ends as interrupted;
    // a box still settling ends at once; a box between chips runs no more.
    // Its status is then the run's: 128 + the signal's number.
    void interrupt(int signalNumber);

    // The port has opened on `device` and the box is given `milliseconds`
    // to settle.
    std::function<void(const QString &device, int milliseconds)> onSettling;

    // Progress of the running step: the step's name, position and maximum.
    std::function<void(const QString &step, int position, int maximum)> onProgress;

    const BoxReport &report() const { return m_report; }
    BoxReport &report() { return m_report; }
    Programmer &programmer() { return *m_programmer; }

private:
    // OperationEvents
    void operationStarted(Operation op, int total) override;
    void operationProgressed(Operation op, int position) override;
    void operationEnded(const OperationOutcome &outcome) override;
    void portReady() override {}
    void portFailed(PortFailure) override {} // the open's own callback reports it

    void runNextStep();
    void startStep(BoxStep step);
    void stepEnded(const OperationOutcome &outcome);
    void peekEnded(const OperationOutcome &outcome);
    // The box's code an outcome reports (a box error's), as the log gives it.
    std::optional<int> boxCode(const OperationOutcome &outcome) const;
    void collectBlock(std::int32_t block, const std::uint8_t *reply, int count);
    void finish(BoxResult result, int status);
    void endBeforeFirstRequest();
    void skipStep();
    bool keepChipBefore(BoxResult result); // after ReadBefore: the image back, the backup, the pages that differ
    void chipProgrammed(const std::vector<std::int32_t> &pages);
    void warnAboutSize();
    // After ReadAgain: true when it read what the first read did; otherwise
    // the box fails with the addresses that differ.
    bool readsAgree();
    // The blocks of the pages a patch touches.
    std::vector<std::int32_t> touchedBlocks() const;
    // The SHA-256 of the pages written, as read back, in address order.
    QString writtenPagesDigest() const;
    std::vector<ByteDifference> differencesInReceived(const std::function<std::uint8_t(std::size_t)> &expected) const;

    BoxJob m_job;
    const BoxSentences &m_sentences;
    QSerialPortAdapter m_port;
    QtLinkClock m_clock;
    std::unique_ptr<Programmer> m_programmer;
    QObject m_context; // owns the queued calls; they go with the box

    std::size_t m_next = 0;
    BoxStep m_step = BoxStep::Read;
    bool m_stepRunning = false;
    int m_stepTotal = 0; // what the running step's progress counts up to
    bool m_chipKnown = false; // m_chipData holds the chip's contents (read or programmed)
    bool m_interrupted = false;
    int m_signal = 0; // the signal that interrupted it
    bool m_opening = false;
    bool m_peeking = false;
    bool m_templateKept = false; // m_template was taken at the first open
    bool m_done = false;
    std::vector<std::uint8_t> m_chipData;
    std::vector<bool> m_received; // the blocks of m_chipData the running step received
    std::unique_ptr<Image> m_wanted; // the image while ReadBefore reads over it
    std::vector<std::int32_t> m_changedPages;
    BoxReport m_report;
    BoxReport m_template; // the report as it stands before the first chip
    std::optional<ChipSerial> m_nextSerial;
    std::optional<int> m_errorReportCode; // the running step's last reply that was no block: the box's code in it
    std::function<void()> m_then; // what finish() calls next, from the event loop
    std::function<void(bool)> m_peekDone; // what a peek that read its blocks calls
};
