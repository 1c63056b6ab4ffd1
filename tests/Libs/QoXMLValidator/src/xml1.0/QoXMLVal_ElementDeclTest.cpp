// Element declarations with validity checks: content specifications (EMPTY, ANY, mixed, element
// content through entities), attribute definitions adopted and checked, and the records that name
// each validity constraint.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/support/Utf8.h"

using ElementDeclV = QoXMLVal_XMLValidator_1_0;
// Validity is a separate bit on top of reading the DTD and the instance.
// WithoutValidityDeclarationsAreNotRead passes the other two alone and gets no record for content
// that breaks its declaration.
constexpr uint32_t kElementDeclValidity =
    ElementDeclV::FlagDTD | ElementDeclV::FlagInstance | ElementDeclV::FlagValidity;

// Holds one validator and the last parsed document, so a test can run a document and then go on to
// question the declarations that the run left behind.
class ElementDeclFixture : public ::testing::Test
{
protected:
    // The validator is given the address of the facade, so facade must stay declared ahead of
    // validator: members are built in declaration order and destroyed in reverse.
    ElementDeclFixture() : facade(nullptr, 52), validator(&facade, QoSymbol()) {}

    // Parses the text into the document member, resets the validator and runs it, turning a thrown
    // record into an outcome whose kind is 0 when nothing was raised. The tree stays in the member
    // after the return, because tests walk its nodes and compare them with those of the
    // declarations. Callers that want an invalid document merely to have its declarations read
    // ignore the result.
    QoDTDOutcome Validate(const std::u16string& text, uint32_t flags = kElementDeclValidity)
    {
        document = QoDTDParseDocument(text);
        validator.Reset();
        return QoDTDRun([&] { validator.ValidateNode(document.get(), flags); });
    }

    // Looks the element type up by name in the declaration spaces of the latest run. Tests that go
    // on to use the pointer for a type under test first assert that it is not null.
    QoXMLVal_elementdeclImpl* Declaration(const char16_t* name) const
    {
        return GetElementDecl(validator.GetDeclarationSpaces().SetFindPath(u"/elementdecl", name, nullptr));
    }

    QoXMLValidator facade;
    ElementDeclV validator;
    NodeHolder document;
};

// One document with the first record expected from it.
struct ElementDeclCase
{
    const char16_t* name;
    const char16_t* document;
    // 0 means that the document must pass without a record.
    int32_t kind;
    // An empty string demands an empty clause, while nullptr leaves the clause unchecked and
    // compares the kind alone.
    const char16_t* clause;
};

