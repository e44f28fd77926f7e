// SPDX-License-Identifier: GPL-3.0-or-later
// The PC console on a Linux terminal: the terminal itself and its modes.
// Keys are read in key_input.cpp, the screen is written in screen_output.cpp,
// signals are caught in signals.cpp.
//
// Keys come from the controlling terminal (/dev/tty) whatever the
// redirection, so Escape and Ctrl-C reach a rip whose screen goes to a file;
// without one (a batch job, CI) they come from standard input. The screen is
// standard output.
#include "platform/host/console/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/console/host_console.h"
#include "platform/host/console/screen_output.h"
#include "platform/host/console/signals.h"
#include "platform/platform.h"

namespace {

bool Opened;
bool Started;
// The screen goes to a pipe: the modes for keys wait until the head start a
// pager gets is over.
bool KeyModesWanted;
timespec StartedAt;
const long PagerHeadStartMs = 250;
int Terminal = -1;

// Where the screen goes: the terminal, or elsewhere (a file, a pipe).
bool ScreenOnTerminal;

bool HelpPages;
bool HelpUnseen;

termios SavedModes;
termios OwnModes;  // as the terminal took them
volatile sig_atomic_t RawModesOn;

// Only a pipe (or a socket) can lead to a pager.
bool ScreenToPipe() {
    struct stat status;
    return fstat(STDOUT_FILENO, &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

long MillisecondsSince(const timespec& then) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

void EnterRawModes() {
    if (Terminal < 0 || tcgetattr(Terminal, &SavedModes) != 0) {
        return;
    }
    termios raw = SavedModes;
    // Ctrl-C, Ctrl-S and the rest arrive as keys; the program echoes what it
    // wants.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // CR and LF on output do exactly what the program says, when it is the
    // program that draws on the terminal. When its screen goes elsewhere
    // (`schaufel 0 | less`), others write there, a pager or the program's
    // own standard error, and rely on the terminal's LF to CR LF.
    if (ScreenOnTerminal) {
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    }
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    OwnModes = raw;
    RawModesOn = 1;
    // TCSADRAIN rather than TCSAFLUSH: keys typed ahead stay, as in the BIOS.
    if (tcsetattr(Terminal, TCSADRAIN, &raw) != 0) {
        RawModesOn = 0;
    }
    tcgetattr(Terminal, &OwnModes);
}

// A pager that took the terminal after the program all the same has its
// own modes set and keeps the program's to restore: putting back what the
// program found would take the pager's modes away while it still runs.
bool TakenOverSince() {
    termios now;
    if (ScreenOnTerminal || tcgetattr(Terminal, &now) != 0) {
        return false;
    }
    return now.c_lflag != OwnModes.c_lflag || now.c_iflag != OwnModes.c_iflag;
}

}  // namespace

int TerminalFd() {
    // Help pages that nobody sees wait for no key: the terminal is not the
    // program's to take from a pager.
    if (!Opened && !HelpUnseen) {
        Opened = true;
        Terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    // A screen that goes to a pipe may go to a pager (`| less`), which takes
    // the terminal when the first screenful reaches it and restores, at its
    // end, the modes it found then. So the program leaves the terminal alone
    // for a while: the pager finds it as the user had it. Keys typed in the
    // meantime wait in the terminal, and Ctrl-C is a signal there.
    if (KeyModesWanted && MillisecondsSince(StartedAt) >= PagerHeadStartMs) {
        KeyModesWanted = false;
        EnterRawModes();
    }
    return Terminal;
}

void ShowingHelpPages() {
    HelpPages = true;
    HelpUnseen = !isatty(STDOUT_FILENO);
}

bool AtHelpPages() {
    return HelpPages;
}

bool HelpPagesUnseen() {
    return HelpUnseen;
}

void RestoreTerminalModes() {
    TidyScreenAtExit();
    if (RawModesOn) {
        RawModesOn = 0;
        if (!TakenOverSince()) {
            tcsetattr(Terminal, TCSADRAIN, &SavedModes);
        }
    }
}

uint8_t PlatformConsoleStart() {
    TerminalFd();
    if (!Started) {
        Started = true;
        ArmSignals();
        ScreenOnTerminal = isatty(STDOUT_FILENO);
        if (!ScreenOnTerminal && ScreenToPipe()) {
            KeyModesWanted = true;
            clock_gettime(CLOCK_MONOTONIC, &StartedAt);
        } else {
            EnterRawModes();
        }
        atexit(RestoreTerminalModes);
    }
    // The terminal's own colours cannot be asked for; light grey on black is
    // what a PC starts with.
    return 0x07;
}
