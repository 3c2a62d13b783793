// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/SizeSuspicionText.h"
#include "texts/FindingTexts.h"

// Maps a size suspicion to its question; AllErased shares the last return with any value that has
// no case.
FindingText suspicionText(SizeSuspicion suspicion)
{
    switch (suspicion) {
    case SizeSuspicion::SecondHalfRepeatsFirst: return FindingText::SizeSecondHalfRepeats;
    case SizeSuspicion::AllZero: return FindingText::SizeAllZero;
    case SizeSuspicion::AllErased: break;
    }
    return FindingText::SizeAllErased;
}
