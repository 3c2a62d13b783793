// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a station goes on with another chip.
enum class NextChip { Next, Stop };
