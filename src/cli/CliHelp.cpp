// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliHelp.h"

#include "cli/CliOptionNames.h"

#include <QCommandLineParser>

namespace {
// Every option with its help text, in the order --help lists them.
QList<QCommandLineOption> optionTable()
{
    using namespace CliOption;
    // Whether a row has a third string decides how the parser reads the option: with one, such as
    // NAME, the option takes a value; without one it is a plain switch. Were NAME dropped from the
    // --chip row, `--chip 24C16 read out.bin` would give the positional arguments 24C16, read,
    // out.bin, and 24C16 would stand where the command belongs. No row passes a default value, so
    // the parser's value of an option not given is empty, and a default named in a text is just
    // words: the 60 of --db-wait has to agree with CliOptions::databaseWait.
    return {
        {optionNames(Chip),
         QStringLiteral("Chip type: the name before the dashes in the window's menu (24C16, 93C46x8, "
                        "25040), in any letter case; `chips` lists them. Names as printed on the chips "
                        "are taken where the chip is the catalogue's (AT24C02, 24LC256, M24C02, "
                        "CAT24C16, 93LC46x16, 25LC640, 25AA040, M95040), with revision, package, "
                        "temperature and voltage letters (AT24C02C, 25LC640A, 24LC256-I/P); on 93xx "
                        "parts A is 8-bit, B 16-bit, C asks for the organisation (93LC46B = 93C46x16). "
                        "A part larger than any here (24LC1025) is told the largest of its family."),
         QStringLiteral("NAME")},
        {optionNames(Port),
         QStringLiteral("COM1..COM8 (mapped to a device as the window maps them) or a device path. "
                        "Repeat it to run the command on several boxes at once."),
         QStringLiteral("PORT")},
        {optionNames(Sim),
         QStringLiteral("Run against a simulated box started inside the program (one per --port); no "
                        "hardware needed.")},
        {optionNames(SimMemory),
         QStringLiteral("With --sim (one box): keep the simulated chip's contents in FILE (64 KiB, "
                        "raw), read at start when it exists and written at the end."),
         QStringLiteral("FILE")},
        {optionNames(Verify),
         QStringLiteral("After program, verify the chip against the file (the default). With read: read the "
                        "chip a second time and fail on any difference, listing the addresses (a late or "
                        "repeated reply on the line cannot pass unseen); the read takes twice as long.")},
        {optionNames(NoVerify), QStringLiteral("With program: do not verify the chip after writing it.")},
        {optionNames(OnlyChanged),
         QStringLiteral("With program: read the chip first and write only the 128-byte pages that differ "
                        "from the file; with --verify, read back only those pages.")},
        {optionNames(Merge),
         QStringLiteral("With program and an Intel HEX file: keep the chip's own bytes wherever the file "
                        "has no data (what a HEX file that defines only a part of the chip does anyway).")},
        {optionNames(Pad),
         QStringLiteral("With program or verify and an Intel HEX file that defines only a part of the chip: "
                        "fill the gaps with 0xFF and program or verify the whole chip, instead of changing "
                        "and comparing only the file's bytes (contradicts --merge).")},
        {optionNames(Backup),
         QStringLiteral("With program or erase: save the chip's contents to FILE before anything is "
                        "written (Intel HEX for .hex, .ihx, .ihex and .eep, else raw binary; with several boxes, one file per "
                        "box as for read)."),
         QStringLiteral("FILE")},
        {optionNames(Json),
         QStringLiteral("Print one JSON object on standard output instead of the text report (schema 1, "
                        "described by zazovod-cli.schema.json): indented on a terminal, on one line "
                        "otherwise.")},
        {optionNames(MaxMismatches),
         QStringLiteral("List at most N differences per box (a verify's mismatches, a blank check's bytes "
                        "that are not 0xFF); the count of all is always given. 0 lists all. Default: 16 in "
                        "the text report, all in JSON."),
         QStringLiteral("N")},
        {optionNames(Progress),
         QStringLiteral("Show progress on standard error also when it is not a terminal (on a terminal it "
                        "always shows).")},
        {optionNames(Quiet),
         QStringLiteral("Print nothing on standard error but errors, and in the text report only the boxes "
                        "that did not succeed.")},
        {optionNames(Verbose),
         QStringLiteral("Say on standard error which device each port opens, the wait while the box settles, "
                        "and what a failing box answered.")},
        {optionNames(Format),
         QStringLiteral("Read or write FILE as Intel HEX (hex) or raw binary (bin) whatever its extension."),
         QStringLiteral("hex|bin")},
        {optionNames(AllowLarger),
         QStringLiteral("With program or verify: accept a raw binary file larger than the chip and use "
                        "its first bytes, as many as the chip holds.")},
        {optionNames(AllowEmpty),
         QStringLiteral("With program or verify: take an empty file (or standard input) or an Intel HEX file "
                        "without a data record, which are refused otherwise: a raw binary one programs or "
                        "compares all 0xFF, a HEX one changes and compares nothing (with --pad: all 0xFF).")},
        {optionNames(IgnoreChecksums),
         QStringLiteral("With program or verify: let a wrong checksum in an Intel HEX record pass, for "
                        "files from a tool known to write wrong checksums; digits, record lengths and "
                        "line ends are still checked.")},
        {optionNames(Serial),
         QStringLiteral("With program: write a serial number into each chip on top of the file, as "
                        "FORMAT@ADDRESS:START[+STEP][,prefix=TEXT][,name=NAME]. FORMAT is decN (N ASCII "
                        "decimal digits), hexN (N ASCII hex digits), leN or beN (N bytes of binary, little- "
                        "or big-endian, N = 1..8), bcdN (N bytes of packed BCD, N = 1..9) or mac (a MAC-48 "
                        "address, 6 bytes, that stays in its vendor block; a group address is refused); "
                        "ADDRESS, START and STEP are decimal or 0x hex, a mac START is 00-11-22-00-00-00; "
                        "prefix= puts text before dec and hex digits. Or a checksum written after the "
                        "numbers: crc16@ADDRESS:FROM-TO (CRC-16/CCITT-FALSE, big-endian), crc32@... "
                        "(CRC-32 as zip, little-endian) or sum8@... (8-bit sum). Examples: dec8@0x10:1000, "
                        "dec6@0x10:1000,prefix=SN-, hex4@0x20:0x0A00+2, mac@0xFA:00-11-22-00-00-00, "
                        "crc16@0x7E:0x00-0x7D. Give it once per field; each numbered field needs its own "
                        "--serial-state (and may have a --serial-end), given after it. A field on bytes "
                        "the file defines (a binary file: bytes that are not 0xFF) is refused."),
         QStringLiteral("FIELD")},
        {optionNames(SerialState),
         QStringLiteral("With --serial: the file that keeps the next serial number (created when "
                        "missing; a symbolic link is followed to the file it points to; locked while a "
                        "number is taken, and written and synced before the chip is touched, so that no "
                        "number is issued twice). Its folder must not be writable by others; its "
                        "zazovod.issued records every range taken there."),
         QStringLiteral("FILE")},
        {optionNames(SerialEnd),
         QStringLiteral("With --serial: the last number that may be issued; a chip that would need a "
                        "number past it is not touched and the run stops (exit status 2)."),
         QStringLiteral("N")},
        {optionNames(SerialOverwrites),
         QStringLiteral("With --serial: let the fields replace bytes the file defines (a binary file: "
                        "bytes that are not 0xFF), which are refused otherwise.")},
        {optionNames(SerialWarn),
         QStringLiteral("With --serial in station mode: warn on standard error once fewer than N numbers "
                        "are left (default: 10 % of the field's range)."),
         QStringLiteral("N")},
        {optionNames(Job),
         QStringLiteral("Run the job described in the JSON file FILE (command, chip, file and its SHA-256, "
                        "fields, log, spool); only --port, --sim, --repeat, --repeat-count, --operator, --key, "
                        "--renumber and --db-wait may be given with it. `zazovod-cli job-check FILE` checks a job "
                        "without a box."),
         QStringLiteral("FILE")},
        {optionNames(Key),
         QStringLiteral("The supervisor's key a locked job is checked with (--job, job-check) or locked with "
                        "(job-lock): a file outside the job's folder that only its owner may read; without "
                        "--key, the file the setting JobKey names. With a key, only a job locked by it runs."),
         QStringLiteral("FILE")},
        {optionNames(Log),
         QStringLiteral("Append one JSON line per chip to FILE: time and start of the run (UTC), host, "
                        "version, operator, port, device, chip, file and its SHA-256, serial number, result "
                        "and reason, whether a verify matched, CRC-32 and SHA-256 of the chip as read back, "
                        "seconds. Each line is written whole and synced; the log only grows (a torn last "
                        "line is ended or moved to FILE.torn-TIME), a file that is not a log is refused, "
                        "and no serial number at or below one in the log is issued."),
         QStringLiteral("FILE")},
        {optionNames(Spool),
         QStringLiteral("With a --log in a database: keep each line in FILE first (appended and synced before "
                        "the chip is shown done), so that no chip's line is lost while the database is away; "
                        "the lines the database has not got go to it when it answers again, and at the next "
                        "start (default: zazovod.spool beside the job file, or in the current folder). With "
                        "report on a database: list the lines of the spool FILE that have not reached the "
                        "database yet."),
         QStringLiteral("FILE")},
        {optionNames(DbWait),
         QStringLiteral("How long the line's database may be away (a restart, a network cut) before the "
                        "station stops: it connects again on its own meanwhile (default: 60; 0: stop at once)."),
         QStringLiteral("SECONDS")},
        {optionNames(StationRole),
         QStringLiteral("With db-init: let the PostgreSQL role ROLE, which the stations connect as, read the "
                        "line's tables, take numbers, add log lines and write their heartbeats, and nothing more."),
         QStringLiteral("ROLE")},
        {optionNames(Reader),
         QStringLiteral("With db-init: let the PostgreSQL role NAME, which the line's dashboard connects as, read "
                        "the line's tables, and nothing more."),
         QStringLiteral("NAME")},
        {optionNames(Operator),
         QStringLiteral("Who runs the line: NAME goes into every line of the --log."),
         QStringLiteral("NAME")},
        {optionNames(Repeat),
         QStringLiteral("Station mode: keep the ports open and, before each round (the first too), ask on the "
                        "terminal for the chips (Enter: next, q: stop; keys typed during a round are discarded); "
                        "after each round a line per box, the round (with the boxes away) and the shift's yield, "
                        "and a tally per box at the end.")},
        {optionNames(RepeatCount),
         QStringLiteral("Station mode without asking: run N chips one after another on the open ports."),
         QStringLiteral("N")},
        {optionNames(Shift),
         QStringLiteral("The hours of a shift in local time, as FROM-TO (06-14; 22-06 runs past midnight); give "
                        "it once per shift. The station's shift line counts the chips of this host's ports in "
                        "the shift under way from the --log at start, and report counts per shift. Without it "
                        "a shift is the day."),
         QStringLiteral("FROM-TO")},
        {optionNames(Since),
         QStringLiteral("With report: only the chips from this time on (2027-01-03 or 2027-01-03T06:00, local "
                        "time unless it ends in Z or an offset)."),
         QStringLiteral("TIME")},
        {optionNames(Until),
         QStringLiteral("With report: only the chips before this time."),
         QStringLiteral("TIME")},
        {optionNames(ChipHistory),
         QStringLiteral("With report: every line of the chip with this serial number, MAC address (- or :) "
                        "or SHA-256 of its contents (8 hex digits or more of its start)."),
         QStringLiteral("VALUE")},
        {optionNames(Csv),
         QStringLiteral("With report: print one table as CSV (RFC 4180, a header row) instead of the text: "
                        "the one --table names, or the chip's lines with --chip-history.")},
        {optionNames(Table),
         QStringLiteral("With report --csv: stations (the default), operators, shifts, jobs, reasons, "
                        "numbers, not-logged, spool or chips (a row per chip: when, where, by whom, its result and each "
                        "field as written)."),
         QStringLiteral("NAME")},
        {optionNames(Renumber),
         QStringLiteral("Number a chip that already holds a number of the --serial fields anew (without it, "
                        "each chip's fields are read first and such a chip is refused: reason already-numbered).")},
        {optionNames(QuietBell),
         QStringLiteral("Station mode: no terminal bell when a chip fails (the bell sounds on standard error "
                        "when it is a terminal).")},
    };
}
} // namespace

