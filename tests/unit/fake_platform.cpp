// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_platform.h"

#include <csetjmp>
#include <cstring>

#include "cdrom/device_requests.h"
#include "cdrom/disc_addresses.h"
#include "cdrom/extension_services.h"
#include "common/track_data.h"
#include "console/help_screen.h"
#include "console/text_console.h"
#include "copy/track_copier.h"
#include "platform/exit_hook.h"
#include "run/track_listing.h"

namespace fake {

State Machine;

namespace {

std::jmp_buf ExitJump;
bool ExitArmed = false;
std::vector<const void*> FarTable;

uint8_t* Resolve(uint16_t segment, uint16_t offset) {
    if (segment == 0 || segment > FarTable.size()) {
        return nullptr;
    }
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(FarTable[segment - 1])) + offset;
}

void AnswerIoctl(uint8_t* request) {
    uint8_t* control = Resolve(static_cast<uint16_t>(request[16] | request[17] << 8),
                               static_cast<uint16_t>(request[14] | request[15] << 8));
    const Disc& disc = Machine.Disc;
    if (!disc.Present || control == nullptr) {
        request[3] = 0x02;
        request[4] = 0x80;
        return;
    }
    switch (control[0]) {
        case 9:
            control[1] = 1;
            break;
        case 10:
            control[1] = disc.First;
            control[2] = disc.Last;
            control[3] = disc.LeadFrame;
            control[4] = disc.LeadSecond;
            control[5] = disc.LeadMinute;
            break;
        case 11: {
            bool found = false;
            for (const Track& track : disc.Tracks) {
                if (track.Number == control[1]) {
                    control[2] = track.Frame;
                    control[3] = track.Second;
                    control[4] = track.Minute;
                    control[6] = track.Control;
                    found = true;
                }
            }
            if (!found) {
                request[3] = 0x08;
                request[4] = 0x80;
                return;
            }
            break;
        }
        default:
            request[3] = 0x03;
            request[4] = 0x80;
            return;
    }
    request[3] = 0x00;
    request[4] = 0x01;
}

void AnswerReadLong(uint8_t* request) {
    uint8_t* buffer = Resolve(static_cast<uint16_t>(request[16] | request[17] << 8),
                              static_cast<uint16_t>(request[14] | request[15] << 8));
    uint16_t count = static_cast<uint16_t>(request[18] | request[19] << 8);
    Machine.Clock += Machine.HundredthsPerRead;
    if (Machine.ReadsPerHundredth > 0 && ++Machine.ReadsTimed % Machine.ReadsPerHundredth == 0) {
        ++Machine.Clock;
    }
    int32_t start = static_cast<int32_t>(request[20] | request[21] << 8 | request[22] << 16 |
                                         static_cast<uint32_t>(request[23]) << 24);
    for (uint16_t i = 0; i < count; ++i) {
        auto failing = Machine.Disc.FailingSectors.find(start + i);
        bool unreadable = false;
        for (const auto& [from, to] : Machine.Disc.Unreadable) {
            unreadable = unreadable || (start + i >= from && start + i < to);
        }
        if (unreadable || (failing != Machine.Disc.FailingSectors.end() && failing->second != 0)) {
            if (!unreadable && failing->second > 0) {
                --failing->second;
            }
            request[3] = 0x0B;
            request[4] = 0x80;
            return;
        }
        std::string bytes = SectorBytes(start + i);
        std::memcpy(buffer + i * 2352, bytes.data(), bytes.size());
    }
    request[3] = 0x00;
    request[4] = 0x01;
}

void BuiltInExtension(RegisterRecord& registers) {
    switch (registers.AX) {
        case 0x1500:
            if (Machine.ExtensionPresent) {
                registers.BX = 1;
                registers.CX = Machine.DriveLetterNumber;
            }
            break;
        case 0x150C:
            if (Machine.ExtensionPresent) {
                registers.BX = Machine.Version;
            }
            break;
        case 0x1510: {
            uint8_t* request = Resolve(registers.ES, registers.BX);
            Machine.Requests.emplace_back(request, request + 33);
            if (request[2] == 3) {
                AnswerIoctl(request);
            } else if (request[2] == 128) {
                AnswerReadLong(request);
                if (++Machine.ReadCount == Machine.BreakAfterRead) {
                    Machine.BreakRequested = true;
                    Machine.Keys = {0x0000};
                }
            } else {
                request[3] = 0x03;
                request[4] = 0x80;
            }
            break;
        }
    }
}

}  // namespace

