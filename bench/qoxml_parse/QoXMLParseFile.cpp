// qoxml_parse: reads one XML file into a data tree as the editor loads a document - the bytes decoded
// to UTF-16 through the file and recoding buffers, the document production run by the driver with
// the data-tree builder - then counts the elements, frees the tree and exits. Timed as a whole
// process by bench/parse_compare.sh against xmllint and DOMCount on the same files.
//
// Usage: qoxml_parse FILE
// Prints the number of elements; exit status 1 when the file is not well-formed, 2 on wrong use.

#include <cstdint>
#include <cstdio>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"

namespace
{
uint64_t CountElements(const QoXMLData* node)
{
    uint64_t n = node->IsElement() ? 1 : 0;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        n += CountElements(pos->node);
    return n;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qoxml_parse FILE\n");
        return 2;
    }
    const QoString location = QoString::FromUTF8(argv[1]);
    QoIOEventHandler* handler = &QoIODefaultEventHandler::Instance();

    QoIORecoder decoder;
    CreateIODecoder(decoder, QoResourceIdentifier(location), handler, QoIODecoderOptions());
    QoTextFrameBuffer text;
    CreateRecodingFileBuffer(text, decoder, location, handler, QoIOAccessOptions());

    QoXMLDataXMLDocStruct* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
    QoXMLScannerDriver driver(false);
    const bool parsed = driver.ParseBufferIntoXMLData(document, text, QoXMLScannerDriver::ProductionDocument,
                                                      false, false, false);
    int status = 0;
    if (parsed)
    {
        std::printf("%s: %llu elements\n", argv[1], static_cast<unsigned long long>(CountElements(document)));
    }
    else
    {
        QoString message;
        driver.GetLastError().GetMessageText(message);
        std::fprintf(stderr, "%s: %s\n", argv[1], message.ToUTF8String().c_str());
        status = 1;
    }
    document->DeleteSelf();
    return status;
}
