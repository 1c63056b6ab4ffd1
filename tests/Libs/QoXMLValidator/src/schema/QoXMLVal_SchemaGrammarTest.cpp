// Grammars of several schema documents, their symbol spaces and duplicate checks, the collections
// over imports and includes, and the look-up of QNames with their visibility rules and clauses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
// Builds small schema documents, joins them into grammars and checks what the merged symbol
// spaces, the document collections and the name look-ups answer. Doc writes XML text to a file and
// loads it through the validator, while Bare makes a document object with only a namespace and a
// URI. The tests then wire the import, include and redefine lists by hand, so reachability can be
// set apart from visibility. Names and Raised turn results and exceptions into plain values to
// compare. Validator flags stay set until they are reset, and lists that were wired into cycles
// are emptied before a test ends.
class GrammarTest : public SchemaFixture
{
protected:
    // A schema document of the namespace (none for an empty text) with the body.
    QoSymbol Doc(const std::string& ns, const std::string& body)
    {
        // The counter gives each document a file name of its own, such as g1.xsd and g2.xsd. The
        // name also becomes the document URI below, and removal by URI depends on two documents
        // never sharing one.
        const std::string name = "g" + std::to_string(++counter) + ".xsd";
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before Load reads it. With the namespace urn:g the root gets both
        // targetNamespace and the prefix t; with an empty text it gets neither, which makes a
        // schema without target namespace.
        std::ofstream(folder / name, std::ios::binary)
            << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'"
            << (ns.empty() ? std::string() : " targetNamespace='" + ns + "' xmlns:t='" + ns + "'") << ">"
            << body << "</xs:schema>";
        QoXMLData* document = Load(folder / name);
        QoSymbol schema;
        // A document that breaks a rule within itself raises here, so the exception leaves Doc and
        // the caller gets no schema. The test of two types with one name relies on that.
        validator->LoadSchemaDocument(schema, document, 0);
        // The bare file name replaces whatever URI loading left, so that sets of URIs and the
        // results of Names do not depend on the folder.
        Impl(schema)->documentURI = QoSymbol(SchemaU16(name));
        return schema;
    }

    // A document without element, for the collections.
    QoSymbol Bare(const char16_t* ns, const char16_t* uri)
    {
        QoSymbol s;
        auto* impl = new QoXMLVal_SchemaImpl(nullptr, validator);
        s._SetImpl(impl);
        impl->targetNamespace = QoSymbol(ns);
        impl->documentURI = QoSymbol(uri);
        // The handle is kept so that the destructor can release the document even when a failed
        // assertion leaves the test early.
        bare.push_back(s);
        return s;
    }

    // The cast is unchecked: the symbol has to hold a schema. Grammars pass through here as well
    // as documents, since both are QoXMLVal_SchemaImpl objects.
    static QoXMLVal_SchemaImpl* Impl(const QoSymbol& s)
    {
        return static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer());
    }

    // Turns a symbol set into an ordered set of texts, so that comparisons do not depend on the
    // order of insertion. A null symbol or one that is not a set gives an empty result, and
    // members with equal names fall together into one entry.
    static std::set<std::u16string> Names(const QoSymbol& set)
    {
        std::set<std::u16string> out;
        if (const auto* members = dynamic_cast<const QoSymbolSetImpl*>(set.GetPointer()))
            for (const QoSymbol& m : *members)
            {
                QoSymbol text;
                // Documents are told apart by their URI because several of them share a namespace;
                // other members, such as types, go by their own name.
                if (m.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()))
                    text = Impl(m)->GetDocumentURI();
                else
                    m.GetName(text);
                // A std::u16string must not be built from a null pointer, so a member without a
                // name is entered as the empty text.
                out.insert(text.c_str() ? text.c_str() : u"");
            }
        return out;
    }

    // Looks the name up as a reference of the document would, answering the kind and clause raised.
    std::pair<int32_t, std::string> Raised(const QoSymbol& from, const char16_t* local, const char16_t* ns,
                                           int kind = SymbolSpaceTypes)
    {
        try
        {
            // The first true asks for an exception on a miss; without it a miss would come back as
            // an empty symbol and look like success here, because the result of the look-up is
            // dropped.
            Impl(from)->LookUpQName(Impl(from), Impl(from)->node, QoSymbol(local), QoSymbol(ns), kind, true,
                                    false);
        }
        catch (const QoXMLValidatorException& e)
        {
            return {e.kind, SchemaU8(e.clause)};
        }
        // Kind 0 with an empty clause means that nothing was raised. It does not tell which
        // component was found.
        return {0, ""};
    }

    // Runs before the members and the base fixture are destroyed, so both the handles in the list
    // and the validator the documents were made with are still there.
    ~GrammarTest() override
    {
        for (QoSymbol& s : bare)
            Impl(s)->ReleaseReferences(nullptr);
    }

    std::vector<QoSymbol> bare;
};

const char16_t* const kXS = u"http://www.w3.org/2001/XMLSchema";
const char16_t* const kXSI = u"http://www.w3.org/2001/XMLSchema-instance";

