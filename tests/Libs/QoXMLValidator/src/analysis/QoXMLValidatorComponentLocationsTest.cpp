// Every component of real schemas (the schema for schemas, DocBook 5, XHTML 1.0 strict) and of the
// W3C XML Schema suite's valid schemas leads back, through the location link a message line gives it,
// to the schema element it was read from: the link's document is the one that holds the element and
// its path of element steps, walked in that document, ends at the element (at its ref attribute for
// a particle or use that names a top-level declaration). Copies made for including schemas and
// redefinitions are walked as well. The suite is sampled; QO_SAMPLE_WHOLE_SETS=1 takes every valid
// schema.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageArguments.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;

bool WholeSets()
{
    const char* all = std::getenv("QO_SAMPLE_WHOLE_SETS");
    return all != nullptr && std::string(all) == "1";
}

QoXMLVal_SchemaComponentImpl* Component(const QoSymbol& s)
{
    if (s.IsNull() || !s.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer());
}

std::u16string_view Text(const char16_t* s)
{
    return s != nullptr ? std::u16string_view(s) : std::u16string_view();
}

// Every schema component reachable from the documents of a load, through the members that hold
// their parts and the components they refer to.
class ComponentWalk
{
public:
    void Add(const QoSymbol& s)
    {
        if (s.IsNull())
            return;
        if (QoXMLValidatorException::IsCollection(s))
        {
            for (QoSymbol::Iterator it(s.NewIteratorImpl()); it.IsValid(); it.Next())
                Add(it.GetCurrent());
            return;
        }
        QoXMLVal_SchemaComponentImpl* c = Component(s);
        if (c != nullptr && seen.insert(c).second)
            pending.push_back(c);
    }
    void Add(const std::vector<QoSymbol>& list)
    {
        for (const QoSymbol& s : list)
            Add(s);
    }

    std::vector<QoXMLVal_SchemaComponentImpl*> Run()
    {
        std::vector<QoXMLVal_SchemaComponentImpl*> out;
        while (!pending.empty())
        {
            QoXMLVal_SchemaComponentImpl* c = pending.back();
            pending.pop_back();
            out.push_back(c);
            Expand(c);
        }
        return out;
    }

private:
    void Expand(QoXMLVal_SchemaComponentImpl* c)
    {
        if (auto* schema = dynamic_cast<QoXMLVal_SchemaImpl*>(c))
        {
            Add(schema->GetGlobals());
            Add(schema->GetDocuments());
            Add(schema->importedDocuments);
            Add(schema->includedDocuments);
            Add(schema->redefinedDocuments);
        }
        if (auto* r = dynamic_cast<QoXMLVal_RedefinableImpl*>(c))
            Add(r->redefined);
        if (auto* e = dynamic_cast<QoXMLVal_ElementDeclarationImpl*>(c))
        {
            Add(e->typeDefinition);
            Add(e->localType);
            Add(e->identityConstraintList);
            Add(e->annotation);
        }
        else if (auto* a = dynamic_cast<QoXMLVal_AttributeDeclarationImpl*>(c))
        {
            Add(a->typeDefinition);
            Add(a->localType);
            Add(a->annotation);
        }
        else if (auto* u = dynamic_cast<QoXMLVal_AttributeUseImpl*>(c))
            Add(u->attributeDeclaration);
        else if (auto* t = dynamic_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(c))
        {
            Add(t->localAttributeUses);
            Add(t->GetAttributeUseSet());
            Add(t->attributeWildcard);
            Add(t->localWildcard);
            Add(t->contentType);
            Add(t->explicitParticle);
            Add(t->simpleTypeChild);
            Add(t->simpleContentType);
            Add(t->annotations);
            Add(t->prohibitedUseList);
            Add(t->baseType);
        }
        else if (auto* st = dynamic_cast<QoXMLVal_SimpleTypeDefinitionImpl*>(c))
        {
            Add(st->baseType);
            Add(st->childTypes);
            Add(st->itemOrPrimitiveType);
            Add(st->singleFacets);
            Add(st->enumerations);
            Add(st->patterns);
            Add(st->annotation);
        }
        else if (auto* d = dynamic_cast<QoXMLVal_ModelGroupDefinitionImpl*>(c))
        {
            Add(d->modelGroup);
            Add(d->particle);
            Add(d->annotation);
        }
        else if (auto* g = dynamic_cast<QoXMLVal_AttributeGroupDefinitionImpl*>(c))
        {
            Add(g->contents);
            Add(g->attributeUses);
            Add(g->attributeWildcard);
            Add(g->localWildcard);
            Add(g->annotation);
        }
        else if (auto* k = dynamic_cast<QoXMLVal_IdentityConstraintDefinitionImpl*>(c))
        {
            Add(k->GetSelector());
            Add(k->GetFields());
            Add(k->GetAnnotation());
        }
        else if (auto* p = dynamic_cast<QoXMLVal_ParticleImpl*>(c))
            Add(p->term);
        else if (auto* m = dynamic_cast<QoXMLVal_ModelGroupImpl*>(c))
        {
            Add(m->GetParticles());
            Add(m->annotation);
        }
        else if (auto* w = dynamic_cast<QoXMLVal_WildcardImpl*>(c))
            Add(w->annotation);
    }

