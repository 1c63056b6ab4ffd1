/*
 * Collects namespaces, settles one prefix for each and writes the needed declarations onto an
 * element. Recording calls fill entries, taken and recordOrder, and set dirty while some namespace
 * still lacks a prefix; AssignPrefixes clears that backlog when a prefix is first asked for.
 * GetPrefix and GetPrefixAtNode mark what the generated names use, and DeclareNamespaces reads
 * those marks, so it has to run after the last name has been given its prefix.
 */
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorNamespacePrefixMap.h"

#include <string>

#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"

namespace
{
const char16_t* const XMLNamespaceText = u"http://www.w3.org/XML/1998/namespace";
const char16_t* const SchemaNamespaceText = u"http://www.w3.org/2001/XMLSchema";
const char16_t* const InstanceNamespaceText = u"http://www.w3.org/2001/XMLSchema-instance";

const std::u16string& NoPrefix()
{
    // GetPrefix returns a reference, so the empty answer needs storage that outlives the call.
    static const std::u16string empty;
    return empty;
}

bool IsEmpty(const QoSymbol& s)
{
    return !s.GetPointer() || !s.c_str() || !*s.c_str();
}

std::u16string Text(const char16_t* s)
{
    // Building a std::u16string from a null pointer is undefined, so null becomes empty text.
    return s ? std::u16string(s) : std::u16string();
}

// The namespace that the scope of node binds to the prefix; empty when none does.
std::u16string BoundNamespace(const QoXMLData* node, const char16_t* prefix)
{
    QoXMLDataAttr* attribute = QoXMLData::FindNamespaceDeclaration(node, prefix);
    return attribute ? Text(AttributeValueText(attribute).c_str()) : std::u16string();
}

// A declaration's value is kept as it would be written: markup characters escaped.
QoString EscapedValue(const QoSymbol& ns)
{
    const char16_t* text = ns.c_str() ? ns.c_str() : u"";
    QoString out;
    // False when nothing needed escaping; out is then left alone.
    if (!QoString::EscapeXMLText(text, out, true, nullptr))
        return QoString(text);
    return out;
}
} // namespace

void QoXMLValidatorNamespacePrefixMap::AddNamespace(const QoSymbol& ns, const char16_t* wantedPrefix,
                                                    bool declared)
{
    // No namespace needs no prefix.
    if (IsEmpty(ns))
        return;
    auto at = entries.find(ns);
    if (declared && wantedPrefix && !taken.count(wantedPrefix))
    {
        // A known namespace takes the declared prefix only while it still waits for one; a prefix
        // already settled may be in names handed out earlier. If the wanted prefix is empty, dirty
        // is still set from the first recording, so AssignPrefixes will revisit the entry.
        if (at != entries.end())
        {
            if (at->second.needsPrefix)
            {
                at->second.prefix = wantedPrefix;
                at->second.needsPrefix = false;
                taken.insert(wantedPrefix);
            }
            return;
        }
        // The empty prefix is entered too, so a second default declaration for another namespace
        // finds it taken and falls through to the code below.
        taken.insert(wantedPrefix);
        entries.emplace(ns, Entry{ns, wantedPrefix, false, false});
        recordOrder.push_back(ns);
        // A default declaration still needs a prefix for attributes.
        if (!*wantedPrefix)
            dirty = true;
        return;
    }
    if (at != entries.end())
        return;
    // Also reached when the declared prefix belongs to another namespace: if "a" is held by the
    // first, a second one declared with "a" waits here and later gets a generated prefix such as
    // "n1".
    entries.emplace(ns, Entry{ns, std::u16string(), true, false});
    recordOrder.push_back(ns);
    dirty = true;
}

void QoXMLValidatorNamespacePrefixMap::AddNamespaceDeclarations(const QoXMLData* element,
                                                                bool defaultDeclared)
{
    if (!element)
        return;
    bool defaultSeen = false;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* attribute = pos->node;
        if (!attribute->IsAttribute())
            continue;
        // Null marks an attribute that declares no namespace, while an empty string marks a
        // default declaration.
        const char16_t* prefix = QoXMLDataScopeRecord::DeclaredPrefix(attribute->GetName());
        if (!prefix)
            continue;
        const QoSymbol value = AttributeValueText(attribute);
        if (*prefix)
        {
            AddNamespace(value, prefix, true);
            continue;
        }
        AddNamespace(value, prefix, !defaultDeclared && !defaultSeen);
        // Set even if the value was empty and AddNamespace recorded nothing, so a later default
        // declaration on the element still does not count as declared.
        defaultSeen = true;
    }
}

const std::u16string& QoXMLValidatorNamespacePrefixMap::GetPrefix(const QoSymbol& ns, bool defaultAllowed)
{
    if (IsEmpty(ns))
        return NoPrefix();
    // The default namespace is answered without touching its entry; defaultUsed alone makes
    // DeclareNamespaces write the default declaration.
    if (defaultAllowed && !IsEmpty(defaultNamespace) && ns.Compare(defaultNamespace) == 0)
    {
        defaultUsed = true;
        return NoPrefix();
    }
    if (!entries.count(ns))
        AddNamespaceWithoutPrefix(ns);
    // A namespace just recorded has no prefix yet, so this must come before the entry is read. The
    // returned reference stays valid because map nodes do not move and entries are not erased.
    AssignPrefixes();
    Entry& entry = entries.find(ns)->second;
    entry.used = true;
    return entry.prefix;
}

