#include <string_view>

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"

// Location paths of elements that do not depend on the prefixes of the element's own context: a step
// uses a prefix only when the document element declares one for the namespace, and otherwise names
// the namespace itself.

namespace
{
enum class PrefixAnswer
{
    None,
    Default,
    Prefixed,
};

// The document element: the first element child of a document root, else the root itself.
const QoXMLData* FindDocumentElement(const QoXMLData* node)
{
    const QoXMLData* top = node;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    if (top->GetKind() == QoXMLDataKind::XMLDocument)
        return top->GetFirstChildElement();
    return top;
}

// A non-empty prefix that the document element binds to the namespace wins over the default namespace.
PrefixAnswer FindDocumentPrefix(const QoXMLData* node, const char16_t* uri, const char16_t*& prefix)
{
    const QoXMLData* documentElement = FindDocumentElement(node);
    if (documentElement == nullptr)
        return PrefixAnswer::None;
    QoXMLDataScopeRecord::PrefixMap declarations;
    CollectInScopeNamespaces(documentElement, declarations, false);
    PrefixAnswer answer = PrefixAnswer::None;
    for (const auto& [key, declaration] : declarations)
    {
        if (std::u16string_view(declaration->GetText()) != std::u16string_view(uri))
            continue;
        if (key[0] != 0)
        {
            prefix = key;
            return PrefixAnswer::Prefixed;
        }
        answer = PrefixAnswer::Default;
    }
    return answer;
}

// An XPath literal; a namespace name with an apostrophe is quoted with double quotes instead.
void AppendLiteral(QoString& out, const char16_t* text)
{
    const char16_t quote = std::u16string_view(text).find(u'\'') == std::u16string_view::npos ? u'\'' : u'"';
    out.AppendChar(quote);
    out.Append(text);
    out.AppendChar(quote);
}
} // namespace

void QoXMLDataElement::GetLocationPath(QoString& out, bool withPositions) const
{
    out.Clear();
    if (parent != nullptr && parent->IsElement())
        parent->GetLocationPath(out, withPositions);
    out.AppendChar(u'/');

    const char16_t* uri = GetNamespaceURI();
    const char16_t* localName = GetLocalName();
    if (uri[0] == 0)
        out.Append(localName);
    else
    {
        const char16_t* prefix = nullptr;
        switch (FindDocumentPrefix(this, uri, prefix))
        {
        case PrefixAnswer::Prefixed:
            out.Append(prefix);
            out.AppendChar(u':');
            out.Append(localName);
            break;
        case PrefixAnswer::Default:
            out.Append(localName);
            break;
        case PrefixAnswer::None:
            out.Append(u"child::*[local-name() = ");
            AppendLiteral(out, localName);
            out.Append(u" and namespace-uri() = ");
            AppendLiteral(out, uri);
            out.AppendChar(u']');
            break;
        }
    }

    if (withPositions && parent != nullptr && !IsUniqueAmongNamesakes())
    {
        out.AppendChar(u'[');
        out.AppendInt(static_cast<int>(GetPositionAmongNamesakes()));
        out.AppendChar(u']');
    }
}
