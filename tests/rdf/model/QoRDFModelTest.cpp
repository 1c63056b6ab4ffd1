/*
 * Checks the handles of the graph model: statements, resources, literals and the sorted statement
 * sets that resources keep. A set is ordered by predicate URI and, among equal ones, by insertion,
 * so changing a predicate or moving a statement means taking it out of one place and putting it
 * into another. A handle may be null; reads then answer empty values, and some setters create the
 * object first. Changes leave bits behind, and a statement also reports a side as changed when the
 * resource or literal on that side was.
 */
#include "rdf/model/QoRDFModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "tests/rdf/model/RDFModelTestSupport.h"

namespace
{

#define EX u"http://example.org/"
#define XSD QO_XSD_DATATYPE_NAMESPACE

// Lists the predicates in the order of the set, repeats included, so one comparison checks both
// order and count.
std::vector<std::u16string> PredicatesOf(const QoRDFResource& resource)
{
    std::vector<std::u16string> out;
    for (const QoRDFStatement& statement : resource.GetStatements())
        out.push_back(RDFText(statement.GetPredicate().GetURI()));
    return out;
}

TEST(RDFStatementSetTest, OrderedByPredicateUriThenByInsertion)
{
    RDFGraphHolder graph;
    QoRDFResource s = graph.Make(EX u"s");
    QoRDFResource b = graph.Make(EX u"b"), a = graph.Make(EX u"a"), c = graph.Make(EX u"c");
    QoRDFResource upper = graph.Make(u"http://example.org/B");
    // first and second share the predicate b and go in with others between them; inside the run of
    // b they must still stand in the order of insertion.
    QoRDFStatement first = MakeRDFStatement(s, b, QoRDFLiteral::Create(u"1", {}, {}));
    MakeRDFStatement(s, c, QoRDFLiteral::Create(u"2", {}, {}));
    MakeRDFStatement(s, a, QoRDFLiteral::Create(u"3", {}, {}));
    QoRDFStatement second = MakeRDFStatement(s, b, QoRDFLiteral::Create(u"4", {}, {}));
    MakeRDFStatement(s, upper, QoRDFLiteral::Create(u"5", {}, {}));

    // Ordinal order of code units: upper-case letters before lower-case.
    EXPECT_EQ(PredicatesOf(s), (std::vector<std::u16string>{EX u"B", EX u"a", EX u"b", EX u"b", EX u"c"}));
    // A resource is the key of a look-up: the whole run, in insertion order.
    auto [from, to] = s.GetStatements().equal_range(QoRDFStatement(b));
    // The key is built from b alone, without subject or object. The order looks at the predicate's
    // URI, so the range spans both statements of b.
    ASSERT_EQ(std::distance(from, to), 2);
    EXPECT_TRUE(from->IsSame(first));
    EXPECT_TRUE(std::next(from)->IsSame(second));
    EXPECT_TRUE(first.GetSubject().IsSame(s));
    EXPECT_TRUE(first.IsInserted());
    EXPECT_FALSE(s.InsertStatement(first)) << "a statement is in one set at a time";
    EXPECT_EQ(s.GetStatements().size(), 5u);
}

TEST(RDFStatementSetTest, URITextOrderIsTheSymbolOrder)
{
    // The order the sets and the registry use agrees with the symbols' own comparison: units
    // compared as unsigned numbers, a text before the longer ones it begins.
    const std::u16string ns = u"http://example.org/a-namespace#";
    const std::vector<QoSymbol> texts = {
        QoSymbol(),
        QoSymbol(u"h"),
        QoSymbol(ns),
        QoSymbol(ns + u"a"),
        QoSymbol(ns + u"b"),
        QoSymbol(ns + u"ab"),
        QoSymbol(ns + u"abcdefghij"),
        QoSymbol(ns + u"abcdefghik"),
        QoSymbol(ns + u"\u00e9"),
        QoSymbol(ns + u"\uffff"),
        QoSymbol(ns + u"\U0001F600"),
        QoSymbol(u"http://example.org/a-namespace\u00e9"),
        QoSymbol(u"abcdefgh"),
        QoSymbol(u"abcdefgi"),
        QoSymbol(u"abcdefg"),
    };
    // The two functions may return different magnitudes, so only the sign is compared.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const QoSymbol& a : texts)
    {
        // Both loops run over the whole list, so a pair is asked in both directions and a text is
        // also compared with itself.
        for (const QoSymbol& b : texts)
        {
            EXPECT_EQ(sign(QoRDFCompareURIText(a, b)), sign(a.Compare(b)))
                << RDFNarrow(a) << " / " << RDFNarrow(b);
        }
        // An equal text in another symbol.
        EXPECT_EQ(QoRDFCompareURIText(a, QoSymbol(RDFText(a))), 0) << RDFNarrow(a);
    }
    // One unit changed at every place of a text longer than the blocks compared at once, to a unit
    // above and below it (units above 0x7FFF order as unsigned).
    const std::u16string base = ns + u"abcdefghijklmnop\u8000q";
    // base has 49 units, 31 from ns and 18 more. The changed place wanders through all of them,
    // including the last one, which is left over after blocks of four or eight.
    for (size_t at = 0; at < base.size(); ++at)
    {
        for (char16_t unit : {char16_t(0x0001), char16_t(0xFFFF), char16_t(base[at] + 1)})
        {
            std::u16string changed = base;
            changed[at] = unit;
            const QoSymbol a(base), b(changed);
            EXPECT_EQ(sign(QoRDFCompareURIText(a, b)), sign(a.Compare(b))) << at;
            EXPECT_EQ(sign(QoRDFCompareURIText(b, a)), sign(b.Compare(a))) << at;
        }
    }
}

TEST(RDFStatementSetTest, PredicateOrderAskedAgainIsStillTheURIOrder)
{
    // The sets ask for the order of the same few predicates over and over. Each round makes new
    // predicates, the texts given out in another turn, and drops them after: a predicate or URI
    // made later may take the place of one let go, and must be ordered by its own text.
    const std::u16string ns = u"http://www.w3.org/2000/01/rdf-schema#";
    // "label" begins "labels", and ns begins several others, so some pairs are decided by length
    // alone. The empty text gives a null resource, whose key must sort before the rest.
    const std::vector<std::u16string> texts = {
        ns + u"label", ns + u"comment", ns + u"subClassOf", ns,
        u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type", ns + u"labels", u"http://www.w3.org/", u"",
    };
    const std::less<QoRDFStatement> less;
    for (size_t round = 0; round < 2 * texts.size(); ++round)
    {
        std::vector<std::u16string> given;
        // Even rounds rotate the list, odd rounds also reverse it. With eight texts, round 2 gives
        // out texts[2], then texts[3]; round 3 starts at (8 - 1 - 0 + 3) % 8, again texts[2], and
        // goes on with texts[1].
        for (size_t i = 0; i < texts.size(); ++i)
            given.push_back(texts[(round % 2 ? texts.size() - 1 - i + round : i + round) % texts.size()]);
        // Keeps the predicates alive through both passes and lets them go at the end of the round,
        // so that those of the next round may take their place in memory.
        std::vector<QoRDFStatement> keys;
        for (const std::u16string& text : given)
            keys.emplace_back(QoRDFResource(text.c_str()));
        // The second pass asks about the same pairs while the same predicates are alive, so an
        // answer remembered from the first pass is checked too.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (size_t i = 0; i < keys.size(); ++i)
            {
                for (size_t j = 0; j < keys.size(); ++j)
                {
                    EXPECT_EQ(less(keys[i], keys[j]), given[i] < given[j])
                        << round << ": " << QoString(given[i].c_str()).ToUTF8String() << " / "
                        << QoString(given[j].c_str()).ToUTF8String();
                }
            }
        }
    }
}

