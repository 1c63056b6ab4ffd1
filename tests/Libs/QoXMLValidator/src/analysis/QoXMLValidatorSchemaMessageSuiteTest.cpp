// The error report for the W3C XML Schema 1.0 suite: for every invalid schema test and every invalid
// instance test (of a valid schema) whose first record is of a kind that the schema analysers here
// explain, the report's first line is that kind's own message (never the line for an unexplained
// record) with every argument filled. A per-set table counts the cases; the whole line tree of the
// first case of each kind and clause equals the reviewed file
// tests/data/xmlstack/schema-messages/suite-first-lines.txt (QO_UPDATE_GOLDENS=1 writes it). Long sets
// are sampled (every n-th case) to keep the run short; a difference not listed below, or a listed one
// that no longer happens, fails.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXIncludeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/SchemaCaseValidation.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;

// The kinds whose messages the schema analysers here build.
const std::set<int32_t>& FirstGroupKinds()
{
    static const std::set<int32_t> kinds = {
        k_Schema_cvc_assess_attr,
        k_Schema_cvc_id,
        k_Schema_cvc_particle,
        k_Schema_cvc_resolve_instance,
        k_Schema_cvc_wildcard,
        k_Schema_schema_reference,
        k_Schema_src_attribute,
        k_Schema_src_attribute_group,
        k_Schema_src_ct,
        k_Schema_src_element,
        k_Schema_src_expredef,
        k_Schema_src_import,
        k_Schema_src_include,
        k_Schema_src_qname,
        k_Schema_src_redefine,
        k_Schema_a_props_correct,
        k_Schema_cos_nonambig,
        k_Schema_ct_props_correct,
        k_Schema_e_props_correct,
        k_Schema_mgd_props_correct,
        k_Schema_mg_props_correct,
        k_Schema_no_xmlns,
        k_Schema_no_xsi,
        k_Schema_p_props_correct,
        k_Schema_range_ok,
        k_Schema_rcase_NameAndTypeOK,
        k_Schema_rcase_NSRecurseCheckCardinality,
        k_Schema_rcase_Recurse,
        k_Schema_sch_props_correct,
        k_Schema_cvc_datatype_valid,
        k_Schema_cos_applicable_facets,
        k_Schema_enumeration_required_notation,
        k_Schema_fractionDigits_totalDigits,
        k_Schema_fractionDigits_valid_restriction,
        k_Schema_length_minLength_maxLength,
        k_Schema_length_valid_restriction,
        k_Schema_maxExclusive_valid_restriction,
        k_Schema_maxInclusive_maxExclusive,
        k_Schema_maxInclusive_valid_restriction,
        k_Schema_maxLength_valid_restriction,
        k_Schema_minExclusive_less_than_equal_to_maxExclusive,
        k_Schema_minExclusive_less_than_maxInclusive,
        k_Schema_minExclusive_valid_restriction,
        k_Schema_minInclusive_less_than_equal_to_maxInclusive,
        k_Schema_minInclusive_less_than_maxExclusive,
        k_Schema_minInclusive_minExclusive,
        k_Schema_minInclusive_valid_restriction,
        k_Schema_minLength_less_than_equal_to_maxLength,
        k_Schema_minLength_valid_restriction,
        // Schema documents, simple types, attribute groups and model groups.
        k_Schema_src_resolve,
        k_Schema_VersionNum,
        k_Schema_invalidTargetNamespace,
        k_Schema_schemaLocation,
        k_Schema_src_simple_type,
        k_Schema_st_restrict_facets,
        k_Schema_st_props_correct,
        k_Schema_src_pattern_valid,
        k_Schema_src_single_facet_value,
        k_Schema_src_union_memberTypes_or_simpleTypes,
        k_Schema_cos_list_of_atomic,
        k_Schema_cos_no_circular_unions,
        k_Schema_totalDigits_valid_restriction,
        k_Schema_whiteSpace_valid_restriction,
        k_Schema_ag_props_correct,
        k_Schema_cos_all_limited,
        k_Schema_cos_element_consistent,
        // Schema components: derivations, identity constraints, wildcards and enumerations.
        k_Schema_au_props_correct,
        k_Schema_c_fields_xpaths,
        k_Schema_cos_ct_derived_ok,
        k_Schema_cos_ct_extends,
        k_Schema_cos_equiv_derived_ok_rec,
        k_Schema_cos_st_derived_ok,
        k_Schema_cos_st_restricts,
        k_Schema_c_props_correct,
        k_Schema_c_selector_xpath,
        k_Schema_derivation_ok_restriction,
        k_Schema_rcase_NSSubset,
        k_Schema_enumeration_valid_restriction,
        // Instance documents.
        k_Schema_cvc_attribute,
        k_Schema_cvc_au,
        k_Schema_cvc_complex_type,
        k_Schema_cvc_elt,
        k_Schema_cvc_identity_constraint,
        k_Schema_cvc_model_group,
        k_Schema_cvc_type,
        k_Schema_cvc_wildcard_namespace,
        k_Schema_cos_valid_default,
    };
    return kinds;
}

