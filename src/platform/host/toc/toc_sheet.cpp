// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/toc/toc_sheet.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>

#include "common/track_data.h"
#include "platform/host/disc/disc_source.h"
#include "platform/host/disc/msf.h"
#include "platform/host/disc/named_files.h"
#include "platform/host/disc/sheet_text.h"
#include "platform/host/text/utf8.h"

namespace cdrom {

namespace {

// Far beyond any file a disc is made of, and far from overflowing when
// lengths are added up or multiplied into bytes.
constexpr uint64_t LargestNumber = uint64_t{1} << 40;
constexpr size_t MostTracks = MaxTrackNumber;

struct Token {
    enum class Kind { Word, Number, Text, Mark, End };
    Kind What;
    std::string Value;  // a word in capitals, a number's digits, a text unescaped
    int Line;
};

// cdrdao's words: blanks and line ends only part them, `//` starts a
// comment, a text in double quotes knows \" \\ and three octal digits.
class Lexer {
   public:
    explicit Lexer(const std::string& text) : Text(text) {}

    bool Next(Token* token, std::string* error) {
        SkipBlanks();
        token->Line = Line;
        if (At >= Text.size()) {
            *token = Token{Token::Kind::End, "", Line};
            return true;
        }
        const char c = Text[At];
        if (c == '"') {
            return ReadText(token, error);
        }
        if (isdigit(static_cast<unsigned char>(c))) {
            return Take(Token::Kind::Number, IsDigit, token);
        }
        if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
            Take(Token::Kind::Word, IsWordCharacter, token);
            for (char& letter : token->Value) {
                letter = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
            }
            return true;
        }
        if (c == ':' || c == '#' || c == '{' || c == '}' || c == ',') {
            *token = Token{Token::Kind::Mark, std::string(1, c), Line};
            ++At;
            return true;
        }
        *error = "line " + std::to_string(Line) + ": " + Shown(c) + " is no word of a .toc file";
        return false;
    }

   private:
    void SkipBlanks() {
        while (At < Text.size()) {
            if (Text[At] == '\n') {
                ++Line;
                ++At;
            } else if (isspace(static_cast<unsigned char>(Text[At]))) {
                ++At;
            } else if (Text.compare(At, 2, "//") == 0) {
                while (At < Text.size() && Text[At] != '\n') {
                    ++At;
                }
            } else {
                return;
            }
        }
    }

    template <typename Belongs>
    bool Take(Token::Kind kind, Belongs belongs, Token* token) {
        const size_t from = At;
        while (At < Text.size() && belongs(Text[At])) {
            ++At;
        }
        *token = Token{kind, Text.substr(from, At - from), Line};
        return true;
    }

    bool ReadText(Token* token, std::string* error) {
        *token = Token{Token::Kind::Text, "", Line};
        for (++At; At < Text.size() && Text[At] != '"' && Text[At] != '\n'; ++At) {
            char c = Text[At];
            if (c == '\\' && At + 1 < Text.size()) {
                const char next = Text[At + 1];
                if (next == '"' || next == '\\') {
                    c = next;
                    ++At;
                } else if (At + 3 < Text.size() && Octal(next) && Octal(Text[At + 2]) &&
                           Octal(Text[At + 3])) {
                    c = static_cast<char>((next - '0') * 64 + (Text[At + 2] - '0') * 8 +
                                          (Text[At + 3] - '0'));
                    At += 3;
                }
            }
            token->Value += c;
        }
        if (At >= Text.size() || Text[At] != '"') {
            *error = "line " + std::to_string(token->Line) + ": a text without its closing quote";
            return false;
        }
        ++At;
        return true;
    }

    static bool Octal(char c) { return c >= '0' && c <= '7'; }
    static bool IsDigit(char c) { return isdigit(static_cast<unsigned char>(c)) != 0; }
    static bool IsWordCharacter(char c) {
        return isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    }
    // A stray byte as the user can read it, whatever it is.
    static std::string Shown(char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte > ' ' && byte < 0x7F) {
            return "\"" + std::string(1, c) + "\"";
        }
        char hex[16];
        snprintf(hex, sizeof hex, "byte %02Xh", byte);
        return hex;
    }