TEST(RDFStatementSetTest, RemoveAndFindExactlyThatStatement)
{
    RDFGraphHolder graph;
    QoRDFResource s = graph.Make(EX u"s"), p = graph.Make(EX u"p");
    QoRDFStatement one = MakeRDFStatement(s, p, QoRDFLiteral::Create(u"1", {}, {}));
    // Has the same predicate and an equal text as one, so neither the order nor the contents can
    // tell them apart; the search has to go by identity.
    QoRDFStatement two = MakeRDFStatement(s, p, QoRDFLiteral::Create(u"1", {}, {}));
    QoRDFStatementIterator at = s.FindStatement(two);
    ASSERT_FALSE(at.IsEmpty());
    EXPECT_TRUE(at->IsSame(two));
    QoRDFStatement removed;
    // Removal moves the iterator on to the following statement. two was the last, so the iterator
    // now stands at the end, while the statement itself is handed out through removed.
    EXPECT_TRUE(s.RemoveStatement(at, nullptr, &removed));
    EXPECT_TRUE(removed.IsSame(two));
    EXPECT_FALSE(two.IsInserted());
    EXPECT_TRUE(at.IsEnd());
    EXPECT_TRUE(s.FindStatement(two).IsEmpty());
    EXPECT_FALSE(s.FindStatement(one).IsEmpty());
    EXPECT_TRUE(s.IsStatementsChanged());

    // A null resource has no set to remove from, so the call answers false.
    QoRDFResource none;
    QoRDFStatementIterator empty;
    EXPECT_FALSE(none.RemoveStatement(empty));
    // An iterator of another resource is refused rather than erasing from the wrong set.
    QoRDFResource other = graph.Make(EX u"o");
    QoRDFStatementIterator foreign = s.FindStatement(one);
    EXPECT_FALSE(other.RemoveStatement(foreign));
    EXPECT_TRUE(one.IsInserted());
}

