#pragma once

// Qualified names split into prefix and local part, with the optional tests of the QName and NCName
// productions of Namespaces in XML. A violation is not a failure of the split: it goes to the
// process-wide namespace-constraint handler (the validator installs one that raises a validation
// error); without a handler it goes nowhere.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoXMLCharsAndTokens;

class QoXMLQName
{
public:
    // What a check reports: the kind of a namespace-production violation, the unit that found it and
    // the line that tells which test failed.
    static constexpr int32_t NamespaceProductionKind = 53;
    static constexpr const char16_t* SourceUnit = u"Libs/xmldata/src/QoXMLNamespace_QName";
    static constexpr int32_t EmptyPartLine = 108;    // "QName": empty prefix or empty local part
    static constexpr int32_t BadLocalPartLine = 126; // "NCName": the local part
    static constexpr int32_t BadPrefixLine = 148;    // "NCName": the prefix

    // The empty name: no text, empty prefix, no local part.
    QoXMLQName() = default;
    // Splits at the first colon; with check, tests both parts and reports violations to the handler
    // (which may throw). The text is not copied and must not be null.
    QoXMLQName(const char16_t* text, const QoXMLCharsAndTokens* table, bool check);

    const char16_t* qualifiedName = nullptr;
    QoString prefix;
    const char16_t* localPart = nullptr;
};

// The handler that checks report to; null = none.
void SetNamespaceConstraintHandler(QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler* handler);
QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler* GetNamespaceConstraintHandler();
