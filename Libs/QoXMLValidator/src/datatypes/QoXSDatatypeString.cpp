/*
 * Holds text values and applies the rules of each string-like type, from plain strings through
 * tokens and names to white-space separated lists. Text arrives through AssignText, AssignSymbol
 * or SetValue; Parse takes it from the lexical text and CheckValue judges it, mostly through
 * ScanName, ScanNmtoken or CheckListItems. List types test their items one by one with an object
 * of the item type. Sample IDs come from one shared counter, so asking for one changes what later
 * ID and IDREF samples return.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"

#include <cstdio>

#include "Libs/qocore/QoXMLCharsAndTokens.h"

namespace
{
// The process-wide counter that makes every generated ID distinct.
uint32_t gIDSampleCounter = 0;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiLetterOrDigit(char16_t c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// The four XML white space characters, fewer than the C library's set.
bool IsListSeparator(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

int64_t CountListItems(const QoSymbol& list)
{
    int64_t items = 0;
    bool inItem = false;
    for (const char16_t* p = list.c_str(); *p; ++p)
    {
        const bool separator = IsListSeparator(*p);
        // An item is counted where it begins, so runs of separators and blanks at either end add
        // nothing: " a  b " gives 2.
        items += !separator && !inItem ? 1 : 0;
        inItem = !separator;
    }
    return items;
}

// The number is padded to six digits, 7 giving "ID000007", and grows wider past 999999. The
// longest result, 12 characters and the terminator, fits the buffer. The letters in front matter
// because an XML name can't begin with a digit.
QoSymbol FormatIDSample(uint32_t n)
{
    char buffer[24];
    const int length = std::snprintf(buffer, sizeof buffer, "ID%06u", n);
    return QoXSDatatypeText::FromAscii(buffer, static_cast<size_t>(length));
}

// Every item of a white-space separated list must be a valid item value. On failure the position
// is the first place in the whole text where the rest of the failing item occurs.
bool CheckListItems(QoXSDatatype& item, const QoSymbol& list, const char16_t* lexical,
                    const char16_t** errorPosition)
{
    const char16_t* text = list.c_str();
    size_t i = 0;
    for (;;)
    {
        while (text[i] && IsListSeparator(text[i]))
            ++i;
        // Also reached at once for an empty or blank list, which therefore passes here with no
        // items.
        if (text[i] == 0)
            return true;
        const size_t start = i;
        while (text[i] && !IsListSeparator(text[i]))
            ++i;
        const char16_t* at = nullptr;
        // One item object is reused for the whole list, each assignment replacing the text before
        // it.
        if (item.AssignLexical(QoSymbol(text + start, i - start), &at))
            continue;
        if (errorPosition)
        {
            // The reported place points into the item's own text, not into the caller's, so it
            // can't be returned. The text from there to the item's end is looked up in the whole
            // instead: if "c!" fails at "!" in "ab c!", the search finds index 4. Without a
            // reported place the whole item is looked up.
            const std::u16string rest(at != nullptr ? at : item.LexicalChars());
            const std::u16string whole(lexical);
            // If the lookup finds nothing, the start of the item within the list serves as the
            // position.
            const size_t found = whole.find(rest);
            *errorPosition = lexical + (found == std::u16string::npos ? start : found);
        }
        return false;
    }
}
} // namespace

// --- QoXSDatatype_string -----------------------------------------------------------------------

QoXSDatatype_string::QoXSDatatype_string(const QoSymbol& text, int version)
{
    AssignSymbol(text, version);
}

// Value, version and validity are carried over as they are, with no new check. The base is
// default-constructed, so this constructor doesn't copy the other's lexical text.
QoXSDatatype_string::QoXSDatatype_string(const QoXSDatatype_string& other)
    : QoXSDatatype(), value(other.value), xmlVersion(other.xmlVersion)
{
    SetValid(other.IsValid());
}

bool QoXSDatatype_string::IsValidText(const char16_t* text) const
{
    // The probe has the object's own dynamic type, so a derived class is judged by its own Parse
    // and CheckValue, and this object stays unchanged.
    return TakesText(NewOfSameType(), text);
}

bool QoXSDatatype_string::IsValidSymbolText(const QoSymbol& text) const
{
    // The probe is a plain string on the stack, so the rules applied are those of this class.
    QoXSDatatype_string probe;
    return probe.TakesSymbol(text);
}

bool QoXSDatatype_string::TakesSymbol(const QoSymbol& text)
{
    // IsValidText copies the text up to its end into a symbol of its own, null when empty; the
    // checks read the text up to its end, so the symbol itself reads alike.
    const char16_t* chars = text.c_str();
    return AssignLexical(chars[0] == 0 ? QoSymbol() : text);
}

const QoSymbol& QoXSDatatype_string::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSString);
}

QoXSDatatype* QoXSDatatype_string::Clone() const
{
    return new QoXSDatatype_string(*this);
}

int QoXSDatatype_string::Compare(const QoXSDatatype* other) const
{
    // Derived types pass the cast too, so a token and a string with the same text are equal.
    const auto* o = dynamic_cast<const QoXSDatatype_string*>(other);
    if (o == nullptr)
        return QoXSIncomparable;
    if (value.IsNull() && o->value.IsNull())
        return QoXSEqual;
    const int c = value.Compare(o->value);
    return c == 0 ? QoXSEqual : c < 0 ? QoXSLess : QoXSGreater;
}

int QoXSDatatype_string::GetTypeCode() const
{
    return QoXSString;
}

QoSymbol QoXSDatatype_string::GetSampleText() const
{
    // The sample goes through an object of the same type, so its text is produced as for any other
    // value. NewOfSameType hands over ownership, hence the delete.
    QoXSDatatype_string* probe = NewOfSameType();
    probe->AssignSymbol(GetSampleValue(), 0);
    QoSymbol text = probe->CachedValueText();
    delete probe;
    return text;
}

int64_t QoXSDatatype_string::GetLength() const
{
    // Characters, not units: a surrogate pair is one character.
    const char16_t* text = value.c_str();
    int64_t n = 0;
    // Looking one unit ahead stays in bounds, since at worst it reads the terminator. A letter
    // followed by a surrogate pair is three units and gives 2; a lone surrogate counts as one.
    for (size_t i = 0; text[i]; ++i, ++n)
        if (IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]))
            ++i;
    return n;
}

bool QoXSDatatype_string::Parse(const char16_t**)
{
    // Nothing is refused at this point; the character test is in CheckValue.
    value = GetLexicalText();
    return true;
}

bool QoXSDatatype_string::CheckValue(const char16_t**)
{
    const QoXMLCharsAndTokens& chars = Chars();
    const char16_t* text = value.c_str();
    for (size_t i = 0; text[i]; ++i)
    {
        uint32_t cp = text[i];
        if (IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]))
        {
            // Joins the two halves into one code point: D83D and DE00 give 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600. The index then skips the second half, which would otherwise be
            // refused as a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
            return false;
        if (!chars.IsXMLChar(cp))
            return false;
    }
    return true;
}

QoSymbol QoXSDatatype_string::GetSampleValue() const
{
    return QoSymbol(u"String");
}

bool QoXSDatatype_string::AssignText(const char16_t* text, int version)
{
    // The version goes in before the text, because parsing may read it, as the name types do.
    SetXMLVersion(version);
    return AssignLexicalText(text);
}

bool QoXSDatatype_string::AssignSymbol(const QoSymbol& text, int version)
{
    SetXMLVersion(version);
    return AssignLexical(text);
}

bool QoXSDatatype_string::SetValue(const QoSymbol& newValue, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    // The new value stays in place even when the check fails, so callers must look at the result
    // or at IsValid.
    value = newValue;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

const QoXMLCharsAndTokens& QoXSDatatype_string::Chars() const
{
    // Every XML version is classified with the XML 1.0 tables.
    return *QoXMLCharsAndTokens_1_0::GetInstance();
}

// --- names of each member ----------------------------------------------------------------------

#define QOXS_STRING_FAMILY_DEFINE(Class, code, sample)                                                       \
    const QoSymbol& Class::GetTypeName() const                                                               \
    {                                                                                                        \
        return QoXSDatatypeText::TypeNameSymbol(code);                                                       \
    }                                                                                                        \
    int Class::GetTypeCode() const                                                                           \
    {                                                                                                        \
        return code;                                                                                         \
    }                                                                                                        \
    QoSymbol Class::GetSampleValue() const                                                                   \
    {                                                                                                        \
        return sample;                                                                                       \
    }

// Each ID sample uses up a number, while IDREF and IDREFS samples name the last one handed out.
// After ID000004 the counter is 5, so a reference sample gives ID000004. To make a reference
// match, ask for the ID first; before any ID exists, references give ID000000.
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_normalizedString, QoXSNormalizedString, QoSymbol(u"normalizedString"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_token, QoXSToken, QoSymbol(u"token"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_language, QoXSLanguage, QoSymbol(u"en-us"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_NMTOKEN, QoXSNMTOKEN, QoSymbol(u"NMTOKEN"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_NMTOKENS, QoXSNMTOKENS, QoSymbol(u"NMTOKENS"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_Name, QoXSName, QoSymbol(u"Name"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_NCName, QoXSNCName, QoSymbol(u"NCName"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_ID, QoXSID, FormatIDSample(gIDSampleCounter++))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_IDREF, QoXSIDREF,
                          FormatIDSample(gIDSampleCounter == 0 ? 0 : gIDSampleCounter - 1))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_IDREFS, QoXSIDREFS,
                          FormatIDSample(gIDSampleCounter == 0 ? 0 : gIDSampleCounter - 1))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_ENTITY, QoXSENTITY, QoSymbol(u"ENTITY"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_ENTITIES, QoXSENTITIES, QoSymbol(u"ENTITIES"))
QOXS_STRING_FAMILY_DEFINE(QoXSDatatype_anyURI, QoXSAnyURI, QoSymbol(u"http://www.w3.org/2001/XMLSchema"))

// --- normalizedString, token, language -----------------------------------------------------------

bool QoXSDatatype_normalizedString::Parse(const char16_t**)
{
    // Storing through SetValue runs the virtual CheckValue, so a class that inherits this Parse
    // gets its own rules applied. Passing false keeps the lexical text just read.
    return SetValue(GetLexicalText(), false);
}

bool QoXSDatatype_normalizedString::CheckValue(const char16_t** errorPosition)
{
    // Tabs and line breaks are refused, not turned into spaces; any such replacement has to happen
    // before the text gets here.
    for (const char16_t* p = GetValue().c_str(); *p; ++p)
        if (*p == u'\t' || *p == u'\n' || *p == u'\r')
            return false;
    return QoXSDatatype_string::CheckValue(errorPosition);
}

bool QoXSDatatype_token::CheckValue(const char16_t**)
{
    const char16_t* text = GetValue().c_str();
    // The empty token is valid.
    if (text[0] == 0)
        return true;
    if (text[0] == u' ')
        return false;
    for (size_t i = 0; text[i]; ++i)
    {
        if (text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')
            return false;
        // One test catches both a double space and a trailing one: "a b" passes, while "a  b" and
        // "a " fail at index 1.
        if (text[i] == u' ' && (text[i + 1] == u' ' || text[i + 1] == 0))
            return false;
    }
    return true;
}

bool QoXSDatatype_language::Parse(const char16_t** errorPosition)
{
    if (SetValue(GetLexicalText(), false))
        return true;
    // SetValue checks without asking for a position, so the check is repeated to report one.
    CheckValue(errorPosition);
    return false;
}

bool QoXSDatatype_language::CheckValue(const char16_t** errorPosition)
{
    // Letters and digits are ASCII, as in the type's pattern, whatever the process locale says.
    const char16_t* text = LexicalChars();
    const size_t length = QoXSDatatypeText::Length(GetLexicalText().c_str());
    size_t i = 0, run = 0;
    // The first part is one to eight letters. A ninth letter ends the run at index 8, where a
    // hyphen is expected, so the text fails there.
    while (i < length && run < 8 && IsAsciiLetter(text[i]))
        ++i, ++run;
    if (run == 0)
        return FailAtIndex(errorPosition, i);
    for (;;)
    {
        if (i >= length)
            return true;
        if (text[i] != u'-')
            return FailAtIndex(errorPosition, i);
        ++i;
        // Each later part follows a hyphen and has one to eight letters or digits. "en-us" passes
        // with two runs of 2; "en-" leaves an empty run and fails at index 3.
        run = 0;
        while (i < length && run < 8 && IsAsciiLetterOrDigit(text[i]))
            ++i, ++run;
        if (run == 0)
            return FailAtIndex(errorPosition, i);
    }
}

// --- NMTOKEN and the lists -------------------------------------------------------------------------

bool QoXSDatatype_NMTOKEN::Parse(const char16_t** errorPosition)
{
    size_t position = 0;
    // Scanning first yields the error position and leaves the old value alone when the text is
    // refused.
    if (!ScanNmtoken(LexicalChars(), position, GetXMLVersion()))
        return FailAtIndex(errorPosition, position);
    return SetValue(GetLexicalText(), false);
}

bool QoXSDatatype_NMTOKEN::CheckValue(const char16_t**)
{
    size_t position = 0;
    return ScanNmtoken(GetValue().c_str(), position, GetXMLVersion());
}

int64_t QoXSDatatype_NMTOKENS::GetLength() const
{
    // The length of a list is its number of items, not of characters; the other list types count
    // the same way.
    return CountListItems(GetValue());
}

bool QoXSDatatype_NMTOKENS::Parse(const char16_t** errorPosition)
{
    if (SetValue(GetLexicalText(), false))
        return true;
    // As for language, the second check exists only to find the position.
    CheckValue(errorPosition);
    return false;
}

bool QoXSDatatype_NMTOKENS::CheckValue(const char16_t** errorPosition)
{
    QoXSDatatype_NMTOKEN item;
    // The value is what gets split, while the position is given within the lexical text, the one
    // the caller knows.
    return CheckListItems(item, GetValue(), LexicalChars(), errorPosition);
}

int64_t QoXSDatatype_IDREFS::GetLength() const
{
    return CountListItems(GetValue());
}

bool QoXSDatatype_IDREFS::Parse(const char16_t** errorPosition)
{
    if (SetValue(GetLexicalText(), false))
        return true;
    CheckValue(errorPosition);
    return false;
}

bool QoXSDatatype_IDREFS::CheckValue(const char16_t** errorPosition)
{
    // Only the form of each reference is checked here; whether an ID of that name exists is not
    // looked up.
    QoXSDatatype_IDREF item;
    return CheckListItems(item, GetValue(), LexicalChars(), errorPosition);
}

int64_t QoXSDatatype_ENTITIES::GetLength() const
{
    return CountListItems(GetValue());
}

bool QoXSDatatype_ENTITIES::Parse(const char16_t** errorPosition)
{
    if (SetValue(GetLexicalText(), false))
        return true;
    CheckValue(errorPosition);
    return false;
}

bool QoXSDatatype_ENTITIES::CheckValue(const char16_t** errorPosition)
{
    // Likewise tests the form of each name, with no lookup here of declared entities.
    QoXSDatatype_ENTITY item;
    return CheckListItems(item, GetValue(), LexicalChars(), errorPosition);
}

// --- Name and NCName -------------------------------------------------------------------------------

bool QoXSDatatype_Name::Parse(const char16_t** errorPosition)
{
    size_t position = 0;
    // On failure position rests on the character that was refused, or on the terminator when the
    // text is empty.
    if (!ScanName(LexicalChars(), position, GetXMLVersion()))
        return FailAtIndex(errorPosition, position);
    return SetValue(GetLexicalText(), false);
}

bool QoXSDatatype_Name::CheckValue(const char16_t**)
{
    size_t position = 0;
    return ScanName(GetValue().c_str(), position, GetXMLVersion());
}

bool QoXSDatatype_NCName::Parse(const char16_t** errorPosition)
{
    size_t position = 0;
    if (!ScanName(LexicalChars(), position, GetXMLVersion()))
        return FailAtIndex(errorPosition, position);
    const char16_t* text = LexicalChars();
    // A Name may contain colons and an NCName may not, so they are looked for separately once the
    // scan has passed. "a:b" is reported at index 1.
    for (size_t i = 0; text[i]; ++i)
        if (text[i] == u':')
            return FailAtIndex(errorPosition, i);
    return SetValue(GetLexicalText(), false);
}

bool QoXSDatatype_NCName::CheckValue(const char16_t**)
{
    // Tests only that a value is present; the name rules are applied in Parse, before it stores
    // the value.
    return !GetValue().IsNull();
}

bool QoXSDatatype_anyURI::CheckValue(const char16_t**)
{
    const char16_t* text = GetValue().c_str();
    // The one thing refused is two number signs in a row. Other text passes, including the empty
    // string, relative references and a single "#".
    for (size_t i = 0; text[i]; ++i)
        if (text[i] == u'#' && text[i + 1] == u'#')
            return false;
    return true;
}

// --- scans -------------------------------------------------------------------------------------------

bool ScanName(const char16_t* text, size_t& position, int)
{
    const QoXMLCharsAndTokens& chars = *QoXMLCharsAndTokens_1_0::GetInstance();
    // The first character has the stricter rule: digits, hyphens and points may follow but not
    // lead. A refusal here leaves position where it was.
    if (text == nullptr || text[position] == 0 || !chars.IsNameStartChar(text[position]))
        return false;
    // The name must run to the end of the text, as there is no stop at a separator: "ab c" fails
    // with position 2. Callers that have lists must cut out the items first.
    for (++position; text[position]; ++position)
        if (!chars.IsNameChar(text[position]))
            return false;
    return true;
}

bool ScanNameInto(const char16_t* text, size_t& position, QoSymbol& out, int xmlVersion)
{
    if (!ScanName(text, position, xmlVersion))
        return false;
    // Copies from the start of text, not from where position began, so position should come in as
    // 0, as SplitQName passes it.
    out = QoSymbol(text);
    return true;
}

bool ScanNmtoken(const char16_t* text, size_t& position, int)
{
    const QoXMLCharsAndTokens& chars = *QoXMLCharsAndTokens_1_0::GetInstance();
    if (text == nullptr || text[position] == 0)
        return false;
    for (; text[position]; ++position)
    {
        const char16_t c = text[position];
        // Unlike a Name, any name character may come first, so "1a" passes. The range F901 to FFFD
        // is accepted on top of the table's name characters.
        if (!chars.IsNameChar(c) && !(c >= 0xF901 && c <= 0xFFFD))
            return false;
    }
    return true;
}
