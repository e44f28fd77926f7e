// TICKS file: appends the BIOS timer tick count (0040:006C, 18.2 ticks a
// second, 32-bit little-endian) to `file`, creating it if need be, so a
// batch file can time the programs it runs inside DOSBox.
#include <stdint.h>

extern "C" {
extern const uint8_t CommandTail[];
[[noreturn]] void AppendTicks();
}

asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movzwl  %sp, %esp
    calll   AppendTicks
)");

[[noreturn]] static void Exit(uint8_t code) {
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
    __builtin_unreachable();
}

void AppendTicks() {
    uint32_t ticks;
    // Both words under CLI: the timer interrupt must not carry between them.
    asm volatile("pushw %%es\n\t"
                 "movw $0x40, %%ax\n\t"
                 "movw %%ax, %%es\n\t"
                 "cli\n\t"
                 "movl %%es:0x6C, %%eax\n\t"
                 "sti\n\t"
                 "popw %%es"
                 : "=a"(ticks));

    char name[80] = "TICKS.BIN";
    uint8_t length = CommandTail[0];
    uint8_t i = 0, n = 0;
    while (i < length && CommandTail[1 + i] == ' ') ++i;
    while (i < length && CommandTail[1 + i] > ' ' && n < sizeof name - 1)
        name[n++] = char(CommandTail[1 + i++]);
    if (n) name[n] = 0;

    // INT 21h AH=3Dh open for writing, else AH=3Ch create; AX=4202h to the
    // end; AH=40h write; AH=3Eh close. Carry on failure.
    bool carry;
    uint16_t handle = 0x3D01;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(handle) : "d"(name) : "memory");
    if (carry) {
        handle = 0x3C00;
        asm volatile("int $0x21" : "=@ccc"(carry), "+a"(handle) : "c"(0), "d"(name) : "memory");
        if (carry) Exit(1);
    }
    uint16_t ax = 0x4202;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle), "c"(0), "d"(0) : "memory");
    if (carry) Exit(2);
    ax = 0x4000;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle), "c"(4), "d"(&ticks) : "memory");
    if (carry || ax != 4) Exit(2);
    ax = 0x3E00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle) : "memory");
    Exit(carry ? 3 : 0);
}
