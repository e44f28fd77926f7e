// SPDX-License-Identifier: GPL-3.0-or-later
// The PC screen on standard output. A terminal there shows the screens with
// colours and clears; anything else (a file, a pipe, a dumb terminal) gets
// plain text, whose lines end in LF alone where no terminal shows them.
// NO_COLOR and TERM=dumb are honoured, and the characters go out in the
// locale's character set.
#include "platform/host/console/screen_output.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/host/console/character_set.h"
#include "platform/host/console/console_render.h"
#include "platform/platform.h"

namespace {

bool Opened;
RenderState Render{ScreenControls::None};
GlyphTable Glyphs;
std::string Output;

// What takes the passing display away again, ready for a signal handler;
// its length is 0 while none is shown.
char PassingErase[64];
volatile sig_atomic_t PassingEraseLength;
uint16_t PassingLength;  // cells the display covers

const char* Leaving = "";
size_t LeavingLength;
volatile sig_atomic_t Drawn;  // sequences went to the terminal

ScreenControls ControlsWanted() {
    if (!isatty(STDOUT_FILENO)) {
        return ScreenControls::None;
    }
    const char* term = getenv("TERM");
    if (term != nullptr && strcmp(term, "dumb") == 0) {
        return ScreenControls::None;
    }
    // As no-color.org has it: set and not empty.
    const char* noColour = getenv("NO_COLOR");
    if (noColour != nullptr && noColour[0] != 0) {
        return ScreenControls::Cursor;
    }
    return ScreenControls::Colour;
}

void OpenScreen() {
    if (Opened) {
        return;
    }
    Opened = true;
    Render.Controls = ControlsWanted();
    // A file or a pipe gets the lines Unix tools expect; a terminal, even a
    // dumb one, the CR LF it is used to from the program.
    Render.UnixLines = !isatty(STDOUT_FILENO);
    Leaving = LeavingSequence(Render.Controls);
    LeavingLength = strlen(Leaving);
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (!IsUtf8(codeset)) {
        FillGlyphTable(codeset, Glyphs);
        Render.Glyphs = &Glyphs;
    }
}

void WriteOut(const std::string& bytes) {
    if (Render.Controls != ScreenControls::None && !bytes.empty()) {
        Drawn = 1;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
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

// The terminal's size where it tells it; a PC's screen otherwise.
void ScreenSize(int& rows, int& columns) {
    winsize size{};
    rows = 25;
    columns = 80;
    if (Render.Controls != ScreenControls::None && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
}

void HidePassing() {
    size_t length = static_cast<size_t>(PassingEraseLength);
    if (length == 0) {
        return;
    }
    PassingEraseLength = 0;
    PassingLength = 0;
    WriteOut(std::string(PassingErase, length));
    // The erase chose its own colours.
    Render.Shown = NoAttribute;
}

}  // namespace

void TidyScreenAtExit() {
    if (PassingEraseLength != 0) {
        (void)!write(STDOUT_FILENO, PassingErase, static_cast<size_t>(PassingEraseLength));
        PassingEraseLength = 0;
    }
    if (Drawn) {
        Drawn = 0;
        (void)!write(STDOUT_FILENO, Leaving, LeavingLength);
    }
}

void EndScreenLine() {
    OpenScreen();
    const uint8_t attribute =
        Render.Shown != NoAttribute ? static_cast<uint8_t>(Render.Shown) : 0x07;
    PlatformConsoleWrite("\r\n", 2, attribute);
}

void PlatformConsoleWrite(const char* text, uint16_t length, uint8_t attribute) {
    OpenScreen();
    HidePassing();
    Output.clear();
    RenderText(Render, text, length, attribute, Output);
    WriteOut(Output);
}

void PlatformConsoleClear(uint8_t attribute) {
    OpenScreen();
    HidePassing();
    int rows, columns;
    ScreenSize(rows, columns);
    Output.clear();
    RenderClear(Render, attribute, rows, columns, Output);
    WriteOut(Output);
}

void PlatformShowPassing(const char* text, uint16_t length, uint8_t attribute) {
    OpenScreen();
    if (Render.Controls == ScreenControls::None) {
        return;
    }
    // The program shows it at the start of a line; past the right edge the
    // terminal would wrap and the way back would miss.
    int rows, columns;
    ScreenSize(rows, columns);
    if (length >= columns) {
        length = static_cast<uint16_t>(columns - 1);
    }
    // A shorter text would leave the end of a longer one standing; one as
    // long covers it, with no erase in between to flicker.
    if (length < PassingLength) {
        HidePassing();
    }
    PassingLength = length;
    Output.clear();
    RenderPassing(Render, text, length, attribute, Output);
    WriteOut(Output);

    RenderState fresh{Render.Controls};
    std::string erase;
    RenderErase(fresh, length, attribute, erase);
    if (erase.size() <= sizeof PassingErase) {
        memcpy(PassingErase, erase.data(), erase.size());
        PassingEraseLength = static_cast<sig_atomic_t>(erase.size());
    }
}
