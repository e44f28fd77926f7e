// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/process/command_line.h"

#include <getopt.h>
#include <sys/stat.h>

#include <iterator>

#include "platform/host/files/file_calls.h"
#include "platform/host/formats/open_disc.h"
#include "platform/host/process/options.h"

namespace {

// A disc by its name, or a file or device that is there (which the disc's
// opening then tells what it is), a link that leads nowhere included.
bool IsDiscWord(const std::string& word) {
    struct stat status;
    return word.compare(0, 5, "/dev/") == 0 || cdrom::IsImageName(word) ||
           HostFileCalls.StatName(word.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string Quoted(const std::string& word) {
    return "'" + word + "'";
}

// getopt_long's code for the option at `index` of the table: its letter,
// else one above every letter.
int CodeOf(size_t index) {
    return Options[index].Letter != 0 ? Options[index].Letter : 256 + static_cast<int>(index);
}

const Option& OptionOf(int code) {
    size_t index = 0;
    while (CodeOf(index) != code) {
        ++index;
    }
    return Options[index];
}

class Reader {
   public:
    Reader(int argc, const char* const* argv) : Count(argc), Words(argv) {}

    CommandLine Read() {
        // '-': every word in its order, whatever POSIXLY_CORRECT says, those
        // that are no option handed back as code 1; ':': a missing value
        // told apart from an unknown option.
        std::string letters = "-:";
        std::vector<struct option> names;
        for (size_t index = 0; index < std::size(Options); ++index) {
            const Option& known = Options[index];
            if (known.Letter != 0) {
                letters = letters + known.Letter + (known.Value != nullptr ? ":" : "");
            }
            names.push_back({known.Name, known.Value != nullptr ? required_argument : no_argument,
                             nullptr, CodeOf(index)});
        }
        names.push_back({});
        // getopt would read `-1` or `-$0C` as options, but they are track
        // words: it sees them without their dash, as words it hands back
        // whole, which Take gets from Words by their place. (It writes none
        // of the words, whatever its char* says.)
        std::vector<char*> seen;
        for (int at = 0; at < Count; ++at) {
            const bool signedNumber = Words[at][0] == '-' && IsNumberWord(Words[at]);
            seen.push_back(const_cast<char*>(Words[at] + (signedNumber ? 1 : 0)));
        }
        opterr = 0;  // the mistakes are told as this program tells them
        optind = 0;  // a reading starts afresh, not inside the last one's word
        while (Line.Asked == Action::Run) {
            const int at = optind > 0 ? optind : 1;  // the word getopt reads next
            const int code =
                getopt_long(Count, seen.data(), letters.c_str(), names.data(), nullptr);
            if (code == -1) {
                break;
            }
            Take(code, at);
        }
        // After --, every word is a disc or a track.
        for (int at = optind; at < Count && Line.Asked == Action::Run; ++at) {
            Word(Words[at]);
        }
        Line.HelpPages = Count <= 1;
        return Line;
    }

   private:
    int Count;
    const char* const* Words;
    CommandLine Line;

    void Mistake(const std::string& what) {
        Line.Asked = Action::Mistake;
        Line.Mistake = what;
    }

    void Word(const std::string& word) {
        std::string mistake;
        switch (ReadTrackWord(word, &Line.Tracks, &mistake)) {
            case TrackWord::Tracks:
                return;
            case TrackWord::Mistake:
                Mistake(mistake);
                return;
            case TrackWord::NoTracks:
                break;
        }
        if (IsDiscWord(word)) {
            NameDisc(word);
        } else {
            Mistake(Quoted(word) + " is no track, no range of tracks and no file");
        }
    }

    // What getopt found in the word at `at`.
    void Take(int code, int at) {
        if (code == 1) {
            // A lone dash, which getopt hands back as a word, is no disc or
            // track before --.
            if (Words[at] == std::string("-")) {
                Mistake("unknown option '-'");
            } else {
                Word(Words[at]);
            }
        } else if (code == '?') {
            Refuse(Words[at]);
        } else if (code == ':' || OptionOf(code).Value == nullptr) {
            Act(OptionOf(code == ':' ? optopt : code), Words[at], "");
        } else {
            // A value in a word of its own is that word as given: a track
            // word there went to getopt without its dash.
            Act(OptionOf(code), Words[at], optind - 1 > at ? Words[optind - 1] : optarg);
        }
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

    // `word` holds the option as the user wrote it, long or among letters;
    // `value` is empty for an option that takes none.
    void Act(const Option& option, const std::string& word, const std::string& value) {
        const std::string called = word.compare(0, 2, "--") == 0 ? std::string("--") + option.Name
                                                                 : std::string("-") + option.Letter;
        if (option.Value != nullptr && value.empty()) {
            Mistake("option " + Quoted(called) + " needs " + option.Needs);
            return;
        }
        switch (option.Id) {
            case OptionId::Disc:
                NameDisc(value);
                break;
            case OptionId::Output:
                NameOutput(value);
                break;
            case OptionId::List:
                Line.ListOnly = true;
                break;
            case OptionId::NoClobber:
                Line.NoClobber = true;
                break;
            case OptionId::Quiet:
                Line.Quiet = true;
                break;
            case OptionId::Log:
                NameFile(&Line.Log, called, value);
                break;
            case OptionId::AccurateRip:
                NameFile(&Line.AccurateRip, called, value);
                break;
            case OptionId::Names:
                Line.Names = true;
                break;
            case OptionId::Help:
                Line.Asked = Action::Help;
                break;
            case OptionId::Version:
                Line.Asked = Action::Version;
                break;
        }
    }

    // What getopt would not take from `word`: a letter it does not know
    // (optopt), a long option it knows but that takes no value (optopt its
    // code), or a long name that is none or the start of several.
    void Refuse(const std::string& word) {
        if (word.compare(0, 2, "--") != 0) {
            const std::string option = {'-', static_cast<char>(optopt)};
            Mistake("unknown option " + Quoted(option) +
                    (word.size() > 2 ? " in " + Quoted(word) : ""));
            return;
        }
        if (optopt != 0) {
            Mistake("option " + Quoted(std::string("--") + OptionOf(optopt).Name) +
                    " takes no value");
            return;
        }
        const std::string given = word.substr(0, word.find('='));  // `--l` of `--l=x`
        std::vector<std::string> candidates;
        for (const Option& known : Options) {
            const std::string name = std::string("--") + known.Name;
            if (given.size() > 2 && name.compare(0, given.size(), given) == 0) {
                candidates.push_back(Quoted(name));
            }
        }
        if (candidates.size() < 2) {
            Mistake("unknown option " + Quoted(word));
            return;
        }
        std::string listed = candidates[0];
        for (size_t at = 1; at < candidates.size(); ++at) {
            listed += (at + 1 < candidates.size() ? ", " : " or ") + candidates[at];
        }
        Mistake("option " + Quoted(given) + " is ambiguous: " + listed);
    }
};

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
    return Reader(argc, argv).Read();
}
