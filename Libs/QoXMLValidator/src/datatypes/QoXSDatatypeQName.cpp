/*
 * Splits, checks, compares and rebuilds prefixed names. Parse runs SplitQName on the lexical text
 * and then CheckValue on the parts, while IsValidText reaches its verdict on the raw text without
 * building symbols, so a change to the rules must be made in both paths. A null prefix stands for
 * a name without a colon throughout. Name tests use the XML 1.0 tables, whatever version the
 * object was given.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"

#include "Libs/QoXMLValidator/src/datatypes/QoTextChunkList.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"

QoXSDatatype_QName::QoXSDatatype_QName(const char16_t* text, int version) : xmlVersion(version)
{
    AssignLexicalText(text);
}

QoXSDatatype_QName::QoXSDatatype_QName(const QoSymbol& text, int version) : xmlVersion(version)
{
    AssignLexical(text);
}

QoXSDatatype_QName::QoXSDatatype_QName(const QoXSDatatype_QName& other, int version)
    : QoXSDatatype(), parts(other.parts), xmlVersion(version)
{
    // Validity is worked out again from the copied parts, not taken from the other object.
    SetValid(CheckValue(nullptr));
    SetLexicalSymbol(other.GetLexicalText());
}

QoXSDatatype_QName::QoXSDatatype_QName(const QoXSQNameParts& newParts, int version)
    : parts(newParts), xmlVersion(version)
{
    SetValid(CheckValue(nullptr));
}

bool QoXSDatatype_QName::IsValidText(const char16_t* text) const
{
    // The verdict of SplitQName and CheckValue, read in place: the walk asks it of every QName value
    // of a document, and the prefix and local name made as symbols cost more than the test.
    if (text == nullptr || text[0] == 0)
        return false;
    const QoXMLCharsAndTokens& chars = *QoXMLCharsAndTokens_1_0::GetInstance();
    size_t colon = 0;
    while (text[colon] && text[colon] != u':')
        ++colon;
    if (text[colon] == 0)
        return chars.IsNCName(text, -1, nullptr);
    // The colon must not come first, and both sides must be NCNames. Only the first colon splits,
    // so "a:b:c" leaves "b:c" as the local name, which is no NCName.
    return colon > 0 && chars.IsNCName(text + colon + 1, -1, nullptr) &&
           chars.IsNCName(text, static_cast<long long>(colon), nullptr);
}

const QoSymbol& QoXSDatatype_QName::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSQName);
}

QoXSDatatype* QoXSDatatype_QName::Clone() const
{
    // The copy gets version 0, whatever this object holds; CheckValue doesn't read the version, so
    // the verdict is unaffected.
    return new QoXSDatatype_QName(*this, 0);
}

int QoXSDatatype_QName::Compare(const QoXSDatatype* other) const
{
    const auto* o = dynamic_cast<const QoXSDatatype_QName*>(other);
    if (o == nullptr)
        return QoXSIncomparable;
    // Prefixes are ignored: "a:x" and "b:x" are equal when their namespace names match. Names have
    // no order, so unequal ones are incomparable, not less or greater.
    return parts.localName.Compare(o->parts.localName) == 0 &&
                   parts.namespaceName.Compare(o->parts.namespaceName) == 0
               ? QoXSEqual
               : QoXSIncomparable;
}

int QoXSDatatype_QName::GetTypeCode() const
{
    return QoXSQName;
}

QoSymbol QoXSDatatype_QName::GetSampleText() const
{
    return QoXSDatatype_QName(GetSampleValue(), 0).CachedValueText();
}

int64_t QoXSDatatype_QName::GetLength() const
{
    const int64_t local = static_cast<int64_t>(parts.localName.GetCount());
    // The extra 1 is the colon: "xml:lang" gives 4 + 3 + 1 = 8.
    return parts.prefix.IsNull() ? local : local + static_cast<int64_t>(parts.prefix.GetCount()) + 1;
}

QoSymbol QoXSDatatype_QName::GetValueText() const
{
    if (parts.prefix.IsNull())
        return parts.localName;
    QoTextChunkList chunks;
    chunks.emplace_back(parts.prefix.c_str(), static_cast<long long>(parts.prefix.GetCount()));
    chunks.emplace_back(u":", 1);
    chunks.emplace_back(parts.localName.c_str(), static_cast<long long>(parts.localName.GetCount()));
    QoSymbol out;
    return ConcatenateTextChunks(out, chunks.begin(), chunks.end());
}

bool QoXSDatatype_QName::Parse(const char16_t** errorPosition)
{
    // Splitting into a separate object keeps the old parts when the split fails. Once it succeeds
    // the parts are replaced, even if CheckValue then refuses them, and the namespace name is
    // reset, so a caller must set it after parsing.
    QoXSQNameParts fresh;
    size_t errorIndex = 0;
    if (!SplitQName(LexicalChars(), errorIndex, fresh))
        return FailAtIndex(errorPosition, errorIndex);
    ClearCachedValueText();
    parts = fresh;
    if (CheckValue(nullptr))
        return true;
    // Repeats the failed check only to fill in the error position.
    CheckValue(errorPosition);
    return false;
}

bool QoXSDatatype_QName::CheckValue(const char16_t** errorPosition)
{
    const QoXMLCharsAndTokens& chars = *QoXMLCharsAndTokens_1_0::GetInstance();
    const char16_t* stop = nullptr;
    // Turns a place in the local name into one in the whole text. With prefix "a" the offset is 2,
    // so a stop one unit into the local name is reported at index 3.
    const size_t prefixLength = parts.prefix.IsNull() ? 0 : parts.prefix.GetCount() + 1;
    if (!chars.IsNCName(parts.localName.c_str(), -1, &stop))
        return FailAtIndex(errorPosition, prefixLength + static_cast<size_t>(stop - parts.localName.c_str()));
    if (!parts.prefix.IsNull() && !chars.IsNCName(parts.prefix.c_str(), -1, &stop))
        return FailAtIndex(errorPosition, static_cast<size_t>(stop - parts.prefix.c_str()));
    return true;
}

QoXSQNameParts QoXSDatatype_QName::GetSampleValue() const
{
    return {QoSymbol(u"xml"), QoSymbol(u"lang"), QoSymbol()};
}

bool QoXSDatatype_QName::SetParts(const QoXSQNameParts& newParts, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    // The parts are kept even when the check fails; the result and the validity flag carry the
    // verdict.
    parts = newParts;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

void QoXSDatatype_QName::SetPartsUnchecked(const QoXSQNameParts& newParts)
{
    // CheckValue is not run here, so the caller answers for the names.
    ClearLexical();
    parts = newParts;
}

const QoSymbol& QoXSDatatype_NOTATION::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSNOTATION);
}

QoXSDatatype* QoXSDatatype_NOTATION::Clone() const
{
    return new QoXSDatatype_NOTATION(*this, 0);
}

int QoXSDatatype_NOTATION::GetTypeCode() const
{
    return QoXSNOTATION;
}

QoSymbol QoXSDatatype_NOTATION::GetSampleText() const
{
    QoXSDatatype_NOTATION sample;
    sample.SetParts(GetSampleValue(), true);
    return sample.GetValueText();
}

QoXSQNameParts QoXSDatatype_NOTATION::GetSampleValue() const
{
    return {QoSymbol(), QoSymbol(u"NOTATION"), QoSymbol()};
}

bool SplitQName(const char16_t* text, size_t& errorIndex, QoXSQNameParts& out)
{
    // On null or empty text, and on a leading colon below, errorIndex stays as it came in, which
    // is why it has to start at 0.
    if (text == nullptr || text[0] == 0)
        return false;
    size_t colon = 0;
    while (text[colon] && text[colon] != u':')
        ++colon;
    if (text[colon] == 0)
    {
        // The name is taken unchecked, leaving CheckValue to judge it. The prefix isn't touched,
        // so out should come in with a null one.
        out.localName = QoSymbol(text);
        return true;
    }
    if (colon == 0)
        return false;
    size_t position = 0;
    QoSymbol local;
    if (!ScanNameInto(text + colon + 1, position, local, 1))
    {
        // position counts from after the colon: in "ab:1" it is 0 and the colon is at 2, so the
        // index is 3.
        errorIndex = position + colon + 1;
        return false;
    }
    // out is written only after the local name has passed; the prefix is not checked here.
    out.prefix = QoSymbol(text, colon);
    out.localName = local;
    return true;
}
