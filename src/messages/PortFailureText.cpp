// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/PortFailureText.h"

// Picks the message for a port failure; any value but NoProgrammer gets the port-busy text.
TextKey portFailureText(PortFailure failure)
{
    switch (failure) {
    case PortFailure::Busy: break;
    case PortFailure::NoProgrammer: return TextKey::SErrNoProgrammer;
    }
    return TextKey::SErrPortBusy;
}