TEST_F(GrammarTest, AGrammarsSpacesAreTheUnionOfItsDocumentsKeptUntilOneIsAdded)
{
    const QoSymbol a =
        Doc("urn:g", "<xs:simpleType name='a'><xs:restriction base='xs:string'/></xs:simpleType>");
    const QoSymbol b = Doc("urn:g", "<xs:simpleType name='b'><xs:restriction base='xs:int'/></xs:simpleType>"
                                    "<xs:notation name='n' public='p'/>");
    QoXMLVal_Schema grammar;
    EXPECT_EQ(grammar.GetTypeDefinitions().GetPointer(), nullptr) << "a null grammar has no spaces";
    // Adding to a null handle makes the grammar, so no separate creation is needed. The second
    // argument, false, leaves out the comparison of locations that a later test turns on.
    grammar.AddDocument(a, false, validator);
    // One document: its own space, not a copy.
    EXPECT_EQ(grammar.GetTypeDefinitions().GetPointer(), Impl(a)->GetSpace(SymbolSpaceTypes).GetPointer());
    grammar.AddDocument(b, false, validator);
    // With two documents the grammar needs a set of its own. The single document's space was
    // handed out directly above, so inserting b into it would have changed document a, which the
    // check on a's own space rules out.
    EXPECT_EQ(Names(grammar.GetTypeDefinitions()), (std::set<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(Names(grammar.GetNotations()), (std::set<std::u16string>{u"n"}));
    // Comparing the pointers shows that the second call hands out the same set object; equal
    // contents alone would not tell a kept union from a rebuilt one.
    const QoSymbolImpl* cached = grammar.GetTypeDefinitions().GetPointer();
    EXPECT_EQ(grammar.GetTypeDefinitions().GetPointer(), cached) << "the union is kept";
    EXPECT_EQ(Names(Impl(a)->GetSpace(SymbolSpaceTypes)), (std::set<std::u16string>{u"a"}))
        << "documents unchanged";

    const QoSymbol c = Doc("urn:g", "<xs:simpleType name='c'><xs:list itemType='xs:int'/></xs:simpleType>");
    grammar.AddDocument(c, false, validator);
    EXPECT_EQ(Names(grammar.GetTypeDefinitions()), (std::set<std::u16string>{u"a", u"b", u"c"}));
    // The look-up has to see the newly added document too, not the union that was kept before c
    // came in. The last argument makes it pass over redefined components, of which there are none
    // here.
    EXPECT_TRUE(grammar.FindComponent(QoSymbol(u"c"), SymbolSpaceTypes, true).GetPointer());

    // Dropping documents leaves the cached unions; a new addition rebuilds them.
    QoSymbol uris = QoSymbol::MakeSet(QoSymbol());
    // Documents are picked for removal by their URI, so the set holds the URI of b and not the
    // document itself.
    uris.SetInsert(Impl(b)->GetDocumentURI(), false);
    grammar.GetImpl()->RemoveDocuments(uris);
    EXPECT_EQ(grammar.GetImpl()->GetDocuments().size(), 2u);
    // Two documents are left, but the kept union still has a, b and c. Code that removes documents
    // cannot expect the spaces to shrink at once.
    EXPECT_EQ(Names(grammar.GetTypeDefinitions()).size(), 3u);
    // The added document is empty, so the change from three names to a and c comes only from the
    // union being built anew.
    grammar.AddDocument(Doc("urn:g", ""), false, validator);
    EXPECT_EQ(Names(grammar.GetTypeDefinitions()), (std::set<std::u16string>{u"a", u"c"}));
    // The destructor of the fixture reaches just the documents made by Bare, so a grammar made in
    // a test has to let go of its references itself.
    Impl(grammar)->ReleaseReferences(nullptr);
}

TEST_F(GrammarTest, AGlobalNameDefinedByTwoDocumentsIsRefusedAndTheGrammarStaysAsItWas)
{
    const QoSymbol first =
        Doc("urn:g", "<xs:simpleType name='t'><xs:restriction base='xs:string'/></xs:simpleType>");
    // The harmless type u stands before the clashing t on purpose: if definitions were taken over
    // one by one, u would already be in the grammar when t is refused.
    const QoSymbol second =
        Doc("urn:g", "<xs:simpleType name='u'><xs:restriction base='xs:string'/></xs:simpleType>"
                     "<xs:simpleType name='t'><xs:restriction base='xs:int'/></xs:simpleType>");
    QoXMLVal_Schema grammar;
    grammar.AddDocument(first, false, validator);
    try
    {
        grammar.AddDocument(second, false, validator);
        FAIL() << "no sch-props-correct";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_sch_props_correct);
        EXPECT_EQ(SchemaU8(e.clause), "2");
        // The newcomer is reported as the component and the definition already in the grammar as
        // the second one, so a message can name both places.
        EXPECT_EQ(e.component.GetPointer(), Impl(second)->Find(SymbolSpaceTypes, u"t").GetPointer());
        EXPECT_EQ(e.secondComponent.GetPointer(), Impl(first)->Find(SymbolSpaceTypes, u"t").GetPointer());
    }
    EXPECT_EQ(grammar.GetImpl()->GetDocuments().size(), 1u);
    // The refusal covers the whole document: neither the document list nor the look-up shows a
    // trace of u.
    EXPECT_FALSE(grammar.FindComponent(QoSymbol(u"u"), SymbolSpaceTypes, false).GetPointer());

    // The same document twice defines nothing twice; a replaced (redefined) definition yields.
    grammar.AddDocument(first, false, validator);
    // The list does take the document a second time, as the location check is off. Its t meets
    // itself there, and the same object is no duplicate.
    EXPECT_EQ(grammar.GetImpl()->GetDocuments().size(), 2u);
    auto* old =
        dynamic_cast<QoXMLVal_RedefinableImpl*>(Impl(first)->Find(SymbolSpaceTypes, u"t").GetPointer());
    ASSERT_NE(old, nullptr);
    // Marking the first t as redefined is what lets the second document in: the same addition
    // raised an error above, and nothing else has changed since that concerns t.
    old->isRedefined = 1;
    grammar.AddDocument(second, false, validator);
    EXPECT_EQ(grammar.GetImpl()->GetDocuments().size(), 3u);
    EXPECT_FALSE(grammar.FindComponent(QoSymbol(u"z"), SymbolSpaceTypes, false).GetPointer());
    Impl(grammar)->ReleaseReferences(nullptr);
}

TEST_F(GrammarTest, ADocumentOfTheSameLocationReplacesTheListedOneUnlessTheValidatorKeepsIt)
{
    // A schema does not hold its entity: the entities live here as long as the test.
    std::vector<QoSymbol> entities;
    auto withEntity = [&entities](const QoSymbol& schema, const char16_t* location)
    {
        QoSymbol entity;
        entity._SetImpl(new QoXMLVal_entityImpl(nullptr, QoSymbol(location)));
        Impl(schema)->SetEntity(entity);
        entities.push_back(entity);
    };
    const QoSymbol before =
        Doc("urn:g", "<xs:simpleType name='t'><xs:restriction base='xs:string'/></xs:simpleType>");
    const QoSymbol after =
        Doc("urn:g", "<xs:simpleType name='t'><xs:restriction base='xs:int'/></xs:simpleType>");
    // Both entities name the same location while the document URIs differ, so the match can only
    // come from the entity.
    withEntity(before, u"file:///x.xsd");
    withEntity(after, u"file:///x.xsd");
    QoXMLVal_Schema grammar;
    grammar.AddDocument(before, true, validator);
    grammar.AddDocument(after, true, validator);
    // Both documents define t with different bases, so adding the second beside the first would be
    // a clash. Taking the old one out first avoids it and keeps the count at 1.
    ASSERT_EQ(grammar.GetImpl()->GetDocuments().size(), 1u) << "replaced in place, no duplicate raised";
    EXPECT_EQ(grammar.GetImpl()->GetDocuments()[0].GetPointer(), after.GetPointer());

    // With this flag the listed document wins: the addition is dropped without an error, and the
    // grammar still holds the int version of t.
    validator->SetFlags(QoXMLVal_SchemaValidator::FlagKeepListedDocuments);
    grammar.AddDocument(before, true, validator);
    ASSERT_EQ(grammar.GetImpl()->GetDocuments().size(), 1u);
    EXPECT_EQ(grammar.GetImpl()->GetDocuments()[0].GetPointer(), after.GetPointer()) << "kept";
    validator->SetFlags(0);
    Impl(grammar)->ReleaseReferences(nullptr);
}

TEST_F(GrammarTest, ASimpleAndAComplexTypeOfOneNameAreRefusedInOneDocumentAndAcrossDocuments)
{
    const std::string simple = "<xs:simpleType name='t'><xs:restriction base='xs:string'/></xs:simpleType>";
    const std::string complex = "<xs:complexType name='t'/>";
    // Simple and complex types share one symbol space, so their names clash. Both orders are tried
    // because either kind may be the one that finds the name taken.
    for (const std::string& body : {simple + complex, complex + simple})
    {
        try
        {
            Doc("urn:g", body);
            // A non-fatal failure is used so that the second order is still tried when the first
            // one is wrongly accepted.
            ADD_FAILURE() << "no sch-props-correct: " << body;
        }
        catch (const QoXMLValidatorException& e)
        {
            EXPECT_EQ(e.kind, k_Schema_sch_props_correct) << body;
            EXPECT_EQ(SchemaU8(e.clause), "2");
        }
        // The exception broke off the load midway, so the validator is reset before it reads the
        // next document.
        validator->Reset();
    }

    // Split over two documents, each half loads without complaint, and the clash shows only when
    // the grammar brings the two spaces together.
    const QoSymbol first = Doc("urn:g", simple);
    const QoSymbol second = Doc("urn:g", complex);
    QoXMLVal_Schema grammar;
    grammar.AddDocument(first, false, validator);
    try
    {
        grammar.AddDocument(second, false, validator);
        ADD_FAILURE() << "no sch-props-correct across documents";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_sch_props_correct);
        EXPECT_EQ(e.component.GetPointer(), Impl(second)->Find(SymbolSpaceTypes, u"t").GetPointer());
        EXPECT_EQ(e.secondComponent.GetPointer(), Impl(first)->Find(SymbolSpaceTypes, u"t").GetPointer());
    }
    EXPECT_EQ(grammar.GetImpl()->GetDocuments().size(), 1u);
    Impl(grammar)->ReleaseReferences(nullptr);
}

