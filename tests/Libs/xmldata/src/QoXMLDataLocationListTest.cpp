/*
 * Checks how a node of a QoXMLData tree is turned into a location and found again through it.
 * MakeLocation walks from the node towards the top and gives a path of steps, each with a kind, a
 * name and a zero-based index among like siblings; a QoXMLDataLocationList stores such locations
 * beside a pool of interned strings, and Find returns the position of a matching entry or the end.
 * Trees are built from a compact text by Build, or copied from libxml2 documents. The tests go
 * from single steps to the list and its positions, and end with real documents, where libxml2's
 * own node paths are the reference.
 */
#include "Libs/xmldata/src/QoXMLDataLocationList.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Libs/qocore/QoUTF8.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatalocationlisttest
{
using xmldatatest::Build;
using xmldatatest::Child;
using Step = QoXMLDataLocationStep;

namespace
{
// Owns a list handle for one test.
struct ListHolder
{
    ListHolder() : list(QoXMLDataLocationList::Create()) {}
    // Destroy takes the handle itself and sets it to null. A holder is declared in place in each
    // test and not copied, since two holders of one handle would destroy the same list twice.
    ~ListHolder() { QoXMLDataLocationList::Destroy(list); }
    QoXMLDataLocationList* list;
};

// XML declaration, a DOCTYPE with an internal subset, a comment and the root element:
//   doc: 0 XML, 1 DOCTYPE r, 2 comment, 3 r
//   DOCTYPE: 0 <!ELEMENT r (a|b)>, 1 <!ATTLIST a x ...>, 2 <!ATTLIST a z ...>, 3 <!ENTITY e>, 4 <!NOTATION n>
//   r: 0 a(@x=1), 1 b, 2 a(@x=2 "t1" <!--c--> "t2" <?p1?> <?p2?> <![CDATA[x]]>), 3 a
const char* const Fixture = "XML,"
                            "#10:r(#12:r(#12:a,#12:b),#13:a(#13:x,#13:y),#13:a(#13:z),#14:e,#15:n),"
                            "!top,"
                            "r(a(@x=1),b,a(@x=2,\"t1\",!c,\"t2\",?p1,?p2,[x]),a)";

// The node reached from the top by child indexes.
const QoXMLData* At(const QoXMLData* top, std::initializer_list<int> path)
{
    // An empty path gives top itself. Attributes count as children and come first, so in Fixture
    // {3, 0, 0} is the x of the first a, and {3, 2, 1} is the text "t1" behind the attribute of
    // the second a. An index that leads nowhere ends the walk with null, which callers check
    // before use.
    const QoXMLData* node = top;
    for (int n : path)
    {
        node = Child(node, n);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

// Steps as "kind:name:index" joined by "/"; a step without a name shows "-". Steps whose two names
// differ show both as "pooled|name".
std::string Describe(const QoXMLDataLocation& location)
{
    std::string out;
    for (const Step& s : location.GetSteps())
    {
        if (!out.empty())
            out += "/";
        out += std::to_string(s.kind) + ":";
        // The pointers are compared, not the texts: equal addresses mean that the step's name is
        // the pooled one. A step with a null pooled name and the name s is shown as "-|s", which
        // is how the scanned element further down is told from ordinary nodes.
        if (s.pooledName == s.name)
            out += s.name ? xmldatatest::Utf8(s.name) : "-";
        else
            out += (s.pooledName ? xmldatatest::Utf8(s.pooledName) : "-") + "|" +
                   (s.name ? xmldatatest::Utf8(s.name) : "-");
        out += ":" + std::to_string(s.index);
    }
    return out;
}

// Passes no document name and returns just the steps, so position and length need a test of their
// own. The value switch asks for the place of a node's value instead of the node; a root, if
// given, cuts the path above it.
std::string StepsOf(QoXMLDataLocationList* list, const QoXMLData* node, bool value,
                    const QoXMLData* root = nullptr)
{
    QoXMLDataLocation location;
    QoXMLDataLocationList::MakeLocation(list, location, node, nullptr, value, root);
    return Describe(location);
}

// Every node below top in document order, attributes included.
void Collect(const QoXMLData* node, std::vector<const QoXMLData*>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        // The parent is stored before its children. The look-up test over two trees needs this
        // order, since a declaration must come before the pieces that share its location.
        out.push_back(pos->node);
        Collect(pos->node, out);
    }
}

// An element that a lazy scan would give: it knows its own index among its siblings.
class ScannedElement : public QoXMLDataElement
{
public:
    ScannedElement(const char16_t* name, QoXMLDataStore* store, long long index)
        : QoXMLDataElement(name, nullptr, store), index(index)
    {
    }
    // Returning true makes MakeLocation take the index from here instead of counting the siblings.
    // The index given to the constructor can therefore differ from the node's real place in the
    // parent's list.
    bool GetScannedLocation(long long& out) const override
    {
        out = index;
        return true;
    }
    long long index;
};
} // namespace

// ---- building the steps of a node ----

struct StepsCase
{
    const char* label;
    std::initializer_list<int> path;
    // For an element, true adds a step for its first text, whether or not there is one; for an
    // attribute it changes the step's kind from 3 to 4. Texts give the same step either way.
    bool value;
    const char* expected;
};

TEST(QoXMLDataLocationListTest, StepsOfEveryNodeKind)
{
    // The step kinds that appear here are 1 element, 3 attribute name, 4 attribute value, 5 text,
    // 6 CDATA section, 7 processing instruction, 8 comment, 9 XML declaration, 10 element, 11
    // attribute-list, 13 entity and 14 notation declaration, and 15 DOCTYPE. They are not the
    // numbers written after # in Fixture: the entity is #14 there but step kind 13, and the
    // DOCTYPE is #10 but step kind 15. Mixing up the two sets gives wrong expectations.
    const StepsCase cases[] = {
        {"XML declaration", {0}, false, "9:-:0"},
        {"DOCTYPE", {1}, false, "15:r:0"},
        {"element declaration", {1, 0}, false, "15:r:0/10:r:0"},
        {"a content particle is located by its declaration", {1, 0, 1}, false, "15:r:0/10:r:0"},
        {"first attribute-list declaration", {1, 1}, false, "15:r:0/11:-:0"},
        {"second attribute-list declaration counts the first", {1, 2}, false, "15:r:0/11:-:1"},
        {"a piece of a definition is located by the definition", {1, 2, 0}, false, "15:r:0/11:-:1"},
        {"entity declaration", {1, 3}, false, "15:r:0/13:e:0"},
        {"notation declaration", {1, 4}, false, "15:r:0/14:n:0"},
        {"comment before the root", {2}, false, "8:-:0"},
        {"root element", {3}, false, "1:r:0"},
        {"root element, value", {3}, true, "1:r:0/5:-:0"},
        {"first a", {3, 0}, false, "1:r:0/1:a:0"},
        {"b is counted among b's only", {3, 1}, false, "1:r:0/1:b:0"},
        {"second a, with a b between", {3, 2}, false, "1:r:0/1:a:1"},
        {"third a", {3, 3}, false, "1:r:0/1:a:2"},
        {"third a, value", {3, 3}, true, "1:r:0/1:a:2/5:-:0"},
        {"attribute name", {3, 0, 0}, false, "1:r:0/1:a:0/3:x:0"},
        {"attribute value", {3, 0, 0}, true, "1:r:0/1:a:0/4:x:0"},
        {"attribute of the second a", {3, 2, 0}, false, "1:r:0/1:a:1/3:x:0"},
        {"first text", {3, 2, 1}, false, "1:r:0/1:a:1/5:-:0"},
        {"second text", {3, 2, 3}, false, "1:r:0/1:a:1/5:-:1"},
        {"a text is the same with the value switch", {3, 2, 3}, true, "1:r:0/1:a:1/5:-:1"},
        {"comment", {3, 2, 2}, false, "1:r:0/1:a:1/8:-:0"},
        {"first processing instruction", {3, 2, 4}, false, "1:r:0/1:a:1/7:-:0"},
        {"second processing instruction, other target", {3, 2, 5}, false, "1:r:0/1:a:1/7:-:1"},
        {"CDATA section", {3, 2, 6}, false, "1:r:0/1:a:1/6:-:0"},
    };
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    ListHolder holder;
    for (const StepsCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const QoXMLData* node = At(&doc, c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(StepsOf(holder.list, node, c.value), c.expected);
    }
}

TEST(QoXMLDataLocationListTest, StepNamesAreInternedInTheListPool)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    ListHolder holder;
    // This is the x of the second a, so its path has three steps: r, a and x.
    const QoXMLData* attr = At(&doc, {3, 2, 0});
    QoXMLDataLocation location;
    QoXMLDataLocationList::MakeLocation(holder.list, location, attr, nullptr, false);
    ASSERT_EQ(location.GetSteps().size(), 3u);
    for (const Step& s : location.GetSteps())
    {
        // Interned in the list, not borrowed from the document's store.
        EXPECT_EQ(s.pooledName, s.name);
        // For char16_t pointers EXPECT_EQ compares addresses. Interning the step's text again must
        // give the very pointer the step holds, which shows that the name lives in the list's
        // pool.
        EXPECT_EQ(s.name, QoXMLDataLocationList::InternString(holder.list, s.name));
    }
    // The document's own copy of the name is at another address, so the step's name does not
    // depend on the document's store.
    EXPECT_NE(location.GetSteps()[2].name, attr->GetName());
}

TEST(QoXMLDataLocationListTest, NothingForNullOrDocumentNodes)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    ListHolder holder;
    EXPECT_EQ(StepsOf(holder.list, nullptr, false), "");
    // The document gives no step of its own, and the value switch does not add a text step to it
    // either. This is why the paths of ordinary nodes begin with the first node below the
    // document.
    EXPECT_EQ(StepsOf(holder.list, &doc, true), "");
}

TEST(QoXMLDataLocationListTest, RootIsLeftOut)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    ListHolder holder;
    const QoXMLData* r = At(&doc, {3});
    const QoXMLData* secondA = At(&doc, {3, 2});
    const QoXMLData* text = At(&doc, {3, 2, 3});
    // With r as the root the first step is dropped, and "1:r:0/1:a:1" becomes "1:a:1". The index
    // stays 1, because it is counted among the siblings and does not depend on where the path
    // starts.
    EXPECT_EQ(StepsOf(holder.list, secondA, false, r), "1:a:1");
    EXPECT_EQ(StepsOf(holder.list, text, false, secondA), "5:-:1");
    EXPECT_EQ(StepsOf(holder.list, text, false, &doc), "1:r:0/1:a:1/5:-:1");
    // A root that is not above the node changes nothing.
    EXPECT_EQ(StepsOf(holder.list, text, false, At(&doc, {3, 0})), "1:r:0/1:a:1/5:-:1");
    // The root itself gets its step when it is the node.
    EXPECT_EQ(StepsOf(holder.list, r, false, r), "1:r:0");
}