    std::set<QoXMLVal_SchemaComponentImpl*> seen;
    std::vector<QoXMLVal_SchemaComponentImpl*> pending;
};

const QoXMLData* RootOf(const QoXMLData* node)
{
    while (node->GetParent() != nullptr)
        node = node->GetParent();
    return node;
}

// The node a location's steps lead to from the top of the document; null where a step finds none.
const QoXMLData* Walk(const QoXMLData* document, const QoXMLDataLocation& location)
{
    const QoXMLData* at = document;
    for (const QoXMLDataLocationStep& step : location.GetSteps())
    {
        if (step.kind == QoXMLDataLocationStep::KindAttributeName ||
            step.kind == QoXMLDataLocationStep::KindAttributeValue)
        {
            at = static_cast<const QoXMLData*>(at->FindAttribute(step.name));
            if (at == nullptr)
                return nullptr;
            continue;
        }
        if (step.kind != QoXMLDataLocationStep::KindElement)
            return nullptr;
        const QoXMLData* found = nullptr;
        int32_t index = 0;
        for (QoXMLDataChildPos pos = at->BeginChildren(); pos != nullptr && !at->IsEnd(pos); pos = pos->next)
            if (pos->node != nullptr && pos->node->IsElement() &&
                Text(pos->node->GetName()) == Text(step.name) && index++ == step.index)
            {
                found = pos->node;
                break;
            }
        if (found == nullptr)
            return nullptr;
        at = found;
    }
    return at;
}

struct Counts
{
    size_t components = 0;
    size_t withElement = 0;
    size_t leadBack = 0;
    size_t copies = 0;
    size_t redefinitions = 0;
    size_t throughRef = 0;
    size_t builtIn = 0;
    size_t notLoaded = 0;
};

// A schema validator of its own per schema, with the schema for schemas as built in.
class ComponentLocations : public SchemaFixture
{
protected:
    // Loads the schema (as the built-in one with builtIn) and checks every component it reaches;
    // failures name the schema and the component's element.
    void Check(const std::string& path, bool builtIn, Counts& counts)
    {
        QoXMLData* document = Load(path);
        ASSERT_NE(document, nullptr) << path;
        QoSymbol schema;
        if (builtIn)
        {
            QoXMLVal_SchemaValidator_1_0 own(&facade, QoSymbol());
            own.AddRef();
            ASSERT_TRUE(own.LoadBuiltInSchemas(document)) << path;
            CheckFrom(own.GetBuiltInSchema(), path, counts);
            own.Reset();
            own.SetOwner(nullptr);
            return;
        }
        try
        {
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException&)
        {
            // Which valid schemas are refused is the schema suites' business.
            ++counts.notLoaded;
            validator->Reset();
            return;
        }
        CheckFrom(schema, path, counts);
        validator->Reset();
    }

