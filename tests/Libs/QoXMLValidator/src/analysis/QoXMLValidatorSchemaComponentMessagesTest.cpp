// The messages of broken schema components, end to end: a small schema (and, for the rules checked
// while an instance is validated, a small instance) that breaks one rule is read by the schema
// validator, and the report's line tree is compared with the text the user reads: the first line
// with its arguments, the clause's own line below it and the cause and annotation lines.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageArguments.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXIncludeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
// Fixture for tests that compare complete reports. Schema loading, the facade, the validator, the
// temporary folder and the file counter come from SchemaFixture, and this class adds the step from
// a broken schema to the text of its report. Those members live as long as one test does, so a
// test that loops over a table runs its cases through the same facade and validator, and Report
// has to leave both ready for the next case.
class SchemaComponentMessages : public SchemaFixture
{
protected:
    // The report of the schema (validated against the instance, when one is given) as the dump of its
    // line trees; the kind and clause of the first record.
    std::string Report(const std::string& body, const std::string& instance, int32_t& kind,
                       std::string& clause)
    {
        // A broken schema does not throw out of LoadSchema here: the error arrives in failure and
        // the returned symbol is null. Recording that failure in the facade puts it in the list
        // that is read further down, so an error found while loading and one thrown while
        // validating take the same path to the dump.
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadSchema(body, &failure);
        if (schema.IsNull())
            facade.RecordException(failure, false);
        else if (!instance.empty())
        {
            // The counter is shared with the schema files, so taking a number for the instance
            // moves it on. After a call without an instance it still holds the number of the
            // schema just loaded, which FirstLineSubjectIsTheNodeThatWritesTheText relies on to
            // rebuild the schema's file name.
            const std::string name = "i" + std::to_string(++counter) + ".xml";
            // The stream is a temporary that is destroyed at the end of this statement, which
            // flushes and closes the file before Load opens it. A named stream would still hold
            // the text in its buffer at that point.
            std::ofstream(folder / name, std::ios::binary) << instance;
            QoXMLData* document = Load(folder / name);
            EXPECT_NE(document, nullptr);
            validator->SetGrammar(schema);
            try
            {
                validator->ValidateDocument(document, 0x100000);
            }
            catch (const QoXMLValidatorException& e)
            {
                // The exception ends here as a record instead of leaving the function, so the
                // grammar is taken off the validator below whether validation finished or broke
                // off.
                facade.RecordException(e, false);
            }
            // The null symbol takes this case's schema off the validator again, so that it does
            // not stay set as the grammar when the next case begins.
            validator->SetGrammar(QoSymbol());
        }
        std::string dump;
        kind = 0;
        // A run without any record returns an empty dump with kind 0 and leaves clause as the
        // caller passed it. Callers therefore hand in a fresh string for each case; a reused one
        // would still show the clause of the case before.
        if (facade.GetErrorList().empty())
            return dump;
        // Kind and clause come from the front record alone. They are read before the lists are
        // cleared below, because the record they are taken from lives in the facade's list.
        kind = facade.GetErrorList().front().kind;
        clause = SchemaU8(facade.GetErrorList().front().clause);
        QoXMLAppOutputMsgLineVector lines;
        CollectValidatorMessageLines(&facade, lines, CollectErrorLines);
        // One location list serves the dump of the whole report. It comes from Create and not from
        // an automatic object, so it has to be given back through Destroy once the last line is
        // dumped.
        QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
        // A handle in the collected vector may be null, and dereferencing it for the dump would be
        // invalid, so such entries are passed over. The lines are top-level ones and start at
        // depth 0; their texts are appended to the same string in the order they were collected,
        // which is the order HoldsInOrder later checks.
        for (const QoXMLAppOutputMsgLineHandle& line : lines)
            if (line)
                QoXIncludeDumpLine(*line, list, 0, dump);
        QoXMLDataLocationList::Destroy(list);
        // The facade and the validator outlive this call. Without emptying them, the front of the
        // error list in the next case could still be this case's record, and its dump would begin
        // with this case's lines.
        facade.ClearExceptions();
        facade.GetPendingRecords().clear();
        validator->Reset();
        return dump;
    }
};

