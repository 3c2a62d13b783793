// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/PortDoctor.h"
#include "texts/Texts.h"

#include <QString>

// The port doctor's verdict in words.
struct PortVerdictText {
    QString state; // one line on the port
    QString fix;   // what to do about it; empty when nothing is needed
};
PortVerdictText portVerdictText(const PortFacts &facts, const PortVerdict &verdict,
                                Language language = Language::English);

// The one line of the report of an open that failed: what is wrong and what
// to do; empty when nothing is found wrong.
QString portProblemText(const PortDiagnosis &diagnosis, Language language = Language::English);
