#pragma once

// The lexers' buffered view of their target: units and styles are read in blocks, styles are
// written in runs and handed over in blocks (the lexer flushes at its end), so that a lexer may look at
// single units without a call to the target for each.

#include <cstdint>
#include <vector>

#include "gui/textview/lexers/QoLexerTarget.h"

class QoLexerAccessor
{
public:
    static constexpr long long BufferSize = 4000;

    explicit QoLexerAccessor(QoLexerTarget& target);
    QoLexerAccessor(const QoLexerAccessor&) = delete;
    QoLexerAccessor& operator=(const QoLexerAccessor&) = delete;

    QoLexerTarget& Target() { return target; }
    long long Length() const { return length; }

    // The unit at the position; 0 outside the text.
    char16_t UnitAt(long long position)
    {
        if (position < unitStart || position >= unitEnd)
            FillUnits(position);
        return position >= unitStart && position < unitEnd ? units[static_cast<size_t>(position - unitStart)]
                                                           : u'\0';
    }
    // The stored style at the position (pending styles are flushed first); 0 outside the text.
    int StyleAt(long long position)
    {
        // The block read last holds it, and nothing written waits: a fold asks for every unit.
        if (pending.empty() && position >= styleStart && position < styleEnd)
            return styles[static_cast<size_t>(position - styleStart)] & StyleMask;
        return ReadStyleAt(position);
    }

    // Styles are written from here on, in order.
    void StartStyling(long long position);
    // Gives the units from the styling position up to last (inclusive) the style.
    void ColourTo(long long last, int style);
    void Flush();

private:
    static constexpr int StyleMask = 31;

    void FillUnits(long long position);
    int ReadStyleAt(long long position);

    QoLexerTarget& target;
    long long length;
    std::vector<char16_t> units;
    long long unitStart = 0, unitEnd = 0;
    std::vector<unsigned char> styles;
    long long styleStart = 0, styleEnd = 0;
    std::vector<unsigned char> pending;
    long long pendingStart = 0;
};