    void CheckFrom(const QoSymbol& schema, const std::string& path, Counts& counts)
    {
        ComponentWalk walk;
        walk.Add(schema);
        QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
        QoXMLValidatorCommonMessageInfo info;
        info.Validator = &facade;
        size_t failures = 0;
        for (QoXMLVal_SchemaComponentImpl* c : walk.Run())
        {
            ++counts.components;
            const QoXMLData* node = c->node;
            if (node == nullptr)
                continue; // made without an element: a built-in type, an implicit particle
            // The program's own schema documents are no files to open: their components have no link.
            QoXMLFileStorageRecord* record = storage.FindRecordByTree(const_cast<QoXMLData*>(RootOf(node)));
            const std::string expectedDocument =
                record != nullptr ? record->GetIdentifierText().ToUTF8String() : "";
            if (expectedDocument.starts_with("morvane:/"))
            {
                ++counts.builtIn;
                EXPECT_EQ(info.MakeLink(list, HoldSymbol(c)).entry, nullptr) << expectedDocument;
                continue;
            }
            ++counts.withElement;
            const QoSymbol symbol = HoldSymbol(c);
            const QoXMLAppOutputMsgLocationRef link = info.MakeLink(list, symbol);
            const QoXMLData* root = RootOf(node);
            // The document the store read the element's tree from, which must be a file here.
            if (!documents.count(expectedDocument))
            {
                EXPECT_TRUE(fs::exists(expectedDocument)) << expectedDocument;
                documents.insert(expectedDocument);
            }
            const QoXMLData* reached = link.entry != nullptr ? Walk(root, *link.entry) : nullptr;
            const std::string linkDocument = link.entry != nullptr && link.entry->GetName() != nullptr
                                                 ? SchemaU8(link.entry->GetName())
                                                 : "";
            // A particle or use naming a top-level declaration leads to its ref attribute.
            const bool viaRef = reached != nullptr && reached != node && reached->IsAttribute() &&
                                reached->GetParent() == node && Text(reached->GetName()) == u"ref";
            if ((reached == node || viaRef) && linkDocument == expectedDocument && link.flag)
            {
                ++counts.leadBack;
                counts.throughRef += viaRef;
                counts.copies += c->copySource != nullptr && c->copySource != c;
                for (const QoXMLData* up = node->GetParent(); up != nullptr; up = up->GetParent())
                    if (up->IsElement() && Text(up->GetLocalName()) == u"redefine")
                    {
                        ++counts.redefinitions;
                        break;
                    }
            }
            else if (++failures <= 5)
                ADD_FAILURE() << path << ": the component of <" << SchemaU8(node->GetName()) << " name='"
                              << SchemaU8(node->FindAttribute(u"name")
                                              ? node->FindAttribute(u"name")->GetValue()
                                              : nullptr)
                              << "'> in " << expectedDocument << " leads to " << linkDocument << " "
                              << (link.entry ? link.entry->GetSteps().size() : 0) << " steps";
        }
        QoXMLDataLocationList::Destroy(list);
    }

    // Loads a schema whose element 'e' holds a sequence of one local element 'c' and gives c's
    // declaration (null when the schema does not load); 'schema' keeps the schema.
    QoXMLVal_ElementDeclarationImpl* LoadInnerDeclaration(QoSymbol& schema)
    {
        schema = LoadSchema("<xs:element name='e'><xs:complexType><xs:sequence>"
                            "<xs:element name='c' type='xs:string'/></xs:sequence></xs:complexType>"
                            "</xs:element>");
        if (schema.IsNull())
            return nullptr;
        ComponentWalk walk;
        walk.Add(schema);
        QoXMLVal_ElementDeclarationImpl* inner = nullptr;
        for (QoXMLVal_SchemaComponentImpl* component : walk.Run())
            if (auto* e = dynamic_cast<QoXMLVal_ElementDeclarationImpl*>(component);
                e != nullptr && e->node != nullptr && Text(e->GetComponentName().c_str()) == u"c")
                inner = e;
        return inner;
    }

