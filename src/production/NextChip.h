#pragma once

// Whether a station goes on with another chip.
enum class NextChip { Next, Stop };
