#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// The schema for schemas loads with its element, attribute, attribute-group and complex-type
// components.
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

namespace
{
// A validator over its own store that reads the shipped schema for schemas: as the built-ins (its
// checks left out, automata and patterns made on first use) or as a schema document with every
// phase run, as any other schema is.
struct SchemaForSchemasReader
{
    QoXMLFileStorage storage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
    QoXMLValidator facade{&storage, 52};
    QoXMLVal_SchemaValidator_1_0* validator = new QoXMLVal_SchemaValidator_1_0(&facade, QoSymbol());
    QoSymbol schema;

    explicit SchemaForSchemasReader(bool asBuiltIns)
    {
        validator->AddRef();
        const std::u16string path =
            SchemaU16(std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd");
        QoSymbol error;
        QoXMLData* document = facade.LoadDocument(nullptr, path.c_str(), 1, error, false, nullptr);
        EXPECT_NE(document, nullptr);
        if (asBuiltIns)
        {
            EXPECT_TRUE(validator->LoadBuiltInSchemas(document));
            schema = validator->GetBuiltInSchema();
        }
        else
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
    }
    ~SchemaForSchemasReader()
    {
        validator->Reset();
        validator->SetOwner(nullptr);
        validator->ReleaseRef();
    }
    const std::vector<QoSymbol>& Globals() const
    {
        return static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->GetGlobals();
    }
};

// The component's kind and name: an element and a type may share a name.
std::string TypeName(const QoSymbol& component)
{
    const auto* c = static_cast<const QoXMLVal_SchemaComponentImpl*>(component.GetPointer());
    const char* kind = AsElementDeclaration(component) ? "element "
                       : AsComplexType(component)      ? "complex "
                                                       : "simple ";
    return kind + SchemaU8(c->GetComponentName().c_str());
}

// A complex type's automaton as its table shows it: tokens, and per state the cells and whether the
// content may end there.
std::string DescribeAutomaton(QoDFA* automaton)
{
    if (!automaton)
        return "none";
    std::string out;
    for (const QoDFAToken& token : automaton->GetUniqueTokens())
        out += SchemaU8(std::u16string(token.GetLocalName()).c_str()) + "|" +
               SchemaU8(std::u16string(token.GetNamespace()).c_str()) + " ";
    const QoDFADtran* table = automaton->GetTable();
    if (!table)
        return out + "no table";
    out += "states " + std::to_string(table->GetStateCount()) + ":";
    for (size_t row = 0; row < table->GetRowCount(); ++row)
    {
        for (size_t column = 0; column < automaton->GetUniqueTokens().size(); ++column)
            out += " " + std::to_string(table->GetCell(row, column));
        out += table->IsIncomplete(static_cast<int32_t>(row)) ? " i;" : " c;";
    }
    return out;
}
} // namespace

// The shipped text is valid: every check passes and every automaton builds, so reading it as the
// built-ins may leave the checks out.
TEST(SchemaForSchemas, ShippedTextPassesEveryCheck)
{
    try
    {
        SchemaForSchemasReader full(false);
        ASSERT_TRUE(full.schema.GetPointer());
        EXPECT_GT(full.Globals().size(), 100u);
    }
    catch (const QoXMLValidatorException& e)
    {
        ADD_FAILURE() << "kind " << e.kind << " clause " << SchemaU8(e.clause) << " value "
                      << SchemaU8(e.value.c_str()) << " line " << e.sourceLine;
    }
}

// The built-ins read without their checks, with automata and patterns made on first use, give what
// the text read with every phase gives: the same automaton for every complex type, the same verdict
// on values of the types with patterns, and the checks, run afterwards, find nothing.
TEST(SchemaForSchemas, BuiltInsReadLazilyEqualEveryPhaseRead)
{
    SchemaForSchemasReader lazy(true), full(false);
    ASSERT_TRUE(lazy.schema.GetPointer());
    ASSERT_TRUE(full.schema.GetPointer());
    std::map<std::string, QoSymbol> fullTypes;
    for (const QoSymbol& g : full.Globals())
        if (AsComplexType(g) || AsSimpleType(g) || AsElementDeclaration(g))
            fullTypes[TypeName(g)] = g;
    size_t complexTypes = 0, patternTypes = 0;
    // Values each pattern of the built-in types judges: names, tokens, language tags, and not.
    const std::vector<std::u16string> values = {u"a",   u"xs:a", u"_x-1.2",        u"1a",  u"en-GB", u"en-",
                                                u"a b", u"",     u"\u00e9t\u00e9", u"#all"};
    for (const QoSymbol& g : lazy.Globals())
    {
        const std::string name = TypeName(g);
        SCOPED_TRACE(name);
        const auto other = fullTypes.find(name);
        if (QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(g))
        {
            // The anonymous types of the global elements (schema, complexType, element, ...).
            ASSERT_NE(other, fullTypes.end());
            QoXMLVal_ComplexTypeDefinitionImpl* type = AsComplexType(element->typeDefinition);
            QoXMLVal_ComplexTypeDefinitionImpl* same =
                AsComplexType(AsElementDeclaration(other->second)->typeDefinition);
            ASSERT_EQ(type == nullptr, same == nullptr);
            if (type && !type->IsGlobal())
            {
                ++complexTypes;
                EXPECT_EQ(DescribeAutomaton(type->CompileContentAutomaton()),
                          DescribeAutomaton(same->CompileContentAutomaton()));
            }
        }
        else if (QoXMLVal_ComplexTypeDefinitionImpl* type = AsComplexType(g))
        {
            ASSERT_NE(other, fullTypes.end());
            ++complexTypes;
            EXPECT_EQ(DescribeAutomaton(type->CompileContentAutomaton()),
                      DescribeAutomaton(AsComplexType(other->second)->CompileContentAutomaton()));
        }
        else if (QoXMLVal_SimpleTypeDefinitionImpl* type = AsSimpleType(g))
        {
            ASSERT_NE(other, fullTypes.end());
            QoXMLVal_SimpleTypeDefinitionImpl* same = AsSimpleType(other->second);
            // The facets that apply, which the primitives take from their hasFacet annotations.
            EXPECT_EQ(type->GetApplicableFacets(), same->GetApplicableFacets());
            if (type->IsPrimitive())
            {
                EXPECT_FALSE(type->GetApplicableFacets().empty());
            }
            bool patterned = false;
            for (const QoXMLVal_SimpleTypeDefinitionImpl* at = type; at && !at->IsAnySimpleType();
                 at = at->GetBaseType())
                patterned = patterned || !at->patterns.empty();
            patternTypes += patterned;
            for (const std::u16string& value : values)
                EXPECT_EQ(type->ValidatePatterns(QoSymbol(value.c_str()), true),
                          same->ValidatePatterns(QoSymbol(value.c_str()), true))
                    << SchemaU8(value.c_str());
        }
    }
    EXPECT_GT(complexTypes, 50u);
    EXPECT_GT(patternTypes, 5u);
    try
    {
        for (const QoSymbol& g : lazy.Globals())
            static_cast<QoXMLVal_SchemaComponentImpl*>(g.GetPointer())->CheckRepresentationConstraints();
    }
    catch (const QoXMLValidatorException& e)
    {
        ADD_FAILURE() << "kind " << e.kind << " clause " << SchemaU8(e.clause);
    }
}

namespace
{
QoXMLVal_SchemaImpl* AsSchemaImpl(const QoSymbol& s)
{
    return static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer());
}

// The component list as classes and names, in its order.
std::vector<std::pair<const void*, std::string>> ListedComponents(const std::vector<QoSymbol>& globals)
{
    std::vector<std::pair<const void*, std::string>> out;
    for (const QoSymbol& g : globals)
    {
        const auto* c = static_cast<const QoXMLVal_SchemaComponentImpl*>(g.GetPointer());
        out.emplace_back(c->GetClass(), SchemaU8(c->GetComponentName().c_str()));
    }
    return out;
}

} // namespace

