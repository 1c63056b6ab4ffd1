#pragma once

// The failure record of a scan. Every production keeps the furthest failure in the state's record;
// the same class is thrown by the recursion guard, by builders and by content handlers, and the
// driver turns it into message lines.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoXMLScannerError
{
public:
    enum : int32_t
    {
        KindNone = 0,
        KindSyntax = 1,
        KindPEReferenceInMarkup = 2, // first text = the reference
        KindTagMismatch = 3,         // first text = end-tag name, second text = start-tag name
        KindRecursionLimit = 4,
        KindStoppedByHandler = 5, // the driver counts it as success
        KindPullSuspended = 6,
    };
    // The position of a record that holds no failure.
    static constexpr uint64_t NoPosition = ~uint64_t(0);
    // Ends every expected-token list.
    static constexpr int32_t TokenListEnd = -1;

    // An empty record: position 0, kind 0, no texts, no list.
    QoXMLScannerError() = default;
    // A null text is taken as empty; the character and the production are 0 and there is no list.
    QoXMLScannerError(const char16_t* sourceUnit, uint64_t line, uint64_t position, uint64_t length,
                      int32_t kind, const char16_t* firstText, const char16_t* secondText);
    QoXMLScannerError(const QoXMLScannerError&) = default;
    QoXMLScannerError& operator=(const QoXMLScannerError&) = default;

    // Back to the empty record of a fresh state (position 0).
    void Clear();
    // No failure recorded at all (position NoPosition): what a failed parameter-entity attempt leaves.
    void ClearToNone();

    // Stores the character at the record's position (0 at or past the end, and for a U+0000 of the
    // text) and, for a length of 0, marks that one character when there is one.
    void SetCharacterFromBuffer(const QoTextFrameBuffer& buffer);

    // Appends at most one main line with its child lines; documentAddress may be null.
    void CreateMessageLines(QoXMLAppOutputMsgLineVector& out, const char16_t* documentAddress) const;
    // The record rendered as one text, with no document address.
    void GetMessageText(QoString& out) const;

    const char16_t* sourceUnit = nullptr;
    uint64_t line = 0;
    uint64_t position = 0;
    char16_t character = 0;
    // The character is a U+0000 stored in the text, not the end of the input.
    bool zeroUnit = false;
    uint64_t length = 0;
    int32_t kind = KindNone;
    QoString firstText;
    QoString secondText;
    int32_t production = 0;
    // Indices into the expected-token table, ended by TokenListEnd; null for none.
    const int32_t* expectedTokens = nullptr;
};
