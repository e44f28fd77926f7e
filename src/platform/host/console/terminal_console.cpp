// The PC screen and keyboard on a Linux terminal.
//
// As on DOS, the screen is the user's terminal whatever the redirection: the
// console opens /dev/tty. Without one (a batch job, CI) the screen text goes
// to standard output as plain UTF-8 and keys come from standard input.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/host/console/console_render.h"
#include "platform/host/console/host_console.h"
#include "platform/host/console/key_decoder.h"
#include "platform/platform.h"

namespace {

bool Opened;
int TerminalFd = -1;  // -1: no terminal, standard input and output instead
RenderState Render{false};
std::string Output;

termios SavedModes;
volatile sig_atomic_t RawModesOn;

// Interrupts from outside reach the blocked key read through this pipe.
int WakePipe[2] = {-1, -1};
volatile sig_atomic_t SignalBreaks;
sig_atomic_t NoticedSignalBreaks;
bool BreakSeen;

// The keyboard buffer, and terminal bytes not yet making up a whole key.
std::deque<uint16_t> Keys;
std::vector<uint8_t> Pending;
timespec PendingSince;

bool InputEnded;
bool LastInputWasCr;
bool TerminalGone;  // hung up: no more keys will ever come

void OpenConsole() {
    if (Opened) {
        return;
    }
    Opened = true;
    TerminalFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    Render.colour = TerminalFd >= 0;
}

int ScreenFd() {
    return TerminalFd >= 0 ? TerminalFd : STDOUT_FILENO;
}

void WriteOut(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(ScreenFd(), bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // The console never fails: a screen that is gone takes nothing more.
        if (written <= 0) {
            return;
        }
        done += static_cast<size_t>(written);
    }
}

void OnInterrupt(int) {
    int saved = errno;
    SignalBreaks = SignalBreaks + 1;
    if (WakePipe[1] >= 0) {
        (void)!write(WakePipe[1], "", 1);
    }
    errno = saved;
}

// Termination by signal: the modes go back, then the signal takes its
// ordinary course (it is blocked while this runs and strikes on return).
void OnTermination(int signal_number) {
    RestoreTerminalModes();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void Catch(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
        return;  // whoever started us wants this one ignored
    }
    action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void ArmSignals() {
    if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        WakePipe[0] = WakePipe[1] = -1;
    }
    Catch(SIGINT, OnInterrupt, SA_RESTART);
    for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
        Catch(signal_number, OnTermination, 0);
    }
    for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        Catch(signal_number, OnTermination, SA_RESETHAND);
    }
    // A screen that went away must not kill the program in mid-write.
    signal(SIGPIPE, SIG_IGN);
}

void EnterRawModes() {
    if (TerminalFd < 0 || tcgetattr(TerminalFd, &SavedModes) != 0) {
        return;
    }
    termios raw = SavedModes;
    // Ctrl-C, Ctrl-S and the rest arrive as keys; the program echoes what it
    // wants; CR and LF on output do exactly what the program says.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    RawModesOn = 1;
    // TCSADRAIN rather than TCSAFLUSH: keys typed ahead stay, as in the BIOS.
    if (tcsetattr(TerminalFd, TCSADRAIN, &raw) != 0) {
        RawModesOn = 0;
    }
    atexit(RestoreTerminalModes);
}

void Break() {
    // As the BIOS does for Ctrl-Break: the buffer emptied, one 0000h in it.
    BreakSeen = true;
    Keys.clear();
    Keys.push_back(0x0000);
}

// Called when poll finds the wake pipe readable; the counter, not the pipe,
// says whether an interrupt came.
void DrainWakePipe() {
    char drain[64];
    while (read(WakePipe[0], drain, sizeof drain) > 0) {
    }
}

void NoticeSignals() {
    if (SignalBreaks != NoticedSignalBreaks) {
        NoticedSignalBreaks = SignalBreaks;
        Break();
    }
}

long MillisecondsSince(const timespec& then) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

void DecodePending() {
    size_t at = 0;
    bool final = !Pending.empty() && MillisecondsSince(PendingSince) >= EscapeTimeoutMs;
    while (at < Pending.size()) {
        DecodedKey decoded = DecodeKey(Pending.data() + at, Pending.size() - at, final);
        if (decoded.result == KeyDecode::Incomplete) {
            break;
        }
        at += decoded.consumed;
        if (decoded.result != KeyDecode::Key) {
            continue;
        }
        // Raw mode hands Ctrl-C over as a byte: it is the PC's Ctrl-Break.
        if ((decoded.key & 0xFF) == 0x03) {
            Break();
        } else {
            Keys.push_back(decoded.key);
        }
    }
    Pending.erase(Pending.begin(), Pending.begin() + static_cast<long>(at));
}

