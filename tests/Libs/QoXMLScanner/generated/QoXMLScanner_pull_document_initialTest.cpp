// The pull steps of a document's start (99), of the prolog after the document type declaration
// (101), the start tag alone (103) and an external parsed entity's start (104), reached by number:
// one item per call, its events, the record it leaves and where the position ends.

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"
#include "tests/Libs/QoXMLScanner/generated/EventNames.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_pull_document_initialtest
{
namespace
{
using namespace scannertest;

struct PullStartCase
{
    int32_t production;
    const char16_t* text;
    bool matched;
    uint64_t position;   // after the call (the entry position 0 on failure)
    int32_t record;      // last-match production after a success (0: unchanged)
    const char* events;  // the event names in order, '|'-separated ("" none); nullptr: not checked
    const char* failure; // the failure's "position production" on failure
};

TEST(QoXMLScannerPullDocumentInitialTest, OneItemPerCall)
{
    const PullStartCase cases[] = {
        // 99, the document's start.
        {99, u"", false, 0, 0, "", "0 document"},
        {99, u"r", false, 0, 0, "", "0 document"},
        {99, u"  <r/>", true, 2, 0, "", nullptr},
        {99, u"<?xml version=\"1.0\"?><r/>", true, 21, 12, "XMLDeclStart|VersionNum|VersionInfo|XMLDeclEnd",
         nullptr},
        {99, u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", true, 56, 12,
         "XMLDeclStart|VersionNum|VersionInfo|EncName|EncodingDecl|Standalone|XMLDeclEnd", nullptr},
        {99, u"<?xml standalone=\"yes\" version=\"1.0\"?>", false, 0, 0, nullptr, "6 VersionInfo"},
        {99, u"<?XML version=\"1.0\"?>", false, 0, 0, nullptr, "2 document"},
        {99, u"<?xml-stylesheet href=\"s.xsl\"?>", true, 31, 35, "PIStart|PITarget|PIData|PIEnd", nullptr},
        {99, u"<?pi?>", true, 6, 35, "PIStart|PITarget|PIEnd", nullptr},
        {99, u"<!---->", true, 7, 47, "CommentStart|CommentEnd", nullptr},
        {99, u"<!-- a -- b -->", false, 0, 0, nullptr, nullptr},
        {99, u"<!x>", false, 0, 0, "", "2 document"},
        {99, u"<!DOCTYPE r>", true, 12, 38, "DoctypeStart|Name|DoctypeEnd", nullptr},
        {99, u"<!DOCTYPE r PUBLIC \"-//A//B\" \"r.dtd\">", true, 37, 38,
         "DoctypeStart|Name|ExternalIDStart|PubidLiteral|SystemLiteral|ExternalID|DoctypeEnd", nullptr},
        {99, u"<!DOCTYPE r [ <![INCLUDE[ ]]> ]>", false, 0, 0, nullptr, nullptr},
        {99, u"<r a=\"1\">text</r>", true, 9, 103, nullptr, nullptr},
        {99, u"<r a=\"1\"b=\"2\">", false, 0, 0, nullptr, nullptr},
        {99, u"<r", false, 0, 0, nullptr, nullptr},
        // 101, the prolog after the document type declaration: no declarations.
        {101, u"<!-- c --><r/>", true, 10, 47, "CommentStart|CommentEnd", nullptr},
        {101, u"\n<r/>", true, 1, 0, "", nullptr},
        {101, u"<r/>", true, 4, 103, nullptr, nullptr},
        {101, u"<!DOCTYPE r>", false, 0, 0, "", "2 Comment"},
        {101, u"</a>", false, 0, 0, "", "1 prolog"},
        // 100, the prolog before the root: the DOCTYPE in the pull form, no XML declaration.
        {100, u"<!DOCTYPE a>", true, 12, 107, "PullDoctypeStart|Name|PullDoctypeEnd", nullptr},
        {100, u"<?xml?>", false, 0, 0, "", "2 PI"},
        {100, u"<?XmL?>", false, 0, 0, "", "2 PI"},
        {100, u"<?xml-model?>", true, 13, 35, "PIStart|PITarget|PIEnd", nullptr},
        {100, u"</a>", false, 0, 0, "", "1 prolog"},
        {100, u"", false, 0, 0, "", "0 prolog"},
        {100, u"<!x", false, 0, 0, "", "2 prolog"},
        // 102, 106 and 107: whole constructs, the position on their last character.
        {102, u"%a;", true, 2, 102, "PullInternalSubset|Name|PullPEReference", nullptr},
        {102, u"% a;", false, 0, 0, "PullInternalSubset", "1 pull_intSubset_PEReference"},
        {102, u"%a ;", false, 0, 0, nullptr, "2 pull_intSubset_PEReference"},
        {106, u"", true, ~uint64_t(0), 0, "", nullptr},
        {106, u"]", true, ~uint64_t(0), 0, "", nullptr},
        {106, u" %a; <!ELEMENT b EMPTY> ]", true, 23, 106, nullptr, nullptr},
        {107, u"<!DOCTYPE a>", true, 11, 107, "PullDoctypeStart|Name|PullDoctypeEnd", nullptr},
        {107, u"<!DOCTYPE a[]>", true, 13, 107, "PullDoctypeStart|Name|PullDoctypeEnd", nullptr},
        {107, u"<!DOCTYPE a [ ] >", true, 16, 107, "PullDoctypeStart|Name|PullDoctypeEnd", nullptr},
        {107, u"<!DOCTYPE a [ %p; <!-- c --> ]>", true, 30, 107,
         "PullDoctypeStart|Name|PullInternalSubset|Name|PullPEReference|CommentStart|CommentEnd|"
         "PullDoctypeEnd",
         nullptr},
        {107, u"<!doctype a>", false, 0, 0, "", "2 pull_doctypedecl"},
        {107, u"<!DOCTYPEa>", false, 0, 0, "PullDoctypeStart", "9 pull_doctypedecl"},
        {107, u"<!DOCTYPE a SYSTEM 's' PUBLIC>", false, 0, 0, nullptr, "23 pull_doctypedecl"},
        {107, u"<!DOCTYPE a [<![INCLUDE[<!ELEMENT a EMPTY>]]>]>", false, 0, 0, nullptr, "15 markupdecl"},
        {107, u"<!DOCTYPE a [%p ;]>", false, 0, 0, nullptr, "15 pull_intSubset_PEReference"},
        {107, u"<!DOCTYPE a [<!ELEMENT a (%m;)>]>", false, 0, 0, nullptr, nullptr},
        {101, u"<?xml version=\"1.0\"?>", false, 0, 0, "", "2 PI"},
        // 103, a start tag alone: the position stays on '>'.
        {103, u"<r a='&lt;&#60;'>x", true, 16, 103, nullptr, nullptr},
        {103, u"<r/ >", false, 0, 0, nullptr, nullptr},
        // 104, an external parsed entity: its text declaration, or one step of content.
        {104, u"<?xml encoding=\"UTF-8\"?>text", true, 23, 104,
         "TextDeclStart|EncName|EncodingDecl|TextDeclEnd", nullptr},
        {104, u"<e/>more", true, 4, 104, nullptr, nullptr},
        {104, u"<?xml?>", false, 0, 0, nullptr, nullptr},
    };
    for (const PullStartCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.production) + " " + Narrow(c.text));
        const QoXMLScannerProductionFunction function = GetProductionFunction(c.production);
        ASSERT_NE(function, nullptr);
        const ProductionOutcome outcome = RunEverywhere(function, c.text);
        EXPECT_EQ(outcome.matched, c.matched);
        EXPECT_EQ(outcome.position, c.matched ? c.position : 0);
        if (!c.matched)
        {
            EXPECT_NE(outcome.failure, "none");
        }
        EXPECT_EQ(outcome.scopeDepth, 0u);
        if (c.matched && c.record != 0)
        {
            EXPECT_EQ(outcome.lastMatch.production, c.record);
            EXPECT_EQ(outcome.lastMatch.start, 0u);
        }
        if (c.events != nullptr)
        {
            EXPECT_EQ(EventNames(outcome.events), c.events);
        }
        if (c.failure != nullptr)
        {
            EXPECT_EQ(outcome.failure.substr(0, outcome.failure.find(':')), c.failure);
        }
    }
}

