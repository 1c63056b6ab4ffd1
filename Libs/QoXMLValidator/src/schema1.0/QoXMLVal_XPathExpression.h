#pragma once

// The compiled form of an identity constraint's selector or field: one location path per alternative,
// each a list of steps that name elements (and, last in a field, an attribute). Compile scans the
// text with the selector or field grammar; Matches tells whether a node in the subtree of a context
// node is one the expression selects from that context.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Libs/QoXMLScanner/src/QoXMLScannerXPathBuilder.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLVal_XPathExpression;

// The namespace names of the nodes a run of matches asks about, each looked up once (the look-up
// walks up to the nearest declaration). Valid while the tree does not change; the owner clears it.
class QoXMLVal_XPathNamespaceMemo
{
public:
    const char16_t* Of(const QoXMLData* node);
    void Clear() { entries.clear(); }

private:
    std::vector<std::pair<const QoXMLData*, const char16_t*>> entries;
};

struct QoXMLVal_XPathStep
{
    enum : uint8_t
    {
        FlagAnyName = 0x01,     // any name matches; the symbols are not consulted
        FlagIsAttribute = 0x02, // matches attributes only, else elements only
    };

    // Null: no namespace.
    QoSymbol namespaceURI;
    // Null: any local name.
    QoSymbol localName;
    uint8_t flags = 0;

    bool IsAttribute() const { return (flags & FlagIsAttribute) != 0; }
    bool IsAnyName() const { return (flags & FlagAnyName) != 0; }
    bool Matches(const QoXMLData* node, QoXMLVal_XPathNamespaceMemo* memo = nullptr) const;
};

class QoXMLVal_XPathLocationPath
{
public:
    enum : uint8_t
    {
        FlagAnchored = 0x01, // cleared by a leading ".//"
    };

    bool Matches(const QoXMLData* context, const QoXMLData* node, QoXMLVal_XPathNamespaceMemo* memo = nullptr) const;
    // A null or empty text gives the null symbol.
    void AddNamedStep(bool isAttribute, const char16_t* namespaceURI, const char16_t* localName);
    void AddAnyNameStep(bool isAttribute);
    void SetAnchored(bool anchored);
    bool IsAnchored() const { return (flags & FlagAnchored) != 0; }
    // "." steps are not kept.
    const std::vector<QoXMLVal_XPathStep>& GetSteps() const { return steps; }

private:
    std::vector<QoXMLVal_XPathStep> steps;
    uint8_t flags = FlagAnchored;
};

// What the last steps of an expression's paths ask of a node's kind and local name, read once: most
// nodes a walk offers fail there, and are refused without a step's symbols or a walk up their
// ancestors. The names are the expression's own texts: it must outlive the test and not change.
class QoXMLVal_XPathNameTest
{
public:
    explicit QoXMLVal_XPathNameTest(const QoXMLVal_XPathExpression& expression);
    // False only where no path can select the node.
    bool MayMatch(const QoXMLData* node) const;
    // The same for an element or attribute of that local name, read by the caller once for many tests.
    bool MayMatch(bool attribute, std::u16string_view localName) const
    {
        if (open)
            return true;
        for (const auto& [isAttribute, step] : names)
            if (isAttribute == attribute && step == localName)
                return true;
        return false;
    }

private:
    // A path without a last step of one local name ("." or a wildcard) may select any node.
    bool open = false;
    std::vector<std::pair<bool, std::u16string_view>> names;
};

class QoXMLVal_XPathExpression : private QoXMLScannerXPathTarget
{
public:
    enum : uint8_t
    {
        FlagIsSelector = 0x01, // compiled with the selector grammar, else the field grammar
        FlagIsValid = 0x02,    // the last compile succeeded
    };

    QoXMLVal_XPathExpression() = default;
    QoXMLVal_XPathExpression(const QoXMLVal_XPathExpression&) = delete;
    QoXMLVal_XPathExpression& operator=(const QoXMLVal_XPathExpression&) = delete;
    ~QoXMLVal_XPathExpression();

    // Drops every path, chooses the grammar and marks the expression valid.
    void Init(bool isSelector);
    // Scans the NUL-terminated text and appends the paths found; prefixes are resolved against the
    // declarations in scope at scopeNode (may be null). A text outside the grammar or a prefix that
    // is not declared makes the compile fail; the paths read before the failure stay. Returns and
    // records the result. Callers that compile again call Clear first.
    bool Compile(const char16_t* text, const QoXMLData* scopeNode);
    void Clear();
    // Whether any path selects node from context; node must be context or lie in its subtree.
    bool Matches(const QoXMLData* context, const QoXMLData* node, QoXMLVal_XPathNamespaceMemo* memo = nullptr) const;
    bool IsValid() const { return (flags & FlagIsValid) != 0; }
    bool IsSelector() const { return (flags & FlagIsSelector) != 0; }
    // A new empty anchored path at the end of the list.
    QoXMLVal_XPathLocationPath* AddPath();
    const std::vector<QoXMLVal_XPathLocationPath*>& GetPaths() const { return paths; }

private:
    // What the builder calls; steps and the ".//" mark go to the last path.
    void OnPathStart() override;
    void OnPathUnanchored() override;
    void OnNamedStep(bool isAttribute, const char16_t* namespaceURI, const char16_t* localName) override;
    void OnAnyNameStep(bool isAttribute) override;

    std::vector<QoXMLVal_XPathLocationPath*> paths;
    uint8_t flags = FlagIsValid;
};
