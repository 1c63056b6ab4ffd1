/*
 * Checks how URIs are shortened to a prefix and a local name and expanded again, and how edits of
 * the declared prefixes are undone. A URI is split into namespace and local name, the namespace is
 * looked up among the declarations, and on request a prefix is generated for one that has none.
 * Adding, changing and deleting can record themselves in an undo step; playing that step backwards
 * fills a second step for the redo. The tests compare text snapshots of declarations and flags
 * around such edits.
 */
#include "rdf/model/QoRDFAbbreviator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "Libs/qocore/QoUTF8.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "tests/rdf/model/RDFModelTestSupport.h"
#include "tests/support/TestPaths.h"

namespace
{

#define ABBR_NS u"http://example.org/ns#"

std::string PrefixSnapshot(const QoRDFAbbreviator& a)
{
    std::string out;
    for (const QoRDFPrefixEntry& e : a.GetPrefixes())
        out += RDFNarrow(e.prefix) + "=" + RDFNarrow(e.namespaceURI) + (e.generated ? " gen" : "") + "\n";
    out += "changed " + std::to_string(a.ArePrefixesChanged()) + " rdf " +
           std::to_string(a.IsRDFPrefixTouched());
    return out;
}

TEST(RDFAbbreviatorTest, SplitNamespace)
{
    QoRDFAbbreviator a;
    struct Case
    {
        const char16_t* uri;
        const char16_t* namespacePart;
    };
    // The local name must begin with a letter-like character: "a#1x" and "a#-x" do not split,
    // while "a#x-1.y" does, since digits, hyphens and dots may follow. A URI that ends in its
    // separator has no local name and so gives no namespace.
    const Case cases[] = {
        {QO_RDF_NAMESPACE u"type", QO_RDF_NAMESPACE},
        {u"http://example.org/a/b", u"http://example.org/a/"},
        {u"http://example.org/a#", nullptr},
        {u"http://example.org/a/", nullptr},
        {u"http://example.org/a#1x", nullptr},
        {u"http://example.org/a#-x", nullptr},
        {u"http://example.org/a#x-1.y", u"http://example.org/a#"},
        {u"http://example.org/p:q", u"http://example.org/p:"}, // the walk stops at ':'
        {u"urn:isbn:x", nullptr},
        {u"name", nullptr},
        {u"", nullptr},
        {u"http://example.org/a b#c", u"http://example.org/a b#"}, // rooted once escaped
    };
    for (const Case& c : cases)
        EXPECT_EQ(RDFText(a.SplitNamespace(QoSymbol(c.uri))), c.namespacePart ? c.namespacePart : u"")
            << RDFNarrow(QoSymbol(c.uri));
}

TEST(RDFAbbreviatorTest, AbbreviateAndExpand)
{
    QoRDFAbbreviator a;
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(ABBR_NS)));
    EXPECT_EQ(RDFText(a.Abbreviate(QoSymbol(ABBR_NS u"thing"), false)), u"ex:thing");
    EXPECT_EQ(RDFText(a.Expand(QoSymbol(u"ex:thing"))), ABBR_NS u"thing");
    EXPECT_EQ(RDFText(a.Expand(QoSymbol(u"no:thing"))), u"no:thing");
    EXPECT_EQ(RDFText(a.Expand(QoSymbol(u"thing"))), u"thing") << "no default namespace declared";

    // Without permission to create a prefix the URI comes back whole, and the look-up after it
    // shows that nothing was declared on the side.
    EXPECT_EQ(RDFText(a.Abbreviate(QoSymbol(u"http://other.org/x"), false)), u"http://other.org/x");
    EXPECT_EQ(a.FindNamespaceEntry(QoSymbol(u"http://other.org/")), nullptr);
    EXPECT_EQ(RDFText(a.Abbreviate(QoSymbol(u"http://other.org/x"), true)), u"prefix1:x");
    EXPECT_TRUE(a.FindPrefixEntry(QoSymbol(u"prefix1"))->generated);
    // prefix3 is taken by hand so that the numbering has to skip it: after prefix1 the generated
    // names are prefix2 and then prefix4.
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"prefix3"), QoSymbol(u"http://three.org/")));
    EXPECT_EQ(RDFText(a.Abbreviate(QoSymbol(u"http://two.org/y"), true)), u"prefix2:y");
    EXPECT_EQ(RDFText(a.Abbreviate(QoSymbol(u"http://four.org/y"), true)), u"prefix4:y");

    // The default namespace.
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(), QoSymbol(QO_RDF_NAMESPACE)));
    // A null prefix declares the default namespace, so the short form has no colon and a bare name
    // can now be expanded.
    EXPECT_EQ(RDFText(a.Abbreviate(QoSymbol(QoRDFVocabularyRDF::psz_type), false)), u"type");
    EXPECT_EQ(RDFText(a.Expand(QoSymbol(u"type"))), QoRDFVocabularyRDF::psz_type);
}

