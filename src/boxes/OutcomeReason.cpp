// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/OutcomeReason.h"

#include <array>

namespace {
struct ReasonRow {
    OutcomeKind kind;
    const char *reason;
};

constexpr std::array<ReasonRow, 11> kReasons{{
    {OutcomeKind::Done, "done"},
    {OutcomeKind::Mismatch, "mismatch"},
    {OutcomeKind::NotBlank, "not-blank"},
    {OutcomeKind::BoxError, "box-error"},
    {OutcomeKind::BadFrame, "bad-frame"},
    {OutcomeKind::NoReply, "no-reply"},
    {OutcomeKind::LineLost, "line-lost"},
    {OutcomeKind::LineEchoes, "line-echoes"},
    {OutcomeKind::LineUnsteady, "line-unsteady"},
    {OutcomeKind::PortNotOpen, "port-not-open"},
    {OutcomeKind::Interrupted, "interrupted"},
}};
} // namespace

QString outcomeReason(OutcomeKind kind)
{
    for (const ReasonRow &row : kReasons) {
        if (row.kind == kind)
            return QString::fromLatin1(row.reason);
    }
    return {};
}
