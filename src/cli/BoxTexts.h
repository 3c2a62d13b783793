// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/BoxSentences.h"

// The command line's words for what a box run reports, in the process's
// language (see cliLanguage()).
const BoxSentences &cliBoxSentences();
