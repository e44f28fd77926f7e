// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/cue/cue_sheet.h"

#include <ctype.h>

#include "common/track_data.h"
#include "platform/host/disc/disc_source.h"
#include "platform/host/disc/msf.h"
#include "platform/host/disc/sheet_text.h"

namespace cdrom {

namespace {

// A line cut into words; a word in double quotes may hold blanks.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        // The cast keeps a byte above 127, as an accented letter has, from reaching isspace as a
        // negative number, for which its result is undefined.
        if (isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            // A quote that is not closed takes the rest of the line as one word. The step past the
            // quote then puts i one beyond the end, which still ends the loop.
            if (end == std::string::npos) {
                end = line.size();
            }
            // A pair of quotes with nothing between them gives an empty word, so the word count
            // still holds; File turns such a name down.
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            // Only a blank ends an unquoted word. A quote in the middle stays part of it: ab"c d"
            // is cut into ab"c and d".
            while (end < line.size() && !isspace(static_cast<unsigned char>(line[end]))) {
                ++end;
            }
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

// Works on a copy, so the word in the sheet keeps its own spelling for names and error messages
// while keywords, types and flags match in either case.
std::string Upper(std::string word) {
    for (char& c : word) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    return word;
}

// Takes plain digits only, without sign or blank; leading zeros are fine, so "01" gives 1. Four
// digits at most keep n at 9999 or below, so the sum cannot overflow. `limit` itself is allowed,
// and `value` is written only on success.
bool ParseNumber(const std::string& text, int limit, int* value) {
    if (text.empty() || text.size() > 4) {
        return false;
    }
    int n = 0;
    for (char c : text) {
        if (!isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        n = n * 10 + (c - '0');
    }
    if (n > limit) {
        return false;
    }
    *value = n;
    return true;
}

// mm:ss:ff as a count of sectors. Minutes may pass 99: a position in a large
// file is not a disc address.
bool ParseMsf(const std::string& text, int64_t* sectors) {
    size_t first = text.find(':');
    // With no first colon, second becomes npos too, so the one test below catches both a missing
    // first and a missing second colon.
    size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    int minute, sec, frame;
    // The limits are inclusive, hence the minus one: 59 is the last second. A third colon would
    // fall into the frame text and fail there as a non-digit.
    if (!ParseNumber(text.substr(0, first), 9999, &minute) ||
        !ParseNumber(text.substr(first + 1, second - first - 1), SecondsPerMinute - 1, &sec) ||
        !ParseNumber(text.substr(second + 1), FramesPerSecond - 1, &frame)) {
        return false;
    }
    *sectors = FramesOf(Msf{minute, sec, frame});
    return true;
}

std::string TrackName(int number) {
    return std::string(number < 10 ? "TRACK 0" : "TRACK ") + std::to_string(number);
}

// Expects the word in capitals, as Track passes it. On false, `mode` is left unset and must not be
// read.
bool ParseMode(const std::string& word, TrackMode* mode) {
    if (word == "AUDIO") {
        *mode = TrackMode::Audio;
    } else if (word == "CDG") {
        *mode = TrackMode::Cdg;
    } else if (word == "MODE1/2352") {
        *mode = TrackMode::Mode1Raw;
    } else if (word == "MODE2/2352") {
        *mode = TrackMode::Mode2Raw;
    } else if (word == "MODE1/2048") {
        *mode = TrackMode::Mode1Cooked;
    } else if (word == "MODE2/2048") {
        *mode = TrackMode::Mode2Cooked;
    } else if (word == "MODE2/2336") {
        *mode = TrackMode::Mode2Formless;
    } else {
        return false;
    }
    return true;
}

bool ParseFileKind(const std::string& word, FileKind* kind) {
    if (word == "BINARY") {
        *kind = FileKind::Binary;
    } else if (word == "MOTOROLA") {
        *kind = FileKind::Motorola;
        // Rippers write WAVE for any sound file, FLAC included; the decoder
        // goes by what the file holds, not by this word.
    } else if (word == "WAVE" || word == "AIFF" || word == "MP3" || word == "FLAC" ||
               word == "OGG") {
        *kind = FileKind::Audio;
    } else {
        return false;
    }
    return true;
}

// Reads a sheet line by line straight into `Sheet`. Line must be called in sheet order and no more
// after it fails, then Finish once, since the last track is checked only there. INDEX, PREGAP,
// POSTGAP and FLAGS act on the last track added, and an INDEX position on the last file added.
class Parser {
   public:
    explicit Parser(CueSheet* sheet) : Sheet(sheet) {}

    bool Line(int number, const std::string& text, std::string* problem);
    bool Finish(std::string* problem);
    // The line an error is about. It is the current line unless TrackComplete moves it back to an
    // earlier TRACK.
    int ProblemLine = 0;

   private:
    bool File(const std::vector<std::string>& words, std::string* problem);
    bool Track(const std::vector<std::string>& words, std::string* problem);
    bool Index(const std::vector<std::string>& words, std::string* problem);
    bool Gap(const std::vector<std::string>& words, int64_t* gap, std::string* problem);
    bool Flags(const std::vector<std::string>& words, std::string* problem);
    bool Remark(const std::vector<std::string>& words, std::string* problem);
    void Name(const std::string& keyword, const std::vector<std::string>& words);
    bool TrackComplete(std::string* problem);

    CueSheet* Sheet;
    int LineNumber = 0;
    int LastIndex = -1;     // highest INDEX number seen in the current track
    int64_t FileFloor = 0;  // INDEX positions in the current file must not go below this
    int Session = 1;        // of the tracks to come
};

bool Parser::Line(int number, const std::string& text, std::string* problem) {
    LineNumber = number;
    ProblemLine = number;
    std::vector<std::string> words = Words(text);
    // A blank line is accepted, and its number has already been taken, so later errors still name
    // the right line.
    if (words.empty()) {
        return true;
    }
    const std::string keyword = Upper(words[0]);
    if (keyword == "FILE") {
        return File(words, problem);
    }
    if (keyword == "TRACK") {
        return Track(words, problem);
    }
    if (keyword == "INDEX" || keyword == "PREGAP" || keyword == "POSTGAP" || keyword == "FLAGS") {
        // A FILE line does not close the track before it: rippers put the
        // INDEX 01 of a track whose gap ends the last file after the FILE
        // line of the next.
        if (Sheet->Tracks.empty()) {
            *problem = keyword + " outside a TRACK";
            return false;
        }
        if (keyword == "INDEX") {
            return Index(words, problem);
        }
        if (keyword == "FLAGS") {
            return Flags(words, problem);
        }
        // The reference points into the vector and holds only while no track is added; Gap adds
        // none. A repeated PREGAP or POSTGAP replaces the earlier length.
        CueTrack& track = Sheet->Tracks.back();
        return Gap(words, keyword == "PREGAP" ? &track.Pregap : &track.Postgap, problem);
    }
    if (keyword == "REM") {
        return Remark(words, problem);
    }
    if (keyword == "TITLE" || keyword == "PERFORMER") {
        Name(keyword, words);
    }
    // CATALOG, SONGWRITER, ISRC, CDTEXTFILE and the like describe the disc
    // but do not shape it; nor do its names, which only name files.
    return true;
}

// Before the first TRACK a name is the disc's, after it the track's. An
// unquoted name of several words keeps them, one blank apart.
void Parser::Name(const std::string& keyword, const std::vector<std::string>& words) {
    // A keyword with nothing after it leaves this empty, which clears a name given before.
    std::string name;
    for (size_t i = 1; i < words.size(); ++i) {
        name += (i > 1 ? " " : "") + words[i];
    }
    if (Sheet->Tracks.empty()) {
        if (keyword == "PERFORMER") {
            Sheet->Performer = name;
        }
        return;
    }
    CueTrack& track = Sheet->Tracks.back();
    (keyword == "TITLE" ? track.Title : track.Performer) = name;
}

bool Parser::File(const std::vector<std::string>& words, std::string* problem) {
    if (words.size() < 3) {
        *problem = "FILE needs a name and a type";
        return false;
    }
    FileKind kind;
    if (!ParseFileKind(Upper(words.back()), &kind)) {
        *problem = "FILE type " + SheetExcerpt(words.back()) +
                   " is not supported (BINARY, MOTOROLA, WAVE, AIFF, MP3, FLAC or OGG)";
        return false;
    }
    // The type is the last word, so what lies between belongs to the name, quoted or not. FILE my
    // disc.bin BINARY has four words: "my" is taken here, the loop adds "disc.bin" and stops
    // before the type.
    std::string name = words[1];
    for (size_t i = 2; i + 1 < words.size(); ++i) {
        name += " " + words[i];
    }
    if (name.empty()) {
        *problem = "FILE has an empty name";
        return false;
    }
    Sheet->Files.push_back(CueFile{name, kind, LineNumber});
    // Positions count from the start of their own file, so the first INDEX after a FILE line may
    // be at 0 again.
    FileFloor = 0;
    return true;
}

bool Parser::Track(const std::vector<std::string>& words, std::string* problem) {
    // Must run before the new track is added, because it looks at the last one in the list.
    if (!TrackComplete(problem)) {
        return false;
    }
    if (Sheet->Files.empty()) {
        *problem = "TRACK before any FILE";
        return false;
    }
    int number;
    if (words.size() != 3 || !ParseNumber(words[1], MaxTrackNumber, &number) || number == 0) {
        *problem = "TRACK needs a number from 1 to 99 and a type";
        return false;
    }
    // The first track may carry any number from 1 to 99, but later ones must count up by one:
    // after 5 only 6 will do.
    if (!Sheet->Tracks.empty() && number != Sheet->Tracks.back().Number + 1) {
        *problem = TrackName(number) + " does not follow " + TrackName(Sheet->Tracks.back().Number);
        return false;
    }
    TrackMode mode;
    if (!ParseMode(Upper(words[2]), &mode)) {
        *problem = "unknown track type " + SheetExcerpt(words[2]);
        return false;
    }
    // Tests the file current at the TRACK line. Index tests again, since a later FILE line may
    // change the file before the track's INDEX comes.
    if (Sheet->Files.back().Kind == FileKind::Audio && mode != TrackMode::Audio) {
        *problem = TrackName(number) + " " + words[2] + " cannot come from a sound file";
        return false;
    }
    CueTrack track{};
    track.Number = number;
    track.Mode = mode;
    // FLAGS only adds bits to this value, so the data bit set here stays.
    track.Control = IsAudioMode(mode) ? 0 : ControlData;
    track.Line = LineNumber;
    // A copy of the session now in force; a later REM SESSION leaves this track where it is.
    track.Session = Session;
    Sheet->Tracks.push_back(track);
    // Lets the new track start with INDEX 00. FileFloor is left alone, because the new track may
    // share its file with the one before and must not begin inside it.
    LastIndex = -1;
    return true;
}

bool Parser::Index(const std::vector<std::string>& words, std::string* problem) {
    int number;
    int64_t position;
    if (words.size() != 3 || !ParseNumber(words[1], 99, &number)) {
        *problem = "INDEX needs a number and a position mm:ss:ff";
        return false;
    }
    if (!ParseMsf(words[2], &position)) {
        *problem = "bad position " + SheetExcerpt(words[2]) +
                   " (mm:ss:ff, seconds below 60, frames below 75)";
        return false;
    }
    // Numbers must rise but may skip. After INDEX 02 an INDEX 01 is refused, so a track that goes
    // from 00 to 02 ends up without its INDEX 01 and fails in TrackComplete.
    if (number <= LastIndex) {
        *problem = "INDEX " + words[1] + " out of order";
        return false;
    }
    // An equal position passes: INDEX 00 at sector 300 leaves the floor at 300, and INDEX 01 may
    // also be at 300. That INDEX 01 raises the floor to 301, so a next track at 300 in the same
    // file is refused.
    if (position < FileFloor) {
        *problem = "INDEX " + words[1] + " at " + words[2] + " lies before the index above it";
        return false;
    }
    CueTrack& track = Sheet->Tracks.back();
    // The place is in the last FILE named, which need not be the one the track began in. The
    // subtraction cannot wrap: Track refuses a track before the first FILE, and Line an INDEX
    // before the first TRACK.
    const FilePlace place{Sheet->Files.size() - 1, position};
    if (Sheet->Files.back().Kind == FileKind::Audio && track.Mode != TrackMode::Audio) {
        *problem = TrackName(track.Number) + " is data and cannot continue in a sound file";
        return false;
    }
    // A negative sector means "not given yet". The first INDEX of the track sets its beginning,
    // whatever its number; without an INDEX 00 that is the same place as INDEX 01.
    if (track.Begin.Sector < 0) {
        track.Begin = place;
    }
    if (number == 1) {
        track.Index1 = place;
    }
    // The next track's data must begin after this track's INDEX 01, or the
    // track would have no sectors.
    FileFloor = number >= 1 ? position + 1 : position;
    LastIndex = number;
    return true;
}

bool Parser::Gap(const std::vector<std::string>& words, int64_t* gap, std::string* problem) {
    // ParseMsf writes the length only when it succeeds, so a bad line leaves the track's gap as it
    // was.
    if (words.size() != 2 || !ParseMsf(words[1], gap)) {
        *problem = "bad " + Upper(words[0]) + " length " +
                   (words.size() > 1 ? SheetExcerpt(words[1]) : "") + " (mm:ss:ff)";
        return false;
    }
    return true;
}

bool Parser::Flags(const std::vector<std::string>& words, std::string* problem) {
    CueTrack& track = Sheet->Tracks.back();
    // Bits are only added, so the order of the flags and repeats make no difference.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string flag = Upper(words[i]);
        if (flag == "DCP") {
            track.Control |= ControlCopyPermitted;
        } else if (flag == "PRE") {
            track.Control |= ControlPreEmphasis;
        } else if (flag == "4CH") {
            track.Control |= ControlFourChannels;
        } else if (flag == "SCMS") {
            continue;  // serial copy management: no bit of ours
        } else {
            *problem = "unknown flag " + SheetExcerpt(words[i]);
            return false;
        }
    }
    return true;
}

// A remark is a comment, but for the session a disc image's tracks lie in.
bool Parser::Remark(const std::vector<std::string>& words, std::string* problem) {
    // Other remarks pass unread, but one that begins with SESSION has to be well formed.
    if (words.size() < 2 || Upper(words[1]) != "SESSION") {
        return true;
    }
    int number;
    if (words.size() != 3 || !ParseNumber(words[2], 99, &number) || number == 0) {
        *problem = "REM SESSION needs a number from 1 to 99";
        return false;
    }
    // Session starts at 1 and may be repeated or go up by one: after 1, both 1 and 2 are accepted
    // and 3 is refused.
    if (number != Session && number != Session + 1) {
        *problem =
            "REM SESSION " + words[2] + " does not follow session " + std::to_string(Session);
        return false;
    }
    Session = number;
    return true;
}

// Called before the next TRACK and at the end: the track that was being read
// must have its INDEX 01.
bool Parser::TrackComplete(std::string* problem) {
    // The first TRACK of a sheet arrives here with no track before it, which counts as complete.
    if (Sheet->Tracks.empty() || Sheet->Tracks.back().Index1.Sector >= 0) {
        return true;
    }
    ProblemLine = Sheet->Tracks.back().Line;
    *problem = TrackName(Sheet->Tracks.back().Number) + " has no INDEX 01";
    return false;
}

bool Parser::Finish(std::string* problem) {
    ProblemLine = LineNumber > 0 ? LineNumber : 1;
    if (Sheet->Tracks.empty()) {
        *problem = "no TRACK in the sheet";
        return false;
    }
    return TrackComplete(problem);
}

}  // namespace

// Clears `sheet` first, so nothing of an earlier one remains. On failure it holds what was read up
// to the bad line and should not be used; `error` is written only then.
bool ParseCueSheet(const std::string& text, CueSheet* sheet, std::string* error) {
    *sheet = CueSheet{};
    Parser parser(sheet);
    std::string problem;
    size_t begin = 0;
    int number = 0;
    bool ok = true;
    // Stops at the first bad line, so the parser's ProblemLine still belongs to `problem`.
    while (ok && begin < text.size()) {
        // A line ends at CR LF, LF or a CR alone.
        size_t end = text.find_first_of("\r\n", begin);
        // The last line needs no line ending.
        if (end == std::string::npos) {
            end = text.size();
        }
        ok = parser.Line(++number, text.substr(begin, end - begin), &problem);
        // CR LF is skipped as a pair, or its LF would count as a further, empty line and put the
        // numbers out. At the end of the text compare finds nothing to match, and begin moves one
        // past the end, which ends the loop.
        begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // Skipped after a bad line, because Finish would overwrite ProblemLine and perhaps the
    // message.
    if (ok) {
        ok = parser.Finish(&problem);
    }
    if (!ok) {
        *error = "line " + std::to_string(parser.ProblemLine) + ": " + problem;
    }
    return ok;
}

}  // namespace cdrom
