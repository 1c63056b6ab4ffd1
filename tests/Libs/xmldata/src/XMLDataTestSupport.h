#pragma once

// Helpers of the data-tree tests: a compact text form of a subtree, so that a table row can state the
// shape a tree must have, and small builders.

#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataCData.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataPI.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/Utf8.h"

namespace xmldatatest
{
using ::Utf8;

// A form of its own for some node kinds: the text that stands for the node (its children follow in
// parentheses all the same), or an empty string to leave the node to the common form.
using NodeForm = std::string (*)(const QoXMLData* node);

// Children in list order, separated by ",": an element as its name, "=" and its own text when it has
// one, and its children in parentheses; an attribute as "@name=value"; a text in double quotes; a CDATA
// section in brackets; a comment after "!"; a processing instruction after "?"; an XML declaration as
// "XML" with its children; any other node as "#kind:name". A form of its own goes first.
inline std::string Describe(const QoXMLData* node, NodeForm own = nullptr);

inline std::string DescribeChildren(const QoXMLData* node, NodeForm own = nullptr)
{
    std::string out;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (!out.empty())
            out += ",";
        out += Describe(pos->node, own);
    }
    return out;
}

inline std::string Describe(const QoXMLData* node, NodeForm own)
{
    std::string out = own != nullptr ? own(node) : std::string();
    if (out.empty())
    {
        switch (node->GetKind())
        {
        case QoXMLDataKind::Element:
            out = Utf8(node->GetName());
            if (node->GetText()[0] != 0)
                out += "=" + Utf8(node->GetText());
            break;
        case QoXMLDataKind::Attribute:
            return "@" + Utf8(node->GetName()) + "=" + Utf8(node->GetText());
        case QoXMLDataKind::Text:
            return "\"" + Utf8(node->GetText()) + "\"";
        case QoXMLDataKind::CData:
            return "[" + Utf8(node->GetText()) + "]";
        case QoXMLDataKind::Comment:
            return "!" + Utf8(node->GetText());
        case QoXMLDataKind::PI:
            return "?" + Utf8(node->GetName());
        case QoXMLDataKind::XMLDecl:
            out = "XML";
            break;
        default:
            out = "#" + std::to_string(node->GetKind()) + ":" + Utf8(node->GetName());
            break;
        }
    }
    if (node->HasChildren())
        out += "(" + DescribeChildren(node, own) + ")";
    return out;
}

// Appends a new node of the kind with the name (ignored by unnamed kinds) and text.
inline QoXMLData* Add(QoXMLData* parent, int32_t kind, const char16_t* name, const char16_t* text = nullptr)
{
    QoXMLData* node = QoXMLData::CreateNodeOfKind(kind, parent->GetStore());
    if (name != nullptr)
        node->SetName(name);
    if (text != nullptr)
        node->SetText(text);
    parent->AppendChild(node);
    return node;
}

inline QoXMLData* AddText(QoXMLData* parent, const char16_t* text)
{
    return Add(parent, QoXMLDataKind::Text, nullptr, text);
}

// The n-th child (from 0), or null.
inline QoXMLData* Child(const QoXMLData* node, int n)
{
    QoXMLDataChildPos pos = node->BeginChildren();
    for (; !node->IsEnd(pos) && n > 0; --n)
        pos = pos->next;
    return node->IsEnd(pos) ? nullptr : pos->node;
}

inline QoXMLDataChildPos PosOf(const QoXMLData* node, int n)
{
    QoXMLDataChildPos pos = node->BeginChildren();
    for (; !node->IsEnd(pos) && n > 0; --n)
        pos = pos->next;
    return pos;
}

