/*
 * Gathers what the scanner reports about one step, two names and two flag bits, and sends it to
 * the target as a single call when the step ends. The name, attribute and wildcard events only
 * fill these fields; the step end chooses the call from them and then empties them. Path starts
 * and the descendant mark are passed on at once, so they must arrive before the steps they apply
 * to.
 */
#include "Libs/QoXMLScanner/src/QoXMLScannerXPathBuilder.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

QoXMLScannerXPathBuilder::QoXMLScannerXPathBuilder(QoXMLScannerXPathTarget* target, const QoXMLData* scope)
    : expression(target), scopeNode(scope)
{
}

void QoXMLScannerXPathBuilder::OnXPathNCName(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    // An empty firstName means that the step has no name yet. For p:item it receives p and
    // secondName receives item; a lone item stays in firstName and is sent as the local name.
    QoString& out = firstName.IsEmpty() ? firstName : secondName;
    if (&out == &firstName)
        firstNameStart = match.start;
    out.Clear();
    // The end of a match is its last unit, not one past it: start 4 and end 6 give three units.
    for (uint64_t p = match.start; p <= match.end; ++p)
        out.AppendChar(state->CharAt(p));
}

void QoXMLScannerXPathBuilder::OnXPathDescendant(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    expression->OnPathUnanchored();
}

void QoXMLScannerXPathBuilder::OnXPathStepEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    const bool isAttribute = (flags & FlagAttribute) != 0;
    if (firstName.IsEmpty())
    {
        // Both * and @* come here, since neither brings a name.
        expression->OnAnyNameStep(isAttribute);
    }
    else if ((flags & FlagWildcard) != 0 || !secondName.IsEmpty())
    {
        // A prefix that no declaration in scope binds is an error: resolving it to no namespace would
        // make a mistyped prefix silently select nothing.
        const QoXMLDataAttr* declaration = QoXMLData::FindNamespaceDeclaration(scopeNode, firstName.c_str());
        if (declaration == nullptr)
        {
            const uint64_t at = firstNameStart;
            QoString prefix;
            prefix.MoveAssign(firstName);
            // Without this reset, the next step on the same builder would begin with the second
            // name and flags of the failed one.
            secondName.Clear();
            flags = 0;
            throw QoXMLScannerError(u"Libs/QoXMLScanner/src/QoXMLScannerXPathBuilder", __LINE__, at,
                                    static_cast<uint64_t>(prefix.GetLength()), QoXMLScannerError::KindSyntax,
                                    prefix.c_str(), nullptr);
        }
        const char16_t* namespaceURI = const_cast<QoXMLDataAttr*>(declaration)->GetValue();
        // For p:* the local name is null and only the namespace restricts the step.
        expression->OnNamedStep(isAttribute, namespaceURI,
                                (flags & FlagWildcard) != 0 ? nullptr : secondName.c_str());
    }
    else
    {
        // An unprefixed name is sent without a namespace; the declarations in scope are not
        // consulted for it.
        expression->OnNamedStep(isAttribute, nullptr, firstName.c_str());
    }
    firstName.Clear();
    secondName.Clear();
    flags = 0;
}

void QoXMLScannerXPathBuilder::OnXPathAttribute(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    flags = static_cast<uint8_t>(flags | FlagAttribute);
}

void QoXMLScannerXPathBuilder::OnXPathWildcard(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    flags = static_cast<uint8_t>(flags | FlagWildcard);
}

void QoXMLScannerXPathBuilder::OnXPathPathStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    expression->OnPathStart();
}

void QoXMLScannerXPathBuilder::OnXPathFieldPathStart(QoXMLScannerState* state, uint64_t* position)
{
    OnXPathPathStart(state, position);
}
