/*
 * Checks the texts shown for resources and the way back from a typed text to a URI. Going forward,
 * a text comes from a declared prefix, the document base or a blank node form, and a flag tells
 * raw forms from abbreviated ones. Going back, a typed name is resolved in a repository and either
 * renames the resource or fills a message. The fixture supplies a repository with a base URI and a
 * hook that can switch abbreviation off, and renames are undone so that one resource serves many
 * cases.
 */
#include "rdf/model/QoRDFDisplayName.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFUndo.h"
#include "tests/rdf/model/RDFModelTestSupport.h"

namespace
{

#define NAME_BASE u"http://example.org/onto"

struct DisplayNameFixture : ::testing::Test
{
    // Owned by the fixture and declared before the repository, whose constructor takes the
    // pointer; members are initialised in this order.
    QoRDFSemanticRepositoryHook* hook = new QoRDFSemanticRepositoryHook;
    std::unique_ptr<QoRDFRepository> repository = std::make_unique<QoRDFRepository>(hook);

    DisplayNameFixture() { repository->SetMainDocumentBaseURI(QoSymbol(NAME_BASE)); }
    ~DisplayNameFixture() override
    {
        // The repository was built on the hook's address, so it goes first.
        repository.reset();
        delete hook;
    }
    QoRDFResource Register(const char16_t* uri) { return repository->RegisterResource(QoRDFResource(uri)); }
    std::string Text(const QoRDFResource& resource, bool* raw = nullptr)
    {
        return GetResourceDisplayText(resource, raw).ToUTF8String();
    }
};

TEST_F(DisplayNameFixture, DisplayTexts)
{
    QoRDFResource anonymous = Register(u"http://example.org/x");
    // Shown numbers count from one and stored ones from zero, so number 2 reads as "blank node 3".
    ASSERT_TRUE(anonymous.MakeAnonymousNumbered(2));
    bool raw = false;
    EXPECT_EQ(Text(anonymous, &raw), "blank node 3");
    EXPECT_TRUE(raw);
    QoRDFResource named = Register(u"http://example.org/y");
    ASSERT_TRUE(named.SetNodeID(QoSymbol(u"b1")));
    EXPECT_EQ(Text(named, &raw), "b1");
    EXPECT_TRUE(raw);
    EXPECT_EQ(GetBlankNodeLabel(named).ToUTF8String(), "_:b1");

    const QoRDFResource local = Register(NAME_BASE u"#x");
    EXPECT_EQ(Text(local, &raw), "#x");
    EXPECT_TRUE(raw);
    // This URI also begins with the text of the base, but "logy" follows instead of the #, so it
    // must not be cut down to a fragment.
    const QoRDFResource longer = Register(NAME_BASE u"logy#x");
    EXPECT_EQ(Text(longer), "http://example.org/ontology#x") << "the base must end where the # starts";
    const QoRDFResource spaced = Register(u"http://example.org/a%20b%C3%A9");
    EXPECT_EQ(Text(spaced), "http://example.org/a b\xC3\xA9") << "percent-decoded as UTF-8";
    const QoRDFResource accented = Register(u"http://example.org/\u00e9t\u00e9");
    EXPECT_EQ(Text(accented), "http://example.org/\xC3\xA9t\xC3\xA9") << "characters never encoded stay";
    const QoRDFResource file = Register(u"file:///tmp/a%20b");
    EXPECT_EQ(Text(file), "file:///tmp/a%20b") << "file URIs stay encoded";

    // Declared only now, so that the checks above meet no prefix. The same resource changes from
    // "#x" to "o:x": a prefix goes before the form relative to the base.
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"o"), QoSymbol(NAME_BASE u"#")));
    EXPECT_EQ(Text(local, &raw), "o:x");
    EXPECT_FALSE(raw);
}

TEST_F(DisplayNameFixture, DisplayNames)
{
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"o"), QoSymbol(NAME_BASE u"#")));
    QoRDFResource plain = Register(NAME_BASE u"#plain");
    QoRDFResource cls = Register(NAME_BASE u"#Cls");
    cls.SetTypeFlags(TF_OWL_CLASS);
    // Has no type flags and no declared prefix, so its name keeps %20. Once the owl:Thing flag is
    // set further down, the name becomes the decoded display text.
    QoRDFResource unknown = Register(u"http://elsewhere.org/u%20v");
    EXPECT_EQ(GetResourceDisplayName(plain).ToUTF8String(), "o:plain");
    EXPECT_EQ(GetResourceDisplayName(cls).ToUTF8String(), "o:Cls");
    EXPECT_EQ(GetResourceDisplayName(unknown).ToUTF8String(), "http://elsewhere.org/u%20v")
        << "the abbreviation, not the display text";
    unknown.SetTypeFlags(TERM_OWL_CARDINALITY);
    EXPECT_EQ(GetResourceDisplayName(unknown).ToUTF8String(), "http://elsewhere.org/u%20v")
        << "a property code is no class, though it shares a bit with owl:Thing";
    unknown.SetTypeFlags(TF_OWL_THING);
    EXPECT_EQ(GetResourceDisplayName(unknown).ToUTF8String(), "http://elsewhere.org/u v");
    QoRDFResource named = Register(u"http://example.org/n");
    named.SetNodeID(QoSymbol(u"n1"));
    EXPECT_EQ(GetResourceDisplayName(named).ToUTF8String(), "_:n1");

    // With the flag on, a URI is shown in full despite its declared prefix; turning it off must
    // bring the short form back with no change to the prefixes.
    hook->SetExpandPrefixes(1);
    EXPECT_EQ(GetResourceDisplayName(plain).ToUTF8String(), "http://example.org/onto#plain");
    EXPECT_TRUE(AbbreviateForDisplay(plain.GetURI(), repository.get()) == plain.GetURI());
    hook->SetExpandPrefixes(0);
    EXPECT_TRUE(AbbreviateForDisplay(plain.GetURI(), repository.get()).EqualsText(u"o:plain"));
}

