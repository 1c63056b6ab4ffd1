#pragma once

// What the XInclude tests share: a document loaded through a file store and a facade of its own and
// read with its inclusions, the outcome as the kind of the facade's record, and the information set
// in a canonical form that leaves namespace declarations and comments aside (libxml2 writes the
// expected documents in the same form).

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValXInclude.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXMLValInfosetCanonical.h"

// The data tree's form leaves namespace declarations aside, as libxml2's attribute lists do.
inline void QoXIncludeCanonical(QoXMLData* node, std::string& out)
{
    QoInfosetCanonicalContent(node, out, false);
}

inline std::string QoXIncludeEscape(const xmlChar* text)
{
    const QoString wide = QoString::FromUTF8(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    return QoInfosetCanonicalEscape(wide.c_str());
}

inline std::string QoXIncludeQName(xmlNodePtr node)
{
    std::string name = reinterpret_cast<const char*>(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr)
        name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
    return name;
}

inline void QoXIncludeCanonical(xmlNodePtr node, std::string& out)
{
    for (; node != nullptr; node = node->next)
    {
        switch (node->type)
        {
        case XML_ELEMENT_NODE:
        {
            std::vector<std::pair<std::string, std::string>> attributes;
            for (xmlAttrPtr attribute = node->properties; attribute != nullptr; attribute = attribute->next)
            {
                std::string name = reinterpret_cast<const char*>(attribute->name);
                if (attribute->ns != nullptr && attribute->ns->prefix != nullptr)
                    name = std::string(reinterpret_cast<const char*>(attribute->ns->prefix)) + ":" + name;
                xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
                attributes.emplace_back(name, QoXIncludeEscape(value));
                xmlFree(value);
            }
            std::sort(attributes.begin(), attributes.end());
            out += "<" + QoXIncludeQName(node);
            for (const auto& [name, value] : attributes)
                out += " " + name + "=\"" + value + "\"";
            out += ">";
            QoXIncludeCanonical(node->children, out);
            out += "</" + QoXIncludeQName(node) + ">";
            break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            out += QoXIncludeEscape(node->content);
            break;
        case XML_PI_NODE:
            out += "<?" + std::string(reinterpret_cast<const char*>(node->name)) + " " +
                   (node->content ? reinterpret_cast<const char*>(node->content) : "") + "?>";
            break;
        case XML_ENTITY_REF_NODE:
            out += "&" + std::string(reinterpret_cast<const char*>(node->name)) + ";";
            break;
        default:
            break;
        }
    }
}

// The file read by libxml2 (entities expanded, DTD defaults added) in the canonical form; empty when
// it does not read.
inline std::string QoXIncludeLibxml2Canonical(const std::string& file)
{
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT |
                        XML_PARSE_DTDATTR | XML_PARSE_DTDLOAD;
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, options);
    std::string out;
    if (doc != nullptr)
        QoXIncludeCanonical(doc->children, out);
    xmlFreeDoc(doc);
    return out;
}

// The file read with its inclusions by `xmllint --xinclude` (offline) in the canonical form; failed
// tells whether xmllint reported an error. Run apart: libxml2's XInclude keeps memory of failed cases.
inline std::string QoXIncludeXmllintCanonical(const std::string& file, bool& failed)
{
    const std::string command =
        "xmllint --xinclude --noxincludenode --nonet --noent --dtdattr '" + file + "' 2>/dev/null";
    std::string bytes;
    failed = true;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            bytes.append(buffer, n);
        failed = ::pclose(pipe) != 0;
    }
    xmlDocPtr doc =
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), file.c_str(), nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT);
    std::string out;
    if (doc != nullptr)
        QoXIncludeCanonical(doc->children, out);
    xmlFreeDoc(doc);
    return out;
}

