// The error report for the W3C XML Schema 1.0 suite: for every invalid schema test and every invalid
// instance test (of a valid schema) whose first record is of a kind that the schema analysers here
// explain, the report's first line is that kind's own message (never the line for an unexplained
// record) with every argument filled. The whole line tree of the first case of each kind and clause
// equals the reviewed file tests/data/xmlstack/schema-messages/suite-first-lines.txt
// (QO_UPDATE_GOLDENS=1 writes it).
//
// The subject of each such first line is set beside two peers:
// - xmllint: the subject lies on the line ("file:line", the file by its name) of the first error that
//   `xmllint --noout --nonet --schema SCHEMA DOCUMENT` reports; for an invalid schema, the first error
//   before it says the schema failed to compile. xmllint runs through qo_fork_server, loaded once in
//   each of two servers that take the cases in turns, each case a fork given five seconds.
// - python3-xmlschema: the subject's element has the same path as the element of xmlschema's first
//   error (for a schema test: its first error in lax mode, in whichever schema document it lies). The
//   element of a subject is the subject itself, the owner of an attribute, or the parent of a text.
//   "Same path" is the same document (by its name) and the same path from its root: local names, each
//   with its position among the parent's children of that local name where there is more than one,
//   as in /schema/complexType[2]/sequence/element[3]. The peer is the one python3 of the test program.
// Every case of every set runs, and a per-set table counts them. Asking both peers about all of them
// would cost about four times the rest of the test (the forks of xmllint, a schema built anew by
// xmlschema for each case), so their answers come from a record of every case,
// tests/data/xmlstack/schema-messages/suite-peers.txt, which QO_UPDATE_PEERS=1 writes anew from the
// live peers. A sample of the cases (kLiveEvery) is still put to the live peers, and an answer that
// differs from the record fails: the peer has changed. A difference not listed in
// QoXMLValidatorSchemaMessageSuiteKnown.inc, or a listed one that no longer happens, fails.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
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
#include "io/store/QoXMLFileStorageRecord.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuitePeers.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXIncludeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/ForkServerPeer.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/SchemaCaseValidation.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace schema_message_suite_test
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

// A known difference: who sees it ("own": the first line is not its kind's own message with every
// argument filled; "xmllint" or "xmlschema": the subject is not where that peer puts its first error),
// the texts that the difference shows, in order, with "|" between them ("file.xsd (kind 'clause':
// problem)" for "own") and why.
struct SchemaMessageKnown
{
    const char* who;
    const char* shows;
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
    std::string problem;   // empty when the first line is its kind's own with every argument filled
    std::string dump;      // the whole line tree
    std::string lineClass; // of the first line, without the common prefix
    std::string place;     // "file:line" of the first line's subject
    std::string path;      // "file /path" of the subject's element
};

std::string SuiteUtf8(std::u16string_view text)
{
    return QoString(text.data(), static_cast<long long>(text.size())).ToUTF8String();
}

// The node a location's steps lead to from the top of its document: an element, or an attribute; a
// step to anything else ends the walk at the element that holds it.
QoXMLData* Walk(QoXMLData* document, const QoXMLDataLocation& location)
{
    QoXMLData* at = document;
    for (const QoXMLDataLocationStep& step : location.GetSteps())
    {
        if (at == nullptr)
            return nullptr;
        if (step.kind == QoXMLDataLocationStep::KindAttributeName ||
            step.kind == QoXMLDataLocationStep::KindAttributeValue)
            return at->FindAttribute(step.name);
        if (step.kind != QoXMLDataLocationStep::KindElement)
            return at;
        QoXMLData* found = nullptr;
        int32_t index = 0;
        for (QoXMLDataChildPos pos = at->BeginChildren(); pos != nullptr && !at->IsEnd(pos); pos = pos->next)
            if (pos->node != nullptr && pos->node->IsElement() &&
                std::u16string_view(pos->node->GetName()) == std::u16string_view(step.name) &&
                index++ == step.index)
            {
                found = pos->node;
                break;
            }
        at = found;
    }
    return at;
}