TEST(QoXMLDataLocationListTest, DocumentsStopThePathEntitiesDoNot)
{
    QoXMLDataXMLDocStruct doc;
    // An external entity and a DTD document hung below an element, as the validator keeps them.
    Build(&doc, "x(p,p(#1:(y,y)),#2:(#14:e,#14:e))");
    ListHolder holder;
    // The path goes through x, the second p, the entity and its second y. The entity adds no step,
    // so y follows directly on p.
    EXPECT_EQ(StepsOf(holder.list, At(&doc, {0, 1, 0, 1}), false), "1:x:0/1:p:1/1:y:1");
    // The walk up from the second e ends at the inner document, so x does not appear although it
    // is above that document in the tree.
    EXPECT_EQ(StepsOf(holder.list, At(&doc, {0, 2, 1}), false), "13:e:1");
}

TEST(QoXMLDataLocationListTest, ScannedNodeSuppliesItsIndexAndKeepsItsName)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "r(s,s)");
    QoXMLData* r = Child(&doc, 0);
    auto* scanned = new ScannedElement(u"s", doc.GetStore(), 7);
    // There are two s elements before this one, so counting would give index 2. The 7 it reports
    // is expected below and proves that no counting took place.
    r->AppendChild(scanned);
    ListHolder holder;

    QoXMLDataLocation location;
    QoXMLDataLocationList::MakeLocation(holder.list, location, scanned, nullptr, false);
    ASSERT_EQ(location.GetSteps().size(), 2u);
    const Step& s = location.GetSteps()[1];
    EXPECT_EQ(s.kind, Step::KindElement);
    EXPECT_EQ(s.index, 7);
    EXPECT_EQ(s.pooledName, nullptr);
    // The step borrows the node's own name and leaves pooledName null. Such a step is good only as
    // long as the name's storage is, unlike the steps of ordinary nodes, whose names live in the
    // list's pool.
    EXPECT_EQ(s.name, scanned->GetName());
    // The ordinary nodes above it are counted and interned as usual.
    EXPECT_EQ(Describe(location), "1:r:0/1:-|s:7");
}

