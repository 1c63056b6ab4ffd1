#include <gtest/gtest.h>

#include "Libs/qocore/QoString.h"

#include <string>
#include <string_view>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

using SchemaComponentBase = SchemaFixture;

// Names, parents and the schema through the construction protocol.
TEST_F(SchemaComponentBase, NameParentAndSchemaFollowThePhases)
{
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name=' a '><xs:restriction base='xs:int'/></xs:simpleType>");
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    QoXMLVal_SimpleTypeDefinitionImpl* a = Type(schema, u"a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SchemaU8(a->name.c_str()), "a"); // collapsed
    EXPECT_TRUE(a->IsGlobal());
    EXPECT_EQ(a->GetParent().GetPointer(), s);
    EXPECT_EQ(a->GetSchema(), s);
    // Loading again re-arms resolution: the parent is hidden until the next one starts.
    a->Load();
    EXPECT_EQ(a->GetParent().GetPointer(), nullptr);
    EXPECT_EQ(a->GetSchema(), s);
    a->ClearParent();
    EXPECT_TRUE(a->IsGlobal()); // clearing the parent does not unmark the component
}

// A name is stored collapsed, or as read when it has no white space; a name that is no NCName once
// collapsed stops the load. Character references put tabs and line feeds in the value as they are.
TEST_F(SchemaComponentBase, NamesAreCollapsedAndChecked)
{
    const struct
    {
        const char* name;
        const char* stored; // nullptr: the load fails on the name
    } rows[] = {
        {"a", "a"},
        {"long_name.with-dots", "long_name.with-dots"},
        {" a ", "a"},
        {"&#9;a&#10;", "a"},
        {"&#13; a &#9;", "a"},
        {"a b", nullptr},
        {"a&#9;b", nullptr},
        {"1a", nullptr},
        {"a:b", nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        validator->Reset();
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadSchema(std::string("<xs:simpleType name='") + row.name +
                                               "'><xs:restriction base='xs:int'/></xs:simpleType>",
                                           &failure);
        if (!row.stored)
        {
            EXPECT_EQ(schema.GetPointer(), nullptr);
            EXPECT_EQ(failure.kind, k_XMLNC_NSProduction);
            EXPECT_EQ(SchemaU8(failure.clause), "NCName");
            continue;
        }
        ASSERT_NE(schema.GetPointer(), nullptr) << "kind " << failure.kind << " " << SchemaU8(failure.clause);
        const QoString stored = QoString::FromUTF8(row.stored);
        QoXMLVal_SimpleTypeDefinitionImpl* a = Type(schema, stored.c_str());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(SchemaU8(a->name.c_str()), row.stored);
    }
    validator->Reset();
}

// Many components with names that repeat, share beginnings or lengths, or go past the longest kept
// length: each keeps the text its own element gives, through loads one after another, and the same
// name written with white space and a character reference around it, after it was read plain, is
// still collapsed.
TEST_F(SchemaComponentBase, RepeatedNamesKeepTheirOwnTexts)
{
    struct Row
    {
        std::string written;
        std::string stored;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({"n" + std::to_string(i), "n" + std::to_string(i)});
    for (const std::string& name :
         {std::string(31, 'x'), std::string(32, 'x'), std::string(33, 'x'), std::string(32, 'x') + "y"})
        rows.push_back({name, name});
    rows.push_back({"&#233;t&#233;", "\xc3\xa9t\xc3\xa9"});
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        validator->Reset();
        std::string body;
        for (const Row& row : rows)
            body += "<xs:simpleType name='" + row.written + "'><xs:restriction base='xs:int'/></xs:simpleType>"
                    "<xs:element name=' " + row.written + "&#9;' type='xs:int'/>";
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadSchema(body, &failure);
        ASSERT_NE(schema.GetPointer(), nullptr) << "kind " << failure.kind << " " << SchemaU8(failure.clause);
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.stored);
            const QoString wanted = QoString::FromUTF8(row.stored.c_str());
            QoXMLVal_SimpleTypeDefinitionImpl* type = Type(schema, wanted.c_str());
            ASSERT_NE(type, nullptr);
            EXPECT_TRUE(std::u16string_view(type->name.c_str()) == wanted.c_str());
            const auto* element =
                dynamic_cast<QoXMLVal_SchemaComponentImpl*>(s->Find(SymbolSpaceElements, wanted.c_str()).GetPointer());
            ASSERT_NE(element, nullptr);
            EXPECT_TRUE(std::u16string_view(element->name.c_str()) == wanted.c_str());
        }
    }
    validator->Reset();
}

