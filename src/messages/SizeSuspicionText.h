// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/SizeCheck.h"
#include "texts/FindingTexts.h"
#include "texts/Texts.h"

// What a suspicion asks the user.
FindingText suspicionText(SizeSuspicion suspicion);
