#include "cli/CliOptions.h"

#include "chips/ChipNames.h"
#include "core/ProgramSettings.h"

namespace {
const QString kChip = QStringLiteral("chip");
const QString kPort = QStringLiteral("port");
const QString kSim = QStringLiteral("sim");
const QString kSimMemory = QStringLiteral("sim-memory");
const QString kVerify = QStringLiteral("verify");
const QString kNoVerify = QStringLiteral("no-verify");
const QString kOnlyChanged = QStringLiteral("only-changed");
const QString kMerge = QStringLiteral("merge");
const QString kBackup = QStringLiteral("backup");
const QString kJson = QStringLiteral("json");
const QString kAllowLarger = QStringLiteral("allow-larger-file");
const QString kProgress = QStringLiteral("progress");
const QString kQuiet = QStringLiteral("quiet");
const QString kVerbose = QStringLiteral("verbose");
const QString kFormat = QStringLiteral("format");
const QString kIgnoreChecksums = QStringLiteral("ignore-checksums");
const QString kSerial = QStringLiteral("serial");
const QString kSerialState = QStringLiteral("serial-state");
const QString kSerialEnd = QStringLiteral("serial-end");
const QString kLog = QStringLiteral("log");
const QString kRepeat = QStringLiteral("repeat");
const QString kRepeatCount = QStringLiteral("repeat-count");

// A register value: 0..255, decimal, or hexadecimal after 0x.
std::optional<std::uint8_t> registerValue(const QString &text)
{
    bool ok = false;
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                 : text.toInt(&ok, 10);
    if (!ok || value < 0 || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

const CliCommandInfo *findCommand(const QString &name)
{
    for (const CliCommandInfo &info : cliCommands()) {
        if (name == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

// The refusal of a chip name that fits nothing, with the names nearest it.
QString unknownChip(const QString &name, const QStringList &suggestions)
{
    QString nearest = suggestions.mid(0, suggestions.size() - 1).join(QStringLiteral(", "));
    if (!nearest.isEmpty())
        nearest += QStringLiteral(" or ");
    nearest += suggestions.value(suggestions.size() - 1);
    return suggestions.isEmpty()
               ? QStringLiteral("unknown chip \"%1\" (`zazovod-cli chips` lists them)").arg(name)
               : QStringLiteral("unknown chip \"%1\": did you mean %2? (`zazovod-cli chips` lists them)")
                     .arg(name, nearest);
}

std::optional<CliOptions> refuse(QString *error, const QString &why)
{
    *error = why;
    return std::nullopt;
}

// Reads --serial, --serial-state, --serial-end, --log, --repeat and
// --repeat-count into `options`; the reason when they do not fit together.
std::optional<QString> productionOptions(const QCommandLineParser &parser, CliOptions &options, QString *reason)
{
    const CliCommand command = options.command->command;
    if (parser.isSet(kSerial)) {
        if (command != CliCommand::Program)
            return QStringLiteral("--serial goes with program only");
        QString why;
        options.serial = parseSerialField(parser.value(kSerial), &why);
        if (!options.serial) {
            *reason = QStringLiteral("serial-refused");
            return why;
        }
        if (!parser.isSet(kSerialState) || parser.value(kSerialState).isEmpty())
            return QStringLiteral("--serial needs --serial-state FILE, where the next number is kept (a new "
                                  "file starts at the FIELD's START)");
        options.serialState = parser.value(kSerialState);
        options.serialLast = options.serial->largest();
        if (parser.isSet(kSerialEnd)) {
            const auto last = parseSerialValue(*options.serial, parser.value(kSerialEnd));
            if (!last || *last < options.serial->start)
                *reason = QStringLiteral("serial-refused");
            if (!last)
                return QStringLiteral("--serial-end \"%1\" is not a number the field holds (0..%2)")
                    .arg(parser.value(kSerialEnd), options.serial->text(options.serial->largest()));
            if (*last < options.serial->start)
                return QStringLiteral("--serial-end %1 is below the start %2")
                    .arg(options.serial->text(*last), options.serial->text(options.serial->start));
            options.serialLast = *last;
        }
    } else if (parser.isSet(kSerialState) || parser.isSet(kSerialEnd)) {
        return QStringLiteral("--%1 goes with --serial only").arg(parser.isSet(kSerialState) ? kSerialState : kSerialEnd);
    }
    options.log = parser.value(kLog);
    if (parser.isSet(kLog) && (options.log.isEmpty() || options.log == QLatin1String("-")))
        return QStringLiteral("--log needs a FILE (standard output holds the report)");
    if (!options.log.isEmpty() && !options.command->onChip)
        return QStringLiteral("--log goes with the commands that run on a chip");
    if (!options.log.isEmpty() && options.log == options.serialState)
        return QStringLiteral("--log and --serial-state cannot be one file");

    options.repeat = parser.isSet(kRepeat);
    if (parser.isSet(kRepeatCount)) {
        bool ok = false;
        options.repeatCount = parser.value(kRepeatCount).toInt(&ok);
        if (!ok || options.repeatCount < 1)
            return QStringLiteral("--repeat-count wants a number of chips, 1 or more");
        if (options.repeat)
            return QStringLiteral("--repeat asks before each chip, --repeat-count does not: give one of them");
    }
    if (options.station()) {
        if (!options.command->onChip)
            return QStringLiteral("--repeat goes with the commands that run on a chip");
        if (command == CliCommand::Read)
            return QStringLiteral("--repeat does not go with read: every chip would replace the one FILE");
        if (!options.backup.isEmpty())
            return QStringLiteral("--repeat does not go with --backup: every chip would replace the one backup");
    }
    return std::nullopt;
}
} // namespace

const std::vector<CliCommandInfo> &cliCommands()
{
    static const std::vector<CliCommandInfo> commands{
        {CliCommand::Read, "read", CliCommandInfo::File, true, {BoxStep::Read}},
        {CliCommand::Program, "program", CliCommandInfo::File, true, {BoxStep::Program}},
        {CliCommand::Verify, "verify", CliCommandInfo::File, true, {BoxStep::Verify}},
        {CliCommand::Blank, "blank", CliCommandInfo::None, true, {BoxStep::BlankCheck}},
        {CliCommand::Erase, "erase", CliCommandInfo::None, true, {BoxStep::Erase}},
        {CliCommand::RegRead, "reg-read", CliCommandInfo::None, true, {BoxStep::RegRead}},
        {CliCommand::RegWrite, "reg-write", CliCommandInfo::Value, true, {BoxStep::RegWrite}},
        {CliCommand::Chips, "chips", CliCommandInfo::Pattern, false, {}},
        {CliCommand::Ports, "ports", CliCommandInfo::None, false, {}},
    };
    return commands;
}

std::vector<BoxStep> CliOptions::steps() const
{
    if (onlyChanged) {
        std::vector<BoxStep> steps{BoxStep::ReadBefore, BoxStep::ProgramChanged};
        if (verifyAfterProgram)
            steps.push_back(BoxStep::VerifyWritten);
        return steps;
    }
    std::vector<BoxStep> steps;
    if (!backup.isEmpty() || merge)
        steps.push_back(BoxStep::ReadBefore);
    steps.insert(steps.end(), command->steps.begin(), command->steps.end());
    if (verifyAfterProgram)
        steps.push_back(BoxStep::Verify);
    return steps;
}

QString cliDescription()
{
    return QStringLiteral(
        "Reads, programs, verifies, blank-checks and erases serial EEPROMs on one\n"
        "programmer box or several at once, through the same logic as the window.\n"
        "\n"
        "Commands:\n"
        "  read FILE        read the chip into FILE: raw binary, or Intel HEX when\n"
        "                   FILE ends in .hex (with several boxes, each writes\n"
        "                   FILE with its port's name before the extension);\n"
        "                   - is standard output (the report then goes to\n"
        "                   standard error)\n"
        "  program FILE     program FILE (.hex in any letter case: Intel HEX, else\n"
        "                   raw binary) into the chip and verify it (--no-verify:\n"
        "                   do not); --only-changed writes only the pages that\n"
        "                   differ, --backup saves the chip first\n"
        "  verify FILE      compare the chip with FILE, listing the differences\n"
        "  blank            check that the chip is blank (every byte 0xFF)\n"
        "  erase            erase the chip (MicroWire chips that have an erase)\n"
        "  reg-read         read the status register (SPI chips)\n"
        "  reg-write VALUE  write VALUE (0..255, or 0x00..0xFF) to the status register\n"
        "  chips [PATTERN]  list the chip names for --chip (those whose name,\n"
        "                   caption or family contains PATTERN, * and ? as\n"
        "                   wildcards; a name as printed on a chip lists the\n"
        "                   catalogue's entry for it)\n"
        "  ports            say for COM1..COM8 (or each --port) which device each\n"
        "                   opens and whether this user can open it, and why not;\n"
        "                   exit status 3 when a --port asked for has a problem\n"
        "\n"
        "Without --port the port chosen last in the window is used. FILE is read\n"
        "with the window's loaders: .hex in any letter case is Intel HEX, anything\n"
        "else raw binary. Every HEX record is checked (hex digits only, as long as\n"
        "its byte count says, its own line, its checksum): a damaged record refuses\n"
        "the file with its line and the reason (--ignore-checksums lets wrong\n"
        "checksums pass). For program and verify, - is standard input (raw\n"
        "binary). A raw binary file larger than the chip is refused\n"
        "(--allow-larger-file uses its first bytes); beyond a shorter one the\n"
        "image holds 0xFF, and the report warns.\n"
        "\n"
        "Files are checked before any box starts: a missing folder, a folder as\n"
        "FILE, a file that cannot be replaced, a backup that is the file to\n"
        "program, or two ports that open one device stop the run at once. A FILE\n"
        "that is a character device or a pipe is written into, not replaced.\n"
        "\n"
        "Report: a progress bar per box on a terminal (plain lines otherwise), then\n"
        "a line per box: port, chip, command, result, bytes, seconds, bytes per\n"
        "second, CRC-32 and SHA-256 of the chip data, and the window's messages;\n"
        "a verify lists its first 16 differences, a blank check the first 16\n"
        "bytes that are not 0xFF. With --json, an array of objects with the fields\n"
        "port, chip, command, result (ok, mismatch, not-blank, error), message,\n"
        "bytes, seconds, crc32, sha256, pages_written, pages_total, warnings, and\n"
        "mismatches, not_blank (every one, as {address, expected, actual}) or\n"
        "register where they apply. A warning says when a chip as read looks like\n"
        "the wrong size was chosen (its second half repeats its first, or it is\n"
        "all 0x00 or all 0xFF).\n"
        "\n"
        "Exit status: 0 every box succeeded; 1 a verify found differences or a\n"
        "chip is not blank; 2 usage error (unknown chip or option, a file that\n"
        "cannot be read or that the loader refuses, a file that cannot be\n"
        "written); 3 a port cannot be opened; 4 a link failure (an error code\n"
        "from the box, a bad checksum, no reply).\n"
        "With several boxes the highest status wins. SIGINT, SIGTERM and SIGHUP\n"
        "stop the boxes after the exchange under way; the report follows and the\n"
        "exit status is 128 + the signal's number (130, 143, 129); an interrupted\n"
        "read saves no file. A second signal ends the program at once.\n"
        "\n"
        "Production runs: --serial writes a number into every chip (taken from\n"
        "--serial-state, which is written and synced before the chip is touched,\n"
        "so a number is never issued twice, even after a crash; a failed chip's\n"
        "number is not reused), --log appends a JSON line per chip, --repeat keeps\n"
        "the ports open and asks for one chip after another (--repeat-count N:\n"
        "N chips without asking). In station mode the text report comes after\n"
        "each chip and a tally per box goes to standard error; with --json one\n"
        "array holds every chip, each with its round. A run that would pass\n"
        "--serial-end, or a log that cannot be written, stops before the next\n"
        "chip with status 2.");
}

std::optional<CliOptions> parseCliOptions(QCommandLineParser &parser, const QStringList &arguments, QString *error,
                                          QString *reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    *reason = QStringLiteral("usage");
    parser.setApplicationDescription(cliDescription());
    parser.addHelpOption();
    // -v is --verbose here, as in the tools this one sits beside: the
    // version has its long option only.
    parser.addOption({QStringLiteral("version"), QStringLiteral("Displays version information.")});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands above."),
                                 QStringLiteral("COMMAND [ARG]"));
    parser.addOptions({
        {kChip,
         QStringLiteral("Chip type: the name before the dashes in the window's menu (24C16, 93C46x8, "
                        "25040), in any letter case; `chips` lists them. Names as printed on the chips "
                        "are taken where the chip is the catalogue's (AT24C02, 24LC256, M24C02, "
                        "CAT24C16, 93LC46x16, 25LC640, 25AA040)."),
         QStringLiteral("NAME")},
        {kPort,
         QStringLiteral("COM1..COM8 (mapped to a device as the window maps them) or a device path. "
                        "Repeat it to run the command on several boxes at once."),
         QStringLiteral("PORT")},
        {kSim,
         QStringLiteral("Run against a simulated box started inside the program (one per --port); no "
                        "hardware needed.")},
        {kSimMemory,
         QStringLiteral("With --sim (one box): keep the simulated chip's contents in FILE (64 KiB, "
                        "raw), read at start when it exists and written at the end."),
         QStringLiteral("FILE")},
        {kVerify, QStringLiteral("After program, verify the chip against the file (the default).")},
        {kNoVerify, QStringLiteral("With program: do not verify the chip after writing it.")},
        {kOnlyChanged,
         QStringLiteral("With program: read the chip first and write only the 128-byte pages that differ "
                        "from the file; with --verify, read back only those pages.")},
        {kMerge,
         QStringLiteral("With program and an Intel HEX file: read the chip first and keep its own bytes "
                        "wherever the file has no data (to patch a region of a chip).")},
        {kBackup,
         QStringLiteral("With program or erase: save the chip's contents to FILE before anything is "
                        "written (Intel HEX for .hex, else raw binary; with several boxes, one file per "
                        "box as for read)."),
         QStringLiteral("FILE")},
        {kJson,
         QStringLiteral("Print one JSON array with an object per box on standard output instead of the "
                        "text report.")},
        {kProgress,
         QStringLiteral("Show progress on standard error also when it is not a terminal (on a terminal it "
                        "always shows).")},
        {{QStringLiteral("q"), kQuiet},
         QStringLiteral("Print nothing on standard error but errors, and in the text report only the boxes "
                        "that did not succeed.")},
        {{QStringLiteral("v"), kVerbose},
         QStringLiteral("Say on standard error which device each port opens, the wait while the box settles, "
                        "and what a failing box answered.")},
        {kFormat,
         QStringLiteral("Read or write FILE as Intel HEX (hex) or raw binary (bin) whatever its extension."),
         QStringLiteral("hex|bin")},
        {kAllowLarger,
         QStringLiteral("With program or verify: accept a raw binary file larger than the chip and use "
                        "its first bytes, as many as the chip holds.")},
        {kIgnoreChecksums,
         QStringLiteral("With program or verify: let a wrong checksum in an Intel HEX record pass, for "
                        "files from a tool known to write wrong checksums; digits, record lengths and "
                        "line ends are still checked.")},
        {kSerial,
         QStringLiteral("With program: write a serial number into each chip on top of the file, as "
                        "FORMAT@ADDRESS:START[+STEP]. FORMAT is decN (N ASCII decimal digits), hexN (N "
                        "ASCII hex digits), leN or beN (N bytes of binary, little- or big-endian, N = "
                        "1..8) or mac (a MAC-48 address, 6 bytes); ADDRESS, START and STEP are decimal "
                        "or 0x hex, a mac START is 00-11-22-00-00-00. Examples: dec8@0x10:1000, "
                        "hex4@0x20:0x0A00+2, le4@0:1, mac@0xFA:00-11-22-00-00-00. Needs --serial-state."),
         QStringLiteral("FIELD")},
        {kSerialState,
         QStringLiteral("With --serial: the file that keeps the next serial number (created when "
                        "missing; locked while a number is taken, and written and synced before the "
                        "chip is touched, so that no number is issued twice)."),
         QStringLiteral("FILE")},
        {kSerialEnd,
         QStringLiteral("With --serial: the last number that may be issued; a chip that would need a "
                        "number past it is not touched and the run stops (exit status 2)."),
         QStringLiteral("N")},
        {kLog,
         QStringLiteral("Append one JSON line per chip to FILE: time (UTC), host, port, device, chip, "
                        "file and its SHA-256, serial number, result and reason, CRC-32, seconds. Each "
                        "line is written whole and synced."),
         QStringLiteral("FILE")},
        {kRepeat,
         QStringLiteral("Station mode: keep the ports open and, after each chip, ask on the terminal for "
                        "the next (Enter: next, q: stop); a tally per box after each chip and at the end.")},
        {kRepeatCount,
         QStringLiteral("Station mode without asking: run N chips one after another on the open ports."),
         QStringLiteral("N")},
    });

    if (!parser.parse(arguments))
        return refuse(error, parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version")))
        return CliOptions{};

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return refuse(error, QStringLiteral("no command given"));
    CliOptions options;
    options.command = findCommand(positional[0]);
    if (!options.command)
        return refuse(error, QStringLiteral("unknown command \"%1\"").arg(positional[0]));
    const int wanted = options.command->argument == CliCommandInfo::None ? 1 : 2;
    if (positional.size() < wanted && options.command->argument != CliCommandInfo::Pattern)
        return refuse(error, QStringLiteral("%1 needs %2")
                                 .arg(positional[0], options.command->argument == CliCommandInfo::File
                                                         ? QStringLiteral("a FILE")
                                                         : QStringLiteral("a VALUE")));
    if (positional.size() > wanted)
        return refuse(error, QStringLiteral("unexpected \"%1\"").arg(positional[wanted]));
    if (options.command->argument == CliCommandInfo::File)
        options.file = positional[1];
    if (options.command->argument == CliCommandInfo::Pattern)
        options.pattern = positional.value(1);
    if (options.command->argument == CliCommandInfo::Value) {
        const auto value = registerValue(positional[1]);
        if (!value)
            return refuse(error, QStringLiteral("\"%1\" is not a register value (0..255 or 0x00..0xFF)")
                                     .arg(positional[1]));
        options.registerValue = *value;
    }

    options.sim = parser.isSet(kSim);
    options.simMemory = parser.value(kSimMemory);
    // program verifies what it wrote unless told not to.
    options.verifyAfterProgram = options.command->command == CliCommand::Program && !parser.isSet(kNoVerify);
    options.onlyChanged = parser.isSet(kOnlyChanged);
    options.merge = parser.isSet(kMerge);
    options.backup = parser.value(kBackup);
    options.json = parser.isSet(kJson);
    options.allowLargerFile = parser.isSet(kAllowLarger);
    options.progress = parser.isSet(kProgress);
    options.quiet = parser.isSet(kQuiet);
    options.verbose = parser.isSet(kVerbose);
    if (parser.isSet(kFormat)) {
        const QString format = parser.value(kFormat).toLower();
        if (format != QLatin1String("hex") && format != QLatin1String("bin"))
            return refuse(error, QStringLiteral("--format takes hex or bin, not \"%1\"").arg(parser.value(kFormat)));
        if (options.command->argument != CliCommandInfo::File)
            return refuse(error, QStringLiteral("--format goes with read, program or verify only"));
        options.hexFormat = format == QLatin1String("hex");
    }
    if (options.quiet && options.verbose)
        return refuse(error, QStringLiteral("--quiet and --verbose contradict each other"));
    options.ignoreChecksums = parser.isSet(kIgnoreChecksums);
    options.ports = parser.values(kPort);

    if (parser.isSet(kVerify) && options.command->command != CliCommand::Program)
        return refuse(error, QStringLiteral("--verify goes with program only"));
    if (parser.isSet(kNoVerify) && options.command->command != CliCommand::Program)
        return refuse(error, QStringLiteral("--no-verify goes with program only"));
    if (parser.isSet(kVerify) && parser.isSet(kNoVerify))
        return refuse(error, QStringLiteral("--verify and --no-verify contradict each other"));
    if (options.onlyChanged && options.command->command != CliCommand::Program)
        return refuse(error, QStringLiteral("--only-changed goes with program only"));
    if (options.merge && options.command->command != CliCommand::Program)
        return refuse(error, QStringLiteral("--merge goes with program only"));
    if (parser.isSet(kBackup) && options.backup.isEmpty())
        return refuse(error, QStringLiteral("--backup needs a FILE"));
    if (!options.backup.isEmpty() && options.command->command != CliCommand::Program
        && options.command->command != CliCommand::Erase)
        return refuse(error, QStringLiteral("--backup goes with program or erase only"));
    if (options.backup == QLatin1String("-"))
        return refuse(error, QStringLiteral("--backup needs a file (\"-\" is not one: standard output holds "
                                            "the report)"));
    if (options.allowLargerFile && options.command->command != CliCommand::Program
        && options.command->command != CliCommand::Verify)
        return refuse(error, QStringLiteral("--allow-larger-file goes with program or verify only"));
    if (options.ignoreChecksums && options.command->command != CliCommand::Program
        && options.command->command != CliCommand::Verify)
        return refuse(error, QStringLiteral("--ignore-checksums goes with program or verify only"));
    if (!options.simMemory.isEmpty() && !options.sim)
        return refuse(error, QStringLiteral("--sim-memory goes with --sim only"));
    if (const auto problem = productionOptions(parser, options, reason))
        return refuse(error, *problem);
    if (!options.command->onChip)
        return options;

    if (!parser.isSet(kChip))
        return refuse(error, QStringLiteral("%1 needs --chip NAME (`zazovod-cli chips` lists them)")
                                 .arg(positional[0]));
    const ChipLookup chip = findChipByName(parser.value(kChip));
    if (!chip.row && !chip.candidates.isEmpty())
        return refuse(error, QStringLiteral("chip \"%1\" comes in more than one organisation: %2")
                                 .arg(parser.value(kChip), chip.candidates.join(QStringLiteral(", "))));
    if (!chip.row) {
        *reason = QStringLiteral("unknown-chip");
        return refuse(error, unknownChip(parser.value(kChip), chip.suggestions));
    }
    options.chip = chip.row;
    const CliCommand command = options.command->command;
    if (command == CliCommand::Erase && !chip.row->erase)
        return refuse(error, QStringLiteral("%1 has no erase command (the window offers Erase for MicroWire "
                                            "chips only)")
                                 .arg(chipName(*chip.row)));
    if ((command == CliCommand::RegRead || command == CliCommand::RegWrite) && !chip.row->reg)
        return refuse(error, QStringLiteral("%1 has no status register (SPI chips have one)")
                                 .arg(chipName(*chip.row)));

    if (options.ports.isEmpty())
        options.ports << (options.sim ? QStringLiteral("COM1") : readStoredPortName());
    if (options.ports.removeDuplicates() > 0)
        return refuse(error, QStringLiteral("a port is given twice"));
    if (command == CliCommand::Read && options.file == QLatin1String("-") && options.ports.size() > 1)
        return refuse(error, QStringLiteral("read - writes standard output, which holds one chip: give a FILE "
                                            "for several boxes"));
    if (!options.simMemory.isEmpty() && options.ports.size() > 1)
        return refuse(error, QStringLiteral("--sim-memory keeps one chip: give one --port at most"));
    if (options.serial && options.serial->address + options.serial->size() > chip.row->BufferSize) {
        *reason = QStringLiteral("serial-refused");
        return refuse(error, QStringLiteral("--serial: the field at 0x%1..0x%2 does not fit in the %3 (%4 bytes, "
                                            "0x0..0x%5)")
                                 .arg(QString::number(options.serial->address, 16).toUpper(),
                                      QString::number(options.serial->address + options.serial->size() - 1, 16).toUpper(),
                                      chipName(*chip.row))
                                 .arg(chip.row->BufferSize)
                                 .arg(QString::number(chip.row->BufferSize - 1, 16).toUpper()));
    }
    return options;
}
