// SCRDUMP [file]: writes the text screen to `file` (default SCREEN.BIN) for
// the DOSBox tests: the 4,000 bytes of B800:0000 (25 rows of 80 character and
// attribute pairs), then four bytes: cursor row, cursor column (page 0),
// video mode and screen columns, all from the BIOS data area.
#include <stdint.h>

extern "C" {
extern const uint8_t CommandTail[];
[[noreturn]] void DumpScreen();
}

asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movzwl  %sp, %esp
    calll   DumpScreen
)");

static uint8_t BiosByte(uint16_t offset) {
    uint16_t value;
    asm volatile("pushw %%es\n\t"
                 "movw $0x40, %%ax\n\t"
                 "movw %%ax, %%es\n\t"
                 "movzbw %%es:(%%bx), %%ax\n\t"
                 "popw %%es"
                 : "=a"(value)
                 : "b"(offset));
    return uint8_t(value);
}

[[noreturn]] static void Exit(uint8_t code) {
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
    __builtin_unreachable();
}

void DumpScreen() {
    char name[80] = "SCREEN.BIN";
    uint8_t length = CommandTail[0];
    uint8_t i = 0, n = 0;
    while (i < length && CommandTail[1 + i] == ' ') ++i;
    while (i < length && CommandTail[1 + i] > ' ' && n < sizeof name - 1)
        name[n++] = char(CommandTail[1 + i++]);
    if (n) name[n] = 0;

    uint8_t tail[4] = {BiosByte(0x51), BiosByte(0x50), BiosByte(0x49), BiosByte(0x4A)};

    // INT 21h AH=3Ch create, AH=40h write (DS:DX the data, so DS = B800h for
    // the screen part), AH=3Eh close; carry on failure.
    bool carry;
    uint16_t handle = 0x3C00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(handle) : "c"(0), "d"(name) : "memory");
    if (carry) Exit(1);
    uint16_t ax = 0x4000;
    asm volatile("pushw %%ds\n\t"
                 "movw $0xB800, %%dx\n\t"
                 "movw %%dx, %%ds\n\t"
                 "xorw %%dx, %%dx\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "=@ccc"(carry), "+a"(ax)
                 : "b"(handle), "c"(4000)
                 : "dx", "memory");
    if (carry || ax != 4000) Exit(2);
    ax = 0x4000;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle), "c"(4), "d"(tail) : "memory");
    if (carry || ax != 4) Exit(2);
    ax = 0x3E00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle) : "memory");
    Exit(carry ? 3 : 0);
}
