#pragma once

#include "chips/SizeCheck.h"
#include "texts/AddedTexts.h"

// What a suspicion asks the user.
AddedText suspicionText(SizeSuspicion suspicion);
