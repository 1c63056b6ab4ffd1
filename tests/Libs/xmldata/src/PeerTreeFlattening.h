#pragma once

// What the real-file tests share: a file decoded as the editor reads it, and libxml2's tree of a
// document as a flat list of items ("E:name", "N:prefix=uri", "A:name=value", "/E", "T:text",
// "D:cdata", "C:comment", "P:target data"), adjacent texts merged.

#include <libxml/tree.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"

namespace peertest
{
// The file decoded to UTF-16 through the buffers of the I/O layer, as a stream.
inline QoTextFrameBuffer OpenText(const std::filesystem::path& file)
{
    const QoString location = QoString::FromUTF8(file.string());
    QoIOEventHandler* handler = &QoIODefaultEventHandler::Instance();
    QoIORecoder decoder;
    CreateIODecoder(decoder, QoResourceIdentifier(location), handler, QoIODecoderOptions());
    QoTextFrameBuffer text;
    CreateRecodingFileBuffer(text, decoder, location, handler, QoIOAccessOptions());
    return text;
}

inline std::string Str(const xmlChar* text)
{
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

inline std::string QualifiedName(xmlNsPtr ns, const xmlChar* name)
{
    return ns != nullptr && ns->prefix != nullptr ? Str(ns->prefix) + ":" + Str(name) : Str(name);
}

// Adjacent texts are one item; an empty text adds nothing.
inline void AddText(std::vector<std::string>& out, const std::string& text)
{
    if (text.empty())
        return;
    if (!out.empty() && out.back().rfind("T:", 0) == 0)
        out.back() += text;
    else
        out.push_back("T:" + text);
}

// Flattens a DOCTYPE's internal subset; without one, the DOCTYPE adds nothing.
using SubsetFlattener = void (*)(xmlDtdPtr dtd, std::vector<std::string>& out);

inline void FlattenPeer(xmlDocPtr doc, xmlNodePtr node, std::vector<std::string>& out,
                        SubsetFlattener subset = nullptr)
{
    switch (node->type)
    {
    case XML_ELEMENT_NODE:
    {
        out.push_back("E:" + QualifiedName(node->ns, node->name));
        for (xmlNsPtr ns = node->nsDef; ns != nullptr; ns = ns->next)
            out.push_back("N:" + Str(ns->prefix) + "=" + Str(ns->href));
        for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next)
        {
            xmlChar* value = xmlNodeListGetString(doc, attr->children, 1);
            out.push_back("A:" + QualifiedName(attr->ns, attr->name) + "=" + Str(value));
            xmlFree(value);
        }
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
            FlattenPeer(doc, child, out, subset);
        out.push_back("/E");
        break;
    }
    case XML_TEXT_NODE:
        AddText(out, Str(node->content));
        break;
    case XML_CDATA_SECTION_NODE:
        out.push_back("D:" + Str(node->content));
        break;
    case XML_COMMENT_NODE:
        out.push_back("C:" + Str(node->content));
        break;
    case XML_PI_NODE:
        out.push_back("P:" + Str(node->name) + " " + Str(node->content));
        break;
    case XML_ENTITY_REF_NODE:
        // An entity the parser could not read stays a reference, as it stays in our text.
        AddText(out, "&" + Str(node->name) + ";");
        break;
    case XML_DTD_NODE:
        if (subset != nullptr)
            subset(reinterpret_cast<xmlDtdPtr>(node), out);
        break;
    default:
        break;
    }
}
} // namespace peertest