// The built-ins' declarations, groups and complex types other than anyType wait until something needs
// them: look-ups of datatypes leave them waiting, and a look-up of one of them reads them all, in the
// document's order, with the identity constraints and types the text read with every phase has.
TEST(SchemaForSchemas, DeferredDefinitionsReadWhenNeeded)
{
    SchemaForSchemasReader lazy(true), full(false);
    QoXMLVal_SchemaImpl* builtIns = AsSchemaImpl(lazy.schema);
    ASSERT_TRUE(builtIns);
    EXPECT_TRUE(builtIns->HasDeferredComponents());
    // The datatypes and anyType are read at once; a name defined nowhere reads nothing.
    for (const char16_t* name : {u"string", u"NCName", u"anyURI", u"anyType", u"derivationControl"})
        EXPECT_TRUE(builtIns->Find(SymbolSpaceTypes, name).GetPointer()) << SchemaU8(name);
    EXPECT_FALSE(builtIns->Find(SymbolSpaceElements, u"nothing").GetPointer());
    EXPECT_FALSE(builtIns->Find(SymbolSpaceTypes, u"anySimpleType").GetPointer());
    EXPECT_TRUE(builtIns->HasDeferredComponents());
    // A complex type of the text reads them.
    EXPECT_TRUE(AsComplexType(builtIns->Find(SymbolSpaceTypes, u"openAttrs")));
    EXPECT_FALSE(builtIns->HasDeferredComponents());
    EXPECT_EQ(ListedComponents(builtIns->GetGlobals()), ListedComponents(full.Globals()));
    QoXMLVal_SchemaImpl* fullSchema = AsSchemaImpl(full.schema);
    // The identity constraints of the schema element (its keys and uniques) are registered.
    QoSymbol constraints, same;
    std::set<const QoXMLVal_SchemaImpl*> visited, seen;
    EXPECT_GT(builtIns->CollectIdentityConstraints(constraints, visited), 0u);
    EXPECT_EQ(builtIns->CollectIdentityConstraints(constraints, visited),
              fullSchema->CollectIdentityConstraints(same, seen));
    // Each global element's type is the one of the same name, in the built-ins themselves.
    for (const QoSymbol& g : builtIns->GetGlobals())
        if (QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(g))
        {
            const auto* type = static_cast<const QoXMLVal_SchemaComponentImpl*>(element->typeDefinition.GetPointer());
            ASSERT_TRUE(type) << TypeName(g);
            const auto* same = static_cast<const QoXMLVal_SchemaComponentImpl*>(
                AsElementDeclaration(fullSchema->Find(SymbolSpaceElements, element->GetComponentName().c_str()))
                    ->typeDefinition.GetPointer());
            EXPECT_EQ(SchemaU8(type->GetComponentName().c_str()), SchemaU8(same->GetComponentName().c_str()))
                << TypeName(g);
            EXPECT_EQ(type->GetSchema(), builtIns) << TypeName(g);
        }
}