// Runs a table of small documents, each with a fresh reset, so no row depends on the declarations
// of another.
TEST_F(ElementDeclFixture, ContentAndAttributeConstraints)
{
    // Several rows differ in one detail that decides the result. For the model (a, b), the content
    // b a is refused at its first child and gives "element", while a alone ends too early and
    // gives "element_missing". In the model (a), literal white space and an entity holding only
    // spaces pass, but a space written as &#32; or inside a CDATA section does not.
    const ElementDeclCase cases[] = {
        {u"valid sequence",
         u"<!DOCTYPE r [<!ELEMENT r (a, b*)><!ELEMENT a EMPTY><!ELEMENT b "
         u"(#PCDATA)>]><r><a/><b>x</b><b/></r>",
         0, u""},
        {u"out of order",
         u"<!DOCTYPE r [<!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r><b/><a/></r>",
         k_XMLVC_ElementValid, u"element"},
        {u"missing child",
         u"<!DOCTYPE r [<!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r><a/></r>",
         k_XMLVC_ElementValid, u"element_missing"},
        {u"undeclared element", u"<!DOCTYPE r [<!ELEMENT r ANY>]><r><q/></r>", k_XMLVC_ElementValid,
         u"undeclared"},
        {u"text in element content", u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r>hi<a/></r>",
         k_XMLVC_ElementValid, u"element_text"},
        {u"white space in element content",
         u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r>\n  <a/>\n</r>", 0, u""},
        {u"white-space entity in element content",
         u"<!DOCTYPE r [<!ENTITY s \"  \"><!ELEMENT r (a)><!ELEMENT a EMPTY>]><r>&s;<a/>&s;</r>", 0, u""},
        {u"lt in element content", u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r>&lt;<a/></r>",
         k_XMLVC_ElementValid, u"element_text"},
        {u"character reference to a space",
         u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r>&#32;<a/></r>", k_XMLVC_ElementValid,
         u"element_text"},
        {u"elements from an entity",
         u"<!DOCTYPE r [<!ENTITY e \"<a/><b/>\"><!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b "
         u"EMPTY>]><r>&e;</r>",
         0, u""},
        {u"entity breaks the model",
         u"<!DOCTYPE r [<!ENTITY e \"<b/>\"><!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b "
         u"EMPTY>]><r>&e;</r>",
         k_XMLVC_ElementValid, u"element"},
        {u"CDATA in element content",
         u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r><![CDATA[ ]]><a/></r>", k_XMLVC_ElementValid,
         u"element_cdata"},
        {u"EMPTY with a comment", u"<!DOCTYPE r [<!ELEMENT r EMPTY>]><r><!-- c --></r>", k_XMLVC_ElementValid,
         u"empty_content"},
        {u"ANY with an undeclared child", u"<!DOCTYPE r [<!ELEMENT r ANY>]><r>t<u/></r>",
         k_XMLVC_ElementValid, u"undeclared"},
        {u"mixed allows its names",
         u"<!DOCTYPE r [<!ELEMENT r (#PCDATA|a)*><!ELEMENT a EMPTY>]><r>x<a/>y</r>", 0, u""},
        {u"mixed refuses others",
         u"<!DOCTYPE r [<!ELEMENT r (#PCDATA|a)*><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r>x<b/></r>",
         k_XMLVC_ElementValid, u"mixed"},
        {u"PCDATA only refuses elements",
         u"<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ELEMENT a EMPTY>]><r><a/></r>", k_XMLVC_ElementValid,
         u"mixed"},
        {u"mixed duplicates", u"<!DOCTYPE r [<!ELEMENT r (#PCDATA|a|a)*><!ELEMENT a EMPTY>]><r/>",
         k_XMLVC_NoDuplicateTypes, u""},
        {u"element declared twice", u"<!DOCTYPE r [<!ELEMENT r EMPTY><!ELEMENT r ANY>]><r/>",
         k_XMLVC_UniqueElementTypeDeclaration, u""},
        {u"early attribute list adopted",
         u"<!DOCTYPE r [<!ATTLIST r x CDATA #REQUIRED><!ELEMENT r EMPTY>]><r/>", k_XMLVC_RequiredAttribute,
         u""},
        {u"early attribute list satisfied",
         u"<!DOCTYPE r [<!ATTLIST r x CDATA #REQUIRED><!ELEMENT r EMPTY>]><r x='1'/>", 0, u""},
        {u"undeclared attribute", u"<!DOCTYPE r [<!ELEMENT r EMPTY>]><r y='1'/>", k_XMLVC_AttributeValueType,
         u""},
        {u"two IDs", u"<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a ID #IMPLIED b ID #IMPLIED>]><r/>",
         k_XMLVC_OneIDperElementType, u""},
        {u"two IDs before the element",
         u"<!DOCTYPE r [<!ATTLIST r a ID #IMPLIED b ID #IMPLIED><!ELEMENT r ANY>]><r/>",
         k_XMLVC_OneIDperElementType, u""},
        {u"two NOTATIONs",
         u"<!DOCTYPE r [<!NOTATION n SYSTEM 'n'><!ELEMENT r ANY><!ATTLIST r a NOTATION (n) #IMPLIED b "
         u"NOTATION (n) #IMPLIED>]><r/>",
         k_XMLVC_OneNotationPerElementType, u""},
        {u"NOTATION on EMPTY",
         u"<!DOCTYPE r [<!NOTATION n SYSTEM 'n'><!ELEMENT r EMPTY><!ATTLIST r a NOTATION (n) #IMPLIED>]><r/>",
         k_XMLVC_NoNotationOnEmptyElement, u""},
        {u"defaulted IDREF to nothing", u"<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a IDREF 'nope'>]><r/>",
         k_XMLVC_IDREF, u"undeclared_id"},
        {u"wrong fixed value", u"<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA #FIXED 'x'>]><r a='y'/>",
         k_XMLVC_FixedAttributeDefault, nullptr},
        {u"value outside the enumeration",
         u"<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a (p|q) #IMPLIED>]><r a='z'/>", k_XMLVC_Enumeration,
         nullptr},
        {u"duplicate ID",
         u"<!DOCTYPE r [<!ELEMENT r (e*)><!ELEMENT e EMPTY><!ATTLIST e i ID #IMPLIED>]><r><e i='a'/><e "
         u"i='a'/></r>",
         k_XMLVC_ID, nullptr},
        {u"non-deterministic model accepted",
         u"<!DOCTYPE r [<!ELEMENT r ((a, b) | (a, c))><!ELEMENT a EMPTY><!ELEMENT b EMPTY><!ELEMENT c "
         u"EMPTY>]><r><a/><c/></r>",
         0, u""},
        {u"declaration from a parameter entity",
         u"<!DOCTYPE r [<!ENTITY % d \"<!ELEMENT r (a, b)>\">%d;<!ELEMENT a EMPTY><!ELEMENT b "
         u"EMPTY>]><r><a/></r>",
         k_XMLVC_ElementValid, u"element_missing"},
    };
    for (const ElementDeclCase& c : cases)
    {
        const QoDTDOutcome outcome = Validate(c.document);
        const std::string name = QoString(c.name).ToUTF8String();
        // An expectation, not an assertion, so that a failing row still lets the rest run. The
        // message carries the clause actually raised, which tells apart the many rows that share
        // k_XMLVC_ElementValid.
        EXPECT_EQ(outcome.kind, c.kind) << name << ": " << QoString(outcome.clause.c_str()).ToUTF8String();
        if (c.clause != nullptr)
        {
            EXPECT_EQ(outcome.clause, c.clause) << name;
        }
    }
}

// The content q and text breaks the model (a), and neither a nor q is declared, yet the run must
// stay silent because the validity flag is absent.
TEST_F(ElementDeclFixture, WithoutValidityDeclarationsAreNotRead)
{
    const QoDTDOutcome outcome = Validate(u"<!DOCTYPE r [<!ELEMENT r (a)>]><r><q/>text</r>",
                                          ElementDeclV::FlagDTD | ElementDeclV::FlagInstance);
    EXPECT_EQ(outcome.kind, 0);
}

// One validator that reads documents in turn without a reset between them: each DOCTYPE makes its
// declarations afresh, and an element type or attribute list of an earlier one is not found in a later
// one (the sets of element types and of waiting attribute lists are kept at hand per declarations).
TEST_F(ElementDeclFixture, EachDoctypeFindsOnlyItsOwnDeclarations)
{
    // Does the work of Validate without its Reset. Calling Validate here would clear the validator
    // between documents and the test would no longer show that a DOCTYPE itself starts afresh.
    const auto run = [&](const std::u16string& text)
    {
        document = QoDTDParseDocument(text);
        return QoDTDRun([&] { validator.ValidateNode(document.get(), kElementDeclValidity); });
    };
    // The attribute list of b stands before the declaration of b, so it has to wait for its
    // element type. This fills both sets that a later document must not find.
    const std::u16string first =
        u"<!DOCTYPE r [<!ATTLIST b k CDATA #REQUIRED><!ELEMENT r ANY><!ELEMENT b EMPTY>]><r><b k='1'/></r>";
    EXPECT_EQ(run(first).kind, 0);
    // Here b has no declaration. If the one from the first document were still found, b with k='1'
    // would satisfy it and no record would appear.
    const QoDTDOutcome undeclared = run(u"<!DOCTYPE r [<!ELEMENT r ANY>]><r><b k='1'/></r>");
    EXPECT_EQ(undeclared.kind, k_XMLVC_ElementValid);
    EXPECT_EQ(undeclared.clause, u"undeclared");
    // Now b is declared but has no attribute list. A waiting list left from the first document
    // would be adopted and would demand the absent k, giving k_XMLVC_RequiredAttribute in place of
    // 0.
    const QoDTDOutcome required = run(u"<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT b EMPTY>]><r><b/></r>");
    EXPECT_EQ(required.kind, 0);
    // The first document must pass again after others have run, so its declarations are made anew
    // and do not clash with their earlier selves as duplicates.
    EXPECT_EQ(run(first).kind, 0);
    // This list declares j and the instance supplies k. The expected kind is that of an undeclared
    // attribute; had k survived from the first document, the missing j would be the fault to
    // report instead.
    const QoDTDOutcome missing = run(u"<!DOCTYPE r [<!ATTLIST b j CDATA #REQUIRED><!ELEMENT r ANY>"
                                     u"<!ELEMENT b EMPTY>]><r><b k='1'/></r>");
    EXPECT_EQ(missing.kind, k_XMLVC_AttributeValueType);
}

// The instance holds just an empty r, which mixed content permits, so a, b and c are examined
// purely as declarations that no instance element has used.
TEST_F(ElementDeclFixture, DeclarationKeepsContentTypeAndNames)
{
    ASSERT_EQ(Validate(u"<!DOCTYPE r [<!ELEMENT r (#PCDATA|b|a)*><!ELEMENT a (b, c?)><!ELEMENT b EMPTY>"
                       u"<!ELEMENT c ANY>]><r/>")
                  .kind,
              0);
    auto declaration = [&](const char16_t* name)
    { return GetElementDecl(validator.GetDeclarationSpaces().SetFindPath(u"/elementdecl", name, nullptr)); };
    ASSERT_NE(declaration(u"r"), nullptr);
    EXPECT_EQ(declaration(u"r")->GetContentType(), QoXMLVal_contentspec::ContentMixed);
    EXPECT_EQ(declaration(u"a")->GetContentType(), QoXMLVal_contentspec::ContentChildren);
    EXPECT_EQ(declaration(u"b")->GetContentType(), QoXMLVal_contentspec::ContentEMPTY);
    EXPECT_EQ(declaration(u"c")->GetContentType(), QoXMLVal_contentspec::ContentANY);
    std::vector<std::u16string> names;
    declaration(u"r")->GetElementNames(names);
    // Names come in the order written in the model, b before a, not sorted, and #PCDATA is not
    // among them.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"b", u"a"}));
    // Emptied so that the next comparison sees the names of a alone.
    names.clear();
    declaration(u"a")->GetElementNames(names);
    // The occurrence mark of c? is no part of the name.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"b", u"c"}));
}

// Compares three questions asked of one content model: whether a range of children fits so far,
// how many children match, and whether the content is complete.
TEST_F(ElementDeclFixture, EditorQueriesOverChildRanges)
{
    // The instance is invalid on purpose: the queries judge its parts.
    Validate(u"<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT s (a, b, c)><!ELEMENT m (#PCDATA|a)*><!ELEMENT a EMPTY>"
             u"<!ELEMENT b EMPTY><!ELEMENT c EMPTY>]><r><s><a/><b/></s><m>x<a/><b/></m><q/></r>");
    auto declaration = [&](const char16_t* name)
    { return GetElementDecl(validator.GetDeclarationSpaces().SetFindPath(u"/elementdecl", name, nullptr)); };
    QoXMLData* r = document->GetFirstChildElement();
    ASSERT_NE(r, nullptr);
    // The document has no white space between its tags, so the first two child entries of r are s
    // and m themselves. Adding line breaks to the text would put text nodes here.
    QoXMLData* s = r->BeginChildren()->node;
    QoXMLData* m = r->BeginChildren()->next->node;
    // Starts at a value no count can have, so a query that fails to set it is noticed.
    int32_t count = -1;

    // A prefix of the sequence fits although the content is not complete.
    QoXMLVal_contentspec* sequence = declaration(u"s")->GetContentSpec();
    EXPECT_TRUE(sequence->CheckChildRange(s->BeginChildren(), nullptr, &validator));
    EXPECT_TRUE(sequence->CountMatchingChildren(s, &validator, count));
    EXPECT_EQ(count, 2);
    // The same a b that passed as a prefix fails as whole content, since c is still owed.
    EXPECT_EQ(QoDTDRun([&] { sequence->ValidateContent(s, &validator, nullptr, 1); }).clause,
              u"element_missing");

    QoXMLVal_contentspec* mixed = declaration(u"m")->GetContentSpec();
    // The children are the text x, then a, then b, and b is not named in the model.
    EXPECT_FALSE(mixed->CheckChildRange(m->BeginChildren(), nullptr, &validator));
    EXPECT_FALSE(mixed->CountMatchingChildren(m, &validator, count));
    // Text is passed over in the count: x adds nothing, a makes it 1 and the refused b ends it.
    EXPECT_EQ(count, 1);

    // ANY passes its own content check but not the range check of an undeclared child.
    QoXMLVal_contentspec* any = declaration(u"r")->GetContentSpec();
    EXPECT_EQ(QoDTDRun([&] { any->ValidateContent(r, &validator, nullptr, 1); }).kind, 0);
    EXPECT_FALSE(any->CheckChildRange(r->BeginChildren(), nullptr, &validator));
    EXPECT_FALSE(any->CountMatchingChildren(r, &validator, count));
    // s and m are declared and count; the undeclared q stops the count at 2.
    EXPECT_EQ(count, 2);
}

// An element type that the run did not meet has its automaton made at its first use, from the model
// read with the declaration: the internal subset may have been edited since, its nodes freed.
TEST_F(ElementDeclFixture, ContentOfATypeUsedAfterItsDeclarationWasEdited)
{
    // Erases the children of the node that pass the test.
    const auto erase = [](QoXMLData* node, auto test)
    {
        // The loop goes on from the position that EraseChild returns and reads pos->next only for
        // a child that was kept.
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos);)
            pos = test(pos->node) ? node->EraseChild(pos) : pos->next;
    };
    const auto isS = [](QoXMLData* node)
    { return node->GetKind() == QoXMLDataKind::DefElement && QoString(node->GetName()) == u"s"; };
    // The two edits take away different nodes: the whole declaration of s, or just the nodes below
    // it that spell out the model while the declaration stays.
    const struct
    {
        const char* edit;
        bool declarationGone;
    } cases[] = {{"the declaration erased", true}, {"the model's members erased", false}};
    // The elements to judge live in a document of their own, so neither the edits nor the parse in
    // each round touches them. Good holds a, c, b, which fits (a, (b | c)*); bad starts with b
    // where a is required.
    const NodeHolder instances = QoDTDParseDocument(u"<r><s><a/><c/><b/></s><s><b/></s></r>");
    QoXMLData* good = instances->GetFirstChildElement()->BeginChildren()->node;
    QoXMLData* bad = instances->GetFirstChildElement()->BeginChildren()->next->node;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.edit);
        // The instance is an empty r, so the run never meets an s and the content queries below
        // are the first use of its model.
        ASSERT_EQ(Validate(u"<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT s (a, (b | c)*)><!ELEMENT a EMPTY>"
                           u"<!ELEMENT b EMPTY><!ELEMENT c EMPTY>]><r/>")
                      .kind,
                  0);
        QoXMLData* doctype = QoDTDFindNode(document.get(), QoXMLDataKind::Doctype);
        ASSERT_NE(doctype, nullptr);
        if (c.declarationGone)
            erase(doctype, isS);
        else
            erase(QoDTDFindNode(doctype, QoXMLDataKind::DefElement, u"s"), [](QoXMLData*) { return true; });
        // Proves that the edit took effect: either no declaration of s is left or it has no
        // children. Without this check the rest would also pass on an untouched subset.
        const QoXMLData* left = QoDTDFindNode(document.get(), QoXMLDataKind::DefElement, u"s");
        ASSERT_EQ(left == nullptr || !left->HasChildren(), true);

        QoXMLVal_contentspec* content = Declaration(u"s")->GetContentSpec();
        ASSERT_NE(content, nullptr);
        std::vector<std::u16string> names;
        content->GetElementNames(names);
        // Members of the nested choice are listed along with a, in model order, although the nodes
        // that held them are gone.
        EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"b", u"c"}));
        EXPECT_TRUE(content->CheckChildRange(good->BeginChildren(), nullptr, &validator));
        EXPECT_FALSE(content->CheckChildRange(bad->BeginChildren(), nullptr, &validator));
        EXPECT_EQ(QoDTDRun([&] { content->ValidateContent(good, &validator, nullptr, 1); }).kind, 0);
        // The refusal is "element" and not "element_missing", because b is wrong at the first
        // place.
        EXPECT_EQ(QoDTDRun([&] { content->ValidateContent(bad, &validator, nullptr, 1); }).clause,
                  u"element");
    }
}