void Reset() {
    Machine = State();
    FarTable.clear();
    // What a fresh start leaves: every program-wide variable zero, the
    // heading colour at its initial green.
    RequestCount = 0;
    std::memset(TrackList, 0, sizeof TrackList);
    std::memset(TrackStart, 0, sizeof TrackStart);
    std::memset(TrackLength, 0, sizeof TrackLength);
    MultiplexRegs = RegisterRecord();
    NoDrive = false;
    DriveNumber = 0;
    VersionText = TextValue();
    std::memset(RequestBlock, 0, sizeof RequestBlock);
    std::memset(SectorBuffer, 0, sizeof SectorBuffer);
    FirstTrack = LastTrack = 0;
    LeadOutStart = TrackInfoStart = 0;
    TrackControl = 0;
    MsfMinute = MsfSecond = MsfFrame = 0;
    CurrentAttribute = 0;
    TrackCutShort = false;
    PlatformSetExitHook(nullptr);
}

int RunUntilExit(const std::function<void()>& body) {
    int code = setjmp(ExitJump);
    if (code != 0) {
        ExitArmed = false;
        return code - 1;
    }
    ExitArmed = true;
    body();
    ExitArmed = false;
    return -1;
}

std::string ScreenText() {
    std::string text;
    for (const Cell& cell : Machine.Screen) {
        text += cell.Character;
    }
    return text;
}

uint8_t AttributeOf(const std::string& text, int occurrence) {
    std::string screen = ScreenText();
    size_t at = screen.find(text);
    for (int i = 0; i < occurrence && at != std::string::npos; ++i) {
        at = screen.find(text, at + 1);
    }
    return at == std::string::npos ? 0xFF : Machine.Screen[at].Attribute;
}

std::string SectorBytes(int32_t sector) {
    std::string bytes(2352, '\0');
    uint32_t seed = static_cast<uint32_t>(sector) * 2654435761u + 12345u;
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

Disc AudioDisc(const std::vector<int32_t>& lengths, uint8_t firstNumber) {
    Disc disc;
    disc.First = firstNumber;
    disc.Last = static_cast<uint8_t>(firstNumber + lengths.size() - 1);
    int32_t frames = 150;
    uint8_t number = firstNumber;
    for (int32_t length : lengths) {
        disc.Tracks.push_back({number++, static_cast<uint8_t>(frames / 4500),
                               static_cast<uint8_t>(frames / 75 % 60),
                               static_cast<uint8_t>(frames % 75), 0x00});
        frames += length;
    }
    disc.LeadMinute = static_cast<uint8_t>(frames / 4500);
    disc.LeadSecond = static_cast<uint8_t>(frames / 75 % 60);
    disc.LeadFrame = static_cast<uint8_t>(frames % 75);
    return disc;
}

Disc SessionDisc(const std::vector<std::vector<int32_t>>& sessions) {
    std::vector<int32_t> lengths;
    std::vector<std::pair<int32_t, int32_t>> gaps;
    int32_t end = 0;
    for (const std::vector<int32_t>& session : sessions) {
        if (!lengths.empty()) {
            const int32_t gap = gaps.empty() ? 6750 + 4500 + 150 : 2250 + 4500 + 150;
            lengths.back() += gap;
            gaps.emplace_back(end, end + gap);
            end += gap;
        }
        for (int32_t length : session) {
            lengths.push_back(length);
            end += length;
        }
    }
    Disc disc = AudioDisc(lengths);
    disc.Unreadable = gaps;
    return disc;
}

Disc EnhancedDisc(const std::vector<int32_t>& audioLengths, int32_t dataLength) {
    Disc disc = SessionDisc({audioLengths, {dataLength}});
    disc.Tracks.back().Control = 0x40;
    return disc;
}

}  // namespace fake

using fake::Machine;

// ---- the platform, as the program sees it ------------------------------------

uint16_t PlatformParameterCount() {
    return static_cast<uint16_t>(Machine.Parameters.size());
}

uint16_t PlatformParameter(uint16_t index, char* text, uint16_t capacity) {
    const std::string& parameter = Machine.Parameters.at(index - 1);
    uint16_t length = static_cast<uint16_t>(std::min<size_t>(parameter.size(), capacity - 1));
    std::memcpy(text, parameter.data(), length);
    text[length] = 0;
    return length;
}

void PlatformExit(uint8_t code) {
    RunExitHook();
    if (!fake::ExitArmed) {
        std::abort();
    }
    std::longjmp(fake::ExitJump, code + 1);
}