TEST(QoXMLDataLocationListTest, NodeMissingFromItsParentsListHasIndexZero)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "r(a,a,a)");
    QoXMLData* r = Child(&doc, 0);
    // Points at its parent but is not listed there, as a node on its way in or out of a tree.
    QoXMLData* stray = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Element, doc.GetStore());
    stray->SetName(u"a");
    // Only the upward link is set. The walk up still finds r, but the count through r's children
    // never meets the node, and the three listed a elements must not make the index 3.
    stray->SetParent(r);
    ListHolder holder;
    EXPECT_EQ(StepsOf(holder.list, stray, false), "1:r:0/1:a:0");
    // The parent link is taken away before the node is deleted, since r has no entry for it that a
    // removal could find.
    stray->SetParent(nullptr);
    stray->DeleteSelf();
}

TEST(QoXMLDataLocationListTest, AttributeListDeclarationTakesTheRangeOfItsDeclaration)
{
    struct Case
    {
        const char* label;
        // Ranges are written as start and end, with -1 for none, while a location holds start and
        // length: 10 and 40 give position 10 and length 30. A location without a range has
        // position -1 and length 0.
        int firstStart, firstEnd, secondStart, secondEnd;
        std::initializer_list<int> node;
        // An attribute-list declaration without a range takes that of an earlier one, as when the
        // second was merged into the first; a later one does not count. A piece of a definition
        // follows the same path as its declaration.
        int64_t position, length;
    };
    const Case cases[] = {
        {"no ranges", -1, -1, -1, -1, {1, 2}, -1, 0},
        {"merged into the first", 10, 40, -1, -1, {1, 2}, 10, 30},
        {"a piece of the merged one", 10, 40, -1, -1, {1, 2, 0}, 10, 30},
        {"its own range wins", 10, 40, 50, 70, {1, 2}, 50, 20},
        {"its own range, first one", 10, 40, 50, 70, {1, 1}, 10, 30},
        {"a later declaration is not looked at", -1, -1, 50, 70, {1, 1}, -1, 0},
        {"other declarations keep no range", 10, 40, 50, 70, {1, 3}, -1, 0},
        {"elements keep no range", 10, 40, 50, 70, {3, 0}, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new document for each case, because the ranges are written into the nodes and would
        // otherwise carry over to the next case.
        QoXMLDataXMLDocStruct doc;
        Build(&doc, Fixture);
        // At returns a const pointer, but the nodes belong to the non-const doc above, so casting
        // the const away to set a range is allowed.
        const_cast<QoXMLData*>(At(&doc, {1, 1}))->SetSourceRange(c.firstStart, c.firstEnd);
        const_cast<QoXMLData*>(At(&doc, {1, 2}))->SetSourceRange(c.secondStart, c.secondEnd);
        // The entity declaration has a range of its own; only attribute lists use theirs.
        const_cast<QoXMLData*>(At(&doc, {1, 3}))->SetSourceRange(80, 90);
        ListHolder holder;
        QoXMLDataLocation location;
        QoXMLDataLocationList::MakeLocation(holder.list, location, At(&doc, c.node), u"u", false);
        EXPECT_EQ(location.GetPosition(), c.position);
        EXPECT_EQ(location.GetLength(), c.length);
    }
}

// ---- the list ----

TEST(QoXMLDataLocationListTest, MakeLocationReplacesTheLocation)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    ListHolder holder;
    // The location starts with a name, a range and a step, so that anything MakeLocation fails to
    // replace shows up. A leftover comment step would appear in Describe, and a leftover range
    // would be 5 and 6 instead of -1 and 0.
    QoXMLDataLocation location(u"old", 5, 6);
    location.AddStep({nullptr, nullptr, Step::KindComment, 3});
    const char16_t name[] = u"file:///a.xml";
    QoXMLDataLocationList::MakeLocation(holder.list, location, At(&doc, {3, 1}), name, false);
    EXPECT_EQ(Describe(location), "1:r:0/1:b:0");
    EXPECT_EQ(location.GetPosition(), -1);
    EXPECT_EQ(location.GetLength(), 0);
    ASSERT_NE(location.GetName(), nullptr);
    // The location must not keep the caller's array, which may go before the location does. The
    // name is the pool's copy, so it is valid as long as the pool.
    EXPECT_NE(location.GetName(), name);
    EXPECT_EQ(location.GetName(), QoXMLDataLocationList::InternString(holder.list, name));
}

TEST(QoXMLDataLocationListTest, InternString)
{
    ListHolder holder;
    const char16_t* a = QoXMLDataLocationList::InternString(holder.list, u"abc");
    // The same text at another address: getting the first pointer back shows that strings are
    // looked up by content and not by address. Null has no copy and comes back as null.
    std::u16string copy = u"abc";
    EXPECT_EQ(QoXMLDataLocationList::InternString(holder.list, copy.c_str()), a);
    EXPECT_EQ(std::u16string(a), u"abc");
    EXPECT_EQ(QoXMLDataLocationList::InternString(holder.list, nullptr), nullptr);
    EXPECT_EQ(QoXMLDataLocationList::InternString(holder.list, u""), QoStringPool::EmptyText);
}

TEST(QoXMLDataLocationListTest, InternStringTellsTextsOfOneLengthApartAcrossManyTexts)
{
    // More texts than the list keeps at hand, all of one length and one prefix, asked for in turns:
    // each text keeps its one pooled copy and no text is answered with another's.
    ListHolder holder;
    std::vector<std::u16string> texts;
    // Eleven texts, from a to k. They have the same length, the same start and the same ending and
    // differ in one letter near the end, so comparing lengths, first or last characters is not
    // enough to tell them apart.
    for (char16_t c = u'a'; c <= u'k'; ++c)
        texts.push_back(std::u16string(u"/data/suite/doc-") + c + u".xsd");
    std::vector<const char16_t*> pooled;
    for (const std::u16string& text : texts)
        pooled.push_back(QoXMLDataLocationList::InternString(holder.list, text.c_str()));
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < texts.size(); ++i)
        {
            // Round 1 goes backwards. Rounds 0 and 2 take steps of 7 through the 11 texts: 0, 7,
            // 3, 10, 6, 2, 9, 5, 1, 8, 4. As 7 and 11 have no common factor, no text is left out;
            // a count divisible by 7 would break this.
            const size_t k = round == 1 ? texts.size() - 1 - i : (i * 7) % texts.size();
            // Asking through a copy keeps the look-up from succeeding by address.
            const std::u16string copy = texts[k];
            const char16_t* again = QoXMLDataLocationList::InternString(holder.list, copy.c_str());
            EXPECT_EQ(again, pooled[k]) << round << " " << k;
            EXPECT_EQ(std::u16string(again), texts[k]);
        }
    for (size_t i = 0; i < pooled.size(); ++i)
        for (size_t j = i + 1; j < pooled.size(); ++j)
            EXPECT_NE(pooled[i], pooled[j]);
    // A text that begins another one, and the longer one, stay apart.
    const char16_t* shorter = QoXMLDataLocationList::InternString(holder.list, u"/data/suite/doc-a");
    EXPECT_EQ(std::u16string(shorter), u"/data/suite/doc-a");
    EXPECT_EQ(QoXMLDataLocationList::InternString(holder.list, texts[0].c_str()), pooled[0]);
}

