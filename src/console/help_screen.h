// The two pages of help shown when the program is started without parameters.
#ifndef KLANGSCHAUFEL_CONSOLE_HELP_SCREEN_H
#define KLANGSCHAUFEL_CONSOLE_HELP_SCREEN_H

#include <stdint.h>

// Colour of the heading labels: light green, blinking light red on page 2.
extern uint8_t HeadingColor;

void ShowHelp();

void SetColor(uint8_t color);
void WriteIndented(const char* text);
void WriteHeading(const char* label, const char* text);

#endif