// Builds the part of --help that the parser prints between the usage line and the option list;
// declareCliOptions hands it over. The text restates what other code decides, and nothing ties the
// two together, so a change there has to be made here by hand too: the commands stand in the order
// of the CliCommand enumerators, the six letters are those of CliOption::kShortNames, and the 16
// differences are said here and in the --max-mismatches row, while CliOptions::textDifferences()
// takes kTextReportDifferences.
QString cliDescription()
{
    // The parser prints this text as it stands, whereas it wraps the texts of the options itself.
    // So each piece here ends in its own \n and is kept short enough for a terminal by hand; a
    // piece without it runs into the next one, because adjacent literals are joined. The last
    // piece has none, as the parser ends the line. The literal does not go through tr(), so the
    // help stays English in a zh_CN locale, as the text promises. Its sample figures are worked
    // out: 67 passes of 69 chips are 97.1 %, and SIGINT, signal 2, gives 128 + 2 = 130.
    return QStringLiteral(
        "Reads, programs, verifies, blank-checks and erases serial EEPROMs on one\n"
        "programmer box or several at once, through the same logic as the window.\n"
        "\n"
        "Commands:\n"
        "  read FILE        read the chip into FILE: raw binary, or Intel HEX when\n"
        "                   FILE ends in .hex, .ihx, .ihex or .eep (with several\n"
        "                   boxes, each writes FILE with its port's name before\n"
        "                   the extension);\n"
        "                   - is standard output (the report then goes to\n"
        "                   standard error)\n"
        "  program FILE     program FILE (Intel HEX or raw binary, see below) into\n"
        "                   the chip and verify it (--no-verify: do not);\n"
        "                   --only-changed writes only the pages that differ,\n"
        "                   --backup saves the chip first\n"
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
        "  job-check JOB    check the job file JOB (see --job) without a box: its\n"
        "                   file and SHA-256, its fields and their numbers left\n"
        "  job-lock JOB     lock the job file JOB with the key of --key: it then\n"
        "                   runs only unchanged, checked with the same key\n"
        "  db-init URI      create the tables of a line's database (postgresql:\n"
        "                   URI; see --serial-state) when they are missing, and\n"
        "                   the grants of the stations' --station-role and the\n"
        "                   dashboard's --reader\n"
        "  report           count the chips of a --log (a file or a postgresql: URI)\n"
        "                   or of a --job's log: pass, fail, not run and refused\n"
        "                   per station, operator, shift and job, why chips\n"
        "                   failed, and each field's numbers issued, programmed,\n"
        "                   taken but not logged and left; --chip-history finds\n"
        "                   one chip, --csv prints a table for a spreadsheet\n"
        "\n"
        "write, dump and check are other names for program, read and verify; a\n"
        "misspelt command gets the nearest names (\"did you mean program?\").\n"
        "-c, -p, -q, -v, -j and -f stand for --chip, --port, --quiet, --verbose,\n"
        "--json and --format.\n"
        "\n"
        "Without --port the port chosen last in the window is used. FILE (- is\n"
        "standard input) is read once: raw binary when its name ends in .bin;\n"
        "Intel HEX when every line is a whole HEX record, or when its name ends\n"
        "in .hex, .ihx, .ihex or .eep; else raw binary. --format forces one, as\n"
        "the window opens files. S-record names (.srec, .s19, .mot) are refused. Every HEX\n"
        "record is checked (hex digits only, as long as its byte count says, its\n"
        "own line, its checksum): a damaged record refuses the file with its line\n"
        "and the reason (--ignore-checksums lets wrong checksums pass), data past\n"
        "the chip with its first address, how far its data reaches and the\n"
        "smallest chip of the family that holds it. A HEX file that defines\n"
        "only a part of the chip is a patch: program reads the 128-byte pages it\n"
        "touches, keeps\n"
        "the chip's own bytes where the file has none and writes only the pages\n"
        "that differ; verify compares only the file's bytes; the report says how\n"
        "many bytes the file defines (--pad: the gaps are 0xFF, the whole chip is\n"
        "programmed). A raw binary file larger than the chip is refused\n"
        "(--allow-larger-file uses its first bytes); beyond a shorter one the\n"
        "image holds 0xFF, and the report warns.\n"
        "\n"
        "Files are checked before any box starts: a missing folder, a folder as\n"
        "FILE, a file that cannot be replaced, a backup that is the file to\n"
        "program, or two ports that open one device stop the run at once; an\n"
        "input that is missing, a folder, not readable by this user, empty, or a\n"
        "device whose reading fails is named with the system's reason. A FILE\n"
        "that is a character device or a pipe is written into, not replaced.\n"
        "\n"
        "Progress goes to standard error: a progress bar per box when standard\n"
        "error is a terminal, plain lines with progress otherwise when --progress\n"
        "asks for them (none without it), nothing with -q.\n"
        "\n"
        "Report: a line per box: port, chip, command, result, bytes, seconds, bytes\n"
        "per second, CRC-32 and SHA-256 of the chip data, the box's code after a\n"
        "box error, and the window's messages (a port name longer than 16\n"
        "characters stands on a line of its own above them); a verify lists its\n"
        "first 16 differences, a blank check the first 16 bytes that are not 0xFF\n"
        "(--max-mismatches N: N, 0 all), with the count of all. A warning says\n"
        "when a chip as read looks like the wrong size was chosen (its second half\n"
        "repeats its first, or it is all 0x00); a blank chip (all 0xFF) is a note,\n"
        "no warning. reg-read with -q prints the value alone (0x8C).\n"
        "\n"
        "JSON (--json, -j): always one object, schema 1, described by the JSON\n"
        "Schema /usr/share/zazovod-cli/zazovod-cli.schema.json:\n"
        "schema, command, status, error (null, or {reason, message} for a run\n"
        "refused before any box started), summary ({total, ok, failed}, null when\n"
        "no box ran), boxes (an object per box, or per chip in station mode, each\n"
        "with every member, null where it does not apply), and chips or ports for\n"
        "those commands. Warnings and notes are {key, message}; mismatches and\n"
        "not_blank are {total, listed}. Indented on a terminal, one line otherwise.\n"
        "\n"
        "Language: the report, notes, warnings and errors are in Simplified\n"
        "Chinese when the locale is zh_CN or zh_SG (LC_ALL, LC_MESSAGES, LANG),\n"
        "else in English (zh_TW and zh_HK too); this help and the JSON keys stay\n"
        "English.\n"
        "\n"
        "Every box that failed or warned also gets one line on standard error\n"
        "(\"zazovod-cli: COM1: read error (no-reply): ...\"), with --json too\n"
        "(with -q only the failures), unless the report itself goes there\n"
        "(read -); a refusal with --json is also one line there.\n"
        "\n"
        "Exit status: 0 every box succeeded; 1 a verify found differences or a\n"
        "chip is not blank; 2 usage error (unknown chip or option, a file that\n"
        "cannot be read or that the loader refuses, a file that cannot be\n"
        "written); 3 a port cannot be opened; 4 a link failure (an error code\n"
        "from the box, a bad checksum, no reply).\n"
        "With several boxes the highest status wins. SIGINT, SIGTERM and SIGHUP\n"
        "stop the boxes after the exchange under way; the report follows and the\n"
        "exit status is 128 + the signal's number (130, 143, 129); an interrupted\n"
        "read saves no file; a second signal ends the program at once. A station\n"
        "or a program run instead lets each box finish the chip under way on the\n"
        "first signal (written and verified) and then stops; the second stops\n"
        "after the exchange under way (the chip is reported interrupted), a third\n"
        "ends the program.\n"
        "\n"
        "Production runs: --serial writes a number into every chip (taken from\n"
        "--serial-state, which is written and synced before the chip is touched,\n"
        "so a number is never issued twice, even after a crash; a failed chip's\n"
        "number is not reused), --log appends a JSON line per chip, --repeat keeps\n"
        "the ports open and asks for one chip after another (--repeat-count N:\n"
        "N chips without asking). In station mode each round prints a line per\n"
        "box, PASS or FAIL first (\"FAIL COM2  no reply\"), the round (\"round 17:\n"
        "3 pass, 1 fail (COM2: no reply)\") and the shift (\"shift: 67 pass, 2 fail,\n"
        "yield 97.1 %\"), within 80 columns, in colour on a terminal unless\n"
        "NO_COLOR is set, and a failure rings the bell unless --quiet-bell (with\n"
        "--json on standard error; -q prints only the failures' report lines);\n"
        "with --json the boxes hold every chip, each with its round. A run that\n"
        "would pass --serial-end, or a log that cannot be written, stops before\n"
        "the next chip with status 2. No number recorded in its space (every\n"
        "MAC address; a serial number of the job's product and field) in the\n"
        "log, the state folder's record or this run is given again, compared by\n"
        "value: a state file that went back or a field renamed is refused\n"
        "(serial-behind). The log only grows, and neither it nor the state file\n"
        "may be the image, a file read or --backup writes, or each other.\n"
        "--serial may be given once per field (a serial number, a MAC address\n"
        "and a checksum in one pass), each numbered field with its own\n"
        "--serial-state and --serial-end after it; the log line holds every\n"
        "field. A gang with fewer numbers left than boxes runs as many boxes as\n"
        "it has numbers for. --job FILE runs a job file (command, chip, file and\n"
        "its SHA-256, fields, log) as it is written.");
}