// A content specification with the answers expected from the particle of its declaration.
struct ContentParticleCase
{
    const char16_t* contentSpec;
    int32_t groupKind;
    int32_t minOccurs;
    // -1 stands for no upper limit, as for * and +.
    int32_t maxOccurs;
    bool emptiable;
    int32_t count;          // groups and declared names
    // Holds an entry for undeclared names too, so it can be longer than count: (a, q) lists two
    // entries and counts one.
    const char16_t* listed; // names and groups in list order, "()" for a group, "!" after an undeclared name
                            // (a name of a mixed content has no text then)
};

TEST_F(ElementDeclFixture, ContentParticlesOfDeclarations)
{
    // Only the direct members of the outer group count: (a?, (b | c*)) gives a and one group, so
    // 2. It is emptiable because a may be absent and the choice may take c* zero times. In (a?, b)
    // the required b prevents that, while (a | b?) needs just one emptiable branch. Mixed content
    // reports 1 and 1 even when written with a star.
    const ContentParticleCase cases[] = {
        {u"(a?, (b | c*))", QoContentModelSequence, 1, 1, true, 2, u"a ()"},
        {u"(a?, b)", QoContentModelSequence, 1, 1, false, 2, u"a b"},
        {u"(a | b)*", QoContentModelChoice, 0, -1, true, 2, u"a b"},
        {u"(a | b)+", QoContentModelChoice, 1, -1, false, 2, u"a b"},
        {u"(a | b?)", QoContentModelChoice, 1, 1, true, 2, u"a b"},
        {u"(a, q)", QoContentModelSequence, 1, 1, false, 1, u"a q!"},
        {u"(a, (b, c)?)", QoContentModelSequence, 1, 1, false, 2, u"a ()"},
        {u"((a?, b?), c?)", QoContentModelSequence, 1, 1, true, 2, u"() c"},
        {u"EMPTY", QoContentModelEmpty, 1, 1, true, 0, u""},
        {u"(#PCDATA)", QoContentModelMixed, 1, 1, true, 0, u""},
        {u"(#PCDATA | b | q)*", QoContentModelMixed, 1, 1, true, 1, u"b !"},
    };
    for (const ContentParticleCase& c : cases)
    {
        SCOPED_TRACE(Utf8(c.contentSpec));
        // The outcome is ignored because an empty r is invalid for some of these models, such as
        // (a?, b); the declarations are there to be read all the same.
        Validate(u"<!DOCTYPE r [<!ELEMENT r " + std::u16string(c.contentSpec) +
                 u"><!ELEMENT a EMPTY><!ELEMENT b EMPTY><!ELEMENT c EMPTY>]><r/>");
        const QoXMLVal_elementdeclImpl* r = Declaration(u"r");
        ASSERT_NE(r, nullptr);
        const QoXMLVal_contentparticle particle = r->GetParticle();
        EXPECT_EQ(particle.GetGroupKind(), c.groupKind);
        EXPECT_EQ(particle.GetMinOccurs(), c.minOccurs);
        EXPECT_EQ(particle.GetMaxOccurs(), c.maxOccurs);
        EXPECT_EQ(particle.IsEmptiable(), c.emptiable);
        std::vector<QoSymbol> list;
        EXPECT_EQ(particle.GetChildren(&list), c.count);
        std::u16string listed;
        for (const QoSymbol& child : list)
        {
            if (!listed.empty())
                listed += u' ';
            // The list mixes names and groups in one handle type. A name handle made from a group
            // has no implementation, which is how the two are told apart.
            const QoXMLVal_contentparticle_name name(child);
            if (name.GetImpl() == nullptr)
            {
                EXPECT_NE(QoXMLVal_contentparticle(child).GetImpl(), nullptr);
                listed += u"()";
                continue;
            }
            const QoXMLVal_elementdeclImpl* declaration = GetElementDecl(name.GetElementDecl());
            // The names of a mixed content have no node: a declared one is known by its declaration.
            QoSymbol declared;
            if (declaration != nullptr)
                declaration->GetName(declared);
            // An undeclared name shows its own text and a mark, as q!. In mixed content that text
            // is empty, so just the mark remains, as in the expected "b !".
            listed += declaration ? std::u16string(declared.c_str()) : name.GetNameText() + u"!";
            if (declaration != nullptr && !name.GetNameText().empty())
            {
                // For a declared name with text, the node of the particle is that of the element's
                // declaration, not a place inside the model of r.
                EXPECT_EQ(name.GetImpl()->GetXMLData(), declaration->GetXMLData());
            }
        }
        EXPECT_EQ(listed, c.listed);
        // Counting alone fills no list.
        EXPECT_EQ(particle.GetChildren(nullptr), c.count);
        // Asking for particles must leave the validator in its document mode, so that the queries
        // do not disturb a later run.
        EXPECT_EQ(validator.GetMode(), ElementDeclV::ModeDocument);
    }
}