    const std::string& Text;
    size_t At = 0;
    int Line = 1;
};

// Names that cdrdao decodes rather than reads as raw samples.
bool IsSoundFile(const std::string& name) {
    return EndsWithIgnoringCase(name, ".wav") || EndsWithIgnoringCase(name, ".mp3") ||
           EndsWithIgnoringCase(name, ".ogg") || EndsWithIgnoringCase(name, ".flac");
}

// CD-TEXT in cdrdao's files is UTF-8 or, as on the disc, ISO 8859-1.
std::string TextOfDisc(const std::string& bytes) {
    if (IsUtf8Text(bytes)) {
        return bytes;
    }
    std::string text;
    for (unsigned char c : bytes) {
        char encoded[4];
        text.append(encoded, EncodeUtf8(c, encoded));
    }
    return text;
}

class Parser {
   public:
    explicit Parser(const std::string& text) : Words(text) {}
    bool Parse(TocSheet* sheet, std::string* error);

   private:
    bool Advance() { return Words.Next(&Current, &Error); }
    bool Is(const char* word) const {
        return Current.What == Token::Kind::Word && Current.Value == word;
    }
    bool IsMark(char mark) const {
        return Current.What == Token::Kind::Mark && Current.Value[0] == mark;
    }
    bool Fail(const std::string& what) { return FailAt(Current.Line, what); }
    bool FailAt(int line, const std::string& what) {
        if (Error.empty()) {
            Error = "line " + std::to_string(line) + ": " + what;
        }
        return false;
    }
    std::string Shown() const {
        return Current.What == Token::Kind::End ? "the end of the file"
                                                : "\"" + SheetExcerpt(Current.Value) + "\"";
    }

    bool Header(TocSheet* sheet);
    bool Track(TocSheet* sheet);
    bool ReadMode(TocTrack* track);
    bool Flags(TocTrack* track);
    bool Piece(TocTrack* track, bool* taken);
    bool FilePiece(TocTrack* track, bool audioFile);
    bool Position(TocTrack* track, bool* taken);
    bool CdText(std::string* title, std::string* performer);
    bool Skip();
    bool Number(uint64_t* value);
    bool TextToken(std::string* text);
    bool TimeOrNumber(uint64_t* value, bool* time);
    bool Time(uint64_t* sectors);
    bool Length(uint32_t sectorSize, bool inSamples, uint64_t* bytes);

    Lexer Words;
    Token Current{Token::Kind::End, "", 1};
    std::string Error;
};

bool Parser::Number(uint64_t* value) {
    if (Current.What != Token::Kind::Number) {
        return Fail("a number expected, not " + Shown());
    }
    if (Current.Value.size() > 13 ||
        (*value = strtoull(Current.Value.c_str(), nullptr, 10)) > LargestNumber) {
        return Fail(SheetExcerpt(Current.Value) + " is too large");
    }
    return Advance();
}

bool Parser::TextToken(std::string* text) {
    if (Current.What != Token::Kind::Text) {
        return Fail("a text in double quotes expected, not " + Shown());
    }
    *text = Current.Value;
    return Advance();
}

// MM:SS:FF (`time` set, `value` in sectors) or a bare number.
bool Parser::TimeOrNumber(uint64_t* value, bool* time) {
    const int line = Current.Line;
    uint64_t seconds, fraction;
    if (!Number(value)) {
        return false;
    }
    *time = IsMark(':');
    if (!*time) {
        return true;
    }
    if (!Advance() || !Number(&seconds) || !IsMark(':') || !Advance() || !Number(&fraction)) {
        return FailAt(line, "a time (MM:SS:FF) expected");
    }
    if (seconds >= SecondsPerMinute || fraction >= FramesPerSecond) {
        return FailAt(line, "no time: seconds or frames out of range");
    }
    *value = static_cast<uint64_t>(FramesOf(
        Msf{static_cast<int64_t>(*value), static_cast<int>(seconds), static_cast<int>(fraction)}));
    return true;
}

