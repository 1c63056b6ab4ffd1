#pragma once

// One case of a schema suite run through the schema validator: its schema document read and its
// instance, when there is one, validated against it, with what they raise recorded on the facade as
// the output window would show it. A schema's own error is recorded only for a case without an
// instance: an instance of an invalid schema is the schema cases' business.

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"

inline void QoTestValidateSchemaCase(QoXMLValidator& facade, QoXMLVal_SchemaValidator_1_0* validator,
                                     QoXMLData* schemaDocument, QoXMLData* instance)
{
    QoSymbol schema;
    try
    {
        validator->LoadSchemaDocument(schema, schemaDocument, 0x800 | 0x2000 | 0x4000);
    }
    catch (const QoXMLValidatorException& e)
    {
        if (instance == nullptr)
            facade.RecordException(e, false);
        return;
    }
    if (instance == nullptr)
        return;
    validator->SetGrammar(schema);
    try
    {
        validator->ValidateDocument(instance, 0x100000);
    }
    catch (const QoXMLValidatorException& e)
    {
        facade.RecordException(e, false);
    }
    validator->SetGrammar(QoSymbol());
}