// A known difference: the case (its file name) and why its first line is not its kind's own message
// with every argument filled.
struct SchemaMessageKnown
{
    const char* file;
    const char* cause;
};

const SchemaMessageKnown kSchemaMessageKnown[] = {
#include "tests/Libs/QoXMLValidator/src/analysis/QoXMLValidatorSchemaMessageSuiteKnown.inc"
};

struct SuiteCase
{
    std::string schema;   // the first schema document
    std::string instance; // empty for a schema test
};

std::string XmlAttribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

bool XmlNamed(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == name;
}

std::string Href(xmlNodePtr node, const fs::path& folder)
{
    xmlChar* href = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("href"),
                                 reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
    const std::string out =
        href ? (folder / reinterpret_cast<const char*>(href)).lexically_normal().string() : std::string();
    xmlFree(href);
    return out;
}

// The XML Schema 1.0 answer of a test: 1 valid, 0 invalid, -1 none.
int Expected(xmlNodePtr test)
{
    int answer = -1;
    for (xmlNodePtr part = test->children; part; part = part->next)
        if (XmlNamed(part, "expected"))
        {
            const std::string version = XmlAttribute(part, "version");
            if (!version.empty() && version != "1.0")
                continue;
            answer = XmlAttribute(part, "validity") == "valid" ? 1 : 0;
        }
    return answer;
}

// The invalid schema tests and the invalid instance tests of valid schemas of one metadata file.
std::vector<SuiteCase> ReadInvalidCases(const fs::path& metadata)
{
    std::vector<SuiteCase> cases;
    xmlDocPtr doc = xmlReadFile(metadata.string().c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return cases;
    const fs::path folder = metadata.parent_path();
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!XmlNamed(group, "testGroup") || XmlAttribute(group, "version") == "1.1")
            continue;
        std::string schema;
        int schemaValid = -1;
        for (xmlNodePtr test = group->children; test; test = test->next)
        {
            if (XmlAttribute(test, "version") == "1.1")
                continue;
            if (XmlNamed(test, "schemaTest"))
            {
                for (xmlNodePtr part = test->children; part && schema.empty(); part = part->next)
                    if (XmlNamed(part, "schemaDocument"))
                        schema = Href(part, folder);
                schemaValid = Expected(test);
                if (schemaValid == 0 && !schema.empty())
                    cases.push_back({schema, {}});
            }
            else if (XmlNamed(test, "instanceTest") && schemaValid == 1 && Expected(test) == 0)
                for (xmlNodePtr part = test->children; part; part = part->next)
                    if (XmlNamed(part, "instanceDocument"))
                        cases.push_back({schema, Href(part, folder)});
        }
    }
    xmlFreeDoc(doc);
    return cases;
}

// Counts the placeholders without an argument and the arguments that show nothing.
class SuiteRenderer : public QoXMLAppOutputMsgLineHelper
{
public:
    using QoXMLAppOutputMsgLineHelper::QoXMLAppOutputMsgLineHelper;
    void AppendMissingArgument(void* host) override
    {
        ++missing;
        QoXMLAppOutputMsgLineHelper::AppendMissingArgument(host);
    }
    bool AppendArgument(void* host, const QoXMLAppOutputMsgTextPart& part, int style) override
    {
        if (part.text.IsEmpty() && !part.IsQuoted())
            ++empty;
        return QoXMLAppOutputMsgLineHelper::AppendArgument(host, part, style);
    }
    int missing = 0;
    int empty = 0;
};

// Whether an argument names nothing: no symbol, or a value, link or pair around nothing. A value whose
// text is empty is a value all the same (it shows as '').
bool NamesNothing(const QoSymbol& s)
{
    if (s.IsNull())
        return true;
    const QoSymbolImplClass* c = s.GetClass();
    if (c == QoSymbolSetPairImpl::GetClassRecord())
        return NamesNothing(GetWrappedSymbol(s)) && NamesNothing(GetWrappedSecondSymbol(s));
    // A value of nothing is an empty value, unless it is the value of a missing item.
    if (c == QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass())
        return !GetWrappedSymbol(s).IsNull() &&
               GetWrappedSymbol(s).GetClass() == QoInfoset_WrapperSymbolImpl::GetClassRecord() &&
               NamesNothing(GetWrappedSymbol(s));
    if (c == QoXMLValidatorExceptionGotoDefSymbolImpl::GetGotoDefSymbolClass())
        return NamesNothing(GetWrappedSymbol(s));
    if (c == QoXMLValidatorExceptionUsageLinkRefSymbolImpl::GetUsageLinkRefSymbolClass())
        return NamesNothing(
            static_cast<QoXMLValidatorExceptionUsageLinkRefSymbolImpl*>(s.GetPointer())->shown);
    if (c == QoInfoset_WrapperSymbolImpl::GetClassRecord())
        return QoInfoset_InformationItem::FromSymbol(s).IsNull();
    return false;
}

