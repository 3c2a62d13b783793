#include "messages/SizeSuspicionText.h"

AddedText suspicionText(SizeSuspicion suspicion)
{
    switch (suspicion) {
    case SizeSuspicion::SecondHalfRepeatsFirst: return AddedText::SizeSecondHalfRepeats;
    case SizeSuspicion::AllZero: return AddedText::SizeAllZero;
    case SizeSuspicion::AllErased: break;
    }
    return AddedText::SizeAllErased;
}
