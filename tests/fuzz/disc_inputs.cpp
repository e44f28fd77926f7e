// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc_inputs.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/host/drive/cd_text.h"
#include "platform/host/formats/open_disc.h"
#include "platform/host/text/utf8.h"

namespace fuzz {

namespace {

constexpr uint32_t Raw = 2352;

void Write(const std::string& path, const void* data, size_t size) {
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        abort();
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(out, p, size);
        if (n <= 0) {
            abort();
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    close(out);
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

void Le(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

std::vector<uint8_t> Wave(const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> w;
    auto text = [&](const char* s) { w.insert(w.end(), s, s + 4); };
    text("RIFF");
    Le(&w, static_cast<uint32_t>(36 + pcm.size()), 4);
    text("WAVE");
    text("fmt ");
    Le(&w, 16, 4);
    Le(&w, 1, 2);
    Le(&w, 2, 2);
    Le(&w, 44100, 4);
    Le(&w, 176400, 4);
    Le(&w, 4, 2);
    Le(&w, 16, 2);
    text("data");
    Le(&w, static_cast<uint32_t>(pcm.size()), 4);
    w.insert(w.end(), pcm.begin(), pcm.end());
    return w;
}

// One folder for the whole run, in memory where the system has it: every
// input is written to a file before it is opened.
const std::string& Folder() {
    static const std::string folder = [] {
        // scripts/fuzz names a folder it removes afterwards: a run that
        // ends on a crash leaves its own behind.
        const char* base = getenv("SCHAUFEL_FUZZ_DIR");
        if (base == nullptr) {
            base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        }
        std::string name = std::string(base) + "/schaufel_fuzz_XXXXXX";
        if (mkdtemp(&name[0]) == nullptr) {
            abort();
        }
        const std::vector<uint8_t> bin = Noise(40 * Raw, 1);
        Write(name + "/disc.bin", bin.data(), bin.size());
        const std::vector<uint8_t> iso = Noise(8 * 2048, 2);
        Write(name + "/data.iso", iso.data(), iso.size());
        const std::vector<uint8_t> wave = Wave(Noise(12 * Raw, 3));
        Write(name + "/sound.wav", wave.data(), wave.size());
        return name;
    }();
    // Gone at exit, whichever way the run ends normally.
    static const struct Remove {
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remove;
    return folder;
}

// Opens `path` as the program would and asks what the program asks: the
// table, then a few sectors at the start and end of every track, raw and
// cooked, and a request across the lead-out.
void Exercise(const std::string& path) {
    std::string error;
    std::vector<std::string> notes;
    std::unique_ptr<cdrom::DiscSource> disc = cdrom::OpenDisc(path, &error, &notes);
    if (!disc) {
        return;
    }
    const cdrom::TableOfContents* contents;
    if (disc->Contents(true, &contents) != cdrom::DiscError::None) {
        return;
    }
    static std::vector<uint8_t> buffer(16 * Raw);
    const std::vector<cdrom::TrackEntry>& tracks = contents->Tracks;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const int32_t start = tracks[t].Start;
        const int32_t end = t + 1 < tracks.size() ? tracks[t + 1].Start : contents->LeadOut;
        for (int32_t at : {start, std::max(start, end - 16)}) {
            const uint32_t count = static_cast<uint32_t>(std::clamp(end - at, 0, 16));
            disc->ReadRaw(at, count, buffer.data());
            disc->ReadCooked(at, std::min<uint32_t>(count, 1), buffer.data());
        }
    }
    disc->ReadRaw(contents->LeadOut - 8, 16, buffer.data());
}

void AsFile(const char* name, const uint8_t* data, size_t size, const char* open) {
    Write(Folder() + "/" + name, data, size);
    Exercise(Folder() + "/" + open);
}

}  // namespace

void Sheet(const uint8_t* data, size_t size) {
    AsFile("input.cue", data, size, "input.cue");
}

void Sound(const uint8_t* data, size_t size) {
    static const char sheet[] =
        "FILE \"input.snd\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
    static const bool written = (Write(Folder() + "/sound.cue", sheet, sizeof sheet - 1), true);
    (void)written;
    AsFile("input.snd", data, size, "sound.cue");
}

void Nero(const uint8_t* data, size_t size) {
    AsFile("input.nrg", data, size, "input.nrg");
}

void Toc(const uint8_t* data, size_t size) {
    AsFile("input.toc", data, size, "input.toc");
}

void CdText(const uint8_t* data, size_t size) {
    cdrom::TableOfContents contents;
    contents.FirstTrack = 3;
    contents.Tracks.resize(7);
    cdrom::DiscLabels labels;
    cdrom::ReadCdText(data, size, contents, &labels);
    bool named = IsUtf8Text(labels.Performer);
    for (const cdrom::TrackLabel& track : labels.Tracks) {
        named = named && IsUtf8Text(track.Title) && IsUtf8Text(track.Performer);
    }
    if (!named) {
        abort();
    }
}

Target FindTarget(const std::string& name) {
    if (name == "sheet") {
        return Sheet;
    }
    if (name == "sound") {
        return Sound;
    }
    if (name == "nrg") {
        return Nero;
    }
    if (name == "toc") {
        return Toc;
    }
    if (name == "cdtext") {
        return CdText;
    }
    return nullptr;
}

}  // namespace fuzz
