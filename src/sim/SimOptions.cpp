// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimOptions.h"

#include <algorithm>
#include <array>

namespace {
// Declares the simulator's options on the parser, reads the arguments and turns them into a
// SimOptions value. The fault table serves both ways: its names and help texts go into the option
// descriptions, and a name given on the command line is looked up in it for its kind. The numeric
// options share a second table of ranges and targets. The first bad value ends the work with a
// reason, and the half-filled result is dropped.
struct FaultName {
    const char *name;
    BoxFault::Kind kind;
    const char *help;
};

// The size is written out, so a row added without raising it does not compile. A size raised
// without a row does compile and leaves an entry with a null name, so change the two together.
constexpr std::array<FaultName, 19> kFaultNames{{
    {"error-code", BoxFault::Kind::ErrorCode, "answers <code> instead of carrying the request out"},
    {"bad-checksum", BoxFault::Kind::WrongChecksum, "spoils a block reply's sum"},
    {"silence", BoxFault::Kind::Silence, "answers nothing"},
    {"data-refused", BoxFault::Kind::DataRefused,
     "answers a data pack with 11 instead of 16 and does not take its bytes (other requests as usual)"},
    {"read-refused", BoxFault::Kind::ReadRefused,
     "answers a block read with the lone byte 11 (other requests as usual)"},
    {"noisy-error", BoxFault::Kind::NoisyErrorCode,
     "answers the --error-noise bytes and then <code> in one write instead of carrying the request out"},
    {"stale", BoxFault::Kind::StaleReply,
     "carries the request out but sends the previous request's reply again in its place (a late or repeated "
     "reply)"},
    {"split", BoxFault::Kind::SplitReply, "pauses 150 ms in the middle of the reply"},
    {"extra-bytes", BoxFault::Kind::ExtraBytes, "sends the reply twice in one burst"},
    {"late-surplus", BoxFault::Kind::LateSurplus, "sends 55 04 3 ms after the reply"},
    {"doubled", BoxFault::Kind::DoubledReply, "sends a one-byte reply twice, the copy 1 ms later"},
    {"byte-by-byte", BoxFault::Kind::BytePerWrite, "sends the reply one byte at a time, 1 ms apart"},
    {"noise", BoxFault::Kind::NoiseInFront, "puts two noise bytes (00 FF) in front of the reply"},
    {"lookalikes", BoxFault::Kind::LookalikeNoise,
     "puts nine stray bytes that hold pieces of replies (00 FF 55 AA 04 0B 10 06 A5) in front of the reply"},
    {"stray-then-split", BoxFault::Kind::StrayThenSplit,
     "sends a stray byte (55) with the first half of the reply and the rest 150 ms later"},
    {"stray", BoxFault::Kind::StrayByte, "sends a stray byte (55) 20 ms after the reply"},
    {"late", BoxFault::Kind::LateReply, "holds the reply until --fault-delay ms after the request"},
    {"unplug", BoxFault::Kind::Unplug,
     "answers nothing and goes away: the pseudo-terminal closes and a new one comes back after "
     "--replug-after ms (the link path follows it)"},
    {"unplug-after-open", BoxFault::Kind::UnplugAfterOpen,
     "goes away as unplug does --fault-delay ms after the program opens the pseudo-terminal, whether "
     "or not a request came (--fault-at does not apply)"},
}};

// The declarations and the lookups share these names because QCommandLineParser finds options by
// text: a misspelled lookup would still compile and give only a warning and an empty value at run
// time.
const QString kFault = QStringLiteral("fault");
const QString kFaultAt = QStringLiteral("fault-at");
const QString kErrorCode = QStringLiteral("error-code");
const QString kMemory = QStringLiteral("memory");
const QString kRequests = QStringLiteral("requests");
const QString kPaced = QStringLiteral("paced");
const QString kPageWriteTime = QStringLiteral("page-write-time");
const QString kRandomFaults = QStringLiteral("random-faults");
const QString kSeed = QStringLiteral("seed");
const QString kReplugAfter = QStringLiteral("replug-after");
const QString kNoise = QStringLiteral("error-noise");
const QString kFaultDelay = QStringLiteral("fault-delay");

// A whole number from `low` to `high`, or nothing.
std::optional<int> number(const QString &text, int low, int high)
{
    bool ok = false;
    // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. On failure toInt()
    // returns 0, which may lie inside the range, so `ok` has to be tested as well; it is false for
    // empty text, for "12ms" and for a number too large for an int.
    const int value = text.toInt(&ok, 0);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}
} // namespace

