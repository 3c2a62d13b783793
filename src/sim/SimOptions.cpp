#include "sim/SimOptions.h"

#include <array>

namespace {
struct FaultName {
    const char *name;
    BoxFault::Kind kind;
};

constexpr std::array<FaultName, 5> kFaultNames{{
    {"error-code", BoxFault::Kind::ErrorCode},
    {"bad-checksum", BoxFault::Kind::WrongChecksum},
    {"silence", BoxFault::Kind::Silence},
    {"split", BoxFault::Kind::SplitReply},
    {"extra-bytes", BoxFault::Kind::ExtraBytes},
}};

const QString kFault = QStringLiteral("fault");
const QString kFaultAt = QStringLiteral("fault-at");
const QString kErrorCode = QStringLiteral("error-code");
const QString kMemory = QStringLiteral("memory");
const QString kPaced = QStringLiteral("paced");
const QString kPageWriteTime = QStringLiteral("page-write-time");

// A whole number from `low` to `high`, or nothing.
std::optional<int> number(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<SimOptions> parseSimOptions(QCommandLineParser &parser, const QStringList &arguments, QString *error)
{
    parser.setApplicationDescription(QStringLiteral(
        "A simulated EEPROM programmer box on a pseudo-terminal.\n"
        "Prints the pseudo-terminal's path and answers the 12-byte request packs\n"
        "written to it as the box does, over a 64 KiB chip memory that starts blank\n"
        "(0xFF). Point COMn at the link path in the settings (group Ports, key COMn)\n"
        "to use it from the program. Stops on SIGINT or SIGTERM."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("link"),
                                 QStringLiteral("Keep a symbolic link to the pseudo-terminal at this path "
                                                "while running (an existing link there is replaced)."),
                                 QStringLiteral("[link]"));
    QString kinds;
    for (const FaultName &f : kFaultNames)
        kinds += (kinds.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(f.name);
    parser.addOptions({
        {kMemory, QStringLiteral("Keep the chip contents in <file> (64 KiB, raw): read at start when it "
                                 "exists, written after changes and at exit."),
         QStringLiteral("file")},
        {kPaced, QStringLiteral("Pace the line at 57600 baud, 10 bits a byte, in both directions.")},
        {kPageWriteTime, QStringLiteral("The chip's write time for each page, in ms (default 0)."),
         QStringLiteral("ms"), QStringLiteral("0")},
        {kFault, QStringLiteral("Misbehave once: %1. error-code answers <code> instead of carrying the "
                                "request out; bad-checksum spoils a block reply's sum; silence answers "
                                "nothing; split pauses 150 ms in the middle of the reply; extra-bytes "
                                "sends the reply twice in one burst.")
                     .arg(kinds),
         QStringLiteral("kind")},
        {kFaultAt, QStringLiteral("The request (counted from 1) that gets the fault (default 1)."),
         QStringLiteral("n"), QStringLiteral("1")},
        {kErrorCode, QStringLiteral("The code of the error-code fault (default 13)."), QStringLiteral("code"),
         QStringLiteral("13")},
    });

    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.positionalArguments().size() > 1) {
        *error = QStringLiteral("only one link path can be given");
        return std::nullopt;
    }

    SimOptions options;
    options.linkPath = parser.positionalArguments().value(0);
    options.memoryFile = parser.value(kMemory);
    options.timing.paced = parser.isSet(kPaced);
    struct NumberOption {
        const QString &name;
        int low;
        int high;
        int *target;
    };
    int code = 0;
    const NumberOption numbers[] = {
        {kPageWriteTime, 0, 60000, &options.timing.pageWriteMs},
        {kFaultAt, 1, 1 << 30, &options.fault.atRequest},
        {kErrorCode, 0, 255, &code},
    };
    for (const NumberOption &option : numbers) {
        const auto value = number(parser.value(option.name), option.low, option.high);
        if (!value) {
            *error = QStringLiteral("--%1 wants a whole number from %2 to %3").arg(option.name).arg(option.low).arg(option.high);
            return std::nullopt;
        }
        *option.target = *value;
    }
    options.fault.code = static_cast<std::uint8_t>(code);
    if (parser.isSet(kFault)) {
        const QString name = parser.value(kFault);
        const auto found = std::find_if(kFaultNames.begin(), kFaultNames.end(),
                                        [&](const FaultName &f) { return name == QLatin1String(f.name); });
        if (found == kFaultNames.end()) {
            *error = QStringLiteral("unknown fault \"%1\"; one of: %2").arg(name, kinds);
            return std::nullopt;
        }
        options.fault.kind = found->kind;
    }
    return options;
}
