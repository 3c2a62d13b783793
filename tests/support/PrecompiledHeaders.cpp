// Nothing of its own: the target builds the precompiled headers that the
// tests reuse.