TEST_F(GrammarTest, IdentityConstraintsAreRegisteredOncePerNameAndCollectedOverSameNamespaceIncludes)
{
    // Simple types stand in for identity constraints: the registry asks only for a name and namespace.
    const QoSymbol s =
        Doc("urn:g", "<xs:simpleType name='k'><xs:restriction base='xs:string'/></xs:simpleType>"
                     "<xs:simpleType name='m'><xs:restriction base='xs:string'/></xs:simpleType>");
    const QoSymbol other =
        Doc("urn:g", "<xs:simpleType name='k'><xs:restriction base='xs:string'/></xs:simpleType>");
    const QoSymbol k = Impl(s)->Find(SymbolSpaceTypes, u"k");
    QoXMLVal_Schema(s).RegisterIdentityConstraint(k);
    QoXMLVal_Schema(s).RegisterIdentityConstraint(k); // the same object again is no error
    try
    {
        // This k has the same name and namespace but is another object. Registration compares
        // objects, so it is refused, and the constraint registered first is reported as the second
        // component.
        QoXMLVal_Schema(s).RegisterIdentityConstraint(Impl(other)->Find(SymbolSpaceTypes, u"k"));
        FAIL() << "a second constraint named k was accepted";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_sch_props_correct);
        EXPECT_EQ(SchemaU8(e.clause), "2");
        EXPECT_EQ(e.secondComponent.GetPointer(), k.GetPointer());
    }
    QoXMLVal_Schema().RegisterIdentityConstraint(k); // a null handle does nothing

    // Included documents of the same namespace add theirs; one of another namespace does not. A
    // cycle of includes ends.
    const QoSymbol same =
        Doc("urn:g", "<xs:simpleType name='j'><xs:restriction base='xs:string'/></xs:simpleType>");
    const QoSymbol foreign =
        Doc("urn:h", "<xs:simpleType name='f'><xs:restriction base='xs:string'/></xs:simpleType>");
    Impl(same)->RegisterIdentityConstraint(Impl(same)->Find(SymbolSpaceTypes, u"j"));
    Impl(foreign)->RegisterIdentityConstraint(Impl(foreign)->Find(SymbolSpaceTypes, u"f"));
    // The two lists form a cycle, s to same and back to s. The set of visited schemas is what ends
    // the walk.
    Impl(s)->includedDocuments = {same, foreign};
    Impl(same)->includedDocuments = {s};
    QoSymbol out;
    std::set<const QoXMLVal_SchemaImpl*> visited;
    // The two are k from s and j from the included document. The type m was never registered, and
    // f is left out because its document belongs to urn:h.
    EXPECT_EQ(Impl(s)->CollectIdentityConstraints(out, visited), 2u);
    EXPECT_EQ(Names(out), (std::set<std::u16string>{u"k", u"j"}));
    // The answer is 2 again although nothing was added, so the return value counts the members of
    // the output set and not the new ones. A caller who wants a fresh collection needs a fresh
    // visited set.
    EXPECT_EQ(Impl(s)->CollectIdentityConstraints(out, visited), 2u) << "a visited schema adds nothing";
    Impl(s)->includedDocuments.clear();
    Impl(same)->includedDocuments.clear();
}