// The element a subject stands for: itself, the owner of an attribute, the parent of any other node.
QoXMLData* SubjectElement(QoXMLData* node)
{
    while (node != nullptr && !node->IsElement())
        node = node->GetParent();
    return node;
}

// The element's path from its root: local names, each with its position among the parent's children
// of that local name where there is more than one (/schema/complexType[2]/sequence).
std::string ElementPath(const QoXMLData* element)
{
    std::string path;
    for (const QoXMLData* e = element; e != nullptr && e->IsElement(); e = e->GetParent())
    {
        const std::u16string_view name = e->GetLocalName();
        size_t position = 0, namesakes = 0;
        if (const QoXMLData* parent = e->GetParent())
            for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
                if (pos->node->IsElement() && name == std::u16string_view(pos->node->GetLocalName()))
                {
                    ++namesakes;
                    if (pos->node == e)
                        position = namesakes;
                }
        path.insert(0, "/" + SuiteUtf8(name) +
                           (namesakes > 1 ? "[" + std::to_string(position) + "]" : std::string()));
    }
    return path;
}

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
            Locate(*lines.front(), list, outcome);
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

    // The line's class, and where its subject lies: "file:line" of the node its link opens, "file
    // /path" of that node's element.
    void Locate(QoXMLAppOutputMsgLine& line, QoXMLDataLocationList* list, SuiteOutcome& outcome)
    {
        std::string name = typeid(line).name();
        const size_t at = name.find("QoXMLValidatorErrorMsg");
        outcome.lineClass = at == std::string::npos ? name : name.substr(at + 22);
        auto* info = dynamic_cast<QoXMLValidatorCommonMessageInfo*>(&line);
        const QoXMLDataLocationPos pos =
            info != nullptr ? info->LocateSymbol(list, info->Subject, QoXMLValidatorCommonMessageInfo::LocateMode::Subject)
                            : QoXMLDataLocationPos();
        if (pos.IsNull())
        {
            outcome.place = outcome.path = "no subject";
            return;
        }
        const QoXMLDataLocation& location = QoXMLDataLocationList::GetEntry(pos);
        QoXMLFileStorageRecord* record =
            location.GetName() != nullptr ? storage.FindRecordByURL(location.GetName(), false, nullptr) : nullptr;
        QoXMLData* node = record != nullptr ? Walk(record->PeekDocument(), location) : nullptr;
        if (node == nullptr)
        {
            outcome.place = outcome.path = "a subject outside the loaded documents";
            return;
        }
        const std::string file = fs::path(QoString(record->GetFilePathText()).ToUTF8String()).filename().string();
        const QoXMLData* element = SubjectElement(node);
        outcome.path = element != nullptr ? file + " " + ElementPath(element) : "a subject outside the elements";
        if (node->GetSourceStart() < 0)
        {
            outcome.place = "a node without a source position";
            return;
        }
        QoTextFrameBuffer text;
        record->GetTextBuffer(text);
        // The lines of an element's start tag (libxml2 numbers an element by the line where its start
        // tag ends), of an attribute's text.
        uint32_t number = 1, last = 0;
        uint64_t i = 0;
        for (; text && i < static_cast<uint64_t>(node->GetSourceStart()); ++i)
        {
            const char16_t c = text->CharAt(i);
            if (c == 0)
                break;
            number += c == u'\n';
        }
        last = number;
        const uint64_t end = node->GetSourceEnd() < 0 ? i : static_cast<uint64_t>(node->GetSourceEnd());
        char16_t quote = 0;
        for (; text && i < end; ++i)
        {
            const char16_t c = text->CharAt(i);
            if (c == 0 || (node->IsElement() && quote == 0 && c == u'>'))
                break;
            if (c == u'"' || c == u'\'')
                quote = quote == c ? 0 : quote == 0 ? c : quote;
            last += c == u'\n';
        }
        outcome.place = file + ":" + std::to_string(number) + (last > number ? "-" + std::to_string(last) : "");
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

// The 1.0 sets.
const char* const kSuiteSets[] = {
    "msMeta/Additional_w3c.xml",
    "msMeta/AttributeGroup_w3c.xml",
    "msMeta/Attribute_w3c.xml",
    "msMeta/ComplexType_w3c.xml",
    "msMeta/DataTypes_w3c.xml",
    "msMeta/Element_w3c.xml",
    "msMeta/Errata10_w3c.xml",
    "msMeta/Group_w3c.xml",
    "msMeta/IdentityConstraint_w3c.xml",
    "msMeta/ModelGroups_w3c.xml",
    "msMeta/Notations_w3c.xml",
    "msMeta/Particles_w3c.xml",
    "msMeta/Regex_w3c.xml",
    "msMeta/Schema_w3c.xml",
    "msMeta/SimpleType_w3c.xml",
    "msMeta/Wildcards_w3c.xml",
    "sunMeta/AGroupDef.testSet",
    "sunMeta/AttrDecl.testSet",
    "sunMeta/AttrUse.testSet",
    "sunMeta/CType.testSet",
    "sunMeta/ElemDecl.testSet",
    "sunMeta/IdConstrDefs.testSet",
    "sunMeta/MGroup.testSet",
    "sunMeta/MGroupDef.testSet",
    "sunMeta/Notation.testSet",
    "sunMeta/SType.testSet",
    "sunMeta/Schema.testSet",
    "sunMeta/Wildcard.testSet",
    "sunMeta/suntest.testSet",
    "boeingMeta/BoeingXSDTestSet.testSet",
    "wgMeta/IRI.testSet",
    "wgMeta/substitution-groups.testSet",
};

// Of each set's cases whose first line is their kind's own, the first and every n-th after it are
// put to the live peers as well, to check the record against them.
constexpr size_t kLiveEvery = 12;

// What a peer says of a case's first error: "at" with its place, or what it says instead.
struct PeerFirstError
{
    std::string status; // "at", "accepts", "refuses the schema", "no line", "no path (...)", ...
    std::string where;  // xmllint: "file:line"; xmlschema: "file /path"
};

// Whether "file:line" lies in "file:first" or "file:first-last".
bool OnLines(const std::string& theirs, const std::string& ours)
{
    const size_t colon = theirs.rfind(':'), ourColon = ours.rfind(':');
    if (colon == std::string::npos || ourColon == std::string::npos ||
        theirs.substr(0, colon) != ours.substr(0, ourColon))
        return false;
    const std::string range = ours.substr(ourColon + 1);
    const size_t dash = range.find('-');
    const long line = std::stol(theirs.substr(colon + 1));
    const long first = std::stol(range.substr(0, dash));
    const long last = dash == std::string::npos ? first : std::stol(range.substr(dash + 1));
    return first <= line && line <= last;
}

// How the peer's place stands to ours: "file:line" or "file /path" on both sides.
std::string PeerRelation(const std::string& ours, const std::string& theirs, bool lines)
{
    if (ours == "no subject" || ours.rfind("a ", 0) == 0)
        return "ours has no place";
    const size_t cut = lines ? ours.rfind(':') : ours.find(' ');
    const size_t theirCut = lines ? theirs.rfind(':') : theirs.find(' ');
    if (cut == std::string::npos || theirCut == std::string::npos)
        return "elsewhere";
    if (ours.substr(0, cut) != theirs.substr(0, theirCut))
        return "in another document";
    const std::string a = ours.substr(cut + 1), b = theirs.substr(theirCut + 1);
    if (lines)
        return std::stol(b) < std::stol(a.substr(0, a.find('-'))) ? "on an earlier line" : "on a later line";
    if (a.rfind(b + "/", 0) == 0)
        return "on an ancestor";
    if (b.rfind(a + "/", 0) == 0)
        return "on a descendant";
    return "on another element";
}

std::string PeerText(const char* peer, const PeerFirstError& e, const std::string& ours, bool lines)
{
    if (e.status != "at")
        return std::string(peer) + " " + e.status;
    return std::string(peer) + " at " + e.where + " (" + PeerRelation(ours, e.where, lines) + ")";
}

// Whether the text shows every part of the pattern ("|" between parts), in that order.
bool ShowsAll(const std::string& text, const std::string& pattern)
{
    size_t at = 0, from = 0;
    while (from <= pattern.size())
    {
        const size_t bar = std::min(pattern.find('|', from), pattern.size());
        const size_t found = text.find(pattern.substr(from, bar - from), at);
        if (found == std::string::npos)
            return false;
        at = found + (bar - from);
        from = bar + 1;
    }
    return true;
}

// xmllint's first error from what one run printed (its standard output and error together).
PeerFirstError XmllintFirstError(int status, const std::string& output, bool schemaCase)
{
    if (!WIFEXITED(status))
        return {WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "gives no answer in time" : "ends abnormally",
                {}};
    const bool compiled = output.find("failed to compile") == std::string::npos;
    if (!compiled && !schemaCase)
        return {"refuses the schema", {}};
    if (compiled && schemaCase)
        return {"accepts", {}};
    // The first "file:line: " that begins a line; for a schema, before the line that ends its compiling.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("WXS schema ", 0) == 0)
            break;
        const size_t space = line.find(": ");
        const size_t colon = space == std::string::npos ? std::string::npos : line.rfind(':', space - 1);
        if (colon == std::string::npos || colon == 0 || line.find(" warning : ") != std::string::npos)
            continue;
        const std::string number = line.substr(colon + 1, space - colon - 1);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (number == "0")
            return {"no line", {}};
        return {"at", fs::path(line.substr(0, colon)).filename().string() + ":" + number};
    }
    if (!schemaCase && output.find(" validates") != std::string::npos)
        return {"accepts", {}};
    return {"no line", {}};
}