// A look-up that misses the definitions read so far reads the waiting ones only for a name that one of
// them has in that symbol space: one name may be waiting in one space and not in another, and a name
// that only begins or ends like a waiting one reads nothing.
TEST(SchemaForSchemas, DeferredDefinitionsReadOnlyForTheirNames)
{
    struct Case
    {
        int space;
        const char16_t* name;
        bool reads;
    };
    const Case cases[] = {
        {SymbolSpaceTypes, u"attribute", true}, // a complex type and an element share it
        {SymbolSpaceElements, u"attribute", true},
        {SymbolSpaceModelGroups, u"attribute", false},
        {SymbolSpaceAttributeGroups, u"occurs", true}, // only an attribute group
        {SymbolSpaceElements, u"occurs", false},
        {SymbolSpaceAttributes, u"lang", false}, // the XML namespace's, read with its import
        {SymbolSpaceModelGroups, u"schemaTop", true},
        {SymbolSpaceTypes, u"openAttr", false}, // "openAttrs" less its last unit
        {SymbolSpaceTypes, u"openAttrsX", false},
        {SymbolSpaceElements, u"", false},
        {SymbolSpaceElements, u"wildcard", false}, // a complex type's name, no element's
        {SymbolSpaceElements, u"unique", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.name) + " in space " + std::to_string(c.space));
        SchemaForSchemasReader lazy(true);
        QoXMLVal_SchemaImpl* builtIns = AsSchemaImpl(lazy.schema);
        ASSERT_TRUE(builtIns->HasDeferredComponents());
        const bool found = builtIns->Find(c.space, c.name).GetPointer() != nullptr;
        EXPECT_EQ(builtIns->HasDeferredComponents(), !c.reads);
        if (c.reads)
        {
            EXPECT_TRUE(found);
        }
    }
}

// The names of waiting definitions are taken as their components take them, white space collapsed;
// a stand-in schema for schemas with such names reads its definitions for the collapsed names.
TEST(SchemaForSchemas, DeferredNamesAreCollapsed)
{
    TempFolder folder;
    std::ofstream(folder / "XMLSchema.xsd", std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
           "targetNamespace='http://www.w3.org/2001/XMLSchema'>"
           "<xs:complexType name='anyType' mixed='true'><xs:sequence><xs:any minOccurs='0' "
           "maxOccurs='unbounded' processContents='lax'/></xs:sequence>"
           "<xs:anyAttribute processContents='lax'/></xs:complexType>"
           "<xs:complexType name='\n padded\t'/>"
           "<xs:element name='shared'/><xs:complexType name='shared'/>"
           "</xs:schema>";
    // An attribute look-up of "shared" falls between the types' names and the elements' "shared".
    const std::tuple<int, const char16_t*, bool> cases[] = {
        {SymbolSpaceTypes, u"padded", true},       {SymbolSpaceTypes, u" padded\t", false},
        {SymbolSpaceTypes, u"shared", true},       {SymbolSpaceTypes, u"pad", false},
        {SymbolSpaceAttributes, u"shared", false}, {SymbolSpaceElements, u"shared", true},
    };
    for (const auto& [space, name, reads] : cases)
    {
        SCOPED_TRACE(SchemaU8(name) + " in space " + std::to_string(space));
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&storage, 52);
        auto* validator = new QoXMLVal_SchemaValidator_1_0(&facade, QoSymbol());
        validator->AddRef();
        const std::u16string path = SchemaU16(folder / "XMLSchema.xsd");
        QoSymbol error;
        QoXMLData* document = facade.LoadDocument(nullptr, path.c_str(), 1, error, false, nullptr);
        ASSERT_NE(document, nullptr);
        try
        {
            ASSERT_TRUE(validator->LoadBuiltInSchemas(document));
        }
        catch (const QoXMLValidatorException& e)
        {
            FAIL() << "kind " << e.kind << " clause " << SchemaU8(e.clause) << " value "
                   << SchemaU8(e.value.c_str());
        }
        QoXMLVal_SchemaImpl* builtIns = AsSchemaImpl(validator->GetBuiltInSchema());
        ASSERT_TRUE(builtIns);
        ASSERT_TRUE(builtIns->HasDeferredComponents());
        EXPECT_EQ(builtIns->Find(space, name).GetPointer() != nullptr, reads);
        EXPECT_EQ(builtIns->HasDeferredComponents(), !reads);
        if (reads)
        {
            EXPECT_TRUE(builtIns->Find(SymbolSpaceElements, u"shared").GetPointer());
        }
        validator->Reset();
        validator->SetOwner(nullptr);
        validator->ReleaseRef();
    }
}

