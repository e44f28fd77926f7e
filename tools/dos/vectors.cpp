// VECTORS file: writes the interrupt vectors 1Bh, 23h and 24h (offset, then
// segment, 16-bit little-endian each; 12 bytes) to `file`, so the DOSBox
// tests can see whether a program put back what it hooked.
#include <stdint.h>

extern "C" {
extern const uint8_t CommandTail[];
[[noreturn]] void SaveVectors();
}

asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movzwl  %sp, %esp
    calll   SaveVectors
)");

[[noreturn]] static void Exit(uint8_t code) {
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
    __builtin_unreachable();
}

void SaveVectors() {
    char name[80];
    uint8_t length = CommandTail[0];
    uint8_t i = 0, n = 0;
    while (i < length && CommandTail[1 + i] == ' ') ++i;
    while (i < length && CommandTail[1 + i] > ' ' && n < sizeof name - 1)
        name[n++] = char(CommandTail[1 + i++]);
    if (n == 0) Exit(1);
    name[n] = 0;

    static const uint8_t Numbers[3] = {0x1B, 0x23, 0x24};
    uint16_t vectors[6];
    for (uint8_t v = 0; v < 3; ++v) {
        // INT 21h AH=35h: the vector in ES:BX; ES must be ours again after.
        asm volatile("pushw %%es\n\t"
                     "int $0x21\n\t"
                     "movw %%es, %%ax\n\t"
                     "popw %%es"
                     : "=a"(vectors[2 * v + 1]), "=b"(vectors[2 * v])
                     : "a"(uint16_t(0x3500 | Numbers[v])));
    }

    bool carry;
    uint16_t handle = 0x3C00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(handle) : "c"(0), "d"(name) : "memory");
    if (carry) Exit(2);
    uint16_t ax = 0x4000;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "+a"(ax)
                 : "b"(handle), "c"(sizeof vectors), "d"(vectors)
                 : "memory");
    if (carry || ax != sizeof vectors) Exit(3);
    ax = 0x3E00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle) : "memory");
    Exit(carry ? 3 : 0);
}