// The 1-based numbers of a validator line's stored arguments that name nothing.
std::string ArgumentsNamingNothing(QoXMLAppOutputMsgLine* line)
{
    std::string out;
    // The line that carries its own text.
    if (auto* m = dynamic_cast<QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value*>(line))
    {
        for (size_t k = 1; k <= m->StoredArguments; ++k)
            if (NamesNothing(m->GetStoredArgument(k)))
                out += (out.empty() ? "%" : " %") + std::to_string(k);
        return out;
    }
#define QO_VALIDATOR_MSG(Group, Kind, Node, Stored, ...)                                                     \
    if (auto* m = dynamic_cast<QoXMLValidatorErrorMsg##Group##_##Kind*>(line))                               \
    {                                                                                                        \
        for (size_t k = 1; k <= (Stored); ++k)                                                               \
            if (NamesNothing(m->GetStoredArgument(k)))                                                       \
                out += (out.empty() ? "%" : " %") + std::to_string(k);                                       \
        return out;                                                                                          \
    }
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsgTable.inc"
#undef QO_VALIDATOR_MSG
    return out;
}

struct SuiteOutcome
{
    int32_t kind = 0;
    std::string clause;
    std::string problem; // empty when the first line is its kind's own with every argument filled
    std::string dump;    // the whole line tree
};

// The schema validator of the fixture reads each case's schema and validates its instance; the record
// it raises becomes the facade's error, whose lines the report shows.
class SchemaMessageSuite : public SchemaFixture
{
protected:
    SuiteOutcome RunCase(const SuiteCase& c)
    {
        SuiteOutcome outcome;
        QoXMLData* schemaDocument = Load(c.schema);
        QoXMLData* instance = schemaDocument && !c.instance.empty() ? Load(c.instance) : nullptr;
        if (schemaDocument == nullptr || (!c.instance.empty() && instance == nullptr))
            return outcome;
        QoTestValidateSchemaCase(facade, validator, schemaDocument, instance);
        if (!facade.GetErrorList().empty())
            Judge(outcome);
        facade.ClearExceptions();
        facade.GetPendingRecords().clear();
        validator->Reset();
        return outcome;
    }

    void Judge(SuiteOutcome& outcome)
    {
        const QoXMLValidatorException& first = facade.GetErrorList().front();
        outcome.kind = first.kind;
        outcome.clause = first.clause ? QoString(first.clause).ToUTF8String() : std::string();
        if (FirstGroupKinds().count(first.kind) == 0)
            return;
        QoXMLAppOutputMsgLineVector lines;
        CollectValidatorMessageLines(&facade, lines, CollectErrorLines);
        QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
        if (lines.empty() || !lines.front())
            outcome.problem = "no line";
        else if (dynamic_cast<QoXMLValidatorErrorMsgMETA_NoAnalyzerForException*>(lines.front().GetPointer()))
            outcome.problem = "general line";
        else
        {
            SuiteRenderer renderer(list);
            renderer.ExpandMessageText(lines.front()->GetLevel(), *lines.front());
            const std::string nothing = ArgumentsNamingNothing(lines.front().GetPointer());
            if (renderer.missing != 0)
                outcome.problem = "unfilled placeholder";
            else if (!nothing.empty())
                outcome.problem = "empty argument " + nothing;
        }
        for (const QoXMLAppOutputMsgLineHandle& line : lines)
            if (line)
                QoXIncludeDumpLine(*line, list, 0, outcome.dump);
        QoXMLDataLocationList::Destroy(list);
    }
};

std::string WithoutFolder(std::string text, const fs::path& root)
{
    for (const std::string& folder :
         {fs::weakly_canonical(root).string(), root.lexically_normal().string(), root.string()})
        for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
            text.replace(at, folder.size(), "$SUITE");
    return text;
}

struct SuiteSet
{
    const char* metadata;
    size_t stride; // every n-th case
};

// The 1.0 sets; the long ones sampled.
const SuiteSet kSuiteSets[] = {
    {"msMeta/Additional_w3c.xml", 1},
    {"msMeta/AttributeGroup_w3c.xml", 1},
    {"msMeta/Attribute_w3c.xml", 2},
    {"msMeta/ComplexType_w3c.xml", 2},
    {"msMeta/DataTypes_w3c.xml", 12},
    {"msMeta/Element_w3c.xml", 2},
    {"msMeta/Errata10_w3c.xml", 1},
    {"msMeta/Group_w3c.xml", 2},
    {"msMeta/IdentityConstraint_w3c.xml", 4},
    {"msMeta/ModelGroups_w3c.xml", 3},
    {"msMeta/Notations_w3c.xml", 1},
    {"msMeta/Particles_w3c.xml", 3},
    {"msMeta/Regex_w3c.xml", 25},
    {"msMeta/Schema_w3c.xml", 1},
    {"msMeta/SimpleType_w3c.xml", 2},
    {"msMeta/Wildcards_w3c.xml", 2},
    {"sunMeta/AGroupDef.testSet", 1},
    {"sunMeta/AttrDecl.testSet", 1},
    {"sunMeta/AttrUse.testSet", 1},
    {"sunMeta/CType.testSet", 1},
    {"sunMeta/ElemDecl.testSet", 2},
    {"sunMeta/IdConstrDefs.testSet", 1},
    {"sunMeta/MGroup.testSet", 1},
    {"sunMeta/MGroupDef.testSet", 1},
    {"sunMeta/Notation.testSet", 1},
    {"sunMeta/SType.testSet", 2},
    {"sunMeta/Schema.testSet", 1},
    {"sunMeta/Wildcard.testSet", 1},
    {"sunMeta/suntest.testSet", 2},
    {"boeingMeta/BoeingXSDTestSet.testSet", 1},
    {"wgMeta/IRI.testSet", 1},
    {"wgMeta/substitution-groups.testSet", 1},
};
} // namespace

