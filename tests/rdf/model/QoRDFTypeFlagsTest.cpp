/*
 * Checks the type word, a set of bits telling which vocabulary term, class, list or individual a
 * resource is, and the hook that ties terms to codes. A word arises in two ways: registering a
 * term in a repository with the hook sets it, and ResetTypeFlags followed by ComputeTypeFlags
 * works it out again from the resource and its statements. The fixture joins one hook to one
 * repository and adds statements from plain text. Bit 0 changes what the other bits mean: 0x200 is
 * an XSD datatype, 0x201 is rdfs:subPropertyOf.
 */
#include "rdf/model/QoRDFTypeFlags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "tests/rdf/model/RDFModelTestSupport.h"

namespace
{

// A macro and not a constant, because adjacent literals join at compile time: TF_NS u"a" becomes a
// single URI literal.
#define TF_NS u"http://example.org/tf#"

// A repository with the semantic hook; the hook goes after the repository.
struct TypeFlagsFixture : ::testing::Test
{
    // Declared before repository because members are initialised in declaration order and the
    // repository's constructor takes this pointer.
    QoRDFSemanticRepositoryHook* hook = new QoRDFSemanticRepositoryHook;
    std::unique_ptr<QoRDFRepository> repository = std::make_unique<QoRDFRepository>(hook);

    ~TypeFlagsFixture() override
    {
        // Members are destroyed only after this body has run, so without the explicit reset the
        // hook would be deleted while the repository still held its pointer.
        repository.reset();
        delete hook;
    }

