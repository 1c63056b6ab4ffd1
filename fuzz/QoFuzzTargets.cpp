#include "fuzz/QoFuzzTargets.h"

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

namespace
{
QoTextFrameBuffer FuzzBufferOver(const std::u16string& text)
{
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
}

int FuzzParseEntity(const uint8_t* data, size_t size, int32_t kind)
{
    const std::u16string text = QoFuzzDecodeInput(data, size);
    QoXMLScannerDriver driver(false);
    if (QoXMLDataBaseStruct* document =
            driver.ParseEntityDocument(FuzzBufferOver(text), kind, false, nullptr, false))
        document->DeleteSelf();
    return 0;
}
} // namespace

std::u16string QoFuzzDecodeInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    text.reserve(size);
    size_t i = 0;
    while (i < size)
    {
        const uint8_t b = data[i];
        size_t length = b < 0x80             ? 1
                        : (b & 0xE0) == 0xC0 ? 2
                        : (b & 0xF0) == 0xE0 ? 3
                        : (b & 0xF8) == 0xF0 ? 4
                                             : 0;
        uint32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = length != 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k)
        {
            valid = (data[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (data[i + k] & 0x3F);
        }
        if (!valid || c > 0x10FFFF)
        {
            text.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        if (c >= 0x10000)
        {
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
        {
            text.push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
    return text;
}

int QoFuzzXMLDocument(const uint8_t* data, size_t size)
{
    return FuzzParseEntity(data, size, QoXMLScannerDriver::ModeDocument);
}

int QoFuzzDTD(const uint8_t* data, size_t size)
{
    return FuzzParseEntity(data, size, QoXMLScannerDriver::ModeExternalSubset);
}

int QoFuzzJSON(const uint8_t* data, size_t size)
{
    const std::u16string text = QoFuzzDecodeInput(data, size);
    const bool convert = size != 0 && (data[size - 1] & 1) != 0;
    QoXMLDataXMLDocStruct* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
    QoXMLScannerDriver driver(false);
    driver.ParseJSON(FuzzBufferOver(text), document, convert);
    document->DeleteSelf();
    return 0;
}

const QoFuzzTarget qoFuzzTargets[] = {
    {"xml_document", QoFuzzXMLDocument},
    {"dtd", QoFuzzDTD},
    {"json", QoFuzzJSON},
};
const size_t qoFuzzTargetCount = sizeof(qoFuzzTargets) / sizeof(qoFuzzTargets[0]);
