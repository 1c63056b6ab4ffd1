// Lazily scanned documents: what a walk meets, one child per element at a time, skipped and
// restarted content, errors met by the walk that reaches them, and the walks of the data tree
// (look-ups, counts, writers) over pulled elements.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_pull.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerPullXMLData.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataFinder.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/src/PullWalkSupport.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerpullxmldatatest
{
namespace
{
// Nodes are freed through their own DeleteSelf(), not a plain delete. The operator takes the base
// type QoXMLData, so the same deleter also serves the unique_ptr that holds a fully scanned tree
// further down.
struct DeletePullDocument
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using PullDocument = std::unique_ptr<QoXMLScannerPullXMLDataXMLDocStruct, DeletePullDocument>;

QoTextFrameBuffer PullMemoryBuffer(const std::u16string& text)
{
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
}

// Window 0 puts the whole text in one memory buffer; any other value feeds it in windows of that
// many units from a stream that cannot seek back. The result is null if the document does not
// open. The driver ends with this function, so a test that needs GetLastError() has to keep a
// driver of its own.
PullDocument OpenPull(const std::u16string& text, uint64_t window = 0, bool placeholder = false)
{
    QoXMLScannerDriver driver(false);
    QoTextFrameBuffer buffer = window == 0
                                   ? PullMemoryBuffer(text)
                                   : QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, window, false));
    return PullDocument(driver.CreatePullDocument(buffer, placeholder));
}

std::string Utf8(const std::u16string& text)
{
    return QoString(text.c_str()).ToUTF8String();
}

// The null generator means a plain walk, without random skips or restarts. The node itself is not
// recorded: a walk from the root starts with the root's attributes or first child, not with "<r".
std::string WalkAll(QoXMLData* node)
{
    std::u16string log;
    pullwalk::WalkChildren(node, log, nullptr, -1);
    return Utf8(log);
}

// Blank text is here in two places, inside <g> and between </g> and <h>, and neither may show up
// in a walk. <f> holds nothing but text, while the other texts of <r> stand among elements.
const std::u16string PullSample =
    u"<?xml version=\"1.0\"?>\n<!--c--><r a=\"1&amp;2\">t<e x='y'/>m&lt;n<![CDATA[d]]>"
    u"<?p q?><!--k--><f>only</f><g> </g>\n <h><i/></h></r><!--after-->\n";
} // namespace

TEST(QoXMLScannerPullXMLDataTest, WalkMeetsEveryItemAsWrittenInMemoryAndInWindowsOfSeven)
{
    // One record a line: "<" and ">" open and close an element, "@" is an attribute, "T:" a text
    // child, "t:" an element's own simple content, "C:" CDATA, "?:" a processing instruction and
    // "!:" a comment. References stay as written, so "1&amp;2" is not resolved.
    const std::string expected =
        "#3\n@version=1.0\n!:c\n<r\n@a=1&amp;2\nT:t\n<e\n@x=y\n>\nT:m&lt;n\nC:d\n?:p=q\n"
        "!:k\n<f\nt:only\n>\n<g\n>\n<h\n<i\n>\n>\n>\n!:after\n";
    // Windows of one unit put a boundary inside every token longer than one unit, so no name,
    // reference or delimiter may depend on being seen whole.
    for (uint64_t window : {0, 7, 1})
    {
        SCOPED_TRACE(window);
        PullDocument doc = OpenPull(PullSample, window);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(WalkAll(doc.get()), expected);
    }
}

