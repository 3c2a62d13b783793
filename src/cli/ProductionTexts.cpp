// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProductionTexts.h"

#include "cli/CliTexts.h"

#include <algorithm>
#include <iterator>

namespace {
using Kind = ProductionProblemKind;

// How the values fill the text's %1, %2 ...: all at once, or one after the
// other (where a value may hold a % of its own that the next one fills).
enum class Fill { Together, InTurn };

// One row of the table below. `fill` has a default, so only the rows that need InTurn name it.
struct ProblemText {
    Kind kind;
    CliText text;
    Fill fill = Fill::Together;
};

// The text of each kind; the values, then what each cause says, fill it.
constexpr ProblemText kProblemTexts[] = {
    {Kind::FieldPrefixNeedsNumber, CliText::FieldPrefixFormat},
    {Kind::FieldPrefixNotPrintable, CliText::FieldPrefixText},
    {Kind::FieldNameNotPlain, CliText::FieldNameText},
    {Kind::FieldSettingUnknown, CliText::FieldSettingUnknown},
    {Kind::FieldChecksumShape, CliText::FieldChecksumForm},
    {Kind::FieldAddressNotNumber, CliText::SerialAddress},
    {Kind::FieldChecksumCoversItself, CliText::FieldChecksumCoversItself},
    {Kind::FieldShapeUnknown, CliText::SerialNotPlace},
    {Kind::FieldMacHasNoWidth, CliText::SerialMacNoWidth},
    {Kind::FieldWidthOutOfRange, CliText::SerialWidth, Fill::InTurn},
    {Kind::FieldStartNot, CliText::SerialStartNot},
    {Kind::FieldStartMustBeMac, CliText::SerialStartMac},
    {Kind::FieldStartMustBeNumber, CliText::SerialStartNumber},
    {Kind::FieldMacIsGroup, CliText::FieldMacGroup},
    {Kind::FieldStepOutOfRange, CliText::SerialStep, Fill::InTurn},
    {Kind::FieldFormatUnknown, CliText::SerialUnknownFormat},
    {Kind::FieldOverHexData, CliText::FieldOverHexData},
    {Kind::FieldOverBinaryData, CliText::FieldOverBinaryData},
    {Kind::FieldChecksumGap, CliText::FieldChecksumGap},
    {Kind::FieldEndNotNumber, CliText::SerialEndNotNumber},
    {Kind::FieldEndBelowStart, CliText::SerialEndBelowStart},
    {Kind::FieldEndPastBlock, CliText::FieldEndPastBlock},
    {Kind::FieldChecksumHasNumbers, CliText::FieldChecksumNoNumber},
    {Kind::FirstFieldNeedsState, CliText::SerialNeedsState},
    {Kind::FieldNeedsState, CliText::FieldNeedsState},
    {Kind::FieldNameTwice, CliText::FieldNameTwice},
    {Kind::FieldsShareState, CliText::FieldsShareState},
    {Kind::FieldsOverlap, CliText::FieldsOverlap},
    {Kind::FieldChecksumOrder, CliText::FieldChecksumOrder},
    {Kind::FieldOutsideChip, CliText::SerialFieldOutside},
    {Kind::LogIsSerialState, CliText::LogIsSerialState},
    {Kind::StateNotANumber, CliText::StateNotANumber},
    {Kind::StateCannotLock, CliText::StateCannotLock},
    {Kind::StateUnreadable, CliText::StateUnreadable},
    {Kind::StateNoneLeft, CliText::StateNoneLeft, Fill::InTurn},
    {Kind::StateFewLeft, CliText::StateFewLeft, Fill::InTurn},
    {Kind::StateCannotWrite, CliText::StateCannotWrite},
    {Kind::StateBehindRun, CliText::SerialBehindRun},
    {Kind::StateBehindLog, CliText::SerialBehindLog},
    {Kind::StateBehindRecord, CliText::StateBehindRecord, Fill::InTurn},
    {Kind::StateLogMet, CliText::StateLogMet},
    {Kind::StateLinkLoop, CliText::StateLinkLoop},
    {Kind::StateFolderOpen, CliText::StateFolderOpen},
    {Kind::StateFolderNotOurs, CliText::StateFolderNotOurs},
    {Kind::StatePlantedLink, CliText::StatePlantedLink},
    {Kind::StatePlantedOther, CliText::StatePlantedOther},
    {Kind::StatePlantedNotOurs, CliText::StatePlantedNotOurs},
    {Kind::NumbersMetIssued, CliText::NumbersMetIssued, Fill::InTurn},
    {Kind::StateCannotKeep, CliText::StateCannotKeep},
    {Kind::DatabasePasswordInUri, CliText::DatabasePasswordInUri},
    {Kind::DatabaseCannotUse, CliText::DatabaseCannotUse},
    {Kind::DatabaseConnectionLost, CliText::DatabaseConnectionLost},
    {Kind::DatabaseDidNotTake, CliText::DatabaseDidNotTake},
    {Kind::DatabaseBehind, CliText::DatabaseBehind},
    {Kind::DatabaseUsedUp, CliText::DatabaseUsedUp, Fill::InTurn},
    {Kind::DatabaseLogCannotKeep, CliText::DatabaseLogCannotKeep},
    {Kind::DatabaseLogNotReached, CliText::DatabaseLogNotReached},
    {Kind::DatabaseLost, CliText::DatabaseLost},
    {Kind::DatabaseTwoSpaces, CliText::DatabaseTwoSpaces},
    {Kind::DatabaseNoConnection, CliText::DatabaseNoConnection},
    {Kind::DatabaseNoTables, CliText::DatabaseNoTables},
    {Kind::DatabaseEarlierTables, CliText::DatabaseEarlierTables},
    {Kind::DatabaseOtherVersion, CliText::DatabaseOtherVersion},
    {Kind::DatabaseAway, CliText::DatabaseAway},
    {Kind::DatabaseAwayTaking, CliText::DatabaseAwayTaking},
    {Kind::DatabaseLinesSent, CliText::DatabaseLinesSent},
    {Kind::DatabaseLinesKept, CliText::DatabaseLinesKept},
    {Kind::DatabaseWaitedFor, CliText::DatabaseWaitedFor},
    {Kind::SpoolCannotKeep, CliText::SpoolCannotKeep},
    {Kind::SpoolLineWithoutId, CliText::SpoolLineWithoutId},
    {Kind::LogCannotOpen, CliText::LogCannotOpen},
    {Kind::LogNotALog, CliText::LogNotALog},
    {Kind::LogCannotMend, CliText::LogCannotMend},
    {Kind::LogLineEnded, CliText::LogLineEnded},
    {Kind::LogLineMovedAside, CliText::LogLineMovedAside, Fill::InTurn},
    {Kind::LogCannotWrite, CliText::LogCannotWrite},
    {Kind::LogWrotePartOfLine, CliText::LogPartOfLine},
    {Kind::LogCannotSync, CliText::LogCannotSync},
    {Kind::LogCannotRead, CliText::LogCannotRead},
    {Kind::LogLineNotJson, CliText::LogLineNotJson, Fill::InTurn},
    {Kind::JobUnknownMember, CliText::JobUnknownMember},
    {Kind::JobCommandNotKnown, CliText::JobCommand},
    {Kind::JobSha256NotHex, CliText::JobSha256},
    {Kind::JobNotBool, CliText::JobNotBool},
    {Kind::JobNotCount, CliText::JobNotCount},
    {Kind::JobMissing, CliText::JobMissing},
    {Kind::JobNotText, CliText::JobNotText},
    {Kind::JobNotList, CliText::JobNotList},
    {Kind::JobFieldNotObject, CliText::JobFieldNotObject},
    {Kind::JobNotThere, CliText::JobNotThere},
    {Kind::JobCannotRead, CliText::JobCannotRead},
    {Kind::JobNotJson, CliText::JobNotJson, Fill::InTurn},
    {Kind::JobKeyNotThere, CliText::JobKeyNotThere},
    {Kind::JobKeyNotFile, CliText::JobKeyNotFile},
    {Kind::JobKeyCannotRead, CliText::JobKeyCannotRead},
    {Kind::JobKeyInJobFolder, CliText::JobKeyInJobFolder},
    {Kind::JobKeyOpen, CliText::JobKeyOpen},
    {Kind::JobKeyTooShort, CliText::JobKeyTooShort},
    {Kind::JobNotLocked, CliText::JobNotLocked},
    {Kind::JobLockNotReadable, CliText::JobLockNotReadable},
    {Kind::JobLockedNoKey, CliText::JobLockedNoKey},
    {Kind::JobLockOtherKey, CliText::JobLockOtherKey},
    {Kind::JobLockBroken, CliText::JobLockBroken},
    {Kind::JobLockChanged, CliText::JobLockChanged},
    {Kind::JobLockValueChanged, CliText::JobLockValueChanged},
    {Kind::JobLockValueAdded, CliText::JobLockValueAdded},
    {Kind::JobLockValueRemoved, CliText::JobLockValueRemoved},
    {Kind::BoxNotRun, CliText::FieldBoxNotRun},
    {Kind::NumbersUsedUp, CliText::FieldsUsedUp},
    {Kind::ChipAlreadyNumbered, CliText::ChipAlreadyNumbered},
};

// The field's shapes, named after the value in the texts that list them.
bool endsWithFieldForms(Kind kind)
{
    // productionText adds the list of forms as the last value for these kinds, so their texts need
    // one place more than the problem has values and causes.
    return kind == Kind::FieldShapeUnknown || kind == Kind::FieldFormatUnknown;
}
} // namespace

