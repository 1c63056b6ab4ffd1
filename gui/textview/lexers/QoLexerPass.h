#pragma once

// The pass of a one-pass colouriser over a range of the text, shared by the program's lexers: each
// unit in turn goes to the lexer's Step(); a change of style colours the run before the unit; a
// run marked pending ends before the next unit, which takes the lexer's PendingStyle(). A token
// that runs past the range is styled whole.

#include <algorithm>

#include "gui/textview/lexers/QoLexerAccessor.h"

template <class Lexer> class QoLexerPass
{
public:
    // The position where the pass ended.
    long long Run()
    {
        styler.StartStyling(pos);
        for (; pos < end; ++pos)
        {
            if (pending)
            {
                SetState(static_cast<Lexer*>(this)->PendingStyle());
                pending = false;
            }
            static_cast<Lexer*>(this)->Step();
            end = std::max(end, pos + 1);
        }
        if (pos > runStart)
            styler.ColourTo(pos - 1, state);
        styler.Flush();
        return pos;
    }

protected:
    QoLexerPass(QoLexerAccessor& styler, long long start, long long end, int initStyle)
        : styler(styler), pos(start), end(end), state(initStyle), runStart(start)
    {
    }

    char16_t At(long long offset) { return styler.UnitAt(pos + offset); }

    bool Ahead(const char16_t* text)
    {
        for (long long i = 0; text[i] != 0; ++i)
            if (At(i) != text[i])
                return false;
        return true;
    }

    // Colours the run before the current unit with the state it had, and starts a new one.
    void SetState(int newState)
    {
        if (pos > runStart)
            styler.ColourTo(pos - 1, state);
        runStart = pos;
        state = newState;
    }

    void EnsureState(int s)
    {
        if (state != s)
            SetState(s);
    }

    QoLexerAccessor& styler;
    long long pos;
    long long end;
    int state;
    long long runStart;
    bool pending = false;
};