TEST_F(GrammarTest, CollectionsWalkEveryReachableDocumentAndTheFlagsChooseTheResult)
{
    // a imports b (other namespace) and c (same), includes d, redefines e; d imports f (other), which
    // includes a again.
    const QoSymbol a = Bare(u"urn:a", u"a"), b = Bare(u"urn:b", u"b"), c = Bare(u"urn:a", u"c"),
                   d = Bare(u"urn:a", u"d"), e = Bare(u"urn:a", u"e"), f = Bare(u"urn:f", u"f");
    Impl(a)->importedDocuments = {b, c};
    Impl(a)->includedDocuments = {d};
    Impl(a)->redefinedDocuments = {e};
    Impl(d)->importedDocuments = {f};
    Impl(f)->includedDocuments = {a};
    Impl(a)->importedNamespaces.insert(u"urn:b");
    struct Case
    {
        bool other, same, includes, redefines;
        std::set<std::u16string> expected;
    };
    // The flags stand for imports of other namespaces, imports of the same one, includes and
    // redefinitions. They filter the result but not the walk: with only the first set, f is found
    // although the way to it leads through the included d, which is itself left out. The starting
    // document is in every result.
    const Case cases[] = {
        {false, false, false, false, {u"a"}},
        {true, false, false, false, {u"a", u"b", u"f"}},
        {false, true, false, false, {u"a", u"c"}},
        {false, false, true, false, {u"a", u"d"}},
        {false, false, false, true, {u"a", u"e"}},
        {true, true, true, true, {u"a", u"b", u"c", u"d", u"e", u"f"}},
    };
    for (const Case& k : cases)
    {
        QoSymbol out;
        Impl(a)->CollectDocuments(out, k.other, k.same, k.includes, k.redefines, nullptr);
        EXPECT_EQ(Names(out), k.expected) << k.other << k.same << k.includes << k.redefines;
    }

    struct Sink : QoXMLVal_NamespacePrefixSink
    {
        void AddNamespaceNode(QoXMLData*) override {}
        // The text is taken without a null check, which holds because all six documents here have
        // a namespace.
        void AddNamespace(const QoSymbol& ns) override { seen.insert(ns.c_str()); }
        std::set<std::u16string> seen;
    } sink;
    QoSymbol out;
    // With all flags off the set would hold just a, yet the sink hears of urn:b and urn:f too:
    // namespaces are reported for the documents walked, not for those chosen.
    Impl(a)->CollectDocuments(out, false, false, false, false, &sink);
    EXPECT_EQ(sink.seen, (std::set<std::u16string>{u"urn:a", u"urn:b", u"urn:f"}));

    // Visible: a, its includes closure (d, e), the imports closure members of a's namespace (c) and
    // those whose own imported namespaces hold theirs; b is in a's imported namespaces but b's are not.
    QoSymbol visible;
    Impl(a)->CollectVisibleDocuments(visible, false, nullptr);
    EXPECT_EQ(Names(visible), (std::set<std::u16string>{u"a", u"c", u"d", u"e"}));
    QoSymbol all;
    // The second argument lifts the namespace condition, so b and f, which were held back above,
    // come in as well.
    Impl(a)->CollectVisibleDocuments(all, true, nullptr);
    EXPECT_EQ(Names(all), (std::set<std::u16string>{u"a", u"b", u"c", u"d", u"e", u"f"}));
    QoSymbol fromB;
    // The document given last supplies the namespace that imports are measured against. With b it
    // is urn:b, so b comes in and c, an import of urn:a, drops out, while d and e stay because
    // includes and redefinitions do not depend on it.
    Impl(a)->CollectVisibleDocuments(fromB, false, Impl(b));
    EXPECT_EQ(Names(fromB), (std::set<std::u16string>{u"a", u"b", u"d", u"e"}));
    // The documents refer to each other in a cycle, a to d to f to a, so the lists are emptied by
    // hand.
    for (const QoSymbol& s : {a, b, c, d, e, f})
        Impl(s)->importedDocuments.clear(), Impl(s)->includedDocuments.clear(),
            Impl(s)->redefinedDocuments.clear();
}

