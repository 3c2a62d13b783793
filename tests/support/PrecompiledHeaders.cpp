// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing of its own: the target builds the precompiled headers that the
// tests reuse.