// The root's start tag is a lazily scanned element's start, whose content later steps scan.
TEST(QoXMLScannerPullDocumentInitialTest, RootStartTagAndItsAttributeEvents)
{
    const ProductionOutcome outcome =
        RunEverywhere(GetProductionFunction(99), u"<r a=\"1\" b=\"&lt;&#60;\"/>");
    ASSERT_TRUE(outcome.matched);
    EXPECT_EQ(
        EventNames(outcome.events),
        "PullContent|Name|AttributeStart|Name|AttValueStart|AttValueEnd|AttributeEnd|AttributeStart|Name|"
        "AttValueStart|ReferenceStart|Name|EntityRef|Reference|ReferenceStart|CharRef|Reference|"
        "AttValueEnd|AttributeEnd|EmptyElementTagEnd");
    EXPECT_EQ(outcome.lastMatch.production, 103);
    EXPECT_EQ(outcome.position, 24u);
}

// A driver steps a whole prolog: each call starts where the last left off.
TEST(QoXMLScannerPullDocumentInitialTest, StepsThroughAProlog)
{
    const std::u16string text = u"<?xml version='1.0'?>\n<!-- c -->\n<!DOCTYPE r>\n<?p?><r>";
    EventRecorder recorder;
    QoXMLScannerState state;
    state.Init(MakeInput(text, {0, false}), &recorder);
    uint64_t position = 0;
    std::string records;
    bool afterDoctype = false;
    while (position < text.size())
    {
        const int32_t step = afterDoctype ? 101 : 99;
        ASSERT_TRUE(GetProductionFunction(step)(&position, &state)) << position;
        records += std::to_string(step) + ":" + std::to_string(state.lastMatch.production) + " ";
        afterDoctype = afterDoctype || state.lastMatch.production == 38;
    }
    EXPECT_EQ(records, "99:12 99:12 99:47 99:47 99:38 101:38 101:35 101:103 ");
}
} // namespace

} // namespace qoxmlscanner_pull_document_initialtest