TEST_F(GrammarTest, QNamesResolveWithTheClausesOfWhatIsMissing)
{
    const QoSymbol user =
        Doc("urn:g", "<xs:simpleType name='t'><xs:restriction base='xs:string'/></xs:simpleType>");
    const QoSymbol plain =
        Doc("", "<xs:simpleType name='p'><xs:restriction base='xs:string'/></xs:simpleType>");
    struct Case
    {
        const QoSymbol* from;
        const char16_t* local;
        const char16_t* ns;
        int32_t kind;
        const char* clause;
    };
    // Kind 0 means that the name resolves. A name without namespace that cannot be seen from a
    // namespaced schema gives clause 4.1, and a missing name in a namespace gives 4.2. Names of
    // the schema namespace have a clause of their own, the same for a type that is withheld and
    // one that does not exist.
    const Case cases[] = {
        {&user, u"t", u"urn:g", 0, ""},
        {&user, u"string", kXS, 0, ""},
        {&user, u"anySimpleType", kXS, 0, ""},
        {&user, u"anySimpleType", kXSI, 0, ""},
        // A type of the schema for schemas that is not a built-in one is not for other schemas.
        {&user, u"derivationControl", kXS, k_Schema_src_resolve, "s4s_component_unavailable"},
        {&user, u"nothing", kXS, k_Schema_src_resolve, "s4s_component_unavailable"},
        {&user, u"string", kXSI, k_Schema_src_resolve, "4.2"},
        {&user, u"t", nullptr, k_Schema_src_resolve, "4.1"},
        {&user, u"u", u"urn:g", k_Schema_src_resolve, "4.2"},
        {&plain, u"p", nullptr, 0, ""},
        {&plain, u"t", u"urn:g", k_Schema_src_resolve, "4.2"},
        {&user, u"t", u"urn:g", k_Schema_src_resolve, "4.2"}, // as a notation: kinds have spaces of their own
    };
    int i = 0;
    for (const Case& c : cases)
    {
        // The counter is raised before the comparison, so 12 is the last row of the table. A row
        // inserted before it moves the notation case, and this number has to move with it. The
        // first row asks for the same name as a type and succeeds.
        const int kind = ++i == 12 ? SymbolSpaceNotations : SymbolSpaceTypes;
        EXPECT_EQ(Raised(*c.from, c.local, c.ns, kind), std::make_pair(c.kind, std::string(c.clause)))
            << "case " << i << " " << SchemaU8(c.local);
    }
    // The built-in schema itself sees its own types.
    QoSymbol builtIn = validator->GetBuiltInSchema();
    // This is the name that was refused to the user schema in the table, so it is the asking
    // document that decides.
    EXPECT_TRUE(Impl(builtIn)
                    ->LookUpQName(Impl(builtIn), nullptr, QoSymbol(u"derivationControl"), QoSymbol(kXS),
                                  SymbolSpaceTypes, true, false)
                    .GetPointer());
    // Without raising, a miss is empty.
    EXPECT_FALSE(Impl(user)
                     ->LookUpQName(Impl(user), nullptr, QoSymbol(u"u"), QoSymbol(u"urn:g"), SymbolSpaceTypes,
                                   false, false)
                     .GetPointer());
    // A reference of another document loaded by the same validator is not seen from here.
    EXPECT_EQ(Raised(plain, u"t", nullptr).second, "4.1");
}

TEST_F(GrammarTest, ComponentsOfOtherNamespacesAreVisibleOnlyWhenImported)
{
    const QoSymbol user = Doc("urn:a", "");
    const QoSymbol imported =
        Doc("urn:b", "<xs:simpleType name='x'><xs:restriction base='xs:string'/></xs:simpleType>");
    // Only the list of documents is set, not the list of imported namespaces. The two are kept
    // apart: the first says what can be reached, the second what may be seen.
    Impl(user)->importedDocuments = {imported};
    EXPECT_EQ(Raised(user, u"x", u"urn:b").second, "4.2") << "reachable, but its namespace is not imported";
    // A validator that sees every namespace finds it.
    validator->SetFlags(QoXMLVal_SchemaValidator::FlagUnimportedVisible);
    EXPECT_EQ(Raised(user, u"x", u"urn:b").first, 0);
    // The flag has to go before the next step, or the look-up below would succeed because of it
    // and not because of the imported namespace.
    validator->SetFlags(0);
    Impl(user)->importedNamespaces.insert(u"urn:b");
    EXPECT_EQ(Raised(user, u"x", u"urn:b").first, 0);
    // Without imports the imported document is never looked into.
    EXPECT_FALSE(Impl(user)
                     ->FindInDocumentAndReferences(Impl(user), QoSymbol(u"x"), QoSymbol(u"urn:b"),
                                                   SymbolSpaceTypes, true)
                     .GetPointer());
    // The same call with the last argument false follows the import list and finds x, so that
    // argument alone decides whether imports are searched.
    EXPECT_TRUE(Impl(user)
                    ->FindInDocumentAndReferences(Impl(user), QoSymbol(u"x"), QoSymbol(u"urn:b"),
                                                  SymbolSpaceTypes, false)
                    .GetPointer());
    // Included documents are looked into either way.
    const QoSymbol included =
        Doc("urn:a", "<xs:simpleType name='i'><xs:restriction base='xs:string'/></xs:simpleType>");
    Impl(user)->includedDocuments = {included};
    EXPECT_TRUE(Impl(user)
                    ->FindInDocumentAndReferences(Impl(user), QoSymbol(u"i"), QoSymbol(u"urn:a"),
                                                  SymbolSpaceTypes, true)
                    .GetPointer());
    Impl(user)->importedDocuments.clear();
    Impl(user)->includedDocuments.clear();
}

