// The PC screen on the terminal, or as plain text on standard output.
#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/host/console/console_render.h"
#include "platform/host/console/terminal.h"
#include "platform/platform.h"

namespace {

bool Opened;
RenderState Render{false};
std::string Output;

int ScreenFd() {
    if (!Opened) {
        Opened = true;
        Render.colour = TerminalFd() >= 0;
    }
    return TerminalFd() >= 0 ? TerminalFd() : STDOUT_FILENO;
}

void WriteOut(const std::string& bytes) {
    int screen = ScreenFd();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(screen, bytes.data() + done, bytes.size() - done);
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

void PlatformConsoleWrite(const char* text, uint16_t length, uint8_t attribute) {
    ScreenFd();
    Output.clear();
    RenderText(Render, text, length, attribute, Output);
    WriteOut(Output);
}

void PlatformConsoleClear(uint8_t attribute) {
    int screen = ScreenFd();
    winsize size{};
    int rows = 25;
    int columns = 80;
    if (Render.colour && ioctl(screen, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
        size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    Output.clear();
    RenderClear(Render, attribute, rows, columns, Output);
    WriteOut(Output);
}
