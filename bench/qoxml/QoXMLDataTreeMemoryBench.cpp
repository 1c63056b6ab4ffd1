// Memory of a data tree: bytes per element node and per attribute of a tree of one million small
// elements built through the node API, against libxml2's tree of the same document in the same run.
// Both are measured from the allocator (bytes in use before and after the tree is made), so pools,
// interned strings and allocator headers all count.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

namespace
{
constexpr int ElementCount = 1000000;
// A few distinct element names, as in a real document.
const char* const ElementNames[] = {"e", "item", "entry", "x"};
const char16_t* const ElementNames16[] = {u"e", u"item", u"entry", u"x"};
constexpr int NameCount = 4;

// Bytes the allocator has handed out and not got back: small chunks and mapped chunks, headers included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// <r><e a="1"/><item a="2"/>...</r>, or the same without attributes.
std::string MakeDocument(bool withAttributes)
{
    std::string text = "<r>";
    for (int i = 0; i < ElementCount; ++i)
    {
        text += '<';
        text += ElementNames[i % NameCount];
        if (withAttributes)
            text += " a=\"" + std::to_string(i + 1) + '"';
        text += "/>";
    }
    text += "</r>";
    return text;
}

// The decimal digits of n as UTF-16, in a caller's buffer.
const char16_t* Digits(int n, char16_t (&buffer)[16])
{
    char bytes[16];
    const int length = std::snprintf(bytes, sizeof bytes, "%d", n);
    for (int i = 0; i <= length; ++i)
        buffer[i] = static_cast<char16_t>(bytes[i]);
    return buffer;
}

// The tree of MakeDocument made through the node API; returns the bytes it took.
size_t MeasureOwnTree(bool withAttributes, QoXMLDataXMLDocStruct*& doc)
{
    const size_t before = HeapInUse();
    doc = new QoXMLDataXMLDocStruct();
    QoXMLDataElement* root = doc->AppendNewElement(u"r", nullptr);
    char16_t value[16];
    for (int i = 0; i < ElementCount; ++i)
    {
        QoXMLDataElement* element = root->AppendNewElement(ElementNames16[i % NameCount], nullptr);
        if (withAttributes)
            element->AppendNewAttribute(u"a", Digits(i + 1, value));
    }
    return HeapInUse() - before;
}

size_t MeasureLibxml2Tree(const std::string& text, xmlDocPtr& doc)
{
    const size_t before = HeapInUse();
    doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "tree.xml", nullptr, 0);
    return HeapInUse() - before;
}

// Process-wide objects of both sides (the default store, node pools, libxml2's tables) are made before
// anything is measured.
void WarmUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    xmlInitParser();
    const char small[] = "<r><e a=\"1\"/></r>";
    xmlFreeDoc(xmlReadMemory(small, sizeof small - 1, "warm.xml", nullptr, 0));
    QoXMLDataXMLDocStruct* doc = new QoXMLDataXMLDocStruct();
    doc->AppendNewElement(u"r", nullptr)->AppendNewElement(u"e", nullptr)->AppendNewAttribute(u"a", u"1");
    doc->DeleteSelf();
}

// The figures only count when the trees hold what the document holds.
bool HasAllElements(const QoXMLDataXMLDocStruct* doc, bool withAttributes)
{
    const QoXMLDataElement* root = doc->GetRootElement();
    if (root == nullptr || root->GetChildListConst()->Count() != ElementCount)
        return false;
    const QoXMLData* last = root->EndChildren()->prev->node;
    return !withAttributes || last->GetAttributeValue(u"a", nullptr) != nullptr;
}

bool HasAllElements(xmlDocPtr doc, bool withAttributes)
{
    const xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (root == nullptr || xmlChildElementCount(root) != ElementCount)
        return false;
    return !withAttributes || xmlHasProp(xmlLastElementChild(root), BAD_CAST "a") != nullptr;
}

void Report(benchmark::State& state, size_t plain, size_t attributed)
{
    state.counters["bytes_per_element"] = static_cast<double>(plain) / ElementCount;
    state.counters["bytes_per_attribute"] =
        (static_cast<double>(attributed) - static_cast<double>(plain)) / ElementCount;
    state.counters["bytes_plain_tree"] = static_cast<double>(plain);
    state.counters["bytes_attributed_tree"] = static_cast<double>(attributed);
}

void BM_TreeMemory_Ontoforge(benchmark::State& state)
{
    WarmUp();
    for (auto _ : state)
    {
        size_t bytes[2];
        for (bool withAttributes : {false, true})
        {
            QoXMLDataXMLDocStruct* doc = nullptr;
            bytes[withAttributes] = MeasureOwnTree(withAttributes, doc);
            const bool complete = HasAllElements(doc, withAttributes);
            doc->DeleteSelf();
            if (!complete)
            {
                state.SkipWithError("the tree lacks elements or attributes");
                return;
            }
        }
        Report(state, bytes[0], bytes[1]);
    }
}

void BM_TreeMemory_Libxml2(benchmark::State& state)
{
    WarmUp();
    const std::string plainText = MakeDocument(false);
    const std::string attributedText = MakeDocument(true);
    for (auto _ : state)
    {
        size_t bytes[2];
        for (bool withAttributes : {false, true})
        {
            xmlDocPtr doc = nullptr;
            bytes[withAttributes] = MeasureLibxml2Tree(withAttributes ? attributedText : plainText, doc);
            const bool complete = HasAllElements(doc, withAttributes);
            xmlFreeDoc(doc);
            if (!complete)
            {
                state.SkipWithError("libxml2 did not parse the whole document");
                return;
            }
        }
        Report(state, bytes[0], bytes[1]);
    }
}
} // namespace

// One pass each: the figures are sizes, not times.
BENCHMARK(BM_TreeMemory_Ontoforge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeMemory_Libxml2)->Iterations(1)->Unit(benchmark::kMillisecond);