    std::set<std::string> documents;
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

// The first documents of the schema tests that XML Schema 1.0 holds valid.
std::vector<std::string> ValidSchemas(const fs::path& metadata)
{
    std::vector<std::string> out;
    xmlDocPtr doc = xmlReadFile(metadata.string().c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return out;
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!XmlNamed(group, "testGroup") || XmlAttribute(group, "version") == "1.1")
            continue;
        for (xmlNodePtr test = group->children; test; test = test->next)
        {
            if (!XmlNamed(test, "schemaTest") || XmlAttribute(test, "version") == "1.1")
                continue;
            std::string first;
            bool valid = false;
            for (xmlNodePtr part = test->children; part; part = part->next)
            {
                if (XmlNamed(part, "schemaDocument") && first.empty())
                {
                    xmlChar* href =
                        xmlGetNsProp(part, reinterpret_cast<const xmlChar*>("href"),
                                     reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
                    if (href != nullptr)
                        first =
                            (metadata.parent_path() / reinterpret_cast<const char*>(href)).lexically_normal();
                    xmlFree(href);
                }
                if (XmlNamed(part, "expected"))
                {
                    const std::string version = XmlAttribute(part, "version");
                    if (version.empty() || version == "1.0")
                        valid = XmlAttribute(part, "validity") == "valid";
                }
            }
            if (valid && !first.empty())
                out.push_back(first);
        }
    }
    xmlFreeDoc(doc);
    return out;
}

void Print(const std::string& what, const Counts& c)
{
    std::cout << "| " << what << " | " << c.components << " | " << c.withElement << " | " << c.leadBack
              << " | " << c.throughRef << " | " << c.copies << " | " << c.redefinitions << " | " << c.builtIn
              << " | " << c.notLoaded << " |\n";
}
} // namespace

TEST_F(ComponentLocations, RealSchemasLeadBackToTheirElements)
{
    struct Real
    {
        std::string path;
        bool builtIn;
    };
    const Real schemas[] = {
        {(fs::path(QO_TESTDATA_DIR).parent_path() / "w3c" / "XMLSchema.xsd").string(), true},
        {"/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd", false},
        {"/usr/lib/python3/dist-packages/xmlschema/schemas/XHTML/xhtml1-strict.xsd", false},
    };
    std::cout << "| schema | components | with an element | lead back | through ref | copies | in redefine | "
                 "built in | "
                 "not loaded |\n";
    for (const Real& real : schemas)
    {
        if (!fs::exists(real.path))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << real.path << " is not here";
            continue;
        }
        Counts counts;
        Check(real.path, real.builtIn, counts);
        Print(fs::path(real.path).filename().string(), counts);
        EXPECT_GT(counts.withElement, 100u) << real.path;
        EXPECT_EQ(counts.leadBack, counts.withElement) << real.path;
    }
}

