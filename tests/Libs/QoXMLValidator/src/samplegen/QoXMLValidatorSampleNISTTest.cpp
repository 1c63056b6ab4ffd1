// Sample values of the NIST datatype schemas' simple types (atomic and union sets, every fourth schema
// in file order, so that the whole stays within seconds under the sanitizers): each must pass the
// project's validator, libxml2's (what xmllint --schema runs) and python3-xmlschema, or be the
// placeholder for a listed cause.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "tests/Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleJudges.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace
{
// Schemas whose type no sample reaches, by file name.
struct KnownNISTPlaceholder
{
    // Compared with the bare file name, without its directory.
    const char* schema;
    // Printed in the summary, and the key under which placeholders are counted.
    const char* cause;
};
// One text for the four entries, so that their placeholders add up under a single cause.
const char* const midnight =
    "the clock wraps at midnight: the step from the bound passes it and leaves the range, "
    "and the time's own sample lies outside";
const KnownNISTPlaceholder knownNISTPlaceholders[] = {
    {"NISTSchema-SV-II-atomic-time-maxExclusive-1.xsd", midnight},
    {"NISTSchema-SV-IV-atomic-time-maxExclusive-1.xsd", midnight},
    {"NISTSchema-SV-II-atomic-time-minExclusive-5.xsd", midnight},
    {"NISTSchema-SV-IV-atomic-time-minExclusive-5.xsd", midnight},
};
} // namespace

// Adds nothing to the fixture; it gives the test a suite name of its own.
class SampleNISTTest : public SchemaFixture
{
};