bool Parser::Time(uint64_t* sectors) {
    bool time;
    if (!TimeOrNumber(sectors, &time)) {
        return false;
    }
    return time || Fail("a time (MM:SS:FF) expected");
}

// A time in sectors of `sectorSize` bytes, or a bare number: of samples
// where `inSamples`, else of bytes.
bool Parser::Length(uint32_t sectorSize, bool inSamples, uint64_t* bytes) {
    uint64_t value;
    bool time;
    if (!TimeOrNumber(&value, &time)) {
        return false;
    }
    *bytes = time ? value * sectorSize : inSamples ? value * BytesPerSample : value;
    return true;
}

// A block of words in braces, whatever it holds.
bool Parser::Skip() {
    int depth = 0;
    do {
        if (Current.What == Token::Kind::End) {
            return Fail("a { without its }");
        }
        depth += IsMark('{') ? 1 : IsMark('}') ? -1 : 0;
        if (!Advance()) {
            return false;
        }
    } while (depth > 0);
    return true;
}

// CD_TEXT { LANGUAGE_MAP { ... } LANGUAGE n { ITEM "text" ITEM { bytes } ... } ... }:
// the title and performer of the first language.
bool Parser::CdText(std::string* title, std::string* performer) {
    if (!Advance() || !IsMark('{') || !Advance()) {
        return Fail("CD_TEXT without {");
    }
    bool first = true;
    while (!IsMark('}')) {
        if (Is("LANGUAGE_MAP")) {
            if (!Advance() || !IsMark('{')) {
                return Fail("LANGUAGE_MAP without {");
            }
            if (!Skip()) {
                return false;
            }
            continue;
        }
        uint64_t language;
        if (!Is("LANGUAGE") || !Advance() || !Number(&language) || !IsMark('{') || !Advance()) {
            return Fail("LANGUAGE n { ... } expected in CD_TEXT, not " + Shown());
        }
        while (!IsMark('}')) {
            if (Current.What != Token::Kind::Word) {
                return Fail("a CD-TEXT item expected, not " + Shown());
            }
            const std::string item = Current.Value;
            if (!Advance()) {
                return false;
            }
            if (item.compare(0, 9, "ENCODING_") == 0) {
                continue;
            }
            if (IsMark('{')) {
                if (!Skip()) {
                    return false;
                }
                continue;
            }
            std::string text;
            if (!TextToken(&text)) {
                return false;
            }
            if (first && item == "TITLE") {
                *title = TextOfDisc(text);
            } else if (first && item == "PERFORMER") {
                *performer = TextOfDisc(text);
            }
        }
        first = false;
        if (!Advance()) {
            return false;
        }
    }
    return Advance();
}

bool Parser::Header(TocSheet* sheet) {
    for (;;) {
        if (Is("CD_DA") || Is("CD_ROM") || Is("CD_ROM_XA") || Is("CD_I")) {
            if (!Advance()) {
                return false;
            }
        } else if (Is("CATALOG")) {
            std::string catalog;
            if (!Advance() || !TextToken(&catalog)) {
                return false;
            }
        } else if (Is("FIRST_TRACK_NO")) {
            uint64_t first;
            if (!Advance() || !Number(&first)) {
                return false;
            }
            if (first < 1 || first > MostTracks) {
                return Fail("FIRST_TRACK_NO must lie from 1 to 99");
            }
            sheet->FirstTrack = static_cast<int>(first);
        } else if (Is("CD_TEXT")) {
            std::string title;
            if (!CdText(&title, &sheet->Performer)) {
                return false;
            }
        } else {
            return true;
        }
    }
}