// Call it once for each parser, since the parser refuses an option name that is already declared.
// The parser keeps what it read, so the caller can still query it afterwards.
std::optional<SimOptions> parseSimOptions(QCommandLineParser &parser, const QStringList &arguments, QString *error)
{
    parser.setApplicationDescription(QStringLiteral(
        "A simulated EEPROM programmer box on a pseudo-terminal.\n"
        "Prints the pseudo-terminal's path and answers the 12-byte request packs\n"
        "written to it as the box does, over a 64 KiB chip memory that starts blank\n"
        "(0xFF). Point COMn at the link path in the settings (group Ports, key COMn)\n"
        "to use it from the program. Stops on SIGINT or SIGTERM."));
    parser.addHelpOption();
    // The version has its long option only, as in zazovod-cli, where -v is
    // --verbose.
    parser.addOption({QStringLiteral("version"), QStringLiteral("Displays version information.")});
    parser.addPositionalArgument(QStringLiteral("link"),
                                 QStringLiteral("Keep a symbolic link to the pseudo-terminal at this path "
                                                "while running (an existing link there is replaced)."),
                                 QStringLiteral("[link]"));
    // One pass over the table builds two texts: `kinds` is the bare list for the unknown-fault
    // message ("error-code, bad-checksum, ..."), and `kindHelp` has a line with an explanation for
    // each kind.
    QString kinds;
    QString kindHelp;
    for (const FaultName &f : kFaultNames) {
        kinds += (kinds.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(f.name);
        kindHelp += QStringLiteral("\n  %1: %2.").arg(QLatin1String(f.name), QLatin1String(f.help));
    }
    // Built from the same list that the box draws its random faults from, so the help names just
    // the kinds that can come up.
    QString harmless;
    for (const HarmlessFault &h : kHarmlessFaults) {
        // The result is used without a test against end(), so a kind in kHarmlessFaults must have
        // a row in kFaultNames.
        const auto f = std::find_if(kFaultNames.begin(), kFaultNames.end(),
                                    [&h](const FaultName &n) { return n.kind == h.kind; });
        harmless += (harmless.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(f->name)
                    + (h.blockRepliesOnly ? QStringLiteral(" (block replies only)") : QString());
    }
    // Defaults are given as text because the parser hands them back through value() just like
    // typed ones. An entry without a value name, such as --paced, is a plain switch and is read
    // with isSet().
    parser.addOptions({
        {kMemory, QStringLiteral("Keep the chip contents in <file> (64 KiB, raw): read at start when it "
                                 "exists, written after changes and at exit."),
         QStringLiteral("file")},
        {kRequests, QStringLiteral("Append a line to <file> for each request the box takes, as it takes it: "
                                   "the command (block-read, page-write, data, erase, register-read, "
                                   "register-write) and the request's bytes in hexadecimal."),
         QStringLiteral("file")},
        {kPaced, QStringLiteral("Pace the line at 57600 baud, 10 bits a byte, in both directions.")},
        {kPageWriteTime, QStringLiteral("The chip's write time for each page, in ms (default 0)."),
         QStringLiteral("ms"), QStringLiteral("0")},
        {kFault, QStringLiteral("Misbehave once, at the request --fault-at names:%1").arg(kindHelp),
         QStringLiteral("kind")},
        {kFaultAt, QStringLiteral("The request (counted from 1) that gets the fault (default 1)."),
         QStringLiteral("n"), QStringLiteral("1")},
        {kErrorCode, QStringLiteral("The code of the error-code and noisy-error faults (default 13)."),
         QStringLiteral("code"), QStringLiteral("13")},
        {kNoise, QStringLiteral("The stray bytes of the noisy-error fault, in hexadecimal (default 3c10)."),
         QStringLiteral("hex"), QStringLiteral("3c10")},
        {kFaultDelay,
         QStringLiteral("The time of the late and unplug-after-open faults, in ms (default %1).")
             .arg(BoxFault::kDefaultDelayMs),
         QStringLiteral("ms"), QString::number(BoxFault::kDefaultDelayMs)},
        {kRandomFaults,
         QStringLiteral("Give each request, with a chance of <percent> in 100, one of the harmless faults "
                        "that fit its reply, picked at random (%1); 0 (the default) gives none.")
             .arg(harmless),
         QStringLiteral("percent"), QStringLiteral("0")},
        {kSeed, QStringLiteral("The seed of the random faults (default 1)."), QStringLiteral("n"),
         QStringLiteral("1")},
        {kReplugAfter, QStringLiteral("How long the unplugged box stays away, in ms (default 1000)."),
         QStringLiteral("ms"), QStringLiteral("1000")},
    });

    // Unlike process(), parse() neither prints nor exits: --help and --version are only recorded,
    // and the work goes on with the defaults of the other options.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.positionalArguments().size() > 1) {
        *error = QStringLiteral("only one link path can be given");
        return std::nullopt;
    }

    SimOptions options;
    // value(0) gives an empty string when no link was named, where at(0) would be out of range.
    options.linkPath = parser.positionalArguments().value(0);
    options.memoryFile = parser.value(kMemory);
    options.requestsFile = parser.value(kRequests);
    options.timing.paced = parser.isSet(kPaced);
    // The option's name, its range with both ends included, and where the result goes. The targets
    // point into `options` and `code`, so both must be declared before the table and outlive the
    // loop.
    struct NumberOption {
        const QString &name;
        int low;
        int high;
        int *target;
    };
    // Read as an int because the table's targets are ints. The range 0 to 255 in its row makes the
    // later cast to a byte lossless.
    int code = 0;
    const NumberOption numbers[] = {
        {kPageWriteTime, 0, 60000, &options.timing.pageWriteMs},
        {kFaultAt, 1, 1 << 30, &options.fault.atRequest},
        {kErrorCode, 0, 255, &code},
        {kRandomFaults, 0, 100, &options.randomFaultPercent},
        {kSeed, 0, 1 << 30, &options.seed},
        {kReplugAfter, 0, 600000, &options.replugAfterMs},
        {kFaultDelay, 0, 600000, &options.fault.delayMs},
    };
    // An option that was left out yields its declared default, so each target is written either
    // way and the initial values in SimOptions do not survive here. To change a default, change
    // its text in the declaration above.
    for (const NumberOption &option : numbers) {
        const auto value = number(parser.value(option.name), option.low, option.high);
        if (!value) {
            *error = QStringLiteral("--%1 wants a whole number from %2 to %3").arg(option.name).arg(option.low).arg(option.high);
            return std::nullopt;
        }
        *option.target = *value;
    }
    options.fault.code = static_cast<std::uint8_t>(code);
    const QByteArray noiseText = parser.value(kNoise).toLatin1();
    // fromHex() skips characters that are not hex digits and accepts an odd number of digits, so
    // the bytes are turned back into text and compared. "3c1" becomes 03 C1, reads back as "03c1"
    // and is refused; "3c 10" loses its space and is refused too. toHex() writes lower case, so
    // the typed text is lowered first and "3C10" passes.
    const QByteArray noise = QByteArray::fromHex(noiseText);
    if (noise.isEmpty() || noise.toHex() != noiseText.toLower()) {
        *error = QStringLiteral("--error-noise wants bytes in hexadecimal, two digits each (3c10)");
        return std::nullopt;
    }
    options.fault.noise.assign(noise.begin(), noise.end());
    // Without --fault the kind keeps its initial value. The code, delay, noise and request number
    // are checked and stored even then, so a bad --error-noise is refused whether or not a fault
    // uses it.
    if (parser.isSet(kFault)) {
        const QString name = parser.value(kFault);
        // The name must match in full and in lower case: "Split" or "spl" does not find "split".
        const auto found = std::find_if(kFaultNames.begin(), kFaultNames.end(),
                                        [&](const FaultName &f) { return name == QLatin1String(f.name); });
        // The two-argument arg() fills both places in one pass, so a typed name that itself
        // contains "%2" is shown as typed.
        if (found == kFaultNames.end()) {
            *error = QStringLiteral("unknown fault \"%1\"; one of: %2").arg(name, kinds);
            return std::nullopt;
        }
        options.fault.kind = found->kind;
    }
    return options;
}
