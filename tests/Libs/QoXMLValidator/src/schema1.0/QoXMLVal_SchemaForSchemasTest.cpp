#include <gtest/gtest.h>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// The schema for schemas loads with its element, attribute, attribute-group and complex-type
// components, every phase run.
TEST(SchemaForSchemas, LoadsWithEveryComponent)
{
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    auto* validator = new QoXMLVal_SchemaValidator_1_0(&facade, QoSymbol());
    validator->AddRef();
    const std::u16string path = SchemaU16(std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd");
    QoSymbol error;
    QoXMLData* document = facade.LoadDocument(nullptr, path.c_str(), 1, error, false, nullptr);
    ASSERT_NE(document, nullptr);
    try
    {
        EXPECT_TRUE(validator->LoadBuiltInSchemas(document));
    }
    catch (const QoXMLValidatorException& e)
    {
        ADD_FAILURE() << "kind " << e.kind << " clause " << SchemaU8(e.clause) << " value "
                      << SchemaU8(e.value.c_str()) << " line " << e.sourceLine;
    }
    validator->Reset();
    validator->SetOwner(nullptr);
    validator->ReleaseRef();
}
