// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/PortFailure.h"
#include "texts/Texts.h"

// The message of a port that did not become ready.
TextKey portFailureText(PortFailure failure);
