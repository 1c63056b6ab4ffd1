// The entry object over real grammars: the global elements, attributes, types and notations of the
// schema for schemas, DocBook 5, XHTML 1.0 Strict and a fixed sample of the W3C suite's valid schemas
// beside python3-xmlschema's (one process for all of them); over a fixed sample of the suite's valid
// instances, the declaration the entry object finds for every element and attribute beside the one
// validation recorded for it, and the declaration it finds by the path of every element beside
// xmlschema's find.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorSymbolSpaceMetaData.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComponentTableSupport.h"
#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorSuiteInstances.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/support/MissingPrerequisite.h"

namespace entryobjectsuite
{
namespace fs = std::filesystem;

// Components of the XML and instance namespaces come with every schema that names them; the schema
// for schemas' own only with it.
const char* const peerProgram = R"PY(
import xmlschema
XSD = 'http://www.w3.org/2001/XMLSchema'
SKIP = ('http://www.w3.org/XML/1998/namespace', 'http://www.w3.org/2001/XMLSchema-instance')
def ns_of(qname):
    return qname[1:qname.index('}')] if qname.startswith('{') else ''
for path in lines:
    meta = path.endswith('/XMLSchema.xsd')
    try:
        schema = xmlschema.XMLSchema10.meta_schema if meta else xmlschema.XMLSchema10(path, allow='local')
        schema.maps.build()
    except Exception:
        print('X ' + path)
        continue
    print('S ' + path)
    out = set()
    def keep(qname):
        ns = ns_of(qname)
        return ns not in SKIP and (meta or ns != XSD)
    for q, e in schema.maps.elements.items():
        if keep(q) and not e.abstract:
            out.add('E ' + q)
    for q in schema.maps.attributes:
        if keep(q):
            out.add('A ' + q)
    for q, t in schema.maps.types.items():
        if keep(q) and not (ns_of(q) == XSD and not meta):
            out.add('T ' + q)
    for q in schema.maps.notations:
        if keep(q):
            out.add('N ' + q)
    def uses(owner, t):
        if not t.is_complex():
            return
        for name, a in t.attributes.items():
            if name is None or ns_of(name) in SKIP or a.use == 'prohibited':
                continue
            out.add('U ' + owner + ' ' + name + ' ' + ('required' if a.use == 'required' else 'optional'))
    for q, t in schema.maps.types.items():
        if keep(q) and ns_of(q) != XSD:
            uses(q, t)
    for q, e in schema.maps.elements.items():
        if keep(q) and not e.abstract and e.type.name is None:
            uses('element:' + q, e.type)
    for line in sorted(out):
        print(line)
)PY";

// The differences, by cause: "anySimpleType apart" (the program's anySimpleType is a shared object of
// its own, outside the type space of the schema for schemas), "peer: XML Schema 1.1 type"
// (xmlschema's schema for schemas has anyAtomicType), and the loads the component tables list:
// "import back without a location".
const KnownComponentDifference knownDifferences[] = {
    {"XMLSchema.xsd", "T {http://www.w3.org/2001/XMLSchema}anySimpleType", "anySimpleType apart"},
    {"XMLSchema.xsd", "T {http://www.w3.org/2001/XMLSchema}anyAtomicType", "peer: XML Schema 1.1 type"},
    {"msData/element/test115044_4.xsd", "load", "import back without a location"},
};

