/*
 * Turns a malformed-name report from the data model into a thrown validation error. The virtual
 * Report hands over to the static Raise, which wraps the text and throws, while Install and
 * Uninstall register and withdraw one shared handler.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLNamespaceConstraintHandler.h"

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoXMLNamespace_QName.h"

void TNamespaceConstraintExceptionHandler::Report(int32_t kind, const char16_t* sourceUnit,
                                                  int32_t sourceLine, const char16_t* clause,
                                                  const char16_t* text)
{
    Raise(kind, sourceUnit, sourceLine, clause, text);
}

void TNamespaceConstraintExceptionHandler::Raise(int32_t kind, const char16_t* sourceUnit, int32_t sourceLine,
                                                 const char16_t* clause, const char16_t* text)
{
    // The text goes in as the first of the two values; the second stays an empty symbol.
    const QoXMLValidatorExceptionValue value = QoXMLValidatorExceptionValue::Make(QoSymbol(text), QoSymbol());
    RaiseValidationError(kind, sourceUnit, sourceLine, clause, value, nullptr, GetUnknownNodeMarker());
}

TNamespaceConstraintExceptionHandler& TNamespaceConstraintExceptionHandler::Instance()
{
    static TNamespaceConstraintExceptionHandler handler;
    return handler;
}

void TNamespaceConstraintExceptionHandler::Install()
{
    SetNamespaceConstraintHandler(&Instance());
}

void TNamespaceConstraintExceptionHandler::Uninstall()
{
    // A different handler installed in the meantime stays in place.
    if (GetNamespaceConstraintHandler() == &Instance())
        SetNamespaceConstraintHandler(nullptr);
}
