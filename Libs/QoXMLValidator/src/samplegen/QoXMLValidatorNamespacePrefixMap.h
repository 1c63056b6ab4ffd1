#pragma once

// The namespace prefixes of one generated document. Namespaces are recorded with the prefixes that the
// grammar's documents declare for them; a namespace without a usable prefix gets one when a name first
// needs it ("xs"/"xsd" and "xsi" for the schema namespaces, else "n1", "n2" ...), and the declarations of
// the namespaces actually used are written onto the root element at the end.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLUndoStep;

class QoXMLValidatorNamespacePrefixMap
{
public:
    struct Entry
    {
        QoSymbol ns;
        std::u16string prefix;
        bool needsPrefix = false;
        bool used = false;
    };

    // Namespaces by text: their order decides which gets which number.
    struct NamespaceLess
    {
        bool operator()(const QoSymbol& a, const QoSymbol& b) const { return a.Compare(b) < 0; }
    };
    using Entries = std::map<QoSymbol, Entry, NamespaceLess>;

    // Records a namespace. A declared prefix that no namespace holds yet is kept (the empty one stands
    // for a default declaration); anything else waits for AssignPrefixes. A recorded namespace keeps its
    // prefix.
    void AddNamespace(const QoSymbol& ns, const char16_t* wantedPrefix, bool declared);
    void AddNamespaceWithoutPrefix(const QoSymbol& ns) { AddNamespace(ns, nullptr, false); }
    // The namespace declarations among the element's attributes, in their order. Only the first default
    // declaration counts as declared, and none does with defaultDeclared set (a default is chosen
    // elsewhere then).
    void AddNamespaceDeclarations(const QoXMLData* element, bool defaultDeclared);

    // The prefix of the namespace, recorded first when new; marks it used. With the default allowed,
    // the default namespace answers the empty prefix (and "xmlns" will be declared).
    const std::u16string& GetPrefix(const QoSymbol& ns, bool defaultAllowed);
    // The prefix as seen at a node of an existing tree: one that the node's scope binds to the
    // namespace is taken; for no namespace, hasDefaultDeclaration tells whether the scope declares a
    // default (which an element without namespace must then undeclare). Without a binding, GetPrefix.
    std::u16string GetPrefixAtNode(const QoXMLData* node, const QoSymbol& ns, bool& hasDefaultDeclaration,
                                   bool defaultAllowed);

    // Makes the namespace the default one of the generated names, recorded first when new; it keeps
    // (or later gets) a prefix for attributes.
    void SetDefaultNamespace(const QoSymbol& ns);

    // Gives every namespace that needs one a free prefix, in namespace order.
    void AssignPrefixes();
    // Declares on the element the default namespace (when used) and every used namespace, unless the
    // element's scope binds the prefix already. Returns how many declarations were inserted.
    uint32_t DeclareNamespaces(QoXMLData* element, QoXMLUndoStep* undo);

    const QoSymbol& GetDefaultNamespace() const { return defaultNamespace; }
    bool IsDefaultUsed() const { return defaultUsed; }
    bool IsPrefixTaken(const std::u16string& prefix) const { return taken.count(prefix) != 0; }
    const Entries& GetEntries() const { return entries; }
    // The entries in the order their namespaces were first recorded.
    std::vector<const Entry*> GetEntriesInRecordOrder() const;
    const Entry* Find(const QoSymbol& ns) const;

private:
    std::set<std::u16string> taken;
    Entries entries;
    QoSymbol defaultNamespace;
    bool defaultUsed = false;
    bool dirty = false;
    std::vector<QoSymbol> recordOrder;
};
