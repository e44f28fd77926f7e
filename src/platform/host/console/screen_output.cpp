// The PC screen on standard output. A terminal there shows the screens with
// colours and clears; anything else (a file, a pipe, a dumb terminal) gets
// plain text. NO_COLOR and TERM=dumb are honoured, and the characters go out
// in the locale's character set.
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
    const char* no_colour = getenv("NO_COLOR");
    if (no_colour != nullptr && no_colour[0] != 0) {
        return ScreenControls::Cursor;
    }
    return ScreenControls::Colour;
}

void OpenScreen() {
    if (Opened) {
        return;
    }
    Opened = true;
    Render.controls = ControlsWanted();
    Leaving = LeavingSequence(Render.controls);
    LeavingLength = strlen(Leaving);
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (!IsUtf8(codeset)) {
        FillGlyphTable(codeset, Glyphs);
        Render.glyphs = &Glyphs;
    }
}

void WriteOut(const std::string& bytes) {
    if (Render.controls != ScreenControls::None && !bytes.empty()) {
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

}  // namespace

void LeaveScreenAsFound() {
    if (Drawn) {
        Drawn = 0;
        (void)!write(STDOUT_FILENO, Leaving, LeavingLength);
    }
}

void PlatformConsoleWrite(const char* text, uint16_t length, uint8_t attribute) {
    OpenScreen();
    Output.clear();
    RenderText(Render, text, length, attribute, Output);
    WriteOut(Output);
}

void PlatformConsoleClear(uint8_t attribute) {
    OpenScreen();
    winsize size{};
    int rows = 25;
    int columns = 80;
    if (Render.controls != ScreenControls::None &&
        ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    Output.clear();
    RenderClear(Render, attribute, rows, columns, Output);
    WriteOut(Output);
}