TEST(QoXMLScannerPullXMLDataTest, AnElementHoldsOnlyTheChildTheWalkVisits)
{
    PullDocument doc = OpenPull(u"<r><a/><b/><c/><d/></r>");
    ASSERT_NE(doc, nullptr);
    QoXMLData* root = doc->GetRootElement();
    int visited = 0;
    for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); QoXMLData::StepAfterVisit(pos))
    {
        // StepAfterVisit frees the child it leaves before the next one is met, so the list never
        // grows beyond the current child.
        EXPECT_EQ(root->GetChildList()->Count(), 1u);
        long long index = -1;
        ASSERT_TRUE(pos->node->GetScannedLocation(index));
        // The index goes on counting although earlier siblings are gone: <d> reports 3 while it is
        // the single entry in the list.
        EXPECT_EQ(index, visited);
        ++visited;
    }
    EXPECT_EQ(visited, 4);
    // The step past <d> freed it too, so the finished element is left without children.
    EXPECT_FALSE(root->HasChildren());
}

// Names and texts of every length: around the size that nodes hold inline, more distinct element
// names than the document shares, and a name longer than it shares; each element's name is read
// again after its children were freed.
TEST(QoXMLScannerPullXMLDataTest, NamesAndTextsOfEveryLengthOutliveTheChildrenOfTheirElements)
{
    std::u16string text = u"<r>";
    std::string expected;
    for (int i = 0; i < 600; ++i)
    {
        const std::u16string n = QoString::FromUTF8(std::to_string(i).c_str()).c_str();
        // Attribute values run from 1 to 30 units and contents from 1 to 50, each on its own
        // cycle. For i = 59 the value has 30 units and the content 10.
        const std::u16string value(static_cast<size_t>(i % 30 + 1), u'v');
        const std::u16string content(static_cast<size_t>(i % 50 + 1), u'c');
        // The <k/> before the content makes the content a text child ("T:"); alone it would be the
        // element's own text ("t:"). It also gives each element a child that is freed before the
        // name is read again.
        text += u"<e" + n + u" a" + n + u"='" + value + u"'><k/>" + content + u"</e" + n + u">";
        expected += "<e" + Utf8(n) + "\n@a" + Utf8(n) + "=" + Utf8(value) + "\n<k\n>\nT:" + Utf8(content) +
                    "\n>e" + Utf8(n) + "\n";
    }
    const std::u16string longName = u"L" + std::u16string(70000, u'n');
    text += u"<" + longName + u"/></r>";
    expected += "<" + Utf8(longName) + "\n>" + Utf8(longName) + "\n";
    for (uint64_t window : {0, 7})
    {
        SCOPED_TRACE(window);
        PullDocument doc = OpenPull(text, window);
        ASSERT_NE(doc, nullptr);
        std::u16string log;
        QoXMLData* root = doc->GetRootElement();
        // The loop over the root's children is written out here because the closing record has to
        // carry the element's name, which pullwalk::WalkChildren leaves out of its own ">"
        // records.
        for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); QoXMLData::StepAfterVisit(pos))
        {
            QoXMLData* element = pos->node;
            pullwalk::Record(log, u"<", element->GetName());
            pullwalk::WalkChildren(element, log, nullptr, -1);
            // By now the walk has freed the element's children, so a name that shared storage with
            // them would come out damaged here.
            pullwalk::Record(log, u">", element->GetName());
        }
        EXPECT_EQ(Utf8(log), expected);
    }
}

TEST(QoXMLScannerPullXMLDataTest, WalkingTwiceSeesTheChildrenOnceUnlessRestarted)
{
    PullDocument doc = OpenPull(u"<r><a/>x<b/></r>", 7);
    ASSERT_NE(doc, nullptr);
    QoXMLData* root = doc->GetRootElement();
    EXPECT_EQ(WalkAll(root), "<a\n>\nT:x\n<b\n>\n");
    // The first walk freed the children as it passed them and left the element at its end, so a
    // second walk finds nothing until a restart.
    EXPECT_EQ(WalkAll(root), "");
    // Attaching a context, even a null one, sets the element back to the start of its content.
    root->AttachScanContext(nullptr);
    EXPECT_EQ(WalkAll(root), "<a\n>\nT:x\n<b\n>\n");
    // Restarting the document restarts the root's content as well. The root pointer taken before
    // is used again below, so the root node has to survive the restart.
    doc->AttachScanContext(nullptr);
    EXPECT_EQ(WalkAll(root), "<a\n>\nT:x\n<b\n>\n");
}