std::u16string QoXMLValidatorNamespacePrefixMap::GetPrefixAtNode(const QoXMLData* node, const QoSymbol& ns,
                                                                 bool& hasDefaultDeclaration,
                                                                 bool defaultAllowed)
{
    hasDefaultDeclaration = false;
    if (!node)
        return GetPrefix(ns, defaultAllowed);
    if (IsEmpty(ns))
    {
        hasDefaultDeclaration = !BoundNamespace(node, u"").empty();
        return std::u16string();
    }
    const std::u16string space = ns.c_str();
    // The prefix "xml" is bound by the XML namespaces standard itself, so no declaration is looked
    // up or recorded.
    if (space == XMLNamespaceText)
        return u"xml";
    if (defaultAllowed && BoundNamespace(node, u"") == space)
        return std::u16string();
    // The nearest declaration of the namespace whose prefix no nearer declaration rebinds.
    for (const QoXMLData* n = node; n; n = n->GetParent())
    {
        const QoXMLDataScopeRecord::PrefixMap* declarations =
            n->IsElement() ? n->GetNamespaceDeclarations() : nullptr;
        if (!declarations)
            continue;
        // If an outer element binds "p" to the wanted namespace and an inner one binds "p"
        // elsewhere, the lookup from node finds the inner attribute and the outer "p" is rejected.
        for (const auto& [prefix, attribute] : *declarations)
            if (prefix && *prefix && Text(AttributeValueText(attribute).c_str()) == space &&
                QoXMLData::FindNamespaceDeclaration(node, prefix) == attribute)
                return prefix;
    }
    // Nothing in scope fits, so the prefix comes from the map and is marked used; prefixes found
    // in scope above are not marked, as they are already declared.
    return GetPrefix(ns, defaultAllowed);
}

void QoXMLValidatorNamespacePrefixMap::SetDefaultNamespace(const QoSymbol& ns)
{
    if (IsEmpty(ns))
        return;
    // The entry is needed even for the default, since an unprefixed attribute belongs to no
    // namespace and its name must have a real prefix.
    if (!entries.count(ns))
        AddNamespaceWithoutPrefix(ns);
    defaultNamespace = ns;
}

void QoXMLValidatorNamespacePrefixMap::AssignPrefixes()
{
    if (!dirty)
        return;
    uint32_t counter = 0;
    for (auto& [ns, entry] : entries)
    {
        // Such an entry came from a default declaration. It becomes the default namespace unless
        // one was chosen before, and then gets a prefix for attributes like the others.
        if (!entry.needsPrefix && entry.prefix.empty())
        {
            if (IsEmpty(defaultNamespace))
                defaultNamespace = ns;
            entry.needsPrefix = true;
        }
        if (!entry.needsPrefix)
            continue;
        std::u16string chosen;
        const std::u16string space = ns.c_str();
        // With "xs" taken the schema namespace gets "xsd"; with both taken, chosen stays empty and
        // the numbering below applies.
        if (space == SchemaNamespaceText)
        {
            if (!taken.count(u"xs"))
                chosen = u"xs";
            else if (!taken.count(u"xsd"))
                chosen = u"xsd";
        }
        else if (space == InstanceNamespaceText && !taken.count(u"xsi"))
            chosen = u"xsi";
        // The counter starts anew in each call, so taken does the skipping: with "n1" and "n2"
        // held, the next namespace gets "n3".
        while (chosen.empty())
        {
            const std::string number = std::to_string(++counter);
            std::u16string candidate = u"n";
            candidate.append(number.begin(), number.end());
            if (!taken.count(candidate))
                chosen = candidate;
        }
        taken.insert(chosen);
        entry.prefix = chosen;
        entry.needsPrefix = false;
    }
    dirty = false;
}

uint32_t QoXMLValidatorNamespacePrefixMap::DeclareNamespaces(QoXMLData* element, QoXMLUndoStep* undo)
{
    if (!element || !element->CanHaveChildren())
        return 0;
    // Entries that are still waiting must have their prefixes before any is compared with the
    // scope or written.
    AssignPrefixes();
    uint32_t inserted = 0;
    // A declaration in scope counts only when it binds the same namespace: one that binds the prefix
    // elsewhere would put the generated names into the wrong namespace.
    if (defaultUsed && BoundNamespace(element, u"") != Text(defaultNamespace.c_str()))
    {
        element->AppendNewAttribute(u"xmlns", EscapedValue(defaultNamespace).c_str(), undo);
        ++inserted;
    }
    for (const auto& [ns, entry] : entries)
    {
        const std::u16string space = ns.c_str();
        if (!entry.used || space == XMLNamespaceText || entry.prefix.empty())
            continue;
        if (BoundNamespace(element, entry.prefix.c_str()) == space)
            continue;
        element->AppendNewAttribute((u"xmlns:" + entry.prefix).c_str(), EscapedValue(ns).c_str(), undo);
        ++inserted;
    }
    return inserted;
}

std::vector<const QoXMLValidatorNamespacePrefixMap::Entry*>
QoXMLValidatorNamespacePrefixMap::GetEntriesInRecordOrder() const
{
    std::vector<const Entry*> out;
    out.reserve(recordOrder.size());
    // Each namespace is added to recordOrder together with its entry, so the lookup cannot miss.
    for (const QoSymbol& ns : recordOrder)
        out.push_back(&entries.find(ns)->second);
    return out;
}

const QoXMLValidatorNamespacePrefixMap::Entry*
QoXMLValidatorNamespacePrefixMap::Find(const QoSymbol& ns) const
{
    // Unlike GetPrefix, this neither records an unknown namespace nor marks a known one used.
    auto at = entries.find(ns);
    return at == entries.end() ? nullptr : &at->second;
}
