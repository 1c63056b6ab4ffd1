/*
 * Turns raw fuzz bytes into UTF-16 text and drives the XML, DTD, JSON and XPath code with it. The
 * table at the end pairs each target's name with its function. The targets defined here return 0
 * whether or not the input is accepted, and free what they parse from it; the two fixed XPath
 * documents are instead kept and shared between calls.
 */
#include "fuzz/QoFuzzTargets.h"

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_XPathExpression.h"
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
// A document parsed once for the process; null when the text does not parse.
QoXMLData* FuzzFixedDocument(const char16_t* text)
{
    QoXMLScannerDriver driver(false);
    // The temporary string made from the text lives to the end of this full expression, so it
    // lasts through the parse.
    return driver.ParseEntityDocument(FuzzBufferOver(text), QoXMLScannerDriver::ModeDocument, false, nullptr,
                                      false);
}

QoXMLData* FuzzFirstElement(QoXMLData* node)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
            return pos->node;
    return nullptr;
}

// The context stays the same all the way down while the node changes. The match result is dropped,
// since running the matcher is the point.
void FuzzMatchEach(const QoXMLVal_XPathExpression& expression, const QoXMLData* context, QoXMLData* node)
{
    if (node->IsElement())
        expression.Matches(context, node);
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        FuzzMatchEach(expression, context, pos->node);
}
} // namespace

// Decodes UTF-8 leniently so that no input is refused: a byte that starts no valid sequence
// becomes the code unit of the same value, and decoding resumes at the next byte. C3 A9 gives
// U+00E9, while a lone FF gives U+00FF. Overlong forms and encoded surrogates pass through
// unchecked, so the text may hold unpaired surrogates.
std::u16string QoFuzzDecodeInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    // Enough for any input, as no sequence yields more units than it has bytes.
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
        // The length test keeps the continuation reads below inside the data when a sequence is
        // cut off at the end.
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
            // For U+1F600 the offset is 0xF600, which gives the pair D83D DE00.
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
    // The last byte picks the mode and still counts as text: a final "}" (0x7D) turns conversion
    // on, a final newline (0x0A) leaves it off.
    const bool convert = size != 0 && (data[size - 1] & 1) != 0;
    QoXMLDataXMLDocStruct* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
    QoXMLScannerDriver driver(false);
    driver.ParseJSON(FuzzBufferOver(text), document, convert);
    document->DeleteSelf();
    return 0;
}

int QoFuzzXPath(const uint8_t* data, size_t size)
{
    static QoXMLData* scopeDocument = FuzzFixedDocument(
        u"<xs:key xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:a='urn:a' xmlns:b='urn:b'/>");
    static QoXMLData* instance =
        FuzzFixedDocument(u"<a:r xmlns:a='urn:a' x='1'><a:s a:y='2'><t>v</t><a:s/></a:s><b xmlns='urn:b' "
                          u"z=''><a:t/></b></a:r>");
    // The size must be tested before data[0] is read and before size - 1, which would wrap at
    // zero.
    if (size == 0 || scopeDocument == nullptr || instance == nullptr)
        return 0;
    const std::u16string text = QoFuzzDecodeInput(data + 1, size - 1);
    QoXMLVal_XPathExpression expression;
    // Only the lowest bit of the first byte matters; the expression starts at the second byte.
    expression.Init((data[0] & 1) != 0);
    if (expression.Compile(text.c_str(), FuzzFirstElement(scopeDocument)))
    {
        const QoXMLData* root = FuzzFirstElement(instance);
        FuzzMatchEach(expression, root, FuzzFirstElement(instance));
    }
    return 0;
}

const QoFuzzTarget qoFuzzTargets[] = {
    {"xml_document", QoFuzzXMLDocument},
    {"dtd", QoFuzzDTD},
    {"json", QoFuzzJSON},
    {"xpath", QoFuzzXPath},
    {"content_model", QoFuzzContentModel},
    {"pattern", QoFuzzPattern},
};
// Taken from the array itself, so a new entry in the table is counted without a change here.
const size_t qoFuzzTargetCount = sizeof(qoFuzzTargets) / sizeof(qoFuzzTargets[0]);