// Builds particles through Make from a content specification and the declaration spaces, then
// checks a nested group, an undeclared optional name, ANY and empty handles.
TEST_F(ElementDeclFixture, ContentParticlesOfGroupsNamesAndAny)
{
    Validate(u"<!DOCTYPE r [<!ELEMENT r (a, (b | c)+, d?)><!ELEMENT s ANY><!ELEMENT a EMPTY>"
             u"<!ELEMENT b EMPTY><!ELEMENT c EMPTY>]><r/>");
    const QoSymbol& spaces = validator.GetDeclarationSpaces();

    std::vector<QoSymbol> list;
    ASSERT_EQ(QoXMLVal_contentparticle::Make(Declaration(u"r")->GetContentSpec(), spaces, &validator)
                  .GetChildren(&list),
              2); // d is not declared
    // The undeclared d is left out of the returned count but still takes a place in the list. The
    // assertion guards the indexing up to list[2] below.
    ASSERT_EQ(list.size(), 3u);
    const QoXMLVal_contentparticle_name a(list[0]);
    EXPECT_EQ(a.GetNameText(), u"a");
    EXPECT_FALSE(a.IsOptional());
    EXPECT_EQ(a.GetMinOccurs(), 1);
    // The group (b | c)+ needs at least one member, and neither b nor c can be empty, so it is not
    // emptiable.
    const QoXMLVal_contentparticle group(list[1]);
    EXPECT_EQ(group.GetGroupKind(), QoContentModelChoice);
    EXPECT_EQ(group.GetMinOccurs(), 1);
    EXPECT_EQ(group.GetMaxOccurs(), -1);
    EXPECT_FALSE(group.IsEmptiable());
    std::vector<QoSymbol> members;
    EXPECT_EQ(group.GetChildren(&members), 2);
    const QoXMLVal_contentparticle_name d(list[2]);
    EXPECT_TRUE(d.IsOptional());
    EXPECT_EQ(d.GetMinOccurs(), 0);
    EXPECT_EQ(d.GetMaxOccurs(), 1);
    EXPECT_TRUE(d.GetElementDecl().IsNull());
    // With no declaration for d there is no node to point to.
    EXPECT_EQ(d.GetImpl()->GetXMLData(), nullptr);
    // Name particles are equal when they stand for one name of the model.
    EXPECT_TRUE(a.GetImpl()->Equals(list[0]));
    EXPECT_FALSE(a.GetImpl()->Equals(list[2]));
    EXPECT_FALSE(a.GetImpl()->Equals(list[1]));

    // ANY has no node and lists every declared element.
    const QoXMLVal_contentparticle any =
        QoXMLVal_contentparticle::Make(Declaration(u"s")->GetContentSpec(), spaces, &validator);
    EXPECT_EQ(any.GetImpl()->GetXMLData(), nullptr);
    EXPECT_EQ(any.GetGroupKind(), QoContentModelAll);
    EXPECT_TRUE(any.IsEmptiable());
    EXPECT_EQ(any.GetMinOccurs(), 1);
    std::vector<QoSymbol> all;
    // r, s, a, b and c are declared. The name d occurs in the model of r without a declaration, so
    // ANY does not offer it.
    EXPECT_EQ(any.GetChildren(&all), 5);
    std::vector<const QoXMLVal_elementdeclImpl*> found;
    // Compares declarations by pointer and in any order, since the order of the list for ANY is
    // not relied on.
    for (const QoSymbol& child : all)
        found.push_back(GetElementDecl(QoXMLVal_contentparticle_name(child).GetElementDecl()));
    for (const char16_t* name : {u"r", u"s", u"a", u"b", u"c"})
        EXPECT_NE(std::find(found.begin(), found.end(), Declaration(name)), found.end());

    // Empty handles answer the documented defaults.
    const QoXMLVal_contentparticle& null = QoXMLVal_contentparticle::GetNull();
    EXPECT_EQ(null.GetGroupKind(), 0);
    EXPECT_EQ(null.GetMinOccurs(), 0);
    EXPECT_EQ(null.GetMaxOccurs(), 0);
    EXPECT_TRUE(null.IsEmptiable());
    // The list still holds the three members of r from above, so this also shows that asking an
    // empty handle clears what the caller passed in.
    EXPECT_EQ(null.GetChildren(&list), 0);
    EXPECT_TRUE(list.empty());
    const QoXMLVal_contentparticle_name noName;
    EXPECT_TRUE(noName.IsOptional());
    EXPECT_EQ(noName.GetMaxOccurs(), 0);
    EXPECT_EQ(noName.GetNameText(), u"");
}

