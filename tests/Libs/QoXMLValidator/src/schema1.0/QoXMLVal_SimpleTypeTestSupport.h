#pragma once

// A schema validator over a file store of small schema documents, with the built-in schema for
// schemas read once from the program's own copy.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

inline std::u16string SchemaU16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

inline std::string SchemaU8(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(*s < 128 ? char(*s) : '?');
    return out;
}

class SchemaFixture : public ::testing::Test
{
protected:
    SchemaFixture() : SchemaFixture(nullptr) {}
    // With a catalog, the store resolves every location through it.
    explicit SchemaFixture(QoXMLCatalog* catalog)
        : storage(catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance()), facade(&storage, 52),
          validator(new QoXMLVal_SchemaValidator_1_0(&facade, QoSymbol()))
    {
        validator->AddRef();
        const std::string path = std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd";
        QoXMLData* document = Load(path);
        if (!document)
            throw std::runtime_error("XMLSchema.xsd does not load");
        validator->LoadBuiltInSchemas(document);
    }
    ~SchemaFixture() override
    {
        validator->Reset();
        validator->SetOwner(nullptr);
        validator->ReleaseRef();
    }

    QoXMLData* Load(const std::string& path)
    {
        QoSymbol error;
        const std::u16string location = SchemaU16(path);
        return facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
    }

    // The schema of the text; the raised record, when loading fails, in *failure. The run flags
    // choose the phases after reading (all of them: marks, checks, completion).
    QoSymbol LoadSchema(const std::string& body, QoXMLValidatorException* failure = nullptr,
                        const std::string& extraAttributes = "", uint32_t runFlags = 0x800 | 0x2000 | 0x4000)
    {
        const std::string name = "s" + std::to_string(++counter) + ".xsd";
        std::ofstream(folder / name, std::ios::binary)
            << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
               "targetNamespace='urn:t' "
            << extraAttributes << ">" << body << "</xs:schema>";
        QoXMLData* document = Load(folder / name);
        EXPECT_NE(document, nullptr) << body;
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, document, runFlags);
        }
        catch (const QoXMLValidatorException& e)
        {
            if (failure)
                *failure = e;
            else
                ADD_FAILURE() << "kind " << e.kind << " clause " << SchemaU8(e.clause) << " for " << body;
            return QoSymbol();
        }
        return schema;
    }

    // Whether the schema document at the path loads as the facade loads one (validated against the
    // schema for schemas first); the raised record in *failure when not.
    bool LoadSchemaFile(const std::string& path, QoXMLValidatorException* failure,
                        uint32_t runFlags = 0x400 | 0x800 | 0x2000 | 0x4000)
    {
        QoXMLData* document = Load(path);
        if (!document)
            return false;
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, document, runFlags);
        }
        catch (const QoXMLValidatorException& e)
        {
            if (failure)
                *failure = e;
            return false;
        }
        return true;
    }

    QoXMLVal_SimpleTypeDefinitionImpl* Type(const QoSymbol& schema, const char16_t* localName)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        return s ? AsSimpleType(s->Find(SymbolSpaceTypes, localName)) : nullptr;
    }

    QoXMLVal_SimpleTypeDefinitionImpl* BuiltIn(const char16_t* localName)
    {
        if (std::u16string_view(localName) == u"anySimpleType")
            return AsSimpleType(QoXMLVal_anySimpleTypeImpl::Get());
        return Type(validator->GetBuiltInSchema(), localName);
    }

    // The (kind, clause) of the pending records, nested groups flattened, in order.
    std::vector<std::pair<int32_t, std::string>> Pending()
    {
        std::vector<std::pair<int32_t, std::string>> out;
        for (const QoXMLValidatorException& r : facade.GetPendingRecords())
        {
            out.emplace_back(r.kind, SchemaU8(r.clause));
            for (const QoXMLValidatorException& n : r.nested)
                out.emplace_back(n.kind, SchemaU8(n.clause));
        }
        return out;
    }

    TempFolder folder;
    int counter = 0;
    QoXMLFileStorage storage;
    QoXMLValidator facade;
    QoXMLVal_SchemaValidator_1_0* validator;
};
