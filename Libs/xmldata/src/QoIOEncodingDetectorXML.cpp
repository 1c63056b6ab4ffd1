/*
 * Walks the text once, one character per step, and collects the name and value of one
 * pseudo-attribute at a time until it meets the encoding, a reason to stop or the end of the text.
 * The caller's name is written only on success. The positions go to the base class's fields, where
 * its getters read them after Detect.
 */
#include "Libs/xmldata/src/QoIOEncodingDetectorXML.h"

namespace
{
bool IsDeclarationSpace(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r';
}

// The two After states exist so that white space may stand on either side of the equals sign.
enum class State
{
    BetweenAttributes,
    Name,
    AfterName,
    AfterEquals,
    Value,
};
} // namespace

bool QoIOEncodingDetectorXML::Detect(const QoTextFrameBuffer& buffer, QoString& name)
{
    if (!buffer)
        return false;
    static constexpr char16_t Start[] = u"<?xml";
    for (uint64_t i = 0; i < 5; ++i)
        if (buffer->CharAt(i) != Start[i])
            return false;
    // Position 5 follows "<?xml" and stands until a first pseudo-attribute other than encoding or
    // standalone is complete.
    declarationEnd = 5;

    State state = State::BetweenAttributes;
    QoString attributeName;
    QoString value;
    char16_t quote = 0;
    bool firstAttribute = true;
    bool found = false;
    for (uint64_t position = 5;; ++position)
    {
        const char16_t ch = buffer->CharAt(position);
        // The loop has no bound of its own: it ends on the zero that CharAt must give at the end
        // of the text.
        if (ch == 0)
            break;
        if (state == State::BetweenAttributes)
        {
            if (IsDeclarationSpace(ch))
                continue;
            if (ch == u'?')
                break;
            attributeName.Clear();
            value.Clear();
            // The same character goes on into the Name test below; otherwise the first letter of
            // the name would be lost.
            state = State::Name;
        }
        if (state == State::Name)
        {
            if (IsDeclarationSpace(ch))
                state = State::AfterName;
            else if (ch == u'=')
                state = State::AfterEquals;
            else
                attributeName.AppendChar(ch);
        }
        else if (state == State::AfterName)
        {
            if (ch == u'=')
                state = State::AfterEquals;
            else if (!IsDeclarationSpace(ch))
                break;
        }
        else if (state == State::AfterEquals)
        {
            if (ch == u'"' || ch == u'\'')
            {
                // In <?xml version="1.0" encoding="UTF-8"?> the name starts at 30, its closing
                // quote is at 35, and the declaration end is 19, just after the version.
                encodingStart = position + 1;
                quote = ch;
                state = State::Value;
            }
            else if (!IsDeclarationSpace(ch))
            {
                break;
            }
        }
        else if (ch != quote)
        {
            // The other kind of quote is an ordinary character inside a value.
            value.AppendChar(ch);
        }
        else if (attributeName == u"encoding")
        {
            encodingEnd = position;
            found = true;
            break;
        }
        else if (attributeName == u"standalone")
        {
            // XML puts standalone after encoding, so no encoding can follow.
            break;
        }
        else
        {
            encodingStart = 0;
            if (firstAttribute)
                declarationEnd = position + 1;
            firstAttribute = false;
            state = State::BetweenAttributes;
        }
    }
    if (!found)
    {
        // An opening quote sets the start before the value is known to be the encoding, so a
        // failed search has to clear it.
        encodingStart = 0;
        return false;
    }
    name = value;
    return true;
}