struct AllowedElementsCase
{
    const char16_t* model;
    const char16_t* children; // the element's content; '|' marks the cursor
    // 0 is used where nothing follows the cursor. In (a, b?, c) with the cursor between a and c, 1
    // asks what may go in ahead of c, which is b alone, and 2 asks what may stand in place of c,
    // which is b or c.
    int32_t mode;
    // The flag is 0 for a name that the model lets be left out, through its own mark as in b? or
    // through a starred group as in (a | b)*. It is 1 otherwise, and a+ keeps 1 even after one a
    // has been met.
    const char16_t* allowed; // names with their flag: "a1 b0"
};

TEST_F(ElementDeclFixture, AllowedElementsAtACursor)
{
    const AllowedElementsCase cases[] = {
        {u"(a, b?, c)", u"|", 0, u"a1"},
        {u"(a, b?, c)", u"<a/>|", 0, u"b0 c1"},
        {u"(a, b?, c)", u"<a/>|<c/>", 1, u"b0"},
        // In place of c, b leaves a prefix that may still grow.
        {u"(a, b?, c)", u"<a/>|<c/>", 2, u"b0 c1"},
        {u"(a, b?, c)", u"<a/>\n  |<c/>", 1, u"b0"},
        {u"(a | b)*", u"<a/>|", 0, u"a0 b0"},
        {u"(a+, b)", u"<a/>|", 0, u"a1 b1"},
        {u"(a, b)", u"<a/><b/>|", 0, u""},
        {u"(#PCDATA | b | a)*", u"x|", 0, u"b0 a0"},
        {u"EMPTY", u"|", 0, u""},
        {u"ANY", u"|", 0, u"a0 b0 c0 r0"},
    };
    for (const AllowedElementsCase& c : cases)
    {
        SCOPED_TRACE(Utf8(std::u16string(c.model) + u" " + c.children));
        std::u16string content(c.children);
        // Each row must contain the bar, because the position found is used at once to put a
        // comment in its place.
        const size_t at = content.find(u'|');
        content.replace(at, 1, u"<!--cursor-->");
        // Most rows stop short of complete content or carry a comment in EMPTY, so the outcome is
        // not looked at; the run serves to make the declarations.
        Validate(u"<!DOCTYPE r [<!ELEMENT r " + std::u16string(c.model) +
                 u"><!ELEMENT a EMPTY><!ELEMENT b EMPTY><!ELEMENT c EMPTY>]><r>" + content + u"</r>");
        const QoXMLVal_elementdeclImpl* r = Declaration(u"r");
        ASSERT_NE(r, nullptr);
        QoXMLData* element = document->GetFirstChildElement();
        ASSERT_NE(element, nullptr);
        // A comment marks the cursor: the queries pass over comments.
        QoXMLDataChildEntry* marker = element->BeginChildren();
        while (marker != nullptr && marker->node->GetKind() != QoXMLDataKind::Comment)
            marker = marker->next;
        ASSERT_NE(marker, nullptr);
        std::vector<uint8_t> flags;
        std::vector<std::u16string> names;
        // The children before the marker are the prefix already written, and what comes after it
        // is the content that follows the cursor.
        const int32_t count = r->ListAllowedElements(element->BeginChildren(), marker, nullptr, c.mode,
                                                     &flags, &names, &validator);
        EXPECT_EQ(count, static_cast<int32_t>(names.size()));
        // Flags and names run in parallel; an assertion, because the loop below indexes both by
        // the same i.
        ASSERT_EQ(flags.size(), names.size());
        std::u16string allowed;
        for (size_t i = 0; i < names.size(); ++i)
            allowed += (i ? u" " : u"") + names[i] + (flags[i] ? u"1" : u"0");
        // For ANY the names alone are compared, so the allowed text of that row plays no part.
        if (std::u16string(c.model) == u"ANY")
        {
            // Declaration order is not promised: compare as a set.
            std::vector<std::u16string> sorted(names);
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, (std::vector<std::u16string>{u"a", u"b", u"c", u"r"}));
        }
        else
            EXPECT_EQ(allowed, c.allowed);
    }
}