TEST_F(SchemaMessageSuite, FirstLinesOfInvalidCases)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(root / "msMeta"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C XML Schema suite is not in " << root;
    std::map<std::string, std::string> known;
    for (const SchemaMessageKnown& k : kSchemaMessageKnown)
        EXPECT_TRUE(known.emplace(k.file, k.cause).second) << k.file << " is listed twice";
    std::set<std::string> differing;
    std::map<std::string, std::vector<std::string>> listed;
    std::map<std::string, std::string> firstByClause; // "kind clause": dump
    std::cout << "| set | invalid cases run | rejected | first record of a kind here | own message | "
                 "arguments filled |\n";
    for (const SuiteSet& set : kSuiteSets)
    {
        const fs::path metadata = root / set.metadata;
        if (!fs::exists(metadata))
            continue;
        const std::vector<SuiteCase> all = ReadInvalidCases(metadata);
        size_t run = 0, rejected = 0, ours = 0, own = 0, filled = 0;
        for (size_t i = 0; i < all.size(); i += set.stride)
        {
            const SuiteCase& c = all[i];
            ++run;
            const SuiteOutcome outcome = RunCase(c);
            rejected += outcome.kind != 0;
            if (FirstGroupKinds().count(outcome.kind) == 0)
                continue;
            ++ours;
            own += outcome.problem != "general line" && outcome.problem != "no line";
            filled += outcome.problem.empty();
            const std::string name = fs::path(c.instance.empty() ? c.schema : c.instance).filename().string();
            const std::string what = std::to_string(outcome.kind) + " '" + outcome.clause + "'";
            if (!outcome.problem.empty())
            {
                differing.insert(name);
                if (known.count(name))
                    listed[known[name]].push_back(name + " (" + what + ": " + outcome.problem + ")");
                else
                    ADD_FAILURE() << name << ": " << what << ": " << outcome.problem << "\n" << outcome.dump;
            }
            const std::string key = what;
            if (!firstByClause.count(key))
                firstByClause[key] =
                    "== " + fs::relative(c.instance.empty() ? c.schema : c.instance, root).string() +
                    " (kind " + what + ")\n" + WithoutFolder(outcome.dump, root);
        }
        std::cout << "| " << set.metadata << " | " << run << " of " << all.size() << " | " << rejected
                  << " | " << ours << " | " << own << " | " << filled << " |\n";
    }
    for (const auto& [cause, names] : listed)
    {
        std::cout << "  listed: " << cause << ": " << names.size() << "\n";
        for (const std::string& name : names)
            std::cout << "    " << name << "\n";
    }
    for (const auto& [name, cause] : known)
        EXPECT_TRUE(differing.count(name))
            << name << " (" << cause << ") now gives its own line: take it off the list";

    const fs::path golden =
        fs::path(QO_SOURCE_DIR) / "tests" / "data" / "xmlstack" / "schema-messages" / "suite-first-lines.txt";
    std::string firstLines;
    for (const auto& [key, dump] : firstByClause)
        firstLines += dump;
    EXPECT_EQ(firstLines, QoReviewedGolden(golden, firstLines)) << "the first lines of each kind and clause differ from " << golden
                                          << " (QO_UPDATE_GOLDENS=1 writes them)";
}
