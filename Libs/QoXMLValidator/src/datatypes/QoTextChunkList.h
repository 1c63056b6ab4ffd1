#pragma once

// Pieces of text that become one string symbol with a single allocation. A piece of two or more
// characters points at the caller's characters, which must outlive the list; shorter pieces keep
// their character in the piece itself.

#include <cstdint>
#include <list>

#include "Libs/qocore/QoSymbol.h"

class QoTextChunk
{
public:
    // A length of -1 counts up to the terminator; a null text is an empty piece.
    QoTextChunk(const char16_t* text, long long length = -1);
    QoTextChunk(const QoTextChunk& other);
    QoTextChunk& operator=(const QoTextChunk& other);

    const char16_t* Chars() const { return length < 2 ? inlineChars : chars; }
    uint64_t Length() const { return length; }

private:
    void Store(const char16_t* text);

    const char16_t* chars = nullptr;
    char16_t inlineChars[2] = {0, 0};
    uint64_t length = 0;
};

using QoTextChunkList = std::list<QoTextChunk>;

// Joins the pieces [first, end) into out; out is the empty symbol when they hold no character.
QoSymbol& ConcatenateTextChunks(QoSymbol& out, QoTextChunkList::const_iterator first,
                                QoTextChunkList::const_iterator end);