QString productionText(const ProductionProblem &problem)
{
    // No problem gives an empty string, so a caller has to test the kind if it must tell this from
    // a problem that has no row in the table.
    if (problem.kind == Kind::None)
        return {};
    // The first value is already the whole sentence. It is returned as it is, without a row in the
    // table and without filling places, so a % in it stays untouched. With no values the result is
    // empty.
    if (problem.kind == Kind::SystemText)
        return problem.values.value(0);
    // The first row of a kind wins; a second row for the same kind would never be reached.
    const auto row = std::find_if(std::begin(kProblemTexts), std::end(kProblemTexts),
                                  [&problem](const ProblemText &entry) { return entry.kind == problem.kind; });
    // A kind without a row gives an empty string and no error, so each new kind needs its row in
    // kProblemTexts or its message is blank.
    if (row == std::end(kProblemTexts))
        return {};
    // A copy, because the causes and forms are added to it while the problem itself stays as it
    // was.
    QStringList values = problem.values;
    // Each cause is worded by this same function, with its own causes inside it, and takes one
    // place after the values: with two values and one cause, the cause fills %3. A cause that has
    // no text still takes its place as an empty string, so the numbering of those after it does
    // not shift.
    for (const ProductionProblem &cause : problem.causes)
        values << productionText(cause);
    // Comes after the causes, so the forms are always the last value. Moving it up would shift the
    // places of the causes.
    if (endsWithFieldForms(problem.kind))
        values << cliText(CliText::SerialForm);
    // The numbers in the text follow the order built above: the problem's values, its causes, then
    // the forms. A change of that order has to be made in the texts of every language too.
    QString text = cliText(row->text);
    // Each arg() fills the lowest numbered place left, also one that an earlier value brought in.
    // With the text "%1 %2" and the values "5%2" and "7", the first step gives "5%2 %2" and the
    // second "57 7". Filled together, the same values would give "5%2 7".
    if (row->fill == Fill::InTurn) {
        for (const QString &value : values)
            text = text.arg(value);
        return text;
    }
    // The arg() that takes several strings fills all places in one pass, so a % in a file name or
    // a system message is not taken for a place. It wants its arguments written out, hence one
    // case for each count.
    switch (values.size()) {
    // With no values the text is returned as it stands, and a place in it would be shown as
    // written.
    case 0: return text;
    case 1: return text.arg(values[0]);
    case 2: return text.arg(values[0], values[1]);
    case 3: return text.arg(values[0], values[1], values[2]);
    case 4: return text.arg(values[0], values[1], values[2], values[3]);
    case 5: return text.arg(values[0], values[1], values[2], values[3], values[4]);
    // Takes the first six values and leaves out what follows, so a text with more places needs a
    // case of its own.
    default: return text.arg(values[0], values[1], values[2], values[3], values[4], values[5]);
    }
}

Refusal refusalOf(const SerialRefusal &refusal)
{
    // The key passes through unchanged and only the problem is worded, so the two can differ from
    // what fieldRefusal in ProductionOptions.cpp would choose for the same problem.
    return {refusal.reason, productionText(refusal.problem)};
}

QString productionTexts(const std::vector<ProductionProblem> &problems)
{
    // Keeps the order of the problems given. Each adds one entry, even one that is worded as an
    // empty string.
    QStringList texts;
    for (const ProductionProblem &problem : problems)
        texts << productionText(problem);
    // The separator stands between entries only: one problem gives its text alone, and an empty
    // list an empty string.
    return texts.join(QStringLiteral("; "));
}
