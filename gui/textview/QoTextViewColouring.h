#pragma once

// The fixed XML colouring that a text view can run over each piece of a text while it loads it:
// one style per UTF-16 unit, with the style numbers of the XML configuration. Each piece starts
// from a fresh state and sees nothing outside itself.

#include <cstddef>
#include <cstdint>

void ColourXMLTextWindow(const char16_t* text, size_t length, uint8_t* styles);