TEST(RDFAbbreviatorTest, SeveralPrefixesOfOneNamespaceChooseTheFirstDeclared)
{
    QoRDFAbbreviator a;
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"zz"), QoSymbol(ABBR_NS)));
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"aa"), QoSymbol(ABBR_NS)));
    // Asked repeatedly, since the answer must not drift. The order of declaration decides, not the
    // alphabet, which would put aa first.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RDFText(a.FindNamespaceEntry(QoSymbol(ABBR_NS))->prefix), u"zz");
    QoRDFAbbreviator copy(a);
    EXPECT_EQ(RDFText(copy.Abbreviate(QoSymbol(ABBR_NS u"x"), false)), u"zz:x");
    a.DeletePrefix(QoSymbol(u"zz"));
    EXPECT_EQ(RDFText(a.FindNamespaceEntry(QoSymbol(ABBR_NS))->prefix), u"aa");
    EXPECT_EQ(RDFText(copy.FindNamespaceEntry(QoSymbol(ABBR_NS))->prefix), u"zz") << "a snapshot";
}

TEST(RDFAbbreviatorTest, AddTwiceAndDeleteUnknown)
{
    QoRDFAbbreviator a;
    QoRDFUndoStep step;
    // Adding returns the stored entry, or null when the prefix is already declared, even if the
    // namespace differs.
    ASSERT_NE(a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(ABBR_NS)), &step), nullptr);
    EXPECT_EQ(a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"http://x/")), &step), nullptr);
    EXPECT_EQ(step.GetPartCount(), 1) << "a refused addition records nothing";
    EXPECT_FALSE(a.DeletePrefix(QoSymbol(u"nope"), &step));
    EXPECT_EQ(step.GetPartCount(), 1);
    // Cleared because the addition above may have set it, which would hide whether the failed
    // change does.
    a.SetPrefixesChanged(false);
    QoRDFPrefixEntry entry(QoSymbol(u"nope"), QoSymbol());
    EXPECT_FALSE(a.ChangePrefix(entry, QoSymbol(u"x")));
    EXPECT_FALSE(a.ArePrefixesChanged());
}

TEST(RDFAbbreviatorTest, DeletingRdfUndoesWithItsFlags)
{
    QoRDFAbbreviator a;
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), QoSymbol(QO_RDF_NAMESPACE)));
    // Both flags are put down by hand, so the snapshot starts without them; the deletion must
    // raise them and the undo must take them back along with restoring the entry.
    a.SetPrefixesChanged(false);
    a.SetRDFPrefixTouched(false);
    const std::string before = PrefixSnapshot(a);
    QoRDFUndoStep step;
    ASSERT_TRUE(a.DeletePrefix(QoSymbol(u"rdf"), &step));
    EXPECT_TRUE(a.IsRDFPrefixTouched());
    EXPECT_TRUE(a.ArePrefixesChanged());
    QoRDFUndoStep redo;
    // Undoing fills redo with the reverse actions. Running redo with a null second argument
    // records nothing further and leaves rdf deleted again.
    QoRDFUndoStep::PerformBackwards(&step, &redo);
    EXPECT_EQ(PrefixSnapshot(a), before);
    QoRDFUndoStep::PerformBackwards(&redo, nullptr);
    EXPECT_EQ(a.FindPrefixEntry(QoSymbol(u"rdf")), nullptr);
}

