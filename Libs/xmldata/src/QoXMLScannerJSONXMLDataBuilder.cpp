#include "Libs/xmldata/src/QoXMLScannerJSONXMLDataBuilder.h"

#include <cctype>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataGridTable.h"

namespace
{
bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Whether the whole text reads as one decimal number the way the C library reads one: optional
// leading white space, an optional sign, digits with an optional point (at least one digit), an
// optional exponent. No hexadecimal form, no infinity or NaN, nothing after the number.
bool ReadsAsCNumber(const QoString& text)
{
    const char16_t* p = text.c_str();
    while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f')
        ++p;
    if (*p == u'+' || *p == u'-')
        ++p;
    bool digits = false;
    while (IsDigit(*p))
        ++p, digits = true;
    if (*p == u'.')
    {
        ++p;
        while (IsDigit(*p))
            ++p, digits = true;
    }
    if (!digits)
        return false;
    if (*p == u'e' || *p == u'E')
    {
        const char16_t* exponent = p + 1;
        if (*exponent == u'+' || *exponent == u'-')
            ++exponent;
        if (IsDigit(*exponent))
        {
            while (IsDigit(*exponent))
                ++exponent;
            p = exponent;
        }
    }
    return *p == 0;
}

// Removes every occurrence of the unit from the text.
void RemoveAll(QoString& text, char16_t unit)
{
    QoString kept;
    for (const char16_t* p = text.c_str(); *p != 0; ++p)
    {
        if (*p != unit)
            kept.AppendChar(*p);
    }
    text = kept;
}

// Drops characters until the text is an XML name (or empty): each round removes every occurrence
// of the first offending character.
void MakeXMLName(QoString& text)
{
    const QoXMLCharsAndTokens* chars = QoXMLCharsAndTokens_1_0::GetInstance();
    while (!text.IsEmpty() && !chars->IsName(text.c_str(), text.GetLength(), nullptr))
    {
        const char16_t* p = text.c_str();
        char16_t offending = p[0];
        if (chars->IsNameStartChar(p[0]))
        {
            for (++p; *p != 0 && chars->IsNameChar(*p); ++p)
            {
            }
            offending = *p;
        }
        if (offending == 0)
            break;
        RemoveAll(text, offending);
    }
}

int64_t Clamp(int64_t position)
{
    return position > 2147483647 ? -1 : position;
}
} // namespace

QoXMLScannerJSONXMLDataBuilder::QoXMLScannerJSONXMLDataBuilder(QoXMLData* document, bool convert)
    : document(document), current(document), convert(convert)
{
}

bool QoXMLScannerJSONXMLDataBuilder::InArrayContainer() const
{
    return !frames.empty() && frames.back().container == current;
}

void QoXMLScannerJSONXMLDataBuilder::KeepFrom(QoXMLScannerState* state, uint64_t position)
{
    if (auto* cached = dynamic_cast<QoFrameBufferCachedImpl<char16_t>*>(state->buffer.GetPointer()))
        cached->SetKeepFromMark(position);
}

void QoXMLScannerJSONXMLDataBuilder::GetTokenText(QoXMLScannerState* state, ValueKind kind, QoString& text,
                                                  int64_t& start, bool cleanUp, bool& quoted)
{
    quoted = false;
    const QoXMLScannerMatch& match = state->lastMatch;
    start = static_cast<int64_t>(match.start);
    text.Clear();
    for (uint64_t p = match.start; p <= match.end && match.end >= match.start; ++p)
        text.AppendChar(state->CharAt(p));
    if (!convert)
    {
        if (kind == KindString &&
            (text == u"null" || text == u"true" || text == u"false" || ReadsAsCNumber(text)))
        {
            QoString quotedText(u"\"");
            quotedText.Append(text);
            quotedText.AppendChar(u'"');
            text = quotedText;
            quoted = true;
        }
        return;
    }
    if (cleanUp)
        MakeXMLName(text);
    QoString xmlText;
    QoXMLScanner_JSONStringToXMLText(text.c_str(), xmlText);
    text = xmlText;
}

QoXMLDataElement* QoXMLScannerJSONXMLDataBuilder::AddElement(QoXMLScannerState* state, int64_t position)
{
    int64_t start = position;
    if (!pendingName.IsEmpty())
        start = pendingNamePosition != 0 ? pendingNamePosition - 1 : 0;
    if (InArrayContainer())
    {
        pendingName = frames.back().itemName;
        pendingNamePosition = static_cast<int64_t>(state->lastMatch.start);
        start = position;
    }
    auto* element = new QoXMLDataElement(current->GetStore());
    if (!pendingName.IsEmpty())
    {
        element->SetName(pendingName.c_str());
        pendingName.Clear();
    }
    element->SetSourceRange(Clamp(start), element->GetSourceEnd());
    current->AppendChild(element);
    emptyKey = false;
    return element;
}