TEST_F(ComponentLocations, SuiteValidSchemasLeadBackToTheirElements)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(root / "msMeta"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C XML Schema suite is not in " << root;
    std::vector<std::string> all;
    for (const char* folder : {"msMeta", "sunMeta", "boeingMeta"})
        for (const auto& entry : fs::directory_iterator(root / folder))
        {
            const std::vector<std::string> some = ValidSchemas(entry.path());
            all.insert(all.end(), some.begin(), some.end());
        }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    const size_t stride = WholeSets() ? 1 : 30;
    Counts counts;
    size_t run = 0;
    for (size_t i = 0; i < all.size(); i += stride)
    {
        Counts one;
        Check(all[i], false, one);
        if (HasFailure())
            break;
        ++run;
        counts.components += one.components;
        counts.withElement += one.withElement;
        counts.leadBack += one.leadBack;
        counts.throughRef += one.throughRef;
        counts.copies += one.copies;
        counts.redefinitions += one.redefinitions;
        counts.builtIn += one.builtIn;
        counts.notLoaded += one.notLoaded;
    }
    std::cout << "| schema | components | with an element | lead back | through ref | copies | in redefine | "
                 "built in | "
                 "not loaded |\n";
    Print(std::to_string(run) + " of " + std::to_string(all.size()) + " valid suite schemas", counts);
    EXPECT_EQ(counts.leadBack, counts.withElement);
    EXPECT_GT(counts.copies, 0u) << "no chameleon copy was walked";
    EXPECT_GT(counts.redefinitions, 0u) << "no redefinition was walked";
}

// A named component shows its name with the prefix bound to its namespace: the one the node of the
// message declares, else the one the schema document's element declares; the bare name where only a
// default namespace binds it or there is none. Its long form is the expanded name.
TEST_F(ComponentLocations, NamedComponentsShowTheirQualifiedName)
{
    const std::string xs = "xmlns:xs='http://www.w3.org/2001/XMLSchema'";
    struct NameCase
    {
        std::string rootAttributes;
        const char* context; // an element declaring namespaces, or none
        const char* shortText;
        const char* fullText;
    } cases[] = {
        {xs + " xmlns:p='urn:a' targetNamespace='urn:a'", nullptr, "p:e", "{urn:a}:e"},
        {xs + " xmlns='urn:a' targetNamespace='urn:a'", nullptr, "e", "{urn:a}:e"},
        {xs + " xmlns='urn:a' xmlns:p='urn:a' targetNamespace='urn:a'", nullptr, "p:e", "{urn:a}:e"},
        {xs, nullptr, "e", "e"},
        {xs + " xmlns:p='urn:a' targetNamespace='urn:a'", "<q:x xmlns:q='urn:a'/>", "q:e", "{urn:a}:e"},
        {xs + " xmlns:p='urn:a' targetNamespace='urn:a'", "<x xmlns='urn:a'/>", "p:e", "{urn:a}:e"},
    };
    int n = 0;
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.rootAttributes + (c.context ? c.context : ""));
        const std::string name = "named" + std::to_string(++n) + ".xsd";
        std::ofstream(folder / name, std::ios::binary)
            << "<xs:schema " << c.rootAttributes << "><xs:element name='e' type='xs:string'/></xs:schema>";
        QoXMLData* document = Load(folder / name);
        ASSERT_NE(document, nullptr);
        QoSymbol schema;
        validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        ComponentWalk walk;
        walk.Add(schema);
        QoXMLVal_ElementDeclarationImpl* declaration = nullptr;
        for (QoXMLVal_SchemaComponentImpl* component : walk.Run())
            if (auto* e = dynamic_cast<QoXMLVal_ElementDeclarationImpl*>(component);
                e != nullptr && Text(e->GetComponentName().c_str()) == u"e")
                declaration = e;
        ASSERT_NE(declaration, nullptr);
        QoInfoset_InformationItem context;
        if (c.context != nullptr)
        {
            const std::string contextName = "context" + std::to_string(n) + ".xml";
            std::ofstream(folder / contextName, std::ios::binary) << c.context;
            QoXMLData* contextDocument = Load(folder / contextName);
            ASSERT_NE(contextDocument, nullptr);
            QoXMLData* element = nullptr;
            for (QoXMLDataChildPos pos = contextDocument->BeginChildren(); !contextDocument->IsEnd(pos);
                 pos = pos->next)
                if (pos->node != nullptr && pos->node->IsElement())
                    element = pos->node;
            ASSERT_NE(element, nullptr);
            context = QoInfoset_InformationItem::FromElementNode(element);
        }
        const QoSymbol symbol = HoldSymbol(declaration);
        EXPECT_EQ(GetArgumentText(symbol, QoArgumentTextForm::Short, context).ToUTF8String(), c.shortText);
        EXPECT_EQ(GetArgumentText(symbol, QoArgumentTextForm::Full, context).ToUTF8String(), c.fullText);
        validator->Reset();
    }
}

