// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who made the program, as the About box, the window captions and the
// stored informational values name it.
inline constexpr char kApplicationTitle[] = "Zazovod1.0";
inline constexpr char kMakerName[] = "Zazovod工作室";
inline constexpr char kContactAddress[] = "support@zazovod.example";
inline constexpr char kRightsNotice[] = "© 2025";
inline constexpr char kVersionText[] = "Ver 1.0";
// The licence, in the words --version prints it in a line of its own.
inline constexpr char kLicenceLine[] =
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>";
// The name the program's settings are kept under (the text
// SRegistrySection), and the company the stored informational values name
// (the Chinese text of SCompanyName).
inline constexpr char kSettingsName[] = "Rodozu读写器";
inline constexpr char kCompanyName[] = "公司名称";

// The name of the desktop entry (without ".desktop") that starts the
// program: the desktop ties the window to its entry and icon by it. The
// install rules read it from here.
inline constexpr char kDesktopEntryName[] = "example.zazovod.Zazovod";