TEST(RDFAbbreviatorTest, ChangePrefixRenamesAndRebinds)
{
    QoRDFAbbreviator a;
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(ABBR_NS)));
    const std::string before = PrefixSnapshot(a);
    QoRDFUndoStep step;
    // The entry names the prefix to change and carries the new namespace; the new prefix is a
    // separate argument. On success the entry is updated to that prefix.
    QoRDFPrefixEntry entry(QoSymbol(u"ex"), QoSymbol(u"http://new.org/"));
    ASSERT_TRUE(a.ChangePrefix(entry, QoSymbol(u"nw"), &step));
    EXPECT_EQ(RDFText(entry.prefix), u"nw");
    EXPECT_EQ(a.FindPrefixEntry(QoSymbol(u"ex")), nullptr);
    EXPECT_EQ(RDFText(a.FindPrefixEntry(QoSymbol(u"nw"))->namespaceURI), u"http://new.org/");
    QoRDFUndoStep::PerformBackwards(&step, nullptr);
    EXPECT_EQ(PrefixSnapshot(a), before);

    // Onto a declared prefix: the deletion stays.
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"taken"), QoSymbol(u"http://t/")));
    // The old entry is removed before the new one is added. As "taken" is already declared, the
    // addition is refused and the result is false although ex is gone.
    QoRDFPrefixEntry clash(QoSymbol(u"ex"), QoSymbol());
    EXPECT_FALSE(a.ChangePrefix(clash, QoSymbol(u"taken")));
    EXPECT_EQ(a.FindPrefixEntry(QoSymbol(u"ex")), nullptr);
}

TEST(RDFAbbreviatorTest, AbbreviationFollowsEveryChangeOfTheDeclarations)
{
    // The same names asked for again and again, as a grid refill does, between changes of the
    // prefixes: every answer must be that of the declarations as they are now.
    QoRDFAbbreviator a;
    const QoSymbol name(ABBR_NS u"thing");
    const QoSymbol other(u"http://other.org/x");
    // Asks for both names without creating prefixes, so the check does not alter the declarations
    // it looks at.
    auto both = [&] { return RDFNarrow(a.Abbreviate(name, false)) + " " + RDFNarrow(a.Abbreviate(other, false)); };
    EXPECT_EQ(both(), RDFNarrow(name) + " http://other.org/x");
    EXPECT_EQ(both(), RDFNarrow(name) + " http://other.org/x");
    QoRDFUndoStep step;
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(ABBR_NS)), &step);
    EXPECT_EQ(both(), "ex:thing http://other.org/x");
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"o"), QoSymbol(u"http://other.org/")));
    EXPECT_EQ(both(), "ex:thing o:x");
    // A null namespace in the entry keeps the one already bound, so this only renames ex to nw.
    QoRDFPrefixEntry entry(QoSymbol(u"ex"), QoSymbol());
    ASSERT_TRUE(a.ChangePrefix(entry, QoSymbol(u"nw")));
    EXPECT_EQ(both(), "nw:thing o:x");
    ASSERT_TRUE(a.DeletePrefix(QoSymbol(u"o")));
    EXPECT_EQ(both(), "nw:thing http://other.org/x");
    // Created on request, then used without it.
    EXPECT_EQ(RDFNarrow(a.Abbreviate(other, true)), "prefix1:x");
    EXPECT_EQ(both(), "nw:thing prefix1:x");
    // A second declaration of the namespace does not take over; the first one's deletion hands on.
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"second"), QoSymbol(ABBR_NS)));
    EXPECT_EQ(both(), "nw:thing prefix1:x");
    ASSERT_TRUE(a.DeletePrefix(QoSymbol(u"nw")));
    EXPECT_EQ(both(), "second:thing prefix1:x");
    // Clearing removes the generated prefix1 as well as the declared ones, so both names show in
    // full again.
    a.ClearPrefixes();
    EXPECT_EQ(both(), RDFNarrow(name) + " http://other.org/x");
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(), QoSymbol(ABBR_NS)));
    EXPECT_EQ(both(), "thing http://other.org/x");
}