TEST(QoXMLDataLocationListTest, PrefixKeepsTheFirstStepsNameAndRange)
{
    QoXMLDataLocation location(u"doc", 12, 5);
    location.AddStep({u"r", u"r", QoXMLDataLocationStep::KindElement, 0});
    location.AddStep({u"b", u"b", QoXMLDataLocationStep::KindElement, 2});
    location.AddStep({u"id", u"id", QoXMLDataLocationStep::KindAttributeValue, 0});
    // The count may be larger than the number of steps: 7 keeps all three, just as 3 does. With 0
    // there are no steps, but name, position and length remain.
    for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}})
    {
        const QoXMLDataLocation prefix = location.Prefix(count);
        EXPECT_EQ(prefix.GetName(), location.GetName());
        EXPECT_EQ(prefix.GetPosition(), 12);
        EXPECT_EQ(prefix.GetLength(), 5);
        const size_t kept = std::min<size_t>(count, 3);
        ASSERT_EQ(prefix.GetSteps().size(), kept) << count;
        for (size_t i = 0; i < kept; ++i)
            EXPECT_EQ(prefix.GetSteps()[i], location.GetSteps()[i]);
        // Name and range are the same in every prefix, so the steps alone decide: the prefix
        // equals the whole location for counts 3 and 7 and differs for 0, 1 and 2.
        EXPECT_EQ(prefix.Equals(location), kept == 3);
    }
    EXPECT_TRUE(location.Equals(location));
}

TEST(QoXMLDataLocationListTest, EmptyListFindsNothing)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    ListHolder holder;
    QoXMLDataLocationPos found;
    // A search without a result gives the end position, not a null one. Callers therefore compare
    // with End; a null position comes from a null list, as a later test shows.
    QoXMLDataLocationList::Find(holder.list, found, At(&doc, {3}), nullptr, false);
    QoXMLDataLocationPos end;
    QoXMLDataLocationList::End(holder.list, end);
    EXPECT_FALSE(found.IsNull());
    EXPECT_TRUE(found == end);
    // The end can be passed to GetEntry and gives a location without steps. Both positions must
    // lead to the same object, hence the comparison of addresses.
    EXPECT_EQ(&QoXMLDataLocationList::GetEntry(found).GetSteps(),
              &QoXMLDataLocationList::GetEntry(end).GetSteps());
    EXPECT_TRUE(QoXMLDataLocationList::GetEntry(end).GetSteps().empty());
    EXPECT_EQ(holder.list->GetCount(), 0u);
}

TEST(QoXMLDataLocationListTest, AddKeepsACopyInOrder)
{
    ListHolder holder;
    QoXMLDataLocation location(u"a", 1, 2);
    location.AddStep({nullptr, nullptr, Step::KindText, 0});
    QoXMLDataLocationPos first;
    QoXMLDataLocationList::Add(holder.list, first, location);
    // The step is added to the caller's location after the first Add. The entry already stored
    // must keep its one step, which shows that Add copies the location.
    location.AddStep({nullptr, nullptr, Step::KindText, 1});
    QoXMLDataLocationPos second;
    QoXMLDataLocationList::Add(holder.list, second, location);

    EXPECT_EQ(holder.list->GetCount(), 2u);
    EXPECT_TRUE(first != second);
    EXPECT_EQ(QoXMLDataLocationList::GetEntry(first).GetSteps().size(), 1u);
    EXPECT_EQ(QoXMLDataLocationList::GetEntry(second).GetSteps().size(), 2u);
    EXPECT_EQ(QoXMLDataLocationList::GetEntry(first).GetPosition(), 1);
    // Entries are linked in the order they were added. Find depends on this order when several
    // entries match.
    EXPECT_EQ(first.GetListEntry()->next, second.GetListEntry());
}

TEST(QoXMLDataLocationListTest, FindMatchesNamesAsText)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    const QoXMLData* b = At(&doc, {3, 1});
    ListHolder holder;
    QoXMLDataLocationPos unnamed, u1, u2, other;
    // This entry comes first and carries the name u1 but belongs to the third a. A search for b
    // under u1 must pass over it, so a matching name is not enough without matching steps.
    QoXMLDataLocationList::AddNodeLocation(holder.list, other, At(&doc, {3, 3}), u"u1", false);
    QoXMLDataLocationList::AddNodeLocation(holder.list, unnamed, b, nullptr, false);
    QoXMLDataLocationList::AddNodeLocation(holder.list, u1, b, u"u1", false);
    QoXMLDataLocationList::AddNodeLocation(holder.list, u2, b, u"u2", false);
    QoXMLDataLocationPos end;
    // The table below holds pointers to the positions, and its last case expects the end, so end
    // has to be set before the searches are compared with it.
    QoXMLDataLocationList::End(holder.list, end);

    struct Case
    {
        const char* label;
        const char16_t* name;
        const QoXMLDataLocationPos* expected;
    };
    // The name is held in a separate string, so the entry is found only if names are compared by
    // their text.
    const std::u16string u2Copy = u"u2";
    const Case cases[] = {
        {"no name matches the first entry of the node", nullptr, &unnamed},
        {"an empty name matches a stored null name", u"", &unnamed},
        {"a name skips entries of other names", u"u1", &u1},
        {"names compare as text", u2Copy.c_str(), &u2},
        {"a name nobody has", u"u3", &end},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        QoXMLDataLocationPos found;
        QoXMLDataLocationList::Find(holder.list, found, b, c.name, false);
        EXPECT_TRUE(found == *c.expected);
    }
}

