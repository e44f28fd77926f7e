// CTRLBRK ticks: stays resident and plays the BIOS's part in a Ctrl-Break
// once, at the first timer tick (18.2 a second) at least `ticks` ticks after
// it was started on which the keyboard buffer is empty: it empties the
// buffer, stores a 0000h key, sets bit 7 of 0040:0071 and raises INT 1Bh.
// (DOSBox never raises INT 1Bh by itself.)
#include <stdint.h>

extern "C" {
extern const uint8_t CommandTail[];
extern uint8_t __bss_end[];
[[noreturn]] void InstallBreak();
void BreakTick();
extern volatile uint16_t TicksLeft;
extern volatile uint8_t Fired;
extern uint16_t OldTick[2];
volatile uint16_t TicksLeft;
volatile uint8_t Fired;
uint16_t OldTick[2];
}

asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movzwl  %sp, %esp
    calll   InstallBreak

    # Interrupt 1Ch, called from the BIOS timer interrupt: any DS, and every
    # register but the ones saved here belongs to whoever was interrupted.
    .section .text.BreakTick,"ax",@progbits
    .globl BreakTick
BreakTick:
    cmpb    $0, %cs:Fired
    jne     .Lchain
    cmpw    $0, %cs:TicksLeft
    je      .Ldue
    decw    %cs:TicksLeft
    jmp     .Lchain
.Ldue:
    pushw   %ds
    pushw   %ax
    pushw   %bx
    movw    $0x40, %ax
    movw    %ax, %ds
    movw    0x1A, %ax           # head
    cmpw    0x1C, %ax           # tail: equal when the buffer is empty
    jne     .Lwait
    movb    $1, %cs:Fired
    movw    0x80, %bx           # buffer start
    movw    %bx, 0x1A
    movw    $0, (%bx)
    addw    $2, %bx
    movw    %bx, 0x1C
    orb     $0x80, 0x71
    int     $0x1B
.Lwait:
    popw    %bx
    popw    %ax
    popw    %ds
.Lchain:
    ljmpw   *%cs:OldTick
)");

void InstallBreak() {
    uint8_t length = CommandTail[0];
    uint16_t ticks = 0;
    for (uint8_t i = 0; i < length; ++i) {
        uint8_t c = CommandTail[1 + i];
        if (c >= '0' && c <= '9') ticks = uint16_t(ticks * 10 + (c - '0'));
    }
    TicksLeft = ticks;
    Fired = 0;
    // INT 21h AH=35h: old vector in ES:BX; AH=25h: new one from DS:DX.
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%bx, OldTick\n\t"
                 "movw %%es, OldTick+2\n\t"
                 "popw %%es"
                 :
                 : "a"(uint16_t(0x351C))
                 : "bx", "memory");
    asm volatile("int $0x21" : : "a"(uint16_t(0x251C)), "d"(BreakTick));
    // INT 21h AH=31h: stay resident with DX paragraphs from the PSP on.
    uint16_t paragraphs = uint16_t((uintptr_t(__bss_end) + 15) >> 4);
    asm volatile("int $0x21" : : "a"(uint16_t(0x3100)), "d"(paragraphs));
    __builtin_unreachable();
}
