// qoxml_pull: reads one XML file as the text views read big documents, without a tree - either
// walking a lazily scanned document depth-first (every child, one per level held at a time) or
// passing it through the SAX2 builder to an empty handler - or, as the yardstick, through libxml2's
// SAX2 parser with empty callbacks. Timed as a whole process by bench/pull_compare.sh.
//
// Usage: qoxml_pull pull|sax2|libxml2-sax2 FILE
// Prints the number of elements; exit status 1 when the file is not well-formed, 2 on wrong use.

#include <libxml/parser.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Libs/QoXMLScanner/src/QoXMLScannerPullXMLData.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"

namespace
{
// A depth-first walk that holds one position per level.
uint64_t WalkPulled(QoXMLData* document)
{
    uint64_t elements = 0;
    std::vector<std::pair<QoXMLData*, QoXMLDataChildPos>> stack;
    stack.emplace_back(document, document->BeginChildren());
    while (!stack.empty())
    {
        auto& [node, pos] = stack.back();
        if (node->IsEnd(pos))
        {
            stack.pop_back();
            if (!stack.empty())
                QoXMLData::StepAfterVisit(stack.back().second);
            continue;
        }
        QoXMLData* child = pos->node;
        if (child->IsElement())
        {
            ++elements;
            stack.emplace_back(child, child->BeginChildren());
            continue;
        }
        QoXMLData::StepAfterVisit(pos);
    }
    return elements;
}

struct CountingHandler : QoXMLSAX2DefaultHandler
{
    void StartElement(const QoXMLSAX2Text&, const QoXMLSAX2Text&, const QoXMLSAX2Text&,
                      const QoXMLSAX2Attributes&) override
    {
        ++elements;
    }
    uint64_t elements = 0;
};

void LibxmlStartElement(void* user, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                        int, const xmlChar**)
{
    ++*static_cast<uint64_t*>(user);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: qoxml_pull pull|sax2|libxml2-sax2 FILE\n");
        return 2;
    }
    const char* mode = argv[1];
    uint64_t elements = 0;
    if (std::strcmp(mode, "libxml2-sax2") == 0)
    {
        xmlSAXHandler sax{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = LibxmlStartElement;
        if (xmlSAXUserParseFile(&sax, &elements, argv[2]) != 0)
            return 1;
        std::printf("%s: %llu elements\n", argv[2], static_cast<unsigned long long>(elements));
        return 0;
    }
    const QoString location = QoString::FromUTF8(argv[2]);
    QoIOEventHandler* handler = &QoIODefaultEventHandler::Instance();
    QoIORecoder decoder;
    CreateIODecoder(decoder, QoResourceIdentifier(location), handler, QoIODecoderOptions());
    QoTextFrameBuffer text;
    CreateRecodingFileBuffer(text, decoder, location, handler, QoIOAccessOptions());
    QoXMLScannerDriver driver(false);
    bool parsed = false;
    if (std::strcmp(mode, "pull") == 0)
    {
        QoXMLScannerPullXMLDataXMLDocStruct* document = driver.CreatePullDocument(text, false);
        if (document != nullptr)
        {
            try
            {
                elements = WalkPulled(document);
                parsed = true;
            }
            catch (const QoXMLScannerError& error)
            {
                driver.GetLastError() = error;
            }
            document->DeleteSelf();
        }
    }
    else if (std::strcmp(mode, "sax2") == 0)
    {
        CountingHandler counter;
        parsed = driver.ParseSAX2(&counter, text, QoXMLScannerDriver::ProductionDocument, false, false);
        elements = counter.elements;
    }
    else
    {
        std::fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    if (!parsed)
    {
        QoString message;
        driver.GetLastError().GetMessageText(message);
        std::fprintf(stderr, "%s: %s\n", argv[2], message.ToUTF8String().c_str());
        return 1;
    }
    std::printf("%s: %llu elements\n", argv[2], static_cast<unsigned long long>(elements));
    return 0;
}
