// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Refusal.h"
#include "production/ProductionProblem.h"
#include "production/SerialAllocator.h"

#include <QString>

#include <vector>

// A problem of the production line as the command line says it, in the
// process's language.
QString productionText(const ProductionProblem &problem);
// A refusal of serial numbers as the command line's refusal of the run.
Refusal refusalOf(const SerialRefusal &refusal);
// Several, in order, joined by "; ".
QString productionTexts(const std::vector<ProductionProblem> &problems);