TEST_F(GrammarTest, ChameleonsRedefinitionsAndRedefinedComponents)
{
    const QoSymbol host =
        Doc("urn:c", "<xs:simpleType name='h'><xs:restriction base='xs:string'/></xs:simpleType>");
    // A document included into a namespaced schema is read as a copy of the including schema's namespace.
    QoSymbol copy;
    // Made by hand and not through Bare, so it is not in the fixture's list and the test releases
    // it at the end.
    auto* chameleon = new QoXMLVal_SchemaImpl(nullptr, validator);
    copy._SetImpl(chameleon);
    chameleon->targetNamespace = QoSymbol(u"urn:c");
    // The copy source marks the document as a copy. A name without namespace is then also looked
    // for in the schema's own namespace, so h is found as a component of urn:c.
    chameleon->copySource = Impl(host);
    chameleon->includedDocuments = {host};
    EXPECT_TRUE(
        chameleon->LookUpQName(chameleon, nullptr, QoSymbol(u"h"), QoSymbol(), SymbolSpaceTypes, true, false)
            .GetPointer());
    // It has the same namespace and the same include but no copy source, so the name without
    // namespace stays without one and the look-up ends in clause 4.1.
    QoSymbol notACopy = Bare(u"urn:c", u"n");
    Impl(notACopy)->includedDocuments = {host};
    EXPECT_EQ(Raised(notACopy, u"h", nullptr).second, "4.1");
    Impl(notACopy)->includedDocuments.clear();

    // A redefined component is skipped by look-ups; the redefinition target answers for its own name
    // while a redefining definition resolves.
    const QoSymbol h = Impl(host)->Find(SymbolSpaceTypes, u"h");
    static_cast<QoXMLVal_RedefinableImpl*>(h.GetPointer())->isRedefined = 1;
    // The last argument decides about redefined components: false still returns h, true passes
    // over it. Name look-ups behave like the second form, hence clause 4.2 below.
    EXPECT_TRUE(Impl(host)->FindComponent(QoSymbol(u"h"), SymbolSpaceTypes, false).GetPointer());
    EXPECT_FALSE(Impl(host)->FindComponent(QoSymbol(u"h"), SymbolSpaceTypes, true).GetPointer());
    EXPECT_EQ(Raised(host, u"h", u"urn:c").second, "4.2");
    // While this is set, the otherwise skipped h answers to its name, which lets a redefining type
    // name the old definition as its base. The kind still has to match, so asking for a notation
    // fails.
    validator->SetRedefinedComponent(h);
    EXPECT_EQ(Raised(host, u"h", u"urn:c").first, 0);
    EXPECT_EQ(Raised(host, u"h", u"urn:c", SymbolSpaceNotations).second, "4.2") << "a type is no notation";
    // Cleared again because it holds for the whole validator and not just for one look-up.
    validator->SetRedefinedComponent(QoSymbol());
    chameleon->includedDocuments.clear();
    chameleon->ReleaseReferences(nullptr);
}

TEST_F(GrammarTest, InstanceQNamesResolveThroughTheGrammarsOfTheRootSpace)
{
    const QoSymbol doc =
        Doc("urn:i", "<xs:simpleType name='v'><xs:restriction base='xs:string'/></xs:simpleType>");
    QoSymbol root = facade.GetRootSymbolSpace()->GetSet();
    // Files the document under the grammar of urn:i in the root space. Instance look-ups search
    // those grammars, so the document must be added before the first of them.
    validator->AddSchemaDocument(doc, root, false);
    auto lookUp = [&](const char16_t* local, const char16_t* ns) {
        return Impl(doc)->LookUpInstanceQName(nullptr, QoSymbol(local), QoSymbol(ns), SymbolSpaceTypes,
                                              false);
    };
    // Only resolved components answer.
    QoXMLVal_SimpleTypeDefinitionImpl* v = AsSimpleType(Impl(doc)->Find(SymbolSpaceTypes, u"v"));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(lookUp(u"v", u"urn:i").GetPointer());
    // Only the state bit changes, and the type stays in its grammar. The empty answer therefore
    // comes from the state, and setting the bit again brings the type back.
    v->stateFlags &= ~QoXMLVal_SchemaComponentImpl::StateResolved;
    EXPECT_FALSE(lookUp(u"v", u"urn:i").GetPointer());
    v->stateFlags |= QoXMLVal_SchemaComponentImpl::StateResolved;
    EXPECT_TRUE(lookUp(u"int", kXS).GetPointer());
    // The pointers are compared because this type is one shared object, whichever way it is
    // reached.
    EXPECT_EQ(lookUp(u"anySimpleType", kXS).GetPointer(), QoXMLVal_anySimpleTypeImpl::Get().GetPointer());
    EXPECT_FALSE(lookUp(u"v", u"urn:other").GetPointer());
    try
    {
        // The last argument asks for an exception. An instance look-up raises a kind of its own,
        // not the one that references inside schemas raise.
        Impl(doc)->LookUpInstanceQName(nullptr, QoSymbol(u"w"), QoSymbol(u"urn:i"), SymbolSpaceTypes, true);
        FAIL() << "nothing raised";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_cvc_resolve_instance);
    }
    // The information-set callbacks find the grammar in the same space.
    QoXMLValInfoset_validator callbacks;
    callbacks.SetTarget(validator);
    // Starts with a leftover value, and before the second call it holds the grammar of urn:i. A
    // miss must answer null and not whatever was there before.
    QoSymbol grammar(u"stale");
    EXPECT_TRUE(Impl(callbacks.FindSchemaForNamespace(grammar, QoSymbol(u"urn:i")))->GetDocuments().size() ==
                1);
    EXPECT_TRUE(callbacks.FindSchemaForNamespace(grammar, QoSymbol(u"urn:none")).IsNull());
    QoXMLVal_SchemaValidator::ForgetDocuments(root, QoSymbol());
}