// A component equals the string of its name, the (name, namespace) pair and a component of exactly
// its class with the same name and namespace.
TEST_F(SchemaComponentBase, Equality)
{
    const QoSymbol first =
        LoadSchema("<xs:simpleType name='a'><xs:restriction base='xs:int'/></xs:simpleType>");
    const QoSymbol a1 = HoldSymbol(Type(first, u"a"));
    // Each schema on its own: the second is not to see the first's names.
    validator->Reset();
    const QoSymbol second =
        LoadSchema("<xs:simpleType name='a'><xs:restriction base='xs:string'/></xs:simpleType>"
                   "<xs:simpleType name='b'><xs:restriction base='xs:string'/></xs:simpleType>");
    ASSERT_NE(a1.GetPointer(), nullptr);
    const QoSymbol a2 = HoldSymbol(Type(second, u"a"));
    const QoSymbol b = HoldSymbol(Type(second, u"b"));
    const QoSymbol ns(u"urn:t");
    const struct
    {
        QoSymbol other;
        bool equal;
    } rows[] = {
        {QoSymbol(u"a"), true},
        {QoSymbol(u"b"), false},
        {QoSymbol::MakePair(QoSymbol(u"a"), ns), true},
        {QoSymbol::MakePair(QoSymbol(u"a"), QoSymbol(u"urn:other")), false},
        {a2, true},
        {b, false},
        {QoSymbol(), false},
        {QoXMLVal_anySimpleTypeImpl::Get(), false},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(a1 == rows[i].other, rows[i].equal);
    }
    // A subclass is not equal even with the same name and namespace.
    const QoSymbol anySimple = HoldSymbol(BuiltIn(u"anySimpleType"));
    EXPECT_FALSE(anySimple == HoldSymbol(BuiltIn(u"string")));
    validator->Reset();
}

// A copy names its source, which then names itself; a copy agrees to release for any requester,
// once.
TEST_F(SchemaComponentBase, CopiesAndRelease)
{
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='a'><xs:restriction base='xs:int'/></xs:simpleType>");
    QoXMLVal_SimpleTypeDefinitionImpl* a = Type(schema, u"a");
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    QoSymbol copy = CreateSimpleTypeDefinition(nullptr, s, validator);
    QoXMLVal_SimpleTypeDefinitionImpl* c = AsSimpleType(copy);
    a->CopyTo(*c, s);
    EXPECT_EQ(a->copySource, a);
    EXPECT_EQ(c->copySource, a);
    EXPECT_EQ(c->schema, s);
    EXPECT_EQ(c->definingSchema, s);
    QoXMLVal_SchemaComponentImpl* stranger = BuiltIn(u"string");
    EXPECT_TRUE(c->CanReleaseReferences(stranger));
    EXPECT_FALSE(a->CanReleaseReferences(stranger)); // not a copy: only its schema may ask
    EXPECT_TRUE(a->CanReleaseReferences(s));
    EXPECT_TRUE(a->CanReleaseReferences(nullptr));
    c->ReleaseReferences(stranger);
    EXPECT_FALSE(c->CanReleaseReferences(nullptr));
    EXPECT_FALSE(c->CanReleaseReferences(stranger));
}