class EntryObjectSuite : public ComponentTableFixture
{
protected:
    // The entry object of a schema document over the schema; the entity lets go of it unreleased, so
    // that the schema stays whole for the fixture.
    static std::set<std::string> DescribeGlobals(QoXMLVal_SchemaImpl* schema, QoXMLValidator* facade)
    {
        const bool meta = schema->GetDocumentURI().c_str() &&
                          Text(schema->GetDocumentURI()).find("XMLSchema.xsd") != std::string::npos;
        QoSymbol entity;
        QoXMLVal_entity::Create(entity, schema->node, QoSymbol(u"urn:described"));
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        QoXMLVal_entity(entity).GetImpl()->schema = HoldSymbol(schema);
        std::set<std::string> out;
        {
            QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, facade));
            auto* info = handle.As<QoXMLValidatorInfoImpl>();
            auto add = [&](const char* kind, const QoXMLValidatorMetaDataSet& set)
            {
                for (const QoXMLValidatorMetaData& m : set)
                {
                    const std::string ns = Text(m->GetNamespace());
                    if (ns == "http://www.w3.org/XML/1998/namespace" ||
                        ns == "http://www.w3.org/2001/XMLSchema-instance" ||
                        (!meta && ns == "http://www.w3.org/2001/XMLSchema"))
                        continue;
                    out.insert(std::string(kind) + " " + (ns.empty() ? "" : "{" + ns + "}") +
                               Text(m->GetName()));
                }
            };
            QoXMLValidatorMetaDataSet set;
            info->GetGlobalElements(set);
            add("E", set);
            set.Clear();
            info->GetGlobalAttributes(set);
            add("A", set);
            set.Clear();
            info->GetTypeDefinitions(set, true);
            add("T", set);
            set.Clear();
            info->GetNotations(set);
            add("N", set);
            // The attribute uses of the named complex types and of the global elements' anonymous ones.
            auto uses = [&](const std::string& owner, const QoXMLValidatorMetaData& type)
            {
                auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
                if (!t || t->GetKind() == 16)
                    return;
                QoXMLValidatorMetaDataVector attributes;
                std::vector<uint8_t> required;
                t->GetAttributeDeclarationsOfType(attributes, &required);
                for (size_t i = 0; i < attributes.size(); ++i)
                {
                    // xsi:nil and xsi:type join every element's list; the peer lists the uses only.
                    const std::string ns = Text(attributes[i]->GetNamespace());
                    if (ns == "http://www.w3.org/XML/1998/namespace" ||
                        ns == "http://www.w3.org/2001/XMLSchema-instance")
                        continue;
                    out.insert("U " + owner + " " + (ns.empty() ? "" : "{" + ns + "}") +
                               Text(attributes[i]->GetName()) + (required[i] ? " required" : " optional"));
                }
            };
            auto qname = [&](const QoXMLValidatorMetaData& m)
            {
                const std::string ns = Text(m->GetNamespace());
                return (ns.empty() ? "" : "{" + ns + "}") + Text(m->GetName());
            };
            set.Clear();
            info->GetTypeDefinitions(set, true);
            for (const QoXMLValidatorMetaData& t : set)
                if (Text(t->GetNamespace()) != "http://www.w3.org/2001/XMLSchema" &&
                    Text(t->GetNamespace()) != "http://www.w3.org/XML/1998/namespace")
                    uses(qname(t), t);
            set.Clear();
            info->GetGlobalElements(set);
            for (const QoXMLValidatorMetaData& e : set)
            {
                const std::string ns = Text(e->GetNamespace());
                const QoXMLValidatorMetaData type = e.As<QoXMLValidatorElementImpl>()->GetTypeDefinition();
                if (!type.IsNull() && Text(type->GetName()).empty() &&
                    ns != "http://www.w3.org/XML/1998/namespace" &&
                    (meta || ns != "http://www.w3.org/2001/XMLSchema"))
                    uses("element:" + qname(e), type);
            }
        }
        QoXMLVal_entity(entity).GetImpl()->schema = QoSymbol();
        return out;
    }
};

