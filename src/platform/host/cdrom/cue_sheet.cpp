#include "platform/host/cdrom/cue_sheet.h"

#include <ctype.h>

#include "platform/host/cdrom/disc_source.h"

namespace cdrom {

uint32_t FileSectorSize(TrackMode mode) {
    return mode == TrackMode::kMode1Cooked ? kCookedSectorSize : kRawSectorSize;
}

namespace {

// A line cut into words; a word in double quotes may hold blanks.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !isspace(static_cast<unsigned char>(line[end]))) ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

std::string Upper(std::string word) {
    for (char& c : word) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return word;
}

bool ParseNumber(const std::string& text, int limit, int* value) {
    if (text.empty() || text.size() > 4) return false;
    int n = 0;
    for (char c : text) {
        if (!isdigit(static_cast<unsigned char>(c))) return false;
        n = n * 10 + (c - '0');
    }
    if (n > limit) return false;
    *value = n;
    return true;
}

// mm:ss:ff as a count of frames. Minutes may pass 99: a position in a large
// file is not a disc address.
bool ParseMsf(const std::string& text, int32_t* frames) {
    size_t first = text.find(':');
    size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return false;
    int minute, sec, frame;
    if (!ParseNumber(text.substr(0, first), 9999, &minute) ||
        !ParseNumber(text.substr(first + 1, second - first - 1), 59, &sec) ||
        !ParseNumber(text.substr(second + 1), 74, &frame)) {
        return false;
    }
    *frames = minute * 4500 + sec * 75 + frame;
    return true;
}

std::string TrackName(int number) {
    return std::string(number < 10 ? "TRACK 0" : "TRACK ") + std::to_string(number);
}

bool ParseMode(const std::string& word, TrackMode* mode) {
    if (word == "AUDIO") *mode = TrackMode::kAudio;
    else if (word == "MODE1/2352") *mode = TrackMode::kMode1Raw;
    else if (word == "MODE2/2352") *mode = TrackMode::kMode2Raw;
    else if (word == "MODE1/2048") *mode = TrackMode::kMode1Cooked;
    else return false;
    return true;
}

class Parser {
public:
    Parser(const std::string& folder, CueSheet* sheet) : folder_(folder), sheet_(sheet) {}

    bool Line(int number, const std::string& text, std::string* problem);
    bool Finish(std::string* problem);
    int problemLine = 0;

private:
    bool File(const std::vector<std::string>& words, std::string* problem);
    bool Track(const std::vector<std::string>& words, std::string* problem);
    bool Index(const std::vector<std::string>& words, std::string* problem);
    bool Gap(const std::vector<std::string>& words, int32_t* gap, std::string* problem);
    bool Flags(const std::vector<std::string>& words, std::string* problem);
    bool TrackComplete(std::string* problem);

