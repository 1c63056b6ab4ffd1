#pragma once

// The test catalogues of the XML conformance suite as rows of texts (a row per test: id, type,
// sections, URI and the description), read with the project's parser.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "platform/win32/PathText.h"
#include "tests/support/XmlconfCollections.h"

namespace qo_catalogue_rows
{
namespace fs = std::filesystem;

struct RealRow
{
    std::u16string cells[5];
};

inline std::u16string AllText(const QoXMLData* node)
{
    std::u16string text;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        int32_t kind = pos->node->GetKind();
        if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
            text += pos->node->GetText();
        else if (kind == QoXMLDataKind::Element)
            text += AllText(pos->node);
    }
    // Runs of white space become one blank, as the catalogue's line breaks are layout only.
    std::u16string out;
    for (char16_t c : text)
    {
        bool blank = c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
        if (blank && (out.empty() || out.back() == u' '))
            continue;
        out += blank ? u' ' : c;
    }
    while (!out.empty() && out.back() == u' ')
        out.pop_back();
    return out;
}

inline void CollectTests(const QoXMLData* node, std::vector<RealRow>& rows)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (!child->IsElement())
            continue;
        if (std::u16string_view(child->GetName()) == u"TEST")
            rows.push_back(
                RealRow{{child->GetAttributeValue(u"ID", u""), child->GetAttributeValue(u"TYPE", u""),
                         child->GetAttributeValue(u"SECTIONS", u""), child->GetAttributeValue(u"URI", u""),
                         AllText(child)}});
        CollectTests(child, rows);
    }
}

// A row per test of every collection, read as the conformance test reads them.
inline std::vector<RealRow> LoadCatalogues(const fs::path& root, size_t collections = SIZE_MAX)
{
    std::vector<RealRow> rows;
    for (const QoXmlconfCollection& collection : QoReadXmlconfCollections(root))
    {
        if (collections-- == 0)
            break;
        std::u16string wrapped = QoUTF8ToUTF16(collection.wrappedText);
        QoXMLDataXMLDocStruct* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
        QoXMLScannerDriver driver(false);
        if (driver.ParseStringIntoXMLData(document, wrapped.c_str(), QoXMLScannerDriver::ProductionDocument,
                                          false, &QoXMLDataInitializer::Instance(), false, false))
            CollectTests(document, rows);
        else
            ADD_FAILURE() << "the parser rejects " << collection.file;
        document->DeleteSelf();
    }
    return rows;
}

} // namespace qo_catalogue_rows