// xmllint's first errors of the cases (schema, instance; an empty instance for a schema case): two
// servers of qo_fork_server take the cases in turns; each case is xmllint's main in a fork of the
// loaded program, given five seconds (libxml2 spends minutes on a few content models). Empty when
// xmllint or the server is not at hand.
std::vector<PeerFirstError> XmllintFirstErrors(const std::vector<std::pair<std::string, std::string>>& cases)
{
    std::error_code ignored;
    const std::string library =
        (fs::read_symlink("/proc/self/exe", ignored).parent_path() / "libqo_fork_server.so").string();
    if (!fs::exists("/usr/bin/xmllint") || !fs::exists(library))
        return {};
    std::vector<PeerFirstError> found(cases.size());
    const auto serve = [&](size_t first)
    {
        ForkServerPeer server(library, {"/usr/bin/xmllint", "--noout", "--nonet"}, 2u << 20, 5,
                              {"QO_FORK_SERVER_TABS=1", "QO_FORK_SERVER_STDERR=1"});
        for (size_t i = first; i < cases.size(); i += 2)
        {
            const auto& [xsd, xml] = cases[i];
            const auto run = server.Run("--schema\t" + xsd + "\t" + (xml.empty() ? xsd : xml));
            found[i] = run ? XmllintFirstError(run->first, run->second, xml.empty())
                           : PeerFirstError{"gives no answer", {}};
        }
    };
    std::thread second(serve, 1);
    serve(0);
    second.join();
    return found;
}

