// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/process/track_words.h"

#include <algorithm>

#include "common/track_data.h"

namespace {

// A word the program reads as a number, as it reads it: a sign, then
// decimal digits, or `$` and hexadecimal ones, and nothing else, within 32
// bits. (The program's own reading lies a floor above the platform; a test
// holds the two side by side.)
bool ReadNumber(const std::string& word, uint32_t* value) {
    // An empty word is harmless here, as word[0] of an empty string reads as a zero character, and
    // the check for missing digits below then refuses it.
    size_t at = 0;
    const bool negative = word[0] == '-';
    if (word[0] == '+' || negative) {
        ++at;
    }
    uint32_t base = 10;
    if (word[at] == '$') {
        base = 16;
        ++at;
    }
    // A sign or `$` with no digit behind it, as in "-" or "$", would otherwise pass as 0, which
    // means every track.
    if (at == word.size()) {
        return false;
    }
    // Decimal numbers keep to the signed 32-bit range, so -2147483648 passes and 2147483648 does
    // not; hexadecimal ones may fill all 32 bits, with or without a sign. A negative number is
    // returned wrapped: -1 becomes 4294967295.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    uint64_t number = 0;
    for (; at < word.size(); ++at) {
        const char c = word[at];
        const uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                               : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                               : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                                      : 16;
        // This cannot overflow 64 bits: `number` was within the 32-bit limit after the last round,
        // and the loop ends as soon as it is not. A character that is no digit counts as 16 and
        // fails for either base, as `a` to `f`, 10 to 15, fail for base 10.
        number = number * base + digit;
        if (digit >= base || number > limit) {
            return false;
        }
    }
    *value = negative ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    return true;
}

// A range's ends carry no sign: `-` is what stands between them.
bool ReadRangeEnd(const std::string& text, uint32_t* value) {
    return !text.empty() && text[0] != '+' && text[0] != '-' && ReadNumber(text, value);
}

// A negative number arrives wrapped to a huge unsigned one, so the upper bound turns away -1 as
// well.
bool IsTrack(uint32_t number) {
    return number >= 1 && number <= MaxTrackNumber;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// One part of a track word, between its commas, into `choice`.
TrackWord ReadPart(const std::string& part,
                   const std::string& word,
                   TrackChoice* choice,
                   std::string* mistake) {
    const std::string named = part == word ? Quoted(part) : Quoted(part) + " in " + Quoted(word);
    uint32_t first;
    // The plain number is tried before the range, so "-5" is a number that names no track, a
    // Mistake, and not a range without a start.
    if (ReadNumber(part, &first)) {
        if (first == 0) {
            choice->Every = true;
            return TrackWord::Tracks;
        }
        if (!IsTrack(first)) {
            // DOS keeps the low 8 bits, so 259 would be track 3: a number no
            // disc has is a slip, told before anything is read.
            *mistake = named + " is no track: tracks are 1 to 99, and 0 is every track";
            return TrackWord::Mistake;
        }
        const int track = static_cast<int>(first);
        choice->Spans.push_back(TrackSpan{track, track, part});
        return TrackWord::Tracks;
    }
    // The search starts at the second character, as a leading `-` is a sign. Where no dash is
    // found, dash + 1 wraps to 0, which is the size of no part, since ReadTrackWord lets no empty
    // one through.
    const size_t dash = part.find('-', 1);
    const bool toTheEnd = dash + 1 == part.size();
    uint32_t last = 0;
    // Whatever does not read as two ends may still be a file name: "2-5-7" splits into "2" and
    // "5-7", and the second is no number, so the answer is NoTracks. For "3-" `last` stays 0, the
    // mark of an open range.
    if (dash == std::string::npos || !ReadRangeEnd(part.substr(0, dash), &first) ||
        (!toTheEnd && !ReadRangeEnd(part.substr(dash + 1), &last))) {
        return TrackWord::NoTracks;
    }
    // A written end of 0, as in "2-0", is refused here, so a Last of 0 in a span can only come
    // from an open range.
    if (!IsTrack(first) || (!toTheEnd && !IsTrack(last))) {
        *mistake = named + " is no range of tracks: tracks are 1 to 99";
        return TrackWord::Mistake;
    }
    if (!toTheEnd && last < first) {
        *mistake = named + " runs backwards: a range is written lowest first, " +
                   Quoted(std::to_string(last) + "-" + std::to_string(first));
        return TrackWord::Mistake;
    }
    choice->Spans.push_back(TrackSpan{static_cast<int>(first), static_cast<int>(last), part});
    return TrackWord::Tracks;
}

std::string Tracks(int first, int last) {
    return first == last ? "track " + std::to_string(first)
                         : "tracks " + std::to_string(first) + " to " + std::to_string(last);
}

// Gives, for instance, "no track 12 on the disc, which has tracks 1 to 10".
std::string Lacks(const std::string& what, const cdrom::TableOfContents& contents) {
    const int first = contents.FirstTrack;
    const int last = contents.LastTrack();
    return "no " + what + " on the disc, which has " + Tracks(first, last) +
           (first == last ? " only" : "");
}

// Words that name the same missing track twice, such as "12,12", give one line. Only equal lines
// are merged, so overlapping runs each keep theirs.
void AddMissing(TrackPlan* plan, const std::string& line) {
    if (std::find(plan->Missing.begin(), plan->Missing.end(), line) == plan->Missing.end()) {
        plan->Missing.push_back(line);
    }
}

}  // namespace

bool IsNumberWord(const std::string& word) {
    uint32_t value;
    return !word.empty() && ReadNumber(word, &value);
}

TrackWord ReadTrackWord(const std::string& word, TrackChoice* choice, std::string* mistake) {
    // Nothing is taken before every part is read: a word that is no track
    // word as a whole may still name a file.
    TrackChoice read;
    std::string firstMistake;
    for (size_t start = 0;;) {
        const size_t comma = word.find(',', start);
        // For the last part `comma` is npos, and substr cuts the overlong count down to what is
        // left of the word.
        const std::string part = word.substr(start, comma - start);
        // An empty word, a comma at either end or two in a row make the whole word no track word.
        if (part.empty()) {
            return TrackWord::NoTracks;
        }
        std::string partMistake;
        const TrackWord kind = ReadPart(part, word, &read, &partMistake);
        // This outranks a mistake found in an earlier part: "100,abc" is NoTracks, not a Mistake,
        // because it may name a file.
        if (kind == TrackWord::NoTracks) {
            return kind;
        }
        if (firstMistake.empty()) {
            firstMistake = partMistake;
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (!firstMistake.empty()) {
        *mistake = firstMistake;
        return TrackWord::Mistake;
    }
    // Added to what is there rather than put in its place, so one choice can gather several words
    // in their order.
    choice->Every = choice->Every || read.Every;
    choice->Spans.insert(choice->Spans.end(), read.Spans.begin(), read.Spans.end());
    return TrackWord::Tracks;
}

TrackPlan PlanTracks(const TrackChoice& choice, const cdrom::TableOfContents* contents) {
    TrackPlan plan;
    // Spans are worked through even when every track is asked for, so that tracks the disc lacks
    // are still reported beside a 0.
    plan.Every = choice.Every || choice.Spans.empty();
    const int first = contents != nullptr ? contents->FirstTrack : 1;
    // The cap keeps each track number within the `taken` array below, whatever the disc's table
    // says.
    const int last =
        contents != nullptr ? std::min<int>(contents->LastTrack(), MaxTrackNumber) : MaxTrackNumber;
    bool taken[MaxTrackNumber + 1] = {};
    for (const TrackSpan& span : choice.Spans) {
        // An open range that starts past the last track ends at its own start: "12-" on a disc of
        // 10 gets end 12, takes no track and is reported below.
        const int end = span.Last != 0 ? span.Last : std::max(last, span.First);
        // Only the stretch the disc has is taken. With tracks 1 to 3, "2-5" gives 2 and 3, and 4
        // to 5 are reported as missing.
        for (int track = std::max(span.First, first); track <= std::min(end, last); ++track) {
            if (!taken[track]) {
                taken[track] = true;
                plan.Tracks.push_back(track);
            }
        }
        if (contents == nullptr) {
            continue;
        }
        // A disc may start above track 1: if it holds 3 to 8, "1-4" reports tracks 1 to 2 here.
        // One span can stick out at both ends and so give two lines.
        if (span.First < first) {
            AddMissing(&plan, Lacks(Tracks(span.First, std::min(end, first - 1)), *contents));
        }
        if (span.Last == 0 && span.First > last) {
            AddMissing(&plan, Lacks(Tracks(span.First, span.First) + " or later", *contents));
        } else if (end > last) {
            AddMissing(&plan, Lacks(Tracks(std::max(span.First, last + 1), end), *contents));
        }
    }
    return plan;
}

// An empty result differs from "0": it means that the disc has none of the tracks named. A caller
// must tell the two apart.
std::vector<std::string> ProgramWords(const TrackPlan& plan) {
    if (plan.Every) {
        return {"0"};
    }
    std::vector<std::string> words;
    for (int track : plan.Tracks) {
        words.push_back(std::to_string(track));
    }
    return words;
}
