#pragma once

// Reading the XML replies of WebDAV servers: whether a reply is a document at all, its decoding
// and parse, and the walk over the elements by local name.

#include <cstddef>
#include <memory>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"

// A reply that begins with "<?xml", or begins with "<" and holds "multistatus"; anything else is
// read as a text listing.
bool QoURLIsXMLResponse(const char* bytes, size_t length);

// Decodes the bytes as UTF-8 and parses them with ParseXMLResponse; null when nothing decodes or
// the text does not parse.
QoXMLDataBaseStruct* QoURLParseResponseBytes(int parseMode, const char* bytes, size_t length);

// Deletes a parsed reply with everything under it.
struct QoURLDeleteNode
{
    void operator()(QoXMLData* node) const
    {
        if (node != nullptr)
            node->DeleteSelf();
    }
};
using QoURLDocument = std::unique_ptr<QoXMLData, QoURLDeleteNode>;

// Whether the node's local name (the part after any prefix) is the name; exact case.
bool QoURLHasLocalName(const QoXMLData* node, const char16_t* name);

// The tree keeps texts as written: this reads their references, so that names compare as the
// server meant them.
QoString QoURLUnescaped(const char16_t* text);

// The node's own text, or, when that is empty, the text of its first character-data child, with
// its references read.
QoString QoURLNodeText(const QoXMLData* node);

// Calls visit for every element child of the node whose local name is the name.
template <class Visit> void QoURLForEachElement(const QoXMLData* node, const char16_t* name, Visit visit)
{
    if (node == nullptr)
        return;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node != nullptr && pos->node->IsElement() &&
            (name == nullptr || QoURLHasLocalName(pos->node, name)))
            visit(pos->node);
}

// The first element child of the node, or null.
const QoXMLData* QoURLFirstElement(const QoXMLData* node);

// Calls visit for every "response" child of the node's "multistatus" children.
template <class Visit> void QoURLForEachResponse(const QoXMLData* node, Visit visit)
{
    QoURLForEachElement(node, u"multistatus",
                        [&](const QoXMLData* multistatus)
                        { QoURLForEachElement(multistatus, u"response", visit); });
}

// Walks one "response" of a multistatus: calls property for every element under its "propstat"
// and "prop" children, and returns its href (the text of its "href" child).
template <class Property> QoString QoURLReadResponse(const QoXMLData* response, Property property)
{
    QoString href;
    QoURLForEachElement(response, u"href",
                        [&](const QoXMLData* node)
                        {
                            if (href.IsEmpty())
                                href = QoURLNodeText(node);
                        });
    QoURLForEachElement(response, u"propstat",
                        [&](const QoXMLData* propstat)
                        {
                            QoURLForEachElement(propstat, u"prop",
                                                [&](const QoXMLData* prop)
                                                { QoURLForEachElement(prop, nullptr, property); });
                        });
    return href;
}

// What the properties of one "response" tell of its versioning: its display name, whether it is
// checked in or out, and whether its methods include UNCHECKOUT.
struct QoURLVersionProperties
{
    QoString displayName;
    bool checkedIn = false;
    bool checkedOut = false;
    bool undoable = false;
};

// Reads one property element of a response into the versioning state; false when it is none of
// "displayname", "checked-in", "checked-out" and "supported-method-set".
bool QoURLReadVersionProperty(const QoXMLData* property, QoURLVersionProperties& state);