// A pattern that does not compile is marked where the compiler stopped; a pattern that compiles, and a
// value of any other facet, carry no position.
TEST_F(ComponentLocations, PatternValuesMarkWhereTheyBreak)
{
    const QoSymbol schema = LoadSchema("<xs:simpleType name='s'><xs:restriction base='xs:string'>"
                                       "<xs:pattern value='a+'/><xs:maxLength value='3'/></xs:restriction>"
                                       "</xs:simpleType>");
    ComponentWalk walk;
    walk.Add(schema);
    QoSymbol pattern, maxLength;
    for (QoXMLVal_SchemaComponentImpl* component : walk.Run())
        if (auto* facet = dynamic_cast<QoXMLVal_FacetImpl*>(component))
            (facet->kind == FacetPattern ? pattern : maxLength) = HoldSymbol(facet);
    ASSERT_FALSE(pattern.IsNull());
    ASSERT_FALSE(maxLength.IsNull());
    const struct
    {
        const QoSymbol* owner;
        const char16_t* text;
        int64_t position;
    } cases[] = {
        {&pattern, u"ab)", 2},
        {&pattern, u"a+", -1},
        {&pattern, u"", -1},
        {&maxLength, u"ab)", -1},
    };
    for (const auto& c : cases)
    {
        const QoSymbol value = MakeValueSymbol(*c.owner, QoSymbol(), QoSymbol(), QoSymbol());
        EXPECT_EQ(GetValueErrorPosition(value, QoString(c.text)), c.position) << SchemaU8(c.text);
        // Wrapped in a pair, the value is found all the same.
        EXPECT_EQ(GetValueErrorPosition(QoSymbol::MakePair(value, QoSymbol(u"x")), QoString(c.text)),
                  c.position);
    }
    validator->Reset();
}

