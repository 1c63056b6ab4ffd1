/*
 * Moves units and styles between a lexer and its target in blocks of up to 4000, keeping one
 * window of each for reading and one queue of styles to write. Styling runs forward: StartStyling
 * sets the place, ColourTo fills the queue from there, and the lexer has to call Flush at its end
 * or the last styles stay unwritten.
 */
#include "gui/textview/lexers/QoLexerAccessor.h"

#include <algorithm>

namespace
{
// Lexers look back a little (the unit before a ">") as well as ahead.
constexpr long long LookBehind = 64;
} // namespace

QoLexerAccessor::QoLexerAccessor(QoLexerTarget& target) : target(target), length(target.GetLength())
{
    units.resize(static_cast<size_t>(BufferSize));
    styles.resize(static_cast<size_t>(BufferSize));
    pending.reserve(static_cast<size_t>(BufferSize));
}

void QoLexerAccessor::FillUnits(long long position)
{
    if (position < 0 || position >= length)
        return;
    unitStart = std::max<long long>(0, position - LookBehind);
    unitEnd = std::min(length, unitStart + BufferSize);
    target.GetUnits(unitStart, unitEnd - unitStart, units.data());
}

int QoLexerAccessor::ReadStyleAt(long long position)
{
    if (position < 0 || position >= length)
        return 0;
    // Queued styles go out first, or the block read below could miss them.
    if (!pending.empty())
        Flush();
    if (position < styleStart || position >= styleEnd)
    {
        styleStart = std::max<long long>(0, position - LookBehind);
        styleEnd = std::min(length, styleStart + BufferSize);
        target.GetStyles(styleStart, styleEnd - styleStart, styles.data());
    }
    return styles[static_cast<size_t>(position - styleStart)] & StyleMask;
}

void QoLexerAccessor::StartStyling(long long position)
{
    // The queue belongs to the old start, so it is written before the start moves.
    Flush();
    pendingStart = position;
}

void QoLexerAccessor::ColourTo(long long last, int style)
{
    last = std::min(last, length - 1);
    const unsigned char s = static_cast<unsigned char>(style & StyleMask);
    // Goes on from the last unit queued; a last before that adds nothing.
    while (pendingStart + static_cast<long long>(pending.size()) <= last)
    {
        pending.push_back(s);
        if (static_cast<long long>(pending.size()) >= BufferSize)
            Flush();
    }
}

void QoLexerAccessor::Flush()
{
    if (pending.empty())
        return;
    target.SetStyles(pendingStart, static_cast<long long>(pending.size()), pending.data());
    // Styles read back must see what was just written.
    const long long from = pendingStart, to = pendingStart + static_cast<long long>(pending.size());
    if (from < styleEnd && to > styleStart)
        styleStart = styleEnd = 0;
    pendingStart = to;
    pending.clear();
}
