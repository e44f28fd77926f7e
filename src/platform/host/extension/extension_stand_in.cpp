// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/extension/extension_stand_in.h"

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/extension/extension_reports.h"
#include "platform/host/extension/far_address.h"
#include "platform/host/extension/request_decoder.h"
#include "platform/host/formats/open_disc.h"

namespace cdrom {

ExtensionReports HostExtensionReports;

namespace {

constexpr uint16_t Carry = 0x0001;
constexpr uint16_t Version = 0x0215;  // 2.21
constexpr uint16_t InvalidDrive = 0x000F;
constexpr uint16_t InvalidAddress = 0x0009;  // DOS: invalid memory block address

struct ExtensionState {
    std::string Chosen;  // on the command line
    bool Opened = false;
    std::string Path;  // the disc opened, and why it did not
    std::string Error;
    std::unique_ptr<DiscSource> Disc;
    bool Told = false;      // reported as opened
    bool Answered = false;  // the disc answered a request: it has a table of contents
};

ExtensionState& State() {
    static ExtensionState State;
    return State;
}

void OpenOnce() {
    ExtensionState& state = State();
    if (state.Opened) {
        return;
    }
    state.Opened = true;
    const char* named = getenv("SCHAUFEL_CDROM");
    std::string path = state.Chosen;
    if (path.empty()) {
        path = named != nullptr && *named != '\0' ? named : "/dev/cdrom";
    }
    std::vector<std::string> notes;
    state.Path = path;
    state.Error.clear();
    state.Disc = OpenDisc(path, &state.Error, &notes);
    for (const std::string& note : notes) {
        fprintf(stderr, "schaufel: CD-ROM %s\n", note.c_str());
    }
    if (!state.Disc) {
        fprintf(stderr, "schaufel: CD-ROM %s\n", state.Error.c_str());
    }
}

// The disc is reported when the program first asks for it, which may be
// well after it was opened: a log opens in between.
void ReportOpenedOnce() {
    ExtensionState& state = State();
    if (!state.Told) {
        state.Told = true;
        HostExtensionReports.DiscOpened(state.Path, state.Disc.get(), state.Error);
    }
}

void SendRequest(RegisterRecord* r) {
    ExtensionState& state = State();
    if (!state.Disc || r->CX != DriveNumber) {
        r->AX = InvalidDrive;
        r->Flags |= Carry;
        return;
    }
    uint8_t* request = static_cast<uint8_t*>(ResolveFarAddress(FarAddress{r->BX, r->ES}));
    if (request == nullptr) {
        // No request block to put a status into: refuse the call itself.
        r->AX = InvalidAddress;
        r->Flags |= Carry;
        return;
    }
    const DiscError error = CarryOutRequest(*state.Disc, request);
    if (error == DiscError::None) {
        state.Answered = true;
    }
    HostExtensionReports.RequestAnswered(error);
    r->Flags &= static_cast<uint16_t>(~Carry);
}

}  // namespace

void AnswerExtensionCall(RegisterRecord* r) {
    switch (r->AX) {
        case 0x1500:
            OpenOnce();
            ReportOpenedOnce();
            if (State().Disc) {
                r->BX = 1;
                r->CX = DriveNumber;
            } else {
                r->BX = 0;
            }
            break;
        case 0x150C:
            r->BX = Version;
            break;
        case 0x1510:
            SendRequest(r);
            break;
        default:
            break;
    }
}

void ChooseDisc(const std::string& path) {
    State().Chosen = path;
}

DiscSource* OpenChosenDisc(std::string* path) {
    OpenOnce();
    *path = State().Path;
    return State().Disc.get();
}

bool DiscRefused() {
    const ExtensionState& state = State();
    return state.Opened && !state.Answered;
}

void CloseExtensionDisc() {
    HostExtensionReports.DiscClosed();
    State().Disc.reset();
    State().Opened = false;
    State().Told = false;
    State().Answered = false;
}

}  // namespace cdrom