TEST_F(DisplayNameFixture, Renames)
{
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"o"), QoSymbol(NAME_BASE u"#")));
    Register(NAME_BASE u"#taken");
    QoRDFResource holder = Register(u"http://example.org/holder");
    // Number 4 is shown as index 5, so the request for "blank node 5" in the table meets an
    // existing node. "blank node 12" is free and becomes number 11, written 0000000b in
    // hexadecimal.
    holder.MakeAnonymousNumbered(4);
    struct Case
    {
        const char16_t* text;
        bool blankForms;
        std::string message; // empty: renamed to uri
        std::string uri;
    } cases[] = {
        {u"", true, "The name of a resource is required here (abbreviated form or URI).", ""},
        {u"blank node 0", true, "'blank node 0' is not a valid blank node index.", ""},
        {u"blank node 3x", true, "'blank node 3x' is not a valid blank node index.", ""},
        {u"blank node 99999999999", true, "'blank node 99999999999' is not a valid blank node index.", ""},
        {u"blank node 5", true, "Blank node with index 5 already exists.", ""},
        {u"blank node 12", true, "", "qordftemp:0000000b"},
        {u"o:fresh", true, "", "http://example.org/onto#fresh"},
        {u"o:taken", true,
         "Resource cannot be changed to URI 'o:taken' because another one with this URI already exists.", ""},
        {u"http://example.org/onto#taken", true,
         "Resource cannot be changed to URI 'http://example.org/onto#taken' because another one with this "
         "URI "
         "already exists.",
         ""},
        {u"_:b7", true, "", "qordfnode:b7"},
        {u"_:b7", false, "", "_:b7"}, // the lenient parse takes it as it stands
        {u"#frag", true, "", "http://example.org/onto#frag"},
        {u"http://example.org/with space", true, "", "http://example.org/with space"},
        {u"urn:x:y", true, "", "urn:x:y"},
    };
    // Names show in full under the expand-prefixes flag, and a first build leaves it set: a typed
    // name with a declared prefix is expanded all the same, never taken as a URI of scheme "o".
    for (int32_t flag : {0, 1})
        for (const Case& c : cases)
        {
            hook->SetExpandPrefixes(flag);
            SCOPED_TRACE(RDFNarrow(QoSymbol(c.text)) + " flag " + std::to_string(flag));
            // The undo at the end of each case gives the resource its old URI back, so the next
            // case starts from the same name.
            QoRDFResource resource = Register(u"http://example.org/renamed");
            const std::string before = RDFNarrow(resource.GetURI());
            QoRDFUndoStep step;
            // Filled beforehand, so that a successful rename is seen to empty the message.
            QoString message(u"stale");
            SetResourceNameFromText(repository.get(), resource, c.text, &step, c.blankForms, message);
            EXPECT_EQ(message.ToUTF8String(), c.message);
            if (c.message.empty())
            {
                EXPECT_EQ(RDFNarrow(resource.GetURI()), c.uri);
                QoRDFUndoStep::PerformBackwards(&step, nullptr);
            }
            else
                QoRDFUndoStep::PerformBackwards(&step, nullptr);
            // Holds for refusals as well: their step is also played back and must leave the URI as
            // it was.
            EXPECT_EQ(RDFNarrow(resource.GetURI()), before);
        }
}

TEST(RDFDisplayNameTest, RelativeNamesNeedABase)
{
    QoRDFRepository repository;
    QoRDFResource resource = repository.RegisterResource(QoRDFResource(u"http://example.org/r"));
    QoString message;
    // This repository was given no base URI, so a name without a scheme cannot be completed and
    // the resource keeps its URI. The step may be null when no undo is wanted.
    SetResourceNameFromText(&repository, resource, u"relative", nullptr, true, message);
    EXPECT_EQ(message.ToUTF8String(), "Impossible to resolve URI 'relative' against the base URI.");
    EXPECT_TRUE(resource.GetURI().EqualsText(u"http://example.org/r"));
}

// A node ID of a document other than the main one keeps the document's number in its URI.
TEST(RDFDisplayNameTest, NodeIDsInOtherDocuments)
{
    QoRDFResource resource(u"http://example.org/r");
    // The document number 3 goes between the scheme name and the colon, which keeps this b2 apart
    // from a b2 of another document. The shown name leaves the number out.
    ASSERT_TRUE(resource.SetNodeIDInDocument(QoSymbol(u"b2"), 3));
    EXPECT_EQ(RDFNarrow(resource.GetURI()), "qordfnode3:b2");
    EXPECT_EQ(resource.GetKind(), QoRDFResource::KIND_NODE_ID);
    EXPECT_TRUE(resource.GetNodeID().EqualsText(u"b2"));
    EXPECT_EQ(GetResourceDisplayName(resource).ToUTF8String(), "_:b2");
}

#undef NAME_BASE

} // namespace
