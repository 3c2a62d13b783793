// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"
#include "link/Outcome.h"

#include <QString>

#include <optional>

// The message box the window shows for an outcome: its caption and text.
struct OutcomeMessage {
    TextKey caption;
    QString text;
};

// The message box of an outcome, exactly as the window shows it (in
// Chinese; the command line may ask for English); nothing where the window
// shows none (a block read answered with the page acknowledgement 11, an
// interruption).
std::optional<OutcomeMessage> outcomeMessage(const OperationOutcome &outcome, Language language = Language::Chinese);
