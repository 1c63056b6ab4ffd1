#pragma once

class CDC;

// Whether lines of printable ASCII in the DC's selected font are measured as the sums of their words'
// and blanks' widths on the DC's surface: true only for a font that acts on nothing across a blank.
bool QoMeasuresLinesByWords(CDC& dc);
