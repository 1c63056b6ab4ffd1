/*
 * Runs a QoXMLValidator over one NIST folder per test and compares each verdict with the one the
 * schema's file name promises. A schema passes through the loader, its type is found by name, and
 * the text of its matching instances goes straight to that type, so no element validation is
 * involved. Disagreements are held against a list of known differences in both directions: an
 * unlisted one fails, and so does a listed one that no longer occurs. The judged pairs and their
 * expectations are kept in step, so that the peer validators can be scored on the same cases
 * afterwards.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuitePeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaPeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

// The NIST datatype schemas: each defines one simple type and one element of that type; its
// instances are that element with a value, valid or invalid as their file names say (SV-IV, SV-II).
// Every schema is read by the loader and every instance value validated with ValidateSimpleValue;
// Xerces-C (DOMCount) and python3-xmlschema validate the same instances, each once per folder, and
// libxml2 in this process, for the table's columns.
namespace
{
// The instance is a bare file name without folder, since that is what the test looks up; the cause
// is only a label under which differences are counted.
struct NISTDifference
{
    const char* instance;
    const char* cause;
};

// The included file supplies the initializers and must hold at least one, because an array of
// unknown bound cannot have an empty list. If a name stands there twice, the later cause wins when
// the test builds its map.
const NISTDifference nistDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeNISTKnown.inc"
};

// The local part of the type of the schema's global element named as the schema file.
std::string ElementTypeName(const std::string& schemaPath)
{
    // The match relies on the file name: the stem, without ".xsd", must equal the name attribute
    // of a top-level element.
    const std::string elementName = std::filesystem::path(schemaPath).stem().string();
    xmlDocPtr doc =
        xmlReadFile(schemaPath.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    std::string type;
    // A document that does not parse gives a null start node, so the loop is passed over and the
    // result is empty. The loop also ends at the first matching element that has a type.
    for (xmlNodePtr n = doc ? xmlDocGetRootElement(doc)->children : nullptr; n && type.empty(); n = n->next)
        if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == "element")
        {
            xmlChar* name = xmlGetProp(n, reinterpret_cast<const xmlChar*>("name"));
            // Compared before the xmlFree below, because name is a copy owned by the caller and is
            // gone after it. The same holds for value, which is copied into type first.
            const bool ours = name && elementName == reinterpret_cast<const char*>(name);
            xmlFree(name);
            if (!ours)
                continue;
            xmlChar* value = xmlGetProp(n, reinterpret_cast<const xmlChar*>("type"));
            type = value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
        }
    xmlFreeDoc(doc);
    // A prefixed name such as "p:T" gives "T"; a name without a colon is returned whole. The
    // prefix is not resolved to a namespace.
    const size_t colon = type.find(':');
    return colon == std::string::npos ? type : type.substr(colon + 1);
}

// The text of the instance's document element, references replaced.
std::u16string InstanceValue(const std::string& path)
{
    xmlDocPtr doc =
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    std::string text;
    if (doc)
    {
        // The content is an allocated copy in UTF-8, with the text of all descendants joined.
        // White space is kept as written, so its handling is left to the validation. An unreadable
        // file gives the same empty string as an empty element.
        xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc));
        text = content ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
    }
    xmlFreeDoc(doc);
    std::u16string out;
    // Decodes UTF-8 by hand into UTF-16. The lead byte gives the length and its low bits, and each
    // further byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and then 0x20AC.
    for (size_t i = 0; i < text.size();)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code = c;
        size_t length = 1;
        if (c >= 0xF0)
            code = c & 0x07, length = 4;
        else if (c >= 0xE0)
            code = c & 0x0F, length = 3;
        else if (c >= 0xC0)
            code = c & 0x1F, length = 2;
        // The size test keeps a sequence cut off at the end of the text from being read past it.
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (code > 0xFFFF)
        {
            // Above 0xFFFF a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(code));
    }
    return out;
}
} // namespace

// One folder of the sets a test: a fresh store for each keeps its document registry small.
class NISTSimpleTypes : public SchemaFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NISTSimpleTypes, SchemasLoadAndInstanceValuesValidate)
{
    const std::filesystem::path root =
        std::filesystem::path(QO_TESTDATA_DIR) / "xsdtests" / "nistData" / GetParam();
    if (!std::filesystem::exists(root))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the NIST sets are not here: " << root;
    }
    // Every file of the folder read once: the schemas, and per folder its instance files in the order
    // the folder lists them.
    std::vector<std::filesystem::path> schemas;
    // Grouped by folder so that a schema later looks only through the instances beside it, without
    // listing the directory again.
    std::map<std::filesystem::path, std::vector<std::filesystem::path>> instancesIn;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".xsd")
            schemas.push_back(entry.path());
        else if (entry.path().extension() == ".xml")
            instancesIn[entry.path().parent_path()].push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the order of loading and of the trace
    // messages repeatable.
    std::sort(schemas.begin(), schemas.end());
    std::map<std::string, std::string> known;
    for (const NISTDifference& k : nistDifferences)
        known[k.instance] = k.cause;
    size_t loaded = 0, instances = 0, agreeing = 0;
    std::map<std::string, size_t> byCause;
    std::set<std::string> differing;
    // judged and expectations are parallel: entry i of one belongs to entry i of the other. Both
    // grow together before a case is validated, so the peers are asked about the disagreeing cases
    // too.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> judged;
    std::vector<bool> expectations;
    for (const std::filesystem::path& schemaPath : schemas)
    {
        SCOPED_TRACE(schemaPath.filename().string());
        QoXMLValidatorException failure;
        QoXMLData* document = Load(schemaPath.string());
        QoSymbol schema;
        try
        {
            // These are the default flags of LoadSchema. The 0x400 that LoadSchemaFile adds is
            // left out, so the document is not first validated against the schema for schemas.
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
            ++loaded;
        }
        catch (const QoXMLValidatorException& e)
        {
            ADD_FAILURE() << "kind " << e.kind << " " << SchemaU8(e.clause) << " "
                          << SchemaU8(e.value.c_str());
            // A schema that fails is reported and its instances drop out of all the counts, the
            // peers' included; the validator is reset here as well, so the next schema starts as
            // it does after a success.
            validator->Reset();
            continue;
        }
        const std::string typeName = ElementTypeName(schemaPath.string());
        QoXMLVal_SimpleTypeDefinitionImpl* type = Type(schema, SchemaU16(typeName).c_str());
        // Fatal for the whole folder, as no instance can be judged without the type. An empty name
        // from ElementTypeName ends up here.
        ASSERT_NE(type, nullptr) << typeName;
        // NISTSchema-SV-XX-rest.xsd has the instances NISTXML-SV-XX-rest-K.xml beside it.
        const std::string stem = schemaPath.stem().string().substr(std::string("NISTSchema-").size());
        const std::string prefix = "NISTXML-" + stem + "-";
        for (const std::filesystem::path& instancePath : instancesIn[schemaPath.parent_path()])
        {
            const std::string name = instancePath.filename().string();
            if (name.rfind(prefix, 0) != 0)
                continue;
            // For a schema with the rest "a", the file NISTXML-SV-IV-a-3.xml leaves "3.xml", while
            // NISTXML-SV-IV-a-b-3.xml leaves "b-3.xml"; the dash shows that it belongs to the
            // schema "a-b".
            const std::string tail = name.substr(prefix.size());
            if (tail.find('-') != std::string::npos)
                continue; // another schema's instance whose name starts alike
            ++instances;
            const bool expected = stem.rfind("SV-IV", 0) == 0;
            judged.emplace_back(schemaPath, instancePath);
            expectations.push_back(expected);
            // Only a QName's prefixes need the instance's own namespace context.
            const int code = type->GetBuiltinTypeCode();
            QoXMLData* instance = code == 20 || code == 21 ? Load(instancePath.string()) : nullptr;
            // Set before the value is validated, so that prefixes can be resolved, and taken away
            // right after, so that the validator does not keep pointing to an element of an
            // instance already dealt with.
            validator->SetInstanceNamespaceContext(instance ? instance->GetFirstChildElement() : nullptr);
            const bool valid =
                type->ValidateSimpleValue(QoSymbol(InstanceValue(instancePath.string())), true, nullptr);
            validator->SetInstanceNamespaceContext(nullptr);
            // Only the verdict counts here; without this the records of rejected values would pile
            // up over the folder.
            facade.GetPendingRecords().clear();
            if (valid == expected)
            {
                ++agreeing;
                continue;
            }
            differing.insert(name);
            // count is asked first because known[name] would insert a missing name, and the check
            // below would then take it for a listed one.
            ++byCause[known.count(name) ? known[name] : "unlisted"];
            EXPECT_TRUE(known.count(name))
                << name << ": expected " << (expected ? "valid" : "invalid") << ", not listed";
        }
        validator->Reset();
    }
    for (const auto& [name, cause] : known)
    {
        // The list covers all folders, so only entries of this one are checked: "atomic/byte"
        // looks for "-byte-", which a name with "-unsignedByte-" does not contain.
        if (name.find(std::string("-") + std::filesystem::path(GetParam()).filename().string() + "-") !=
            std::string::npos)
        {
            EXPECT_TRUE(differing.count(name))
                << name << " (" << cause << ") now agrees: take it off the list";
        }
    }
    std::cout << GetParam() << ": " << schemas.size() << " schemas, " << loaded << " loaded; " << instances
              << " instances, " << agreeing << " as expected\n";
    for (const auto& [cause, count] : byCause)
        std::cout << "  " << cause << ": " << count << "\n";

    // The peers' columns.
    size_t libxml2Right = 0;
    {
        // The block limits the lifetime of quiet and schema to this peer. The pairs arrive grouped
        // by schema, as the loop above judged them.
        QoXSSuitePeers::QuietLibxml2 quiet;
        QoXSSuitePeers::Libxml2Schema schema;
        // The result is compared with 1 or 0, so any other value counts as a wrong answer
        // whichever verdict was expected.
        for (size_t i = 0; i < judged.size(); ++i)
            libxml2Right += schema.Validates(judged[i].first, judged[i].second) == (expectations[i] ? 1 : 0);
    }
    std::vector<std::string> xmlschema;
    try
    {
        // All pairs go over in one call. The checks of the project's own verdicts are already
        // done, so a missing peer costs only the table.
        xmlschema = QoXSSuitePeers::XmlschemaVerdicts(judged);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
    }
    if (!QoSchemaPeers::DOMCountAvailable())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "DOMCount (libxerces-c-samples) is not installed";
    }
    std::vector<std::string> instancePaths;
    for (const auto& [xsd, xml] : judged)
        instancePaths.push_back(xml.string());
    const std::vector<int> xerces =
        QoSchemaPeers::XercesValidates(instancePaths, folder / "domcount-list.txt");
    size_t xercesRight = 0, xmlschemaRight = 0;
    for (size_t i = 0; i < judged.size(); ++i)
    {
        const bool expected = expectations[i];
        // A negative entry means that no verdict was found for the instance, which fails the test
        // and is not taken for "invalid".
        EXPECT_GE(xerces[i], 0) << judged[i].second << ": Xerces gave no verdict";
        xercesRight += xerces[i] == (expected ? 1 : 0);
        // The size test counts a missing answer as a disagreement instead of reading past the end.
        xmlschemaRight += i < xmlschema.size() && xmlschema[i] == (expected ? "1" : "0");
    }
    std::cout << "  | instances | expected valid | project | libxml2 | Xerces | xmlschema |\n"
              << "  | " << judged.size() << " | "
              << std::count(expectations.begin(), expectations.end(), true) << " | " << agreeing << " | "
              << libxml2Right << " | " << xercesRight << " | " << xmlschemaRight << " |\n";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NISTSimpleTypes,
    ::testing::Values("atomic/ID", "atomic/NCName", "atomic/NMTOKEN", "atomic/Name", "atomic/QName",
                      "atomic/anyURI", "atomic/base64Binary", "atomic/boolean", "atomic/byte", "atomic/date",
                      "atomic/dateTime", "atomic/decimal", "atomic/double", "atomic/duration", "atomic/float",
                      "atomic/gDay", "atomic/gMonth", "atomic/gMonthDay", "atomic/gYear", "atomic/gYearMonth",
                      "atomic/hexBinary", "atomic/int", "atomic/integer", "atomic/language", "atomic/long",
                      "atomic/negativeInteger", "atomic/nonNegativeInteger", "atomic/nonPositiveInteger",
                      "atomic/normalizedString", "atomic/positiveInteger", "atomic/short", "atomic/string",
                      "atomic/time", "atomic/token", "atomic/unsignedByte", "atomic/unsignedInt",
                      "atomic/unsignedLong", "atomic/unsignedShort", "union"),
    [](const ::testing::TestParamInfo<const char*>& info)
    {
        // Test names may hold only letters, digits and underscores, so "atomic/ID" becomes
        // "atomic_ID".
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    });
