// The choice lists of the in-place editors: the 36 datatypes as the document abbreviates them, the
// language codes with the document's own tags (judged by python3-rdflib on real documents), and the
// reference candidates by the edited place and the level.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFValueChoices.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "tests/rdf/editing/RDFEditActionSupport.h"
#include "tests/rdf/editing/RDFEditingPeerSupport.h"

namespace
{

// Turns the symbols into sorted UTF-8 strings, so a list can be compared with plain literals and a
// failed comparison prints readable names.
std::set<std::string> Texts(const QoRDFNameSet& set)
{
    std::set<std::string> texts;
    for (const QoSymbol& symbol : set)
        texts.insert(RDFUtf8(symbol));
    return texts;
}

const char* const Datatypes[] = {
    "string",
    "normalizedString",
    "token",
    "language",
    "NMTOKEN",
    "Name",
    "NCName",
    "boolean",
    "decimal",
    "float",
    "double",
    "integer",
    "positiveInteger",
    "nonPositiveInteger",
    "negativeInteger",
    "nonNegativeInteger",
    "long",
    "int",
    "short",
    "byte",
    "unsignedLong",
    "unsignedInt",
    "unsignedShort",
    "unsignedByte",
    "dateTime",
    "time",
    "date",
    "gYearMonth",
    "gYear",
    "gMonthDay",
    "gDay",
    "gMonth",
    "hexBinary",
    "base64Binary",
    "anyURI",
};

} // namespace

// Adds the comparison side to the action fixture. Expected lists are built straight from
// QoRDFResourceListing or from the repository, then held against what the choice functions return
// for a node.
class RDFValueChoicesTest : public RDFEditActionTestBase
{
protected:
    // Puts the handle into roots, so a node created inside an expression outlives it. TearDown
    // clears roots before the base class takes the model down.
    QoRDFGUINode Kept(const QoRDFGUINode& node)
    {
        roots.push_back(node);
        return node;
    }
    // Builds an expected list by calling the listing directly, so the tests check which list a
    // place gets, not how its entries are gathered. The mask reaches the property listing only; a
    // number other than 1 to 3 lists the ontologies.
    std::set<std::string> Listing(int which, int32_t level, uint32_t mask = 0)
    {
        QoRDFNameSet set;
        QoRDFResourceListing listing;
        // The listing writes through this pointer, so the set has to be in place before an Add
        // call.
        listing.names = &set;
        switch (which)
        {
        case 1:
            listing.AddClasses(Repository(), level, false);
            break;
        case 2:
            listing.AddProperties(Repository(), level, false, mask);
            break;
        case 3:
            listing.AddInstances(Repository(), level, false);
            break;
        default:
            listing.AddOntologies(Repository(), level, false);
            break;
        }
        return Texts(set);
    }
    // Expected result where a place accepts every resource that has a name. It reads the
    // repository at the time of the call, so it follows the document loaded last.
    std::set<std::string> AllNamed()
    {
        std::set<std::string> texts;
        for (const QoRDFResource& resource : Repository()->GetResources())
        {
            if (resource.GetKind() != QoRDFResource::KIND_ANONYMOUS)
                texts.insert(Utf8(GetResourceDisplayName(resource).View()));
        }
        return texts;
    }
    // The set comes by value, so the caller's copy stays as it was. A name already present adds
    // nothing: with owl:Thing in the listing, adding owl:Thing and owl:Nothing makes the set one
    // larger, not two.
    static std::set<std::string> With(std::set<std::string> texts, std::initializer_list<const char*> more)
    {
        texts.insert(more.begin(), more.end());
        return texts;
    }
    // The first node under the top whose line contains the text.
    static QoRDFGUINode Under(const QoRDFGUINode& top, const std::string& text)
    {
        QoRDFGUINode found;
        RDFWalkTree(top,
                    [&](const QoRDFGUINode& node, int)
                    {
                        // The walk goes on after a match, so the null test is what keeps the first
                        // one. The text may stand anywhere in the line, unlike in Find, which
                        // wants it at the start.
                        if (found.IsNull() && RDFNodeLine(node).find(text) != std::string::npos)
                            found = node;
                    });
        // ASSERT macros need a function returning void, so a miss is only recorded here and the
        // null handle goes back to the caller.
        EXPECT_FALSE(found.IsNull()) << text;
        return found;
    }
    // Starts from an empty set, so the returned count has to equal the number of entries; this is
    // checked on each use.
    static std::set<std::string> Choices(const QoRDFGUINode& node)
    {
        QoRDFNameSet set;
        const int64_t count = GetResourceChoices(node, &set);
        EXPECT_EQ(count, static_cast<int64_t>(set.size()));
        return Texts(set);
    }
};

