#pragma once

// The state of one run of a start production: the input, the furthest failure, the open scopes, the
// last match that builders read, the builder and the counters of the declaration productions. Every
// production and every builder operation receives it by pointer.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerScope.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStack.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"

class QoXMLScannerXMLBuilder;

// A complete match: which production, its first and last position (both inclusive).
struct QoXMLScannerMatch
{
    int32_t production = 0;
    uint64_t start = 0;
    uint64_t end = 0;
};

class QoXMLScannerState
{
public:
    // Values of the declaration kind.
    enum : int32_t
    {
        DeclNone = 0,
        DeclElement = 1,
        DeclEntity = 2, // general or parameter not known yet
        DeclGeneralEntity = 3,
        DeclParameterEntity = 4,
        DeclAttlist = 5,
        DeclNotation = 6,
    };
    // Bits of flags.
    enum : uint8_t
    {
        FlagAttDefCreated = 0x01, // data-tree builder: an attribute definition has been created
        FlagNotationOpen = 0x02,  // data-tree builder: the names that follow are NOTATION values
        FlagPETrying = 0x04,      // a parameter-entity reference is being tried between tokens
        FlagPEConsumed = 0x08,    // a parameter-entity reference was consumed between tokens
        FlagResynchronised = 0x10,
        FlagEvents = 0x20,         // builder calls are made only while it is set
        FlagWhitespaceOnly = 0x40, // the current character-data run is white space so far
        FlagNameTables = 0x80,     // fourth-edition name tables; clear: the relaxed set
    };
    // Element nesting that the element and content productions accept.
    static constexpr uint32_t RecursionLimit = 1500;

    QoXMLScannerState() = default;
    QoXMLScannerState(const QoXMLScannerState&) = delete;
    QoXMLScannerState& operator=(const QoXMLScannerState&) = delete;
    ~QoXMLScannerState() = default;

    // Takes a reference to the buffer and starts a run from scratch: counters and positions 0, an
    // empty failure record and scope stack, the builder stored, flags white-space-only and, with a
    // builder, events.
    void Init(const QoTextFrameBuffer& input, QoXMLScannerXMLBuilder* newBuilder);
    // Init for a run that follows another at once (a pull step): the scope stack keeps its array.
    void Restart(const QoTextFrameBuffer& input, QoXMLScannerXMLBuilder* newBuilder);

    // Opens a scope unless the top one already holds the same list (same pointer or equal contents).
    // Inline: every production call opens and closes one.
    void PushExpectedTokens(uint64_t position, const int32_t* productions)
    {
        // Loops and repeated alternatives push the same list again and again; one scope stands for all.
        if (!scopes.IsEmpty() && SameProductionList(scopes.Top().productions, productions))
            return;
        scopes.Push(QoXMLScannerScope{position, productions});
    }
    // Removes the top scope when its list names production n.
    void PopExpectedTokens(int32_t n)
    {
        if (!scopes.IsEmpty() && scopes.Top().Lists(n))
            scopes.Pop();
    }
    // What PushExpectedTokens and then PopExpectedTokens leave when nothing between reads the
    // scopes: the top scope goes only when it already held the same list.
    void PushPopExpectedTokens(const int32_t* productions)
    {
        if (!scopes.IsEmpty() && SameProductionList(scopes.Top().productions, productions))
            scopes.Pop();
    }
    // Takes back one level of the recursion depth (an element or content production left).
    void LeaveProduction() { --recursionDepth; }

    // The character at a position; 0 at the end of the input or without a buffer.
    char16_t CharAt(uint64_t position)
    {
        QoFrameBufferImpl<char16_t>* b = buffer.GetPointer();
        if (b == nullptr)
            return 0;
        if (position - b->windowStart < b->windowEnd - b->windowStart)
            return b->window[position - b->windowStart];
        return b->CharAt(position);
    }
    // The code point at a position: a high surrogate followed by a low one is one code point of two
    // units; any other unit, a lone surrogate included, stands for itself. units receives 1 or 2.
    uint32_t CodePointAt(uint64_t position, int* units);

    // The furthest-failure rule: the record takes the offer when it holds no position yet or its
    // position is not beyond the offered one.
    // Inline: most productions offer on success too.
    void OfferFailure(uint64_t position, int32_t production, const int32_t* tokens, const char16_t* unit,
                      uint64_t sourceLine)
    {
        // A record of no position (all ones) is beyond everything by value, so it is tested first.
        if (failure.position != QoXMLScannerError::NoPosition && failure.position > position)
            return;
        SetFailure(position, production, tokens, unit, sourceLine);
    }
    // A failure written without the comparison (the token-level productions).
    void SetFailure(uint64_t position, int32_t production, const int32_t* tokens, const char16_t* unit,
                    uint64_t sourceLine)
    {
        failure.kind = QoXMLScannerError::KindSyntax;
        failure.production = production;
        failure.position = position;
        failure.expectedTokens = tokens;
        failure.sourceUnit = unit;
        failure.line = sourceLine;
        failure.character = 0;
        failure.length = 0;
    }
    void SetLastMatch(int32_t production, uint64_t start, uint64_t end)
    {
        lastMatch.production = production;
        lastMatch.start = start;
        lastMatch.end = end;
    }
    // The position of the top scope; only with a scope open.
    uint64_t TopScopePosition() const { return scopes.Top().position; }
    bool EventsOn() const { return (flags & FlagEvents) != 0; }
    bool HasFlag(uint8_t flag) const { return (flags & flag) != 0; }
    void SetFlag(uint8_t flag) { flags = static_cast<uint8_t>(flags | flag); }
    void ClearFlag(uint8_t flag) { flags = static_cast<uint8_t>(flags & ~flag); }

    int32_t declarationState = 0;
    int32_t declarationKind = DeclNone;
    QoTextFrameBuffer buffer;
    uint64_t origin = 0;
    uint64_t mark = 0;
    QoXMLScannerError failure;
    uint64_t literalStart = 0;
    QoXMLScannerStack<QoXMLScannerScope> scopes;
    QoXMLScannerMatch lastMatch;
    QoXMLScannerMatch pendingText;
    // Matches the data-tree builder keeps while a declaration is open.
    QoXMLScannerMatch keptMatches[3];
    QoXMLScannerXMLBuilder* builder = nullptr;
    uint64_t declarationScopeDepth = 0;
    int32_t parameterEntityDepth = 0;
    int32_t suppressionDepth = 0;
    int32_t ignoreDepth = 0;
    uint32_t recursionDepth = 0;
    uint8_t flags = FlagWhitespaceOnly;

private:
    static bool SameProductionList(const int32_t* a, const int32_t* b)
    {
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr)
            return false;
        for (; *a == *b; ++a, ++b)
            if (*a == 0)
                return true;
        return false;
    }
};