// python3-xmlschema's first errors of the cases; empty when Python or the module is not at hand.
std::vector<PeerFirstError> XmlschemaFirstErrors(const std::vector<std::pair<std::string, std::string>>& cases)
{
    std::vector<std::string> answers;
    try
    {
        answers = QoXSSuitePeers::XmlschemaFirstErrors(cases);
    }
    catch (const std::runtime_error& e)
    {
        std::cout << "[ messages ] python3-xmlschema: " << e.what() << "\n";
        return {};
    }
    std::vector<PeerFirstError> found;
    for (const std::string& answer : answers)
    {
        std::vector<std::string> parts;
        std::istringstream fields(answer);
        for (std::string part; std::getline(fields, part, '\t');)
            parts.push_back(part);
        if (parts.size() == 3 && parts[0] == "at")
            found.push_back({"at", parts[1] + " " + parts[2]});
        else if (answer == "accepts")
            found.push_back({"accepts", {}});
        else if (answer == "refuses")
            found.push_back({"refuses the schema", {}});
        else if (parts.size() == 2 && parts[0] == "nopath")
            found.push_back({"names no element (" + parts[1] + ")", {}});
        else if (parts.size() == 2 && parts[0] == "failed")
            found.push_back({"fails (" + parts[1] + ")", {}});
        else
            found.push_back({"answers '" + answer + "'", {}});
    }
    found.resize(cases.size(), PeerFirstError{"gives no answer", {}});
    return found;
}