void QoXMLScannerJSONXMLDataBuilder::AddValueElement(ValueKind kind, QoXMLScannerState* state)
{
    QoString text;
    int64_t start = 0;
    bool quoted = false;
    GetTokenText(state, kind, text, start, false, quoted);
    QoXMLDataElement* element = AddElement(state, start);
    element->SetText(text.c_str());
    int64_t elementStart = element->GetSourceStart();
    if (quoted)
    {
        // A member keeps its key's quotation mark as its start; a value that starts at its own text
        // starts at its opening quotation mark.
        if (elementStart == start)
            --elementStart;
        --start;
    }
    element->SetSourceRange(elementStart, Clamp(start + text.GetLength() + 1));
}

void QoXMLScannerJSONXMLDataBuilder::OnJSONObjectStart(QoXMLScannerState* state, uint64_t* position)
{
    const bool atRoot = current == document;
    if (atRoot)
    {
        pendingName = u"JSON";
        pendingNamePosition = static_cast<int64_t>(state->lastMatch.start);
    }
    current = AddElement(state, static_cast<int64_t>(*position));
    if (atRoot && frames.empty())
        rootObject = current;
    KeepFrom(state, *position);
}

void QoXMLScannerJSONXMLDataBuilder::OnJSONArrayStart(QoXMLScannerState* state, uint64_t* position)
{
    QoXMLData* parent = current;
    if (InArrayContainer())
    {
        // An array inside an array: a wrapper element holds its items, named like the outer items.
        QoString outerName = frames.back().itemName;
        current = AddElement(state, static_cast<int64_t>(*position));
        pendingName = outerName;
    }
    if (pendingName.IsEmpty() && convert)
        pendingName = u"array";
    QoXMLScannerJSONArrayFrame frame;
    frame.itemName = pendingName;
    frame.parent = parent;
    frame.container = current;
    frame.lastChildBefore = current->EndChildren()->prev;
    frame.namePosition = pendingNamePosition;
    frames.push_back(frame);
    KeepFrom(state, *position);
}

void QoXMLScannerJSONXMLDataBuilder::OnJSONObjectEnd(QoXMLScannerState* state, uint64_t* position)
{
    if (!InArrayContainer() && current != document)
    {
        current->SetSourceRange(current->GetSourceStart(), Clamp(static_cast<int64_t>(*position) + 1));
        current = current->GetParent();
        if (current == document)
            document->SetSourceRange(0, Clamp(static_cast<int64_t>(*position) + 1));
    }
    KeepFrom(state, *position);
}

void QoXMLScannerJSONXMLDataBuilder::OnJSONArrayEnd(QoXMLScannerState* state, uint64_t* position)
{
    current->SetSourceRange(current->GetSourceStart(), Clamp(static_cast<int64_t>(*position) + 1));
    if (!frames.empty())
    {
        const QoXMLScannerJSONArrayFrame& frame = frames.back();
        current = frame.parent;
        QoXMLData* container = frame.container;
        const QoXMLDataChildPos end = container->EndChildren();
        const QoXMLDataChildPos first =
            frame.lastChildBefore == end ? container->BeginChildren() : frame.lastChildBefore->next;
        // The first item of a member's array starts with the member's key; items of an array
        // without a key keep their own start.
        if (frame.parent == container && frame.namePosition != 0 && first != end && first->node != nullptr)
            first->node->SetSourceRange(Clamp(frame.namePosition), first->node->GetSourceEnd());
        // The items become the rows of one table: it marks where the array begins and ends, also for a
        // single item.
        if (first != end && first->node != nullptr)
            QoXMLDataGridTableConf::CreateGridTable(first, end);
        frames.pop_back();
    }
    pendingName.Clear();
    // The array was the member's value, also when it had no items.
    emptyKey = false;
    KeepFrom(state, *position);
}

void QoXMLScannerJSONXMLDataBuilder::OnJSONBoolean(QoXMLScannerState* state, uint64_t* position)
{
    AddValueElement(KindBoolean, state);
    KeepFrom(state, *position);
}

void QoXMLScannerJSONXMLDataBuilder::OnJSONNull(QoXMLScannerState* state, uint64_t* position)
{
    AddValueElement(KindNull, state);
    KeepFrom(state, *position);
}

void QoXMLScannerJSONXMLDataBuilder::OnJSONNumber(QoXMLScannerState* state, uint64_t* position)
{
    AddValueElement(KindNumber, state);
    KeepFrom(state, *position);
}

void QoXMLScannerJSONXMLDataBuilder::OnJSONString(QoXMLScannerState* state, uint64_t* position)
{
    if (!pendingName.IsEmpty() || InArrayContainer() || emptyKey)
    {
        AddValueElement(KindString, state);
    }
    else
    {
        bool quoted = false;
        GetTokenText(state, KindNone, pendingName, pendingNamePosition, true, quoted);
        emptyKey = pendingName.IsEmpty();
    }
    KeepFrom(state, *position);
}
