// Sample values of the simple types of msData/datatypes' valid schemas (their global simple types and
// the simple types of their global elements and attributes; every third schema, so that the whole
// stays within seconds), judged by the project's validator and python3-xmlschema, and those of the
// elements by libxml2 (what xmllint --schema runs) too.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "tests/Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleJudges.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

// The schemas are taken one at a time: the test loads one, gathers its types, generates a value
// for each and has the project's validator judge it at once, and libxml2 too where the type came
// from an element. Python's turn comes after the loop, when all values go to it in one run. The
// vectors lines and names grow together, so verdict k belongs to names[k]. The validator is shared
// by all schemas and has to be reset before the next one is loaded.
class SampleMSDatatypesTest : public SchemaFixture
{
};

TEST_F(SampleMSDatatypesTest, SimpleTypesOfTheValidSchemas)
{
    const std::filesystem::path suite = std::filesystem::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!std::filesystem::exists(suite / "msMeta" / "DataTypes_w3c.xml"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the Microsoft sets are not here: " << suite;
    }
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    }
    // A case of several documents is left out, because one path must stand for the whole schema
    // for all three judges.
    std::vector<std::string> paths;
    for (const QoSchemaSuite::SchemaCase& c :
         QoSchemaSuite::ReadSchemaCases((suite / "msMeta" / "DataTypes_w3c.xml").string()))
        if (c.expectedValid && c.documents.size() == 1)
            paths.push_back(c.documents.front());
    // With no paths the loop below would do nothing and the test would pass without a single value
    // judged.
    ASSERT_FALSE(paths.empty());

    std::vector<std::string> lines, names;
    size_t schemas = 0, refused = 0, byLibxml2 = 0;
    // Ten paths, for example, give the schemas 0, 3, 6 and 9.
    for (size_t i = 0; i < paths.size(); i += 3)
    {
        const std::string file = std::filesystem::path(paths[i]).filename().string();
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, Load(paths[i]), 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException&)
        {
            // The loader's verdicts are judged by the suite tests of the schema components.
            ++refused;
            // The continue skips the reset at the end of the loop, so a refused schema needs its
            // own.
            validator->Reset();
            continue;
        }
        ++schemas;
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        // The schema's node may be the document instead of its root element, but the namespace
        // declarations hang on the element. root is null if there is no node, hence the check
        // below.
        QoXMLData* root = s->node && !s->node->IsElement() ? s->node->GetFirstChildElement() : s->node;
        const std::string ns = SchemaU8(s->GetTargetNamespace().c_str());
        // Attribute text for the sample documents: a prefix p bound to urn:x adds xmlns:p='urn:x',
        // an empty prefix xmlns='urn:x'. The trailing space keeps the next one apart.
        std::string declarations;
        if (const QoXMLDataScopeRecord::PrefixMap* declared =
                root ? root->GetNamespaceDeclarations() : nullptr)
            for (const auto& [prefix, attribute] : *declared)
                declarations += std::string(*prefix ? "xmlns:" : "xmlns") + SchemaU8(prefix) + "='" +
                                SchemaU8(AttributeValueText(attribute).c_str()) + "' ";
        // Gives the target namespace a known prefix for the element names below. Declaring the
        // same prefix twice on one element would not be well-formed, hence the search first.
        if (!ns.empty() && declarations.find("xmlns:sample='") == std::string::npos)
            declarations += "xmlns:sample='" + ns + "'";
        // Created at the first element, so that libxml2 need not parse a schema that has none to
        // judge.
        std::unique_ptr<Libxml2Judge> libxml2;
        // (kind for the peer, expanded name, simple type)
        std::vector<std::tuple<char, std::string, QoSymbol>> types;
        for (const QoSymbol& component : s->GetGlobals())
        {
            QoSymbol type;
            char kind = 't';
            if (AsSimpleType(component))
                type = component;
            else if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(component))
                type = e->typeDefinition, kind = 'e';
            else if (QoXMLVal_AttributeDeclarationImpl* a = AsAttributeDeclaration(component))
                type = a->typeDefinition, kind = 'a';
            QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(type);
            // Drops elements of complex type, and declarations that use a built-in type directly:
            // an element of type xs:int adds no restriction of this schema.
            if (!simple || simple->IsBuiltin() || simple->IsAnySimpleType())
                continue;
            QoSymbol name;
            component.GetName(name);
            // An anonymous type has no name of its own, so it goes by the name of its element or
            // attribute, and kind tells Python which map to search. The key reads {urn:x}size, or
            // plain size without a target namespace.
            types.emplace_back(kind, (ns.empty() ? std::string() : "{" + ns + "}") + SchemaU8(name.c_str()),
                               type);
        }
        for (const auto& [kind, name, type] : types)
        {
            const std::string where = file + " " + name;
            QoString text;
            // Every type of these schemas has a value within reach.
            if (!GenerateSampleValue(QoXMLValidatorSampleXMLSettings(), type, text))
            {
                ADD_FAILURE() << "placeholder for " << where;
                continue;
            }
            // QName values take their prefixes from the schema's root. The context is withdrawn
            // right after the call, so that no later check resolves against this schema's node.
            validator->SetInstanceNamespaceContext(root);
            const bool ours = AsSimpleType(type)->ValidateSimpleValue(QoSymbol(text.c_str()), true, nullptr);
            validator->SetInstanceNamespaceContext(nullptr);
            facade.GetPendingRecords().clear();
            EXPECT_TRUE(ours) << where << ": '" << text.ToUTF8String()
                              << "' refused by the project's validator";
            if (kind == 'e')
            {
                if (!libxml2)
                    libxml2 = std::make_unique<Libxml2Judge>(paths[i]);
                // Without a brace find gives npos, and npos + 1 wraps to 0, so the whole name is
                // kept; {urn:x}size becomes size.
                const std::string local = name.substr(name.find('}') + 1);
                const std::string qualified = ns.empty() ? local : "sample:" + local;
                ++byLibxml2;
                // Ready comes first: a schema that libxml2 cannot read counts as a failure for its
                // element values, not as a pass.
                EXPECT_TRUE(libxml2->Ready() && libxml2->Accepts(SampleElementDocument(
                                                    qualified, declarations, text.ToUTF8String())))
                    << where << ": '" << text.ToUTF8String() << "' refused by libxml2";
            }
            // Hex keeps spaces out of paths, names and values, so that Python's split at the space
            // finds exactly four fields.
            lines.push_back(PythonPeer::HexBytes(paths[i]) + " " + std::string(1, kind) + " " +
                            PythonPeer::HexBytes(name) + " " + PythonPeer::HexBytes(text.ToUTF8String()));
            names.push_back(where + ": '" + text.ToUTF8String() + "'");
        }
        validator->Reset();
    }
    // Prints one line per input line, whatever happens to the schema. A schema that was read is
    // kept by path and serves its other values too; one that fails is not kept and is tried again
    // for its next value.
    const std::vector<std::string> verdicts = PythonPeer::Run(R"PY(
import xmlschema
loaded = {}
for line in lines:
    path, kind, name, value = line.split(' ')
    path, name, value = (bytes.fromhex(p).decode() for p in (path, name, value))
    try:
        schema = loaded.get(path) or xmlschema.XMLSchema10(path)
    except Exception as e:
        print('unread', type(e).__name__)
        continue
    loaded[path] = schema
    t = {'t': schema.maps.types, 'e': schema.maps.elements, 'a': schema.maps.attributes}[kind][name]
    if kind != 't':
        t = t.type
    print('ok' if t.is_valid(value, namespaces=schema.namespaces) else 'bad')
)PY",
                                                              lines);
    // Must stop the test here, since the loop indexes verdicts by the size of names.
    ASSERT_EQ(verdicts.size(), names.size());
    size_t unread = 0;
    for (size_t k = 0; k < names.size(); ++k)
    {
        // Tests for the prefix, because the exception's type name follows the word. These values
        // are counted but not failed.
        if (verdicts[k].rfind("unread", 0) == 0)
        {
            ++unread;
            continue;
        }
        EXPECT_EQ(verdicts[k], "ok") << names[k] << " refused by xmlschema";
    }
    std::cout << "  " << schemas << " schemas read (" << refused << " refused by the loader, " << unread
              << " values of schemas xmlschema does not read): " << names.size() << " values, " << byLibxml2
              << " of elements judged by libxml2 too\n";
}