TEST_F(EntryObjectSuite, GlobalComponentsAgainstXmlschema)
{
    std::vector<std::string> paths = {std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd"};
    const std::string shipped = "/usr/lib/python3/dist-packages/xmlschema/schemas/";
    for (const std::string& p : {std::string("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd"),
                                 shipped + "XHTML/xhtml1-strict.xsd"})
    {
        if (!fs::exists(p))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml or python3-xmlschema is not installed: " << p;
        }
        paths.push_back(p);
    }
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(suite / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    }
    // A fixed sample: every 8th valid one-document schema of these sets, in their order.
    std::vector<std::string> sample;
    for (const char* set :
         {"msMeta/Element_w3c.xml", "msMeta/Attribute_w3c.xml", "msMeta/ComplexType_w3c.xml",
          "msMeta/Notations_w3c.xml", "sunMeta/ElemDecl.testSet", "sunMeta/NotaDecl.testSet"})
        if (fs::exists(suite / set))
            for (const QoSchemaSuite::SchemaCase& c : QoSchemaSuite::ReadSchemaCases((suite / set).string()))
                if (c.expectedValid && c.documents.size() == 1)
                    sample.push_back(c.documents.front());
    for (size_t i = 0; i < sample.size(); i += 8)
        paths.push_back(sample[i]);
    QoXMLValidator* owner = &facade;
    CompareWithXmlschema(paths, knownDifferences, std::size(knownDifferences), peerProgram, nullptr,
                         [owner](QoXMLVal_SchemaImpl* schema) { return DescribeGlobals(schema, owner); });
}

// ---- declarations beside the post-validation records ----

std::vector<InstanceCase> ReadValidInstances(const fs::path& metadata)
{
    std::vector<InstanceCase> out;
    xmlDocPtr doc =
        xmlReadFile(metadata.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return out;
    const auto href = [](xmlNodePtr node)
    {
        xmlChar* value = xmlGetNsProp(node, BAD_CAST "href", BAD_CAST "http://www.w3.org/1999/xlink");
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    };
    const auto valid = [](xmlNodePtr test)
    {
        bool answer = false;
        for (xmlNodePtr e = test->children; e; e = e->next)
            if (QoSchemaSuite::Named(e, "expected") && (QoSchemaSuite::Attribute(e, "version").empty() ||
                                                        QoSchemaSuite::Attribute(e, "version") == "1.0"))
                answer = QoSchemaSuite::Attribute(e, "validity") == "valid";
        return answer;
    };
    const fs::path base = metadata.parent_path();
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!QoSchemaSuite::Named(group, "testGroup") || QoSchemaSuite::Attribute(group, "version") == "1.1")
            continue;
        std::vector<std::string> schemas;
        bool schemaValid = false;
        for (xmlNodePtr test = group->children; test; test = test->next)
            if (QoSchemaSuite::Named(test, "schemaTest"))
            {
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (QoSchemaSuite::Named(d, "schemaDocument"))
                        schemas.push_back((base / href(d)).lexically_normal().string());
                schemaValid = valid(test);
            }
        if (schemas.size() != 1 || !schemaValid)
            continue;
        for (xmlNodePtr test = group->children; test; test = test->next)
            if (QoSchemaSuite::Named(test, "instanceTest") && valid(test))
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (QoSchemaSuite::Named(d, "instanceDocument"))
                        out.push_back({schemas[0], (base / href(d)).lexically_normal().string()});
    }
    xmlFreeDoc(doc);
    return out;
}