TEST(QoXMLDataLocationListTest, FindsTheSameNodeInASeparatelyBuiltTree)
{
    QoXMLDataXMLDocStruct first;
    Build(&first, Fixture);
    QoXMLDataXMLDocStruct second;
    Build(&second, Fixture);
    // Separate stores mean that equal names have different addresses in the two trees, so a match
    // cannot come from comparing the nodes' own name pointers.
    ASSERT_NE(first.GetStore(), second.GetStore());

    std::vector<const QoXMLData*> nodesA, nodesB;
    Collect(&first, nodesA);
    Collect(&second, nodesB);
    ASSERT_EQ(nodesA.size(), nodesB.size());

    ListHolder holder;
    std::vector<QoXMLDataLocationPos> added(nodesA.size());
    // Both trees come from the same text and are collected in the same order, so index i stands
    // for the same node in nodesA, nodesB and added.
    for (size_t i = 0; i < nodesA.size(); ++i)
        QoXMLDataLocationList::AddNodeLocation(holder.list, added[i], nodesA[i], u"doc", false);

    for (size_t i = 0; i < nodesB.size(); ++i)
    {
        const QoXMLData* node = nodesB[i];
        SCOPED_TRACE(xmldatatest::Describe(node));
        QoXMLDataLocationPos found;
        QoXMLDataLocationList::Find(holder.list, found, node, u"doc", false);
        // Content particles and definition pieces share the location of their declaration.
        const QoXMLData* parent = node->GetParent();
        // Fixture nests particles and pieces one level deep, so a parent of the same kind is
        // already the declaration. Collect leaves out the top, so the nodes compared here have a
        // parent.
        const bool partOfDeclaration =
            (node->GetKind() == QoXMLDataKind::DefElement || node->GetKind() == QoXMLDataKind::DefAttlist) &&
            parent->GetKind() == node->GetKind();
        const QoXMLData* expected = partOfDeclaration ? parent : node;
        const size_t at = std::find(nodesB.begin(), nodesB.end(), expected) - nodesB.begin();
        // A particle's location equals that of its declaration, so the search ends at the
        // declaration's entry, which was added first. For a in the element declaration of r this
        // is the position of the declaration, not the one added for a.
        EXPECT_TRUE(found == added[at]);
    }

    // The value switch is part of the location of elements and attributes: an element's value is
    // where its first text is, and an attribute's value is not its name.
    QoXMLDataLocationPos end;
    QoXMLDataLocationList::End(holder.list, end);
    const size_t firstText = std::find(nodesB.begin(), nodesB.end(), At(&second, {3, 2, 1})) - nodesB.begin();
    QoXMLDataLocationPos found;
    // The null name matches entries stored under "doc". The value of the second a is the path
    // "1:r:0/1:a:1/5:-:0", which is also that of its text "t1"; the third a has no text, so the
    // same search finds nothing there.
    QoXMLDataLocationList::Find(holder.list, found, At(&second, {3, 2}), nullptr, true);
    EXPECT_TRUE(found == added[firstText]);
    QoXMLDataLocationList::Find(holder.list, found, At(&second, {3, 3}), nullptr, true);
    EXPECT_TRUE(found == end);
    // Collected attributes were added by their names, kind 3. The value has kind 4, so this search
    // reaches the end.
    QoXMLDataLocationList::Find(holder.list, found, At(&second, {3, 2, 0}), nullptr, true);
    EXPECT_TRUE(found == end);
}

TEST(QoXMLDataLocationListTest, FindMissesWhenAnyStepDiffers)
{
    QoXMLDataXMLDocStruct first;
    Build(&first, Fixture);
    ListHolder holder;
    QoXMLDataLocationPos added;
    // The text "t2" of the second a.
    QoXMLDataLocationList::AddNodeLocation(holder.list, added, At(&first, {3, 2, 3}), nullptr, false);
    QoXMLDataLocationPos end;
    QoXMLDataLocationList::End(holder.list, end);

    struct Case
    {
        const char* label;
        const char* tree;
        std::initializer_list<int> path;
        bool found;
    };
    // Each failing case changes one part of the stored path: a name, an index, a kind or the
    // depth. In "parent is the first a" the step becomes 1:a:0, and in "text is the first" it
    // becomes 5:-:0.
    const Case cases[] = {
        {"the same path in another tree", "r(a,b,a(\"t1\",!c,\"t2\"))", {0, 2, 2}, true},
        {"root renamed", "R(a,b,a(\"t1\",!c,\"t2\"))", {0, 2, 2}, false},
        {"parent renamed", "r(a,b,A(\"t1\",!c,\"t2\"))", {0, 2, 2}, false},
        {"parent is the first a", "r(b,a(\"t1\",!c,\"t2\"))", {0, 1, 2}, false},
        {"text is the first", "r(a,b,a(!c,\"t2\"))", {0, 2, 1}, false},
        {"a CDATA section in place of the text", "r(a,b,a(\"t1\",!c,[t2]))", {0, 2, 2}, false},
        {"one level deeper", "r(a,b,a(\"t1\",!c,a(\"t1\",\"t2\")))", {0, 2, 2, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        QoXMLDataXMLDocStruct other;
        Build(&other, c.tree);
        const QoXMLData* node = At(&other, c.path);
        ASSERT_NE(node, nullptr);
        QoXMLDataLocationPos found;
        QoXMLDataLocationList::Find(holder.list, found, node, nullptr, false);
        EXPECT_EQ(found == added, c.found);
        EXPECT_EQ(found == end, !c.found);
    }
}

TEST(QoXMLDataLocationListTest, AssignCopiesEntriesAndSharesThePool)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    const QoXMLData* node = At(&doc, {3, 2, 0});
    QoXMLDataLocationList* source = QoXMLDataLocationList::Create();
    QoXMLDataLocationPos inSource;
    QoXMLDataLocationList::AddNodeLocation(source, inSource, At(&doc, {3, 0}), u"one", false);
    // The position is used again and now refers to the second entry; the first entry stays in the
    // list without a position held on it.
    QoXMLDataLocationList::AddNodeLocation(source, inSource, node, u"two", true);
    const char16_t* pooledTwo = QoXMLDataLocationList::GetEntry(inSource).GetName();

    QoXMLDataLocationList* target = QoXMLDataLocationList::Create();
    QoXMLDataLocationPos stale;
    QoXMLDataLocationList::AddNodeLocation(target, stale, node, u"old", false);
    // The position is given up before Assign replaces the target's entries, so that no position is
    // left on an entry that goes away.
    stale.DeletePointerAndClear();

    QoXMLDataLocationList::Assign(target, source);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target, source);
    EXPECT_EQ(target->GetCount(), 2u);
    // The pool is shared, not copied, so the names in the copied entries can keep their pointers.
    EXPECT_TRUE(target->GetStringPool().pool.IsSame(source->GetStringPool().pool));

    // The source may go: the copy keeps the pool its names live in.
    QoXMLDataLocationList::Destroy(source);
    EXPECT_EQ(source, nullptr);
    QoXMLDataLocationPos found;
    QoXMLDataLocationList::Find(target, found, node, u"two", true);
    const QoXMLDataLocation& entry = QoXMLDataLocationList::GetEntry(found);
    // Comparing pointers shows that the name was not interned anew and that it is still readable
    // after the source list was destroyed.
    EXPECT_EQ(entry.GetName(), pooledTwo);
    EXPECT_EQ(Describe(entry), "1:r:0/1:a:1/4:x:0");
    QoXMLDataLocationList::Find(target, found, node, u"old", false);
    QoXMLDataLocationPos end;
    QoXMLDataLocationList::End(target, end);
    EXPECT_TRUE(found == end);

    // The same list, and null, on either side.
    QoXMLDataLocationList* same = target;
    // Assigning a list to itself must leave handle and entries alone; clearing the target before
    // copying would lose both entries.
    QoXMLDataLocationList::Assign(target, same);
    EXPECT_EQ(target, same);
    EXPECT_EQ(target->GetCount(), 2u);
    QoXMLDataLocationList* none = nullptr;
    // A null target is given a new list, while a null source destroys the target and nulls its
    // handle. The list in none is a separate copy, so it outlives target and needs its own
    // Destroy.
    QoXMLDataLocationList::Assign(none, target);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 2u);
    QoXMLDataLocationList::Assign(target, nullptr);
    EXPECT_EQ(target, nullptr);
    QoXMLDataLocationList::Destroy(none);
    // Destroy nulled the handle: a second call has nothing to free.
    QoXMLDataLocationList::Destroy(none);
}

