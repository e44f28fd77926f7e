// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/extension/far_address.h"

#include <vector>

namespace {

// Exact pointers rather than a base and a span: the program hands over a few
// variables (the request block, its control block, the sector buffer), and
// each must come back as the very byte it was, wherever the linker put it.
std::vector<const void*>& Slots() {
    static std::vector<const void*> Slots;
    return Slots;
}

constexpr size_t MaximumSlots = 0xFFFF;  // segments 1 to FFFFh

}  // namespace

FarAddress PlatformFarAddress(const void* memory) {
    std::vector<const void*>& slots = Slots();
    size_t slot = 0;
    while (slot < slots.size() && slots[slot] != memory) {
        ++slot;
    }
    if (slot == slots.size()) {
        // Out of segments: segment 0 resolves to nothing, so a request
        // naming it fails instead of writing somewhere else.
        if (slots.size() == MaximumSlots) {
            return FarAddress{0, 0};
        }
        slots.push_back(memory);
    }
    return FarAddress{0, static_cast<uint16_t>(slot + 1)};
}

void* ResolveFarAddress(FarAddress address) {
    const std::vector<const void*>& slots = Slots();
    if (address.Segment == 0 || address.Segment > slots.size()) {
        return nullptr;
    }
    const void* base = slots[address.Segment - 1];
    // The program hands over its own writable variables; const only keeps
    // the interface as the platform header declares it.
    return static_cast<char*>(const_cast<void*>(base)) + address.Offset;
}
