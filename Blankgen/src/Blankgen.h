// The form generator's program: string tables and the start-up of one run.
#pragma once

void Blankgen_rc();     // Russian texts 11103..11116
void BlankgenENU_rc();  // English texts 11103..11116

// Registers the tables, sets the locale, reads the arguments and runs the
// generator; returns the exit status.
int BlankgenMain(int argc, char** argv);
