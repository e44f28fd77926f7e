// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/raw_sector.h"

#include <string.h>

#include "platform/host/disc/disc_source.h"
#include "platform/host/disc/msf.h"

namespace cdrom {

namespace {

constexpr uint8_t Sync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Byte offsets in a raw sector.
constexpr int Header = 12;
constexpr int Mode1Edc = Mode1UserData + CookedSectorSize;
constexpr int Form1Edc = Form1UserData + CookedSectorSize;
constexpr int ParityP = 2076;
constexpr int ParityQ = 2248;

// The EDC is a CRC-32 over (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1),
// taken least significant bit first, so its table is built from the
// polynomial's bit reversal.
struct Tables {
    uint32_t Edc[256];
    uint8_t TimesAlpha[256];        // x * alpha in GF(2^8) mod x^8 + x^4 + x^3 + x^2 + 1
    uint8_t OverOnePlusAlpha[256];  // x / (1 + alpha)

    Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ ((crc & 1) ? 0xD8018001u : 0);
            }
            Edc[i] = crc;
            const uint32_t doubled = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
            TimesAlpha[i] = static_cast<uint8_t>(doubled);
            // (1 + alpha) * i = i ^ alpha*i; the map is one to one.
            OverOnePlusAlpha[i ^ doubled] = static_cast<uint8_t>(i);
        }
    }
};

const Tables& Gf() {
    static const Tables Tables;
    return Tables;
}

uint8_t Bcd(int64_t value) {
    return static_cast<uint8_t>(value / 10 << 4 | value % 10);
}

void PutSyncAndHeader(int64_t sector, uint8_t mode, uint8_t* raw) {
    memcpy(raw, Sync, sizeof Sync);
    const Msf address = MsfOf(sector + LeadInFrames);
    raw[Header] = Bcd(address.Minute);
    raw[Header + 1] = Bcd(address.Second);
    raw[Header + 2] = Bcd(address.Frame);
    raw[Header + 3] = mode;
}

void PutEdc(const uint8_t* from, int length, uint8_t* to) {
    uint32_t crc = 0;
    for (int i = 0; i < length; ++i) {
        crc = Gf().Edc[(crc ^ from[i]) & 0xFF] ^ (crc >> 8);
    }
    for (int i = 0; i < 4; ++i) {
        to[i] = static_cast<uint8_t>(crc >> (8 * i));
    }
}

// One family of Reed-Solomon codewords over the sector from its header on,
// seen as two planes of bytes (the high and low bytes of 16-bit words).
// Codeword `major` takes `minorCount` words, the first at
// (major / 2) * majorStep, each next `minorStep` words on, modulo the
// stretch covered; its two parity bytes p, q make sum(v) = 0 and
// sum(alpha^(n-1-i) v_i) = 0 over the whole codeword of n bytes.
void PutParity(const uint8_t* sector,
               int majorCount,
               int minorCount,
               int majorStep,
               int minorStep,
               uint8_t* parity) {
    const Tables& gf = Gf();
    const int words = majorCount / 2 * minorCount;
    for (int major = 0; major < majorCount; ++major) {
        int word = major / 2 * majorStep;
        uint8_t sum = 0;       // sum of the data bytes
        uint8_t weighted = 0;  // Horner's sum(alpha^(k-1-i) d_i), k data bytes
        for (int minor = 0; minor < minorCount; ++minor) {
            const uint8_t byte = sector[2 * word + (major & 1)];
            sum ^= byte;
            weighted = gf.TimesAlpha[weighted] ^ byte;
            word = (word + minorStep) % words;
        }
        // With the two parity bytes behind them the data weigh alpha^2 more:
        // sum + p + q = 0 and alpha^2 weighted + alpha p + q = 0.
        const uint8_t shifted = gf.TimesAlpha[gf.TimesAlpha[weighted]];
        const uint8_t p = gf.OverOnePlusAlpha[sum ^ shifted];
        parity[major] = p;
        parity[major + majorCount] = static_cast<uint8_t>(sum ^ p);
    }
}

// P: 43 columns of 24 words, column c holding words c, c + 43, ...
// Q: 26 diagonals of 43 words over those and the P parity, diagonal d
// holding words 43d, 43d + 44, ... modulo 1,118.
void PutEccParity(uint8_t* raw) {
    PutParity(raw + Header, 86, 24, 1, 43, raw + ParityP);
    PutParity(raw + Header, 52, 43, 43, 44, raw + ParityQ);
}

}  // namespace

void BuildMode1Sector(int64_t sector, const uint8_t* user, uint8_t* raw) {
    PutSyncAndHeader(sector, 1, raw);
    memcpy(raw + Mode1UserData, user, CookedSectorSize);
    PutEdc(raw, Mode1Edc, raw + Mode1Edc);
    memset(raw + Mode1Edc + 4, 0, 8);
    PutEccParity(raw);
}

void BuildMode2Form1Sector(int64_t sector, const uint8_t* user, uint8_t* raw) {
    PutSyncAndHeader(sector, 2, raw);
    // File 0, channel 0, submode "data", no coding information; twice.
    static constexpr uint8_t Subheader[SubheaderSize] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
    memcpy(raw + Mode2Subheader, Subheader, sizeof Subheader);
    memcpy(raw + Form1UserData, user, CookedSectorSize);
    PutEdc(raw + Mode2Subheader, Form1Edc - Mode2Subheader, raw + Form1Edc);
    // Form 1 parity is computed as if the header were zero, so that a
    // sector keeps its codes wherever it is written.
    uint8_t header[4];
    memcpy(header, raw + Header, 4);
    memset(raw + Header, 0, 4);
    PutEccParity(raw);
    memcpy(raw + Header, header, 4);
}

void BuildMode2Sector(int64_t sector, const uint8_t* body, uint8_t* raw) {
    PutSyncAndHeader(sector, 2, raw);
    memcpy(raw + Mode2Subheader, body, FormlessSectorSize);
}

}  // namespace cdrom
