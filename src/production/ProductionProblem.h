// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What went wrong on the production line, one kind per meaning. Each kind
// names its data in order (paths, names, numbers as written); "system" is
// the error text the system or the database server gave. A front end
// renders a problem in its own words; nothing below it holds a sentence.
enum class ProductionProblemKind {
    None, // no problem (a used-up numbering that says nothing more)
    SystemText, // the system's or the server's own words: system

    // A field given with --serial or in a job.
    FieldPrefixNeedsNumber,    // prefix= on a format that is not decimal or hex
    FieldPrefixNotPrintable,   // prefix value
    FieldNameNotPlain,         // name value
    FieldSettingUnknown,       // the setting
    FieldChecksumShape,        // the checksum's format name
    FieldAddressNotNumber,     // the address as written
    FieldChecksumCoversItself, // format name, first byte, last byte (hex)
    FieldShapeUnknown,         // the field as written
    FieldMacHasNoWidth,
    FieldWidthOutOfRange,      // format name, widest, digits of the example
    FieldStartNot,             // the start as written; cause: what it must be
    FieldStartMustBeMac,
    FieldStartMustBeNumber,    // the largest number
    FieldMacIsGroup,           // the MAC address
    FieldStepOutOfRange,       // the step as written, the widest step
    FieldFormatUnknown,        // the format as written
    FieldOverHexData,          // field, first, last (hex), file, first, last of the file's data there (hex)
    FieldOverBinaryData,       // same
    FieldChecksumGap,          // checksum, the byte not given (hex), file
    FieldEndNotNumber,         // the end as written, the largest number of the field
    FieldEndBelowStart,        // end, start
    FieldEndPastBlock,         // end, the highest number the field may issue
    FieldChecksumHasNumbers,   // the checksum as written: it takes no state or end
    FirstFieldNeedsState,      // the first numbered field has no state
    FieldNeedsState,           // the field as written
    FieldNameTwice,            // name
    FieldsShareState,          // first field, second field, state file
    FieldsOverlap,             // field, its bytes, other field, its bytes (0x10..0x17)
    FieldChecksumOrder,        // checksum, the later checksum it covers
    FieldOutsideChip,          // first, last (hex), chip, chip bytes, its last address (hex)
    LogIsSerialState,          // the log is a field's state file
    DatabaseTwoSpaces,         // one database, another (shown URIs)
    StateCannotKeep,           // state file; cause: why

    // A state file of serial numbers.
    StateNotANumber,
    StateCannotLock,    // lock file, system
    StateUnreadable,    // state file; cause: why
    StateNoneLeft,      // next, last
    StateFewLeft,       // count, next, last
    StateCannotWrite,   // state file; cause: why
    StateBehindRun,     // state file, its next, this run's highest, the number after it
    StateBehindLog,     // state file, its next, where recorded, the recorded value, the number after it
    StateBehindRecord,  // state file, its next, the folder's record, first, last of the range met, host, when, the number after the field's highest recorded
    StateLogMet,        // field, its next, the number it would give again, the log, the field logged with it, the number after the log's
    StateLinkLoop,      // state file: its links do not end
    StateFolderOpen,    // folder, its mode (octal): others may write in it
    StateFolderNotOurs, // folder, its owner's user id
    StatePlantedLink,   // path: a symbolic link where the program keeps a file of its own
    StatePlantedOther,  // path: not a regular file
    StatePlantedNotOurs, // path, its owner's user id
    NumbersMetIssued,   // field, its next, the number it would give again, first, last of the range met, its field, host, run, when, where recorded

