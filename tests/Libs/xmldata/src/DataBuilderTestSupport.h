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
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

namespace databuildertest
{
using xmldatatest::Utf8;

// Processing instruction "?target=data"; DOCTYPE "DOCTYPE name"; external ID "ID keyword=literals";
// element declaration "E name/type.occurrence" (stored codes); attribute-list node "A<code>" with the
// element name (code 0) or its raw text; entity and notation "ENTITY name=text", "NOTATION name=text".
// Empty for the kinds that the common form describes.
inline std::string DeclarationForm(const QoXMLData* node)
{
    switch (node->GetKind())
    {
    case QoXMLDataKind::PI:
        return "?" + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
    case QoXMLDataKind::Doctype:
        return "DOCTYPE " + Utf8(node->GetName());
    case QoXMLDataKind::ExternalID:
        return "ID " + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
    case QoXMLDataKind::DefElement:
    {
        auto* decl = static_cast<const QoXMLDataDefElement*>(node);
        // The stored name: GetName hides the name of a group particle.
        std::string out =
            "E " +
            Utf8(static_cast<const QoXMLDataVarNameAndText*>(node)->QoXMLDataVarNameAndText::GetName()) +
            "/" + std::to_string(decl->GetTypeCode()) + "." + std::to_string(decl->GetOccurrence());
        if (decl->GetTypeCode() == QoXMLDataDefElement::TypeText)
            out += "=" + Utf8(static_cast<const QoXMLDataVarText*>(node)->QoXMLDataVarText::GetText());
        return out;
    }
    case QoXMLDataKind::DefAttlist:
    {
        auto* piece = static_cast<const QoXMLDataDefAttlist*>(node);
        const int32_t code = piece->GetTypeCode();
        std::string out = "A" + std::to_string(code);
        if (code == QoXMLDataDefAttlist::TypeDefinition)
            out += " " + Utf8(node->GetName());
        else if (piece->HasText())
            out += ":" + Utf8(node->GetText());
        return out;
    }
    case QoXMLDataKind::DefEntity:
        return "ENTITY " + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
    case QoXMLDataKind::DefNotation:
        return "NOTATION " + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
    default:
        return std::string();
    }
}

// Any tree the builder makes, document and declaration nodes alike: the common form of
// xmldatatest::Describe with the declaration forms above. Children follow in parentheses.
inline std::string DescribeTree(const QoXMLData* node)
{
    return xmldatatest::Describe(node, DeclarationForm);
}

inline std::string DescribeChildren(const QoXMLData* node)
{
    return xmldatatest::DescribeChildren(node, DeclarationForm);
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