// The peers' first errors of every case, as recorded from the live peers in
// tests/data/xmlstack/schema-messages/suite-peers.txt: a line per case, fields between tabs: the
// schema (from the suite's folder), the instance (from the schema's folder; "-" for a schema test),
// xmllint's first error, xmlschema's. A first error is "at" and its place, the file's name left out
// where it is the case's own document ("at 12", "at other.xsd:12", "at /schema/element[2]",
// "at other.xsd /schema"), or what the peer says instead ("accepts", "no line", ...).
struct PeerRecord
{
    PeerFirstError xmllint;
    PeerFirstError xmlschema;
};
using CaseKey = std::pair<std::string, std::string>; // schema, instance as in the record
using PeerRecords = std::map<CaseKey, PeerRecord>;

CaseKey RecordKey(const SuiteCase& c, const fs::path& root)
{
    const fs::path schema = fs::path(c.schema).lexically_relative(root);
    return {schema.string(),
            c.instance.empty() ? "-" : fs::path(c.instance).lexically_relative((root / schema).parent_path()).string()};
}

// The name of the document a case is about: its instance, or for a schema test its schema.
std::string OwnDocument(const SuiteCase& c)
{
    return fs::path(c.instance.empty() ? c.schema : c.instance).filename().string();
}

std::string RecordField(const PeerFirstError& e, const std::string& own, bool lines)
{
    if (e.status != "at")
        return e.status;
    const size_t cut = lines ? e.where.rfind(':') : e.where.find(' ');
    if (cut != std::string::npos && e.where.substr(0, cut) == own)
        return "at " + e.where.substr(cut + 1);
    return "at " + e.where;
}

PeerFirstError ParseRecordField(const std::string& field, const std::string& own, bool lines)
{
    if (field.rfind("at ", 0) != 0)
        return {field, {}};
    const std::string where = field.substr(3);
    const bool bare = lines ? where.find(':') == std::string::npos : where.rfind('/', 0) == 0;
    return {"at", bare ? own + (lines ? ":" : " ") + where : where};
}

std::string RecordLine(const CaseKey& key, const std::string& own, const PeerRecord& r)
{
    return key.first + "\t" + key.second + "\t" + RecordField(r.xmllint, own, true) + "\t" +
           RecordField(r.xmlschema, own, false);
}

// The record's answers by case; its lines that do not read as a case are returned in bad.
PeerRecords ReadPeerRecords(const fs::path& file, std::vector<std::string>& bad)
{
    PeerRecords records;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '\t');)
            fields.push_back(part);
        if (fields.size() != 4)
        {
            bad.push_back(line);
            continue;
        }
        const std::string own = fs::path(fields[1] == "-" ? fields[0] : fields[1]).filename().string();
        records[{fields[0], fields[1]}] = {ParseRecordField(fields[2], own, true),
                                           ParseRecordField(fields[3], own, false)};
    }
    return records;
}