class DeclarationsOfNodes : public SchemaFixture
{
protected:
    // Per element and attribute with a recorded declaration: whether ours, and the symbol space's
    // object of the node, name the same component.
    void Compare(QoXMLValidatorInfoImpl& info, QoXMLData* element, const std::string& where)
    {
        QoSymbol record;
        GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(element));
        if (auto* psvi = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(record.GetPointer()))
        {
            const QoSymbol& recorded =
                psvi->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration);
            if (recorded.GetPointer())
            {
                ++compared;
                const QoXMLValidatorMetaData ours =
                    info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), false);
                auto* e = ours.As<QoXMLValidatorElementImpl>();
                EXPECT_TRUE(e && e->GetDeclaration().GetPointer() == recorded.GetPointer())
                    << where << ": " << SchemaU8(element->GetName()) << " "
                    << (e ? "another declaration" : "none found");
                // Asked for the record, the answer is the recorded declaration itself.
                const QoXMLValidatorMetaData viaRecord =
                    info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), true);
                EXPECT_EQ(viaRecord.IsNull()
                              ? nullptr
                              : viaRecord.As<QoXMLValidatorElementImpl>()->GetDeclaration().GetPointer(),
                          recorded.GetPointer());
                // The symbol space's object of the node names the same declaration.
                const QoXMLValidatorMetaData ofNode = space->GetNodeMetadata(element);
                auto* bound = ofNode.As<QoXMLValidatorElementImpl>();
                EXPECT_TRUE(bound && bound->GetDeclaration().GetPointer() == recorded.GetPointer())
                    << where << ": node metadata of " << SchemaU8(element->GetName());
            }
        }
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* child = pos->node;
            if (child->IsElement())
                Compare(info, child, where);
            if (!child->IsAttribute() || QoXMLData::IsNamespaceDeclarationName(child->GetName()))
                continue;
            QoSymbol attributeRecord;
            GetAttributePSVI(attributeRecord, QoInfoset_InformationItem::FromAttributeNode(child));
            auto* psvi = dynamic_cast<QoXMLValInfoset_AttributePSVIImpl*>(attributeRecord.GetPointer());
            const QoSymbol recorded =
                psvi ? psvi->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration) : QoSymbol();
            if (!recorded.GetPointer())
                continue;
            ++attributes;
            const QoXMLValidatorMetaData ours =
                info.GetDeclarationOfNode(child, QoXMLValidatorMetaData(), false);
            auto* a = ours.As<QoXMLValidatorAttributeImpl>();
            EXPECT_TRUE(a && a->GetDeclaration().GetPointer() == recorded.GetPointer())
                << where << ": @" << SchemaU8(child->GetName()) << " "
                << (a ? "another declaration" : "none found");
            const QoXMLValidatorMetaData ofNode = space->GetNodeMetadata(child);
            auto* bound = ofNode.As<QoXMLValidatorAttributeImpl>();
            EXPECT_TRUE(bound && bound->GetDeclaration().GetPointer() == recorded.GetPointer())
                << where << ": node metadata of @" << SchemaU8(child->GetName());
        }
    }

    // A space without bindings of its own: a node's object comes from its post-validation record.
    QoRefHandle<QoXMLValidatorSymbolSpaceImpl> space = [this]
    {
        QoSymbol root = QoSymbol::MakeSet(QoSymbol(u"/"));
        root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/unresolved")), false);
        root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/entities")), false);
        return QoRefHandle<QoXMLValidatorSymbolSpaceImpl>(new QoXMLValidatorSymbolSpaceImpl(root, &facade));
    }();
    size_t compared = 0;
    size_t attributes = 0;
};

