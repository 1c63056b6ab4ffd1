#pragma once

// The inputs that the fuzzers throw at the scanner: each target takes raw bytes, reads them as the
// program would read a file's text and must neither crash nor leak, whatever the bytes are. The same
// functions replay the kept findings in the test suite.

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes as text: well-formed UTF-8 sequences decode, including encoded surrogates (so that lone
// surrogates reach the scanner); any other byte becomes the character of its value.
std::u16string QoFuzzDecodeInput(const uint8_t* data, size_t size);

// A document into a data tree.
int QoFuzzXMLDocument(const uint8_t* data, size_t size);
// An external DTD subset into a DTD document, parameter-entity references allowed.
int QoFuzzDTD(const uint8_t* data, size_t size);
// A JSON text into a data tree; the last byte's low bit chooses whether names and texts are converted.
int QoFuzzJSON(const uint8_t* data, size_t size);

// An identity-constraint path: the first byte's low bit chooses selector or field, the rest is the
// expression, compiled against a scope that declares two prefixes and matched from the root of a
// small document against each of its elements.
int QoFuzzXPath(const uint8_t* data, size_t size);

// A content model and names to step through it: the text up to the first line break is the model of
// <!ELEMENT r ...>, the rest the names of the children, separated by white space. The table and the
// stepping by position sets that replaces it past its limits must agree on every step.
int QoFuzzContentModel(const uint8_t* data, size_t size);

// A pattern of a schema's pattern facet, up to the first zero byte, and the text after it, matched
// with the usual state table and with one small enough to turn over (the verdicts must agree); a
// shortest text the pattern accepts must match it.
int QoFuzzPattern(const uint8_t* data, size_t size);

// The targets by name, for the corpus replay.
struct QoFuzzTarget
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};
extern const QoFuzzTarget qoFuzzTargets[];
extern const size_t qoFuzzTargetCount;
