// SPDX-License-Identifier: GPL-3.0-or-later
// The PC keyboard: terminal bytes decoded into BIOS key words, or lines of
// standard input when there is no terminal; Ctrl-C as Ctrl-Break.
#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <deque>
#include <vector>

#include "platform/host/console/exit_codes.h"
#include "platform/host/console/host_console.h"
#include "platform/host/console/key_decoder.h"
#include "platform/host/console/screen_output.h"
#include "platform/host/console/signals.h"
#include "platform/host/console/terminal.h"
#include "platform/platform.h"

namespace {

bool BreakSeen;
unsigned Escapes;

// The keyboard buffer, and terminal bytes not yet making up a whole key.
std::deque<uint16_t> Keys;
std::vector<uint8_t> Pending;
timespec PendingSince;

bool InputEnded;
bool LastInputWasCr;
bool TerminalGone;  // hung up: no more keys will ever come

void Break() {
    // As the BIOS does for Ctrl-Break: the buffer emptied, one 0000h in it.
    BreakSeen = true;
    Keys.clear();
    Keys.push_back(0x0000);
}

// A request to end is a break the system reports: the program ends here,
// silently, with the shell's code for death by that signal.
void NoticeSignals() {
    if (int signalNumber = EndRequested()) {
        PlatformExit(SignalExitCode(signalNumber));
    }
    if (TakeInterrupt()) {
        Break();
    }
}

// Milliseconds left of the Escape timeout for the bytes taken in; 0 once it
// is over and they are decided as they stand.
int EscapeWaitLeft() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long since =
        (now.tv_sec - PendingSince.tv_sec) * 1000 + (now.tv_nsec - PendingSince.tv_nsec) / 1000000;
    return since < EscapeTimeoutMs ? static_cast<int>(EscapeTimeoutMs - since) : 0;
}

void DecodePending() {
    size_t at = 0;
    bool final = !Pending.empty() && EscapeWaitLeft() == 0;
    while (at < Pending.size()) {
        DecodedKey decoded = DecodeKey(Pending.data() + at, Pending.size() - at, final);
        if (decoded.Result == KeyDecode::Incomplete) {
            break;
        }
        at += decoded.Consumed;
        if (decoded.Result != KeyDecode::Key) {
            continue;
        }
        // Raw mode hands Ctrl-C over as a byte: it is the PC's Ctrl-Break.
        if ((decoded.Key & 0xFF) == 0x03) {
            Break();
        } else {
            Keys.push_back(decoded.Key);
        }
    }
    Pending.erase(Pending.begin(), Pending.begin() + static_cast<long>(at));
}

// Waits up to `timeoutMs` (-1: for ever) for terminal bytes or an interrupt,
// and takes in whatever is there.
void TakeInput(int timeoutMs) {
    if (TerminalGone) {
        timeoutMs = 0;
    }
    short events;
    WaitForInput(TerminalFd(), timeoutMs, &events);
    if (!TerminalGone && (events & (POLLIN | POLLHUP | POLLERR))) {
        uint8_t bytes[256];
        ssize_t count = read(TerminalFd(), bytes, sizeof bytes);
        if (count > 0) {
            Pending.insert(Pending.end(), bytes, bytes + count);
            clock_gettime(CLOCK_MONOTONIC, &PendingSince);
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            TerminalGone = true;
        }
    }
    NoticeSignals();
    DecodePending();
}

void Pump() {
    if (TerminalFd() >= 0) {
        TakeInput(0);
    } else {
        NoticeSignals();
    }
}

// No terminal: a blocking key read takes the next byte of standard input, a
// line's end being Enter, and the end of input Enter for ever after.
bool ReadStandardInput(uint16_t* key) {
    while (!InputEnded) {
        short events;
        if (WaitForInput(STDIN_FILENO, -1, &events) < 0 && errno != EINTR) {
            InputEnded = true;
            break;
        }
        NoticeSignals();
        if (!Keys.empty()) {
            return false;
        }
        if (!(events & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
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
        bool afterCr = LastInputWasCr;
        LastInputWasCr = byte == '\r';
        if (byte == '\n' && afterCr) {
            continue;  // CR LF is one line end
        }
        *key = KeyForCharacter(byte);
        return true;
    }
    *key = EnterKey;
    return true;
}

// Waits out what is left of the Escape timeout for bytes already taken in.
void SettlePending() {
    while (TerminalFd() >= 0 && !TerminalGone && Keys.empty() && !Pending.empty()) {
        TakeInput(EscapeWaitLeft());
    }
}

// The next key, waited for.
uint16_t NextKey() {
    for (;;) {
        Pump();
        if (!Keys.empty()) {
            uint16_t key = Keys.front();
            Keys.pop_front();
            return key;
        }
        if (HelpPagesUnseen()) {
            return EnterKey;
        }
        if (TerminalGone) {
            return EnterKey;  // as at the end of standard input
        }
        if (TerminalFd() < 0) {
            uint16_t key;
            if (ReadStandardInput(&key)) {
                return key;
            }
            continue;
        }
        TakeInput(Pending.empty() ? -1 : EscapeWaitLeft());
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
    const uint16_t key = NextKey();
    // The help pages are left as a pager is; the line the prompt stands in
    // ends as Enter would end it.
    const uint8_t character = static_cast<uint8_t>(key & 0xFF);
    if (AtHelpPages() && (character == 'q' || character == 'Q' || character == 0x1B)) {
        EndScreenLine();
        PlatformExit(0);
    }
    // A track file closed right after tells what Escape left of it.
    Escapes += (key & 0xFF) == 0x1B ? 1 : 0;
    return key;
}

unsigned EscapesTaken() {
    return Escapes;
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
