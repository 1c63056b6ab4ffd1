/*
 * Colours a window of XML in one pass from left to right, giving a style number to the UTF-16
 * units. Run fills in the default and calls Step until the text is used up; Step tries the block
 * constructs first, in a fixed order, and leaves tags and content to TagDelimiter,
 * StartTagCharacter and Recover. They share the cursor i, a state s that mostly equals the style
 * last written, and a context c that outlives single units. Flags for the open tag and the open
 * quote complete the state.
 */
#include "gui/textview/QoTextViewColouring.h"

#include <algorithm>
#include <string_view>

namespace
{
// Both pointers stay the caller's: styles needs room for as many units as the text has. An object
// is good for one pass, because Run resets the cursor but not the rest of the state.
class ColouringPass
{
public:
    ColouringPass(const char16_t* text, size_t length, uint8_t* styles) : text(text, length), styles(styles)
    {
    }

    void Run()
    {
        // The default has to be in place first, as one branch of Step moves on without writing a
        // style.
        std::fill_n(styles, text.size(), uint8_t(5));
        i = 0;
        // The loop ends because every path through Step moves i by at least one unit.
        while (i < text.size())
            Step();
    }

private:
    // Near the end of the text substr returns fewer units, so a marker that doesn't fit compares
    // unequal. A caller can therefore Mark the marker's full length without a bounds check.
    bool At(std::u16string_view marker) const { return text.substr(i, marker.size()) == marker; }
    // Styles the next k units and moves past them.
    void Mark(size_t k, uint8_t style)
    {
        std::fill_n(styles + i, k, style);
        i += k;
    }
    void ClearTagFlags() { inStartTag = afterStartTag = inEndTag = nameSeen = false; }
    static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

    void Step()
    {
        const char16_t x = text[i];
        // A closing marker keeps its own state, and the return to 5 waits for the next step. The
        // tag and quote flags aren't touched here, so a tag interrupted by a block can go on where
        // it stopped.
        if (reset)
        {
            s = 5;
            reset = false;
        }
        else if (s == 13)
        {
            if (At(u"?>"))
            {
                Mark(2, 13);
                reset = true;
            }
            else
                Mark(1, 13);
            return;
        }
        // Both s and c are tested because right after the opening marker of a comment or CDATA
        // section s is still 9 or 12, and only c says 10 or 11.
        if (At(u"<?") && s != 10 && s != 11 && s != 14 && s != 15 && c != 10 && c != 11)
        {
            Mark(2, 13);
            s = 13;
            return;
        }
        if (s == 10 || c == 10)
        {
            if (At(u"-->"))
            {
                Mark(3, 9);
                reset = true;
                s = 9;
                c = 5;
            }
            else
            {
                Mark(1, 10);
                s = 10;
            }
            return;
        }
        // The bound makes sure that the four units painted here exist.
        if (i + 3 < text.size() && At(u"<!-") && s != 11 && s != 14 && s != 15 && c != 11)
        {
            Mark(4, 9);
            s = 9;
            c = 10;
            return;
        }
        if (s == 15)
        {
            if (At(u"%>"))
            {
                Mark(2, 15);
                reset = true;
            }
            else
                Mark(1, 15);
            return;
        }
        // A script block may open inside an attribute value. It leaves c at 4 and the quote flag
        // set, so in b="<%x%>" the last quote still closes the value.
        if (At(u"<%") && s != 11 && s != 14 && c != 11)
        {
            Mark(2, 15);
            s = 15;
            return;
        }
        // 11 is only a state: the section's text is painted 12, like its markers.
        if (s == 11 || c == 11)
        {
            if (At(u"]]>"))
            {
                Mark(3, 12);
                reset = true;
                s = 12;
                c = 5;
            }
            else
            {
                Mark(1, 12);
                s = 11;
            }
            return;
        }
        // Comes before the plain "<!" test, which would match the same units. Inside a declaration
        // it opens nothing.
        if (At(u"<![CDATA["))
        {
            if (s == 14)
                Mark(1, 14);
            else
            {
                Mark(9, 12);
                s = 12;
                c = 11;
            }
            return;
        }
        // A ">" ends the declaration only with both quote flags off, so the quoted one in <!ENTITY
        // a ">"> is passed over.
        if (s == 14)
        {
            if (x == u'"')
                inDoubleQuote = !inDoubleQuote;
            else if (x == u'\'')
                inSingleQuote = !inSingleQuote;
            else if (x == u'>' && !inDoubleQuote && !inSingleQuote)
                reset = true;
            Mark(1, 14);
            return;
        }
        if (At(u"<!") && (s == 5 || s == 0))
        {
            Mark(2, 14);
            s = 14;
            return;
        }
        // The ">" of an inner declaration has already ended state 14, so the close of an internal
        // subset is met in state 5. In <!DOCTYPE a [<!ELEMENT b ANY>]> the ">" after ANY does
        // that, and the last two units are painted 14 here.
        if (s == 5 && (At(u"]>") || At(u"]]>")))
        {
            Mark(At(u"]>") ? 2 : 3, 14);
            reset = true;
            s = 14;
            return;
        }
        // Inside quotes "<" and ">" belong to the value and must not open or close a tag.
        if (x != u']' && !inDoubleQuote && !inSingleQuote && TagDelimiter(x))
            return;
        if (inStartTag && StartTagCharacter(x))
            return;
        if (afterStartTag && c == 5)
        {
            Mark(1, 5);
            s = 5;
            return;
        }
        if (inEndTag && c == 2)
        {
            Mark(1, 2);
            s = 2;
            return;
        }
        // A space after the "/" in <a/ > comes here: c is 6, which StartTagCharacter doesn't
        // handle.
        if (inStartTag || afterStartTag || inEndTag)
        {
            ++i; // keeps style 5
            return;
        }
        Recover();
    }

