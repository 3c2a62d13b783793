// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The long names of zazovod-cli's options, as the parser knows them.
namespace CliOption {
// Names are written without dashes, as QCommandLineOption wants them and as isSet() and value()
// look them up. A new option needs a constant here and a row in the option table of CliHelp.cpp,
// whose order, not this one, is what the help shows.
inline const QString Chip = QStringLiteral("chip");
inline const QString Port = QStringLiteral("port");
inline const QString Sim = QStringLiteral("sim");
inline const QString SimMemory = QStringLiteral("sim-memory");
// Spelled like the `verify` command without clashing with it: the parser keeps options and
// positional arguments apart.
inline const QString Verify = QStringLiteral("verify");
inline const QString NoVerify = QStringLiteral("no-verify");
inline const QString OnlyChanged = QStringLiteral("only-changed");
inline const QString Merge = QStringLiteral("merge");
inline const QString Pad = QStringLiteral("pad");
inline const QString Backup = QStringLiteral("backup");
inline const QString Json = QStringLiteral("json");
inline const QString AllowLarger = QStringLiteral("allow-larger-file");
inline const QString AllowEmpty = QStringLiteral("allow-empty");
inline const QString Progress = QStringLiteral("progress");
inline const QString Quiet = QStringLiteral("quiet");
inline const QString Verbose = QStringLiteral("verbose");
inline const QString Format = QStringLiteral("format");
inline const QString IgnoreChecksums = QStringLiteral("ignore-checksums");
inline const QString Serial = QStringLiteral("serial");
inline const QString SerialState = QStringLiteral("serial-state");
inline const QString SerialEnd = QStringLiteral("serial-end");
inline const QString SerialOverwrites = QStringLiteral("serial-overwrites");
inline const QString SerialWarn = QStringLiteral("serial-warn");
inline const QString Renumber = QStringLiteral("renumber");
inline const QString Job = QStringLiteral("job");
inline const QString Key = QStringLiteral("key");
inline const QString Log = QStringLiteral("log");
inline const QString Spool = QStringLiteral("spool");
inline const QString DbWait = QStringLiteral("db-wait");
inline const QString StationRole = QStringLiteral("station-role");
inline const QString Reader = QStringLiteral("reader");
inline const QString Operator = QStringLiteral("operator");
inline const QString Repeat = QStringLiteral("repeat");
inline const QString RepeatCount = QStringLiteral("repeat-count");
inline const QString QuietBell = QStringLiteral("quiet-bell");
inline const QString MaxMismatches = QStringLiteral("max-mismatches");
inline const QString Shift = QStringLiteral("shift");
inline const QString Since = QStringLiteral("since");
inline const QString Until = QStringLiteral("until");
inline const QString ChipHistory = QStringLiteral("chip-history");
inline const QString Csv = QStringLiteral("csv");
inline const QString Table = QStringLiteral("table");

// The options that have a one-letter name too, as users of avrdude and
// minipro type them (see the README's table of conventions).
struct ShortName {
    // One letter without its dash: in its default mode the parser reads `-qv` as -q and -v, so a
    // longer name would not be found after a single dash.
    const char *letter;
    // Refers to one of the constants above instead of copying it, so an entry must name an object
    // that lives as long as the table, not a temporary.
    const QString &option;
};
// Each letter may stand here once, and `h` is taken by the help option.
inline const ShortName kShortNames[] = {
    {"c", Chip},
    {"p", Port},
    {"q", Quiet},
    {"v", Verbose},
    {"j", Json},
    {"f", Format},
};

// The names an option is known by: its letter, if it has one, and its long
// name.
inline QStringList optionNames(const QString &option)
{
    // Compares the text, not the address, so any equal string finds its letter. The letter goes
    // first: Chip gives {"c", "chip"}, which the help shows as -c, --chip.
    for (const ShortName &name : kShortNames) {
        if (name.option == option)
            return {QLatin1String(name.letter), option};
    }
    // An option without a letter keeps its long name alone: Sim gives {"sim"}.
    return {option};
}
} // namespace CliOption