// The first line a command prints.
std::string CommandFirstLine(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[512];
        if (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out = buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Asks the live peers about every case and writes their answers as the record, in the suite's order.
void WritePeerRecords(const fs::path& file, const std::vector<SuiteCase>& cases, const fs::path& root)
{
    std::vector<std::pair<std::string, std::string>> asked;
    std::vector<const SuiteCase*> distinct;
    std::set<CaseKey> keys;
    for (const SuiteCase& c : cases)
        if (keys.insert(RecordKey(c, root)).second)
        {
            asked.emplace_back(c.schema, c.instance);
            distinct.push_back(&c);
        }
    auto pythonAnswers = std::async(std::launch::async, [&asked] { return XmlschemaFirstErrors(asked); });
    const std::vector<PeerFirstError> xmllint = XmllintFirstErrors(asked);
    const std::vector<PeerFirstError> xmlschema = pythonAnswers.get();
    if (xmllint.empty() || xmlschema.empty())
    {
        ADD_FAILURE() << "QO_UPDATE_PEERS needs both peers at hand: the record is left as it was";
        return;
    }
    std::ofstream out(file, std::ios::binary);
    out << "# The first errors of xmllint (--noout --nonet --schema) and python3-xmlschema (XMLSchema10, lax for\n"
           "# schema tests) on the invalid cases of the XML Schema 1.0 suite, written by\n"
           "# SchemaMessageSuite.FirstLinesOfInvalidCases under QO_UPDATE_PEERS=1; the test reads it for every\n"
           "# case and puts a sample to the live peers. Fields: schema, instance (\"-\" for a schema test),\n"
           "# xmllint, xmlschema; \"at\" with no file name is in the case's own document.\n"
        << "# " << CommandFirstLine("/usr/bin/xmllint --version 2>&1") << "; python3-xmlschema "
        << CommandFirstLine("/usr/bin/python3 -I -c 'import xmlschema; print(xmlschema.__version__)' 2>&1")
        << "\n";
    for (size_t i = 0; i < distinct.size(); ++i)
        out << RecordLine(RecordKey(*distinct[i], root), OwnDocument(*distinct[i]), {xmllint[i], xmlschema[i]})
            << "\n";
}

struct SuiteRun
{
    size_t set;
    SuiteCase c;
    std::string name;
    SuiteOutcome outcome;
    bool own = false;  // the first line is its kind's own message: its subject is set beside the peers
    bool live = false; // in the sample put to the live peers
};

TEST_F(SchemaMessageSuite, FirstLinesOfInvalidCases)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(root / "msMeta"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C XML Schema suite is not in " << root;
    std::set<const SchemaMessageKnown*> seen;
    std::map<std::string, std::vector<std::string>> listed; // who: cause, cases
    std::map<std::string, std::string> firstByClause;       // "kind clause": dump
    const auto note = [&](const std::string& who, const std::string& what)
    {
        for (const SchemaMessageKnown& entry : kSchemaMessageKnown)
            if (who == entry.who && ShowsAll(what, entry.shows))
            {
                seen.insert(&entry);
                listed[who + ": " + entry.cause].push_back(what);
                return;
            }
        ADD_FAILURE() << "a new difference (" << who << "): " << what;
    };

    std::vector<SuiteRun> runs;
    std::vector<SuiteCase> everyCase;
    for (size_t s = 0; s < std::size(kSuiteSets); ++s)
    {
        const fs::path metadata = root / kSuiteSets[s];
        if (!fs::exists(metadata))
            continue;
        const std::vector<SuiteCase> all = ReadInvalidCases(metadata);
        everyCase.insert(everyCase.end(), all.begin(), all.end());
        size_t ownOfSet = 0;
        for (size_t i = 0; i < all.size(); ++i)
        {
            SuiteRun run{s, all[i], {}, RunCase(all[i]), false, false};
            run.name = OwnDocument(run.c);
            const SuiteOutcome& outcome = run.outcome;
            const std::string what = std::to_string(outcome.kind) + " '" + outcome.clause + "'";
            if (FirstGroupKinds().count(outcome.kind) != 0)
            {
                run.own = outcome.problem != "general line" && outcome.problem != "no line";
                run.live = run.own && ownOfSet++ % kLiveEvery == 0;
                if (!outcome.problem.empty())
                {
                    const std::string shown = run.name + " (" + what + ": " + outcome.problem + ")";
                    const SchemaMessageKnown* known = nullptr;
                    for (const SchemaMessageKnown& entry : kSchemaMessageKnown)
                        if (known == nullptr && std::string(entry.who) == "own" && ShowsAll(shown, entry.shows))
                            known = &entry;
                    if (known != nullptr)
                    {
                        seen.insert(known);
                        listed[std::string("own: ") + known->cause].push_back(shown);
                    }
                    else
                        ADD_FAILURE() << shown << "\n" << outcome.dump;
                }
                if (!firstByClause.count(what))
                    firstByClause[what] =
                        "== " + fs::relative(run.c.instance.empty() ? run.c.schema : run.c.instance, root).string() +
                        " (kind " + what + ")\n" + WithoutFolder(outcome.dump, root);
            }
            runs.push_back(std::move(run));
        }
    }

    // The peers' answers for every case come from the record; QO_UPDATE_PEERS=1 first writes it anew
    // from the live peers.
    const fs::path recordFile =
        fs::path(QO_SOURCE_DIR) / "tests" / "data" / "xmlstack" / "schema-messages" / "suite-peers.txt";
    const fs::path caseRoot = root.lexically_normal();
    if (std::getenv("QO_UPDATE_PEERS") != nullptr)
        WritePeerRecords(recordFile, everyCase, caseRoot);
    std::vector<std::string> badLines;
    const PeerRecords records = ReadPeerRecords(recordFile, badLines);
    for (const std::string& line : badLines)
        ADD_FAILURE() << recordFile << " holds a line that is no case: " << line;
    std::set<CaseKey> caseKeys;
    for (const SuiteCase& c : everyCase)
        caseKeys.insert(RecordKey(c, caseRoot));
    for (const auto& [key, answers] : records)
        if (!caseKeys.count(key))
            ADD_FAILURE() << recordFile << " holds a case the suite does not have: " << key.first << " "
                          << key.second << " (QO_UPDATE_PEERS=1 writes the record anew)";

    // The live peers, on the sample of the cases whose first line is their kind's own: where one
    // answers otherwise than the record, the peer has changed.
    std::vector<std::pair<std::string, std::string>> asked;
    std::vector<const SuiteRun*> askedRuns;
    for (const SuiteRun& run : runs)
        if (run.live)
        {
            asked.emplace_back(run.c.schema, run.c.instance);
            askedRuns.push_back(&run);
        }
    auto pythonAnswers = std::async(std::launch::async, [&asked] { return XmlschemaFirstErrors(asked); });
    const std::vector<PeerFirstError> xmllint = XmllintFirstErrors(asked);
    const std::vector<PeerFirstError> xmlschema = pythonAnswers.get();
    for (const auto& [peer, answers] : {std::pair{"xmllint", &xmllint}, std::pair{"python3-xmlschema", &xmlschema}})
        if (answers->empty() && !asked.empty())
        {
            if (qo_test::UnderCI())
                ADD_FAILURE() << peer << " is not at hand under CI: the record is not checked against it";
            else
                std::cout << "[ messages ] " << peer << " is not at hand: the record is not checked against it\n";
        }
    size_t checked = 0;
    for (size_t i = 0; i < askedRuns.size(); ++i)
    {
        const SuiteCase& c = askedRuns[i]->c;
        const auto found = records.find(RecordKey(c, caseRoot));
        if (found == records.end())
            continue; // reported below
        ++checked;
        const std::string own = OwnDocument(c);
        for (const auto& [peer, answers, recorded, lines] :
             {std::tuple{"xmllint", &xmllint, &found->second.xmllint, true},
              std::tuple{"xmlschema", &xmlschema, &found->second.xmlschema, false}})
            if (!answers->empty() &&
                ((*answers)[i].status != recorded->status || (*answers)[i].where != recorded->where))
                ADD_FAILURE() << found->first.first << " " << found->first.second << ": " << peer
                              << " now answers '" << RecordField((*answers)[i], own, lines)
                              << "', the record '" << RecordField(*recorded, own, lines)
                              << "': the peer has changed (QO_UPDATE_PEERS=1 writes the record anew)";
    }
    std::cout << "[ messages ] the live peers checked the record on " << checked << " cases\n";

    struct Counts
    {
        size_t run = 0, rejected = 0, ours = 0, own = 0, filled = 0, line = 0, path = 0;
    };
    std::vector<Counts> counts(std::size(kSuiteSets));
    bool compared = false;
    for (const SuiteRun& run : runs)
    {
        Counts& n = counts[run.set];
        ++n.run;
        n.rejected += run.outcome.kind != 0;
        if (FirstGroupKinds().count(run.outcome.kind) == 0)
            continue;
        ++n.ours;
        n.filled += run.outcome.problem.empty();
        if (!run.own)
            continue;
        ++n.own;
        const std::string what = run.name + ": " + std::to_string(run.outcome.kind) + " '" + run.outcome.clause +
                                 "' " + run.outcome.lineClass;
        const auto found = records.find(RecordKey(run.c, caseRoot));
        if (found == records.end())
        {
            ADD_FAILURE() << recordFile << " has no answers for " << RecordKey(run.c, caseRoot).first << " "
                          << RecordKey(run.c, caseRoot).second << " (QO_UPDATE_PEERS=1 writes the record anew)";
            continue;
        }
        compared = true;
        const PeerRecord& peers = found->second;
        if (peers.xmllint.status == "at" && OnLines(peers.xmllint.where, run.outcome.place))
            ++n.line;
        else
            note("xmllint", what + " at " + run.outcome.place + "; " +
                                PeerText("xmllint", peers.xmllint, run.outcome.place, true));
        if (peers.xmlschema.status == "at" && peers.xmlschema.where == run.outcome.path)
            ++n.path;
        else
            note("xmlschema", what + " at " + run.outcome.path + "; " +
                                  PeerText("xmlschema", peers.xmlschema, run.outcome.path, false));
    }

    std::cout << "| set | invalid cases | rejected | first record of a kind here | own message | "
                 "arguments filled | subject on xmllint's line | same path as xmlschema's first error |\n";
    for (size_t s = 0; s < std::size(kSuiteSets); ++s)
    {
        const Counts& n = counts[s];
        std::cout << "| " << kSuiteSets[s] << " | " << n.run << " | "
                  << n.rejected << " | " << n.ours << " | " << n.own << " | " << n.filled << " | " << n.line
                  << " | " << n.path << " |\n";
    }
    for (const auto& [cause, cases] : listed)
    {
        std::cout << "  listed: " << cause << ": " << cases.size() << "\n";
        for (const std::string& c : cases)
            std::cout << "    " << c << "\n";
    }
    for (const SchemaMessageKnown& entry : kSchemaMessageKnown)
    {
        const std::string who = entry.who;
        if (who != "own" && !compared)
            continue;
        EXPECT_TRUE(seen.count(&entry)) << who << " " << entry.shows << " (" << entry.cause
                                        << ") no longer happens: take it off the list";
    }

    const fs::path golden =
        fs::path(QO_SOURCE_DIR) / "tests" / "data" / "xmlstack" / "schema-messages" / "suite-first-lines.txt";
    std::string firstLines;
    for (const auto& [key, dump] : firstByClause)
        firstLines += dump;
    EXPECT_EQ(firstLines, QoReviewedGolden(golden, firstLines))
        << "the first lines of each kind and clause differ from " << golden << " (QO_UPDATE_GOLDENS=1 writes them)";
}
} // namespace schema_message_suite_test
