#pragma once

// Encoding detection from the first bytes of a document: byte-order marks, the shapes of "<" and
// "<?", and a count of zero bytes.

#include <cstdint>

#include "io/resolver/QoIOEncodingSpec.h"

// Fills spec (name left empty) from the first length bytes; detectFlags are those of
// QoIODecoderOptions. Fewer than four bytes leave it undetermined.
void DetectEncoding(const uint8_t* bytes, uint64_t length, QoIOEncodingSpec& spec, uint64_t detectFlags);
// The encoding name that a detected family stands for, or null (binary, undetermined).
const char16_t* GetEncodingFamilyName(const QoIOEncodingSpec& spec);
// Whether a declared or configured name can decode what detection saw.
bool IsCompatibleEncoding(const char16_t* name, const QoIOEncodingSpec& detected);
