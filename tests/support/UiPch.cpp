// Builds the precompiled headers that the widget tests reuse; it has no code of its own.