TEST_F(RDFValueChoicesTest, DatatypesAsTheDocumentShowsThem)
{
    LoadPeople(3);
    const QoRDFGUINode node = Kept(Node("alice"));
    QoRDFNameSet set;
    EXPECT_EQ(GetDatatypeChoices(node, &set), 36);
    std::set<std::string> expected;
    // The array has 35 names, all in the xsd namespace; rdf:XMLLiteral below brings the total to
    // the 36 counted above.
    for (const char* name : Datatypes)
        expected.insert(std::string("xsd:") + name);
    expected.insert("rdf:XMLLiteral");
    EXPECT_EQ(Texts(set), expected);
    // With prefixes expanded: the URIs.
    context->GetHook()->SetExpandPrefixes(1);
    set.clear();
    // Expanding prefixes changes the text of the entries, not their number: xsd:gYearMonth becomes
    // the full URI looked up next.
    EXPECT_EQ(GetDatatypeChoices(node, &set), 36);
    EXPECT_EQ(Texts(set).count("http://www.w3.org/2001/XMLSchema#gYearMonth"), 1u);
    // A missing set and an empty node are each answered with 0.
    EXPECT_EQ(GetDatatypeChoices(node, nullptr), 0);
    EXPECT_EQ(GetDatatypeChoices(QoRDFGUINode(), &set), 0);
}

TEST_F(RDFValueChoicesTest, LanguageCodesAndTheDocumentsTagsAgainstRdflib)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    QoRDFNameSet codes;
    // An assertion, because these codes are the base of each expected list in the loop below.
    ASSERT_EQ(FillLanguageCodeSet(&codes), 560);
    const std::set<std::string> codeTexts = Texts(codes);
    const std::string data = QO_TESTDATA_DIR;
    const std::vector<std::string> files = {data + "/ontologies/foaf.rdf", data + "/ontologies/skos.rdf",
                                            data + "/ontologies/dcterms.rdf",
                                            data + "/owl-tests/owl1/miscellaneous/consistent001.rdf"};
    std::vector<std::string> input(files.begin(), files.end());
    // Declared outside the try block because the comparison after the catch still reads it.
    std::vector<std::string> peer;
    try
    {
        // The script prints one line per file, holding the distinct language tags of its literals
        // in hex so that any character survives the pipe. A literal without a tag is printed as
        // "-", since an empty word would be lost when the line is split.
        peer = PythonPeer::Run(R"PY(
import rdflib
for path in lines:
    g = rdflib.Graph().parse(path, format='xml')
    tags = set()
    for o in g.objects():
        if isinstance(o, rdflib.Literal):
            tags.add(o.language or '')
    print(' '.join(sorted(hexunits(t) if t else '-' for t in tags)))
)PY",
                               input);
    }
    catch (const std::exception& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << e.what();
    }
    // The loop indexes both vectors with the same i, so a missing output line has to stop the test
    // here.
    ASSERT_EQ(peer.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i]);
        LoadFile(files[i], 3);
        std::set<std::string> tags;
        std::istringstream words(peer[i]);
        // Undoes the script's encoding, "-" becoming the empty tag. A file without literals gives
        // an empty line, and the loop then adds no tags.
        for (std::string word; words >> word;)
            tags.insert(word == "-" ? std::string() : Utf8(PythonPeer::UnitsFromHex(word)));
        // A union: a document tag that is already a code adds nothing, while one new tag makes the
        // expected list one entry longer than the codes.
        std::set<std::string> expected = codeTexts;
        expected.insert(tags.begin(), tags.end());
        QoRDFNameSet set;
        // This entry is absent from the expected set, so the comparison passes only if the call
        // replaces what the set held instead of adding to it.
        set.insert(QoSymbol(u"left over"));
        // The node of any resource of the document.
        const QoRDFGUINode node = Kept(QoRDFGUINode::Create(*Repository()->GetResources().begin(), 0, 0));
        EXPECT_EQ(GetLanguageChoices(node, &set), static_cast<int64_t>(expected.size()));
        EXPECT_EQ(Texts(set), expected);
    }
}

