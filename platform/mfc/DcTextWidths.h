#pragma once

class CDC;

// Whether lines of printable ASCII in the DC's selected font are measured as the sums of their words'
// and blanks' widths on the DC's surface: true only for a font that acts on nothing across a blank.
bool QoMeasuresLinesByWords(CDC& dc);

// Whether a line of printable ASCII drawn now on the DC in its selected font would be put together
// from its words' and blanks' kept glyphs instead of being laid out: true only for such a font on an
// image surface drawn at the scale of its pixels.
bool QoDrawsLinesByWords(CDC& dc);