TEST_F(GrammarTest, NamespaceSchemasAreMadeOncePerNamespaceAndFoundWithoutMaking)
{
    QoSymbol space = QoSymbol::MakeSet(QoSymbol());
    // Asked on an empty space, this form returns null and makes nothing; the grammars come into
    // being only with the calls to FindNamespaceSchema below.
    EXPECT_FALSE(QoXMLVal_SchemaValidator::FindSpaceSchema(QoSymbol(u"urn:n"), space).GetPointer());
    EXPECT_FALSE(QoXMLVal_SchemaValidator::FindSpaceSchema(QoSymbol(), space).GetPointer());
    const QoSymbol n1 = validator->FindNamespaceSchema(QoSymbol(u"urn:n"), space);
    const QoSymbol n2 = validator->FindNamespaceSchema(QoSymbol(u"urn:n"), space);
    const QoSymbol none = validator->FindNamespaceSchema(QoSymbol(), space);
    ASSERT_TRUE(n1.GetPointer());
    EXPECT_EQ(n1.GetPointer(), n2.GetPointer());
    EXPECT_NE(none.GetPointer(), n1.GetPointer());
    EXPECT_TRUE(Impl(n1)->GetTargetNamespace() == QoSymbol(u"urn:n"));
    // The no-namespace grammar sits in the space itself, the others in a set named by their namespace.
    EXPECT_TRUE(space.SetFindText(u"schema").GetPointer());
    EXPECT_TRUE(space.SetFindText(u"urn:n").GetPointer());
    // The two entries are the grammar without namespace and the set for urn:n. The grammar of
    // urn:n lies one level deeper and is not counted.
    EXPECT_EQ(space.GetCount(), 2u);
    EXPECT_EQ(QoXMLVal_SchemaValidator::FindSpaceSchema(QoSymbol(u"urn:n"), space).GetPointer(),
              n1.GetPointer());

    // Documents go to the grammar of their namespace; forgetting their URIs reaches into the sets.
    const QoSymbol d1 = Doc("urn:n", "");
    const QoSymbol d2 = Doc("", "");
    validator->AddSchemaDocument(d1, space, false);
    validator->AddSchemaDocument(d2, space, false);
    EXPECT_EQ(Impl(n1)->GetDocuments().size(), 1u);
    EXPECT_EQ(Impl(none)->GetDocuments().size(), 1u);
    QoSymbol uris = QoSymbol::MakeSet(QoSymbol());
    uris.SetInsert(Impl(d1)->GetDocumentURI(), false);
    uris.SetInsert(Impl(d2)->GetDocumentURI(), false);
    // One call with both URIs empties grammars on two levels. The grammar objects themselves stay,
    // so n1 and none can still be asked.
    QoXMLVal_SchemaValidator::ForgetDocuments(space, uris);
    EXPECT_TRUE(Impl(n1)->GetDocuments().empty());
    EXPECT_TRUE(Impl(none)->GetDocuments().empty());
}

TEST_F(GrammarTest, MarkKeepsTheEntitiesLoadedSoFarAndSweepHandsOverTheLaterOnes)
{
    auto entity = [](const char16_t* location)
    {
        QoSymbol e;
        e._SetImpl(new QoXMLVal_entityImpl(nullptr, QoSymbol(location)));
        return e;
    };
    // Lays out a space by hand: two named sets, each holding pairs of a location and its entity,
    // so an entity is found by its location.
    QoSymbol space = QoSymbol::MakeSet(QoSymbol());
    QoSymbol entities = QoSymbol::MakeSet(QoSymbol(u"/entities"));
    QoSymbol unresolved = QoSymbol::MakeSet(QoSymbol(u"/unresolved"));
    space.SetInsert(entities, false);
    space.SetInsert(unresolved, false);
    const QoSymbol early = entity(u"file:///early.xsd");
    const QoSymbol hidden = entity(u"file:///hidden.xsd");
    entities.SetInsert(QoSymbol::MakePair(QoSymbol(u"file:///early.xsd"), early), false);
    unresolved.SetInsert(QoSymbol::MakePair(QoSymbol(u"file:///hidden.xsd"), hidden), false);
    // Mode 1 sets the mark on the entities present now. Whatever is added later has no mark, and
    // that is how the sweep knows it.
    QoXMLVal_SchemaValidator::MarkSpace(space, 1, nullptr);
    EXPECT_TRUE(QoXMLVal_entity(early).GetImpl()->mark);
    EXPECT_FALSE(QoXMLVal_entity(hidden).GetImpl()->mark) << "never into /unresolved";

    const QoSymbol late = entity(u"file:///late.xsd");
    entities.SetInsert(QoSymbol::MakePair(QoSymbol(u"file:///late.xsd"), late), false);
    QoSymbol collected;
    // Mode 2 takes the unmarked entities out of their set and hands them over in a vector, which
    // is made here from a null symbol. The hidden entity has no mark either, so the count of 1
    // also shows that its set is not entered.
    QoXMLVal_SchemaValidator::MarkSpace(space, 2, &collected);
    ASSERT_EQ(collected.GetCount(), 1u);
    EXPECT_EQ(collected.VectorGetAt(0).GetPointer(), late.GetPointer());
    EXPECT_TRUE(entities.SetFindText(u"file:///early.xsd").GetPointer());
    EXPECT_FALSE(entities.SetFindText(u"file:///late.xsd").GetPointer());
    EXPECT_TRUE(unresolved.SetFindText(u"file:///hidden.xsd").GetPointer()) << "the sweep leaves it too";
}