TEST(RDFStatementSetTest, IteratorKeepsItsResourceAlive)
{
    QoRDFStatementIterator at;
    {
        // s is the only named handle on this resource and ends with the block, after which the
        // iterator has to keep the resource alive. An iterator at the end still belongs to a
        // resource, so it does not count as empty.
        QoRDFResource s(EX u"s");
        at = s.StatementsBegin();
    }
    EXPECT_FALSE(at.IsEmpty());
    EXPECT_TRUE(at.IsEnd());
    EXPECT_TRUE(at.GetResource().GetURI().EqualsText(EX u"s"));
}

TEST(RDFStatementTest, SubjectSettersAndMoving)
{
    RDFGraphHolder graph;
    QoRDFResource s = graph.Make(EX u"s"), t = graph.Make(EX u"t"), p = graph.Make(EX u"p");
    QoRDFStatement loose;
    EXPECT_TRUE(loose.SetSubject(s, nullptr, true));
    EXPECT_TRUE(loose.IsSubjectChangedFlag());
    EXPECT_FALSE(s.HasStatements()) << "setting the subject does not insert";

    QoRDFStatement one = MakeRDFStatement(s, p, QoRDFLiteral::Create(u"1", {}, {}));
    QoRDFStatement two = MakeRDFStatement(s, p, QoRDFLiteral::Create(u"2", {}, {}));
    // Changing the subject alone would leave the statement in the set of s while naming t. An
    // inserted statement therefore goes through MoveToSubject, which changes subject and set
    // together.
    EXPECT_FALSE(one.SetSubject(t)) << "refused for an inserted statement";
    EXPECT_TRUE(one.GetSubject().IsSame(s));

    QoRDFStatementIterator at;
    one.MoveToSubject(t, &at, nullptr, true);
    EXPECT_TRUE(one.GetSubject().IsSame(t));
    EXPECT_TRUE(at->IsSame(one));
    ASSERT_EQ(s.GetStatements().size(), 1u);
    EXPECT_TRUE(s.GetStatements().begin()->IsSame(two)) << "the other statement with that predicate stays";
    EXPECT_TRUE(one.IsSubjectChangedFlag());
    EXPECT_TRUE(one.IsSubjectSideChanged());
}

TEST(RDFStatementTest, PredicateChangeResortsInsertedStatement)
{
    RDFGraphHolder graph;
    QoRDFResource s = graph.Make(EX u"s");
    QoRDFResource a = graph.Make(EX u"a"), m = graph.Make(EX u"m"), z = graph.Make(EX u"z");
    QoRDFStatement moving = MakeRDFStatement(s, a, QoRDFLiteral::Create(u"1", {}, {}));
    MakeRDFStatement(s, m, QoRDFLiteral::Create(u"2", {}, {}));
    MakeRDFStatement(s, z, QoRDFLiteral::Create(u"3", {}, {}));
    QoRDFStatementIterator at;
    // The statement leaves its place under a and goes in again behind the z already there, which
    // gives m, z, z. The iterator reports the new place.
    moving.SetPredicate(z, nullptr, &at);
    EXPECT_EQ(PredicatesOf(s), (std::vector<std::u16string>{EX u"m", EX u"z", EX u"z"}));
    EXPECT_TRUE(at->IsSame(moving));
    EXPECT_TRUE(std::prev(s.GetStatements().end())->IsSame(moving)) << "after the equal ones";
    EXPECT_TRUE(moving.IsPredicateChangedFlag());

    // The same URI through another object only swaps the handle.
    QoRDFResource sameName = graph.Make(EX u"z");
    moving.SetPredicate(sameName);
    EXPECT_TRUE(moving.GetPredicate().IsSame(sameName));
    EXPECT_EQ(s.GetStatements().size(), 3u);
}

