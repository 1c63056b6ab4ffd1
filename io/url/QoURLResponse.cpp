#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "Libs/qocore/QoCharsetConversion.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/url/QoURLUtil.h"

QoXMLDataBaseStruct* ParseXMLResponse(int parseMode, const char16_t* text)
{
    // Replies of several threads never share a scanner run.
    static std::mutex responseParseLock;
    const std::lock_guard<std::mutex> hold(responseParseLock);
    if (parseMode == QoXMLScannerDriver::ModeNone || text == nullptr)
        return nullptr;
    QoXMLScannerDriver driver(false);
    return driver.ParseStringToEntityDocument(text, parseMode, false, nullptr, false);
}

QoXMLDataBaseStruct* QoURLUtil::ParseDetachedResponse(int parseMode)
{
    const std::unique_ptr<uint8_t, decltype(&std::free)> bytes(TakeData(true), &std::free);
    if (bytes == nullptr)
        return nullptr;
    const char* start = reinterpret_cast<const char*>(bytes.get());
    const auto length = static_cast<int>(strnlen(start, received));
    QoString text;
    if (ConvertBytesToQoString(start, length, text, u"utf-8") <= 0 || text.IsEmpty())
        return nullptr;
    return ParseXMLResponse(parseMode, text.c_str());
}