// A record about a schema component carries no node of its own: the line's subject is the component,
// so that its link and its location path lead to the element that defines it. A type defined in
// place shows as "{anonymous}".
TEST_F(ComponentLocations, ComponentRecordsPointAtTheElementThatDefinesThem)
{
    const QoSymbol schema = LoadSchema("<xs:simpleType name='s'><xs:restriction base='xs:string'/></xs:simpleType>"
                                       "<xs:element name='e'><xs:complexType><xs:sequence/></xs:complexType>"
                                       "</xs:element>");
    ASSERT_FALSE(schema.IsNull());
    ComponentWalk walk;
    walk.Add(schema);
    QoXMLVal_SimpleTypeDefinitionImpl* named = nullptr;
    QoXMLVal_ComplexTypeDefinitionImpl* anonymous = nullptr;
    for (QoXMLVal_SchemaComponentImpl* component : walk.Run())
    {
        if (auto* t = dynamic_cast<QoXMLVal_SimpleTypeDefinitionImpl*>(component);
            t != nullptr && Text(t->GetComponentName().c_str()) == u"s")
            named = t;
        if (auto* t = dynamic_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(component);
            t != nullptr && t->node != nullptr && Text(t->GetComponentName().c_str()).empty())
            anonymous = t;
    }
    ASSERT_NE(named, nullptr);
    ASSERT_NE(anonymous, nullptr);

    QoXMLValidatorAnalysisContext context;
    context.validator = &facade;
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    for (QoXMLVal_SchemaComponentImpl* component : {static_cast<QoXMLVal_SchemaComponentImpl*>(named),
                                                    static_cast<QoXMLVal_SchemaComponentImpl*>(anonymous)})
    {
        QoXMLValidatorException record;
        record.component = HoldSymbol(component);
        QoXMLValidatorCommonMessageInfo info;
        info.Init(context, record, true);
        EXPECT_EQ(info.Subject.GetPointer(), component);
        const QoXMLAppOutputMsgLocationRef link = info.MakeLink(list, info.Subject);
        ASSERT_NE(link.entry, nullptr);
        EXPECT_EQ(Walk(RootOf(component->node), *link.entry), component->node);
        QoXMLAppOutputMsgLocationParts path;
        info.AppendSubjectPath(list, path);
        EXPECT_EQ(path.size(), link.entry->GetSteps().size());

        // A record that has a node keeps it as its subject; a cause line takes none.
        QoXMLValidatorException withNode = record;
        withNode.node = const_cast<QoXMLData*>(RootOf(component->node));
        info.Init(context, withNode, true);
        EXPECT_EQ(info.Subject.GetXMLData(), withNode.node);
        info.Init(context, record, false);
        EXPECT_TRUE(info.Subject.IsNull());
    }
    QoXMLDataLocationList::Destroy(list);

    // A named type keeps its name (with the prefix of its target namespace).
    EXPECT_EQ(GetArgumentText(HoldSymbol(named), QoArgumentTextForm::Short, QoInfoset_InformationItem())
                  .ToUTF8String(),
              "t:s");
    for (QoArgumentTextForm form : {QoArgumentTextForm::Short, QoArgumentTextForm::Full})
        EXPECT_EQ(GetArgumentText(HoldSymbol(anonymous), form, QoInfoset_InformationItem()).ToUTF8String(),
                  "{anonymous}");
    validator->Reset();
}

// The lines of one report share what they locate: a component that two lines point at is one entry
// of the list, equal to what a line without the report's memo makes, and so is each step of the
// location path. Another list gets entries of its own, named in its own pool.
TEST_F(ComponentLocations, LinesOfOneReportShareTheirLocations)
{
    QoSymbol schema;
    QoXMLVal_ElementDeclarationImpl* const inner = LoadInnerDeclaration(schema);
    ASSERT_NE(inner, nullptr);
    const QoSymbol symbol = HoldSymbol(inner);

    QoXMLValidatorAnalysisContext alone;
    alone.validator = &facade;
    QoXMLValidatorAnalysisContext report = alone;
    report.locations = NewLocationMemo();
    QoXMLValidatorException record;
    record.component = symbol;
    QoXMLValidatorCommonMessageInfo first, second, fresh;
    first.Init(report, record, true);
    second.Init(report, record, true);
    fresh.Init(alone, record, true);

    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    const QoXMLAppOutputMsgLocationRef link = first.MakeLink(list, symbol);
    ASSERT_NE(link.entry, nullptr);
    EXPECT_EQ(Walk(RootOf(inner->node), *link.entry), inner->node);
    const size_t count = list->GetCount();
    const QoXMLAppOutputMsgLocationRef again = second.MakeLink(list, symbol);
    EXPECT_EQ(again.entry, link.entry);
    EXPECT_EQ(again.flag, link.flag);
    EXPECT_EQ(list->GetCount(), count);
    const QoXMLAppOutputMsgLocationRef anew = fresh.MakeLink(list, symbol);
    ASSERT_NE(anew.entry, nullptr);
    EXPECT_NE(anew.entry, link.entry);
    EXPECT_TRUE(anew.entry->Equals(*link.entry));
    EXPECT_EQ(anew.flag, link.flag);

    QoXMLAppOutputMsgLocationParts shared, sharedAgain, own;
    first.AppendSubjectPath(list, shared);
    second.AppendSubjectPath(list, sharedAgain);
    fresh.AppendSubjectPath(list, own);
    ASSERT_EQ(shared.size(), own.size());
    ASSERT_EQ(sharedAgain.size(), own.size());
    EXPECT_FALSE(own.empty());
    for (size_t i = 0; i < own.size(); ++i)
    {
        EXPECT_EQ(shared[i].text.ToUTF8String(), own[i].text.ToUTF8String()) << i;
        ASSERT_NE(shared[i].location.entry, nullptr) << i;
        EXPECT_TRUE(shared[i].location.entry->Equals(*own[i].location.entry)) << i;
        EXPECT_EQ(shared[i].location.flag, own[i].location.flag) << i;
        EXPECT_EQ(sharedAgain[i].location.entry, shared[i].location.entry) << i;
    }

    // Another list: its own entry, with the same location; then the first list once more.
    QoXMLDataLocationList* other = QoXMLDataLocationList::Create();
    const QoXMLAppOutputMsgLocationRef elsewhere = second.MakeLink(other, symbol);
    ASSERT_NE(elsewhere.entry, nullptr);
    EXPECT_NE(elsewhere.entry, link.entry);
    // Its names live in that list's pool: the same document and path, other pointers.
    EXPECT_EQ(Text(elsewhere.entry->GetName()), Text(link.entry->GetName()));
    EXPECT_EQ(Walk(RootOf(inner->node), *elsewhere.entry), inner->node);
    EXPECT_EQ(other->GetCount(), 1u);
    const QoXMLAppOutputMsgLocationRef back = first.MakeLink(list, symbol);
    ASSERT_NE(back.entry, nullptr);
    EXPECT_TRUE(back.entry->Equals(*link.entry));
    EXPECT_EQ(other->GetCount(), 1u);
    QoXMLDataLocationList::Destroy(other);
    QoXMLDataLocationList::Destroy(list);
    validator->Reset();
}

