// VECTORS file: writes the interrupt vectors 1Bh, 23h and 24h (offset, then
// segment, 16-bit little-endian each; 12 bytes) to `file`, so the DOSBox
// tests can see whether a program put back what it hooked.
#include "dos_tool.h"

DOS_TOOL_START(SaveVectors);

void SaveVectors() {
    char name[80];
    if (!TailReader().Word(name, sizeof name)) Exit(1);

    static const uint8_t Numbers[3] = {0x1B, 0x23, 0x24};
    FarPointer vectors[3];
    for (uint8_t v = 0; v < 3; ++v) vectors[v] = GetVector(Numbers[v]);

    uint16_t handle;
    if (!CreateFile(name, handle)) Exit(2);
    if (!WriteFile(handle, vectors, sizeof vectors)) Exit(3);
    Exit(CloseFile(handle) ? 0 : 3);
}
