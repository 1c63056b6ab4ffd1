/*
 * Prepares the state for a run and decodes surrogate pairs. Init frees the scope array, then
 * shares Restart, which resets the remaining fields, so the two differ only in that array.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

void QoXMLScannerState::Init(const QoTextFrameBuffer& input, QoXMLScannerXMLBuilder* newBuilder)
{
    scopes.Reset();
    Restart(input, newBuilder);
}

void QoXMLScannerState::Restart(const QoTextFrameBuffer& input, QoXMLScannerXMLBuilder* newBuilder)
{
    declarationState = 0;
    declarationKind = DeclNone;
    if (buffer.GetPointer() != input.GetPointer())
        buffer = input;
    origin = 0;
    mark = 0;
    failure.Clear();
    literalStart = 0;
    scopes.Clear();
    lastMatch = QoXMLScannerMatch();
    pendingText = QoXMLScannerMatch();
    for (QoXMLScannerMatch& kept : keptMatches)
        kept = QoXMLScannerMatch();
    builder = newBuilder;
    declarationScopeDepth = 0;
    parameterEntityDepth = 0;
    suppressionDepth = 0;
    ignoreDepth = 0;
    recursionDepth = 0;
    // Assigned, not merged: FlagNameTables is cleared too, so it has to be set after this call.
    flags = FlagWhitespaceOnly;
    if (builder != nullptr)
        flags |= FlagEvents;
}

uint32_t QoXMLScannerState::CodePointAt(uint64_t position, int* units)
{
    const char16_t first = CharAt(position);
    *units = 1;
    if (first >= 0xD800 && first <= 0xDBFF)
    {
        // At the end of input this reads 0, so a trailing high surrogate stays one unit.
        const char16_t second = CharAt(position + 1);
        if (second >= 0xDC00 && second <= 0xDFFF)
        {
            *units = 2;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            return 0x10000u + ((uint32_t(first) - 0xD800u) << 10) + (uint32_t(second) - 0xDC00u);
        }
    }
    return first;
}