// When the children before the cursor already break the model, no name can be offered, and the
// reason is left in the facade as a record.
TEST_F(ElementDeclFixture, AllowedElementsAfterAFaultyPrefixAreNone)
{
    const struct
    {
        const char16_t* children;
        const char16_t* clause;
    } cases[] = {{u"<b/><!---->", u"element"}, {u"text<!---->", u"element_text"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.children));
        Validate(u"<!DOCTYPE r [<!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r>" +
                 std::u16string(c.children) + u"</r>");
        // The run has met the same faulty content. Its records are cleared so that the one read
        // below can only come from ListAllowedElements.
        facade.ClearExceptions();
        const QoXMLVal_elementdeclImpl* r = Declaration(u"r");
        ASSERT_NE(r, nullptr);
        QoXMLData* element = document->GetFirstChildElement();
        // Each content is one faulty node followed by an empty comment, so the second entry is the
        // cursor.
        QoXMLDataChildEntry* marker = element->BeginChildren()->next;
        std::vector<uint8_t> flags;
        std::vector<std::u16string> names;
        EXPECT_EQ(
            r->ListAllowedElements(element->BeginChildren(), marker, nullptr, 0, &flags, &names, &validator),
            0);
        // The query reports through the facade and returns 0; it is called without a catch, so a
        // thrown record would fail the test.
        const QoXMLValidatorException* record = facade.GetCurrentException();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind, k_XMLVC_ElementValid);
        EXPECT_EQ(Utf8(record->clause), Utf8(c.clause));
    }
}