// A list's serial is its own: copies, and lists made after a destroyed one (at its address or not),
// never repeat it, so an entry kept beside the serial is never taken for another list's.
TEST(QoXMLDataLocationListTest, EveryListHasASerialOfItsOwn)
{
    QoXMLDataLocationList* first = QoXMLDataLocationList::Create();
    QoXMLDataLocationList* copy = nullptr;
    QoXMLDataLocationList::Assign(copy, first);
    ASSERT_NE(copy, nullptr);
    std::set<uint64_t> seen{first->GetSerial()};
    // insert reports false in its second member when the serial is already in the set, so a
    // repeated serial fails the check.
    EXPECT_TRUE(seen.insert(copy->GetSerial()).second);
    QoXMLDataLocationList::Destroy(first);
    // Each list is destroyed before the next is created, which lets the allocator hand out the
    // same address again. A serial derived from the address could then repeat.
    for (int i = 0; i < 8; ++i)
    {
        QoXMLDataLocationList* next = QoXMLDataLocationList::Create();
        EXPECT_TRUE(seen.insert(next->GetSerial()).second);
        QoXMLDataLocationList::Destroy(next);
    }
    QoXMLDataLocationList::Destroy(copy);
}

TEST(QoXMLDataLocationListTest, NullListAddsAndFindsNothing)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, Fixture);
    QoXMLDataLocationList* none = nullptr;
    QoXMLDataLocationPos pos;
    QoXMLDataLocationList::AddNodeLocation(none, pos, At(&doc, {3}), u"x", false);
    // Without a list there is not even an end position, so the position stays null after adding
    // and after searching. This differs from a search in an empty list, which gives the end.
    EXPECT_TRUE(pos.IsNull());
    QoXMLDataLocationList::Find(none, pos, At(&doc, {3}), nullptr, false);
    EXPECT_TRUE(pos.IsNull());
    EXPECT_EQ(QoXMLDataLocationList::InternString(none, u"x"), nullptr);
}

// ---- positions ----

TEST(QoXMLDataLocationListTest, GetEntryOfNoPositionIsTheEmptyLocation)
{
    QoXMLDataLocationPos none;
    // Addresses are compared: a null position leads to the one shared empty location, so GetEntry
    // can return a reference without a check by the caller.
    EXPECT_EQ(&QoXMLDataLocationList::GetEntry(none), &QoXMLDataLocation::GetEmpty());
    EXPECT_EQ(&QoXMLDataLocationList::GetEntry(QoXMLDataLocationPos::GetNull()),
              &QoXMLDataLocation::GetEmpty());
    EXPECT_EQ(QoXMLDataLocationList::GetEntry(none).GetPosition(), -1);
}

TEST(QoXMLDataLocationListTest, PositionCopiesAssignmentAndEquality)
{
    ListHolder holder;
    QoXMLDataLocationPos a, b, end;
    QoXMLDataLocationList::Add(holder.list, a, QoXMLDataLocation(u"a"));
    QoXMLDataLocationList::Add(holder.list, b, QoXMLDataLocation(u"b"));
    QoXMLDataLocationList::End(holder.list, end);
    const QoXMLDataLocationPos none;

    EXPECT_TRUE(none == QoXMLDataLocationPos::GetNull());
    EXPECT_TRUE(none != a);
    EXPECT_TRUE(a != none);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a != end);

    // Copies are records of their own on the same entry.
    QoXMLDataLocationPos copy(a);
    EXPECT_TRUE(copy == a);
    // Clearing a removes its record but not the list entry. The copy has its own record and still
    // reads the name "a" from that entry.
    a.DeletePointerAndClear();
    EXPECT_TRUE(a.IsNull());
    EXPECT_FALSE(copy.IsNull());
    EXPECT_EQ(std::u16string(QoXMLDataLocationList::GetEntry(copy).GetName()), u"a");
    QoXMLDataLocationPos copyOfNone(none);
    EXPECT_TRUE(copyOfNone.IsNull());

    // Assignment replaces the record; assigning a position to itself keeps it.
    copy = b;
    EXPECT_TRUE(copy == b);
    QoXMLDataLocationPos& alias = copy;
    // The alias makes this a true self-assignment. Freeing the old record before reading the new
    // one would lose the position here.
    copy = alias;
    EXPECT_TRUE(copy == b);
    copy = none;
    EXPECT_TRUE(copy.IsNull());

    // Two ends made separately are the same position.
    QoXMLDataLocationPos otherEnd;
    QoXMLDataLocationList::End(holder.list, otherEnd);
    EXPECT_TRUE(end == otherEnd);
}

// ---- real documents, with libxml2 as the peer ----