    QoRDFResource Add(const char16_t* s, const char16_t* p, const char16_t* o)
    {
        QoRDFStatement statement;
        statement.SetSubject(Named(s));
        statement.SetPredicate(QoRDFResource(p));
        statement.SetObjectResource(Named(o));
        repository->AddStatement(statement);
        // The statement was built from loose resources; the lookup returns the repository's own
        // resource for the subject, which is the one whose word the tests compute.
        return repository->FindResource(statement.GetSubject());
    }
    QoRDFResource AddLiteral(const char16_t* s, const char16_t* p, const char16_t* text)
    {
        QoRDFStatement statement;
        statement.SetSubject(Named(s));
        statement.SetPredicate(QoRDFResource(p));
        statement.SetObjectLiteral(QoRDFLiteral::Create(QoSymbol(text), {}, {}));
        repository->AddStatement(statement);
        return repository->FindResource(statement.GetSubject());
    }
    // "_:x" names a blank node.
    static QoRDFResource Named(const char16_t* text)
    {
        // For an empty text the first comparison meets the terminator and fails, so text[1] is not
        // read. "_:cell" gives the node ID "cell", and repeated calls with that text name the same
        // node.
        if (text[0] == u'_' && text[1] == u':')
        {
            QoRDFResource blank;
            blank.SetNodeID(QoSymbol(text + 2));
            return blank;
        }
        return QoRDFResource(text);
    }
    QoRDFResource Register(const char16_t* uri) { return repository->RegisterResource(QoRDFResource(uri)); }
    uint32_t Word(const QoRDFResource& resource)
    {
        // The reset comes first so that the result depends on the present statements and not on a
        // word left by registration or an earlier computation.
        ResetTypeFlags(resource);
        ComputeTypeFlags(resource);
        return resource.GetTypeFlags();
    }
};

TEST(RDFTypeFlagsTest, VocabularyTableHasSeventyDistinctTermsOfTheStatedLengths)
{
    std::set<std::u16string> uris;
    for (const QoRDFVocabularyTerm& term : VocabularyTermTable::entries)
    {
        const std::u16string uri(term.uri);
        EXPECT_TRUE(uris.insert(uri).second) << RDFNarrow(QoSymbol(term.uri));
        EXPECT_GE(uri.size(), 35u);
        EXPECT_LE(uri.size(), 64u);
        // Compares addresses: the lookup has to return the table entry itself, not an equal copy.
        EXPECT_EQ(LookUpVocabularyTerm(term.uri, uri.size()), &term);
        // Class terms have one bit; property terms bit 0 and one more.
        const uint32_t bits = term.code & ~1u;
        // Clearing the lowest set bit must leave nothing: 0x201 becomes 0x200 once bit 0 is
        // masked, and 0x200 & 0x1ff is 0. The test for non-zero is needed because a code of 0 or 1
        // would pass that check too.
        EXPECT_TRUE(bits != 0 && (bits & (bits - 1)) == 0) << std::hex << term.code;
    }
    EXPECT_EQ(uris.size(), 70u);
    EXPECT_EQ(LookUpVocabularyTerm(QO_RDF_NAMESPACE u"type", 10), nullptr) << "a prefix of a term is none";
    EXPECT_EQ(LookUpVocabularyTerm(QoSymbol(QO_OWL_NAMESPACE u"class")), nullptr) << "case counts";
    EXPECT_EQ(LookUpVocabularyTerm(QoSymbol()), nullptr);
}

TEST(RDFTypeFlagsTest, LanguageLevelNames)
{
    const char16_t* names[] = {u"RDF", u"RDFS (Schema)", u"OWL Full", u"OWL DL", u"OWL Lite"};
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(std::u16string(GetLanguageLevelName(level)), names[level]);
    // Valid levels are 0 to 4; a number on either side gives null instead of a name.
    EXPECT_EQ(GetLanguageLevelName(-1), nullptr);
    EXPECT_EQ(GetLanguageLevelName(5), nullptr);
    QoRDFSemanticRepositoryHook hook;
    // Level 2 is OWL Full, so fixture tests that don't set a level run with it.
    EXPECT_EQ(hook.GetLanguageLevel(), 2);
    EXPECT_EQ(hook.GetExpandPrefixes(), 0);
}

// Every term registered alone gets its own word from the hook: its code (rdf:nil also a list).
TEST_F(TypeFlagsFixture, EveryRegisteredTermCarriesItsCode)
{
    for (const QoRDFVocabularyTerm& term : VocabularyTermTable::entries)
    {
        // Word is not called here, so the flags checked below are those that registration alone
        // has set.
        const QoRDFResource r = Register(term.uri);
        const uint32_t expected = term.code == TF_RDF_NIL ? 0x18 : term.code;
        EXPECT_EQ(r.GetTypeFlags(), expected) << RDFNarrow(r.GetURI());
        EXPECT_TRUE(hook->IsBuiltInTerm(r.GetURI()));
    }
    // One resource per code: the first recorded of the terms that share one stays.
    EXPECT_TRUE(
        hook->GetTermResource(TERM_ANNOTATION_PROPERTY).GetURI().EqualsText(QoRDFVocabularyRDFS::psz_label));
    // GetTermResource goes from code to resource and can hold one resource per code. GetTermCode
    // goes the other way, so rdfs:comment still answers the shared annotation code although
    // rdfs:label is the resource held for it.
    EXPECT_TRUE(hook->GetTermResource(TERM_RDF_TYPE).GetURI().EqualsText(QoRDFVocabularyRDF::psz_type));
    EXPECT_EQ(hook->GetTermCode(repository->FindResourceByText(QoRDFVocabularyRDFS::psz_comment)),
              TERM_ANNOTATION_PROPERTY);
    EXPECT_TRUE(hook->GetTermResource(0x12345).IsNull());
    EXPECT_EQ(hook->GetTermCode(QoRDFResource(TF_NS u"x")), 0u);
}

TEST_F(TypeFlagsFixture, WordsOfResourcesWithoutStatements)
{
    // These words are computed after a reset, so a term must regain its code without any
    // statement. Bit 0 matters again: owl:imports is 0x40000001, while 0x40000000 without bit 0
    // marks an individual. A plain URI with no statements stays 0 and is not taken for an
    // individual.
    struct Case
    {
        const char16_t* uri;
        uint32_t word;
    } cases[] = {
        {QO_RDF_NAMESPACE u"nil", 0x18},
        {QO_RDFS_NAMESPACE u"label", 0x20000001},
        {QO_XSD_DATATYPE_NAMESPACE u"integer", 0x200},
        {QO_RDF_NAMESPACE u"_3", 0x1000},
        {QO_OWL_NAMESPACE u"Thing", 0x4000},
        {QO_OWL_NAMESPACE u"imports", 0x40000001},
        {QO_RDF_NAMESPACE u"object", 0x21},
        {TF_NS u"plain", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Word(Register(c.uri)), c.word) << RDFNarrow(QoSymbol(c.uri));
}

TEST_F(TypeFlagsFixture, WordsFromStatements)
{
    const char16_t* type = QoRDFVocabularyRDF::psz_type;
    // Blank list cells, a URI with the same two predicates, typed individuals.
    Add(u"_:cell", QoRDFVocabularyRDF::psz_first, TF_NS u"a");
    Add(u"_:cell", QoRDFVocabularyRDF::psz_rest, QoRDFVocabularyRDF::psz_nil);
    Add(TF_NS u"uriCell", QoRDFVocabularyRDF::psz_first, TF_NS u"a");
    Add(TF_NS u"uriCell", QoRDFVocabularyRDF::psz_rest, QoRDFVocabularyRDF::psz_nil);
    Add(TF_NS u"thing", type, QoRDFVocabularyOWL::psz_Thing);
    Add(TF_NS u"member", type, TF_NS u"DocClass");
    AddLiteral(TF_NS u"labelled", QoRDFVocabularyRDFS::psz_label, u"x");
    Add(TF_NS u"Both", type, QoRDFVocabularyOWL::psz_Class);
    Add(TF_NS u"Both", type, QoRDFVocabularyOWL::psz_Restriction);
    Add(TF_NS u"oddType", type, QoRDFVocabularyRDFS::psz_subPropertyOf);
    // A type contributes its own bits: "thing" combines 0x4000 from owl:Thing with the individual
    // bit 0x40000000, and "Both" combines 0x40000 for the class with 0x8000000 for the
    // restriction. "labelled" has the individual bit but no rdf:type, so IsTypedIndividual must
    // tell it apart from "member", whose word is the same. "uriCell" has the predicates of a list
    // cell but is no blank node, so it gets neither the list bit nor the individual bit.
    struct Case
    {
        const char16_t* uri;
        uint32_t word;
        bool typedIndividual;
    } cases[] = {
        {TF_NS u"uriCell", 0, false},        {TF_NS u"thing", 0x40004000, true},
        {TF_NS u"member", 0x40000000, true}, {TF_NS u"labelled", 0x40000000, false},
        {TF_NS u"Both", 0x8040000, false},   {TF_NS u"oddType", 0x201, false},
    };
    for (const Case& c : cases)
    {
        const QoRDFResource r = repository->FindResourceByText(c.uri);
        EXPECT_EQ(Word(r), c.word) << RDFNarrow(r.GetURI());
        EXPECT_EQ(r.IsTypedIndividual(), c.typedIndividual) << RDFNarrow(r.GetURI());
    }
    QoRDFResource cell;
    // The blank node has no URI to look up, so it is found by its kind; "_:cell" is the only one
    // in this test.
    for (const QoRDFResource& r : repository->GetResources())
    {
        if (r.GetKind() == QoRDFResource::KIND_NODE_ID)
            cell = r;
    }
    EXPECT_EQ(Word(cell), TF_RDF_LIST);
    // Two separate lookups are used, which shows that the reset acts on the resource in the
    // repository and clears the typed mark as well as the word.
    ResetTypeFlags(repository->FindResourceByText(TF_NS u"thing"));
    EXPECT_FALSE(repository->FindResourceByText(TF_NS u"thing").IsTypedIndividual());
}

// A class is no individual whatever order its statements come in: a predicate before the RDF
// namespace (Dublin Core, example.org) and one after rdf:type give the same word.
TEST_F(TypeFlagsFixture, AClassWithAnyOtherStatementStaysAClass)
{
    // In URI order the first two come before rdf:type, since "p" and "e" precede "w"; rdfs:label
    // comes after it, since "2000" follows "1999".
    const char16_t* before[] = {u"http://purl.org/dc/elements/1.1/title", u"http://example.org/early",
                                QoRDFVocabularyRDFS::psz_label};
    for (const char16_t* predicate : before)
    {
        const std::u16string cls = std::u16string(TF_NS u"C") + predicate;
        const QoRDFResource r = AddLiteral(cls.c_str(), predicate, u"x");
        Add(cls.c_str(), QoRDFVocabularyRDF::psz_type, QoRDFVocabularyOWL::psz_Class);
        EXPECT_EQ(Word(r), TF_OWL_CLASS) << RDFNarrow(QoSymbol(predicate));
        EXPECT_FALSE(r.IsTypedIndividual());
        EXPECT_TRUE(IsClassName(r));
    }
    // The same holds for a list cell with an early statement.
    Add(u"_:early", u"http://example.org/early", TF_NS u"v");
    Add(u"_:early", QoRDFVocabularyRDF::psz_first, TF_NS u"a");
    Add(u"_:early", QoRDFVocabularyRDF::psz_rest, QoRDFVocabularyRDF::psz_nil);
    for (const QoRDFResource& r : repository->GetResources())
    {
        if (r.GetKind() == QoRDFResource::KIND_NODE_ID)
        {
            EXPECT_EQ(Word(r), TF_RDF_LIST);
        }
    }
    // The class still has the word from the loop above, so the pass over the whole repository must
    // also leave an already computed word unchanged.
    ComputeAllTypeFlags(repository.get());
    EXPECT_EQ(repository->FindResourceByText(TF_NS u"Chttp://example.org/early").GetTypeFlags(),
              TF_OWL_CLASS);
    ResetAllTypeFlags(repository.get());
    EXPECT_EQ(repository->FindResourceByText(TF_NS u"Chttp://example.org/early").GetTypeFlags(), 0u);
}

TEST_F(TypeFlagsFixture, BuiltInTermsByLevel)
{
    const QoSymbol xsd(QO_XSD_DATATYPE_NAMESPACE u"string");
    for (int level = 0; level < 5; ++level)
    {
        // Only level 0, plain RDF, leaves XSD datatypes out. The loop ends at level 4, so the
        // checks after it run as OWL Lite.
        hook->SetLanguageLevel(level);
        EXPECT_EQ(hook->IsBuiltInTerm(xsd), level != 0) << level;
    }
    EXPECT_TRUE(hook->IsBuiltInTerm(QoSymbol(QO_RDF_NAMESPACE u"_1")));
    // A membership property needs a positive number without leading zeros, so "_1" counts but "_0"
    // and "_01" do not.
    EXPECT_FALSE(hook->IsBuiltInTerm(QoSymbol(QO_RDF_NAMESPACE u"_0")));
    EXPECT_FALSE(hook->IsBuiltInTerm(QoSymbol(QO_RDF_NAMESPACE u"_01")));
    EXPECT_TRUE(hook->IsBuiltInTerm(QoSymbol(QO_OWL_NAMESPACE u"sameAs")));
    EXPECT_FALSE(hook->IsBuiltInTerm(QoSymbol(TF_NS u"sameAs")));
}

TEST_F(TypeFlagsFixture, UnregisteringATermDropsItsCodeWhoeverHoldsIt)
{
    const QoRDFResource label = Register(QoRDFVocabularyRDFS::psz_label);
    const QoRDFResource comment = Register(QoRDFVocabularyRDFS::psz_comment);
    // Label was registered first and therefore holds the code that both terms share.
    EXPECT_TRUE(hook->GetTermResource(TERM_ANNOTATION_PROPERTY).IsSame(label));
    EXPECT_TRUE(repository->UnregisterResourceByURI(comment));
    // Removing comment empties the entry for the shared code even though label held it, and label
    // is not put back. Only the direction from resource to code survives for label.
    EXPECT_TRUE(hook->GetTermResource(TERM_ANNOTATION_PROPERTY).IsNull());
    EXPECT_EQ(hook->GetTermCode(comment), 0u);
    EXPECT_EQ(hook->GetTermCode(label), TERM_ANNOTATION_PROPERTY) << "label keeps its own entry";
}

// The hook follows registration through undo and redo as well.
TEST_F(TypeFlagsFixture, UndoneUnregistrationRestoresTheTerm)
{
    const QoRDFResource label = Register(QoRDFVocabularyRDFS::psz_label);
    QoRDFUndoStep step;
    // An assertion that ends the test, because the steps below need the recorded unregistration.
    ASSERT_TRUE(repository->UnregisterResourceByURI(label, &step));
    EXPECT_TRUE(hook->GetTermResource(TERM_ANNOTATION_PROPERTY).IsNull());
    QoRDFUndoStep redo;
    // Undoing the step fills redo with the opposite change. IsSame then requires the very resource
    // held in label to be back, not a new one with the same URI.
    QoRDFUndoStep::PerformBackwards(&step, &redo);
    EXPECT_TRUE(hook->GetTermResource(TERM_ANNOTATION_PROPERTY).IsSame(label));
    EXPECT_EQ(hook->GetTermCode(label), TERM_ANNOTATION_PROPERTY);
    // Passing null for the second step replays the unregistration without recording a way back.
    QoRDFUndoStep::PerformBackwards(&redo, nullptr);
    EXPECT_TRUE(hook->GetTermResource(TERM_ANNOTATION_PROPERTY).IsNull());
    EXPECT_EQ(hook->GetTermCode(label), 0u);
}

TEST_F(TypeFlagsFixture, Predicates)
{
    struct Case
    {
        const char16_t* uri;
        bool rdfs, owl, reificationOrMembership;
    } cases[] = {
        {QO_RDF_NAMESPACE u"type", true, false, false},
        {QO_RDF_NAMESPACE u"Statement", false, false, false},
        {QO_RDF_NAMESPACE u"subject", false, false, true},
        {QO_RDF_NAMESPACE u"_7", true, false, true},
        {QO_OWL_NAMESPACE u"Thing", false, false, false},
        {QO_OWL_NAMESPACE u"Class", false, true, false},
        {QO_OWL_NAMESPACE u"versionInfo", false, false, false},
        {QO_OWL_NAMESPACE u"TransitiveProperty", false, true, false},
        {QO_XSD_DATATYPE_NAMESPACE u"int", true, false, false},
        {TF_NS u"own", false, false, false},
    };
    for (const Case& c : cases)
    {
        const QoRDFResource r = Register(c.uri);
        EXPECT_EQ(IsRDFSVocabularyTerm(r), c.rdfs) << RDFNarrow(r.GetURI());
        EXPECT_EQ(IsOWLVocabularyTerm(r), c.owl) << RDFNarrow(r.GetURI());
        // A structural term is one that either of the two vocabulary checks accepts; owl:Thing and
        // owl:versionInfo pass neither despite their namespace.
        EXPECT_EQ(IsStructuralVocabularyTerm(r), c.rdfs || c.owl);
        EXPECT_EQ(IsReificationOrMembershipProperty(r), c.reificationOrMembership) << RDFNarrow(r.GetURI());
    }
    EXPECT_EQ(GetBuiltInCode(QoRDFResource()), 0u);
    QoRDFResource loose(TF_NS u"loose");
    loose.SetTypeFlags(0x40000);
    EXPECT_EQ(GetBuiltInCode(loose), 0x40000u) << "a resource without repository answers its word";
    EXPECT_TRUE(IsClassName(loose));
    QoRDFResource blank;
    blank.SetNodeID(QoSymbol(u"b"));
    blank.SetTypeFlags(0x40000);
    // The same word made the URI resource a class name, but a blank node has no name to qualify.
    // It counts as a class description only with a bit such as 0x8000000, which restrictions
    // carry.
    EXPECT_FALSE(IsClassName(blank));
    EXPECT_TRUE(blank.IsClassDescription() == false);
    blank.SetTypeFlags(0x8000000);
    EXPECT_TRUE(blank.IsClassDescription());
}

TEST(RDFTypeFlagsTest, TraceTexts)
{
    // Each name ends in a space so that several can follow one another, and a zero word gives no
    // text. A class is "partial" unless 0x2000 is also set: 0x42000 is 0x40000 plus 0x2000 and
    // reads "complete".
    EXPECT_EQ(TypeFlagsTraceText(0).IsEmpty(), true);
    EXPECT_EQ(TypeFlagsTraceText(0x201).ToUTF8String(), "rdfs:subPropertyOf ");
    EXPECT_EQ(TypeFlagsTraceText(0x1000001).ToUTF8String(), "owl:inverseOf ");
    EXPECT_EQ(TypeFlagsTraceText(0x20000001).ToUTF8String(), "owl:AP ");
    EXPECT_EQ(TypeFlagsTraceText(0x60).ToUTF8String(), "rdf:Container ");
    EXPECT_EQ(TypeFlagsTraceText(0x40040000).ToUTF8String(),
              "http://www.w3.org/2002/07/owl#Class partial Individual ");
    EXPECT_EQ(TypeFlagsTraceText(0x42000).ToUTF8String(), "http://www.w3.org/2002/07/owl#Class complete ");
    EXPECT_EQ(TypeFlagsTraceText(0x200000).ToUTF8String(), "http://www.w3.org/2002/07/owl#Deprecated ");
}

#undef TF_NS

} // namespace
