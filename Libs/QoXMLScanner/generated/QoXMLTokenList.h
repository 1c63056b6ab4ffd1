#pragma once

// Splitting a text into quoted strings, references, white-space runs and plain runs, and the tests
// that tell whether a whole text is a reference. The character classes come from a
// QoXMLCharsAndTokens table. The list does not own its text.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoWideStringKey.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"

class QoXMLTokenList;

class QoXMLTokenIterator
{
public:
    QoXMLTokenIterator() = default;
    // At the end, or on the list's first token.
    QoXMLTokenIterator(QoXMLTokenList* list, bool atEnd);

    // Moves to the next token.
    void Next();

    bool operator==(const QoXMLTokenIterator& other) const
    {
        return list == other.list && position == other.position && advance == other.advance;
    }
    bool operator!=(const QoXMLTokenIterator& other) const { return !(*this == other); }

    const char16_t* position = nullptr;
    uint64_t advance = 0;
    QoWideStringKey token;
    uint64_t tokenLength = 0;
    QoXMLTokenList* list = nullptr;
};

class QoXMLTokenList
{
public:
    // Room for nine delimiters and the terminator.
    static constexpr int MaxDelimiters = 9;

    // length -1: the text ends at its zero unit. The delimiters become '%', '&', ';', the two quotes
    // and the table's white-space characters.
    QoXMLTokenList(const QoXMLCharsAndTokens* charTable, const char16_t* source, int64_t sourceLength,
                   int32_t skipWhitespaceTokens, int32_t callerOption);
    QoXMLTokenList(const QoXMLTokenList&) = delete;
    QoXMLTokenList& operator=(const QoXMLTokenList&) = delete;

    // A null text, an empty text and a length of 0 all give the empty list.
    void SetText(const char16_t* source, int64_t sourceLength);
    bool IsDelimiter(char16_t ch) const;

    const QoXMLCharsAndTokens* table;
    const char16_t* text = nullptr;
    uint64_t length = 0;
    // Only the low byte is tested.
    int32_t skipWhitespace;
    // Kept for the caller; the list never reads it.
    int32_t option;
    QoXMLTokenIterator end;
    char16_t delimiters[MaxDelimiters + 1] = {};
};

// Replaces the delimiter set with the given characters (at most nine are kept; null: none).
void StoreShortName(QoXMLTokenList* list, const char16_t* chars);
// "%&;": with these alone only references split a text.
const char16_t* GetReferenceDelimiters();

// Whole-text tests over a table; length -1 means up to the zero unit.
// "%" Name ";"
bool QoXMLCharsAndTokens_IsPEReference(const QoXMLCharsAndTokens* table, const char16_t* text,
                                       int64_t length);
// "&" Name ";"
bool QoXMLCharsAndTokens_IsEntityReference(const QoXMLCharsAndTokens* table, const char16_t* text,
                                           int64_t length);
// "&#" decimal digits ";" or "&#x" hexadecimal digits ";" (ASCII digits; no table needed).
bool QoXMLCharsAndTokens_IsCharReference(const char16_t* text, int64_t length);
// The text without leading and trailing white space, as a key into the text.
void QoXMLCharsAndTokens_Trim(const QoXMLCharsAndTokens* table, QoWideStringKey& result, const char16_t* text,
                              int64_t length);
