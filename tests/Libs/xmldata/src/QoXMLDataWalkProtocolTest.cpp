// Every walk over children leaves each child through the walk protocol (ReleaseAfterVisit), so that a
// child which replaces itself in its slot, as lazily scanned children do, is met in turn. Each walk
// below runs over an element whose single child entry hands out three elements one after the other;
// a walk that steps with the plain list link meets only the first.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataFinder.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatawalkprotocoltest
{
namespace
{
struct WalkRelayLog
{
    std::vector<std::u16string> names{u"e0", u"e1", u"e2"};
    size_t handedOut = 0;
    std::vector<std::u16string> left;
};

// An element that, when a walk leaves it, puts its successor into its slot and deletes itself.
class WalkRelayElement : public QoXMLDataElement
{
public:
    WalkRelayElement(WalkRelayLog& log, QoXMLDataStore* store) : QoXMLDataElement(store), log(log)
    {
        name = log.names[log.handedOut++];
        SetNamePointer(name.c_str());
    }
    bool ReleaseAfterVisit(QoXMLData** slot) override
    {
        log.left.push_back(name);
        if (log.handedOut == log.names.size())
            return true;
        auto* next = new WalkRelayElement(log, GetStore());
        next->SetParent(GetParent());
        *slot = next;
        DeleteSelf();
        return false;
    }

private:
    WalkRelayLog& log;
    std::u16string name;
};

struct WalkCase
{
    const char* walk;
    std::function<void(QoXMLData* parent)> run;
};

QoXMLData* NewRelayParent(WalkRelayLog& log, QoXMLData* document)
{
    QoXMLData* parent = document->AppendNewElement(u"p", nullptr);
    parent->AppendNewAttribute(u"x", u"1");
    parent->AppendChild(new WalkRelayElement(log, document->GetStore()));
    return parent;
}

std::u16string WriteWithWriteXML(QoXMLData* node)
{
    QoXMLDataWriteOptions options(0, u"", true, false, u"", nullptr, false, false, 0, true);
    QoString out;
    long long position = 0;
    node->WriteXML(out, position, 0, &options);
    return std::u16string(out.View());
}

std::u16string WriteWithGenerator(QoXMLData* node)
{
    QoXMLDataTextOptions options;
    options.flags = QoXMLDataTextOptions::EmptyElementTags;
    QoXMLDataFinder* finder = QoXMLDataFinder::Create(node, options);
    std::u16string text;
    char16_t chunk[5];
    for (uint64_t n; (n = finder->Match(chunk, 5)) != 0;)
        text.append(chunk, n);
    QoXMLDataFinder::Destroy(finder);
    return text;
}
} // namespace

TEST(QoXMLDataWalkProtocolTest, EveryWalkMeetsChildrenThatReplaceThemselves)
{
    std::u16string written;
    QoXMLData* found = nullptr;
    long long counted = 0;
    QoXMLDataStore* target = nullptr;
    const WalkCase cases[] = {
        {"WriteXML", [&](QoXMLData* p) { written = WriteWithWriteXML(p); }},
        {"chunked generator", [&](QoXMLData* p) { written = WriteWithGenerator(p); }},
        {"CountChildrenOfKind",
         [&](QoXMLData* p) { counted = p->CountChildrenOfKind(QoXMLDataKind::Element); }},
        {"FindElementByName", [&](QoXMLData* p) { found = p->FindElementByName(u"none", true); }},
        {"FindChildOfKindAndName",
         [&](QoXMLData* p) { found = p->FindChildOfKindAndName(QoXMLDataKind::Element, u"none"); }},
        {"kind iterator",
         [&](QoXMLData* p)
         {
             for (QoXMLDataKindIterator it = p->BeginChildrenOfKind(QoXMLDataKind::Element); !it.IsEnd();
                  it.Next())
                 ++counted;
         }},
        {"ResetDerivedState", [&](QoXMLData* p) { p->ResetDerivedState(); }},
        {"MoveToStore", [&](QoXMLData* p) { p->MoveToStore(target); }},
    };
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.walk);
        WalkRelayLog log;
        NodeHolder document = NewDocument();
        NodeHolder other = NewDocument();
        target = other->GetStore();
        written.clear();
        counted = 0;
        QoXMLData* parent = NewRelayParent(log, document.get());
        c.run(parent);
        EXPECT_EQ(log.left, (std::vector<std::u16string>{u"e0", u"e1", u"e2"}));
        const std::string walk = c.walk;
        if (walk == "WriteXML" || walk == "chunked generator")
        {
            EXPECT_EQ(std::string(written.begin(), written.end()), "<p x=\"1\"><e0/><e1/><e2/></p>");
        }
        if (walk == "CountChildrenOfKind" || walk == "kind iterator")
        {
            EXPECT_EQ(counted, 3);
        }
        if (walk == "MoveToStore")
        {
            EXPECT_EQ(parent->GetFirstChildElement()->GetStore(), target);
        }
        // Whatever the walk, the slot now holds the last element handed out.
        ASSERT_NE(parent->GetFirstChildElement(), nullptr);
    }
}

TEST(QoXMLDataWalkProtocolTest, LookUpFindsAChildThatAppearsOnlyAfterItsPredecessorWasLeft)
{
    WalkRelayLog log;
    NodeHolder document = NewDocument();
    QoXMLData* parent = NewRelayParent(log, document.get());
    QoXMLData* found = parent->FindElementByName(u"e2", false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::u16string(found->GetName()), u"e2");
    EXPECT_EQ(log.left, (std::vector<std::u16string>{u"e0", u"e1"}));
}

} // namespace qoxmldatawalkprotocoltest