namespace
{
std::u16string Text16(const xmlChar* text)
{
    // libxml2 uses null for content that is absent, for example for an empty attribute value; it
    // becomes an empty string, so callers need no check of their own.
    return text ? QoUTF8::Decode(reinterpret_cast<const char*>(text)) : std::u16string();
}

// A prefix p and a name x give "p:x", the form libxml2 uses in its paths. Without a namespace or a
// prefix the local name stands alone.
std::u16string QualifiedName(const xmlNs* ns, const xmlChar* name)
{
    std::u16string out;
    if (ns != nullptr && ns->prefix != nullptr)
        out = Text16(ns->prefix) + u":";
    return out + Text16(name);
}

// A libxml2 tree copied into data nodes through the node API; every copied node is paired with its
// libxml2 node (namespace declarations, which libxml2 keeps apart, are copied as attributes unpaired).
struct PeerTree
{
    QoXMLDataXMLDocStruct doc;
    // The pairs point into doc and into the libxml2 document but own neither. The libxml2 document
    // must outlive their use, so the tests declare it before the PeerTree.
    std::vector<std::pair<const QoXMLData*, xmlNodePtr>> pairs;
    bool usable = true; // false: a node kind or a default namespace the comparison cannot follow
};

// Copies a list of siblings and goes down into elements by recursion. Once usable is false, the
// loops on all levels stop, and the partly copied tree is not to be compared.
void Copy(xmlDocPtr xml, xmlNodePtr first, QoXMLData* parent, PeerTree& out)
{
    using xmldatatest::Add;
    for (xmlNodePtr n = first; n != nullptr && out.usable; n = n->next)
    {
        switch (n->type)
        {
        case XML_ELEMENT_NODE:
        {
            // libxml2 names elements of a default namespace by a predicate, not by a step name.
            if (n->ns != nullptr && n->ns->prefix == nullptr)
            {
                out.usable = false;
                return;
            }
            QoXMLData* element = Add(parent, QoXMLDataKind::Element, QualifiedName(n->ns, n->name).c_str());
            out.pairs.emplace_back(element, n);
            // Declarations become attributes so that the copied element carries them as ordinary
            // children. They get no pair, because in libxml2 they are xmlNs records and not nodes
            // whose path could be asked for.
            for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next)
            {
                std::u16string name = ns->prefix ? u"xmlns:" + Text16(ns->prefix) : u"xmlns";
                Add(element, QoXMLDataKind::Attribute, name.c_str(), Text16(ns->href).c_str());
            }
            for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next)
            {
                // The value may be made up of several text and entity nodes. The call joins them
                // into one newly allocated string, with entities replaced, which has to be
                // released with xmlFree.
                xmlChar* value = xmlNodeListGetString(xml, a->children, 1);
                QoXMLData* attr = Add(element, QoXMLDataKind::Attribute,
                                      QualifiedName(a->ns, a->name).c_str(), Text16(value).c_str());
                xmlFree(value);
                // An xmlAttr begins with the same fields as an xmlNode, and libxml2's node
                // functions tell them apart by type, so the cast pointer can be given to
                // xmlGetNodePath.
                out.pairs.emplace_back(attr, reinterpret_cast<xmlNodePtr>(a));
            }
            Copy(xml, n->children, element, out);
            break;
        }
        case XML_TEXT_NODE:
            out.pairs.emplace_back(Add(parent, QoXMLDataKind::Text, nullptr, Text16(n->content).c_str()), n);
            break;
        case XML_CDATA_SECTION_NODE:
            out.pairs.emplace_back(Add(parent, QoXMLDataKind::CData, nullptr, Text16(n->content).c_str()), n);
            break;
        case XML_COMMENT_NODE:
            out.pairs.emplace_back(Add(parent, QoXMLDataKind::Comment, nullptr, Text16(n->content).c_str()),
                                   n);
            break;
        case XML_PI_NODE:
            out.pairs.emplace_back(
                Add(parent, QoXMLDataKind::PI, Text16(n->name).c_str(), Text16(n->content).c_str()), n);
            break;
        case XML_DTD_NODE:
            // The document's own DTD is passed over without a pair and leaves the paths of the
            // other nodes unchanged. A DTD anywhere else falls through and makes the tree
            // unusable, like any node kind not handled above.
            if (n->parent == reinterpret_cast<xmlNodePtr>(xml))
                break;
            [[fallthrough]];
        default:
            out.usable = false;
            return;
        }
    }
}

struct XmlDocDeleter
{
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocDeleter>;

void IgnorePeerMessage(void*, xmlErrorPtr) {}

XmlDoc ParseWithPeer(const std::filesystem::path& file)
{
    // Some suite documents draw validity warnings that the parse options do not silence.
    xmlSetStructuredErrorFunc(nullptr, IgnorePeerMessage);
    // XML_PARSE_NOENT replaces entity references by their content, which keeps reference nodes out
    // of the tree; Copy has no case for them. XML_PARSE_NONET forbids network access. A file that
    // cannot be parsed gives null, and the callers skip it.
    return XmlDoc(xmlReadFile(file.c_str(), nullptr,
                              XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// The valid documents of the conformance suites and the ontologies, up to a size where a full scan per
// node stays quick.
std::vector<std::filesystem::path> PeerDocuments()
{
    namespace fs = std::filesystem;
    const fs::path data = QO_TESTDATA_DIR;
    std::vector<fs::path> files;
    for (const char* folder :
         {"xmlconf/xmltest/valid/sa", "xmlconf/sun/valid", "xmlconf/ibm/valid", "ontologies"})
    {
        // A missing folder is passed over, so the tests can run with part of the data. With no
        // folder at all the list is empty and the callers skip.
        if (!fs::is_directory(data / folder))
            continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(data / folder))
        {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".xml" || ext == ".rdf" || ext == ".rdfs" || ext == ".owl") &&
                e.file_size() <= 200 * 1024)
                files.push_back(e.path());
        }
    }
    // Directory iteration has no fixed order; sorting makes runs repeatable, so that a failing
    // file turns up at the same point.
    std::sort(files.begin(), files.end());
    return files;
}

// libxml2's path with every unindexed step made "[1]", so that it reads as ours.
std::string PeerPath(xmlNodePtr node)
{
    // "/r/a[2]/@x" becomes "/r[1]/a[2]/@x": r gets an index, a has one already, and an attribute
    // takes none because its name is unique in the element. Reading starts at 1, behind the
    // leading slash. A null path gives an empty string, as the loop then does not run.
    xmlChar* raw = xmlGetNodePath(node);
    std::string path = raw ? reinterpret_cast<const char*>(raw) : "";
    xmlFree(raw);
    std::string out;
    size_t start = 1;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string step = path.substr(start, end - start);
        if (step[0] != '@' && step.back() != ']')
            step += "[1]";
        out += "/" + step;
        start = end + 1;
    }
    return out;
}

