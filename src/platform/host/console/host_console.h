// What the rest of the Linux platform needs from the console.
#ifndef KLANGSCHAUFEL_HOST_CONSOLE_HOST_CONSOLE_H
#define KLANGSCHAUFEL_HOST_CONSOLE_HOST_CONSOLE_H

// Puts the terminal back into the modes it had before PlatformConsoleStart.
// Safe to call more than once, and from a signal handler.
void RestoreTerminalModes();

#endif
