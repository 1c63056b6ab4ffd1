#pragma once

// Helpers of the data-tree builder tests: a compact text form of any tree the builder makes (document
// and declaration nodes alike), and a feeder that plays a scripted sequence of scanner events over a
// text into a builder, for the constructs whose productions are not part of the scanner yet.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"
#include "tests/Libs/xmldata/src/ScanTestBuffer.h"

namespace databuildertest
{
inline std::string Utf8(const char16_t* text)
{
    return QoString(text ? text : u"").ToUTF8String();
}

inline std::string DescribeTree(const QoXMLData* node);

inline std::string DescribeChildren(const QoXMLData* node)
{
    std::string out;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (!out.empty())
            out += ",";
        out += DescribeTree(pos->node);
    }
    return out;
}

// Element as name, "=" and its own text; attribute "@name=value"; text in double quotes; CDATA in
// brackets; comment after "!"; PI "?target=data"; XML declaration "XML"; DOCTYPE "DOCTYPE name";
// external ID "ID keyword=literals"; element declaration "E name/type.occurrence" (stored codes);
// attribute-list node "A<code>" with the element name (code 0) or its raw text; entity and notation
// "ENTITY name=text", "NOTATION name=text". Children follow in parentheses.
inline std::string DescribeTree(const QoXMLData* node)
{
    std::string out;
    switch (node->GetKind())
    {
    case QoXMLDataKind::Element:
        out = Utf8(node->GetName());
        if (node->GetText()[0] != 0)
            out += "=" + Utf8(node->GetText());
        break;
    case QoXMLDataKind::Attribute:
        return "@" + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
    case QoXMLDataKind::Text:
        return "\"" + Utf8(node->GetText()) + "\"";
    case QoXMLDataKind::CData:
        return "[" + Utf8(node->GetText()) + "]";
    case QoXMLDataKind::Comment:
        return "!" + Utf8(node->GetText());
    case QoXMLDataKind::PI:
        return "?" + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
    case QoXMLDataKind::XMLDecl:
        out = "XML";
        break;
    case QoXMLDataKind::Doctype:
        out = "DOCTYPE " + Utf8(node->GetName());
        break;
    case QoXMLDataKind::ExternalID:
        out = "ID " + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
        break;
    case QoXMLDataKind::DefElement:
    {
        auto* decl = static_cast<const QoXMLDataDefElement*>(node);
        // The stored name: GetName hides the name of a group particle.
        out = "E " +
              Utf8(static_cast<const QoXMLDataVarNameAndText*>(node)->QoXMLDataVarNameAndText::GetName()) +
              "/" + std::to_string(decl->GetTypeCode()) + "." + std::to_string(decl->GetOccurrence());
        if (decl->GetTypeCode() == QoXMLDataDefElement::TypeText)
            out += "=" + Utf8(static_cast<const QoXMLDataVarText*>(node)->QoXMLDataVarText::GetText());
        break;
    }
    case QoXMLDataKind::DefAttlist:
    {
        auto* piece = static_cast<const QoXMLDataDefAttlist*>(node);
        const int32_t code = piece->GetTypeCode();
        out = "A" + std::to_string(code);
        if (code == QoXMLDataDefAttlist::TypeDefinition)
            out += " " + Utf8(node->GetName());
        else if (piece->HasText())
            out += ":" + Utf8(node->GetText());
        break;
    }
    case QoXMLDataKind::DefEntity:
        out = "ENTITY " + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
        break;
    case QoXMLDataKind::DefNotation:
        out = "NOTATION " + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
        break;
    default:
        out = "#" + std::to_string(node->GetKind()) + ":" + Utf8(node->GetName());
        break;
    }
    if (node->HasChildren())
        out += "(" + DescribeChildren(node) + ")";
    return out;
}

// The source text of a node's recorded range; "-" for a node without one.
inline std::u16string SourceOf(const std::u16string& source, const QoXMLData* node)
{
    const int32_t start = node->GetSourceStart();
    const int32_t end = node->GetSourceEnd();
    if (start < 0 || end < start || static_cast<size_t>(end) > source.size())
        return u"-";
    return source.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Plays scanner events over a text: each call sets the last-match record (where one is given) and
// raises the event with the position as a production would. Positions are found by searching the
// text from a cursor that follows the script.
class EventFeeder
{
public:
    using Event = void (QoXMLScannerXMLBuilder::*)(QoXMLScannerState*, uint64_t*);

    EventFeeder(std::u16string text, QoXMLData* root, bool dropBlankText = false, uint64_t windowSize = 0)
        : source(std::move(text)), builder(root, &QoXMLDataInitializer::Instance(), dropBlankText)
    {
        buffer = MakeScanBuffer(source, windowSize);
        state.Init(QoTextFrameBuffer(buffer.GetPointer()), &builder);
    }
    ~EventFeeder() { builder.TakeResult(); }

    // First position of the next occurrence of what, at or after the cursor; the cursor moves one past
    // that position. (Never two of these in one call's arguments: their order is unspecified.)
    uint64_t Find(std::u16string_view what)
    {
        const size_t at = source.find(what, cursor);
        EXPECT_NE(at, std::u16string::npos) << Utf8(std::u16string(what).c_str());
        if (at == std::u16string::npos)
            return cursor;
        cursor = at + 1;
        return at;
    }
    // Last position of the next occurrence of what.
    uint64_t FindEnd(std::u16string_view what) { return Find(what) + what.size() - 1; }
    // First position of what from a position on, the cursor left alone.
    uint64_t Pos(std::u16string_view what, size_t from = 0) const { return source.find(what, from); }

    // An event raised at a position, the record as it was.
    EventFeeder& At(Event event, uint64_t position)
    {
        uint64_t p = position;
        (builder.*event)(&state, &p);
        EXPECT_EQ(p, position) << "an event moved the position";
        return *this;
    }
    // The record (production, first, last), then the event at last.
    EventFeeder& Match(Event event, int32_t production, uint64_t first, uint64_t last)
    {
        state.SetLastMatch(production, first, last);
        return At(event, last);
    }
    // The record spans the next occurrence of what.
    EventFeeder& Span(Event event, int32_t production, std::u16string_view what)
    {
        const uint64_t first = Find(what);
        return Match(event, production, first, first + what.size() - 1);
    }
    // The record spans the whole text from first to its last character.
    EventFeeder& Whole(Event event, int32_t production, uint64_t first = 0)
    {
        return Match(event, production, first, source.size() - 1);
    }
    // A scope of the production list on top, as a production opens it.
    EventFeeder& Scope(const int32_t* list, uint64_t position)
    {
        state.PushExpectedTokens(position, list);
        return *this;
    }
    EventFeeder& DropScope()
    {
        state.scopes.Truncate(state.scopes.Size() - 1);
        return *this;
    }

    std::u16string source;
    size_t cursor = 0;
    QoXMLScannerXMLDataBuilder builder;
    QoRefHandle<QoFrameBufferCachedImpl<char16_t>> buffer;
    QoXMLScannerState state;
};
} // namespace databuildertest