TEST(RDFStatementTest, ObjectKindsAndCategories)
{
    RDFGraphHolder graph;
    QoRDFResource o = graph.Make(EX u"o");
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t category;
        std::u16string text;
    };
    // Starts as a null handle, so the first setter has to create the statement. The same one is
    // then reused, and each setter must replace what the one before it left behind.
    QoRDFStatement statement;
    statement.SetObjectResource(o);
    // Kind 4 is a resource, 3 a literal and 1 a statement without an object. The category divides
    // literals further: 3 for the one with a language, 2 for the XML literal.
    EXPECT_EQ(statement.GetObjectKind(), 4);
    EXPECT_TRUE(statement.GetObjectIfResource().IsSame(o));
    EXPECT_TRUE(statement.IsObjectChangedFlag());
    statement.SetObjectLiteral(QoRDFLiteral::Create(u"hi", {}, u"en"));
    EXPECT_EQ(statement.GetObjectKind(), 3);
    EXPECT_EQ(statement.GetObjectCategory(), 3);
    EXPECT_EQ(RDFText(statement.GetObjectText()), u"hi");
    EXPECT_TRUE(statement.GetObjectIfResource().IsNull());
    statement.SetObjectXMLLiteral(QoSymbol(u"<b>x</b>"));
    EXPECT_EQ(statement.GetObjectCategory(), 2);
    EXPECT_TRUE(
        QoRDFLiteral::Of(statement.GetObject()).GetDatatype().EqualsText(QoRDFVocabularyRDF::psz_XMLLiteral));
    // A null resource counts as no object and gives the same kind as ClearObject does below.
    statement.SetObjectResource(QoRDFResource());
    EXPECT_EQ(statement.GetObjectKind(), 1);
    statement.SetObjectResource(o);
    statement.ClearObject();
    EXPECT_EQ(statement.GetObjectKind(), 1);
    EXPECT_TRUE(statement.GetObject().IsNull());

    QoRDFStatement none;
    none.ClearObject();
    EXPECT_TRUE(none.IsNull()) << "clearing a null statement makes nothing";
}

TEST(RDFModelNullHandleTest, ReadsAnswerEmptyValues)
{
    const QoRDFStatement s;
    const QoRDFResource r;
    const QoRDFLiteral l;
    EXPECT_TRUE(s.GetSubject().IsNull());
    EXPECT_TRUE(s.GetPredicate().IsNull());
    EXPECT_TRUE(s.GetObject().IsNull());
    // 0 means there is no statement at all, unlike the 1 of a statement whose object was cleared.
    EXPECT_EQ(s.GetObjectKind(), 0);
    EXPECT_EQ(s.GetObjectCategory(), 0);
    EXPECT_EQ(s.GetChangeBits(), 0);
    EXPECT_FALSE(s.IsInserted());
    EXPECT_FALSE(s.IsObjectSideChanged());
    EXPECT_TRUE(r.GetURI().IsNull());
    EXPECT_EQ(r.GetKind(), 0);
    EXPECT_EQ(r.GetRepository(), nullptr);
    EXPECT_FALSE(r.HasStatements());
    EXPECT_TRUE(r.GetStatements().empty());
    EXPECT_TRUE(r.StatementsBegin().IsEmpty());
    EXPECT_TRUE(r.FindStatement(s).IsEmpty());
    EXPECT_FALSE(r.IsClassDescription());
    EXPECT_EQ(r.GetBlankNodeNumber(), 0u);
    EXPECT_TRUE(r.GetNodeID().IsNull());
    EXPECT_TRUE(l.GetText().IsNull());
    EXPECT_EQ(l.GetKind(), 0);
    EXPECT_EQ(l.GetXSDDatatype(), nullptr);
    EXPECT_FALSE(l.IsChanged());
    // Empty text names nothing, so both ways of construction give a null handle rather than a
    // resource with an empty URI.
    EXPECT_TRUE(QoRDFResource(u"").IsNull());
    EXPECT_TRUE(QoRDFResource::FromURI(QoSymbol()).IsNull());
}