// A refused child is reported by name, together with a node of the document by which it can be
// found.
TEST_F(ElementDeclFixture, RefusedChildRecordsNameTheNodeAndWhereItLies)
{
    const struct
    {
        const char16_t* document;
        const char16_t* clause;
        // 0 where the refused child stands in the document itself, 1 where it came out of the
        // entity.
        uint64_t number;
        const char* detail; // the node being validated: a node of a fragment never is
    } cases[] = {
        {u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r><b/></r>", u"element", 0,
         "b"},
        {u"<!DOCTYPE r [<!ELEMENT r (#PCDATA|a)*><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r>x<b/></r>",
         u"mixed", 0, "b"},
        // The entity's elements are parsed into a fragment for the check.
        {u"<!DOCTYPE r [<!ENTITY e \"<b/>\"><!ELEMENT r (a)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r>&e;</r>",
         u"element", 1, "r"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.document));
        document = QoDTDParseDocument(c.document);
        validator.Reset();
        // Catches the record directly, since the value, number and detail are needed here along
        // with the kind and clause.
        try
        {
            validator.ValidateNode(document.get(), kElementDeclValidity);
            ADD_FAILURE() << "no record";
        }
        catch (const QoXMLValidatorException& record)
        {
            EXPECT_EQ(record.kind, k_XMLVC_ElementValid);
            EXPECT_EQ(Utf8(record.clause), Utf8(c.clause));
            EXPECT_EQ(record.number, c.number);
            // The value names the refused b in all three rows, even where the detail has to fall
            // back on r.
            EXPECT_EQ(Utf8(record.value.c_str()), "b");
            // The detail can be read as a node symbol only if it is of that class, so these
            // assertions come before its name is taken.
            ASSERT_TRUE(
                record.detail.IsClass(QoXMLValidatorExceptionXMLDataSymbolImpl::GetXMLDataSymbolClass()));
            ASSERT_NE(record.detail.GetPointer()->GetXMLData(), nullptr);
            EXPECT_EQ(Utf8(record.detail.GetPointer()->GetXMLData()->GetName()), c.detail);
        }
    }
}