// Our location written the same way; empty for steps libxml2 writes differently.
std::string OurPath(const QoXMLDataLocation& location)
{
    std::string out;
    for (const Step& s : location.GetSteps())
    {
        // Steps count from 0 and XPath from 1, so "1:r:0/1:a:1/3:x:0" is written "/r[1]/a[2]/@x".
        const std::string n = "[" + std::to_string(s.index + 1) + "]";
        switch (s.kind)
        {
        case Step::KindElement:
            out += "/" + xmldatatest::Utf8(s.name) + n;
            break;
        case Step::KindAttributeName:
            out += "/@" + xmldatatest::Utf8(s.name);
            break;
        case Step::KindText:
            out += "/text()" + n;
            break;
        case Step::KindComment:
            out += "/comment()" + n;
            break;
        default:
            // One step of another kind drops the whole path, not just that step. Nodes with such
            // steps have to be filtered out before the comparison, which PeerCountsAsWe does.
            return "";
        }
    }
    return out;
}

// libxml2 counts texts and CDATA sections together, and processing instructions by target.
bool PeerCountsAsWe(const QoXMLData* node)
{
    switch (node->GetKind())
    {
    case QoXMLDataKind::Element:
    case QoXMLDataKind::Attribute:
    case QoXMLDataKind::Comment:
        return true;
    case QoXMLDataKind::Text:
    {
        const QoXMLData* parent = node->GetParent();
        // A text can be compared only if its parent has no CDATA section. With children "t1", a
        // section and "t2", the second text has index 1 here, while libxml2 counts it as the
        // third.
        return parent->BeginChildrenOfKind(QoXMLDataKind::CData).IsEnd();
    }
    default:
        return false;
    }
}
} // namespace

TEST(QoXMLDataLocationListTest, StepsAgreeWithLibxml2NodePaths)
{
    const std::vector<std::filesystem::path> files = PeerDocuments();
    if (files.empty())
        GTEST_SKIP() << "no documents under " << QO_TESTDATA_DIR << " (shared test data missing)";

    size_t documents = 0, compared = 0;
    ListHolder holder;
    for (const std::filesystem::path& file : files)
    {
        // Declared before the tree and so destroyed after it, which keeps the libxml2 nodes in the
        // pairs valid for the whole round.
        XmlDoc xml = ParseWithPeer(file);
        if (!xml)
            continue;
        PeerTree tree;
        Copy(xml.get(), xml->children, &tree.doc, tree);
        if (!tree.usable)
            continue;
        ++documents;
        for (const auto& [node, peer] : tree.pairs)
        {
            if (!PeerCountsAsWe(node))
                continue;
            QoXMLDataLocation location;
            QoXMLDataLocationList::MakeLocation(holder.list, location, node, nullptr, false);
            // ASSERT stops at the first path that differs and names the file, since one counting
            // error would otherwise repeat for a great many nodes.
            ASSERT_EQ(OurPath(location), PeerPath(peer)) << file;
            ++compared;
        }
    }
    // Enough of the suites must have taken part for the comparison to mean something.
    EXPECT_GT(documents, 200u);
    EXPECT_GT(compared, 8000u);
}

TEST(QoXMLDataLocationListTest, FindsEveryNodeOfADocumentParsedAgain)
{
    const std::vector<std::filesystem::path> files = PeerDocuments();
    if (files.empty())
        GTEST_SKIP() << "no documents under " << QO_TESTDATA_DIR << " (shared test data missing)";

    size_t documents = 0, found = 0;
    for (const std::filesystem::path& file : files)
    {
        XmlDoc first = ParseWithPeer(file);
        // The file is parsed a second time to get a tree with nodes of its own, so that the
        // look-ups cannot succeed through shared nodes.
        XmlDoc second = ParseWithPeer(file);
        if (!first || !second)
            continue;
        PeerTree a, b;
        Copy(first.get(), first->children, &a.doc, a);
        Copy(second.get(), second->children, &b.doc, b);
        // Every look-up scans the list: larger documents are left to the comparison above.
        if (!a.usable || a.pairs.size() > 1000)
            continue;
        // Both copies come from the same file, so equal counts let index i stand for the same node
        // in a, in b and in added.
        ASSERT_EQ(a.pairs.size(), b.pairs.size()) << file;
        ++documents;

        ListHolder holder;
        const std::u16string url = QoString::FromUTF8(file.string()).c_str();
        std::vector<QoXMLDataLocationPos> added(a.pairs.size());
        for (size_t i = 0; i < a.pairs.size(); ++i)
            QoXMLDataLocationList::AddNodeLocation(holder.list, added[i], a.pairs[i].first, url.c_str(),
                                                   false);
        for (size_t i = 0; i < b.pairs.size(); ++i)
        {
            QoXMLDataLocationPos pos;
            QoXMLDataLocationList::Find(holder.list, pos, b.pairs[i].first, url.c_str(), false);
            // Equality with the position added for node i asks for more than some match: the first
            // matching entry has to be the node's own, so no earlier node of the document may
            // share its location.
            ASSERT_TRUE(pos == added[i])
                << file << " node " << i << " " << xmldatatest::Describe(b.pairs[i].first);
            ++found;
        }
        // The same steps when one step cache serves every node of the document, last node first so
        // that ancestors come from the cache and siblings are met in both orders.
        QoXMLDataLocationStepCache cache;
        // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
        // and does not wrap, even with no pairs at all.
        for (size_t i = a.pairs.size(); i-- > 0;)
        {
            QoXMLDataLocation cached;
            QoXMLDataLocationList::MakeLocation(holder.list, cached, a.pairs[i].first, url.c_str(), false,
                                                nullptr, &cache);
            // The stored entries were made without a cache. Equals compares name, range and steps,
            // so a wrong index taken from the cache fails here with the node's description.
            ASSERT_TRUE(cached.Equals(QoXMLDataLocationList::GetEntry(added[i])))
                << file << " node " << i << " " << xmldatatest::Describe(a.pairs[i].first);
        }
    }
    // As above, lower bounds keep the test from passing when most documents were skipped. The
    // bound on nodes is smaller here because documents with more than 1000 pairs are left out.
    EXPECT_GT(documents, 200u);
    EXPECT_GT(found, 4000u);
}

} // namespace qoxmldatalocationlisttest