TEST(QoXMLScannerPullXMLDataTest, SimpleContentIsTheElementsTextWithoutAChild)
{
    PullDocument doc = OpenPull(u"<r>just &amp; text</r>");
    ASSERT_NE(doc, nullptr);
    QoXMLData* root = doc->GetRootElement();
    EXPECT_FALSE(root->HasChildren());
    // GetText() gives the content as written, GetValue() gives it with references replaced.
    EXPECT_EQ(QoString(root->GetText()).ToUTF8String(), "just &amp; text");
    EXPECT_EQ(QoString(root->GetValue()).ToUTF8String(), "just & text");
}

// Skeleton mode: each token of character data is one character (a blank for white space), a
// comment is "."; references, names, attribute values, processing instructions and CDATA stay.
TEST(QoXMLScannerPullXMLDataTest, PlaceholderTextKeepsTheShapeOfTextAndComments)
{
    // In the first case "ab", "&amp;" and "cd" are three tokens, giving ".&amp;.", and the blank
    // runs around <x/> are dropped. In the third, "a " is one token and becomes ".", while the
    // blank before "&#65;" is a token of its own and is kept, because the reference makes that
    // text non-blank.
    const struct
    {
        const char16_t* text;
        const char* walked;
    } cases[] = {
        {u"<r>ab&amp;cd<!--long comment--> <x/>  </r>", "T:.&amp;.\n!:.\n<x\n>\n"},
        {u"<r>only text</r>", "t:.\n"},
        {u"<r>a <b/> &#65;</r>", "T:.\n<b\n>\nT: &#65;\n"},
        {u"<r a='1&lt;'>x<?p d?><![CDATA[keep]]></r>", "@a=1&lt;\nT:.\n?:p=d\nC:keep\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        PullDocument doc = OpenPull(c.text, 7, true);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(WalkAll(doc->GetRootElement()), c.walked);
    }
}

// Look-ups and counts walk over elements without reading their content; leaving such an element
// unloads it, so its children are never taken for siblings.
TEST(QoXMLScannerPullXMLDataTest, LookUpsAndCountsSkipTheContentOfTheElementsTheyPass)
{
    const std::u16string text = u"<r><a><x/><y>t</y></a>text<b k='v'><z/></b><c/></r>";
    {
        PullDocument doc = OpenPull(text, 7);
        ASSERT_NE(doc, nullptr);
        // <a>, <b> and <c> count; <x>, <y> and <z> lie one level deeper and would raise the number
        // if the content of a passed element leaked into the root's level.
        EXPECT_EQ(doc->GetRootElement()->CountChildrenOfKind(QoXMLDataKind::Element), 3);
    }
    {
        PullDocument doc = OpenPull(text, 7);
        QoXMLData* b = doc->GetRootElement()->FindElementByName(u"b", false);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(QoString(b->GetAttributeValue(u"k", u"")).ToUTF8String(), "v");
        // The walk may go on from the element found.
        EXPECT_EQ(WalkAll(b), "@k=v\n<z\n>\n");
    }
    {
        PullDocument doc = OpenPull(text);
        // Without the deep flag the search stays among the root's children, and <x> exists only
        // inside <a>.
        EXPECT_EQ(doc->GetRootElement()->FindElementByName(u"x", false), nullptr);
    }
    {
        PullDocument doc = OpenPull(text);
        // With the flag set the search goes into the content of <a> instead of skipping it.
        QoXMLData* y = doc->GetRootElement()->FindElementByName(u"y", true);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(QoString(y->GetText()).ToUTF8String(), "t");
    }
}

TEST(QoXMLScannerPullXMLDataTest, PulledTreeWritesTheTextOfTheFullyScannedTree)
{
    const std::u16string text =
        u"<r a='1'>t<e x='y'/>m&lt;n<![CDATA[d]]><?p q?><!--k--><f>only</f><h><i/>u</h></r>";
    QoXMLScannerDriver driver(false);
    // The last argument has blank text dropped, as a pull document does, so that both trees hold
    // the same nodes.
    std::unique_ptr<QoXMLData, DeletePullDocument> full(
        driver.ParseStringToEntityDocument(text.c_str(), 1, false, nullptr, true));
    ASSERT_NE(full, nullptr);
    QoXMLDataWriteOptions options(0, u"", true, false, u"", nullptr, false, false, 0, true);
    QoString expected;
    long long position = 0;
    static_cast<QoXMLDataXMLDocStruct*>(full.get())
        ->GetRootElement()
        ->WriteXML(expected, position, 0, &options);

    PullDocument doc = OpenPull(text, 7);
    QoString pulled;
    // WriteXML takes the position by reference, so it goes back to 0 to give the second write the
    // same start as the first.
    position = 0;
    doc->GetRootElement()->WriteXML(pulled, position, 0, &options);
    EXPECT_EQ(pulled.ToUTF8String(), expected.ToUTF8String());

    QoXMLDataTextOptions generatorOptions;
    generatorOptions.flags = QoXMLDataTextOptions::EmptyElementTags;
    auto generate = [&](QoXMLData* root)
    {
        // The finder hands out the text piece by piece until Match returns 0. A chunk of three
        // units cuts tags and names in the middle, and the count n is needed because the last
        // piece may be shorter. Each finder made by Create is given back through Destroy.
        QoXMLDataFinder* finder = QoXMLDataFinder::Create(root, generatorOptions);
        std::u16string out;
        char16_t chunk[3];
        for (uint64_t n; (n = finder->Match(chunk, 3)) != 0;)
            out.append(chunk, n);
        QoXMLDataFinder::Destroy(finder);
        return Utf8(out);
    };
    // A fresh document is needed because writing the first one used up its children; the full tree
    // keeps its nodes and can be written again.
    PullDocument again = OpenPull(text, 7);
    EXPECT_EQ(generate(again.get()), generate(full.get()));
}

// A production of 0 means that the case does not check which production failed, only the kind of
// error.
struct PullFailureCase
{
    const char16_t* text;
    int32_t kind;
    int32_t production;
    const char* walkedBefore; // what the walk met before the error
};

TEST(QoXMLScannerPullXMLDataTest, ErrorsAreThrownByTheWalkThatReachesThem)
{
    // What precedes the fault is still delivered: in the second case "x" arrives as a text before
    // the bare "&" fails, and in the first <b> is opened but never closed. The last case ends with
    // <r> still open.
    const PullFailureCase cases[] = {
        {u"<r><a/><b></c></r>", QoXMLScannerError::KindTagMismatch, 0, "<a\n>\n<b\n"},
        {u"<r><a/>x&y<b/></r>", QoXMLScannerError::KindSyntax, 0, "<a\n>\nT:x\n"},
        {u"<r><!-- a -- b --></r>", QoXMLScannerError::KindSyntax, 47, ""},
        {u"<r><a/></r><x/>", QoXMLScannerError::KindSyntax, 0, "<a\n>\n"},
        {u"<r><a/>", QoXMLScannerError::KindSyntax, 0, "<a\n>\n"},
    };
    for (const PullFailureCase& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        PullDocument doc = OpenPull(c.text, 7);
        ASSERT_NE(doc, nullptr);
        std::u16string log;
        try
        {
            // The walk starts at the document, not at the root, because the second top-level
            // element <x/> is met only after the root has ended.
            pullwalk::WalkChildren(doc.get(), log, nullptr, -1);
            ADD_FAILURE() << "no error";
        }
        catch (const QoXMLScannerError& error)
        {
            EXPECT_EQ(error.kind, c.kind);
            if (c.production != 0)
            {
                EXPECT_EQ(error.production, c.production);
            }
        }
        // The log also holds the records of the root's start, so the expected part is searched for
        // anywhere in it. An empty expectation matches any log.
        EXPECT_NE(Utf8(log).find(c.walkedBefore), std::string::npos) << Utf8(log);
    }
}

TEST(QoXMLScannerPullXMLDataTest, ADocumentWithoutARootElementDoesNotOpen)
{
    for (const char16_t* text : {u"", u"<?xml version='1.0'?>", u"<!-- only -->", u"<r"})
    {
        // The driver stays in scope here since the reason for the null document is read from it
        // afterwards.
        QoXMLScannerDriver driver(false);
        QoTextFrameBuffer buffer = PullMemoryBuffer(text);
        QoXMLScannerPullXMLDataXMLDocStruct* doc = driver.CreatePullDocument(buffer, false);
        EXPECT_EQ(doc, nullptr);
        // Reached only if the expectation above failed; it keeps a document that did open from
        // leaking.
        if (doc != nullptr)
            doc->DeleteSelf();
        EXPECT_EQ(driver.GetLastError().kind, QoXMLScannerError::KindSyntax);
    }
}

TEST(QoXMLScannerPullXMLDataTest, DeletingADocumentMidWalkLeaksNothing)
{
    PullDocument doc = OpenPull(u"<r><a><b>t<c/></b></a><d/></r>", 7);
    QoXMLData* root = doc->GetRootElement();
    QoXMLData* a = root->GetFirstChildElement();
    ASSERT_NE(a, nullptr);
    QoXMLData* b = a->GetFirstChildElement();
    ASSERT_NE(b, nullptr);
    // Asking for children loads the text "t", so at the reset <r>, <a> and <b> are all open with
    // one child each, and <c/> and <d/> have not been read.
    EXPECT_TRUE(b->HasChildren());
    doc.reset();
}

TEST(QoXMLScannerPullXMLDataTest, TheStepsAreReachedByNumber)
{
    // The numbers belong to the generated production table. If it is generated again with other
    // numbers, this list has to follow.
    const std::pair<int32_t, QoXMLScannerProductionFunction> steps[] = {
        {97, QoXMLScanner_pull_document_element},
        {98, QoXMLScanner_pull_document_chardata},
        {105, QoXMLScanner_pull_document_final},
        {108, QoXMLScanner_JSON_First_Value_pull},
        {110, QoXMLScanner_JSON_Next_KeyValue_pull},
        {113, QoXMLScanner_JSON_First_KeyValue_pull},
        {116, QoXMLScanner_JSON_prolog},
        {123, QoXMLScanner_JSON_Next_Value_pull},
    };
    for (const auto& [number, function] : steps)
        EXPECT_EQ(GetProductionFunction(number), function) << number;
}

// Over a stream that cannot seek back, the history before the resume position is dropped; a restart
// reads the source again from its start instead of taking the dropped units for the end of the input.
TEST(QoXMLScannerPullXMLDataTest, RestartOverAForwardOnlyStreamReadsTheSourceAgain)
{
    std::u16string text = u"<r>";
    for (int i = 0; i < 50; ++i)
        text += u"<e n='" + std::u16string(1, char16_t(u'a' + i % 26)) + u"'>text</e>";
    text += u"</r>";
    // The raw pointer is kept to read the restart counter later; the buffer made from it stays in
    // scope to the end of the test.
    auto* stream = new WindowedTestBuffer<char16_t>(text, 7, false);
    QoTextFrameBuffer buffer(stream);
    QoXMLScannerDriver driver(false);
    PullDocument doc(driver.CreatePullDocument(buffer, false));
    ASSERT_NE(doc, nullptr);
    const std::string first = WalkAll(doc->GetRootElement());
    // Taken after the first walk, so that only restarts caused by the attach and the second walk
    // count.
    const int restartsBefore = stream->restarts;
    doc->GetRootElement()->AttachScanContext(nullptr);
    EXPECT_EQ(WalkAll(doc->GetRootElement()), first);
    EXPECT_GT(stream->restarts, restartsBefore);
    // Two walks that both broke off early would also be equal. Each element writes one "<" and the
    // texts contain none, so 50 shows that the first walk was complete.
    EXPECT_EQ(std::count(first.begin(), first.end(), '<'), 50);
}

namespace
{
// Notes what the document tells it, one line per start tag or text.
class RecordingPullContext : public QoXMLScannerPullValidationContext
{
public:
    // Attribute texts are noted as written, with references unresolved.
    void StartTag(QoXMLDataElement* element, const std::vector<QoXMLDataAttr*>& attributes) override
    {
        std::u16string line = u"start " + std::u16string(element->GetName());
        for (QoXMLDataAttr* attribute : attributes)
            line += u" " + std::u16string(attribute->GetName()) + u"=" + std::u16string(attribute->GetText());
        lines += Utf8(line) + "|";
    }
    // Everything but CDATA is noted as text, including simple content that never becomes a child
    // node, such as "only" in <f>.
    void Text(QoXMLData* node) override
    {
        lines += (node->GetKind() == QoXMLDataKind::CData ? "cdata " : "text ") +
                 Utf8(std::u16string(node->GetText())) + "|";
    }
    std::string lines;
};
} // namespace

TEST(QoXMLScannerPullXMLDataTest, AnAttachedContextIsToldEveryStartTagAndTextAsTheWalkBuildsThem)
{
    // The root's start tag is missing because it is told on attaching, before the walk. Comments,
    // processing instructions and the blank content of <g> are not told at all.
    const std::string told =
        "text t|start e x=y|text m&lt;n|cdata d|start f|text only|start g|start h|start i|";
    for (uint64_t window : {0, 7})
    {
        SCOPED_TRACE(window);
        // Skeleton mode goes with the context: a validated document carries its real texts.
        PullDocument doc = OpenPull(PullSample, window, true);
        ASSERT_NE(doc, nullptr);
        RecordingPullContext context;
        doc->AttachScanContext(&context);
        // The root's start tag was scanned when the document opened, so the context is told of it
        // at once, without a walk.
        EXPECT_EQ(context.lines, "start r a=1&amp;2|");
        context.lines.clear();
        EXPECT_EQ(WalkAll(doc.get()),
                  "#3\n@version=1.0\n!:c\n<r\n@a=1&amp;2\nT:t\n<e\n@x=y\n>\nT:m&lt;n\nC:d\n"
                  "?:p=q\n!:k\n<f\nt:only\n>\n<g\n>\n<h\n<i\n>\n>\n>\n!:after\n");
        EXPECT_EQ(context.lines, told);

        // A restarted element is told again, with what its content brings.
        context.lines.clear();
        // Attaching the same context again restarts the document and tells the root's start tag
        // once more, which is why the list checked below begins with it.
        doc->AttachScanContext(&context);
        QoXMLData* root = doc->GetRootElement();
        QoXMLDataChildPos pos = root->BeginChildren();
        // The loop steps over the children before <f> without walking into them; they are still
        // told as they are built.
        while (!root->IsEnd(pos) && !(pos->node->IsElement() && std::u16string(pos->node->GetName()) == u"f"))
            QoXMLData::StepAfterVisit(pos);
        ASSERT_FALSE(root->IsEnd(pos));
        EXPECT_EQ(WalkAll(pos->node), "t:only\n");
        // On an element a null context restarts only that element and leaves the document's
        // context in place: "start f" and "text only" are told a second time.
        pos->node->AttachScanContext(nullptr);
        EXPECT_EQ(WalkAll(pos->node), "t:only\n");
        EXPECT_EQ(context.lines,
                  "start r a=1&amp;2|text t|start e x=y|text m&lt;n|cdata d|start f|text only|start "
                  "f|text only|");

        // Detached, the walk goes on untold.
        doc->AttachScanContext(nullptr);
        context.lines.clear();
        WalkAll(doc.get());
        EXPECT_EQ(context.lines, "");
    }
}

} // namespace qoxmlscannerpullxmldatatest
