/*
 * Compiles the selector or field of an identity constraint and tests nodes against it one at a
 * time, without building a node set. Compile runs the scanner with a builder that calls back into
 * the expression: a path start appends a path, and later events change the last one. Matching runs
 * backwards, the last step against the node itself, the step before it against its parent, and so
 * on towards the context. The name test condenses the last steps so that a walk can drop nodes
 * before that climb.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_XPathExpression.h"

#include "Libs/QoXMLScanner/generated/QoXMLScanner_XPath.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

#include <string>

const char16_t* QoXMLVal_XPathNamespaceMemo::Of(const QoXMLData* node)
{
    // The search goes by node, so a node without a namespace is remembered too. Once 64 nodes are
    // held, further ones are looked up afresh on each call.
    for (const auto& [known, uri] : entries)
        if (known == node)
            return uri;
    const char16_t* uri = node->GetNamespaceURI();
    // A few nodes per run are asked about (the node and the ancestors a path's steps reach).
    if (entries.size() < 64)
        entries.emplace_back(node, uri);
    return uri;
}

bool QoXMLVal_XPathStep::Matches(const QoXMLData* node, QoXMLVal_XPathNamespaceMemo* memo) const
{
    // Element steps select elements only: text, comments and the document are never named.
    if (IsAttribute() ? !node->IsAttribute() : !node->IsElement())
        return false;
    // A wildcard returns before any name is read, so it takes every namespace, and none.
    if (IsAnyName())
        return true;
    // The local name is read at once; the namespace name may take a walk to its declaration.
    if (localName.GetPointer() != nullptr && !localName.EqualsText(node->GetLocalName()))
        return false;
    return namespaceURI.EqualsText(memo ? memo->Of(node) : node->GetNamespaceURI());
}

bool QoXMLVal_XPathLocationPath::Matches(const QoXMLData* context, const QoXMLData* node,
                                         QoXMLVal_XPathNamespaceMemo* memo) const
{
    // "." and ".//." select elements: the self and descendant axes hold no attributes.
    if (steps.empty() && !node->IsElement())
        return false;
    // An anchored path reaches the context after exactly its steps: the parents are followed before
    // a name or namespace is read.
    if (IsAnchored())
    {
        // With the steps a and b, a node directly below the context climbs to the context at i = 0
        // and is refused at i = 1; a grandchild ends exactly on it. Without steps, just the
        // context itself passes.
        const QoXMLData* up = node;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            if (up == nullptr || up == context)
                return false;
            up = up->GetParent();
        }
        if (up != context)
            return false;
    }
    const QoXMLData* current = node;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    {
        // The walk never leaves the context's subtree.
        if (current == nullptr || current == context)
            return false;
        if (!step->Matches(current, memo))
            return false;
        current = current->GetParent();
    }
    // An unanchored path is done once its steps are used up, at whatever depth below the context
    // that happens.
    return !IsAnchored() || current == context;
}

void QoXMLVal_XPathLocationPath::AddNamedStep(bool isAttribute, const char16_t* namespaceURI,
                                              const char16_t* localName)
{
    // Steps have to be added in the order they are written, since Matches reads them from the
    // back.
    QoXMLVal_XPathStep step;
    step.namespaceURI = QoSymbol(namespaceURI);
    step.localName = QoSymbol(localName);
    step.flags = isAttribute ? QoXMLVal_XPathStep::FlagIsAttribute : 0;
    steps.push_back(step);
}

void QoXMLVal_XPathLocationPath::AddAnyNameStep(bool isAttribute)
{
    QoXMLVal_XPathStep step;
    step.flags = static_cast<uint8_t>(QoXMLVal_XPathStep::FlagAnyName |
                                      (isAttribute ? QoXMLVal_XPathStep::FlagIsAttribute : 0));
    steps.push_back(step);
}

void QoXMLVal_XPathLocationPath::SetAnchored(bool anchored)
{
    flags =
        anchored ? static_cast<uint8_t>(flags | FlagAnchored) : static_cast<uint8_t>(flags & ~FlagAnchored);
}

QoXMLVal_XPathExpression::~QoXMLVal_XPathExpression()
{
    Clear();
}

void QoXMLVal_XPathExpression::Init(bool isSelector)
{
    Clear();
    // The flags are set anew, so nothing of an earlier grammar or failure stays.
    flags = static_cast<uint8_t>(FlagIsValid | (isSelector ? FlagIsSelector : 0));
}

bool QoXMLVal_XPathExpression::Compile(const char16_t* text, const QoXMLData* scopeNode)
{
    const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
    QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(text, length, false));
    // The builder reports to this expression through its private base, which a member function can
    // reach.
    QoXMLScannerXPathBuilder builder(this, scopeNode);
    QoXMLScannerDriver driver(false);
    const bool ok = driver.ParseWithBuilder(
        buffer, &builder, IsSelector() ? QoXMLScanner_XPath_Selector : QoXMLScanner_XPath_Field, false,
        false);
    // Just the valid bit changes: the selector bit chosen by Init must survive for the next
    // Compile.
    flags = ok ? static_cast<uint8_t>(flags | FlagIsValid) : static_cast<uint8_t>(flags & ~FlagIsValid);
    return ok;
}

void QoXMLVal_XPathExpression::Clear()
{
    // The paths are owned here as raw pointers; the flags keep their values.
    for (QoXMLVal_XPathLocationPath* path : paths)
        delete path;
    paths.clear();
}

bool QoXMLVal_XPathExpression::Matches(const QoXMLData* context, const QoXMLData* node,
                                       QoXMLVal_XPathNamespaceMemo* memo) const
{
    // The paths are alternatives, so the first hit decides; without paths nothing matches. The
    // valid bit is not consulted.
    for (const QoXMLVal_XPathLocationPath* path : paths)
    {
        if (path->Matches(context, node, memo))
            return true;
    }
    return false;
}

QoXMLVal_XPathLocationPath* QoXMLVal_XPathExpression::AddPath()
{
    // Each path is its own heap object, so the returned pointer outlasts growth of the list, until
    // Clear.
    paths.push_back(new QoXMLVal_XPathLocationPath());
    return paths.back();
}

void QoXMLVal_XPathExpression::OnPathStart()
{
    AddPath();
}

void QoXMLVal_XPathExpression::OnPathUnanchored()
{
    if (!paths.empty())
        paths.back()->SetAnchored(false);
}

void QoXMLVal_XPathExpression::OnNamedStep(bool isAttribute, const char16_t* namespaceURI,
                                           const char16_t* localName)
{
    if (!paths.empty())
        paths.back()->AddNamedStep(isAttribute, namespaceURI, localName);
}

void QoXMLVal_XPathExpression::OnAnyNameStep(bool isAttribute)
{
    if (!paths.empty())
        paths.back()->AddAnyNameStep(isAttribute);
}

QoXMLVal_XPathNameTest::QoXMLVal_XPathNameTest(const QoXMLVal_XPathExpression& expression)
{
    for (const QoXMLVal_XPathLocationPath* path : expression.GetPaths())
    {
        const std::vector<QoXMLVal_XPathStep>& steps = path->GetSteps();
        // For a|* the wildcard opens the test, and the name a kept beside it no longer matters.
        // Namespaces are left out, so a node that passes still needs Matches.
        if (steps.empty() || steps.back().IsAnyName() || steps.back().localName.GetPointer() == nullptr)
            open = true;
        else
            names.emplace_back(steps.back().IsAttribute(),
                               std::u16string_view(steps.back().localName.c_str()));
    }
}

bool QoXMLVal_XPathNameTest::MayMatch(const QoXMLData* node) const
{
    if (open)
        return true;
    const bool attribute = node->IsAttribute();
    if (!attribute && !node->IsElement())
        return false;
    const char16_t* local = node->GetLocalName();
    return MayMatch(attribute, std::u16string_view(local ? local : u""));
}
