#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeBoolean.h"

namespace
{
// How many leading characters of text match word.
size_t MatchingPrefix(const char16_t* text, const char16_t* word)
{
    size_t n = 0;
    while (word[n] && text[n] == word[n])
        ++n;
    return n;
}
} // namespace

bool ParseBooleanText(const char16_t* text, size_t& position, bool& value)
{
    const char16_t* at = text + position;
    if (at[0] == 0)
        return false;
    static const struct
    {
        const char16_t* word;
        bool value;
    } words[] = {{u"0", false}, {u"false", false}, {u"1", true}, {u"true", true}};
    for (const auto& w : words)
    {
        const size_t n = MatchingPrefix(at, w.word);
        if (w.word[n] == 0 && at[n] == 0)
        {
            value = w.value;
            position += n;
            return true;
        }
    }
    if (at[0] == u'0' || at[0] == u'1')
        position += 1;
    else if (at[0] == u'f')
        position += MatchingPrefix(at, u"false");
    else if (at[0] == u't')
        position += MatchingPrefix(at, u"true");
    return false;
}

bool QoXSDatatype_boolean::IsValidText(const char16_t* text) const
{
    return QoXSDatatype_boolean(QoSymbol(text)).IsValid();
}

const QoSymbol& QoXSDatatype_boolean::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSBoolean);
}

int QoXSDatatype_boolean::Compare(const QoXSDatatype* other) const
{
    const auto* o = dynamic_cast<const QoXSDatatype_boolean*>(other);
    if (o == nullptr)
        return QoXSIncomparable;
    return value == o->value ? QoXSEqual : value ? QoXSGreater : QoXSLess;
}

QoSymbol QoXSDatatype_boolean::GetSampleText() const
{
    return GetSampleValue() ? QoSymbol(u"true") : QoSymbol(u"false");
}

QoSymbol QoXSDatatype_boolean::GetValueText() const
{
    static const QoSymbol trueText(u"true"), falseText(u"false");
    return value ? trueText : falseText;
}

bool QoXSDatatype_boolean::Parse(const char16_t** errorPosition)
{
    size_t position = 0;
    if (!ParseBooleanText(LexicalChars(), position, value))
        return FailAtIndex(errorPosition, position);
    // CheckValue reads the valid flag, which AssignLexical sets from this result.
    SetValid(true);
    return true;
}
