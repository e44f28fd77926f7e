// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/host/extension/far_address.h"

namespace {

TEST(FarAddress, RoundTripsExactPointersAndOffsets) {
    static uint8_t Block[33];
    static uint8_t Buffer[37632];
    const FarAddress a = PlatformFarAddress(Block);
    const FarAddress b = PlatformFarAddress(Block + 26);
    const FarAddress c = PlatformFarAddress(Buffer);
    for (FarAddress f : {a, b, c}) {
        EXPECT_NE(f.Segment, 0);
        EXPECT_EQ(f.Offset, 0);
    }
    EXPECT_NE(a.Segment, b.Segment);
    EXPECT_NE(a.Segment, c.Segment);
    // Asking again names the same slot rather than taking a new one.
    EXPECT_EQ(PlatformFarAddress(Block).Segment, a.Segment);

    EXPECT_EQ(ResolveFarAddress(a), Block);
    EXPECT_EQ(ResolveFarAddress(b), Block + 26);
    EXPECT_EQ(ResolveFarAddress(c), Buffer);
    EXPECT_EQ(ResolveFarAddress(FarAddress{26, a.Segment}), Block + 26);
    EXPECT_EQ(ResolveFarAddress(FarAddress{37631, c.Segment}), Buffer + 37631);
}

TEST(FarAddress, SegmentsNeverHandedOutResolveToNothing) {
    static uint8_t One;
    const FarAddress known = PlatformFarAddress(&One);
    EXPECT_EQ(ResolveFarAddress(FarAddress{0, 0}), nullptr);
    EXPECT_EQ(ResolveFarAddress(FarAddress{0, static_cast<uint16_t>(known.Segment + 1)}), nullptr);
    EXPECT_EQ(ResolveFarAddress(FarAddress{0, 0xFFFF}), nullptr);
}

}  // namespace