TEST_F(RDFValueChoicesTest, ReferenceCandidatesByPlaceAndLevel)
{
    LoadPeople(3);
    const QoRDFGUINode student = Kept(Node("Student"));
    const QoRDFGUINode property = Kept(Node("enrolledIn"));
    const QoRDFGUINode bob = Kept(Node("bob"));
    // Top-level nodes answer the list of their own type.
    EXPECT_EQ(Choices(student), With(Listing(1, 3), {"owl:Thing", "owl:Nothing"}));
    // Properties and individuals get the bare listing; owl:Thing and owl:Nothing are expected as
    // extras for the class node only.
    EXPECT_EQ(Choices(property), Listing(2, 3));
    EXPECT_EQ(Choices(bob), Listing(3, 3));
    // The superclass of a class: classes.
    const QoRDFGUINode subClassOf = Under(student, "6/38");
    // The group is indexed with [0] next, so an empty one has to end the test first.
    ASSERT_FALSE(subClassOf->GetChildGroupC().empty());
    EXPECT_EQ(Choices(subClassOf->GetChildGroupC()[0]), With(Listing(1, 3), {"owl:Thing", "owl:Nothing"}));
    // A restriction's property: object and datatype properties under a class group.
    QoRDFGUINode restricted;
    // There is no null test here, so the last matching member is kept, unlike in the walks that
    // keep the first.
    for (const QoRDFGUINode& member : subClassOf->GetChildGroupC())
    {
        if (member->GetType() == QO_NODE_RESTRICTION_PROPERTY)
            restricted = member;
    }
    ASSERT_FALSE(restricted.IsNull());
    // The mask joins two bits, 0x1000000 and 0x100000, and narrows the property list; the
    // top-level property node above is compared with mask 0.
    EXPECT_EQ(Choices(restricted), Listing(2, 3, 0x1100000));
    // The object of a user property's statement at OWL DL: individuals.
    QoRDFGUINode knows;
    RDFWalkTree(bob,
                [&](const QoRDFGUINode& node, int)
                {
                    // The opening bracket ties the match to a line that shows the predicate in
                    // brackets, so a bare mention of ex:knows does not count.
                    if (knows.IsNull() && RDFNodeLine(node).find("[ex:knows") != std::string::npos)
                        knows = node;
                });
    ASSERT_FALSE(knows.IsNull());
    ASSERT_FALSE(knows->GetChildGroupC().empty());
    EXPECT_EQ(Choices(knows->GetChildGroupC()[0]), Listing(3, 3));
}

TEST_F(RDFValueChoicesTest, OWLFullAndRDFListAllNamedResources)
{
    LoadPeople(2);
    QoRDFGUINode bob = Kept(Node("bob"));
    QoRDFGUINode knows;
    RDFWalkTree(bob,
                [&](const QoRDFGUINode& node, int)
                {
                    if (knows.IsNull() && RDFNodeLine(node).find("[ex:knows") != std::string::npos)
                        knows = node;
                });
    ASSERT_FALSE(knows.IsNull());
    // The same place under bob that gives only individuals at level 3 gives every named resource
    // at level 2, plus the two OWL classes.
    EXPECT_EQ(Choices(knows->GetChildGroupC()[0]), With(AllNamed(), {"owl:Thing", "owl:Nothing"}));
    // A predicate row at the RDF level: every named resource, without owl:Thing unless the document has it.
    LoadPeople(0);
    QoRDFGUINode row;
    // bob is looked up again because the second load replaced the document that the earlier nodes
    // were made from.
    RDFWalkTree(Kept(Node("bob")),
                [&](const QoRDFGUINode& node, int)
                {
                    if (row.IsNull() && node->GetType() == QO_NODE_PREDICATE)
                        row = node;
                });
    ASSERT_FALSE(row.IsNull());
    EXPECT_EQ(Choices(row), AllNamed());
    // Confirms that the document itself does not name owl:Thing; without this, the equality above
    // would not show that nothing was added.
    EXPECT_EQ(AllNamed().count("owl:Thing"), 0u);
    EXPECT_EQ(GetResourceChoices(QoRDFGUINode(), nullptr), 0);
}

