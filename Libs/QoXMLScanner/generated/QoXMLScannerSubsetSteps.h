#pragma once

// What the productions of external DTD subsets share: one item of an external subset (a declaration
// separator, a markup declaration, comment or processing instruction, or a conditional section) and the
// conditional sections themselves after their "<![". Each step takes the position on the first
// character it looks at and leaves it on its own last character. A failure has been offered under the
// caller's source unit; the caller restores the position and the scope stack.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerSubsetSteps
{
constexpr int32_t MarkupDecl = 19;
constexpr int32_t DeclSep = 23;
constexpr int32_t IncludeSect = 40;
constexpr int32_t ExtSubsetDecl = 41;
constexpr int32_t ExtSubset = 57;
constexpr int32_t PEReference = 61;
constexpr int32_t IgnoreSectContents = 70;
constexpr int32_t ConditionalSect = 73;
constexpr int32_t IgnoreSect = 80;

// The scopes an item opens at its first character: while its kind is not known yet, for markup, and
// for white space. The loops of the external subset, its declarations and an include section's
// content each name them in their own way.
struct ItemScopes
{
    const int32_t* start;
    const int32_t* markup;
    const int32_t* blank;
};

enum class ItemEnd
{
    Complete, // p on the item's last character, its last match set and its scope closed
    NoItem,   // the character starts no item; nothing offered
    Failed,   // the item broke off; its failure has been offered
};

// One item at p. The item's scope is opened here; the caller cuts the stack back afterwards.
ItemEnd SubsetItem(uint64_t& p, QoXMLScannerState* state, const ItemScopes& scopes, const char16_t* unit);

// Reads one item at p (its first character) for RunSubset; first is true for the run's first item.
using SubsetItemReader = ItemEnd (*)(uint64_t& p, QoXMLScannerState* state, bool first);

// The run that the external subset and its declarations share: raises the external-subset depth,
// opens the production's scope and reads items with read while they complete; then the position on
// the last character of the last complete item (one before the start when none), the last match
// (production, start, that character), the scope stack and the depth as they were. Always true.
bool RunSubset(uint64_t* position, QoXMLScannerState* state, const int32_t* scope, int32_t production,
               SubsetItemReader read);

// "<![" from p (on the '<'), each character failing under production, expecting "<![", "!" and "[";
// p ends on the '['.
bool SectionOpening(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit);

// Which sections the keyword step accepts.
enum class SectionForm
{
    Conditional, // INCLUDE, IGNORE or a reference
    Ignored,     // IGNORE or a reference
};

// A conditional section from its '[' (p on it; lt is the '<' of "<!["), up to its final '>'. The
// last match then spans the section as 80 or 40 and its end event has been reported.
bool SectionAfterBracket(uint64_t& p, QoXMLScannerState* state, uint64_t lt, SectionForm form,
                         const char16_t* unit);

// The keyword of an include section is matched (p on its 'E'): '[', the content and "]]>". The
// content of every nested section is one more level of the shared recursion depth.
bool IncludeAfterKeyword(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit);

// The ten tokens that may start an item of an external subset: "%", "<", "<!--", "<!ATTLIST",
// "<!ELEMENT", "<!ENTITY", "<!NOTATION", "<![", "<?", S.
extern const int32_t expectItem[];
} // namespace QoXMLScannerSubsetSteps
