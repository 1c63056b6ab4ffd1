#pragma once

// Helpers of the serialiser tests: parsing a text into a document, writing a tree back through the
// chunked generator in pieces of a given size, and the source ranges of a whole tree in document order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataFinder.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/Utf8.h"

namespace serializertest
{
using ::Utf8;

// Control characters shown, so that a failing comparison says where line breaks and tabs stand.
inline std::string Shown(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
    {
        if (c == u'\r')
            out += "\\r";
        else if (c == u'\n')
            out += "\\n";
        else if (c == u'\t')
            out += "\\t";
        else
            out += Utf8(std::u16string(1, c));
    }
    return out;
}

// The text parsed as a document; null (and a test failure) when it does not parse.
inline NodeHolder ParseDocument(const std::u16string& text)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    if (!driver.ParseStringIntoXMLData(doc.get(), text.c_str(), QoXMLScannerDriver::ProductionDocument, false,
                                       &QoXMLDataInitializer::Instance(), false, false))
    {
        QoString message;
        driver.GetLastError().GetMessageText(message);
        ADD_FAILURE() << "cannot parse '" << Utf8(text) << "': " << message.ToUTF8String();
        return nullptr;
    }
    return doc;
}

// The whole text of the tree from a fresh generator, produced in pieces of at most chunk units.
inline std::u16string Generate(QoXMLData* root, const QoXMLDataTextOptions& options, uint64_t chunk)
{
    QoXMLDataFinder* finder = QoXMLDataFinder::Create(root, options);
    std::u16string out;
    std::vector<char16_t> piece(chunk);
    for (;;)
    {
        const uint64_t n = finder->Match(piece.data(), chunk);
        EXPECT_LE(n, chunk);
        if (n == 0)
            break;
        out.append(piece.data(), n);
    }
    QoXMLDataFinder::Destroy(finder);
    return out;
}

inline std::u16string Generate(QoXMLData* root, uint64_t chunk = 65536)
{
    return Generate(root, QoXMLDataTextOptions(), chunk);
}

inline bool IsBlankText(const QoXMLData* node)
{
    if (node->GetKind() != QoXMLDataKind::Text)
        return false;
    for (const char16_t* p = node->GetText(); *p != 0; ++p)
        if (*p != u' ' && *p != u'\t' && *p != u'\r' && *p != u'\n')
            return false;
    return true;
}

// Source start and end of every node below the root (the root left out), in document order; with
// skipBlank, text nodes of white space only are left out (a parse of pretty-printed text has them
// where the tree it came from had none).
inline void CollectRanges(const QoXMLData* node, std::vector<std::pair<int32_t, int32_t>>& out,
                          bool skipBlank)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (skipBlank && IsBlankText(pos->node))
            continue;
        out.emplace_back(pos->node->GetSourceStart(), pos->node->GetSourceEnd());
        CollectRanges(pos->node, out, skipBlank);
    }
}

inline std::vector<std::pair<int32_t, int32_t>> Ranges(const QoXMLData* root, bool skipBlank = false)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    CollectRanges(root, out, skipBlank);
    return out;
}
} // namespace serializertest