TEST_F(GrammarTest, ANullSchemaHandleAnswersNeutrally)
{
    const QoXMLVal_Schema none;
    EXPECT_EQ(none.GetImpl(), nullptr);
    // Addresses can be taken because these getters return references, even for a null handle. What
    // they refer to must be a null symbol.
    for (const QoSymbol* space :
         {&none.GetTypeDefinitions(), &none.GetAttributeDeclarations(), &none.GetElementDeclarations(),
          &none.GetAttributeGroups(), &none.GetModelGroups(), &none.GetNotations(), &none.GetAnnotations(),
          &none.GetTargetNamespace(), &none.GetFinalDefault()})
        EXPECT_EQ(space->GetPointer(), nullptr);
    EXPECT_EQ(none.GetChangeStamp(), 0u);
    EXPECT_FALSE(none.FindComponent(QoSymbol(u"string"), SymbolSpaceTypes, false).GetPointer());
    EXPECT_FALSE(
        none.LookUpQName(nullptr, nullptr, QoSymbol(u"string"), QoSymbol(kXS), SymbolSpaceTypes, true, false)
            .GetPointer());
    // These two have no result to check; on a null handle they just have to return.
    none.RegisterWithValidator();
    none.MarkKept();
    // Writing makes a schema.
    QoXMLVal_Schema made;
    made.SetTargetNamespace(QoSymbol(u"urn:m"), validator);
    ASSERT_NE(made.GetImpl(), nullptr);
    EXPECT_TRUE(made.GetTargetNamespace() == QoSymbol(u"urn:m"));
}

TEST_F(GrammarTest, TheBuiltInTypeNamesAreTheFortySixOfTheSchemaForSchemas)
{
    QoSymbol names;
    FillBuiltInTypeNames(names);
    EXPECT_EQ(names.GetCount(), 46u);
    // Every one but anyType (a complex type) and anySimpleType is a simple type of the built-in schema.
    size_t found = 0;
    // Adds one for each name that BuiltIn answers, so 45 out of 46 leaves exactly one name without
    // an answer.
    for (const QoSymbol& n : *static_cast<const QoSymbolSetImpl*>(names.GetPointer()))
        found += BuiltIn(n.c_str()) != nullptr;
    EXPECT_EQ(found, 45u);
}

TEST_F(GrammarTest, AttributeValuesAreReadAsTheInformationSetHasThem)
{
    // An empty value is read as null, not as an empty text. Character references are decoded in
    // decimal and hexadecimal, so 41 hexadecimal gives A and 66 decimal gives B, and 1F600 becomes
    // the surrogate pair D83D DE00. A reference to character 0 names no character and stays as
    // written.
    struct Case
    {
        const char* written;  // in the document, between apostrophes
        const char16_t* expected; // the value read; null for none
    };
    // A white space character written as a reference stays itself; one written as such is a space.
    const Case cases[] = {
        {"t:name", u"t:name"},
        {"", nullptr},
        {"a&#9;b", u"a\tb"},
        {"a&#10;b", u"a\nb"},
        {"&amp;lead", u"&lead"},
        {"end&lt;", u"end<"},
        {"&#x41;&#66;", u"AB"},
        {"x&#x1F600;y", u"x\U0001F600y"},
        {"&#0;kept", u"&#0;kept"},
        {"a&quot;b&apos;", u"a\"b'"},
        {"a b", u"a b"},
    };
    std::string attributes;
    // Row i becomes the attribute a followed by i, which is how the loop below pairs each value
    // with its row. Values stand between apostrophes, so a row has to write an apostrophe as a
    // reference.
    for (size_t i = 0; i < std::size(cases); ++i)
        attributes += " a" + std::to_string(i) + "='" + cases[i].written + "'";
    const std::filesystem::path path = folder / "values.xml";
    // Line ends and tabs written as such are white space characters read as spaces.
    std::ofstream(path, std::ios::binary) << "<r" << attributes << " tab='a\tb' lines='a\r\nb\nc'/>";
    QoXMLData* document = Load(path);
    ASSERT_TRUE(document);
    QoXMLData* root = document->GetFirstChildElement();
    ASSERT_TRUE(root);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::u16string name = SchemaU16("a" + std::to_string(i));
        const QoSymbol value = AttributeValueText(root->FindAttribute(name.c_str()));
        if (cases[i].expected == nullptr)
            EXPECT_TRUE(value.IsNull()) << cases[i].written;
        else
            EXPECT_EQ(std::u16string(value.c_str()), cases[i].expected) << cases[i].written;
    }
    EXPECT_EQ(SchemaU8(AttributeValueText(root->FindAttribute(u"tab")).c_str()), "a b");
    // The carriage return and line feed count as one line end and give one space; read singly they
    // would give two between a and b. The file is written in binary mode so that both characters
    // reach the parser as they stand.
    EXPECT_EQ(SchemaU8(AttributeValueText(root->FindAttribute(u"lines")).c_str()), "a b c");
    EXPECT_TRUE(AttributeValueText(nullptr).IsNull());
}

} // namespace