    const std::string& folder_;
    CueSheet* sheet_;
    int line_ = 0;
    int lastIndex_ = -1;          // highest INDEX number seen in the current track
    int32_t fileFloor_ = 0;       // INDEX positions must not go below this
    bool trackInFile_ = false;    // current FILE has a TRACK yet
};

bool Parser::Line(int number, const std::string& text, std::string* problem) {
    line_ = number;
    problemLine = number;
    std::vector<std::string> words = Words(text);
    if (words.empty()) return true;
    const std::string keyword = Upper(words[0]);
    if (keyword == "FILE") return File(words, problem);
    if (keyword == "TRACK") return Track(words, problem);
    bool inTrack = !sheet_->tracks.empty() && trackInFile_;
    if (keyword == "INDEX" || keyword == "PREGAP" || keyword == "POSTGAP" || keyword == "FLAGS") {
        if (!inTrack) {
            *problem = keyword + " outside a TRACK";
            return false;
        }
        if (keyword == "INDEX") return Index(words, problem);
        if (keyword == "FLAGS") return Flags(words, problem);
        CueTrack& track = sheet_->tracks.back();
        return Gap(words, keyword == "PREGAP" ? &track.pregap : &track.postgap, problem);
    }
    // REM, CATALOG, TITLE, PERFORMER, SONGWRITER, ISRC, CDTEXTFILE and the
    // like describe the disc but do not shape it.
    return true;
}

bool Parser::File(const std::vector<std::string>& words, std::string* problem) {
    if (!TrackComplete(problem)) return false;
    if (words.size() < 3) {
        *problem = "FILE needs a name and a type";
        return false;
    }
    const std::string type = Upper(words.back());
    if (type != "BINARY" && type != "MOTOROLA") {
        *problem = "FILE type " + words.back() + " is not supported (only BINARY and MOTOROLA)";
        return false;
    }
    std::string name = words[1];
    for (size_t i = 2; i + 1 < words.size(); ++i) name += " " + words[i];
    if (name.empty()) {
        *problem = "FILE has an empty name";
        return false;
    }
    if (name[0] != '/' && !folder_.empty()) name = folder_ + "/" + name;
    sheet_->files.push_back(CueFile{name, type == "MOTOROLA", line_});
    fileFloor_ = 0;
    trackInFile_ = false;
    return true;
}

bool Parser::Track(const std::vector<std::string>& words, std::string* problem) {
    if (!TrackComplete(problem)) return false;
    if (sheet_->files.empty()) {
        *problem = "TRACK before any FILE";
        return false;
    }
    int number;
    if (words.size() != 3 || !ParseNumber(words[1], 99, &number) || number == 0) {
        *problem = "TRACK needs a number from 1 to 99 and a type";
        return false;
    }
    if (!sheet_->tracks.empty() && number != sheet_->tracks.back().number + 1) {
        *problem = TrackName(number) + " does not follow " + TrackName(sheet_->tracks.back().number);
        return false;
    }
    TrackMode mode;
    if (!ParseMode(Upper(words[2]), &mode)) {
        *problem = "unknown track type " + words[2];
        return false;
    }
    CueTrack track{};
    track.number = number;
    track.mode = mode;
    track.control = mode == TrackMode::kAudio ? 0 : kControlData;
    track.file = sheet_->files.size() - 1;
    track.line = line_;
    sheet_->tracks.push_back(track);
    trackInFile_ = true;
    lastIndex_ = -1;
    return true;
}

bool Parser::Index(const std::vector<std::string>& words, std::string* problem) {
    int number;
    int32_t position;
    if (words.size() != 3 || !ParseNumber(words[1], 99, &number)) {
        *problem = "INDEX needs a number and a position mm:ss:ff";
        return false;
    }
    if (!ParseMsf(words[2], &position)) {
        *problem = "bad position " + words[2] + " (mm:ss:ff, seconds below 60, frames below 75)";
        return false;
    }
    if (number <= lastIndex_) {
        *problem = "INDEX " + words[1] + " out of order";
        return false;
    }
    if (position < fileFloor_) {
        *problem = "INDEX " + words[1] + " at " + words[2] + " lies before the index above it";
        return false;
    }
    CueTrack& track = sheet_->tracks.back();
    if (number == 0) track.index0 = position;
    if (number == 1) track.index1 = position;
    // The next track's data must begin after this track's INDEX 01, or the
    // track would have no sectors.
    fileFloor_ = number >= 1 ? position + 1 : position;
    lastIndex_ = number;
    return true;
}

bool Parser::Gap(const std::vector<std::string>& words, int32_t* gap, std::string* problem) {
    if (words.size() != 2 || !ParseMsf(words[1], gap)) {
        *problem = "bad " + Upper(words[0]) + " length " + (words.size() > 1 ? words[1] : "") +
                   " (mm:ss:ff)";
        return false;
    }
    return true;
}

bool Parser::Flags(const std::vector<std::string>& words, std::string* problem) {
    CueTrack& track = sheet_->tracks.back();
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string flag = Upper(words[i]);
        if (flag == "DCP") track.control |= kControlCopyPermitted;
        else if (flag == "PRE") track.control |= kControlPreEmphasis;
        else if (flag == "4CH") track.control |= kControlFourChannels;
        else if (flag == "SCMS") continue;  // serial copy management: no bit of ours
        else {
            *problem = "unknown flag " + words[i];
            return false;
        }
    }
    return true;
}

// Called before the next TRACK or FILE and at the end: the track that was
// being read must have its INDEX 01.
bool Parser::TrackComplete(std::string* problem) {
    if (sheet_->tracks.empty() || sheet_->tracks.back().index1 >= 0) return true;
    problemLine = sheet_->tracks.back().line;
    *problem = TrackName(sheet_->tracks.back().number) + " has no INDEX 01";
    return false;
}

bool Parser::Finish(std::string* problem) {
    problemLine = line_;
    if (sheet_->tracks.empty()) {
        *problem = "no TRACK in the sheet";
        return false;
    }
    return TrackComplete(problem);
}

}  // namespace

bool ParseCueSheet(const std::string& text, const std::string& folder, CueSheet* sheet,
                   std::string* error) {
    *sheet = CueSheet{};
    Parser parser(folder, sheet);
    std::string problem;
    size_t begin = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) begin = 3;  // UTF-8 byte order mark
    int number = 0;
    bool ok = true;
    while (ok && begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ok = parser.Line(++number, line, &problem);
        begin = end + 1;
    }
    if (ok) ok = parser.Finish(&problem);
    if (!ok) *error = "line " + std::to_string(parser.problemLine) + ": " + problem;
    return ok;
}

}  // namespace cdrom
