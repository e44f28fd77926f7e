// Signals, and the wake pipe through which an interrupt ends a blocked key
// read.
#ifndef KLANGSCHAUFEL_HOST_CONSOLE_SIGNALS_H
#define KLANGSCHAUFEL_HOST_CONSOLE_SIGNALS_H

// Catches the signals the program answers itself and opens the wake pipe.
void ArmSignals();

// The wake pipe's read end for poll, or -1 when there is none. Readable
// after an interrupt; DrainWakePipe empties it.
int WakeFd();
void DrainWakePipe();

// True when an interrupt (SIGINT from outside the terminal) came since the
// last call: the PC's Ctrl-Break.
bool TakeInterrupt();

// The signal (SIGTERM, SIGHUP) that asked the program to end, once one
// came; 0 before.
int EndRequested();

#endif
