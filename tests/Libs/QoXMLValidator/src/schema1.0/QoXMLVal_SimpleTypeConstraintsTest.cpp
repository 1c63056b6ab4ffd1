/*
 * Feeds short schema texts to the project's loader and checks which are refused, with what error
 * kind and clause, and what the resulting simple types look like when they load. LoadSchema takes
 * the declarations, an optional failure record and optional attributes for the schema element. A
 * null pointer in the symbol it returns means the schema was refused, and the failure record then
 * holds the reason. For a schema that loads, Type finds a declared type by name and BuiltIn a
 * predefined one, and the checks run on those objects. The later tests do the same with very long
 * derivation chains, a huge enumeration and a costly pattern.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

using SimpleTypeSchemaErrors = SchemaFixture;

// Schemas that break a rule stop loading with the rule's kind and clause; their near neighbours load.
TEST_F(SimpleTypeSchemaErrors, BrokenRulesStopTheLoad)
{
    // Many rows come in pairs that differ in one detail, so that a rule is pinned from both sides.
    // With a base of maxExclusive 10, a derived maxExclusive 10 loads, but maxInclusive 10 is
    // refused because it would let in the value 10 that the base shuts out. A fixed maxLength of
    // 10 may be restated as 10 but not tightened to 8. The bounds minExclusive 5 and maxExclusive
    // 5 load although no value fits them, while minExclusive 5 with maxInclusive 5 is refused.
    // When adding a rule, add its nearest legal neighbour too.
    const struct
    {
        // Holds only the top-level declarations, without a schema element around them. The prefix
        // t refers to types declared in the same text, so t:b means the type named b a few
        // characters away.
        const char* body;
        int32_t kind; // 0: loads
        // Compared as exact text. An empty string in a refused row demands an empty clause rather
        // than skipping the check; in a row of kind 0 it is not looked at.
        const char* clause;
    } rows[] = {
        {"<xs:simpleType name='a'><xs:restriction base='t:b'/></xs:simpleType>"
         "<xs:simpleType name='b'><xs:restriction base='t:a'/></xs:simpleType>",
         k_Schema_st_props_correct, "2"},
        {"<xs:simpleType name='a'><xs:restriction base='t:a'/></xs:simpleType>", k_Schema_st_props_correct,
         "2"},
        {"<xs:simpleType name='u'><xs:union memberTypes='t:u xs:int'/></xs:simpleType>",
         k_Schema_src_simple_type, "4"},
        {"<xs:simpleType name='u'><xs:union memberTypes='t:v'/></xs:simpleType>"
         "<xs:simpleType name='v'><xs:union memberTypes='t:u'/></xs:simpleType>",
         k_Schema_src_simple_type, "4"},
        {"<xs:simpleType name='l'><xs:list itemType='t:m'/></xs:simpleType>"
         "<xs:simpleType name='m'><xs:list itemType='t:l'/></xs:simpleType>",
         k_Schema_st_props_correct, "2.list"},
        {"<xs:simpleType name='a'><xs:restriction base='xs:anySimpleType'/></xs:simpleType>",
         k_Schema_cos_st_restricts, "anySimpleType_restriction"},
        {"<xs:simpleType name='a'><xs:restriction base='xs:decimal'><xs:totalDigits "
         "value='3'/></xs:restriction></xs:simpleType>",
         0, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:decimal'><xs:length "
         "value='3'/></xs:restriction></xs:simpleType>",
         k_Schema_cos_applicable_facets, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:integer'><xs:length "
         "value='3'/></xs:restriction></xs:simpleType>",
         k_Schema_cos_applicable_facets, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:string'><xs:pattern "
         "value='[a-z'/></xs:restriction></xs:simpleType>",
         k_Schema_src_pattern_valid, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:string'><xs:maxLength value='2'/><xs:maxLength "
         "value='3'/></xs:restriction></xs:simpleType>",
         k_Schema_src_single_facet_value, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:string'><xs:enumeration "
         "value='x'/><xs:enumeration value='y'/></xs:restriction></xs:simpleType>",
         0, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:int'><xs:simpleType><xs:restriction "
         "base='xs:int'/></xs:simpleType></xs:restriction></xs:simpleType>",
         k_Schema_src_simple_type, "2"},
        {"<xs:simpleType name='a'><xs:list/></xs:simpleType>", k_Schema_src_simple_type, "3"},
        {"<xs:simpleType name='a'><xs:restriction base='xs:string'><xs:length value='5'/><xs:minLength "
         "value='3'/></xs:restriction></xs:simpleType>",
         k_Schema_length_minLength_maxLength, "1.2"},
        {"<xs:simpleType name='b'><xs:restriction base='xs:string'><xs:minLength "
         "value='6'/></xs:restriction></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:b'><xs:length "
         "value='5'/></xs:restriction></xs:simpleType>",
         k_Schema_length_minLength_maxLength, "1.1"},
        {"<xs:simpleType name='a'><xs:restriction base='xs:int'><xs:minExclusive value='5'/><xs:maxExclusive "
         "value='5'/></xs:restriction></xs:simpleType>",
         0, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:int'><xs:minExclusive value='5'/><xs:maxInclusive "
         "value='5'/></xs:restriction></xs:simpleType>",
         k_Schema_minExclusive_less_than_maxInclusive, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:int'><xs:minInclusive value='6'/><xs:maxInclusive "
         "value='5'/></xs:restriction></xs:simpleType>",
         k_Schema_minInclusive_less_than_equal_to_maxInclusive, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:decimal'><xs:totalDigits "
         "value='2'/><xs:fractionDigits value='3'/></xs:restriction></xs:simpleType>",
         k_Schema_fractionDigits_totalDigits, ""},
        {"<xs:simpleType name='b'><xs:restriction base='xs:string'><xs:maxLength value='10' "
         "fixed='true'/></xs:restriction></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:b'><xs:maxLength "
         "value='10'/></xs:restriction></xs:simpleType>",
         0, ""},
        {"<xs:simpleType name='b'><xs:restriction base='xs:string'><xs:maxLength value='10' "
         "fixed='true'/></xs:restriction></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:b'><xs:maxLength "
         "value='8'/></xs:restriction></xs:simpleType>",
         k_Schema_cos_st_restricts, "fixed_facet_value"},
        {"<xs:simpleType name='b'><xs:restriction base='xs:int'><xs:maxExclusive "
         "value='10'/></xs:restriction></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:b'><xs:maxInclusive "
         "value='10'/></xs:restriction></xs:simpleType>",
         k_Schema_maxInclusive_valid_restriction, "2"},
        {"<xs:simpleType name='b'><xs:restriction base='xs:int'><xs:maxExclusive "
         "value='10'/></xs:restriction></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:b'><xs:maxExclusive "
         "value='10'/></xs:restriction></xs:simpleType>",
         0, ""},
        {"<xs:simpleType name='b'><xs:restriction base='xs:string'><xs:whiteSpace "
         "value='replace'/></xs:restriction></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:b'><xs:whiteSpace "
         "value='preserve'/></xs:restriction></xs:simpleType>",
         k_Schema_whiteSpace_valid_restriction, "2"},
        {"<xs:simpleType name='b'><xs:restriction base='xs:string'><xs:whiteSpace "
         "value='replace'/></xs:restriction></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:b'><xs:whiteSpace "
         "value='collapse'/></xs:restriction></xs:simpleType>",
         0, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:int'><xs:enumeration "
         "value='x'/></xs:restriction></xs:simpleType>",
         k_Schema_enumeration_valid_restriction, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:int'><xs:maxInclusive "
         "value='x'/></xs:restriction></xs:simpleType>",
         k_Schema_cvc_datatype_valid, ""},
        {"<xs:simpleType name='l'><xs:list itemType='xs:int'/></xs:simpleType>"
         "<xs:simpleType name='a'><xs:list itemType='t:l'/></xs:simpleType>",
         k_Schema_cos_list_of_atomic, ""},
        {"<xs:simpleType name='a'><xs:restriction base='xs:NOTATION'/></xs:simpleType>",
         k_Schema_enumeration_required_notation, ""},
        {"<xs:notation name='gif' public='image/gif'/>"
         "<xs:simpleType name='a'><xs:restriction base='xs:NOTATION'><xs:enumeration "
         "value='t:gif'/></xs:restriction></xs:simpleType>",
         0, ""},
        {"<xs:notation name='gif' public='image/gif'/>"
         "<xs:simpleType name='a'><xs:restriction base='xs:NOTATION'><xs:enumeration "
         "value='t:png'/></xs:restriction></xs:simpleType>",
         k_Schema_enumeration_valid_restriction, ""},
        {"<xs:simpleType name='a'><xs:restriction base='t:missing'/></xs:simpleType>", k_Schema_src_resolve,
         "4.2"},
        {"<xs:simpleType name='a'><xs:restriction base='xs:formChoice'/></xs:simpleType>",
         k_Schema_src_resolve, "s4s_component_unavailable"},
        {"<xs:simpleType name='1a'><xs:restriction base='xs:int'/></xs:simpleType>", k_XMLNC_NSProduction,
         "NCName"},
        {"<xs:simpleType name=' a '><xs:restriction base='xs:int'/></xs:simpleType>", 0, ""},
        {"<xs:simpleType name='b' final='restriction'><xs:restriction base='xs:int'/></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:b'/></xs:simpleType>",
         k_Schema_st_props_correct, "3"},
        {"<xs:simpleType name='u'><xs:union memberTypes='xs:int xs:date'/></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:u'><xs:pattern "
         "value='1.*'/></xs:restriction></xs:simpleType>",
         0, ""},
        {"<xs:simpleType name='u'><xs:union memberTypes='xs:int xs:date'/></xs:simpleType>"
         "<xs:simpleType name='a'><xs:restriction base='t:u'><xs:length "
         "value='1'/></xs:restriction></xs:simpleType>",
         k_Schema_cos_applicable_facets, ""},
    };
    // The names a, b, u and l come back in row after row, so a row must not depend on the types an
    // earlier one declared.
    for (const auto& row : rows)
    {
        // The rows have no names of their own, so the schema text is what tells a failing row from
        // the others.
        SCOPED_TRACE(row.body);
        // Made anew for each row, so that a kind left by an earlier refusal cannot pass for this
        // row's.
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadSchema(row.body, &failure);
        if (row.kind == 0)
        {
            // An expectation rather than an assertion, so one wrong row does not keep the rest
            // from being tried. The kind and clause in the message say why a schema that should
            // load was refused.
            EXPECT_NE(schema.GetPointer(), nullptr)
                << "kind " << failure.kind << " " << SchemaU8(failure.clause);
            continue;
        }
        EXPECT_EQ(schema.GetPointer(), nullptr);
        EXPECT_EQ(failure.kind, row.kind);
        EXPECT_EQ(SchemaU8(failure.clause), row.clause);
    }
}

// A union of a union and an anonymous member has flat members in order.
TEST_F(SimpleTypeSchemaErrors, UnionMembersAreFlattenedInOrder)
{
    // The type u names the union id first and adds a nameless restriction of boolean as a child.
    // Flattening replaces id by its own members in place, which gives int, date and then the
    // nameless type: three members, not two.
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='id'><xs:union memberTypes='xs:int xs:date'/></xs:simpleType>"
                   "<xs:simpleType name='u'><xs:union memberTypes='t:id'><xs:simpleType><xs:restriction "
                   "base='xs:boolean'/>"
                   "</xs:simpleType></xs:union></xs:simpleType>");
    QoXMLVal_SimpleTypeDefinitionImpl* u = Type(schema, u"u");
    ASSERT_NE(u, nullptr);
    const auto& members = u->GetMemberTypeDefinitions();
    // Stops the test on a wrong count, since the lines below index up to members[2].
    ASSERT_EQ(members.size(), 3u);
    // Compares addresses: the union must hold the same built-in objects that BuiltIn returns, not
    // copies equal to them.
    EXPECT_EQ(members[0], BuiltIn(u"int"));
    EXPECT_EQ(members[1], BuiltIn(u"date"));
    // The third member has no name to look it up by, so it is recognised by its base type.
    EXPECT_EQ(members[2]->GetBaseType(), BuiltIn(u"boolean"));
    // The union counts as derived from int because int is one of its flat members, although it got
    // there only through id.
    EXPECT_TRUE(u->IsDerivedFrom(QoSymbol(u"int"), QoSymbol(XMLSchemaNamespace)));
    EXPECT_TRUE(u->IsValidlyDerivedFrom(BuiltIn(u"anySimpleType"), 0, false));
}

// final from finalDefault takes extension; from the type's own attribute it does not.
TEST_F(SimpleTypeSchemaErrors, FinalFromTheSchemaDefault)
{
    // Type a has no final attribute and so falls back on finalDefault, while b carries the same
    // two words itself. Any difference between their results therefore comes from where the words
    // stand.
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='a'><xs:restriction base='xs:int'/></xs:simpleType>"
                   "<xs:simpleType name='b' final='extension restriction'><xs:restriction "
                   "base='xs:int'/></xs:simpleType>",
                   nullptr, "finalDefault='extension restriction'");
    // The default gives 48 and b's own attribute 32; the 16 between them is the share of
    // extension, which b does not take up but which does not stop the load either.
    EXPECT_EQ(Type(schema, u"a")->GetFinal(), 48u);
    EXPECT_EQ(Type(schema, u"b")->GetFinal(), 32u);
}

using HostileSimpleTypes = SchemaFixture;

// A chain of 10,000 restrictions, and the same chain closed into a cycle, end without deep recursion.
TEST_F(HostileSimpleTypes, LongChainsAndLongCycles)
{
    {
        // 10,000 restrictions, each naming the next, declared from the far end backwards.
        std::string body;
        // The type c0 is based on c1, c1 on c2, and so on until c9999, which is based on xs:int.
        // Each type but the last names a base that stands later in the text, so the bases cannot
        // be resolved in one pass from top to bottom.
        for (int i = 0; i < 10000; ++i)
            body += "<xs:simpleType name='c" + std::to_string(i) + "'><xs:restriction base='" +
                    (i == 9999 ? std::string("xs:int") : "t:c" + std::to_string(i + 1)) +
                    "'/></xs:simpleType>";
        const QoSymbol schema = LoadSchema(body);
        ASSERT_NE(schema.GetPointer(), nullptr);
        // The type c0 is the one farthest from xs:int, with 10,000 restrictions between them. None
        // of these adds a facet, so "4x" can be refused only by what c0 inherits from int at the
        // far end.
        QoXMLVal_SimpleTypeDefinitionImpl* first = Type(schema, u"c0");
        EXPECT_TRUE(first->ValidateSimpleValue(QoSymbol(u"42"), true, nullptr));
        EXPECT_FALSE(first->ValidateSimpleValue(QoSymbol(u"4x"), true, nullptr));
        EXPECT_TRUE(first->IsValidlyDerivedFrom(BuiltIn(u"int"), 0, false));
        // The next block declares c0 to c9999 again. Neither the schema nor the pointer to c0 is
        // used after this.
        validator->Reset();
    }
    {
        // The same chain closed into a cycle.
        std::string body;
        // The remainder closes the ring: for i = 9999, (9999 + 1) % 10000 is 0, so c9999 is based
        // on c0 and no type ever reaches a built-in one.
        for (int i = 0; i < 10000; ++i)
            body += "<xs:simpleType name='c" + std::to_string(i) + "'><xs:restriction base='t:c" +
                    std::to_string((i + 1) % 10000) + "'/></xs:simpleType>";
        QoXMLValidatorException failure;
        EXPECT_EQ(LoadSchema(body, &failure).GetPointer(), nullptr);
        // The same kind as for the cycles of one and two types in the table of broken rules, so
        // the length of a cycle must not change how it is reported.
        EXPECT_EQ(failure.kind, k_Schema_st_props_correct);
    }
}

// 100,000 enumeration values; a pattern past the engine's budget fails as a bad pattern.
TEST_F(HostileSimpleTypes, BigEnumerationsAndPatterns)
{
    {
        std::string body = "<xs:simpleType name='e'><xs:restriction base='xs:int'>";
        // The values are the even numbers from 0 to 199998, the last from i = 99999.
        for (int i = 0; i < 100000; ++i)
            body += "<xs:enumeration value='" + std::to_string(i * 2) + "'/>";
        body += "</xs:restriction></xs:simpleType>";
        const QoSymbol schema = LoadSchema(body);
        ASSERT_NE(schema.GetPointer(), nullptr);
        // Asks for the very last value listed, so an enumeration cut short would show here.
        EXPECT_TRUE(Type(schema, u"e")->ValidateSimpleValue(QoSymbol(u"199998"), true, nullptr));
        // Emptied after each check, so that records left pending by one do not carry over into the
        // next.
        facade.GetPendingRecords().clear();
        // The number 3 is a proper int but odd, so only the enumeration can refuse it.
        EXPECT_FALSE(Type(schema, u"e")->ValidateSimpleValue(QoSymbol(u"3"), true, nullptr));
        facade.GetPendingRecords().clear();
        validator->Reset();
    }
    {
        // A pattern the engine refuses to build fails as a bad pattern, not as a crash.
        QoXMLValidatorException failure;
        // Written out in full, the nested counts allow up to 1000 * 1000 = 1,000,000 repetitions
        // of a, from a pattern of a few characters.
        const QoSymbol schema = LoadSchema("<xs:simpleType name='p'><xs:restriction "
                                           "base='xs:string'><xs:pattern value='(a{1,1000}){1,1000}'/>"
                                           "</xs:restriction></xs:simpleType>",
                                           &failure);
        // Both outcomes are accepted, since whether the pattern can be built depends on the
        // engine's limits. Only a refusal is looked at further, and it must carry the same kind as
        // a pattern with broken syntax such as "[a-z".
        if (!schema.GetPointer())
        {
            EXPECT_EQ(failure.kind, k_Schema_src_pattern_valid);
        }
    }
}
