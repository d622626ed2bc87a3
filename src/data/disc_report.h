#pragma once
// What the player is told of a disc file that the game goes on without: a file on the disc that
// its loader refused or found empty is said once, whatever the debug prints, in one line naming
// it and why. Files that start-up cannot do without stop the program instead (main_program.h).
// Main thread, or any thread under the loaders' own lock.

// "disc: "NAME": WHY; the game goes on without it", the first time name is said (names are
// compared by their key, case and separators ignored); later calls for it say nothing.
void DiscReportFileLeftOut(const char *name, const char *why);
// Forgets which names were said (a test's or a new run's start).
void DiscReportForget();
