// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/record/dbar_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include "platform/host/disc/read_from_file.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/files/plain_file.h"

namespace {

constexpr size_t HeadSize = 13;  // track count and three IDs
constexpr size_t TrackSize = 9;  // confidence and two CRCs
// Hundreds of pressings of a long disc stay far below this; a larger file
// is something else.
constexpr off_t MaxDbarBytes = 1 << 20;

uint32_t LittleEndian(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

std::string Bytes(size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace

bool ParseDbar(const std::string& bytes,
               std::vector<DbarSubmission>* submissions,
               std::string* reason) {
    submissions->clear();
    if (bytes.empty()) {
        *reason = "empty: no submission in it";
        return false;
    }
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t left = bytes.size() - at;
        const size_t number = submissions->size() + 1;
        const uint8_t count = static_cast<uint8_t>(bytes[at]);
        const size_t size = HeadSize + count * TrackSize;
        if (count == 0) {
            *reason = "submission " + std::to_string(number) + " (at byte " + std::to_string(at) +
                      ") has no tracks: not a dBAR file";
            return false;
        }
        if (left < size) {
            *reason = Bytes(bytes.size()) + " are no whole number of submissions: submission " +
                      std::to_string(number) + " (at byte " + std::to_string(at) + ", " +
                      std::to_string(count) + " tracks) needs " + Bytes(size) + ", " + Bytes(left) +
                      " are left";
            return false;
        }
        DbarSubmission submission;
        submission.Disc.AudioTracks = count;
        submission.Disc.Id1 = LittleEndian(bytes, at + 1);
        submission.Disc.Id2 = LittleEndian(bytes, at + 5);
        submission.Disc.Freedb = LittleEndian(bytes, at + 9);
        for (size_t t = 0; t < count; ++t) {
            const size_t track = at + HeadSize + t * TrackSize;
            submission.Tracks.push_back(DbarTrack{static_cast<uint8_t>(bytes[track]),
                                                  LittleEndian(bytes, track + 1),
                                                  LittleEndian(bytes, track + 5)});
        }
        submissions->push_back(std::move(submission));
        at += size;
    }
    return true;
}

bool ReadDbarFile(const std::string& path,
                  std::vector<DbarSubmission>* submissions,
                  std::string* reason) {
    const PlainFile file = OpenPlainFile(path.c_str(), O_RDONLY);
    if (file.Descriptor < 0) {
        *reason = file.NotPlain ? "not a regular file" : strerror(file.Cause);
        return false;
    }
    std::string bytes;
    bool read = false;
    if (file.Status.st_size > MaxDbarBytes) {
        *reason = "larger than 1 MiB: not a dBAR file";
    } else {
        bytes.resize(static_cast<size_t>(file.Status.st_size));
        bool failed;
        const size_t done = cdrom::ReadFromFile(file.Descriptor, 0, bytes.size(),
                                                reinterpret_cast<uint8_t*>(&bytes[0]), &failed);
        read = done == bytes.size();
        if (!read) {
            *reason = failed ? strerror(errno) : "changed while it was read";
        }
    }
    HostFileCalls.Close(file.Descriptor);
    return read && ParseDbar(bytes, submissions, reason);
}

AccurateRipVerdict JudgeTrack(const std::vector<DbarSubmission>& submissions,
                              const AccurateRipDisc& disc,
                              size_t place,
                              uint32_t v1,
                              uint32_t v2) {
    AccurateRipVerdict verdict;
    for (const DbarSubmission& submission : submissions) {
        if (!(submission.Disc == disc) || place >= submission.Tracks.size()) {
            continue;
        }
        const DbarTrack& track = submission.Tracks[place];
        if (track.Confidence == 0 || track.Confidence < verdict.Confidence) {
            continue;
        }
        // Where v1 and v2 agree (a track of silence) the older name stands.
        const int version = track.Crc == v1 ? 1 : track.Crc == v2 ? 2 : 0;
        if (version != 0 && (track.Confidence > verdict.Confidence || version < verdict.Version)) {
            verdict = AccurateRipVerdict{true, track.Confidence, version};
        }
    }
    return verdict;
}