    // "<" and ">" outside quotes; false when the character is for the later steps.
    bool TagDelimiter(char16_t x)
    {
        if (x == u'<')
        {
            // The unit after "<" decides the kind of tag. </a> is painted 7, 2, 2, 7, the slash
            // going with the name.
            const bool end = i + 1 < text.size() && text[i + 1] == u'/';
            ClearTagFlags();
            if (end)
            {
                Mark(1, 7);
                s = 7;
                c = 2;
                inEndTag = true;
            }
            else
            {
                Mark(1, 6);
                s = 6;
                c = 1;
                inStartTag = true;
            }
            return true;
        }
        if (x != u'>')
            return false;
        if (inStartTag)
        {
            // An empty element has no content, so afterStartTag stays off and text behind it
            // enters through Recover.
            const bool empty = i > 0 && text[i - 1] == u'/';
            Mark(1, 6);
            s = 6;
            c = 5;
            inStartTag = inEndTag = nameSeen = false;
            afterStartTag = !empty;
            return true;
        }
        if (afterStartTag)
        {
            Mark(1, 6);
            s = 6;
            c = 5;
            return true;
        }
        if (inEndTag)
        {
            Mark(1, 7);
            s = 7;
            c = 5;
            ClearTagFlags();
            return true;
        }
        return false;
    }

    // A character inside a start tag, by the context; false for a context of the later steps.
    bool StartTagCharacter(char16_t x)
    {
        // c moves from the name (1) to attribute names (3), the equals sign and quotes (8) and the
        // value (4). <a b="1"> is painted 6, 1, 3, 3, 8, 8, 4, 8, 6.
        switch (c)
        {
        case 1:
            if (x == u'/')
            {
                Mark(1, 6);
                s = c = 6;
            }
            else if (IsBlank(x) && nameSeen)
            {
                Mark(1, 3);
                s = c = 3;
            }
            else
            {
                Mark(1, 1);
                s = 1;
                // Leading blanks don't count as a name, so only a blank behind it starts the
                // attributes.
                if (!IsBlank(x))
                    nameSeen = true;
            }
            return true;
        case 3:
            if (x == u'/')
            {
                Mark(1, 6);
                s = c = 6;
            }
            else if (x == u'=')
            {
                Mark(1, 8);
                s = c = 8;
            }
            else
            {
                Mark(1, 3);
                s = 3;
            }
            return true;
        case 8:
            if (x == u' ' || x == u'\t')
                Mark(1, 8);
            else if (x == u'"' && !inSingleQuote)
            {
                Mark(1, 8);
                s = 8;
                c = 4;
                inDoubleQuote = true;
            }
            else if (x == u'\'' && !inDoubleQuote)
            {
                Mark(1, 8);
                s = 8;
                c = 4;
                inSingleQuote = true;
            }
            else
            {
                Mark(1, 3);
                s = c = 3;
            }
            return true;
        case 4:
            // Only the kind of quote that opened the value closes it; the other kind is value
            // text.
            if ((x == u'"' && inDoubleQuote) || (x == u'\'' && inSingleQuote))
            {
                Mark(1, 8);
                s = 8;
                c = 3;
                inDoubleQuote = inSingleQuote = false;
            }
            else
            {
                Mark(1, 4);
                s = c = 4;
            }
            return true;
        default:
            return false;
        }
    }

    // No tag flag: a window that began inside a tag, or the text after a script block or markup.
    void Recover()
    {
        // Each branch sets a tag flag, so the units that follow take the regular steps and don't
        // come straight back here.
        if (s == 3)
        {
            Mark(1, 3);
            c = 3;
            ClearTagFlags();
            inStartTag = nameSeen = true;
        }
        else if (s == 5)
        {
            Mark(1, 5);
            c = 5;
            afterStartTag = true;
            inStartTag = nameSeen = false;
        }
        else if (s == 4)
        {
            Mark(1, 4);
            c = 4;
            inStartTag = nameSeen = true;
            afterStartTag = inEndTag = false;
        }
        else
        {
            Mark(1, 5);
            s = c = 5;
            ClearTagFlags();
            afterStartTag = true;
        }
    }

    std::u16string_view text;
    uint8_t* styles;
    size_t i = 0;
    int s = 5;
    int c = 5;
    bool reset = false;
    bool inStartTag = false, afterStartTag = false, inEndTag = false, nameSeen = false;
    bool inDoubleQuote = false, inSingleQuote = false;
};
} // namespace

void ColourXMLTextWindow(const char16_t* text, size_t length, uint8_t* styles)
{
    ColouringPass(text, length, styles).Run();
}
