#pragma once

// What the entity-declaration productions write out inline: parameter-entity references, entity
// values, external identifiers with their literals, the notation clause and the separators between
// the tokens of a declaration. Every step takes the position on the first character it looks at and,
// on success, leaves it one past its last character. A failure has been offered under the caller's
// source unit; the caller restores the position and the scope stack.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerEntitySteps
{
constexpr int32_t PEDecl = 1;
constexpr int32_t EntityDecl = 5;
constexpr int32_t PEDef = 11;
constexpr int32_t Reference = 20;
constexpr int32_t SystemLiteral = 30;
constexpr int32_t CharRef = 42;
constexpr int32_t NDataDecl = 46;
constexpr int32_t EntityDef = 58;
constexpr int32_t GEDecl = 60;
constexpr int32_t PEReference = 61;
constexpr int32_t PubidLiteral = 66;
constexpr int32_t ExternalID = 78;
constexpr int32_t EntityRef = 79;
constexpr int32_t EntityValue = 86;

// What a separator took.
enum class Separator
{
    None,      // nothing: white space was required
    Blank,     // white space only
    Reference, // a parameter-entity reference (with the white space around it)
};

// White space; with references allowed, the S-or-PE separator, which takes a reference only inside
// the external subset. A reference it took is read from the last match and cleared there at once,
// so that it is not taken twice.
Separator TakeSeparator(uint64_t& p, QoXMLScannerState* state, bool references);

// '%' Name ';' from the '%': OnName, record (61, '%', ';'), OnPEReference.
bool PEReferenceAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);

// A quoted entity value from its opening quote, with the references inside it reported; record (86,
// opening quote, closing quote), OnEntityValue.
bool EntityValueAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);

// How an external identifier ended.
enum class ExternalIDEnd
{
    Complete,        // with its system literal and OnExternalID
    LiteralReplaced, // a parameter-entity reference stood for the system literal; no end event
};

// 'SYSTEM' SystemLiteral or 'PUBLIC' PubidLiteral SystemLiteral from the keyword's first letter:
// OnExternalIDStart, the literals' events and OnExternalID. With references, every white space
// between the tokens is a separator and a reference stands for the literal that would follow it.
bool ExternalIDAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, bool references,
                  ExternalIDEnd& end);

// The end of a declaration: '>' directly, or a separator and '>'. On success p is on the '>'. A
// reference there fails with production 0 and no expected tokens.
bool DeclarationEndAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, bool references,
                      int32_t production);

// What follows a general entity's external identifier up to the declaration's '>' (p on it on
// success): '>', or white space and '>' or a notation clause (OnNDataDecl, then OnName for the
// notation under the record (58, lt, name's last character)) and the end. blankTaken: a reference
// that stood for the system literal took the white space after it already.
bool GeneralTailAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, bool references, uint64_t lt,
                   bool blankTaken);

// The character at p is a quote or the first letter of an external identifier.
bool StartsDefinition(QoXMLScannerState* state, uint64_t p);

// Offers a failure under the furthest-failure rule; always false.
bool Fail(QoXMLScannerState* state, uint64_t position, int32_t production, const int32_t* tokens,
          const char16_t* unit, uint64_t line);

// Expected-token lists used by several productions.
extern const int32_t expectBlank[];
extern const int32_t expectName[];
extern const int32_t expectEnd[];
extern const int32_t expectDefinition[];
extern const int32_t expectNameOrPercent[];

// The letters of keyword from the character at p on, each failing under production with that
// letter expected; p ends one past the last letter.
bool MatchKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* keyword, int32_t production,
                  const char16_t* unit);

// The declaration could not be matched after a parameter-entity reference: closes it by skipping to
// the next markup boundary. Returns true when a '>' was found (p on it); the failure is offered
// again at the place where the skip stopped, with failed (or, for a skip that found no '>',
// fallback) as its production.
bool SkipDeclaration(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, int32_t failed,
                     int32_t fallback);

// Where the skip after a declaration made unreadable by a reference starts: at the recorded failure
// when it lies in this declaration, else where the match stopped.
uint64_t SkipStart(const QoXMLScannerState* state, uint64_t entry, uint64_t stopped);

// Runs one declaration form (GEDecl, PEDecl) written out as match: the form's scope, the close at its
// '>' when a reference taken before it made it unreadable, and the form's last match; line names the
// caller's place in offered failures.
bool RunDeclarationForm(uint64_t* position, QoXMLScannerState* state, const int32_t* scope,
                        int32_t production, const char16_t* unit,
                        bool (*match)(uint64_t& p, QoXMLScannerState* state, bool& kindSet), uint64_t line);
} // namespace QoXMLScannerEntitySteps