// A location entry as text: the file name of its document, then its steps ("/a[0]/xi:include[1]/@href").
inline std::string QoXIncludeLocationText(const QoXMLAppOutputMsgLocationRef& ref)
{
    if (ref.entry == nullptr)
        return "-";
    const QoXMLDataLocation& entry = *ref.entry;
    std::string name = entry.GetName() != nullptr ? QoString(entry.GetName()).ToUTF8String() : std::string();
    if (const size_t slash = name.rfind('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    std::string out = name.empty() ? "(this document)" : name;
    for (const QoXMLDataLocationStep& step : entry.GetSteps())
    {
        const std::string stepName =
            step.name != nullptr ? QoString(step.name).ToUTF8String() : std::string();
        switch (step.kind)
        {
        case QoXMLDataLocationStep::KindElement:
            out += "/" + stepName + "[" + std::to_string(step.index) + "]";
            break;
        case QoXMLDataLocationStep::KindAttributeName:
        case QoXMLDataLocationStep::KindAttributeValue:
            out += "/@" + stepName + (step.kind == QoXMLDataLocationStep::KindAttributeValue ? "=" : "");
            break;
        case QoXMLDataLocationStep::KindDefEntity:
            out += "/!ENTITY " + stepName;
            break;
        case QoXMLDataLocationStep::KindDefNotation:
            out += "/!NOTATION " + stepName;
            break;
        case QoXMLDataLocationStep::KindDoctype:
            out += "/!DOCTYPE " + stepName;
            break;
        case QoXMLDataLocationStep::KindText:
            out += "/text()[" + std::to_string(step.index) + "]";
            break;
        default:
            out += "/kind" + std::to_string(step.kind) + ":" + stepName;
            break;
        }
    }
    return out;
}

// The whole of a line tree as the output window gets it: per line its severity, text id, the text with
// its arguments put in, the cited clause and its link, the subject's place and path, and each argument
// with the place it leads to and its marked position; child lines indented below.
inline void QoXIncludeDumpLine(QoXMLAppOutputMsgLine& line, QoXMLDataLocationList* list, int depth,
                               std::string& out)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    QoXMLAppOutputMsgLineHelper helper(list);
    helper.ExpandMessageText(line.GetLevel(), line);
    static const char* const severities[] = {"hint", "warning", "error", "validation error"};
    const int severity = line.GetSeverity();
    out += indent + (severity >= 0 && severity <= 3 ? severities[severity] : "?") + " " +
           std::to_string(line.GetMessageId(line.GetLevel())) + ": " + helper.outputText.ToUTF8String() +
           "\n";
    QoXMLSpecBaseURLs urls;
    for (int i = 0; i < QoXMLSpecBaseURLs::Count; ++i)
        urls.urls[i] = QoString::FromUTF8("base" + std::to_string(i));
    const auto [section, link] = line.GetSpecReference(urls);
    if (!section.IsEmpty() || !link.IsEmpty())
        out += indent + "  cites: " + section.ToUTF8String() + " | " + link.ToUTF8String() + "\n";
    out += indent + "  subject: " + QoXIncludeLocationText(line.GetSubjectPart(list)) + "\n";
    QoXMLAppOutputMsgTextParts parts;
    line.CollectArguments(line.GetLevel(), list, parts);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const QoXMLAppOutputMsgTextPart& part = parts[i];
        out += indent + "  %" + std::to_string(i + 1) + " " + (part.IsQuoted() ? "'" : "") +
               part.text.ToUTF8String() + (part.IsQuoted() ? "'" : "") + " -> " +
               QoXIncludeLocationText(part.link);
        if (part.definitionLink.entry != nullptr)
            out += " (definition " + QoXIncludeLocationText(part.definitionLink) + ")";
        if (part.errorPosition >= 0)
            out += " at " + std::to_string(part.errorPosition);
        out += "\n";
    }
    for (const QoXMLAppOutputMsgLineHandle& child : line.GetChildLines())
        if (child)
            QoXIncludeDumpLine(*child, list, depth + 1, out);
}

// The lines of a facade's records (errors first, then warnings), dumped whole; the report is the first
// error line's text.
inline std::string QoXIncludeDumpLines(QoXMLValidator& facade, std::string* report = nullptr)
{
    QoXMLAppOutputMsgLineVector lines;
    CollectValidatorMessageLines(&facade, lines, CollectErrorLines | CollectWarningLines);
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    std::string out;
    for (const QoXMLAppOutputMsgLineHandle& line : lines)
        if (line)
        {
            QoXIncludeDumpLine(*line, list, 0, out);
            if (report != nullptr && report->empty())
            {
                QoXMLAppOutputMsgLineHelper helper(list);
                helper.RenderLine(line->GetLevel(), *line);
                *report = helper.outputText.ToUTF8String();
            }
        }
    QoXMLDataLocationList::Destroy(list);
    return out;
}

// One document read with its inclusions through a store and facade of its own.
struct QoXIncludeOutcome
{
    bool loaded = false;
    int32_t kind = 0; // the facade's record, 0 without one
    std::string detail;
    uint64_t number = 0;
    std::vector<int32_t> nested; // kinds of the record's nested records
    std::string canonical;
    std::vector<int32_t> warnings;
    std::string report;    // the text of the first line the records give
    std::string lines;     // every line of the records, dumped whole
    std::string mainClass; // the class of the first line
};

inline QoXIncludeOutcome QoXIncludeRead(const std::string& file)
{
    QoXIncludeOutcome outcome;
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    const QoString location = QoString::FromUTF8(file);
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    if (node == nullptr)
    {
        outcome.detail = error.c_str() ? QoString(error.c_str()).ToUTF8String() : std::string();
        return outcome;
    }
    outcome.loaded = true;
    const QoInfoset_InformationItem item = QoXIncludeResolveDocument(facade, node);
    if (const QoXMLValidatorException* record = facade.GetCurrentException();
        record != nullptr && record->kind != 0)
    {
        outcome.kind = record->kind;
        outcome.number = record->number;
        for (const QoXMLValidatorException& part : record->nested)
            outcome.nested.push_back(part.kind);
        if (!record->detail.IsNull() && record->detail.c_str() != nullptr)
            outcome.detail = QoString(record->detail.c_str()).ToUTF8String();
    }
    else if (item.IsNull())
        outcome.kind = -1;
    for (const QoXMLValidatorException& warning : facade.GetWarningRecords())
        outcome.warnings.push_back(warning.kind);
    outcome.lines = QoXIncludeDumpLines(facade, &outcome.report);
    QoXMLAppOutputMsgLineVector lines;
    CollectValidatorMessageLines(&facade, lines, CollectErrorLines | CollectWarningLines);
    if (!lines.empty() && lines.front())
    {
        const std::string name = typeid(*lines.front()).name();
        const size_t at = name.find("QoXMLValidator");
        outcome.mainClass = at == std::string::npos ? name : name.substr(at);
    }
    if (!item.IsNull())
        QoXIncludeCanonical(node, outcome.canonical);
    outcome.canonical = QoInfosetCanonicalWithoutSpaceBetweenTags(outcome.canonical);
    return outcome;
}