TEST(RDFStatementTest, PredicateOfAResourceHandleIsItself)
{
    QoRDFResource p(EX u"p");
    // Look-ups by predicate build their key this way. The statement must carry the very same
    // object, not another one with an equal URI.
    EXPECT_TRUE(QoRDFStatement(p).GetPredicate().IsSame(p));
}

TEST(RDFLiteralTest, CreateKindsAndDatatypeBinding)
{
    struct Case
    {
        const char* name;
        const char16_t* text;
        const char16_t* datatype;
        const char16_t* language;
        bool isNull;
        int32_t kind;
        bool hasValue;
    };
    // Kind is 0 for plain text, 1 with a language and 2 with a datatype. A value object needs a
    // known name in the XSD namespace: "integerish" has kind 2 but no value, and so has int in
    // another namespace. Missing text does not prevent the binding, as the last row shows.
    const Case cases[] = {
        {"all empty", nullptr, nullptr, nullptr, true, 0, false},
        {"text only", u"x", nullptr, nullptr, false, 0, false},
        {"language", u"x", nullptr, u"en", false, 1, false},
        {"datatype wins over language", u"5", XSD u"int", u"en", false, 2, true},
        {"xsd int", u"12", XSD u"int", nullptr, false, 2, true},
        {"xsd unknown name", u"12", XSD u"integerish", nullptr, false, 2, false},
        {"xml literal", u"<a/>", QoRDFVocabularyRDF::psz_XMLLiteral, nullptr, false, 2, false},
        {"other namespace", u"1", EX u"int", nullptr, false, 2, false},
        {"datatype without text", nullptr, XSD u"string", nullptr, false, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoRDFLiteral l = QoRDFLiteral::Create(QoSymbol(c.text), QoSymbol(c.datatype), QoSymbol(c.language));
        EXPECT_EQ(l.IsNull(), c.isNull);
        EXPECT_EQ(l.GetKind(), c.kind);
        EXPECT_EQ(l.GetXSDDatatype() != nullptr, c.hasValue);
        if (c.kind == 2)
        {
            EXPECT_TRUE(l.GetDatatype().EqualsText(c.datatype));
            EXPECT_TRUE(l.GetLanguage().IsNull()) << "never both";
        }
        if (c.kind == 1)
        {
            EXPECT_TRUE(l.GetLanguage().EqualsText(c.language));
        }
    }
}

TEST(RDFLiteralTest, TextAndTypeChangesRebindTheValue)
{
    QoRDFLiteral l = QoRDFLiteral::Create(u"+05", XSD u"int", {});
    ASSERT_NE(l.GetXSDDatatype(), nullptr);
    // The value gives a normalised form, so the sign and the leading zero of "+05" are gone.
    EXPECT_EQ(RDFText(l.GetXSDDatatype()->GetValueText()), u"5");
    l.SetText(QoSymbol(u"0042"));
    EXPECT_EQ(RDFText(l.GetXSDDatatype()->GetValueText()), u"42") << "the value follows the text";
    EXPECT_TRUE(l.IsChanged());
    // The text is still "0042" here, which is no boolean. The new type must be bound all the same,
    // so the check looks at the type's name and not at a value.
    l.SetDatatype(QoSymbol(XSD u"boolean"));
    EXPECT_EQ(l.GetXSDDatatype()->GetTypeName().c_str(), std::u16string_view(u"boolean"));
    // Setting a language drops the datatype together with its value object. Clearing the language
    // afterwards does not bring them back; what remains is plain text of kind 0.
    l.SetLanguage(QoSymbol(u"de"));
    EXPECT_EQ(l.GetKind(), 1);
    EXPECT_EQ(l.GetXSDDatatype(), nullptr);
    EXPECT_TRUE(l.GetDatatype().IsNull());
    l.SetLanguage(QoSymbol());
    EXPECT_EQ(l.GetKind(), 0);
    l.SetDatatype(QoSymbol(XSD u"int"));
    EXPECT_EQ(l.GetKind(), 2);
    l.SetDatatype(QoSymbol());
    EXPECT_EQ(l.GetKind(), 0);
    EXPECT_EQ(l.GetXSDDatatype(), nullptr);
}

TEST(RDFResourceTest, ContainerMembershipProperty)
{
    struct Case
    {
        const char16_t* local;
        bool expected;
    };
    // What follows the underscore must be a decimal number in ASCII digits without a leading zero:
    // _1 and _907 pass, while _0, _01 and the bare underscore fail.
    const Case cases[] = {
        {u"_1", true},   {u"_12", true},  {u"_907", true}, {u"_", false},       {u"_0", false},
        {u"_01", false}, {u"_1a", false}, {u"1", false},   {u"_\u0661", false}, // an Arabic-Indic one
    };
    for (const Case& c : cases)
    {
        QoRDFResource r((std::u16string(QO_RDF_NAMESPACE) + c.local).c_str());
        EXPECT_EQ(r.IsContainerMembershipProperty(), c.expected) << RDFNarrow(r.GetURI());
    }
    // The local name has the right form, but the namespace is not that of RDF.
    QoRDFResource other(u"http://example.org/ns#_1");
    EXPECT_FALSE(other.IsContainerMembershipProperty());
    // Renaming runs the test again; a blank node never is one.
    QoRDFResource r(QO_RDF_NAMESPACE u"_3");
    r.SetURIText(EX u"x");
    EXPECT_FALSE(r.IsContainerMembershipProperty());
    // The URI text is the one that passes for a named resource, so only the anonymous kind can
    // make the difference.
    r.SetURI(QoRDFResource::KIND_ANONYMOUS, QO_RDF_NAMESPACE u"_3");
    EXPECT_FALSE(r.IsContainerMembershipProperty());
}

TEST(RDFResourceTest, BlankNodeNames)
{
    QoRDFResource a;
    a.MakeAnonymousNumbered(31);
    // The number is written in hexadecimal and padded to eight digits, so 31 becomes 0000001f. The
    // larger number below needs eleven digits; they are kept whole and read back without loss.
    EXPECT_EQ(RDFText(a.GetURI()), u"qordftemp:0000001f");
    EXPECT_EQ(a.GetKind(), 3);
    EXPECT_EQ(a.GetBlankNodeNumber(), 31u);
    QoRDFResource big;
    big.MakeAnonymousNumbered(0x123456789abull);
    EXPECT_EQ(RDFText(big.GetURI()), u"qordftemp:123456789ab");
    EXPECT_EQ(big.GetBlankNodeNumber(), 0x123456789abull);

    QoRDFResource n;
    n.SetNodeID(QoSymbol(u"node7"));
    EXPECT_EQ(RDFText(n.GetURI()), u"qordfnode:node7");
    EXPECT_EQ(n.GetKind(), 4);
    EXPECT_EQ(RDFText(n.GetNodeID()), u"node7");
    EXPECT_EQ(n.GetBlankNodeNumber(), 0u) << "only anonymous nodes have numbers";
    QoRDFResource d;
    // The ID has a colon of its own. In "qordfnode12:a:b" the first colon ends the scheme with its
    // document number; splitting at the last one would give just b.
    d.SetNodeIDInDocument(QoSymbol(u"a:b"), 12);
    EXPECT_EQ(RDFText(d.GetURI()), u"qordfnode12:a:b");
    EXPECT_EQ(RDFText(d.GetNodeID()), u"a:b") << "after the first colon only";
    EXPECT_TRUE(QoRDFResource(EX u"x").GetNodeID().IsNull());
}

TEST(RDFResourceTest, SetURIForms)
{
    QoRDFResource none;
    EXPECT_FALSE(none.SetURIText(u""));
    EXPECT_TRUE(none.IsNull());
    // Naming a null handle creates the resource and marks its URI as changed, which the
    // constructor used below does not do.
    EXPECT_TRUE(none.SetURIText(EX u"a"));
    EXPECT_EQ(none.GetKind(), 2);
    EXPECT_TRUE(none.IsURIChanged());
    EXPECT_FALSE(QoRDFResource(EX u"b").IsURIChanged()) << "a new resource is named, not renamed";
}

TEST(RDFResourceTest, StatusBitsSaveBitsAndMerge)
{
    QoRDFResource r(EX u"r");
    r.SetMarked(true);
    r.SetWorkBit(3, true);
    r.SetTopLevel(true);
    // The work bit does not show in this status value, which holds just the mark and the top-level
    // bit. ClearMarks takes the first away and leaves the second.
    EXPECT_EQ(r.GetStatusA(), QoRDFResource::S_MARK | QoRDFResource::S_TOP_LEVEL);
    r.ClearMarks();
    EXPECT_EQ(r.GetStatusA(), QoRDFResource::S_TOP_LEVEL);
    EXPECT_EQ(r.GetStatusB(), 0);
    // Bit 1 stands for changed statements and bit 2 for a changed URI, so 3 raises both. Setting 2
    // afterwards replaces the bits instead of adding to them, and the statements count as
    // unchanged again.
    r.SetSaveBits(3);
    EXPECT_TRUE(r.IsURIChanged());
    EXPECT_TRUE(r.IsStatementsChanged());
    EXPECT_EQ(r.GetSaveBits(), 3);
    r.SetSaveBits(2);
    EXPECT_FALSE(r.IsStatementsChanged());

    QoRDFResource other(EX u"o");
    other.SetDefinedByID(true);
    other.SetWorkBit(0, true);
    // The bits of the other resource are added to those of r. A null resource, as in the last
    // call, has nothing to add and must be accepted.
    r.MergeStatus(other);
    EXPECT_TRUE(r.IsDefinedByID());
    EXPECT_TRUE(r.GetWorkBit(0));
    r.MergeStatus(QoRDFResource());
}

TEST(RDFStatementTest, ChangeBitsRoundTrip)
{
    QoRDFStatement s;
    // The sixteen combinations of the four bits are set on the same statement in turn, so a bit
    // left over from the value before would show.
    for (uint8_t bits = 0; bits < 16; ++bits)
    {
        s.SetChangeBits(bits);
        EXPECT_EQ(s.GetChangeBits(), bits);
    }
    s.SetChangeBits(1);
    EXPECT_TRUE(s.IsMovedByMerge());
    s.SetChangeBits(2);
    EXPECT_TRUE(s.IsSubjectChangedFlag());
    s.SetChangeBits(4);
    EXPECT_TRUE(s.IsPredicateChangedFlag());
    s.SetChangeBits(8);
    EXPECT_TRUE(s.IsObjectChangedFlag());
}

TEST(RDFResourceTest, ClassDescriptionFlags)
{
    struct Case
    {
        bool blank;
        uint32_t flags;
        bool expected;
    };
    // The same flag can count for one sort of resource and not for the other: 0x40000 passes on a
    // named one and fails on a blank one. The lowest bit rules a match out, as 0x40001 and
    // 0x8000001 show beside the same values without it.
    const Case cases[] = {
        {false, 0x40000, true},  {false, 0x2000, true},     {true, 0x40000, false}, {true, 0x8000000, true},
        {false, 0x40001, false}, {false, 0x8000001, false}, {false, 0x10, false},   {false, 0, false},
    };
    for (const Case& c : cases)
    {
        QoRDFResource r(EX u"c");
        if (c.blank)
            r.MakeAnonymousNumbered(1);
        r.SetTypeFlags(c.flags);
        EXPECT_EQ(r.IsClassDescription(), c.expected) << std::hex << c.flags << " blank " << c.blank;
    }
}

TEST(RDFSymbolTest, ClassesNamesHashesAndEquality)
{
    RDFGraphHolder graph;
    QoRDFResource s = graph.Make(EX u"s"), p = graph.Make(EX u"p");
    // A second object with the URI of s, to tell equality by URI from identity.
    QoRDFResource sameURI(EX u"s");
    QoRDFLiteral lit = QoRDFLiteral::Create(u"v", {}, u"en");
    QoRDFStatement one = MakeRDFStatement(s, p, lit);
    // Built from the same subject, predicate and literal as one, so that the two differ in
    // identity alone.
    QoRDFStatement two = MakeRDFStatement(s, p, lit);
    QoSymbol part = QoRDFStatementPart::Create(one, 2);

    EXPECT_EQ(RDFText(QoSymbol(one).GetClass()->name), u"RDF statement");
    EXPECT_EQ(RDFText(QoSymbol(s).GetClass()->name), u"RDF resource");
    EXPECT_EQ(RDFText(QoSymbol(lit).GetClass()->name), u"RDF literal");
    EXPECT_EQ(RDFText(part.GetClass()->name), u"RDF statement with arrow");

    EXPECT_TRUE(s == sameURI) << "resources are equal by URI";
    EXPECT_FALSE(one == two) << "statements only by identity";
    EXPECT_TRUE(one == one);
    EXPECT_TRUE(lit == QoRDFLiteral::Create(u"v", {}, u"en"));
    EXPECT_FALSE(lit == QoRDFLiteral::Create(u"v", {}, u"de"));
    EXPECT_FALSE(lit == QoRDFLiteral::Create(u"v", {}, {}));
    EXPECT_FALSE(part->Equals(part)) << "a statement part equals nothing";

    QoSymbol name;
    EXPECT_EQ(RDFText(one.GetName(name)), EX u"p");
    // A statement takes its hash from its subject, so statements of one subject can share a hash
    // without being equal.
    EXPECT_EQ(one.GetHash(), s.GetHash());
    EXPECT_EQ(s.GetHash(), s.GetURI().GetHash());
    EXPECT_EQ(RDFText(lit.GetValueText(name)), u"v");
    EXPECT_EQ(part.GetHash(), 0u);

    // Sides are numbered 0 for the subject, 1 for the predicate and 2 for the object. A number
    // outside these, such as 7, gives a null value.
    EXPECT_EQ(QoRDFStatementPart::GetSide(part), 2);
    EXPECT_TRUE(QoRDFStatementPart::GetSideValue(part).IsSame(lit));
    EXPECT_TRUE(QoRDFStatementPart::GetSideValue(QoRDFStatementPart::Create(one, 0)).IsSame(s));
    EXPECT_TRUE(QoRDFStatementPart::GetSideValue(QoRDFStatementPart::Create(one, 1)).IsSame(p));
    EXPECT_TRUE(QoRDFStatementPart::GetSideValue(QoRDFStatementPart::Create(one, 7)).IsNull());

    // Handles of one class never see an object of another.
    EXPECT_TRUE(QoRDFResource::Of(lit).IsNull());
    EXPECT_TRUE(QoRDFLiteral::Of(s).IsNull());
}

TEST(RDFStatementTest, ObjectSideChangedThroughItsObject)
{
    RDFGraphHolder graph;
    QoRDFResource s = graph.Make(EX u"s"), p = graph.Make(EX u"p"), o = graph.Make(EX u"o");
    QoRDFStatement st = MakeRDFStatement(s, p, o);
    // Clears the statement's own bits, so that a side reported as changed below can only owe it to
    // the resource or literal it points to.
    st.SetChangeBits(0);
    EXPECT_FALSE(st.IsObjectSideChanged());
    o.SetURIText(EX u"o2");
    EXPECT_TRUE(st.IsObjectSideChanged());
    EXPECT_FALSE(st.IsPredicateSideChanged());
    p.SetURIText(EX u"p2");
    EXPECT_TRUE(st.IsPredicateSideChanged());

    QoRDFLiteral lit = QoRDFLiteral::Create(u"x", {}, {});
    QoRDFStatement withLiteral = MakeRDFStatement(s, p, lit);
    withLiteral.SetChangeBits(0);
    EXPECT_FALSE(withLiteral.IsObjectSideChanged());
    // The predicate p was renamed above, but the object side looks at the literal alone, so it
    // turns to changed only with this new text.
    lit.SetText(QoSymbol(u"y"));
    EXPECT_TRUE(withLiteral.IsObjectSideChanged());
}

} // namespace

