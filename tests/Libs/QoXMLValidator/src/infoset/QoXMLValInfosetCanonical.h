#pragma once

// The information set of a document written in the canonical form of the XML conformance suite:
// no declarations, no comments, attributes in name order, start and end tags for every element and
// the characters & < > " TAB LF CR as references. A document whose DTD declares notations is written
// in the second form: a DOCTYPE listing them by name comes first. Also loads a document through the
// facade and validates it, so that its information set is built.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetXMLData.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "io/store/QoXMLFileStorage.h"

inline std::string QoInfosetCanonicalEscape(const char16_t* text)
{
    std::u16string out;
    for (const char16_t* c = text; c != nullptr && *c != 0; ++c)
    {
        switch (*c)
        {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\t':
            out += u"&#9;";
            break;
        case u'\n':
            out += u"&#10;";
            break;
        case u'\r':
            out += u"&#13;";
            break;
        default:
            out += *c;
        }
    }
    return QoString(out.c_str()).ToUTF8String();
}

inline std::string QoInfosetCanonicalName(QoXMLData* node)
{
    return node->GetName() != nullptr ? QoString(node->GetName()).ToUTF8String() : std::string();
}

inline bool QoInfosetCanonicalIsDeclaration(const std::string& name)
{
    return name == "xmlns" || name.rfind("xmlns:", 0) == 0;
}

// The children of the node as the information set has them. Unexpanded references are written as
// "&name;" so that a comparison shows them. Without declarations, namespace declarations are left
// out (libxml2's trees keep them apart from the attributes).
inline void QoInfosetCanonicalContent(QoXMLData* node, std::string& out, bool declarations = true)
{
    QoXMLDataInfosetIterator it = QoXMLDataInfosetIterator::ForNode(node);
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string content;
    for (it.First(); it.IsValid(); it.Next())
    {
        QoXMLData* child = it.Current();
        switch (child->GetKind())
        {
        case QoXMLDataKind::Attribute:
            if (declarations || !QoInfosetCanonicalIsDeclaration(QoInfosetCanonicalName(child)))
                attributes.emplace_back(QoInfosetCanonicalName(child),
                                        QoInfosetCanonicalEscape(child->GetValue()));
            break;
        case QoXMLDataKind::Element:
            QoInfosetCanonicalContent(child, content, declarations);
            break;
        case QoXMLDataKind::Text:
        case QoXMLDataKind::CData:
            content += QoInfosetCanonicalEscape(child->GetValue());
            break;
        case QoXMLDataKind::PI:
            content += "<?" + QoInfosetCanonicalName(child) + " " +
                       (child->GetValue() ? QoString(child->GetValue()).ToUTF8String() : std::string()) +
                       "?>";
            break;
        case 27:
            content += "&" + QoInfosetCanonicalName(child) + ";";
            break;
        default:
            break;
        }
    }
    if (node->GetKind() != QoXMLDataKind::Element)
    {
        out += content;
        return;
    }
    std::sort(attributes.begin(), attributes.end());
    out += "<" + QoInfosetCanonicalName(node);
    for (const auto& [name, value] : attributes)
        out += " " + name + "=\"" + value + "\"";
    out += ">" + content + "</" + QoInfosetCanonicalName(node) + ">";
}

// The form without the white space that stands alone between two tags: the data tree keeps no such
// text, while libxml2 and the suite's outputs do.
inline std::string QoInfosetCanonicalWithoutSpaceBetweenTags(const std::string& form)
{
    std::string out;
    size_t at = 0;
    while (at < form.size())
    {
        const size_t close = form.find('>', at);
        if (close == std::string::npos)
        {
            out += form.substr(at);
            break;
        }
        out += form.substr(at, close + 1 - at);
        const size_t open = form.find('<', close);
        const std::string between =
            form.substr(close + 1, open == std::string::npos ? std::string::npos : open - close - 1);
        std::string rest = between;
        for (const char* blank : {"&#10;", "&#13;", "&#9;", " "})
            for (size_t p = rest.find(blank); p != std::string::npos; p = rest.find(blank))
                rest.erase(p, std::string(blank).size());
        if (!rest.empty() || open == std::string::npos)
            out += between;
        at = open == std::string::npos ? form.size() : open;
    }
    return out;
}

// The notations of the validated document's DTD as the second canonical form lists them before the
// document element; nothing when the DTD declares none.
inline std::string QoInfosetCanonicalNotations(QoXMLValidator& facade, QoXMLData* document)
{
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    const QoXMLValInfoset_validator& infoset = validator.GetInfoset();
    QoSymbol doctype;
    QoXMLValInfosetNodeMap notations;
    if (infoset.SelectDoctype(doctype, facade.GetDocumentLocation(document)).IsNull() ||
        infoset.CollectNotations(notations, document->GetStore()) == 0)
        return std::string();
    std::string root;
    QoXMLDataInfosetIterator it = QoXMLDataInfosetIterator::ForNode(document);
    for (it.First(); it.IsValid() && root.empty(); it.Next())
        if (it.Current()->GetKind() == QoXMLDataKind::Element)
            root = QoInfosetCanonicalName(it.Current());
    const auto literal = [](const char16_t* text) { return " '" + QoString(text).ToUTF8String() + "'"; };
    std::string out = "<!DOCTYPE " + root + " [\n";
    for (const auto& [name, node] : notations)
    {
        const auto* notation = static_cast<const QoXMLValInfosetXMLData_Notation*>(node.get());
        out += "<!NOTATION " + QoString(name.c_str()).ToUTF8String();
        if (notation->GetPublicId() != nullptr)
            out += " PUBLIC" + literal(notation->GetPublicId());
        else
            out += " SYSTEM";
        if (notation->GetSystemId() != nullptr)
            out += literal(notation->GetSystemId());
        out += ">\n";
    }
    return out + "]>\n";
}

// The document in the canonical form that fits it.
inline std::string QoInfosetCanonicalDocument(QoXMLValidator& facade, QoXMLData* document)
{
    std::string out = QoInfosetCanonicalNotations(facade, document);
    QoInfosetCanonicalContent(document, out);
    return out;
}

// The document loaded and validated through a facade of its own; null and the reason when either
// fails. The facade must outlive the node.
inline QoXMLData* QoInfosetLoadAndValidate(QoXMLValidator& facade, const std::string& file,
                                           std::string& failure)
{
    const QoString location = QoString::FromUTF8(file);
    QoSymbol error;
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    if (node == nullptr)
    {
        failure = "load: " + (error.c_str() ? QoString(error.c_str()).ToUTF8String() : std::string());
        return nullptr;
    }
    facade.Validate(node, false, false, false);
    if (const QoXMLValidatorException* record = facade.GetCurrentException(); record && record->kind != 0)
    {
        failure = std::to_string(record->kind) + " " +
                  (record->clause ? QoString(record->clause).ToUTF8String() : std::string());
        if (std::getenv("QO_INFOSET_SHOW") != nullptr && !record->detail.IsNull())
            std::cout << file << ": " << QoString(record->detail.c_str()).ToUTF8String() << "\n";
        return nullptr;
    }
    return node;
}