TEST_F(DeclarationsOfNodes, EqualThePostValidationRecords)
{
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(suite / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    }
    std::vector<InstanceCase> all;
    for (const char* set :
         {"msMeta/Element_w3c.xml", "msMeta/ComplexType_w3c.xml", "msMeta/Particles_w3c.xml",
          "msMeta/ModelGroups_w3c.xml", "sunMeta/ElemDecl.testSet", "boeingMeta/BoeingXSDTestSet.xml"})
        if (fs::exists(suite / set))
            for (InstanceCase& c : ReadValidInstances(suite / set))
                all.push_back(std::move(c));
    ASSERT_GT(all.size(), 100u);
    size_t validated = 0;
    // A fixed sample: every 4th valid instance, small ones only, to keep the run to seconds (every
    // one with QO_SAMPLE_WHOLE_SETS=1).
    for (size_t i = 0; i < all.size(); i += SampleStep(4))
    {
        const InstanceCase& c = all[i];
        std::error_code size;
        if ((fs::file_size(c.instance, size) > 8192 && SampleStep(4) != 1) || size)
            continue;
        QoXMLData* schemaDocument = Load(c.schema);
        QoXMLData* document = schemaDocument ? Load(c.instance) : nullptr;
        QoSymbol schema;
        try
        {
            if (!document)
                continue;
            validator->LoadSchemaDocument(schema, schemaDocument, 0x800 | 0x2000 | 0x4000);
            validator->SetGrammar(schema);
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException&)
        {
            // Our verdicts on the instances are the suite tests' business.
            facade.GetPendingRecords().clear();
            validator->SetGrammar(QoSymbol());
            validator->Reset();
            continue;
        }
        facade.GetPendingRecords().clear();
        ++validated;
        QoSymbol guest, instance;
        QoXMLVal_entity::Create(guest, schemaDocument, QoSymbol(u"urn:schema"));
        QoXMLVal_entity(guest).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        QoXMLVal_entity(guest).GetImpl()->schema = schema;
        QoXMLVal_entity::Create(instance, document, QoSymbol(u"urn:instance"));
        QoXMLVal_entity(instance).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        QoXMLVal_entity(instance).AddReferencedEntity(guest);
        {
            QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(instance, &facade));
            if (QoXMLData* root = document->GetFirstChildElement())
                Compare(*handle.As<QoXMLValidatorInfoImpl>(), root, c.instance);
        }
        // The schema is the validator's: the entity lets go of it without releasing it.
        QoXMLVal_entity(guest).GetImpl()->schema = QoSymbol();
        validator->SetGrammar(QoSymbol());
        // The case's schemas go before the next case.
        validator->Reset();
    }
    EXPECT_GT(validated, 20u);
    EXPECT_GT(compared, 100u);
    EXPECT_GT(attributes, 20u);
    std::cout << "  instances validated: " << validated << ", elements compared: " << compared
              << ", attributes compared: " << attributes << "\n";
}
// A document validated again after its first schema has gone (the validator reset) lets go of the
// old records without reading the freed schema.
TEST_F(DeclarationsOfNodes, ValidatedAgainAfterItsSchemaHasGone)
{
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(suite / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    }
    const std::vector<InstanceCase> all = ReadValidInstances(suite / "msMeta/Element_w3c.xml");
    ASSERT_FALSE(all.empty());
    QoXMLData* document = Load(all.front().instance);
    ASSERT_NE(document, nullptr);
    for (int round = 0; round < 2; ++round)
    {
        QoXMLData* schemaDocument = Load(all.front().schema);
        ASSERT_NE(schemaDocument, nullptr);
        QoSymbol schema;
        EXPECT_NO_THROW({
            validator->LoadSchemaDocument(schema, schemaDocument, 0x800 | 0x2000 | 0x4000);
            validator->SetGrammar(schema);
            validator->ValidateDocument(document, 0x100000);
        }) << round;
        facade.GetPendingRecords().clear();
        validator->SetGrammar(QoSymbol());
        validator->Reset();
    }
}

// ---- declarations by path beside xmlschema's find ----

// Per instance ("S" or "X" when a document does not load), per distinct element path in Clark
// notation: what find answers for it, "{ns}name global|local type" or "none". An element reference
// is described by the declaration it refers to.
const char* const findProgram = R"PY(
import xmlschema
import xml.etree.ElementTree as ET
def describe(e):
    if e is None:
        return 'none'
    d = e.ref if getattr(e, 'ref', None) is not None else e
    return '%s %s %s' % (d.name, 'global' if d.parent is None else 'local', d.type.name or 'anonymous')
for line in lines:
    schema_path, instance = line.split('\t')
    try:
        schema = xmlschema.XMLSchema10(schema_path, allow='local')
        root = ET.parse(instance).getroot()
    except Exception:
        print('X\t' + schema_path + '\t' + instance)
        continue
    print('S\t' + schema_path + '\t' + instance)
    prefixes, seen = {}, set()
    def step(tag):
        if not tag.startswith('{'):
            return tag
        ns, local = tag[1:].split('}')
        return prefixes.setdefault(ns, 'p%d' % len(prefixes)) + ':' + local
    def walk(e, path, xpath):
        if not isinstance(e.tag, str):
            return
        path, xpath = path + '/' + e.tag, xpath + '/' + step(e.tag)
        if path not in seen:
            seen.add(path)
            try:
                found = describe(schema.find(xpath, {p: ns for ns, p in prefixes.items()}))
            except Exception:
                found = 'error'
            print('P\t' + path + '\t' + found)
        for c in e:
            walk(c, path, xpath)
    walk(root, '', '')
)PY";