    // The line's database.
    DatabasePasswordInUri,
    DatabaseCannotUse,     // the database (shown URI); cause: why
    DatabaseConnectionLost, // the database
    DatabaseDidNotTake,    // the database, system
    DatabaseBehind,        // field, next, highest issued
    DatabaseUsedUp,        // count, field, next, last
    DatabaseLogCannotKeep, // the database; cause: why
    DatabaseLogNotReached, // the database; cause: why
    DatabaseLost,          // the connection went without a word from the server
    DatabaseNoConnection,  // no connection came about; cause: the words of libpq or the server
    DatabaseNoTables,      // the line's tables are not there: db-init makes them
    DatabaseEarlierTables, // the tables of an earlier layout, without a version
    DatabaseOtherVersion,  // the tables' version, this program's version
    DatabaseAway,          // the database, seconds waited, lines kept, spool; cause: the last words of the server
    DatabaseAwayTaking,    // the database, seconds waited; cause: the last words of the server
    DatabaseLinesSent,     // lines, spool, the database: a start sent what the database lacked
    DatabaseLinesKept,     // lines not yet in the database, spool, the database; cause: why
    DatabaseWaitedFor,     // lines not yet in the database, the database, seconds it may take
    SpoolCannotKeep,       // spool; cause: why
    SpoolLineWithoutId,    // line number, spool

    // A run log.
    LogCannotOpen,      // path, system
    LogNotALog,         // path
    LogCannotMend,      // path, system
    LogLineEnded,       // path: a torn last line was ended
    LogLineMovedAside,  // path, bytes, where they went: a torn last line was moved aside
    LogCannotWrite,     // path; cause: why
    LogWrotePartOfLine, // the system took only part of the line
    LogCannotSync,      // path, system
    LogCannotRead,      // path, system
    LogLineNotJson,     // line number, path

    // A job file.
    JobUnknownMember,   // where, member
    JobCommandNotKnown, // job
    JobSha256NotHex,    // job
    JobNotBool,         // where, member
    JobNotCount,        // where, member
    JobMissing,         // where, member
    JobNotText,         // where, member
    JobNotList,         // where, member
    JobFieldNotObject,  // where
    JobNotThere,        // path
    JobCannotRead,      // path, system
    JobNotJson,         // path, the character where it goes wrong

    // A job's lock and the key it is checked with.
    JobKeyNotThere,      // key file
    JobKeyNotFile,       // key file
    JobKeyCannotRead,    // key file, system
    JobKeyInJobFolder,   // key file, the job's folder
    JobKeyOpen,          // key file, its mode (0644)
    JobKeyTooShort,      // key file, its bytes, the fewest
    JobNotLocked,        // job, the key's id: a key is given, the job has no lock
    JobLockNotReadable,  // job
    JobLockedNoKey,      // job, the lock's key id
    JobLockOtherKey,     // job, the lock's key id, the key file, its id
    JobLockBroken,       // job, the lock's key id: the lock is not as it was made
    JobLockChanged,      // job, the lock's key id; the problems of the values that differ follow it
    JobLockValueChanged, // the value's place ("fields[1].field")
    JobLockValueAdded,   // same
    JobLockValueRemoved, // same

    // A station's rounds.
    BoxNotRun,          // no number was left for the box
    NumbersUsedUp,      // the station stops before the next chip
    ChipAlreadyNumbered, // field name, the number it holds as written: the chip is refused
};

struct ProductionProblem {
    ProductionProblemKind kind = ProductionProblemKind::None;
    QStringList values;                    // its data, in the order its kind names them
    std::vector<ProductionProblem> causes; // what it stems from, when it stems from another

    ProductionProblem() = default;
    ProductionProblem(ProductionProblemKind k, QStringList v = {}) : kind(k), values(std::move(v)) {}
    ProductionProblem(ProductionProblemKind k, QStringList v, ProductionProblem cause)
        : kind(k), values(std::move(v)), causes{std::move(cause)}
    {
    }
    bool isNone() const { return kind == ProductionProblemKind::None; }
};

// The system's own words as a problem.
inline ProductionProblem systemProblem(const QString &text)
{
    return {ProductionProblemKind::SystemText, {text}};
}