TEST_F(RDFValueChoicesTest, ValueEditorsOfferTheListsOfTheirNode)
{
    LoadPeople(3);
    // The view takes the first editor of the category it needs among the item's roles.
    auto editor = [](const QoRDFGUINode& node, int32_t category)
    {
        // CollectItemActions takes an array of 15 roles; a role the node does not fill stays a
        // null handle, so the loop tests for null before reading the category.
        QoRDFGUIAction roles[15];
        node.CollectItemActions(roles);
        for (const QoRDFGUIAction& role : roles)
        {
            if (!role.IsNull() && role->GetCategory() == category)
                return role;
        }
        // A null handle means the node has no editor of that category; the walk below uses this to
        // pass over such nodes.
        return QoRDFGUIAction();
    };
    QoRDFGUINode literal;
    QoRDFGUINode object;
    QoRDFGUIAction datatype, language, reference;
    RDFWalkTree(Kept(Node("bob")),
                [&](const QoRDFGUINode& node, int)
                {
                    // The node type alone is not enough: a literal without a datatype editor is
                    // skipped. Both editors are taken from the one literal, so their lists can be
                    // compared with that node's own.
                    if (literal.IsNull() && node->GetType() == QO_NODE_LITERAL &&
                        !editor(node, QO_ACTION_SET_DATATYPE).IsNull())
                    {
                        literal = node;
                        datatype = editor(node, QO_ACTION_SET_DATATYPE);
                        language = editor(node, QO_ACTION_SET_LANGUAGE);
                    }
                    if (object.IsNull() && node->GetType() == QO_NODE_INDIVIDUAL &&
                        !editor(node, QO_ACTION_CHANGE_REFERENCE).IsNull())
                    {
                        object = node;
                        reference = editor(node, QO_ACTION_CHANGE_REFERENCE);
                    }
                });
    // literal is set together with datatype, and object together with reference, so these checks
    // cover the nodes as well.
    ASSERT_FALSE(datatype.IsNull());
    ASSERT_FALSE(language.IsNull());
    ASSERT_FALSE(reference.IsNull());
    QoRDFNameSet byEditor, byNode;
    // The editor and the node fill separate sets, so equal counts and equal contents are both
    // tested.
    EXPECT_EQ(GetDatatypeChoices(datatype, &byEditor), GetDatatypeChoices(literal, &byNode));
    EXPECT_EQ(byEditor, byNode);
    byEditor.clear();
    byNode.clear();
    // Only a lower bound, as the total depends on the document's tags; the exact size is checked
    // against rdflib in the language test.
    EXPECT_GT(GetLanguageChoices(language, &byEditor), 500);
    GetLanguageChoices(literal, &byNode);
    EXPECT_EQ(byEditor, byNode);
    byEditor.clear();
    EXPECT_EQ(GetResourceChoices(reference, &byEditor), static_cast<int64_t>(Choices(object).size()));
    EXPECT_EQ(Texts(byEditor), Choices(object));
    EXPECT_EQ(Texts(byEditor), Listing(3, 3));
    // An empty handle or no set: nothing.
    QoRDFNameSet none;
    // All three calls share one set, so the single emptiness check after them covers each.
    EXPECT_EQ(GetDatatypeChoices(QoRDFGUIAction(), &none), 0);
    EXPECT_EQ(GetLanguageChoices(QoRDFGUIAction(), &none), 0);
    EXPECT_EQ(GetResourceChoices(QoRDFGUIAction(), &none), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(GetResourceChoices(reference, nullptr), 0);
}