uint32_t PlatformCodePlace(uintptr_t place) {
    return 0x12340000u | static_cast<uint16_t>(place);
}

uint8_t PlatformConsoleStart() {
    return Machine.StartAttribute;
}

void PlatformConsoleWrite(const char* text, uint16_t length, uint8_t attribute) {
    for (uint16_t i = 0; i < length; ++i) {
        Machine.Screen.push_back({text[i], attribute});
    }
}

void PlatformConsoleClear(uint8_t attribute) {
    ++Machine.Clears;
    Machine.Screen.push_back({'\f', attribute});
}

bool PlatformKeyWaiting() {
    return !Machine.Keys.empty();
}

uint16_t PlatformReadKey() {
    if (Machine.Keys.empty()) {
        if (!Machine.BreakWhenKeysRunOut) {
            std::abort();
        }
        // As the BIOS does for Ctrl-Break: a 0000h key and the flag.
        Machine.BreakRequested = true;
        return 0;
    }
    uint16_t key = Machine.Keys.front();
    Machine.Keys.pop_front();
    return key;
}

void PlatformFlushKeys() {
    Machine.Keys.clear();
}

bool PlatformBreakRequested() {
    return Machine.BreakRequested;
}

void PlatformShowPassing(const char* text, uint16_t length, uint8_t) {
    Machine.Passing.emplace_back(text, length);
}

uint32_t PlatformClock() {
    return Machine.Clock;
}

uint16_t PlatformCreateFile(const char* name, FileHandle* handle) {
    if (Machine.CreateError != 0) {
        return Machine.CreateError;
    }
    Machine.Files[name] = fake::File{"", true};
    Machine.Handles.push_back(name);
    *handle = static_cast<FileHandle>(Machine.Handles.size() + 4);
    return 0;
}

uint16_t PlatformWriteFile(FileHandle handle, const void* data, uint16_t count, uint16_t* written) {
    ++Machine.WriteCount;
    if (Machine.WriteCount == Machine.SystemBreakAtWrite) {
        PlatformExit(255);
    }
    bool faulty = Machine.WriteCount == Machine.FailingWrite ||
                  (Machine.DiskStaysFull && Machine.FailingWrite != 0 &&
                   Machine.WriteCount > Machine.FailingWrite);
    if (faulty && Machine.WriteError != 0) {
        return Machine.WriteError;
    }
    bool first = Machine.WriteCount == Machine.FailingWrite;
    uint16_t taken = !faulty ? count
                     : first ? static_cast<uint16_t>(std::min<int>(count, Machine.ShortWrite))
                             : 0;
    fake::File& file = Machine.Files[Machine.Handles.at(handle - 5)];
    if (file.Bytes.size() < file.Position + taken) {
        file.Bytes.resize(file.Position + taken);
    }
    file.Bytes.replace(file.Position, taken, static_cast<const char*>(data), taken);
    file.Position += taken;
    *written = taken;
    return 0;
}

uint16_t PlatformSeekFile(FileHandle handle, uint32_t offset) {
    Machine.Files[Machine.Handles.at(handle - 5)].Position = offset;
    return 0;
}

uint16_t PlatformFileEnd(FileHandle handle, uint32_t* length) {
    fake::File& file = Machine.Files[Machine.Handles.at(handle - 5)];
    file.Position = file.Bytes.size();
    *length = static_cast<uint32_t>(file.Bytes.size());
    return 0;
}

uint16_t PlatformCloseFile(FileHandle handle) {
    Machine.Files[Machine.Handles.at(handle - 5)].Open = false;
    return 0;
}

void PlatformMultiplex(RegisterRecord* registers) {
    Machine.MultiplexCalls.push_back(*registers);
    // Flags come back from the interrupt, not from the record.
    registers->Flags = static_cast<uint16_t>(registers->Flags & ~1u);
    if (Machine.Multiplex) {
        Machine.Multiplex(*registers);
    } else {
        fake::BuiltInExtension(*registers);
    }
}

FarAddress PlatformFarAddress(const void* memory) {
    for (size_t i = 0; i < fake::FarTable.size(); ++i) {
        if (fake::FarTable[i] == memory) {
            return FarAddress{0, static_cast<uint16_t>(i + 1)};
        }
    }
    fake::FarTable.push_back(memory);
    return FarAddress{0, static_cast<uint16_t>(fake::FarTable.size())};
}
