// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/process/command_line.h"

#include <algorithm>

#include "common/track_data.h"
#include "platform/host/cdrom/open_disc.h"

namespace {

// Above the 99 tracks any disc can have: the program lists the disc and
// passes the number over, so nothing is copied.
const char NoSuchTrack[] = "100";

// A word the program reads as a number, as it reads it: a sign, then
// decimal digits, or `$` and hexadecimal ones, and nothing else, within 32
// bits. (The program's own reading lies a floor above the platform; a test
// holds the two side by side.) `-1` is a track, 255, not an option.
bool ReadNumber(const std::string& word, uint32_t* value) {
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
    if (at == word.size()) {
        return false;
    }
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    uint64_t number = 0;
    for (; at < word.size(); ++at) {
        const char c = word[at];
        const uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                               : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                               : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                                      : 16;
        number = number * base + digit;
        if (digit >= base || number > limit) {
            return false;
        }
    }
    *value = negative ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    return true;
}

bool IsNumber(const std::string& word) {
    uint32_t value;
    return ReadNumber(word, &value);
}

bool IsDiscWord(const std::string& word) {
    return word.compare(0, 5, "/dev/") == 0 || cdrom::IsImageName(word);
}

std::string Quoted(const std::string& word) {
    return "'" + word + "'";
}

class Reader {
   public:
    Reader(int argc, const char* const* argv) : Count(argc), Words(argv) {}

    CommandLine Read() {
        bool optionsEnded = false;
        for (Index = 1; Index < Count && Line.Asked == Request::Run; ++Index) {
            const std::string word = Words[Index];
            if (!optionsEnded && word == "--") {
                optionsEnded = true;
            } else if (!optionsEnded && word[0] == '-' && !IsNumber(word)) {
                if (word.compare(0, 2, "--") == 0) {
                    LongOption(word);
                } else {
                    ShortOptions(word);
                }
            } else if (IsDiscWord(word)) {
                NameDisc(word);
            } else {
                Tracks.push_back(word);
            }
        }
        if (Line.Asked == Request::Run) {
            SettleParameters();
        }
        return Line;
    }

   private:
    int Count;
    const char* const* Words;
    int Index = 0;
    CommandLine Line;
    std::vector<std::string> Tracks;

    void Mistake(const std::string& what) {
        Line.Asked = Request::Mistake;
        Line.Mistake = what;
    }

    void NameDisc(const std::string& disc) {
        if (!Line.Disc.empty()) {
            Mistake("two discs, " + Quoted(Line.Disc) + " and " + Quoted(disc));
            return;
        }
        Line.Disc = disc;
    }

    void NameOutput(const std::string& folder) {
        if (!Line.Output.empty()) {
            Mistake("two output folders, " + Quoted(Line.Output) + " and " + Quoted(folder));
            return;
        }
        Line.Output = folder;
    }

    // A file an option names once: the log, the dBAR file.
    void NameFile(std::string* kept, const std::string& option, const std::string& file) {
        if (!kept->empty()) {
            Mistake("two files for " + Quoted(option) + ", " + Quoted(*kept) + " and " +
                    Quoted(file));
            return;
        }
        *kept = file;
    }

    // An option's value: `attached` when the word carried one, else the next
    // word, whatever it looks like.
    void TakeValue(const std::string& option, bool hasAttached, const std::string& attached) {
        std::string value;
        if (hasAttached) {
            value = attached;
        } else if (Index + 1 < Count) {
            value = Words[++Index];
        }
        const bool disc = option == "-d" || option == "--disc";
        const bool folder = option == "-o" || option == "--output";
        if (value.empty()) {
            Mistake("option " + Quoted(option) + " needs " +
                    (disc     ? "a disc"
                     : folder ? "a folder"
                              : "a file"));
        } else if (disc) {
            NameDisc(value);
        } else if (folder) {
            NameOutput(value);
        } else {
            NameFile(option == "--log" ? &Line.Log : &Line.AccurateRip, option, value);
        }
    }

    void LongOption(const std::string& word) {
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const bool hasValue = equals != std::string::npos;
        const std::string value = hasValue ? word.substr(equals + 1) : "";
        if (name == "--disc" || name == "--output" || name == "--log" || name == "--accuraterip") {
            TakeValue(name, hasValue, value);
            return;
        }
        if (name != "--list" && name != "--names" && name != "--help" && name != "--version") {
            Mistake("unknown option " + Quoted(word));
        } else if (hasValue) {
            Mistake("option " + Quoted(name) + " takes no value");
        } else if (name == "--list") {
            Line.ListOnly = true;
        } else if (name == "--names") {
            Line.Names = true;
        } else {
            Line.Asked = name == "--help" ? Request::Help : Request::Version;
        }
    }

    // Letters after one dash, as getopt takes them: `-lo DIR`, `-oDIR`.
    void ShortOptions(const std::string& word) {
        if (word.size() == 1) {
            Mistake("unknown option " + Quoted(word));
            return;
        }
        for (size_t at = 1; at < word.size(); ++at) {
            const char letter = word[at];
            if (letter == 'l') {
                Line.ListOnly = true;
            } else if (letter == 'h') {
                Line.Asked = Request::Help;
                return;
            } else if (letter == 'd' || letter == 'o') {
                TakeValue(std::string("-") + letter, at + 1 < word.size(), word.substr(at + 1));
                return;
            } else {
                const std::string option = std::string("-") + letter;
                Mistake("unknown option " + Quoted(option) +
                        (word.size() > 2 ? " in " + Quoted(word) : ""));
                return;
            }
        }
    }

    // The track words keep their DOS meaning, which a word that is no
    // number has too: as the first, every track; later, none. Said on
    // standard error, since the screen does not.
    void SettleParameters() {
        if (Line.ListOnly) {
            Line.Parameters = {NoSuchTrack};
            return;
        }
        if (Tracks.empty()) {
            if (Count > 1) {
                Line.Parameters = {"0"};
            }
            return;
        }
        Line.Parameters = Tracks;
        uint32_t first;
        if (!ReadNumber(Tracks[0], &first)) {
            Line.Notes.push_back(Quoted(Tracks[0]) + " is no track number: copying all tracks");
            return;
        }
        if (static_cast<uint8_t>(first) == 0) {
            return;  // every track: the words after it do not count
        }
        for (size_t at = 1; at < Tracks.size(); ++at) {
            if (!IsNumber(Tracks[at])) {
                Line.Notes.push_back(Quoted(Tracks[at]) + " is no track number: passed over");
            }
        }
    }
};

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
    return Reader(argc, argv).Read();
}

bool CopiesTrack(const std::vector<std::string>& parameters, int track) {
    const size_t read = std::min<size_t>(parameters.size(), MaxTrackNumber);
    for (size_t at = 0; at < read; ++at) {
        uint32_t value;
        // A word that is no number is 0 to the program, as is 256.
        const uint8_t number = ReadNumber(parameters[at], &value) ? static_cast<uint8_t>(value) : 0;
        if ((at == 0 && number == 0) || number == track) {
            return true;
        }
    }
    return false;
}
