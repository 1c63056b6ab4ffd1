#pragma once

// QoXMLScannerXPathBuilder: turns the events of the identity-constraint XPath productions into a
// compiled expression. The expression receives the paths and steps through QoXMLScannerXPathTarget,
// so that the scanner does not depend on the validator that owns the compiled form. Prefixes are
// resolved against the in-scope namespace declarations of the scope node; a prefix that is not
// declared there ends the scan with an error, as XPath requires.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

class QoXMLData;

// What a compiled expression offers to the builder: a new path (which becomes the one that the
// following calls extend), the ".//" mark of that path and its steps. A null or empty namespace or
// local name means none.
class QoXMLScannerXPathTarget
{
public:
    virtual void OnPathStart() = 0;
    virtual void OnPathUnanchored() = 0;
    virtual void OnNamedStep(bool isAttribute, const char16_t* namespaceURI, const char16_t* localName) = 0;
    virtual void OnAnyNameStep(bool isAttribute) = 0;

protected:
    ~QoXMLScannerXPathTarget() = default;
};

class QoXMLScannerXPathBuilder : public QoXMLScannerXMLBuilder
{
public:
    // Bits of flags.
    enum : uint8_t
    {
        FlagAttribute = 0x01, // an '@' came before the name test
        FlagWildcard = 0x02,  // a '*' was seen
    };

    // scopeNode may be null: then no prefix is declared.
    QoXMLScannerXPathBuilder(QoXMLScannerXPathTarget* expression, const QoXMLData* scopeNode);
    ~QoXMLScannerXPathBuilder() override = default;

    void OnXPathNCName(QoXMLScannerState* state, uint64_t* position) override;
    void OnXPathDescendant(QoXMLScannerState* state, uint64_t* position) override;
    // Throws QoXMLScannerError when the step's prefix is not declared in scope.
    void OnXPathStepEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnXPathAttribute(QoXMLScannerState* state, uint64_t* position) override;
    void OnXPathWildcard(QoXMLScannerState* state, uint64_t* position) override;
    void OnXPathPathStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnXPathFieldPathStart(QoXMLScannerState* state, uint64_t* position) override;

private:
    QoXMLScannerXPathTarget* expression;
    const QoXMLData* scopeNode;
    QoString firstName;
    QoString secondName;
    // Where firstName starts in the text: the position an undeclared prefix is reported at.
    uint64_t firstNameStart = 0;
    uint8_t flags = 0;
};
