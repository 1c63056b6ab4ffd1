/*
 * Splits a qualified name at its first colon and, on request, tests the parts as names without
 * colons. Violations go through one helper to a handler held in a file-level pointer, so it must
 * be installed before a checking construction to hear of them.
 */
#include "Libs/xmldata/src/QoXMLNamespace_QName.h"

#include "Libs/qocore/QoXMLCharsAndTokens.h"

namespace
{
QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler* qnameHandler = nullptr;

const char16_t* QNameFindColon(const char16_t* text)
{
    for (; *text != 0; ++text)
    {
        if (*text == u':')
            return text;
    }
    return nullptr;
}

void QNameReportViolation(int32_t line, const char16_t* production, const char16_t* text)
{
    if (qnameHandler != nullptr)
        qnameHandler->Report(QoXMLQName::NamespaceProductionKind, QoXMLQName::SourceUnit, line, production,
                             text);
}

// A Name without a colon, which is an NCName.
bool QNameIsNCNameByName(const QoXMLCharsAndTokens* table, const char16_t* text)
{
    return table->IsName(text, -1, nullptr) && QNameFindColon(text) == nullptr;
}
} // namespace

void SetNamespaceConstraintHandler(QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler* handler)
{
    qnameHandler = handler;
}

QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler* GetNamespaceConstraintHandler()
{
    return qnameHandler;
}

QoXMLQName::QoXMLQName(const char16_t* text, const QoXMLCharsAndTokens* table, bool check)
    : qualifiedName(text), localPart(text)
{
    const char16_t* colon = QNameFindColon(text);
    if (colon != nullptr)
    {
        prefix = QoString(text, static_cast<long long>(colon - text));
        // Points into the caller's text, which must outlive this object. "a:b:c" gives prefix "a"
        // and local part "b:c", whose remaining colon fails the NCName test below.
        localPart = colon + 1;
    }
    // The table is used only by the checks, so an unchecked split works without one.
    if (!check)
        return;
    // Both parts are set before anything is reported: a handler that throws leaves a usable split.
    if (colon == text || *localPart == 0)
        QNameReportViolation(EmptyPartLine, u"QName", text);
    else if (!QNameIsNCNameByName(table, localPart))
        QNameReportViolation(BadLocalPartLine, u"NCName", localPart);
    // Either there was no colon, or a leading one was already reported above.
    if (prefix.IsEmpty())
        return;
    if (!QNameIsNCNameByName(table, prefix))
        QNameReportViolation(BadPrefixLine, u"NCName", prefix);
}
