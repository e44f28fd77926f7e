// SPDX-License-Identifier: GPL-3.0-or-later
// The rip log's head: when the run started, and its command line as a
// shell reads it back.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/record/log_lines.h"

namespace {

// What bash makes of `line`: its words, as the program would get them. The
// line goes to bash in a script file: quoting it once more for a shell's
// command line would test that quoting, not the log's.
std::vector<std::string> ShellWords(const std::string& line) {
    char path[] = "/tmp/schaufel-line-XXXXXX";
    const int descriptor = mkstemp(path);
    EXPECT_GE(descriptor, 0);
    FILE* script = fdopen(descriptor, "w");
    fprintf(script, "printf '%%s\\0' %s\n", line.c_str());
    fclose(script);
    FILE* shell = popen(("bash " + std::string(path)).c_str(), "r");
    std::string out;
    for (int c; (c = fgetc(shell)) != EOF;) {
        out += static_cast<char>(c);
    }
    pclose(shell);
    remove(path);
    std::vector<std::string> words;
    for (size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos;
         start = end + 1) {
        words.push_back(out.substr(start, end - start));
    }
    return words;
}

TEST(LogHead, TheCommandLineCanBePastedBackIntoAShell) {
    const std::vector<std::string> words = {"build/schaufel",
                                            "--log=rip.log",
                                            "-o",
                                            "",
                                            "My Album (1999).cue",
                                            "it's",
                                            "$0C",
                                            "2-3,7",
                                            "a\"b\\c",
                                            "~user",
                                            "*.cue",
                                            "tab\there",
                                            "line\nfeed",
                                            "\x1b[31mred",
                                            std::string("bad\xff\xfe utf-8"),
                                            "Grüße",
                                            "x=1",
                                            "\xc2\x85next line",
                                            "!",
                                            "#not a comment",
                                            "a;b|c&d",
                                            "`cmd`",
                                            "$(cmd)",
                                            "$HOME"};
    const std::vector<std::string> head = HeadLines("Klangschaufel 1.0, rip log", 0, words);
    ASSERT_EQ(head.size(), 3u);
    EXPECT_EQ(head[0], "Klangschaufel 1.0, rip log");
    EXPECT_EQ(head[1], "Date: 1970-01-01T00:00:00Z");
    const std::string command = head[2].substr(std::string("Command: ").size());
    EXPECT_EQ(head[2].compare(0, 9, "Command: "), 0);
    // One line, whatever the words hold.
    for (const char c : command) {
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << command;
    }
    EXPECT_EQ(ShellWords(command), words) << command;
}

TEST(LogHead, PlainWordsStayBareAndOthersAsFewQuotesAsTheyNeed) {
    struct Case {
        const char* Word;
        bool Command;
        const char* Quoted;
    } cases[] = {
        {"schaufel", true, "schaufel"},
        {"--output=rip/a,b", false, "--output=rip/a,b"},
        {"x=1", true, "'x=1'"},  // else an assignment
        {"", false, "''"},
        {"it's", false, "'it'\\''s'"},
        {"Grüße.cue", false, "'Grüße.cue'"},
        {"a\tb", false, "$'a\\x09b'"},
        {"it's\n", false, "$'it\\'s\\x0A'"},
        {"\xff", false, "$'\\xFF'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShellQuoted(c.Word, c.Command), c.Quoted) << c.Word;
    }
}

TEST(LogHead, TheDateIsUtcInIso8601) {
    EXPECT_EQ(HeadLines("", 1798115742, {})[1], "Date: 2026-12-24T12:35:42Z");
}

}  // namespace
