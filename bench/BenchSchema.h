#pragma once

// The schema side of the benchmark programs as they all set it up: a file store, the validator facade
// and a schema validator that already holds the built-in schema for schemas. A program defines
// QO_SOURCE_DIR (the checkout) to find that schema.

#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"

struct BenchSchemaSetup
{
    QoXMLFileStorage storage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
    QoXMLValidator facade{&storage, 52};
    QoXMLVal_SchemaValidator_1_0* validator = new QoXMLVal_SchemaValidator_1_0(&facade, QoSymbol());

    BenchSchemaSetup()
    {
        validator->AddRef();
        validator->LoadBuiltInSchemas(Load(QO_SOURCE_DIR "/resources/ystream/XMLSchema.xsd"));
    }
    // Reads an XML document (a schema) from a path; null when it does not read.
    QoXMLData* Load(const std::string& path)
    {
        QoSymbol error;
        const QoString location = QoString::FromUTF8(path.c_str());
        return facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
    }
};
