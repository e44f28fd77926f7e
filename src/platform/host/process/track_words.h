// SPDX-License-Identifier: GPL-3.0-or-later
// The track words of the Linux command line: a number (1 to 99, 0 for every
// track), a range (2-5, or 3- up to the disc's last track) or a list of
// them (1,3-5), and the plain numbers they come to once the disc is known,
// which the program reads as it reads them on DOS.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_TRACK_WORDS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_TRACK_WORDS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/disc/disc_source.h"

// The tracks one part of a track word names, First to Last.
struct TrackSpan {
    int First;
    int Last;          // 0: up to the disc's last track
    std::string Part;  // as written, for what is said of it
};

// What the track words ask for, in the order given.
struct TrackChoice {
    bool Every = false;  // 0 stood among them
    std::vector<TrackSpan> Spans;
};

enum class TrackWord {
    Tracks,    // added to the choice
    NoTracks,  // no track word at all: it may name a file
    Mistake,   // written as one, but naming no track a disc can have
};

// Reads `word` into `choice`; a Mistake is told in `mistake`.
TrackWord ReadTrackWord(const std::string& word, TrackChoice* choice, std::string* mistake);

// Whether `word` is a number as the program reads one: a sign, then decimal
// digits, or `$` and hexadecimal ones, within 32 bits. `-1` is one, and so a
// track word rather than an option, though no track.
bool IsNumberWord(const std::string& word);

// The tracks a choice comes to on a disc.
struct TrackPlan {
    bool Every = false;
    std::vector<int> Tracks;  // each once, in the order first named
    // A line for each run of tracks the words name that the disc lacks.
    std::vector<std::string> Missing;
};

// No track word at all is every track. `contents` nullptr: the disc's table
// is not known, every track named is taken as it stands and a range up to
// the last track ends at 99.
TrackPlan PlanTracks(const TrackChoice& choice, const cdrom::TableOfContents* contents);

// The words the program reads for `plan`: "0" for every track, else the
// track numbers in decimal.
std::vector<std::string> ProgramWords(const TrackPlan& plan);

#endif