TEST(RDFAbbreviatorTest, RandomPrefixEditsUndoAndRedoExactly)
{
    // Small pools make clashes frequent over 80 edits. The empty prefix is the default namespace,
    // and rdf brings its own flag into play.
    const char16_t* prefixes[] = {u"", u"a", u"b", u"rdf", u"c"};
    const char16_t* namespaces[] = {ABBR_NS, QO_RDF_NAMESPACE, u"http://x.org/", u""};
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        // Fixed seeds and a plain remainder give the same sequence with each standard library,
        // unlike the library's distributions, so the seed and edit in a failure message are enough
        // to repeat it.
        std::mt19937 random(seed);
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        QoRDFAbbreviator a;
        for (int edit = 0; edit < 80; ++edit)
        {
            const std::string before = PrefixSnapshot(a);
            QoRDFUndoStep step;
            const QoSymbol prefix(prefixes[pick(5)]);
            // The results are ignored: a refused edit, or a change that got no further than its
            // deletion, must undo and redo exactly too.
            switch (pick(3))
            {
            case 0:
                a.AddPrefix(QoRDFPrefixEntry(prefix, QoSymbol(namespaces[pick(4)])), &step);
                break;
            case 1:
                a.DeletePrefix(prefix, &step);
                break;
            default:
            {
                QoRDFPrefixEntry entry(prefix, QoSymbol(namespaces[pick(4)]));
                a.ChangePrefix(entry, QoSymbol(prefixes[pick(5)]), &step);
                break;
            }
            }
            const std::string after = PrefixSnapshot(a);
            const QoRDFPrefixEntry* chosen = a.FindNamespaceEntry(QoSymbol(ABBR_NS));
            // Kept as text, since the undo below may remove the entry the pointer refers to. The
            // dash means no entry, which differs from the empty default prefix.
            const std::u16string chosenPrefix = chosen ? RDFText(chosen->prefix) : u"-";
            QoRDFUndoStep redo;
            QoRDFUndoStep::PerformBackwards(&step, &redo);
            ASSERT_EQ(PrefixSnapshot(a), before) << "seed " << seed << " edit " << edit;
            QoRDFUndoStep::PerformBackwards(&redo, nullptr);
            ASSERT_EQ(PrefixSnapshot(a), after) << "seed " << seed << " edit " << edit;
            chosen = a.FindNamespaceEntry(QoSymbol(ABBR_NS));
            EXPECT_EQ(chosen ? RDFText(chosen->prefix) : u"-", chosenPrefix)
                << "abbreviation stable over undo";
        }
    }
}

// Every URI of real vocabularies that splits abbreviates and expands back to itself.
TEST(RDFAbbreviatorTest, RealVocabulariesRoundTrip)
{
    const std::filesystem::path folder = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "the shared test data is absent: " << folder;
    QoRDFAbbreviator a;
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), QoSymbol(QO_RDF_NAMESPACE)));
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdfs"), QoSymbol(QO_RDFS_NAMESPACE)));
    a.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"owl"), QoSymbol(QO_OWL_NAMESPACE)));
    size_t files = 0, split = 0;
    std::set<std::string> seen;
    for (const auto& item : std::filesystem::directory_iterator(folder))
    {
        if (item.path().extension() != ".nt")
            continue;
        ++files;
        std::ifstream in(item.path());
        std::string line;
        while (std::getline(in, line))
        {
            // The URIs of a line: every <...> outside a literal (a literal holds no '<' here
            // before its closing quote, and URIs never hold '"').
            size_t at = 0;
            while ((at = line.find('<', at)) != std::string::npos)
            {
                const size_t end = line.find('>', at);
                // Without a quote, find gives the largest possible value and the line is read on.
                // With a quote before this bracket the rest is dropped, and with it the datatype
                // URI of a literal.
                if (end == std::string::npos || line.find('"') < at)
                    break;
                const std::string uri = line.substr(at + 1, end - at - 1);
                at = end + 1;
                if (!seen.insert(uri).second)
                    continue;
                const QoSymbol symbol(QoUTF8::Decode(uri));
                if (a.SplitNamespace(symbol).IsNull())
                    continue;
                ++split;
                // Creating prefixes is allowed here, so a URI that splits must come out shortened;
                // the inequality below keeps an unchanged URI from passing the round trip
                // trivially.
                const QoSymbol name = a.Abbreviate(symbol, true);
                EXPECT_NE(RDFText(name), RDFText(symbol)) << uri;
                EXPECT_EQ(RDFText(a.Expand(name)), RDFText(symbol)) << uri << " as " << RDFNarrow(name);
            }
        }
    }
    // Floors instead of exact counts keep the test from passing on a nearly empty folder, yet
    // allow files to be added.
    EXPECT_GE(files, 4u);
    EXPECT_GT(split, 250u);
    EXPECT_NE(a.FindPrefixEntry(QoSymbol(u"prefix1")), nullptr);
}

} // namespace

#undef ABBR_NS
