// SNAPDUMP file: writes video pages 1 to 7 of colour text mode (B800:1000 to
// B800:7FFF, 4,096 bytes each) to `file`, where SNAPKEYS left its photographs
// of the screen: 4,000 bytes of characters and attributes, then "SN", the
// cursor row and the cursor column on each page it filled.
#include <stdint.h>

extern "C" {
extern const uint8_t CommandTail[];
[[noreturn]] void DumpPages();
}

asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movzwl  %sp, %esp
    calll   DumpPages
)");

[[noreturn]] static void Exit(uint8_t code) {
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
    __builtin_unreachable();
}

void DumpPages() {
    char name[80] = "SNAPS.BIN";
    uint8_t length = CommandTail[0];
    uint8_t i = 0, n = 0;
    while (i < length && CommandTail[1 + i] == ' ') ++i;
    while (i < length && CommandTail[1 + i] > ' ' && n < sizeof name - 1)
        name[n++] = char(CommandTail[1 + i++]);
    if (n) name[n] = 0;

    // INT 21h AH=3Ch create, AH=40h write (DS:DX the data), AH=3Eh close.
    bool carry;
    uint16_t handle = 0x3C00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(handle) : "c"(0), "d"(name) : "memory");
    if (carry) Exit(1);
    uint16_t ax = 0x4000;
    asm volatile("pushw %%ds\n\t"
                 "movw $0xB800, %%dx\n\t"
                 "movw %%dx, %%ds\n\t"
                 "movw $0x1000, %%dx\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "=@ccc"(carry), "+a"(ax)
                 : "b"(handle), "c"(7 * 4096)
                 : "dx", "memory");
    if (carry || ax != 7 * 4096) Exit(2);
    ax = 0x3E00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle) : "memory");
    Exit(carry ? 3 : 0);
}