// Each way of walking the built-ins reads the deferred definitions first.
TEST(SchemaForSchemas, DeferredDefinitionsReadByEveryWalk)
{
    const std::vector<std::pair<const char*, std::function<size_t(QoXMLVal_SchemaImpl*)>>> walks = {
        {"component list", [](QoXMLVal_SchemaImpl* s) { return s->GetGlobals().size(); }},
        {"space", [](QoXMLVal_SchemaImpl* s)
         { return static_cast<size_t>(s->GetSpace(SymbolSpaceTypes).GetCount()); }},
        {"declarations",
         [](QoXMLVal_SchemaImpl* s)
         {
             QoSymbol set;
             return s->CollectElementDeclarations(set);
         }},
        {"identity constraints",
         [](QoXMLVal_SchemaImpl* s)
         {
             QoSymbol set;
             std::set<const QoXMLVal_SchemaImpl*> visited;
             return s->CollectIdentityConstraints(set, visited);
         }},
        {"element look-up", [](QoXMLVal_SchemaImpl* s)
         { return size_t{s->Find(SymbolSpaceElements, u"schema").GetPointer() != nullptr}; }},
        {"group look-up", [](QoXMLVal_SchemaImpl* s)
         { return size_t{s->Find(SymbolSpaceModelGroups, u"schemaTop").GetPointer() != nullptr}; }},
    };
    for (const auto& [name, walk] : walks)
    {
        SCOPED_TRACE(name);
        SchemaForSchemasReader lazy(true);
        QoXMLVal_SchemaImpl* builtIns = AsSchemaImpl(lazy.schema);
        ASSERT_TRUE(builtIns->HasDeferredComponents());
        EXPECT_GT(walk(builtIns), 0u);
        EXPECT_FALSE(builtIns->HasDeferredComponents());
    }
}

// Read in the middle of another run (whose grammar defines the same names in the same namespace:
// the text itself loaded as a schema document), the deferred definitions resolve through the
// built-ins, and the run gets its grammar back.
TEST(SchemaForSchemas, DeferredDefinitionsKeepToTheBuiltIns)
{
    SchemaForSchemasReader reader(true);
    QoXMLVal_SchemaImpl* builtIns = AsSchemaImpl(reader.schema);
    const std::u16string path = SchemaU16(std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd");
    QoSymbol error, other;
    QoXMLData* copy = reader.facade.LoadDocument(nullptr, path.c_str(), 1, error, false, nullptr);
    ASSERT_NE(copy, nullptr);
    reader.validator->LoadSchemaDocument(other, copy, 0x800 | 0x2000 | 0x4000);
    ASSERT_TRUE(other.GetPointer());
    EXPECT_TRUE(builtIns->HasDeferredComponents());
    reader.validator->SetGrammar(other);
    QoXMLVal_ElementDeclarationImpl* schemaElement = AsElementDeclaration(builtIns->Find(SymbolSpaceElements, u"schema"));
    ASSERT_TRUE(schemaElement);
    EXPECT_EQ(reader.validator->GetGrammar().GetPointer(), other.GetPointer());
    for (const QoSymbol& g : builtIns->GetGlobals())
    {
        // anyType, the ur-type, has no base.
        const QoXMLVal_ComplexTypeDefinitionImpl* type = AsComplexType(g);
        if (const auto* base = type ? static_cast<const QoXMLVal_SchemaComponentImpl*>(type->baseType.GetPointer())
                                    : nullptr)
        {
            EXPECT_EQ(base->GetSchema(), builtIns) << TypeName(g);
        }
    }
    reader.validator->SetGrammar(QoSymbol());
}
