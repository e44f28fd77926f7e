// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal key bytes to PC BIOS key words.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/console/key_decoder.h"

namespace {

DecodedKey Decode(const std::string& bytes, bool final) {
    return DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), final);
}

TEST(KeyDecoder, WholeKeys) {
    struct Case {
        const char* Bytes;
        uint16_t Key;
    } cases[] = {
        {"\r", 0x1C0D},       {"\x7f", 0x0E08},     {"\b", 0x0E08},        {"\t", 0x0F09},
        {"a", 0x1E61},        {"Q", 0x1051},        {"1", 0x0231},         {" ", 0x3920},
        {"\x01", 0x1E01},     {"\x1b[A", 0x4800},   {"\x1b[B", 0x5000},    {"\x1b[D", 0x4B00},
        {"\x1b[C", 0x4D00},   {"\x1bOA", 0x4800},   {"\x1b[1;5A", 0x4800}, {"\x1b[H", 0x4700},
        {"\x1b[F", 0x4F00},   {"\x1bOH", 0x4700},   {"\x1b[1~", 0x4700},   {"\x1b[4~", 0x4F00},
        {"\x1b[5~", 0x4900},  {"\x1b[6~", 0x5100},  {"\x1b[2~", 0x5200},   {"\x1b[3~", 0x5300},
        {"\x1bOP", 0x3B00},   {"\x1bOS", 0x3E00},   {"\x1b[11~", 0x3B00},  {"\x1b[15~", 0x3F00},
        {"\x1b[17~", 0x4000}, {"\x1b[21~", 0x4400}, {"\x1b[23~", 0x8500},  {"\x1b[24~", 0x8600},
        {"\x1b[[A", 0x3B00},  {"\x1b[[E", 0x3F00},  {"\x1bx", 0x2D00},     {"\xc3\xa4", 0x0084},
        {"\xc3\x9f", 0x00E1}, {"\n", 0x1C0D},
    };
    for (const Case& c : cases) {
        std::string bytes = c.Bytes;
        DecodedKey decoded = Decode(bytes, false);
        EXPECT_EQ(decoded.Result, KeyDecode::Key) << bytes;
        EXPECT_EQ(decoded.Key, c.Key) << bytes;
        EXPECT_EQ(decoded.Consumed, bytes.size()) << bytes;
    }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeoutThenIsEscape) {
    for (const char* prefix :
         {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[[", "\xe2\x94"}) {
        EXPECT_EQ(Decode(prefix, false).Result, KeyDecode::Incomplete) << prefix;
    }
    DecodedKey escape = Decode("\x1b", true);
    EXPECT_EQ(escape.Result, KeyDecode::Key);
    EXPECT_EQ(escape.Key, 0x011B);
    EXPECT_EQ(escape.Consumed, 1u);
    // A sequence cut short: Escape first, the rest as keys of their own.
    DecodedKey cut = Decode("\x1b[1", true);
    EXPECT_EQ(cut.Key, 0x011B);
    EXPECT_EQ(cut.Consumed, 1u);
}

TEST(KeyDecoder, TakesOneKeyAtATime) {
    std::string bytes = "\x1b[Ax\x1b\x1b";
    DecodedKey first = Decode(bytes, false);
    EXPECT_EQ(first.Key, 0x4800);
    EXPECT_EQ(first.Consumed, 3u);
    DecodedKey second = Decode(bytes.substr(3), false);
    EXPECT_EQ(second.Key, 0x2D78);
    EXPECT_EQ(second.Consumed, 1u);
    // Two Escapes in one read are two Escape keys.
    DecodedKey third = Decode(bytes.substr(4), false);
    EXPECT_EQ(third.Key, 0x011B);
    EXPECT_EQ(third.Consumed, 1u);
}

TEST(KeyDecoder, SequencesWithoutAPcKeyAreDropped) {
    for (const char* bytes : {"\x1b[99~", "\x1b[200~", "\x1b[?1;2c", "\xe2\x82\xac"}) {
        DecodedKey decoded = Decode(bytes, false);
        EXPECT_EQ(decoded.Result, KeyDecode::Skip) << bytes;
        EXPECT_EQ(decoded.Consumed, std::string(bytes).size()) << bytes;
    }
}

}  // namespace