// One row of the table: a schema body that breaks a rule and what its report must show. The rows
// are written as plain aggregates, so the order of the members is the order of the values in the
// table; moving a member means moving the values in each row. Kind and clause are compared
// exactly, while the texts need only occur in the dump.
struct Case
{
    const char* what;
    int32_t kind;
    const char* clause;
    const char* schema;
    // An empty text means that the schema is only loaded and no document is validated.
    const char* instance;
    // Texts the dump holds, in this order; the first is the report's first line.
    std::vector<std::string> lines;
};

// Whether the texts occur in the dump in order, the first one as its first line.
::testing::AssertionResult HoldsInOrder(const std::string& dump, const std::vector<std::string>& texts)
{
    // Position in the dump from which the next text is searched; it only moves forward, which is
    // what turns a plain search into a check of the order.
    size_t at = 0;
    for (size_t k = 0; k < texts.size(); ++k)
    {
        const size_t found = dump.find(texts[k], at);
        // For the first text being present is not enough, it has to stand at offset 0. It is
        // matched as a prefix, so a row may give just the start of a long line: "validation error
        // 12516: String 'x' is invalid" passes whatever follows on that line. An empty list of
        // texts passes with any dump.
        if (found == std::string::npos || (k == 0 && found != 0))
            return ::testing::AssertionFailure() << "missing or out of place: " << texts[k] << "\n" << dump;
        // Searching goes on behind the match, so a text listed twice must occur twice. The row for
        // 't:none' uses this: it asks for "/xs:element[0]/@type=" once after the subject and again
        // after "%1 't:none' -> ", and a dump with the path only below the subject fails on the
        // second one.
        at = found + texts[k].size();
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// Each row goes through Report and is checked in three ways: the kind, the clause and the texts.
// The bodies hold only the components, since LoadSchema supplies the surrounding schema element,
// whose target namespace the bodies reach through the prefix t.
TEST_F(SchemaComponentMessages, EachKindExplainsItsRecord)
{
    // Kind and clause do not always tell two messages apart, which is why the texts are needed
    // too. Both wildcard rows report clause 5.4: with base 'urn:a' and derived '##any' the
    // namespaces are no subset, giving 12619; with '##any' on both sides the subset holds and
    // 'lax' against 'strict' gives 12620. In the keyref rows the clause does differ: 1 for a
    // missing key, 2 for one field against two. A clause is compared as text, so forms such as
    // "1.final" and the empty clause count as they stand.
    const Case cases[] = {
        {"a use's fixed value against its declaration's",
         k_Schema_au_props_correct,
         "2",
         "<xs:attribute name='a' type='xs:string' fixed='123'/>"
         "<xs:complexType name='c'><xs:attribute ref='t:a' fixed='abc'/></xs:complexType>",
         "",
         {"validation error 12436: The value constraint 'fixed':'abc' must match the value constraint "
          "'fixed':'123' of attribute declaration 't:a'.",
          "  cites: au-props-correct.2"}},
        {"a field that is no restricted XPath",
         k_Schema_c_fields_xpaths,
         "2.1",
         "<xs:element name='e'><xs:complexType/><xs:unique name='u'><xs:selector xpath='.'/>"
         "<xs:field xpath='/'/></xs:unique></xs:element>",
         "",
         {"validation error 12437: The xpath attribute value '/' is not a valid restricted XPath expression.",
          "/xs:unique[0]/xs:field[0]"}},
        {"an empty selector shows the empty attribute it leads to",
         k_Schema_c_selector_xpath,
         "2.1",
         "<xs:element name='e'><xs:complexType/><xs:unique name='u'><xs:selector xpath=''/>"
         "<xs:field xpath='@a'/></xs:unique></xs:element>",
         "",
         {"validation error 12440: The xpath attribute value '' is not a valid restricted XPath expression.",
          "%1 '' -> ", "/xs:selector[0]/@xpath="}},
        {"a facet value that its datatype refuses leads to the facet's value attribute",
         k_Schema_cvc_datatype_valid,
         "",
         "<xs:simpleType name='s'><xs:restriction base='xs:string'><xs:length value='x'/></xs:restriction>"
         "</xs:simpleType>",
         "",
         {"validation error 12516: String 'x' is invalid", "  subject: ",
          "/xs:simpleType[0]/xs:restriction[0]/xs:length[0]/@value="}},
        {"a type name that resolves to nothing leads to the attribute that writes it",
         k_Schema_src_resolve,
         "4.2",
         "<xs:element name='e' type='t:none'/>",
         "",
         {"validation error 19809: 't:none' must refer to an existing simple or complex type.", "  subject: ",
          "/xs:element[0]/@type=", "%1 't:none' -> ", "/xs:element[0]/@type="}},
        {"a keyref that refers to nothing",
         k_Schema_c_props_correct,
         "1",
         "<xs:element name='e'><xs:complexType/><xs:keyref name='r' refer='t:none'><xs:selector xpath='.'/>"
         "<xs:field xpath='@a'/></xs:keyref></xs:element>",
         "",
         {"validation error 12438: Attribute refer='t:none' does not refer to a key or unique constraint.",
          "/xs:keyref[0]/@refer="}},
        {"a keyref with fewer fields than its key",
         k_Schema_c_props_correct,
         "2",
         "<xs:element name='e'><xs:complexType><xs:attribute name='a'/><xs:attribute name='b'/>"
         "</xs:complexType><xs:key name='k'><xs:selector xpath='.'/><xs:field xpath='@a'/>"
         "<xs:field xpath='@b'/></xs:key><xs:keyref name='r' refer='t:k'><xs:selector xpath='.'/>"
         "<xs:field xpath='@a'/></xs:keyref></xs:element>",
         "",
         {"validation error 12439: The cardinality of the fields in keyref 't:r' must be equal to the "
          "cardinality of the identity constraint definition 't:k'. The cardinality must be '2'."}},
        {"an extension of a final base",
         k_Schema_cos_ct_extends,
         "1.1",
         "<xs:complexType name='b' final='extension'><xs:annotation><xs:documentation>base"
         "</xs:documentation></xs:annotation></xs:complexType>"
         "<xs:complexType name='d'><xs:complexContent><xs:extension base='t:b'/></xs:complexContent>"
         "</xs:complexType>",
         "",
         {"validation error 19807: Type 't:d' is not a valid extension of type 't:b'.",
          "validation error 19366: Annotations of base type 't:b'",
          "validation error 12447: Attribute 'final' does not allow derivation by extension.",
          "/xs:complexType[0]/@final"}},
        {"a restriction of a final base",
         k_Schema_derivation_ok_restriction,
         "1.final",
         "<xs:complexType name='b' final='restriction'/>"
         "<xs:complexType name='d'><xs:annotation><xs:documentation>derived</xs:documentation>"
         "</xs:annotation><xs:complexContent><xs:restriction base='t:b'/></xs:complexContent>"
         "</xs:complexType>",
         "",
         {"validation error 19808: Type 't:d' is not a valid restriction of type 't:b'.",
          "validation error 19367: Annotations of derived type 't:d'",
          "validation error 12557: Attribute 'final' does not allow derivation by restriction."}},
        {"a simple type restricting a complex type",
         k_Schema_cos_st_restricts,
         "1.1",
         "<xs:complexType name='c'/><xs:simpleType name='s'><xs:restriction base='t:c'/></xs:simpleType>",
         "",
         {"validation error 19808: Type 't:s' is not a valid restriction of type 't:c'.",
          "validation error 12472: The base type definition 't:c' must be an atomic simple type definition"}},
        {"a union of a member that forbids it",
         k_Schema_cos_st_restricts,
         "3.3.1.1",
         "<xs:simpleType name='m' final='union'><xs:restriction base='xs:int'/></xs:simpleType>"
         "<xs:simpleType name='u'><xs:union memberTypes='t:m xs:string'/></xs:simpleType>",
         "",
         {"validation error 19808: Type 't:u' is not a valid restriction of type 'anySimpleType'.",
          "validation error 12486: Attribute 'final' does not allow derivation by union.",
          "/xs:simpleType[0]/@final"}},
        {"an enumeration its base refuses",
         k_Schema_enumeration_valid_restriction,
         "",
         "<xs:simpleType name='s'><xs:restriction base='xs:int'><xs:enumeration value='x'/>"
         "</xs:restriction></xs:simpleType>",
         "",
         {"validation error 12576: Enumerated value 'x' is not valid with respect to simple type definition "
          "'xs:int'.",
          "  cites: enumeration-valid-restriction"}},
        {"a notation enumeration that names no notation",
         k_Schema_enumeration_valid_restriction,
         "",
         "<xs:notation name='n1' public='p1'/><xs:notation name='n2' public='p2'/>"
         "<xs:simpleType name='s'><xs:restriction base='xs:NOTATION'><xs:enumeration value='t:zz'/>"
         "</xs:restriction></xs:simpleType>",
         "",
         {"validation error 12576: Enumerated value 't:zz' is not valid with respect to simple type "
          "definition 'xs:NOTATION'.",
          "validation error 19361: it does not match the qualified name of a notation declaration in the "
          "same "
          "schema"}},
        {"a wildcard that is no subset of its base's",
         k_Schema_derivation_ok_restriction,
         "5.4",
         "<xs:complexType name='b'><xs:sequence><xs:any namespace='urn:a'/></xs:sequence></xs:complexType>"
         "<xs:complexType name='d'><xs:complexContent><xs:restriction base='t:b'><xs:sequence>"
         "<xs:any namespace='##any'/></xs:sequence></xs:restriction></xs:complexContent></xs:complexType>",
         "",
         {"validation error 19808: Type 't:d' is not a valid restriction of type 't:b'.",
          "validation error 12619: Wildcard '{##any}' must be a subset of wildcard '{urn:a}'."}},
        {"a wildcard that processes less strictly than its base's",
         k_Schema_derivation_ok_restriction,
         "5.4",
         "<xs:complexType name='b'><xs:sequence><xs:any/></xs:sequence></xs:complexType>"
         "<xs:complexType name='d'><xs:complexContent><xs:restriction base='t:b'><xs:sequence>"
         "<xs:any processContents='lax'/></xs:sequence></xs:restriction></xs:complexContent>"
         "</xs:complexType>",
         "",
         {"validation error 19808: Type 't:d' is not a valid restriction of type 't:b'.",
          "validation error 12620: Wildcard '{##any}' has a 'processContents' value of 'lax' which is weaker "
          "than 'strict' of wildcard '{##any}'."}},
        {"an element content where a default needs simple content",
         k_Schema_cos_valid_default,
         "2.1",
         "<xs:element name='e' default='x'><xs:complexType><xs:sequence><xs:element name='c'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         "",
         {"validation error 19823: Value 'e' is not a valid default value for element 't:e'.",
          "validation error 12494: The content type '<xs:sequence>' of complex type definition"}},
    };
    for (const Case& c : cases)
    {
        // Both are declared inside the loop because Report does not write the clause when nothing
        // was recorded. A schema that unexpectedly loads then shows up as kind 0 with an empty
        // clause.
        int32_t kind = 0;
        std::string clause;
        const std::string dump = Report(c.schema, c.instance, kind, clause);
        // The checks in this loop are non-fatal, so a row that fails does not keep the later rows
        // from running. The description and the dump are added to the output because the line of
        // the check is the same for the whole table.
        EXPECT_EQ(kind, c.kind) << c.what << "\n" << dump;
        EXPECT_EQ(clause, c.clause) << c.what;
        EXPECT_TRUE(HoldsInOrder(dump, c.lines)) << c.what;
    }
}

// The cause line below an enumeration of a NOTATION type lists the notations of the schema, and the
// lines below the enumeration's line point at the facet; an enumeration of another base type has no
// cause line.
TEST_F(SchemaComponentMessages, NotationEnumerationListsTheNotations)
{
    // This test does not use Report, since it needs the message line objects and their stored
    // arguments, which the dumped text no longer has. The first round is the NOTATION type, the
    // second the xs:int type as the counterpart.
    for (const bool notation : {true, false})
    {
        QoXMLValidatorException failure;
        const std::string body =
            notation ? "<xs:notation name='n1' public='p1'/><xs:notation name='n2' public='p2'/>"
                       "<xs:simpleType name='s'><xs:restriction base='xs:NOTATION'>"
                       "<xs:enumeration value='t:zz'/></xs:restriction></xs:simpleType>"
                     : "<xs:notation name='n1' public='p1'/><xs:simpleType name='s'>"
                       "<xs:restriction base='xs:int'><xs:enumeration value='x'/></xs:restriction>"
                       "</xs:simpleType>";
        // Fatal checks are used from here on because the later steps build on them: the message
        // line is created from failure, which describes an error only if loading the schema
        // failed.
        ASSERT_TRUE(LoadSchema(body, &failure).IsNull());
        ASSERT_EQ(failure.kind, k_Schema_enumeration_valid_restriction);
        QoXMLValidatorAnalysisContext top;
        // The handle has to stay in scope until the end of the round. The casts below work on raw
        // pointers taken out of it and out of its child lines, and those pointers do not keep the
        // lines alive.
        const QoXMLAppOutputMsgLineHandle line = failure.CreateMessageLine(top);
        ASSERT_NE(
            dynamic_cast<QoXMLValidatorErrorMsgSchema_enumeration_valid_restriction*>(line.GetPointer()),
            nullptr);
        // Calling front on an empty list is undefined, so this comes first. It holds for both
        // rounds: the xs:int enumeration has a child line as well, just one of another type.
        ASSERT_FALSE(line->GetChildLines().empty());
        // The cast gives null when the first child is of another type, so one expression serves
        // both rounds: null is the expected result for xs:int and a failure for NOTATION.
        auto* cause =
            dynamic_cast<QoXMLValidatorErrorMsgSchema_enumeration_valid_restriction_notation_cause*>(
                line->GetChildLines().front().GetPointer());
        if (!notation)
        {
            EXPECT_EQ(cause, nullptr);
            continue;
        }
        ASSERT_NE(cause, nullptr);
        // The argument is a set of notation declarations, not a finished text, so the names have
        // to be taken out of its members one by one. The reference points into the cause line,
        // which line holds on to.
        const QoSymbol& listed = cause->GetStoredArgument(1);
        ASSERT_FALSE(listed.IsNull());
        // Collected into an ordered set so that the comparison does not depend on the order in
        // which the symbol's members are visited. A name that came twice would count once. The
        // expected names are n1 and n2 without a prefix, although the enumeration writes its value
        // as 't:zz'.
        std::set<std::string> names;
        for (QoSymbol::Iterator it(listed.NewIteratorImpl()); it.IsValid(); it.Next())
        {
            QoSymbol name;
            it.GetCurrent().GetNameText(name);
            names.insert(SchemaU8(name.c_str()));
        }
        EXPECT_EQ(names, (std::set<std::string>{"n1", "n2"}));
    }
}

// Components without a name show what they stand for: a wildcard its namespaces (its full form how it
// processes), a model group its compositor, a particle without markup of its own its range and term.
TEST_F(SchemaComponentMessages, NamelessComponentsShowWhatTheyStandFor)
{
    // The components are built by hand here, without loading a schema, so forms can be tested that
    // no markup writes, such as a wildcard of kind 0. The sets start out empty and receive their
    // namespaces one at a time.
    QoSymbol list = QoSymbol::MakeSet(QoSymbol());
    list.SetInsert(QoSymbol(u"urn:a"), true);
    QoSymbol excluded = QoSymbol::MakeSet(QoSymbol());
    excluded.SetInsert(QoSymbol(u"urn:x"), true);
    // A set without members is not the same as the null symbol used for the kinds that need no
    // namespaces. With WILDCARD_NOT it stands for excluding the absent namespace and shows as
    // "{any except ##local}".
    const QoSymbol empty = QoSymbol::MakeSet(QoSymbol());
    struct WildcardCase
    {
        uint32_t kind;
        QoSymbol namespaces;
        uint32_t processContents;
        const char* shortText;
        const char* fullText;
    };
    // The short text depends on the kind and the namespaces, the full text adds how the wildcard
    // processes. The last row has a kind that is none of the named ones: its namespaces cannot be
    // shown, but its processContents still can.
    const WildcardCase wildcards[] = {
        {WILDCARD_ANY, QoSymbol(), PROCESS_STRICT, "{##any}", "processContents='strict'"},
        {WILDCARD_NOT, excluded, PROCESS_LAX, "{any except urn:x}", "processContents='lax'"},
        // A schema without target namespace excludes the absent namespace.
        {WILDCARD_NOT, empty, PROCESS_SKIP, "{any except ##local}", "processContents='skip'"},
        {WILDCARD_SET, list, PROCESS_STRICT, "{urn:a}", "processContents='strict'"},
        {0, QoSymbol(), PROCESS_STRICT, "{inexpressible}", "processContents='strict'"},
    };
    for (const WildcardCase& c : wildcards)
    {
        const QoSymbol w =
            QoXMLVal_WildcardImpl::Create(c.processContents, c.kind, c.namespaces, QoSymbol(), validator);
        // The default information item says that there is no element to take markup from, so the
        // text has to come from the component's own values. The same symbol is asked for both
        // forms.
        EXPECT_EQ(
            SchemaU8(GetArgumentText(w, QoArgumentTextForm::Short, QoInfoset_InformationItem()).c_str()),
            c.shortText);
        EXPECT_EQ(SchemaU8(GetArgumentText(w, QoArgumentTextForm::Full, QoInfoset_InformationItem()).c_str()),
                  c.fullText);
    }
    // The compositor alone gives "<choice>". A group that was read from a schema shows the name as
    // written there, prefix included, as in the '<xs:sequence>' of message 12494 in the first
    // test.
    const QoSymbol choice = QoXMLVal_ModelGroupImpl::Create(CompositorChoice, validator);
    EXPECT_EQ(
        SchemaU8(GetArgumentText(choice, QoArgumentTextForm::Short, QoInfoset_InformationItem()).c_str()),
        "<choice>");
    // A particle made for a check has no schema element: its markup carries no prefix; its range shows
    // where it is not 1.
    const QoSymbol any =
        QoXMLVal_WildcardImpl::Create(PROCESS_STRICT, WILDCARD_NOT, excluded, QoSymbol(), validator);
    struct ParticleCase
    {
        QoSymbol term;
        uint32_t minOccurs;
        uint32_t maxOccurs;
        const char* shortText;
    };
    // With a range of 1 to 1 the text is that of the bare term, "<choice>". The range 0 to
    // OCCURS_UNBOUNDED adds both attributes and writes the upper bound as the word "unbounded" and
    // not as a number. A term that is neither a group nor a wildcard has no markup to carry
    // attributes, so the range goes into a sentence.
    const ParticleCase particles[] = {
        {choice, 1, 1, "<choice>"},
        {choice, 0, OCCURS_UNBOUNDED, "<choice minOccurs=\"0\" maxOccurs=\"unbounded\">"},
        {any, 2, 5, "<any namespace=\"##other\" minOccurs=\"2\" maxOccurs=\"5\">"},
        // A term of no known kind: the range and the term's own text.
        {QoSymbol(u"x"), 0, 3, "particle (minOccurs=0, maxOccurs=3) with term x"},
    };
    for (const ParticleCase& c : particles)
    {
        const QoSymbol p = QoXMLVal_ParticleImpl::Create(c.term, c.minOccurs, c.maxOccurs);
        EXPECT_EQ(
            SchemaU8(GetArgumentText(p, QoArgumentTextForm::Short, QoInfoset_InformationItem()).c_str()),
            c.shortText);
    }
}

// A record that names what it is about by a text (the namespace or location of an import, include
// or redefine, the kind of an attribute's value constraint) or by a reference that the definition
// writes differently from the base type still gives its first line a subject: the node of a loaded
// schema document that writes the text. "$S" stands for the schema's own file.
TEST_F(SchemaComponentMessages, FirstLineSubjectIsTheNodeThatWritesTheText)
{
    // The files stand beside the generated schemas, so the relative schemaLocation values in the
    // table find them. They are written once, ahead of the loop, and closed at the end of each
    // statement. Here the root is no xs:schema, which the include row (clause 1.2) and the
    // redefine row (clause 2) depend on.
    std::ofstream(folder / "plain.xml", std::ios::binary) << "<a/>";
    // Its namespace urn:c differs from the 'urn:b' that the import row asks for, which gives
    // clause 3.1. The next file has no namespace at all and leads to clause 3.1.empty for the same
    // import.
    std::ofstream(folder / "other-ns.xsd", std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:c'/>";
    std::ofstream(folder / "no-ns.xsd", std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>";
    // An include needs the including schema's namespace, so urn:x against urn:t breaks clause 2.1.
    // The row expects a subject inside this file instead of the including one, because the
    // namespace is written here.
    std::ofstream(folder / "included.xsd", std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'\n targetNamespace='urn:x'/>";
    // One row: the expected record and the node its first line must point at. The last member has
    // a default, so a row that stops after the subject leaves it null and its first line's text is
    // not compared.
    struct SubjectCase
    {
        const char* what;
        int32_t kind;
        const char* clause;
        const char* schema;
        const char* subject;
        const char* line = nullptr; // the first line's text, where the case checks it
    };
    // The number in a path step starts at 0 and counts siblings of the same name, not all
    // siblings: the import that follows an annotation is still xs:import[0], and the second
    // xs:length is xs:length[1]. A step that ends in "=" is an attribute. Where an element is
    // prohibited or implicit, the row expects the nearest node that really writes something, so a
    // change in how subjects are searched shows up here first.
    const SubjectCase cases[] = {
        {"an ID declaration with a fixed value", k_Schema_a_props_correct, "3",
         "<xs:attribute name='a' type='xs:ID' fixed='x'/>", "$S/xs:schema[0]/xs:attribute[0]/@fixed="},
        {"a local ID declaration with a default", k_Schema_a_props_correct, "3",
         "<xs:complexType name='c'><xs:attribute name='b' type='xs:ID' default='y'/></xs:complexType>",
         "$S/xs:schema[0]/xs:complexType[0]/xs:attribute[0]/@default="},
        {"a use of an ID declaration with a fixed value", k_Schema_a_props_correct, "3",
         "<xs:attribute name='a' type='xs:ID'/>"
         "<xs:complexType name='c'><xs:attribute ref='t:a' fixed='x'/></xs:complexType>",
         "$S/xs:schema[0]/xs:complexType[0]/xs:attribute[0]/@fixed="},
        {"an import of the schema's own namespace", k_Schema_src_import, "1.1",
         "<xs:import namespace='urn:t'/>", "$S/xs:schema[0]/xs:import[0]/@namespace="},
        {"an import of a document of another namespace", k_Schema_src_import, "3.1",
         "<xs:import namespace='urn:b' schemaLocation='other-ns.xsd'/>",
         "$S/xs:schema[0]/xs:import[0]/@namespace="},
        {"an import of a document without namespace", k_Schema_src_import, "3.1.empty",
         "<xs:annotation/><xs:import namespace='urn:b' schemaLocation='no-ns.xsd'/>",
         "$S/xs:schema[0]/xs:import[0]/@namespace="},
        {"an include of a document that is no schema", k_Schema_src_include, "1.2",
         "<xs:include schemaLocation='plain.xml'/>", "$S/xs:schema[0]/xs:include[0]/@schemaLocation="},
        {"an include of a schema of another namespace: the namespace it writes", k_Schema_src_include,
         "2.1", "<xs:include schemaLocation='included.xsd'/>",
         "included.xsd/xs:schema[0]/@targetNamespace="},
        {"a redefine of a document that is no schema", k_Schema_src_redefine, "2",
         "<xs:redefine schemaLocation='plain.xml'/>", "$S/xs:schema[0]/xs:redefine[0]/@schemaLocation="},
        // The restriction of anyType is implicit: the content element is the last step written.
        {"a complex content without derivation", k_Schema_derivation_ok_restriction, "",
         "<xs:complexType name='d'><xs:complexContent></xs:complexContent></xs:complexType>",
         "$S/xs:schema[0]/xs:complexType[0]/xs:complexContent[0]"},
        // The derived type writes complex content where its base has simple content.
        {"a complex content restricting a simple content", k_Schema_derivation_ok_restriction, "5.3",
         "<xs:complexType name='b'><xs:simpleContent><xs:extension base='xs:string'/></xs:simpleContent>"
         "</xs:complexType><xs:complexType name='d'><xs:complexContent><xs:restriction base='t:b'>"
         "<xs:sequence/></xs:restriction></xs:complexContent></xs:complexType>",
         "$S/xs:schema[0]/xs:complexType[1]/xs:complexContent[0]/xs:restriction[0]/@base="},
        // A prohibited global declaration is checked through its use, whose element writes no value.
        {"a value the type refuses, on a prohibited declaration used by reference", k_Schema_a_props_correct,
         "2",
         "<xs:attribute name='a' type='xs:integer' use='prohibited' fixed='abc'/>"
         "<xs:complexType name='c'><xs:attribute ref='t:a'/></xs:complexType>",
         "$S/xs:schema[0]/xs:attribute[0]/@fixed=",
         "The value constraint 'abc' of attribute 't:a' is not valid according to its type definition "
         "'xs:integer'."},
        {"a declaration's default the type refuses", k_Schema_a_props_correct, "2",
         "<xs:attribute name='a' type='xs:integer' default='abc'/>", "$S/xs:schema[0]/xs:attribute[0]/@default="},
        {"a facet written twice", k_Schema_src_single_facet_value, "",
         "<xs:simpleType name='s'><xs:restriction base='xs:string'><xs:length value='1'/>"
         "<xs:length value='2'/></xs:restriction></xs:simpleType>",
         "$S/xs:schema[0]/xs:simpleType[0]/xs:restriction[0]/xs:length[1]",
         "In simple type 't:s', facet 'length' must occur at most once."},
        // Each list brings its own whiteSpace facet, which no element writes.
        {"an anonymous type with two lists", k_Schema_src_single_facet_value, "",
         "<xs:element name='e'><xs:simpleType><xs:list itemType='xs:string'/><xs:list itemType='xs:string'/>"
         "</xs:simpleType></xs:element>",
         "$S/xs:schema[0]/xs:element[0]/xs:simpleType[0]/xs:list[1]",
         "In simple type '{anonymous}', facet 'whiteSpace' must occur at most once."},
    };
    for (const SubjectCase& c : cases)
    {
        int32_t kind = 0;
        std::string clause;
        // The instance is empty so that the counter is not moved on and still belongs to this
        // row's schema when the expected subject is built.
        const std::string dump = Report(c.schema, "", kind, clause);
        EXPECT_EQ(kind, c.kind) << c.what << "\n" << dump;
        EXPECT_EQ(clause, c.clause) << c.what;
        std::string expected = "  subject: " + std::string(c.subject);
        // The schema's file name changes with each load, so the table can hold only the
        // placeholder. With the counter at 7, "$S/xs:schema[0]" becomes "s7.xsd/xs:schema[0]". The
        // row that points into included.xsd has no placeholder and stays as it is.
        if (const size_t at = expected.find("$S"); at != std::string::npos)
            expected.replace(at, 2, "s" + std::to_string(counter) + ".xsd");
        // The first subject in the dump is the one compared; subjects of later lines are ignored.
        // The text is cut at the end of its line and keeps its label, as the expected text does.
        // When no subject is found the result is empty, so the comparison fails with the dump in
        // its message, where cutting from a missing position would throw.
        const size_t at = dump.find("  subject: ");
        const std::string subject =
            at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
        EXPECT_EQ(subject, expected) << c.what << "\n" << dump;
        if (c.line != nullptr)
        {
            // The text is compared from behind the first ": ", which ends the "validation error"
            // label and its number. The row thus fixes the whole wording of the line, unlike the
            // prefix match in HoldsInOrder, but not the message number.
            const std::string first = dump.substr(0, dump.find('\n'));
            EXPECT_EQ(first.substr(first.find(": ") + 2), c.line) << c.what << "\n" << dump;
        }
    }
}