// Takes the recorded changes back, last first, the way an editor's undo would, using only the fields
// of the parts. With kept given, an insertion is unlinked and its node kept there, as an editor that
// can redo does (later parts may name entries inside it), instead of being erased.
inline void TakeBack(QoXMLUndoStep& undo, std::vector<NodeHolder>* kept = nullptr)
{
    for (size_t i = undo.GetPartCount(); i-- > 0;)
    {
        QoXMLUndoPart* part = undo.GetPart(i);
        switch (part->changeKind)
        {
        case QoXMLUndoPart::ChangeText:
        {
            QoXMLData* node = part->position ? part->position->node : part->parent;
            node->SetText(part->oldText);
            break;
        }
        case QoXMLUndoPart::ChangeInsert:
            if (kept != nullptr)
            {
                QoXMLData* node = part->position->node;
                part->parent->GetChildList()->Unlink(part->position);
                part->position->node = nullptr;
                QoXMLDataChildList::FreeEntry(part->position);
                node->SetParent(nullptr);
                kept->emplace_back(node);
                break;
            }
            part->parent->EraseChild(part->position, nullptr);
            break;
        case QoXMLUndoPart::ChangeErase:
        case QoXMLUndoPart::ChangeEraseTable:
        {
            QoXMLDataChildPos entry = part->keptEntries.Begin();
            part->ReleaseEntry(entry);
            part->parent->GetChildList()->LinkBefore(part->nextPosition, entry);
            break;
        }
        case QoXMLUndoPart::ChangeMove:
        {
            QoXMLDataChildPos entry = part->position;
            QoXMLData* now = entry->node->GetParent();
            now->GetChildList()->Unlink(entry);
            part->parent->GetChildList()->LinkBefore(part->nextPosition, entry);
            entry->node->SetParent(part->parent);
            break;
        }
        default:
            break;
        }
    }
}

// Builds children from the text form of Describe (without nesting inside attributes and texts):
// `e=own(@a=1,"t",[c],!c,?pi,XML(@version=1.0),#10:root(#11:SYSTEM))`.
class TreeBuilder
{
public:
    explicit TreeBuilder(const std::string& text) : s(text) {}

    void Children(QoXMLData* parent)
    {
        while (i < s.size() && s[i] != ')')
        {
            Node(parent);
            if (i < s.size() && s[i] == ',')
                ++i;
        }
    }

private:
    std::u16string Until(const char* stops)
    {
        std::string out;
        while (i < s.size() && std::string(stops).find(s[i]) == std::string::npos)
            out += s[i++];
        return QoString::FromUTF8(out).c_str();
    }

    void Node(QoXMLData* parent)
    {
        char c = s[i];
        if (c == '"')
        {
            ++i;
            std::u16string t = Until("\"");
            ++i;
            AddText(parent, t.c_str());
            return;
        }
        if (c == '[')
        {
            ++i;
            std::u16string t = Until("]");
            ++i;
            Add(parent, QoXMLDataKind::CData, nullptr, t.c_str());
            return;
        }
        if (c == '!' || c == '?')
        {
            ++i;
            std::u16string t = Until(",)");
            Add(parent, c == '!' ? QoXMLDataKind::Comment : QoXMLDataKind::PI, c == '?' ? t.c_str() : nullptr,
                c == '!' ? t.c_str() : nullptr);
            return;
        }
        if (c == '@')
        {
            ++i;
            std::u16string n = Until("=");
            ++i;
            std::u16string v = Until(",)");
            Add(parent, QoXMLDataKind::Attribute, n.c_str(), v.c_str());
            return;
        }
        int32_t kind = QoXMLDataKind::Element;
        if (c == '#')
        {
            ++i;
            kind = std::stoi(QoString(Until(":").c_str()).ToUTF8String());
            ++i;
        }
        QoXMLData* node;
        if (s.compare(i, 3, "XML") == 0 && kind == QoXMLDataKind::Element)
        {
            i += 3;
            node = Add(parent, QoXMLDataKind::XMLDecl, nullptr);
        }
        else
        {
            std::u16string n = Until("=(,)");
            node = Add(parent, kind, n.c_str());
            if (i < s.size() && s[i] == '=')
            {
                ++i;
                std::u16string t = Until("(,)");
                node->SetText(t.c_str());
            }
        }
        if (i < s.size() && s[i] == '(')
        {
            ++i;
            Children(node);
            ++i;
        }
    }

    std::string s;
    size_t i = 0;
};

inline void Build(QoXMLData* parent, const std::string& text)
{
    TreeBuilder(text).Children(parent);
}
} // namespace xmldatatest