// Waits up to `timeout_ms` (-1: for ever) for terminal bytes or an interrupt,
// and takes in whatever is there.
void TakeInput(int timeout_ms) {
    if (TerminalGone) {
        timeout_ms = 0;
    }
    pollfd watched[2] = {{TerminalFd, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    int ready = poll(watched, WakePipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (ready > 0 && !TerminalGone && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        uint8_t bytes[256];
        ssize_t count = read(TerminalFd, bytes, sizeof bytes);
        if (count > 0) {
            Pending.insert(Pending.end(), bytes, bytes + count);
            clock_gettime(CLOCK_MONOTONIC, &PendingSince);
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            TerminalGone = true;
        }
    }
    if (ready > 0 && WakePipe[0] >= 0 && (watched[1].revents & POLLIN)) {
        DrainWakePipe();
    }
    NoticeSignals();
    DecodePending();
}

void Pump() {
    OpenConsole();
    if (TerminalFd >= 0) {
        TakeInput(0);
    } else {
        NoticeSignals();
    }
}

// No terminal: a blocking key read takes the next byte of standard input, a
// line's end being Enter, and the end of input Enter for ever after.
bool ReadStandardInput(uint16_t* key) {
    while (!InputEnded) {
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
        if (poll(watched, WakePipe[0] >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
            InputEnded = true;
            break;
        }
        if (WakePipe[0] >= 0 && (watched[1].revents & POLLIN)) {
            DrainWakePipe();
        }
        NoticeSignals();
        if (!Keys.empty()) {
            return false;
        }
        if (!(watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            continue;
        }
        uint8_t byte;
        ssize_t count = read(STDIN_FILENO, &byte, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            InputEnded = true;
            break;
        }
        bool after_cr = LastInputWasCr;
        LastInputWasCr = byte == '\r';
        if (byte == '\n' && after_cr) {
            continue;  // CR LF is one line end
        }
        *key = byte == '\n' ? 0x1C0D : KeyForCharacter(byte);
        return true;
    }
    *key = 0x1C0D;
    return true;
}

}  // namespace

void RestoreTerminalModes() {
    if (RawModesOn) {
        RawModesOn = 0;
        tcsetattr(TerminalFd, TCSADRAIN, &SavedModes);
    }
}

uint8_t PlatformConsoleStart() {
    OpenConsole();
    if (WakePipe[0] < 0) {
        ArmSignals();
        EnterRawModes();
    }
    // The terminal's own colours cannot be asked for; light grey on black is
    // what a PC starts with.
    return 0x07;
}

void PlatformConsoleWrite(const char* text, uint16_t length, uint8_t attribute) {
    OpenConsole();
    Output.clear();
    RenderText(Render, text, length, attribute, Output);
    WriteOut(Output);
}

void PlatformConsoleClear(uint8_t attribute) {
    OpenConsole();
    winsize size{};
    int rows = 25;
    int columns = 80;
    if (TerminalFd >= 0 && ioctl(TerminalFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
        size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    Output.clear();
    RenderClear(Render, attribute, rows, columns, Output);
    WriteOut(Output);
}

namespace {

// Waits out what is left of the Escape timeout for bytes already taken in.
void SettlePending() {
    while (TerminalFd >= 0 && !TerminalGone && Keys.empty() && !Pending.empty()) {
        long left = EscapeTimeoutMs - MillisecondsSince(PendingSince);
        TakeInput(left > 0 ? static_cast<int>(left) : 0);
    }
}

}  // namespace

bool PlatformKeyWaiting() {
    Pump();
    // An Escape typed ahead of a fast copy would otherwise still wait for its
    // timeout when the track is long done. The user did press a key: decide
    // now what it was, which costs at most the timeout, once per key.
    SettlePending();
    return !Keys.empty();
}

uint16_t PlatformReadKey() {
    for (;;) {
        Pump();
        if (!Keys.empty()) {
            uint16_t key = Keys.front();
            Keys.pop_front();
            return key;
        }
        if (TerminalGone) {
            return 0x1C0D;  // as at the end of standard input
        }
        if (TerminalFd < 0) {
            uint16_t key;
            if (ReadStandardInput(&key)) {
                return key;
            }
            continue;
        }
        int timeout = -1;
        if (!Pending.empty()) {
            long left = EscapeTimeoutMs - MillisecondsSince(PendingSince);
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        TakeInput(timeout);
    }
}

void PlatformFlushKeys() {
    Pump();
    Keys.clear();
    Pending.clear();
}

bool PlatformBreakRequested() {
    Pump();
    return BreakSeen;
}
