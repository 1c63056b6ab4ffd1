/*
 * Turns the raw bytes of a WebDAV reply into a document tree and reads values out of it. The bytes
 * lose a leading byte-order mark, are decoded as UTF-8 and go through the scanner under one
 * process-wide lock. The resulting tree belongs to the caller, who can hold it in a QoURLDocument.
 * The element helpers accept a null node, so their calls nest without checks in between.
 */
#include "io/url/QoURLResponse.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "Libs/qocore/QoCharsetConversion.h"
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

namespace
{
// A reply may start with the UTF-8 byte-order mark; the document starts after it.
std::string_view QoURLWithoutBOM(const char* bytes, size_t length)
{
    std::string_view text(bytes, length);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}
} // namespace

bool QoURLIsXMLResponse(const char* bytes, size_t length)
{
    const std::string_view text = QoURLWithoutBOM(bytes, length);
    // The second test admits documents without a declaration, such as one that starts with
    // "<D:multistatus". An HTML page that lacks the word is not taken for a WebDAV document.
    return text.starts_with("<?xml") ||
           (text.starts_with('<') && text.find("multistatus") != std::string_view::npos);
}

QoXMLDataBaseStruct* QoURLParseResponseBytes(int parseMode, const char* bytes, size_t length)
{
    if (bytes == nullptr || length == 0)
        return nullptr;
    const std::string_view body = QoURLWithoutBOM(bytes, length);
    QoString text;
    if (ConvertBytesToQoString(body.data(), static_cast<int>(body.size()), text, u"utf-8") <= 0 ||
        text.IsEmpty())
        return nullptr;
    return ParseXMLResponse(parseMode, text.c_str());
}

QoXMLDataBaseStruct* QoURLUtil::ParseDetachedResponse(int parseMode)
{
    // Taking the buffer out leaves the object without a response, and the pointer frees it on
    // every return. That is possible because the parse works on a decoded copy, not on these
    // bytes.
    const std::unique_ptr<uint8_t, decltype(&std::free)> bytes(TakeData(true), &std::free);
    if (bytes == nullptr)
        return nullptr;
    const char* start = reinterpret_cast<const char*>(bytes.get());
    return QoURLParseResponseBytes(parseMode, start, strnlen(start, received));
}

bool QoURLHasLocalName(const QoXMLData* node, const char16_t* name)
{
    const char16_t* local = node != nullptr ? node->GetLocalName() : nullptr;
    return local != nullptr && std::u16string_view(local) == name;
}

QoString QoURLUnescaped(const char16_t* text)
{
    QoString value(text != nullptr ? text : u"");
    value.UnescapeEntities(true, true);
    return value;
}

QoString QoURLNodeText(const QoXMLData* node)
{
    if (node == nullptr)
        return QoString();
    if (const char16_t* own = node->GetText(); own != nullptr && *own != 0)
        return QoURLUnescaped(own);
    // The first text or CDATA child decides, even when more follow; child elements and other kinds
    // are passed over.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (child == nullptr)
            continue;
        // Character data keeps its references as written; a CDATA section holds none.
        if (child->GetKind() == QoXMLDataKind::Text)
            return QoURLUnescaped(child->GetText());
        if (child->GetKind() == QoXMLDataKind::CData)
            return QoString(child->GetText() != nullptr ? child->GetText() : u"");
    }
    return QoString();
}

const QoXMLData* QoURLFirstElement(const QoXMLData* node)
{
    // The walk has no early exit, so it visits every element and the null test keeps the first
    // one.
    const QoXMLData* first = nullptr;
    QoURLForEachElement(node, nullptr,
                        [&](const QoXMLData* element)
                        {
                            if (first == nullptr)
                                first = element;
                        });
    return first;
}

bool QoURLReadVersionProperty(const QoXMLData* property, QoURLVersionProperties& state)
{
    // A checked-in or checked-out property counts only when its first element is an href; an empty
    // one leaves the flag as it was. The flags are combined with |=, so a later propstat of the
    // same response cannot clear what an earlier one set.
    if (QoURLHasLocalName(property, u"displayname"))
        state.displayName = QoURLNodeText(property);
    else if (QoURLHasLocalName(property, u"checked-out"))
        state.checkedOut |= QoURLHasLocalName(QoURLFirstElement(property), u"href");
    else if (QoURLHasLocalName(property, u"checked-in"))
        state.checkedIn |= QoURLHasLocalName(QoURLFirstElement(property), u"href");
    else if (QoURLHasLocalName(property, u"supported-method-set"))
        QoURLForEachElement(property, nullptr,
                            [&](const QoXMLData* method)
                            {
                                const char16_t* name = method->GetAttributeValue(u"name", nullptr);
                                if (name != nullptr && std::u16string_view(name) == u"UNCHECKOUT")
                                    state.undoable = true;
                            });
    else
        return false;
    return true;
}