class DeclarationsByPath : public ComponentTableFixture
{
protected:
    static std::string Clark(QoXMLData* e)
    {
        const std::string ns = Text(QoSymbol(e->GetNamespaceURI() ? e->GetNamespaceURI() : u""));
        return (ns.empty() ? "" : "{" + ns + "}") + Text(QoSymbol(e->GetLocalName()));
    }
    // The heads of the declaration's substitution group, nearest first, each as " {ns}name global".
    static std::string Heads(const QoXMLValidatorMetaData& found)
    {
        auto* e = found.As<QoXMLValidatorElementImpl>();
        const QoXMLVal_ElementDeclarationImpl* d = e ? AsElementDeclaration(e->GetDeclaration()) : nullptr;
        std::string out;
        for (int depth = 0; d && depth < 64; ++depth)
        {
            d = AsElementDeclaration(d->substitutionGroupAffiliation);
            if (d)
            {
                const std::string ns = Text(d->GetTargetNamespace());
                out += "|" + (ns.empty() ? "" : "{" + ns + "}") + Text(d->GetComponentName()) + " global ";
            }
        }
        return out;
    }
    static std::string Describe(const QoXMLValidatorMetaData& found)
    {
        auto* e = found.As<QoXMLValidatorElementImpl>();
        const QoXMLVal_ElementDeclarationImpl* d = e ? AsElementDeclaration(e->GetDeclaration()) : nullptr;
        if (!d)
            return "none";
        const std::string ns = Text(d->GetTargetNamespace());
        const QoXMLValidatorMetaData type = e->GetTypeDefinition();
        const std::string typeNs = type.IsNull() ? "" : Text(type->GetNamespace());
        const std::string typeName = type.IsNull() ? "" : Text(type->GetName());
        return (ns.empty() ? "" : "{" + ns + "}") + Text(d->GetComponentName()) +
               (e->IsGlobal() ? " global " : " local ") +
               (typeName.empty() ? "anonymous" : (typeNs.empty() ? "" : "{" + typeNs + "}") + typeName);
    }
    // What the two look-ups answer for one element path, and what tells a difference's cause.
    struct Found
    {
        std::string space;     // the symbol space's FindDeclarationByPath
        std::string entry;     // the entry object's FindDeclaration
        std::string heads;     // the substitution group heads of the space's answer
        bool admitted = false; // no answer, but the parent's type lets the element in by a wildcard
    };
    // Every element's path, each once, with the declarations found by it.
    static void FindAll(QoXMLValidatorSymbolSpaceImpl& space, QoXMLValidatorInfoImpl& info,
                        QoXMLData* element, const std::string& parent,
                        const QoXMLValidatorMetaData& parentFound, std::vector<QoXSQNameParts>& steps,
                        std::map<std::string, Found>& out)
    {
        const std::string path = parent + "/" + Clark(element);
        steps.push_back({QoSymbol(), QoSymbol(element->GetLocalName()),
                         QoSymbol(element->GetNamespaceURI() ? element->GetNamespaceURI() : u"")});
        const QoXMLValidatorMetaData found = space.FindDeclarationByPath(steps, MetaElement);
        if (!out.count(path))
        {
            Found& f = out[path];
            f.space = Describe(found);
            f.entry = Describe(info.FindDeclaration(steps, MetaElement));
            f.heads = Heads(found);
            auto* p = parentFound.As<QoXMLValidatorElementImpl>();
            const QoXMLValidatorMetaData type = p ? p->GetTypeDefinition() : QoXMLValidatorMetaData();
            if (found.IsNull() && !type.IsNull())
            {
                // The wildcard elements of the parent's type are the global elements its wildcards admit.
                std::vector<QoXMLValidatorMetaData> children;
                type.As<QoXMLValidatorTypeDefinitionImpl>()->GetChildElements(children, true, false, true);
                const std::u16string ns(element->GetNamespaceURI() ? element->GetNamespaceURI() : u"");
                for (const QoXMLValidatorMetaData& c : children)
                    f.admitted = f.admitted ||
                                 (c->GetNameText() == element->GetLocalName() && c->GetNamespaceText() == ns);
            }
        }
        for (QoXMLDataChildPos pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
            if (pos->node->IsElement())
                FindAll(space, info, pos->node, path, found, steps, out);
        steps.pop_back();
    }
};

// The differences, by cause: "wildcard" (the look-up follows the element particles of content models,
// where xmlschema's find answers the global declaration a wildcard lets in; and so below that
// element), "member by its head" (xmlschema answers a substitution group member's path with the
// head's particle, and so follows the head's type below it), "peer: XPath refuses the name" (names
// of combining characters that xmlschema's XPath parser does not take), "below anyType" (below an
// element of type anyType the look-up finds nothing, xmlschema's find the global declaration that
// anyType's lax wildcard lets in; and so below that element).
TEST_F(DeclarationsByPath, EqualXmlschemasFind)
{
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(suite / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    }
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    }
    std::vector<InstanceCase> all;
    for (const char* set :
         {"msMeta/Element_w3c.xml", "msMeta/ComplexType_w3c.xml", "msMeta/Particles_w3c.xml",
          "msMeta/ModelGroups_w3c.xml", "msMeta/Wildcards_w3c.xml", "sunMeta/ElemDecl.testSet",
          "boeingMeta/BoeingXSDTestSet.xml"})
        if (fs::exists(suite / set))
            for (InstanceCase& c : ReadValidInstances(suite / set))
                all.push_back(std::move(c));
    // A fixed sample: every 3rd valid instance, small ones only (every one with QO_SAMPLE_WHOLE_SETS=1).
    std::vector<InstanceCase> sample;
    for (size_t i = 0; i < all.size(); i += SampleStep(3))
    {
        std::error_code size;
        if ((fs::file_size(all[i].instance, size) <= 8192 || SampleStep(3) == 1) && !size)
            sample.push_back(all[i]);
    }
    std::vector<std::string> input;
    for (const InstanceCase& c : sample)
        input.push_back(c.schema + "\t" + c.instance);
    std::vector<std::string> peerLines;
    try
    {
        peerLines = PythonPeer::Run(findProgram, input);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
    }
    std::map<std::string, std::map<std::string, std::string>> peer;
    std::string current;
    for (const std::string& line : peerLines)
    {
        const size_t tab = line.find('\t');
        if (line.rfind("S\t", 0) == 0)
            peer[current = line.substr(2)];
        else if (line.rfind("X\t", 0) == 0)
            current.clear();
        else if (line.rfind("P\t", 0) == 0 && !current.empty())
        {
            const size_t second = line.find('\t', tab + 1);
            peer[current][line.substr(tab + 1, second - tab - 1)] = line.substr(second + 1);
        }
    }
    std::map<std::string, size_t> causes;
    size_t instances = 0, paths = 0;
    for (const InstanceCase& c : sample)
    {
        // Keyed by schema and instance: an instance may be a case of several schemas.
        if (!peer.count(c.schema + "\t" + c.instance))
            continue;
        QoXMLData* schemaDocument = Load(c.schema);
        QoXMLData* document = schemaDocument ? Load(c.instance) : nullptr;
        QoSymbol schema;
        try
        {
            if (!document)
                continue;
            validator->LoadSchemaDocument(schema, schemaDocument, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException&)
        {
            facade.GetPendingRecords().clear();
            continue;
        }
        ++instances;
        QoSymbol guest, instance;
        QoXMLVal_entity::Create(guest, schemaDocument, QoSymbol(u"urn:schema"));
        QoXMLVal_entity(guest).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        QoXMLVal_entity(guest).GetImpl()->schema = schema;
        QoXMLVal_entity::Create(instance, document, QoSymbol(u"urn:instance"));
        QoXMLVal_entity(instance).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        QoXMLVal_entity(instance).AddReferencedEntity(guest);
        std::map<std::string, Found> ours;
        try
        {
            // A root space of the case's own: the suite's schemas declare the same names apart.
            QoSymbol root = QoSymbol::MakeSet(QoSymbol(u"/"));
            root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/unresolved")), false);
            root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/entities")), false);
            const QoRefHandle<QoXMLValidatorSymbolSpaceImpl> space(
                new QoXMLValidatorSymbolSpaceImpl(root, &facade));
            validator->RegisterSchema(schema, space.GetPointer(), false);
            QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(instance, &facade));
            std::vector<QoXSQNameParts> steps;
            if (QoXMLData* root = document->GetFirstChildElement())
                FindAll(*space.GetPointer(), *handle.As<QoXMLValidatorInfoImpl>(), root, "",
                        QoXMLValidatorMetaData(), steps, ours);
        }
        catch (const QoXMLValidatorException& record)
        {
            ADD_FAILURE() << c.instance << ": a look-up raised a record of kind " << record.kind;
        }
        facade.GetPendingRecords().clear();
        QoXMLVal_entity(guest).GetImpl()->schema = QoSymbol();
        const std::map<std::string, std::string>& theirs = peer[c.schema + "\t" + c.instance];
        // Paths at which a cause starts: the paths below them differ for the same cause.
        std::map<std::string, std::string> starts;
        for (const auto& [path, found] : ours)
        {
            ++paths;
            const auto t = theirs.find(path);
            const std::string other = t == theirs.end() ? "(no path)" : t->second;
            // The entry object answers as the symbol space, or, where a wildcard lets the element in,
            // with the global declaration.
            EXPECT_TRUE(found.entry == found.space || (found.admitted && found.entry == other))
                << c.instance << " " << path << "\n  space: " << found.space << "\n  entry: " << found.entry;
            if (other == found.space)
            {
                ++causes["equal"];
                continue;
            }
            std::string cause;
            for (const auto& [start, why] : starts)
                if (path.rfind(start + "/", 0) == 0)
                    cause = why;
            const size_t global = other.find(" global ");
            if (cause.empty())
            {
                if (found.admitted && found.space == "none")
                    cause = "wildcard";
                else if (global != std::string::npos &&
                         found.heads.find("|" + other.substr(0, global) + " global ") != std::string::npos)
                    cause = "member by its head";
                else if (other == "error")
                    cause = "peer: XPath refuses the name";
                else if (const size_t slash = path.rfind('/'); found.space == "none" && slash != 0 &&
                                                               slash != std::string::npos)
                {
                    // xmlschema lets anyType's lax wildcard find the global declaration below an
                    // element of that type.
                    const auto parent = theirs.find(path.substr(0, slash));
                    const std::string anyType = "{http://www.w3.org/2001/XMLSchema}anyType";
                    if (parent != theirs.end() && parent->second.size() >= anyType.size() &&
                        parent->second.compare(parent->second.size() - anyType.size(), anyType.size(),
                                               anyType) == 0)
                        cause = "below anyType";
                }
            }
            if (cause.empty())
                ADD_FAILURE() << c.instance << " " << path << "\n  project:   " << found.space
                              << "\n  xmlschema: " << other;
            else
            {
                starts.emplace(path, cause);
                ++causes[cause];
            }
        }
    }
    EXPECT_GT(instances, 30u);
    EXPECT_GT(causes["equal"], 200u);
    std::cout << "  instances " << instances << ", paths " << paths;
    for (const auto& [cause, count] : causes)
        std::cout << ", " << cause << " " << count;
    std::cout << "\n";
}
} // namespace entryobjectsuite
