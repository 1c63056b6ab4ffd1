/*
 * Stores named values as attributes of a current XML element and nested scopes as child elements,
 * and reads both back. One cursor serves both directions: BeginChild and EndChild move it while a
 * tree is built, whereas reading steps through a list of children taken by BeginChildIteration,
 * using EnterCurrentChild, LeaveCurrentChild and NextChild until EndChildIteration. WriteValue
 * encodes a value in two layers, and ReadValue undoes them in reverse order. While an element is
 * tracked, values found and children left are struck from its unread lists, so the rest is what
 * nobody asked for.
 */
#include "settings/xml/ToXMLT.h"

#include <algorithm>
#include <string>

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"

namespace morvane::serialize
{
namespace
{
// Whether the unit at i is no character of XML 1.0: a control other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, or half of a surrogate pair without its other half.
bool IsNonXMLUnit(const char16_t* text, size_t i)
{
    const char16_t c = text[i];
    if (c < 0x20)
        return c != u'\t' && c != u'\n' && c != u'\r';
    if (c == 0xFFFE || c == 0xFFFF)
        return true;
    // Looking one unit ahead stays inside the text: after the last unit comes the terminating 0,
    // which is no low half, so a high half at the end counts as unpaired.
    if (c >= 0xD800 && c <= 0xDBFF)
        return !(text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
    if (c >= 0xDC00 && c <= 0xDFFF)
        return i == 0 || !(text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF);
    return false;
}

// No character reference can carry what XML 1.0 does not allow ("&#1;" is not well-formed), so the
// value itself carries such a unit as the text "&#N;" (N decimal), which the attribute escapes
// again; a "&#" of the value's own becomes "&#38;#", so that every value reads back as it was.
QoString EncodeNonXMLUnits(const char16_t* text)
{
    QoString out;
    for (size_t i = 0; text[i]; ++i)
    {
        if (IsNonXMLUnit(text, i))
        {
            out += u"&#";
            out.AppendInt(static_cast<int>(text[i]));
            out.AppendChar(u';');
        }
        else if (text[i] == u'&' && text[i + 1] == u'#')
            out += u"&#38;";
        else
            out.AppendChar(text[i]);
    }
    return out;
}

// Undoes EncodeNonXMLUnits; other references in the text stay as they are.
void DecodeNonXMLUnits(QoString& value)
{
    const char16_t* text = value.c_str();
    if (!text || !std::char_traits<char16_t>::find(text, static_cast<size_t>(value.GetLength()), u'&'))
        return;
    QoString out;
    for (size_t i = 0; text[i];)
    {
        if (text[i] == u'&' && text[i + 1] == u'#')
        {
            size_t k = i + 2;
            uint32_t code = 0;
            // Stopping once the code exceeds 0xFFFF keeps the sum from overflowing: the largest it
            // can reach is 65535 * 10 + 9 = 655359.
            while (text[k] >= u'0' && text[k] <= u'9' && code <= 0xFFFF)
                code = code * 10 + static_cast<uint32_t>(text[k++] - u'0');
            // The unit is tested as a text of its own, so half of a surrogate pair always counts
            // as unpaired here: "&#55357;" (0xD83D) is decoded whatever stands next to it.
            const char16_t unit[2] = {static_cast<char16_t>(code), 0};
            // Only what the encoder can write is decoded, which is 38 or a unit XML does not
            // allow. "&#65;" fails the test and is copied as it stands.
            if (k > i + 2 && text[k] == u';' && code <= 0xFFFF && (code == u'&' || IsNonXMLUnit(unit, 0)))
            {
                out.AppendChar(static_cast<char16_t>(code));
                // Scanning goes on behind the ";", so a decoded "&" is not taken for the start of
                // another reference.
                i = k + 1;
                continue;
            }
        }
        out.AppendChar(text[i++]);
    }
    value = out;
}
} // namespace

// Strikes the node from the unread lists of its parent. It does nothing when the node is null, has
// no parent, or the parent is not tracked, so callers need not know whether tracking is on.
template <class S> void ToXMLT<S>::MarkRead(QoXMLData* node)
{
    auto it = node && node->GetParent() ? unread.find(node->GetParent()) : unread.end();
    if (it == unread.end())
        return;
    for (auto* list : {&it->second.attributes, &it->second.elements})
        list->erase(std::remove(list->begin(), list->end(), node), list->end());
}

template <class S> void ToXMLT<S>::WriteValue(const char16_t* name, const char16_t* text)
{
    if (current == nullptr)
    {
        S::ReportError(0, name, nullptr);
        return;
    }
    // The tree keeps an attribute as written between its quotes. Tab, line feed and carriage return
    // go in as character references: a reader normalises them to spaces when they stand as they are.
    QoString written = EncodeNonXMLUnits(text ? text : u"");
    // Escaping has to follow the encoding: unit 1 becomes "&#1;" and then "&amp;#1;", which a
    // parser hands back as "&#1;" for DecodeNonXMLUnits.
    written.EscapeXML(true, u"\t\n\r");
    current->AppendNewAttribute(name, written.c_str());
}

// Answers through the inherited missing and currentText. Both are set to "not found" first, so
// every early exit leaves them right. currentText points into textBuffer and holds only until the
// next ReadValue.
template <class S> void ToXMLT<S>::ReadValue(const char16_t* name)
{
    this->missing = 1;
    this->currentText = nullptr;
    if (current == nullptr)
    {
        S::ReportError(0, name, nullptr);
        return;
    }
    if (QoXMLDataAttr* attribute = current->FindAttribute(name))
    {
        // A parsed attribute carries its expanded value when it held references; one written here
        // holds the escaped text.
        if (const char16_t* expanded = attribute->GetExpandedValue())
            textBuffer = expanded;
        else
        {
            textBuffer = attribute->GetText();
            textBuffer.UnescapeEntities(true, true);
        }
        DecodeNonXMLUnits(textBuffer);
        this->currentText = textBuffer.c_str();
        this->missing = 0;
        MarkRead(attribute);
    }
}

// Replaces the contents of names; without a current element the list stays as it was passed.
template <class S> void ToXMLT<S>::ListValueNames(qovector<QoString>& names)
{
    if (current == nullptr)
    {
        S::ReportError(0, nullptr, nullptr);
        return;
    }
    names.clear();
    for (QoXMLDataKindIterator it = current->BeginChildrenOfKind(QoXMLDataKind::Attribute); !it.IsEnd();
         it.Next())
        names.push_back(QoString(it.Node()->GetName()));
}

template <class S> void ToXMLT<S>::BeginChild(const char16_t* name)
{
    if (current == nullptr)
    {
        S::ReportError(0, name, nullptr);
        return;
    }
    QoXMLData* child = current->AppendNewElement(name, nullptr);
    elementStack.push_back(current);
    current = child;
}

// Returns to the parent saved by BeginChild; a call without an open scope does nothing.
template <class S> void ToXMLT<S>::EndChild()
{
    if (elementStack.empty())
        return;
    QoXMLData* child = current;
    current = elementStack.back();
    elementStack.pop_back();
    // The cursor is already back on the parent here, which is what erases the child. A child that
    // has children or text is kept.
    if (S::GetOptions().dropEmptyChildren && child && !child->HasChildren() &&
        QoXMLData::TextLength(child->GetText()) == 0)
        current->EraseChild(child->GetPositionInParent());
}

// Copies the child elements into a list of their own and pushes it, so iterations can nest.
// Without a current element an empty walk is still pushed, which gives EndChildIteration its own
// entry to pop.
template <class S> void ToXMLT<S>::BeginChildIteration()
{
    Walk walk{current, {}, 0};
    if (current)
        for (QoXMLDataKindIterator it = current->BeginChildrenOfKind(QoXMLDataKind::Element); !it.IsEnd();
             it.Next())
            walk.children.push_back(it.Node());
    walks.push_back(std::move(walk));
}

// Null is the only sign that the children are used up, because NextChild and EnterCurrentChild
// return true even past the end.
template <class S> const char16_t* ToXMLT<S>::GetCurrentChildName()
{
    if (walks.empty() || walks.back().index >= walks.back().children.size())
        return nullptr;
    return walks.back().children[walks.back().index]->GetName();
}

template <class S> bool ToXMLT<S>::NextChild(bool)
{
    if (!walks.empty())
        ++walks.back().index;
    return true;
}

// Past the last child the cursor stays where it is.
template <class S> bool ToXMLT<S>::EnterCurrentChild()
{
    if (!walks.empty() && walks.back().index < walks.back().children.size())
        current = walks.back().children[walks.back().index];
    return true;
}

template <class S> bool ToXMLT<S>::LeaveCurrentChild()
{
    if (!walks.empty())
    {
        // Must run before the cursor moves, while current is still the child. The child counts as
        // read once it is left, even if parts of its own content were not read.
        MarkRead(current);
        current = walks.back().element;
    }
    return true;
}

template <class S> void ToXMLT<S>::EndChildIteration()
{
    if (!walks.empty())
        walks.pop_back();
}

// Returns the element as the handle for the other tracking calls. Null means there is no element
// or it is tracked already, so a nested call cannot refill lists that are partly struck off.
template <class S> void* ToXMLT<S>::BeginUnreadTracking()
{
    if (current == nullptr || unread.count(current))
        return nullptr;
    Unread& record = unread[current];
    for (QoXMLDataKindIterator it = current->BeginChildrenOfKind(QoXMLDataKind::Attribute); !it.IsEnd();
         it.Next())
        record.attributes.push_back(it.Node());
    for (QoXMLDataKindIterator it = current->BeginChildrenOfKind(QoXMLDataKind::Element); !it.IsEnd();
         it.Next())
        record.elements.push_back(it.Node());
    return current;
}

// The handle serves only as a map key. Null is never a key, since tracking refuses a null element,
// so a null or ended handle gives false.
template <class S> bool ToXMLT<S>::HasUnread(void* node)
{
    auto it = unread.find(static_cast<QoXMLData*>(node));
    return it != unread.end() && (!it->second.attributes.empty() || !it->second.elements.empty());
}

// Either list may be null. When both are given, entry i of texts belongs to entry i of names.
// Texts come as the tree stores them, without the unescaping done by ReadValue.
template <class S>
void ToXMLT<S>::GetUnreadValues(void* node, qovector<QoString>* names, qovector<QoString>* texts)
{
    auto it = unread.find(static_cast<QoXMLData*>(node));
    if (it == unread.end())
        return;
    if (names)
        names->clear();
    if (texts)
        texts->clear();
    for (QoXMLData* attribute : it->second.attributes)
    {
        if (names)
            names->push_back(QoString(attribute->GetName()));
        if (texts)
            texts->push_back(QoString(attribute->GetText()));
    }
}

template <class S> void ToXMLT<S>::GetUnreadChildren(void* node, qovector<QoString>* names)
{
    auto it = unread.find(static_cast<QoXMLData*>(node));
    if (it == unread.end() || names == nullptr)
        return;
    names->clear();
    for (QoXMLData* element : it->second.elements)
        names->push_back(QoString(element->GetName()));
}

// The member bodies are in this source file, so another base class S needs its own instantiation
// here.
template class ToXMLT<Serializer>;
} // namespace morvane::serialize