// A schema ends in one of three ways: it fails to load, its type yields a placeholder, or its
// value is judged. Just the last adds to lines and names, which therefore stay parallel for
// Python's verdicts after the loop.
TEST_F(SampleNISTTest, SimpleTypesOfTheAtomicAndUnionSets)
{
    const std::filesystem::path root = std::filesystem::path(QO_TESTDATA_DIR) / "xsdtests" / "nistData";
    if (!std::filesystem::exists(root / "atomic"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the NIST sets are not here: " << root;
    }
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    }
    std::vector<std::filesystem::path> schemas;
    for (const char* set : {"atomic", "union"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / set))
            if (entry.path().extension() == ".xsd")
                schemas.push_back(entry.path());
    // The directory iterator promises no order. Without the sort, the schemas picked below could
    // differ from one machine to the next.
    std::sort(schemas.begin(), schemas.end());
    std::map<std::string, std::string> known;
    for (const KnownNISTPlaceholder& k : knownNISTPlaceholders)
        known[k.schema] = k.cause;

    std::vector<std::string> lines;
    std::vector<std::string> names;
    std::map<std::string, int> placeholders;
    size_t tried = 0, byLibxml2 = 0;
    // The step runs over both sets together, atomic before union: of nine files it takes 0, 4 and
    // 8.
    for (size_t i = 0; i < schemas.size(); i += 4)
    {
        const std::string file = schemas[i].filename().string();
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, Load(schemas[i].string()), 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException& e)
        {
            // A schema that does not load is a failure here, and the loop goes on with the next
            // after a reset.
            ADD_FAILURE() << file << " does not load: kind " << e.kind;
            validator->Reset();
            continue;
        }
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        QoSymbol type;
        // Takes the last global simple type if there are several. A schema without one ends the
        // test at the assertion.
        for (const QoSymbol& component : s->GetGlobals())
            if (AsSimpleType(component))
                type = component;
        ASSERT_TRUE(type.GetPointer()) << file;
        ++tried;
        QoString text;
        if (!GenerateSampleValue(QoXMLValidatorSampleXMLSettings(), type, text))
        {
            // A placeholder passes for a listed file and is counted by cause; for another file it
            // fails the test. Either way there is no value to judge, so the schema is done.
            if (known.count(file))
                ++placeholders[known[file]];
            else
                ADD_FAILURE() << "placeholder for " << file;
            validator->Reset();
            continue;
        }
        // QName values keep the schema document's prefixes.
        QoXMLData* element = s->node && !s->node->IsElement() ? s->node->GetFirstChildElement() : s->node;
        // The context is set for this one call and withdrawn before the reset, because it points
        // into the current schema's document.
        validator->SetInstanceNamespaceContext(element);
        const bool ours = AsSimpleType(type)->ValidateSimpleValue(QoSymbol(text.c_str()), true, nullptr);
        validator->SetInstanceNamespaceContext(nullptr);
        facade.GetPendingRecords().clear();
        EXPECT_TRUE(ours) << file << ": '" << text.ToUTF8String() << "' refused by the project's validator";
        // libxml2: the schema's element of the type, with the schema document's declarations.
        std::string declarations, elementName;
        // The sample document repeats the root's declarations, so that a prefix inside a QName
        // value means the same there as in the schema.
        if (const QoXMLDataScopeRecord::PrefixMap* declared =
                element ? element->GetNamespaceDeclarations() : nullptr)
            for (const auto& [prefix, attribute] : *declared)
                declarations += std::string(*prefix ? "xmlns:" : "xmlns") + SchemaU8(prefix) + "='" +
                                SchemaU8(AttributeValueText(attribute).c_str()) + "' ";
        // Finds the element by the identity of its type, not by name. The name is passed on
        // without a prefix, so its namespace in the sample comes from the default declaration
        // copied above, if there is one.
        for (const QoSymbol& component : s->GetGlobals())
            if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(component))
                if (e->typeDefinition.GetPointer() == type.GetPointer())
                    elementName = SchemaU8(e->GetComponentName().c_str());
        // libxml2 judges whole documents and so needs an element; a type that no global element
        // uses is left to the other two judges.
        if (!elementName.empty())
        {
            Libxml2Judge libxml2(schemas[i].string());
            ++byLibxml2;
            EXPECT_TRUE(libxml2.Ready() && libxml2.Accepts(SampleElementDocument(elementName, declarations,
                                                                                 text.ToUTF8String())))
                << file << ": '" << text.ToUTF8String() << "' refused by libxml2";
        }
        const std::string ns = SchemaU8(s->GetTargetNamespace().c_str());
        // Path, expanded type name and value, hex-encoded so that a space can only be a separator.
        lines.push_back(
            PythonPeer::HexBytes(schemas[i].string()) + " " +
            PythonPeer::HexBytes("{" + ns + "}" + SchemaU8(AsSimpleType(type)->GetComponentName().c_str())) +
            " " + PythonPeer::HexBytes(text.ToUTF8String()));
        names.push_back(file + ": '" + text.ToUTF8String() + "'");
        validator->Reset();
    }
    // Each line names a schema of its own, so there is nothing to keep between lines. Nothing is
    // caught either: a schema that xmlschema refuses ends the script before the remaining
    // verdicts.
    const std::vector<std::string> verdicts = PythonPeer::Run(R"PY(
import xmlschema
for line in lines:
    path, name, value = (bytes.fromhex(p).decode() for p in line.split(' '))
    schema = xmlschema.XMLSchema10(path)
    t = schema.maps.types[name]
    print('ok' if t.is_valid(value, namespaces=schema.namespaces) else 'bad')
)PY",
                                                              lines);
    // Guards the indexing below; with a line missing, the verdicts would also stand against the
    // wrong names.
    ASSERT_EQ(verdicts.size(), names.size());
    for (size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(verdicts[k], "ok") << names[k] << " refused by xmlschema";
    std::cout << "  " << tried << " of " << schemas.size() << " schemas: " << names.size() << " values, "
              << byLibxml2 << " judged by libxml2 too";
    // Stays on the summary's line, with one entry per cause that occurred.
    for (const auto& [cause, n] : placeholders)
        std::cout << "; " << n << " placeholders (" << cause << ")";
    std::cout << "\n";
}