bool Parser::ReadMode(TocTrack* track) {
    static const struct {
        const char* Word;
        cdrom::TrackMode Mode;
    } modes[] = {
        {"AUDIO", TrackMode::Audio},
        {"MODE1", TrackMode::Mode1Cooked},
        {"MODE1_RAW", TrackMode::Mode1Raw},
        {"MODE2", TrackMode::Mode2Formless},
        {"MODE2_FORM_MIX", TrackMode::Mode2Formless},
        {"MODE2_FORM1", TrackMode::Mode2Cooked},
        {"MODE2_RAW", TrackMode::Mode2Raw},
    };
    for (const auto& m : modes) {
        if (Is(m.Word)) {
            track->Mode = m.Mode;
            track->Control = m.Mode == TrackMode::Audio ? 0 : ControlData;
            if (!Advance()) {
                return false;
            }
            if (Is("RW") || Is("RW_RAW")) {
                if (m.Mode != TrackMode::Audio) {
                    return Fail("data tracks with sub-channel data are not read");
                }
                track->Mode = TrackMode::Cdg;
                return Advance();
            }
            return true;
        }
    }
    if (Is("MODE2_FORM2")) {
        return Fail("MODE2_FORM2 tracks (2,324-byte sectors) are not read");
    }
    return Fail(Shown() + " is no track mode");
}

bool Parser::Flags(TocTrack* track) {
    for (;;) {
        bool no = false;
        if (Is("NO")) {
            no = true;
            if (!Advance()) {
                return false;
            }
        }
        uint8_t flag = 0;
        if (Is("COPY")) {
            flag = ControlCopyPermitted;
        } else if (Is("PRE_EMPHASIS")) {
            flag = ControlPreEmphasis;
        } else if (no) {
            return Fail("COPY or PRE_EMPHASIS expected after NO");
        } else if (Is("TWO_CHANNEL_AUDIO") || Is("FOUR_CHANNEL_AUDIO")) {
            flag = Is("FOUR_CHANNEL_AUDIO") ? ControlFourChannels : 0;
            track->Control = static_cast<uint8_t>((track->Control & ~ControlFourChannels) | flag);
            if (!Advance()) {
                return false;
            }
            continue;
        } else if (Is("ISRC")) {
            std::string code;
            if (!Advance() || !TextToken(&code)) {
                return false;
            }
            continue;
        } else {
            return true;
        }
        track->Control = static_cast<uint8_t>(no ? track->Control & ~flag : track->Control | flag);
        if (!Advance()) {
            return false;
        }
    }
}

// FILE|AUDIOFILE "name" [SWAP] [#offset] start [length]
// DATAFILE "name" [#offset] [length]
bool Parser::FilePiece(TocTrack* track, bool audioFile) {
    TocPiece piece{TocPiece::Kind::File, "", false, false, 0, 0, 0, Current.Line};
    if (!Advance() || !TextToken(&piece.Name)) {
        return false;
    }
    if (piece.Name == "-") {
        return Fail("data from standard input (\"-\") cannot be read from an image");
    }
    const uint32_t size = FileSectorSize(track->Mode);
    if (audioFile) {
        if (track->Mode != TrackMode::Audio) {
            return Fail("FILE and AUDIOFILE belong to audio tracks without sub-channel data");
        }
        if (Is("SWAP")) {
            piece.Swap = true;
            if (!Advance()) {
                return false;
            }
        }
    }
    if (IsMark('#') && (!Advance() || !Number(&piece.Offset))) {
        return false;
    }
    if (audioFile) {
        if (!Length(size, true, &piece.Start)) {
            return false;
        }
        if (Current.What == Token::Kind::Number && !Length(size, true, &piece.Length)) {
            return false;
        }
    } else if (Current.What == Token::Kind::Number && !Length(size, false, &piece.Length)) {
        return false;
    }
    piece.Sound = IsAudioMode(track->Mode) && IsSoundFile(piece.Name);
    if (piece.Sound && (piece.Swap || piece.Offset != 0 || track->Mode == TrackMode::Cdg)) {
        return Fail("a sound file is read as it is: no SWAP, #offset or sub-channel data");
    }
    track->Pieces.push_back(piece);
    return true;
}