// Only declares; the caller still has to parse the arguments and check them. The parser keeps its
// own copies, so nothing here must outlive the call. It knows values as strings: `--repeat-count
// abc` gets through it, and ranges, contradictions such as --pad with --merge, and which option
// goes with which command are for the code that reads the result. Call it once per parser and
// before parsing, since a name declared a second time is refused. Because --version is added as an
// ordinary option, QCommandLineParser::process() does not answer it on its own as it does --help;
// the caller has to ask isSet("version").
void declareCliOptions(QCommandLineParser &parser)
{
    // This just stores the text for the help, so its place among these calls does not matter. The
    // order of the calls that add options does: the help lists options as they were added, and the
    // first to claim a name keeps it.
    parser.setApplicationDescription(cliDescription());
    // Claims -h and --help before anything else, which puts them at the top of the option list and
    // means that neither `h` in CliOption::kShortNames nor a long name `help` can be given to
    // another option. QCommandLineParser::process() prints the help and ends the program when it
    // meets one of them; after a bare parse() the caller has to test for the option and show the
    // help itself.
    parser.addHelpOption();
    // -v is --verbose here, as in the tools this one sits beside: the
    // version has its long option only.
    parser.addOption({QStringLiteral("version"), QStringLiteral("Displays version information.")});
    // A positional argument declared here serves the help text alone: the parser does not check
    // how many are given or what they say, so a missing or unknown command has to be found in
    // positionalArguments() afterwards. The third string replaces the name in the usage line,
    // which then ends in `COMMAND [ARG]`. The brackets are there because CliCommandInfo::argument
    // differs by command: `read` takes a file, `blank` nothing, and the pattern of `chips` may be
    // left out. "Above" holds because the help prints its list of arguments after the description.
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands above."),
                                 QStringLiteral("COMMAND [ARG]"));
    // Comes last, so the table follows --help and --version in the list. An option is refused
    // whole when one of its names is already taken, and the result of addOptions() is not looked
    // at here, so each letter and long name has to be unique across the table and the options
    // added before it. That is also why addVersionOption() cannot simply be used above: it would
    // claim `v`, the row {v, verbose} would then be refused, and --verbose would become an unknown
    // option along with its letter.
    parser.addOptions(optionTable());
}