namespace
{

// A predicate renamed outside a repository leaves its statements out of order; moving one of them
// must still take it out of its old set rather than leave it there twice.
TEST(RDFStatementTest, MovingAfterAPredicateRenameLeavesNoCopy)
{
    RDFGraphHolder graph;
    QoRDFResource s = graph.Make(EX u"s"), t = graph.Make(EX u"t");
    QoRDFResource a = graph.Make(EX u"a"), m = graph.Make(EX u"m");
    QoRDFStatement moving = MakeRDFStatement(s, a, QoRDFLiteral::Create(u"1", {}, {}));
    MakeRDFStatement(s, m, QoRDFLiteral::Create(u"2", {}, {}));
    // The set still has this statement before the one of m, though its predicate now reads z. A
    // search that trusts the order would look behind m and miss it, so the removal cannot rely on
    // the order alone.
    a.SetURIText(EX u"z");
    moving.MoveToSubject(t, nullptr, nullptr, false);
    // Only the statement of m may be left. A missed removal would give 2 here, with the moved
    // statement in both sets at once.
    EXPECT_EQ(s.GetStatements().size(), 1u);
    EXPECT_TRUE(s.FindStatement(moving).IsEmpty());
    EXPECT_EQ(t.GetStatements().size(), 1u);
}

} // namespace

#undef EX
#undef XSD