bool Parser::Piece(TocTrack* track, bool* taken) {
    *taken = true;
    const uint32_t size = FileSectorSize(track->Mode);
    if (Is("FILE") || Is("AUDIOFILE")) {
        return FilePiece(track, true);
    }
    if (Is("DATAFILE")) {
        return FilePiece(track, false);
    }
    if (Is("FIFO")) {
        return Fail("FIFO: a pipe cannot be read as an image");
    }
    TocPiece zeros{TocPiece::Kind::Zeros, "", false, false, 0, 0, 0, Current.Line};
    if (Is("SILENCE")) {
        if (!Advance() || !Length(size, true, &zeros.Length)) {
            return false;
        }
    } else if (Is("ZERO")) {
        if (!Advance()) {
            return false;
        }
        // A mode and sub-channel mode for the zeros: a sector is a sector.
        static const char* const modes[] = {
            "AUDIO",       "MODE0",       "MODE1",          "MODE1_RAW", "MODE2", "MODE2_RAW",
            "MODE2_FORM1", "MODE2_FORM2", "MODE2_FORM_MIX", "RW",        "RW_RAW"};
        while (std::any_of(std::begin(modes), std::end(modes),
                           [this](const char* mode) { return Is(mode); })) {
            if (!Advance()) {
                return false;
            }
        }
        if (!Length(size, false, &zeros.Length)) {
            return false;
        }
    } else {
        *taken = false;
        return true;
    }
    if (zeros.Length == 0) {
        return Fail("a length of 0");
    }
    track->Pieces.push_back(zeros);
    return true;
}

// START [MM:SS:FF] and END [MM:SS:FF]: where INDEX 01 and the post-gap begin.
bool Parser::Position(TocTrack* track, bool* taken) {
    *taken = Is("START") || Is("END");
    if (!*taken) {
        return true;
    }
    const bool start = Is("START");
    if (start && track->StartGiven) {
        return Fail("a second START or PREGAP in one track");
    }
    if (!Advance()) {
        return false;
    }
    uint64_t sectors = 0;
    const bool at = Current.What == Token::Kind::Number;
    if (at && !Time(&sectors)) {
        return false;
    }
    if (start) {
        track->StartGiven = true;
        track->StartBytes = sectors * FileSectorSize(track->Mode);
        track->StartAfter = at ? 0 : track->Pieces.size();
    }
    return true;
}

bool Parser::Track(TocSheet* sheet) {
    TocTrack track{};
    track.Line = Current.Line;
    if (sheet->Tracks.size() + static_cast<size_t>(sheet->FirstTrack) > MostTracks) {
        return Fail("more tracks than a CD has");
    }
    if (!Advance() || !ReadMode(&track) || !Flags(&track)) {
        return false;
    }
    if (Is("CD_TEXT") && !CdText(&track.Title, &track.Performer)) {
        return false;
    }
    if (Is("PREGAP")) {
        uint64_t sectors;
        if (!Advance() || !Time(&sectors)) {
            return false;
        }
        if (sectors == 0) {
            return Fail("a PREGAP of 0");
        }
        track.Pieces.push_back(TocPiece{TocPiece::Kind::Zeros, "", false, false, 0, 0,
                                        sectors * FileSectorSize(track.Mode), Current.Line});
        track.StartGiven = true;
        track.StartAfter = 1;
    }
    for (;;) {
        bool taken;
        if (!Piece(&track, &taken)) {
            return false;
        }
        if (!taken && !Position(&track, &taken)) {
            return false;
        }
        if (!taken) {
            break;
        }
    }
    if (track.Pieces.empty()) {
        return FailAt(track.Line, "a TRACK without data");
    }
    while (Is("INDEX")) {
        uint64_t sectors;
        if (!Advance() || !Time(&sectors)) {
            return false;
        }
    }
    sheet->Tracks.push_back(track);
    return true;
}

bool Parser::Parse(TocSheet* sheet, std::string* error) {
    if (!Advance() || !Header(sheet)) {
        *error = Error;
        return false;
    }
    while (Is("TRACK")) {
        if (!Track(sheet)) {
            *error = Error;
            return false;
        }
    }
    if (Current.What != Token::Kind::End || sheet->Tracks.empty()) {
        Fail((sheet->Tracks.empty() ? "TRACK expected, not " : "unexpected ") + Shown());
        *error = Error;
        return false;
    }
    return true;
}

}  // namespace

bool ParseTocSheet(const std::string& text, TocSheet* sheet, std::string* error) {
    *sheet = TocSheet{};
    return Parser(text).Parse(sheet, error);
}

}  // namespace cdrom
