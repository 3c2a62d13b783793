// zazovod-bench: whole chip operations through the real serial adapter
// against the simulated box on a pseudo-terminal, measured against the
// wire's own limit at 57600 baud, and the grid redraw and HEX load of a
// 64 KiB image.

#include "BenchRig.h"
#include "GangBench.h"
#include "GridBench.h"
#include "RawClient.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Row {
    QString operation;
    QString measured;
    QString reference;
    double ratio;
};

QString seconds(double s)
{
    if (s < 0.01)
        return QString::number(s * 1000, 'f', 3) + QStringLiteral(" ms");
    return QString::number(s, 'f', s < 1 ? 4 : 2) + QStringLiteral(" s");
}

void printTable(const std::vector<Row> &rows)
{
    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("operation"), -44)
               .arg(QStringLiteral("measured"), 16)
               .arg(QStringLiteral("limit or baseline"), 20)
               .arg(QStringLiteral("ratio"), 8);
    for (const Row &row : rows)
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(row.operation, -44)
                   .arg(row.measured, 16)
                   .arg(row.reference, 20)
                   .arg(QString::number(row.ratio, 'f', 3), 8);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<Row> rows;
    double worstPaced = 0;
    // --gang: the gang rows only.
    const bool gangOnly = QCoreApplication::arguments().contains(QStringLiteral("--gang"));

    const BenchOperation operations[] = {BenchOperation::Program, BenchOperation::Verify, BenchOperation::Read,
                                         BenchOperation::BlankCheck};

    // 1. Paced line: 57600 baud both ways, 5 ms page write time.
    for (const char *chip : {"A24C02", "A24C512"}) {
        if (gangOnly)
            break;
        BenchRig rig(chip, LineTiming{true, 5}, false);
        for (BenchOperation op : operations) {
            const BenchResult r = rig.run(op);
            const double limit = wireLimitSeconds(op, rig.bufferSize(), 5);
            const double ratio = r.seconds / limit;
            worstPaced = std::max(worstPaced, ratio);
            rows.push_back({QStringLiteral("paced %1 %2").arg(rig.chipName(), benchOperationName(op)),
                            seconds(r.seconds), seconds(limit) + QStringLiteral(" wire"), ratio});
        }
    }

    // The floor this machine sets: the same 8192 block reads by a bare
    // blocking loop on the pseudo-terminal, without the program.
    if (!gangOnly) {
        const double raw = rawClientReadSeconds(LineTiming{true, 5}, 8192);
        const double limit = wireLimitSeconds(BenchOperation::Read, kImageSize, 5);
        rows.push_back({QStringLiteral("paced 8192 block reads, bare pty loop"), seconds(raw),
                        seconds(limit) + QStringLiteral(" wire"), raw / limit});
    }

    // 2. Unpaced line: the program's own cost per exchange.
    for (const char *chip : {"A24C02", "A24C512"}) {
        if (gangOnly)
            break;
        BenchRig rig(chip, LineTiming{false, 0}, false);
        for (BenchOperation op : operations) {
            const BenchResult r = rig.run(op);
            const double limit = wireLimitSeconds(op, rig.bufferSize(), 5);
            rows.push_back({QStringLiteral("unpaced %1 %2, %3 exchanges/s")
                                .arg(rig.chipName(), benchOperationName(op))
                                .arg(r.exchanges / r.seconds, 0, 'f', 0),
                            seconds(r.seconds), seconds(limit) + QStringLiteral(" wire"), r.seconds / limit});
        }
    }

    // 3. The old rule: replies handed over only after 100 ms of silence.
    if (!gangOnly) {
        BenchRig early("A24C02", LineTiming{true, 5}, false);
        const BenchResult fast = early.run(BenchOperation::Read);
        BenchRig classic("A24C02", LineTiming{true, 5}, true);
        const BenchResult slow = classic.run(BenchOperation::Read);
        rows.push_back({QStringLiteral("paced 24C02 Read, 100 ms burst rule"), seconds(slow.seconds),
                        seconds(fast.seconds) + QStringLiteral(" early"), slow.seconds / fast.seconds});
    }

    // 4. The grid and the HEX loader on a 64 KiB image.
    if (!gangOnly) {
        for (const GridBenchRow &g : gridBench())
            rows.push_back({g.operation, seconds(g.measured),
                            seconds(g.reference) + QLatin1Char(' ') + g.referenceName, g.measured / g.reference});
    }

    // 5. Gang programming: four paced boxes at once against one alone.
    const GangBenchResult gang = gangBench(4);
    rows.push_back({QStringLiteral("paced 24C256 Program+Verify, 1 box"), seconds(gang.oneBox),
                    seconds(gang.wireLimit) + QStringLiteral(" wire"), gang.oneBox / gang.wireLimit});
    rows.push_back({QStringLiteral("paced 24C256 Program+Verify, %1 boxes at once").arg(gang.boxes),
                    seconds(gang.manyBoxes), seconds(gang.oneBox) + QStringLiteral(" 1 box"),
                    gang.manyBoxes / gang.oneBox});

    printTable(rows);
    if (!gangOnly) {
        std::printf("(unpaced rows: the program's own time as a share of the paced wire time)\n");
        std::printf("worst paced ratio: %.3f\n", worstPaced);
    }
    std::printf("gang ratio: %.2f\n", gang.manyBoxes / gang.oneBox);
    return 0;
}
