// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc_description.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <sstream>

#include "libc_calls.h"

namespace fakedrive {

namespace {

bool ReadWholeFile(const std::string& path, std::string* text) {
    const int descriptor = Libc().Open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    char chunk[4096];
    ssize_t got;
    while ((got = Libc().Read(descriptor, chunk, sizeof chunk)) > 0) {
        text->append(chunk, static_cast<size_t>(got));
    }
    Libc().Close(descriptor);
    return got == 0;
}

bool ParseMode(const std::string& word, SectorMode* mode) {
    if (word == "audio") {
        *mode = SectorMode::Audio;
    } else if (word == "mode1") {
        *mode = SectorMode::Mode1;
    } else if (word == "mode2") {
        *mode = SectorMode::Mode2;
    } else {
        return false;
    }
    return true;
}

// One line into the disc; false when it says nothing the reader knows.
bool ParseLine(const std::string& line, DiscDescription* disc) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword.empty() || keyword[0] == '#') {
        return true;
    }
    if (keyword == "track") {
        Track track{};
        std::string mode;
        int control;
        words >> track.Number >> track.Session >> mode >> track.Start >> control;
        track.Control = static_cast<uint8_t>(control);
        disc->Tracks.push_back(track);
        return !words.fail() && ParseMode(mode, &disc->Tracks.back().Mode);
    }
    if (keyword == "leadout") {
        int session;
        int32_t start;
        words >> session >> start;
        if (words.fail() || session != disc->Sessions() + 1) {
            return false;
        }
        disc->LeadOuts.push_back(start);
        return true;
    }
    if (keyword == "cdtext") {
        std::string path;
        words >> std::ws;
        std::getline(words, path);
        return ReadWholeFile(path, &disc->CdText) && disc->CdText.size() % 18 == 0;
    }
    if (keyword == "sectors") {
        SectorFile file{};
        words >> file.First >> file.Count >> file.Offset >> std::ws;
        std::getline(words, file.Path);
        disc->Files.push_back(file);
        return !file.Path.empty();
    }
    return false;
}

// Tracks numbered one after the other, each session's tracks before its
// lead-out and after the lead-out of the session before.
bool Consistent(const DiscDescription& disc) {
    if (disc.Tracks.empty() || disc.LeadOuts.empty()) {
        return false;
    }
    for (size_t i = 0; i < disc.Tracks.size(); ++i) {
        const Track& track = disc.Tracks[i];
        if (track.Session < 1 || track.Session > disc.Sessions() ||
            track.Start >= disc.LeadOuts[track.Session - 1]) {
            return false;
        }
        if (i > 0 && (track.Number != disc.Tracks[i - 1].Number + 1 ||
                      track.Start <= disc.Tracks[i - 1].Start ||
                      track.Session < disc.Tracks[i - 1].Session)) {
            return false;
        }
        if (track.Session > 1 && track.Start < disc.LeadOuts[track.Session - 2]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool LoadDiscDescription(const std::string& path, DiscDescription* disc, std::string* error) {
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        *error = path + ": " + strerror(errno);
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!ParseLine(line, disc)) {
            *error = path + ":" + std::to_string(number) + ": cannot read: " + line;
            return false;
        }
    }
    if (!Consistent(*disc)) {
        *error = path + ": tracks and lead-outs do not make a disc";
        return false;
    }
    return true;
}

const Track* TrackAt(const DiscDescription& disc, int32_t sector) {
    const Track* found = nullptr;
    for (const Track& track : disc.Tracks) {
        if (track.Start <= sector) {
            found = &track;
        }
    }
    // Before the first track: its pregap, which belongs to it.
    if (found == nullptr) {
        return sector >= 0 ? &disc.Tracks.front() : nullptr;
    }
    if (sector >= disc.LeadOuts[found->Session - 1]) {
        return nullptr;
    }
    return found;
}

bool ReadRawSector(const DiscDescription& disc, int32_t sector, uint8_t* out) {
    for (const SectorFile& file : disc.Files) {
        if (sector < file.First || sector - file.First >= file.Count) {
            continue;
        }
        const int descriptor = Libc().Open(file.Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            return false;
        }
        const off_t at = static_cast<off_t>(file.Offset) +
                         static_cast<off_t>(sector - file.First) * RawSectorSize;
        const ssize_t got = Libc().PositionedRead(descriptor, out, RawSectorSize, at);
        Libc().Close(descriptor);
        return got == RawSectorSize;
    }
    memset(out, 0, RawSectorSize);
    return true;
}

}  // namespace fakedrive
