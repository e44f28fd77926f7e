// SPDX-License-Identifier: GPL-3.0-or-later
// A platform made of plain data, so the program can be run and watched inside
// a unit test: parameters, a screen log, queued keys, files in memory, and a
// CD-ROM driver that serves a disc described by the test.
#ifndef KLANGSCHAUFEL_TESTS_UNIT_FAKE_PLATFORM_H
#define KLANGSCHAUFEL_TESTS_UNIT_FAKE_PLATFORM_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

// One character as it reached the screen.
struct Cell {
    char Character;
    uint8_t Attribute;
};

struct Track {
    uint8_t Number;
    uint8_t Minute, Second, Frame;
    uint8_t Control;
};

struct Disc {
    bool Present = true;
    uint8_t First = 1;
    uint8_t Last = 0;
    uint8_t LeadMinute = 0, LeadSecond = 0, LeadFrame = 0;
    std::vector<Track> Tracks;
    // READ LONG of this sector fails (status 800Bh) this many times in a row,
    // then succeeds; -1 keeps failing.
    std::map<int32_t, int> FailingSectors;
    // Sectors that never read, from the first of a pair up to the second:
    // the gaps between a disc's sessions.
    std::vector<std::pair<int32_t, int32_t>> Unreadable;
};

// Audio tracks of the given lengths in sessions, each session after the
// first behind the gap no drive reads: 11,400 sectors behind the first
// session, 6,900 behind a later one (lead-out, lead-in and pregap).
Disc SessionDisc(const std::vector<std::vector<int32_t>>& sessions);

// An Enhanced CD: audio tracks of the given lengths in the first session,
// then a data track of `dataLength` in the second, behind the sessions' gap.
Disc EnhancedDisc(const std::vector<int32_t>& audioLengths, int32_t dataLength);

struct File {
    std::string Bytes;
    bool Open = false;
    size_t Position = 0;
};

struct State {
    std::vector<std::string> Parameters;
    uint8_t StartAttribute = 0x07;
    std::vector<Cell> Screen;  // everything written, in order
    int Clears = 0;
    std::deque<uint16_t> Keys;
    bool BreakRequested = false;
    // Raise Ctrl-Break when the key queue runs dry instead of blocking.
    bool BreakWhenKeysRunOut = true;

    std::map<std::string, File> Files;
    std::vector<std::string> Handles;  // handle - 5 -> name
    uint16_t CreateError = 0;
    // The n-th write (counted from 1 over the whole run) fails or is short.
    int WriteCount = 0;
    int FailingWrite = 0;
    uint16_t WriteError = 0;     // returned by that write; 0: it is short instead
    int ShortWrite = 0;          // bytes the short write takes
    bool DiskStaysFull = false;  // every later write takes nothing (or fails likewise)
    // At the n-th write the system reports a break before the write happens,
    // as DOS does with a ^C it saw at the start of a call.
    int SystemBreakAtWrite = 0;
    // Ctrl-Break, as the BIOS delivers it (the flag and a 0000h key), right
    // after the n-th READ LONG.
    int BreakAfterRead = 0;
    int ReadCount = 0;

    // The clock, in hundredths of a second; every READ LONG takes this long,
    // or, for reads faster than that, every ReadsPerHundredth-th one takes a
    // hundredth.
    uint32_t Clock = 0;
    uint32_t HundredthsPerRead = 0;
    uint32_t ReadsPerHundredth = 0;
    uint32_t ReadsTimed = 0;
    // Every passing display shown.
    std::vector<std::string> Passing;

    bool ExtensionPresent = true;
    uint16_t Version = 0x0215;
    uint8_t DriveLetterNumber = 3;
    fake::Disc Disc;
    std::vector<RegisterRecord> MultiplexCalls;  // as they came in
    std::vector<std::vector<uint8_t>> Requests;  // the 33 request bytes at each 1510h
    // Replaces the built-in extension when set.
    std::function<void(RegisterRecord&)> Multiplex;
};

extern State Machine;

// Clears the fake and every program-wide variable, as a fresh start would.
void Reset();

// Runs `body` until the program exits; returns the exit code, or -1 when
// `body` returned without exiting.
int RunUntilExit(const std::function<void()>& body);

// The screen log as text, and the attribute of the n-th occurrence of `text`.
std::string ScreenText();
uint8_t AttributeOf(const std::string& text, int occurrence = 0);

// The bytes of sector n of the fake disc: the same deterministic pattern the
// driver delivers, so tests can compare copies.
std::string SectorBytes(int32_t sector);

// A disc of audio tracks with the given lengths in sectors, the first at 0:02:00.
Disc AudioDisc(const std::vector<int32_t>& lengths, uint8_t firstNumber = 1);

}  // namespace fake

#endif