// Reports follow one another on one list: a report that ends holds none of the symbols its lines
// located, and the next report answers nothing from it, though it may reuse its room. Its lines make
// entries of their own, equal to the first report's, and so does a third report after it.
TEST_F(ComponentLocations, NextReportStartsWithoutTheLastReportsAnswers)
{
    QoSymbol schema;
    QoXMLVal_ElementDeclarationImpl* const inner = LoadInnerDeclaration(schema);
    ASSERT_NE(inner, nullptr);
    const QoSymbol symbol = HoldSymbol(inner);
    QoXMLValidatorException record;
    record.component = symbol;

    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    const QoXMLDataLocation* earlier = nullptr; // the entry of the report before, kept by the list
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        QoXMLValidatorAnalysisContext report;
        report.validator = &facade;
        report.locations = NewLocationMemo();
        const uint64_t held = symbol.GetRefCount();
        const size_t before = list->GetCount();
        {
            QoXMLValidatorCommonMessageInfo line;
            line.Init(report, record, true);
            report.locations.reset();
            const QoXMLAppOutputMsgLocationRef link = line.MakeLink(list, symbol);
            ASSERT_NE(link.entry, nullptr);
            EXPECT_EQ(Walk(RootOf(inner->node), *link.entry), inner->node);
            // A new entry in every report; the one before is the same place.
            EXPECT_GT(list->GetCount(), before);
            if (earlier != nullptr)
            {
                EXPECT_NE(link.entry, earlier);
                EXPECT_TRUE(link.entry->Equals(*earlier));
            }
            // Within the report the answer stays.
            EXPECT_EQ(line.MakeLink(list, symbol).entry, link.entry);
            QoXMLAppOutputMsgLocationParts path;
            line.AppendSubjectPath(list, path);
            ASSERT_FALSE(path.empty());
            EXPECT_EQ(path.back().location.entry, link.entry);
            EXPECT_GT(symbol.GetRefCount(), held);
            earlier = link.entry;
        }
        // The report's last line is gone: nothing of it holds the symbol any longer.
        EXPECT_EQ(symbol.GetRefCount(), held);
    }
    QoXMLDataLocationList::Destroy(list);
    validator->Reset();
}
