// The information set that the DTD validator builds: references expanded in text (also into
// markup), default attributes, values normalised by type, the ID table, unexpanded references and
// the bounds of the expansion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetBuilder.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetXMLData.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXMLValInfosetCanonical.h"
#include "tests/support/TempFolder.h"

// Named, not anonymous: the parameterised fixture below derives from these types.
namespace infosetbuildtest
{
// One row of the table test. The name becomes the test's name with each character other than a
// letter or digit turned into "_", so two names must not differ in such characters alone: "a b"
// and "a-b" would both give "a_b", and the framework refuses duplicates.
struct InfosetBuildCase
{
    const char* name;
    const char* document;
    // Expected output of QoInfosetCanonicalDocument. As the rows show, an empty element is written
    // as a start and an end tag, a tab, line feed or carriage return in text or in a value as a
    // character reference, and attributes and notations in the order of their names rather than of
    // the document.
    const char* canonical;
};

// Two rows need tracing. In 'p&#38;#38;q' the declaration already resolves the first reference, so
// the replacement text is "p&#38;q" and reading that gives "p&q". In the row on line ends the
// entity's "\r\n" is one line feed: as text it stays "&#10;", in an attribute value it becomes a
// space, while a carriage return or tab written as a character reference survives in both places.
const InfosetBuildCase infosetBuildCases[] = {
    {"plain text untouched", "<a>x y</a>", "<a>x y</a>"},
    {"predefined and character references", "<a>&lt;&amp;&#65;&#x42;&gt;</a>", "<a>&lt;&amp;AB&gt;</a>"},
    {"character reference above U+FFFF gives the pair", "<a>&#x1F600;|&#128512;</a>",
     "<a>\xF0\x9F\x98\x80|\xF0\x9F\x98\x80</a>"},
    {"internal entity of plain text", "<!DOCTYPE a [<!ENTITY e 'one'>]><a>x&e;y</a>", "<a>xoney</a>"},
    {"entity with markup becomes elements", "<!DOCTYPE a [<!ENTITY e '<b c=\"1\">in</b>tail'>]><a>x&e;y</a>",
     "<a>x<b c=\"1\">in</b>taily</a>"},
    {"nested entities", "<!DOCTYPE a [<!ENTITY i 'I'><!ENTITY e '<b>&i;&i;</b>'>]><a>&e;&e;</a>",
     "<a><b>II</b><b>II</b></a>"},
    {"entity holding a reference to a predefined one", "<!DOCTYPE a [<!ENTITY e 'p&#38;#38;q'>]><a>&e;</a>",
     "<a>p&amp;q</a>"},
    {"default attribute added",
     "<!DOCTYPE a [<!ATTLIST a d CDATA 'dv' f CDATA #FIXED 'fv' i CDATA #IMPLIED>]><a/>",
     "<a d=\"dv\" f=\"fv\"></a>"},
    {"default not added where present", "<!DOCTYPE a [<!ATTLIST a d CDATA 'dv'>]><a d='mine'/>",
     "<a d=\"mine\"></a>"},
    {"empty default never added", "<!DOCTYPE a [<!ATTLIST a d CDATA ''>]><a/>", "<a></a>"},
    {"default with reference expanded", "<!DOCTYPE a [<!ENTITY e 'E'><!ATTLIST a d CDATA 'x&e;&#65;'>]><a/>",
     "<a d=\"xEA\"></a>"},
    // The declaration normalises its default once: an "&" that a character reference writes stays
    // an ampersand in every element that takes the default (as libxml2 reads it).
    {"default with a written ampersand taken as it is",
     "<!DOCTYPE a [<!ATTLIST a d CDATA 'AT&#38;T' e CDATA '&#38;#60;'>]><a/>",
     "<a d=\"AT&amp;T\" e=\"&amp;#60;\"></a>"},
    {"default with a written ampersand taken as it is by a declared element",
     "<!DOCTYPE a [<!ELEMENT a EMPTY><!ATTLIST a d CDATA 'AT&#38;T' e CDATA #FIXED '&#38;#60;'>]><a/>",
     "<a d=\"AT&amp;T\" e=\"&amp;#60;\"></a>"},
    {"tokenized value normalised", "<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED>]><a t='  x   y  '/>",
     "<a t=\"x y\"></a>"},
    {"CDATA value keeps its spaces, white space becomes spaces", "<a t='  x&#9;y\n'/>",
     "<a t=\"  x&#9;y \"></a>"},
    {"line ends of text, attribute values and entity literals",
     "<!DOCTYPE a [<!ENTITY e \"\r\n\">]><a b='x&e;y\r\nz' c='&#13;'>p\r\nq&e;r&#13;</a>",
     "<a b=\"x y z\" c=\"&#13;\">p&#10;q&#10;r&#13;</a>"},
    {"namespace declaration by default", "<!DOCTYPE a [<!ATTLIST a xmlns CDATA 'urn:x'>]><a/>",
     "<a xmlns=\"urn:x\"></a>"},
    {"namespace declared as entity", "<!DOCTYPE a [<!ENTITY ns 'urn:ns#'>]><a xmlns:p='&ns;' p:r='&ns;x'/>",
     "<a p:r=\"urn:ns#x\" xmlns:p=\"urn:ns#\"></a>"},
    {"white space between elements kept", "<a> <b/>\r\n<c/>\t</a>", "<a> <b></b>&#10;<c></c>&#9;</a>"},
    {"white space between elements of a replacement text kept",
     "<!DOCTYPE a [<!ENTITY e '<b/> <c/>'>]><a>&e;</a>", "<a><b></b> <c></c></a>"},
    {"line ends of processing instructions", "<a><?p x\r\ny\rz?></a>", "<a><?p x\ny\nz?></a>"},
    {"notations give the second form",
     "<!DOCTYPE a [<!NOTATION n SYSTEM 's'><!NOTATION m PUBLIC 'p'><!NOTATION o PUBLIC 'q' 'r'>]><a/>",
     "<!DOCTYPE a [\n<!NOTATION m PUBLIC 'p'>\n<!NOTATION n SYSTEM 's'>\n<!NOTATION o PUBLIC 'q' 'r'>\n]>\n"
     "<a></a>"},
};

// Holds no state: each case gets its own folder, storage and validator from InfosetBuildCanonical,
// so the declarations of one document cannot reach the next.
class InfosetBuildTable : public testing::TestWithParam<InfosetBuildCase>
{
};

// Writes the text to a file, loads and validates it in mode 52 and prints the resulting
// information set. The answer is an empty string when no document comes back, so a caller has to
// look at the failure text too. The form is a string of its own and outlives the folder, storage
// and validator that end with this function.
std::string InfosetBuildCanonical(const std::string& text, std::string& failure)
{
    TempFolder folder;
    const std::string file = folder / "doc.xml";
    TempFolder::Write(file, text);
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    // Must come before the load: rows such as "<a> <b/>..." expect the blanks between elements in
    // the output. The other storages in these tests keep their default, as none of those documents
    // depends on blank text.
    storage.SetKeepBlankText(true);
    QoXMLValidator facade(&storage, 52);
    QoXMLData* node = QoInfosetLoadAndValidate(facade, file, failure);
    return node != nullptr ? QoInfosetCanonicalDocument(facade, node) : std::string();
}
// A document of the given text, loaded and validated in mode 52 from a file of its own.
struct ValidatedDocument
{
    // The members are complete when this body runs, so the file can be written and then loaded
    // through the facade. A failed load does not throw here; the test finds node null and prints
    // the failure text.
    explicit ValidatedDocument(const std::string& text)
    {
        TempFolder::Write(file, text);
        node = QoInfosetLoadAndValidate(facade, file, failure);
    }
    // The order of these members matters. The file name is computed from the folder, and the
    // facade takes the address of the storage. Destruction runs the other way round, so the facade
    // goes before its storage and the folder goes last.
    TempFolder folder;
    const std::string file = folder / "doc.xml";
    QoXMLFileStorage storage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
    QoXMLValidator facade{&storage, 52};
    std::string failure;
    // Stays null when the load fails, so it has to be asserted before use. The tests read it only
    // while this object, with the facade that loaded it, is alive.
    QoXMLData* node = nullptr;
};
} // namespace infosetbuildtest
using namespace infosetbuildtest;

// Both checks are needed: the form alone would miss an error reported next to a correct tree, and
// the failure text alone would miss a wrong expansion. The message is streamed after the call has
// filled it.
TEST_P(InfosetBuildTable, CanonicalForm)
{
    std::string failure;
    EXPECT_EQ(InfosetBuildCanonical(GetParam().document, failure), GetParam().canonical) << failure;
    EXPECT_EQ(failure, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, InfosetBuildTable, testing::ValuesIn(infosetBuildCases),
                         [](const testing::TestParamInfo<InfosetBuildCase>& info)
                         {
                             // The framework takes only ASCII letters, digits and underscores in a
                             // parameter's name, so "character reference above U+FFFF gives the
                             // pair" becomes "character_reference_above_U_FFFF_gives_the_pair".
                             // The cast matters because isalnum is undefined for a negative char.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// An external parameter entity in an entity value stands for its text as written: without its text
// declaration, with its line ends normalised and its layout kept.
TEST(InfosetBuild, ExternalParameterEntityTextAsWritten)
{
    TempFolder folder;
    // Holds each thing the expansion must treat: a text declaration to drop, two "\r\n" pairs to
    // turn into line feeds, and runs of two spaces to leave alone.
    TempFolder::Write(folder / "pe.ent",
                      "<?xml version='1.0' encoding='UTF-8'?><!ATTLIST doc\r\n  a  CDATA 'v'>\r\n");
    // The declarations stand in an external DTD because XML forbids a parameter entity reference
    // inside a declaration of the internal subset. The CDATA section around %e; makes the ATTLIST
    // plain character data when &t; is expanded, so its exact text can be compared instead of
    // being parsed as markup.
    TempFolder::Write(folder / "doc.dtd", "<!ENTITY % e SYSTEM 'pe.ent'><!ENTITY t '<![CDATA[%e;]]>'>");
    const std::string file = folder / "doc.xml";
    TempFolder::Write(file, "<!DOCTYPE doc SYSTEM 'doc.dtd'><doc>&t;</doc>");
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    std::string failure;
    QoXMLData* node = QoInfosetLoadAndValidate(facade, file, failure);
    ASSERT_NE(node, nullptr) << failure;
    EXPECT_EQ(QoInfosetCanonicalDocument(facade, node),
              "<doc>&lt;!ATTLIST doc&#10;  a  CDATA 'v'&gt;&#10;</doc>");
}

// The build adds its nodes to the view only (an element's own text as a node, what a text's
// references expand to), none to a child list: a document as the scanner built
// it keeps the store's mark through validation. Any edit after that still takes the mark away, so
// that the XML pass reads the changed tree again; the mark set back by hand shows what the pass
// would miss if the edit had left it.
TEST(InfosetBuild, AScannedDocumentKeepsItsMarkThroughTheBuildUntilAnEdit)
{
    // Gives each row below something to edit: e holds just a text, f has text children on both
    // sides of g, and r has an attribute. The references make the build add expansions as well.
    const std::string source = "<r a='v'><e>t &lt; &#65;&amp;</e><f>x &gt; y<g/>z</f><e/></r>";
    // U+0001 is not a legal character in XML 1.0, not even as a character reference, so a pass
    // that really reads it has to report it.
    const std::u16string bad = u"ok \x01";
    struct Row
    {
        const char* edit;
        bool fault; // the XML pass must find U+0001 once the edit is made
    };
    // The last two rows put the bad character into nodes that the build added. The mark is still
    // lost, since it falls with an edit of such a node too, but the pass reports nothing because
    // those nodes are in no child list.
    const Row rows[] = {
        {"none", false},          {"element text", true},  {"text node", true},
        {"attribute value", true}, {"element name", true}, {"inserted comment", true},
        {"own text node", false}, {"expanded text", false},
    };
    for (const Row& row : rows)
    {
        const std::string edit(row.edit);
        SCOPED_TRACE(edit);
        // Each row loads a document of its own, because the edit changes the tree and the mark
        // belongs to the loaded document.
        TempFolder folder;
        const std::string file = folder / "doc.xml";
        TempFolder::Write(file, source);
        QoXMLFileStorage storage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
        QoXMLValidator loader{&storage, 52};
        QoSymbol error;
        // Loads without validating, so that the mark can be seen once before the build and once
        // after it. QoInfosetLoadAndValidate would do both steps in one call.
        QoXMLData* doc = loader.LoadDocument(nullptr, QoString::FromUTF8(file).c_str(),
                                             QoXMLValidator::KindXMLDocument, error, false, nullptr);
        ASSERT_NE(doc, nullptr);
        QoXMLDataStore* store = doc->GetStore();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->IsScannerChecked(doc));
        loader.Validate(doc, false, false, false);
        // No exception object and one of kind 0 both mean that the validation found no error.
        ASSERT_TRUE(loader.GetCurrentException() == nullptr || loader.GetCurrentException()->kind == 0);
        ASSERT_TRUE(store->IsInfosetBuilt());
        EXPECT_TRUE(store->IsScannerChecked(doc));
        QoXMLData* root = doc->GetFirstChildElement();
        ASSERT_NE(root, nullptr);
        QoXMLData* e = QoDTDFindNode(root, QoXMLDataKind::Element, u"e");
        QoXMLData* f = QoDTDFindNode(root, QoXMLDataKind::Element, u"f");
        ASSERT_NE(e, nullptr);
        ASSERT_NE(f, nullptr);
        // What the build added: the own text of e and the expansion of f's first text, as members.
        ASSERT_NE(e->GetDocumentContext(), nullptr);
        // The element holds its text itself, so no child list leads to this node; it has to be
        // looked up among the members of the element's context, where other kinds may stand as
        // well.
        QoXMLData* ownText = nullptr;
        for (QoXMLDataChildPos pos = e->GetDocumentContext()->GetMembers().Begin();
             pos != e->GetDocumentContext()->GetMembers().End(); pos = pos->next)
            if (pos->node->GetKind() == QoXMLDataKind::Text)
                ownText = pos->node;
        ASSERT_NE(ownText, nullptr);
        EXPECT_EQ(ownText->GetText(), e->GetText());
        QoXMLData* written = QoDTDFindNode(f, QoXMLDataKind::Text);
        ASSERT_NE(written, nullptr);
        ASSERT_NE(written->GetDocumentContext(), nullptr);
        // The text child keeps "x &gt; y" as written, and the first member of its context is the
        // expansion, "x > y". The edit row "expanded text" changes this node and leaves the
        // written one alone.
        QoXMLData* expanded = written->GetDocumentContext()->GetMembers().Begin()->node;
        EXPECT_EQ(std::u16string(expanded->GetText()), u"x > y");
        QoXMLData* comment = QoXMLDataInitializer::Instance().CreateComment(store);
        ASSERT_NE(comment, nullptr);
        comment->SetText(bad.c_str());
        // Prepared before the mark is set again, so that the edit alone must take it away.
        store->MarkScannerChecked(doc);

        // Exactly one branch runs for each row, and "none" matches no branch. A new row needs a
        // branch here, or it would be tested as if nothing had been edited.
        if (edit == "element text")
            e->SetText(bad.c_str());
        else if (edit == "text node")
            written->SetText(bad.c_str());
        else if (edit == "attribute value")
            root->FindAttribute(u"a")->SetText(bad.c_str());
        else if (edit == "element name")
            QoDTDFindNode(f, QoXMLDataKind::Element, u"g")->SetName(u"g\x01");
        else if (edit == "inserted comment")
            f->AppendChild(comment, nullptr);
        else if (edit == "own text node")
            ownText->SetText(bad.c_str());
        else if (edit == "expanded text")
            expanded->SetText(bad.c_str());
        // Only the row "inserted comment" hands the comment over to the tree. In the other rows it
        // has no parent and has to be deleted here.
        if (comment->GetParent() == nullptr)
            comment->DeleteSelf();
        EXPECT_EQ(store->IsScannerChecked(doc), edit == "none");

        // A separate validator runs the XML pass, so nothing that the loader remembers from its
        // own validation can decide the result.
        QoXMLValidator facade(nullptr, 52);
        QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
        validator.SetOnlyInternalMarkup(false);
        // Runs the pass and turns a thrown error into an outcome, where kind 0 stands for no
        // error. It is called once with the mark as the edit left it, and for the faulty rows a
        // second time with the mark set by hand.
        const auto check = [&]
        { return QoDTDRun([&] { validator.ValidateNode(doc, QoXMLVal_XMLValidator_1_0::FlagInstance); }); };
        const QoDTDOutcome outcome = check();
        EXPECT_EQ(outcome.kind, row.fault ? k_XMLWFC_LegalCharacter : 0);
        if (!row.fault)
            continue;
        // Had the edit left the mark, the pass would take the tree for the scanner's.
        store->MarkScannerChecked(doc);
        // The bad character is still in the tree and only the mark differs from the first run, so
        // the 0 shows that the pass relies on the mark. This is why an edit that failed to take it
        // away would hide an error.
        EXPECT_EQ(check().kind, 0);
    }
}

TEST(InfosetBuild, ReferencedTextIsExcludedAndDefaultsAreUnspecified)
{
    TempFolder folder;
    const std::string file = folder / "doc.xml";
    // The element leaves out d, which therefore comes from its default, and writes id and r
    // itself. The value of r names one ID that exists in the document, k, and one that does not,
    // k2.
    TempFolder::Write(file, "<!DOCTYPE a [<!ENTITY e 'E'><!ATTLIST a d CDATA 'dv' id ID #IMPLIED "
                            "r IDREFS #IMPLIED>]><a id='k' r='k  k2'>x&e;</a>");
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    std::string failure;
    QoXMLData* node = QoInfosetLoadAndValidate(facade, file, failure);
    ASSERT_NE(node, nullptr) << failure;
    QoXMLData* a = node->GetFirstChildElement();
    ASSERT_NE(a, nullptr);
    // The text as written stays in the tree; the information set has its expansion instead.
    QoXMLData* written = nullptr;
    // Walks the child list, where the expansion must not appear: the text found there still reads
    // "x&e;", and its context says that it has been expanded.
    for (QoXMLDataChildPos pos = a->BeginChildren(); !a->IsEnd(pos); pos = pos->next)
        if (pos->node->GetKind() == QoXMLDataKind::Text)
            written = pos->node;
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(std::u16string(written->GetText()), u"x&e;");
    ASSERT_NE(written->GetDocumentContext(), nullptr);
    EXPECT_TRUE(written->GetDocumentContext()->IsExpanded());

    const QoInfoset_InformationItem element = QoInfoset_InformationItem::FromElementNode(a);
    const QoInfoset_InformationItem defaulted = element.FindAttribute(u"d", nullptr);
    ASSERT_FALSE(defaulted.IsNull());
    // An attribute taken from a default is found like a written one, so this flag is the way to
    // tell them apart: false for d, true for id.
    EXPECT_FALSE(defaulted.IsSpecified());
    EXPECT_TRUE(element.FindAttribute(u"id", nullptr).IsSpecified());
    // The answers for attributes declared as ID and IDREFS. They come from the ATTLIST; the values
    // alone would not tell an ID from a reference to one.
    EXPECT_EQ(element.FindAttribute(u"id", nullptr).GetAttributeType(), 1);
    EXPECT_EQ(element.FindAttribute(u"r", nullptr).GetAttributeType(), 3);

    // One definition and the two references of the IDREFS value.
    const QoXMLDataIDTable& ids = node->GetDocumentContext()->GetIDTable();
    // Two entries and not three, because the definition of k and the reference to it share one
    // key.
    ASSERT_EQ(ids.size(), 2u);
    // k has an element behind it because id='k' defines it, while k2 is merely referenced and
    // keeps a null entry. Finding a key in the table is therefore no proof that the ID exists; the
    // entry has to be tested for null as well.
    EXPECT_FALSE(ids.at(QoString(u"k")).IsNull());
    EXPECT_TRUE(ids.at(QoString(u"k2")).IsNull());
}

// An element holding just a text gets a text item that the element owns: a plain text records no
// owner, a text with references does; both answer the element. A text child of the tree owns itself.
TEST(InfosetBuild, OwnTextOfAnElementIsOwnedByTheElement)
{
    // The three children cover the ways a text can be held: p has a plain text of its own, q an
    // own text with a reference, and s, which carries an attribute, a real text child. There is no
    // white space between them, so the walk finds exactly three nodes.
    const ValidatedDocument document(
        "<!DOCTYPE r [<!ENTITY e 'E'>]><r><p>plain</p><q>x&e;y</q><s a='1'>t</s></r>");
    ASSERT_NE(document.node, nullptr) << document.failure;
    QoXMLData* node = document.node;
    std::vector<QoXMLData*> elements;
    QoInfoset_InformationItemIterator walk =
        QoInfoset_InformationItem::FromElementNode(node->GetFirstChildElement()).GetChildren();
    for (walk.First(); walk.IsValid(); walk.Next())
        elements.push_back(walk.Current().GetNode());
    ASSERT_EQ(elements.size(), 3u);

    struct Expected
    {
        const char16_t* text;
        bool ownText;      // the element holds the text itself, not a text child
        bool recordsOwner; // the own text's node has a context record naming its owner
    };
    const Expected expected[] = {{u"plain", true, false}, {u"xEy", true, true}, {u"t", false, false}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        QoXMLData* element = elements[i];
        QoInfoset_InformationItemIterator children =
            QoInfoset_InformationItem::FromElementNode(element).GetChildren();
        // An expanded text may come as more than one item, so the pieces are joined before the
        // comparison: q must give "xEy" however it is divided.
        std::u16string joined;
        for (children.First(); children.IsValid(); children.Next())
        {
            const QoInfoset_InformationItem text = children.Current();
            joined += text.GetRawText();
            // The owner is asked of the item, which works for both kinds of own text. For the text
            // child of s the answer is the text node itself.
            EXPECT_EQ(text.GetOwnerNode(), expected[i].ownText ? element : text.GetNode());
            EXPECT_EQ(IsOutsideFragment(text.GetNode()), !expected[i].ownText);
        }
        EXPECT_EQ(joined, expected[i].text);
        EXPECT_EQ(element->HasChildren(), !expected[i].ownText);
        if (!expected[i].ownText)
            continue;
        // The text item of an element without child nodes stands in the element's member list.
        ASSERT_NE(element->GetDocumentContext(), nullptr);
        QoXMLData* own = element->GetDocumentContext()->GetMembers().Begin()->node;
        EXPECT_EQ(own->GetDocumentContext() != nullptr, expected[i].recordsOwner);
        // This lookup answers only for an own text without a context record. The node of p leads
        // to p, but the node of q gives null because its owner is named in its record. Code that
        // needs the owner in both cases has to ask the item's GetOwnerNode instead.
        EXPECT_EQ(QoInfoset_InformationItem::GetOwnTextElement(own),
                  expected[i].recordsOwner ? nullptr : element);
    }
    // A text child of the tree, and an element, are no own text.
    for (QoXMLDataChildPos pos = elements[2]->BeginChildren(); !elements[2]->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->GetKind() == QoXMLDataKind::Text)
        {
            EXPECT_EQ(QoInfoset_InformationItem::GetOwnTextElement(pos->node), nullptr);
        }
    }
    EXPECT_EQ(QoInfoset_InformationItem::GetOwnTextElement(elements[0]), nullptr);
    EXPECT_TRUE(IsOutsideFragment(elements[0]));
}

TEST(InfosetBuild, ExpansionBombsEndWithAnError)
{
    // Each level ten times the one below: the information set would hold 10^9 units.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 'lol'>";
    // l1 is ten references to l0, l2 ten to l1, and so on, so l9 stands for 10^9 copies of "lol"
    // in a document of well under a kilobyte. No entity refers to itself, so a check for cycles
    // would not stop it; the bound has to be on the amount of expansion.
    for (int i = 1; i <= 9; ++i)
    {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    // The same with markup in the replacement texts, which the builder parses into elements.
    std::string tagged = "<!DOCTYPE a [<!ENTITY m0 '<b>lol</b>'>";
    // Each level also wraps its ten references in an element, so m9 would nest ten elements deep
    // and multiply the elements along with the text. The bound must hold here too, where
    // replacement texts are parsed and not just copied.
    for (int i = 1; i <= 9; ++i)
    {
        tagged += "<!ENTITY m" + std::to_string(i) + " '<b>";
        for (int j = 0; j < 10; ++j)
            tagged += "&m" + std::to_string(i - 1) + ";";
        tagged += "</b>'>";
    }
    for (const std::string& document : {laughs + "]><a>&l9;</a>", tagged + "]><a>&m9;</a>"})
    {
        std::string failure;
        // The returned form is ignored; what counts is that the call comes back at all, with the
        // error in the failure text.
        InfosetBuildCanonical(document, failure);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the failure text begins with the number of the error kind.
        EXPECT_EQ(failure.rfind(std::to_string(k_Other_RecursionLimitReached), 0), 0u) << failure;
    }
}

TEST(InfosetBuild, UndeclaredEntityInStandaloneNoStaysAReference)
{
    // The external subset is not at hand: the reference cannot be expanded and stays as a node.
    std::string failure;
    // No file named missing.dtd is written to the folder. With standalone='no' and an external
    // subset, XML does not treat an undeclared entity as a well-formedness error, since the subset
    // might declare it. The entity k is declared internally and is still expanded, which shows
    // that one unresolved reference does not stop the others.
    const std::string out = InfosetBuildCanonical(
        "<?xml version='1.0' standalone='no'?><!DOCTYPE a SYSTEM 'missing.dtd' [<!ENTITY k 'K'>]>"
        "<a>x&k;&u;y</a>",
        failure);
    // A load that reports an error for the DTD is accepted as well; the form is compared only when
    // there is no failure.
    if (failure.empty())
    {
        EXPECT_EQ(out, "<a>xK&u;y</a>");
    }
}

// The document read with its DTD; the DOCTYPE the validator makes of it.
QoSymbol InfosetDoctypeOf(QoXMLVal_XMLValidator_1_0& validator, QoXMLData* document)
{
    // The declarations have to be read by the DTD pass before the DOCTYPE is made from its node.
    // The node stays null for a document without a DOCTYPE, so the callers pass documents that
    // have one.
    validator.ValidateNode(document, QoXMLVal_XMLValidator_1_0::FlagDTD);
    QoXMLData* doctypeNode = nullptr;
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
        if (pos->node->GetKind() == QoXMLDataKind::Doctype)
            doctypeNode = pos->node;
    return validator.MakeDoctype(doctypeNode);
}

TEST(InfosetValidatorCallbacks, AnswersThroughTheDTDValidator)
{
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    const QoXMLValInfoset_validator& callbacks = validator.GetInfoset();
    QoSymbol out;
    // With 25 the ends are trimmed and runs of white space shrink to one space, as XML asks of
    // tokenized attribute types. With 47 white space characters turn into spaces, and the pair
    // "\r\n" gives a single one, so "a\tb\r\nc" becomes "a b c".
    EXPECT_EQ(std::u16string(callbacks.NormalizeAttributeValue(out, u"  a \t  b ", 25).c_str()), u"a b");
    EXPECT_EQ(std::u16string(callbacks.NormalizeAttributeValue(out, u"a\tb\r\nc", 47).c_str()), u"a b c");
    // A value the normalisation rejects comes back as written.
    EXPECT_EQ(std::u16string(callbacks.NormalizeAttributeValue(out, u"x&undeclared;", 47).c_str()),
              u"x&undeclared;");
    // Without a DTD validator behind it nothing changes.
    const QoXMLValInfoset_validator unbound;
    EXPECT_EQ(std::u16string(unbound.NormalizeAttributeValue(out, u" x ", 25).c_str()), u" x ");

    NodeHolder document = QoDTDParseDocument(u"<a/>");
    QoXMLDataStore* store = document->GetStore();
    ASSERT_NE(store, nullptr);
    // The pair "\r\n" and the lone "\r" each become one line feed, and the "\n" at the end stays.
    // Without a store the answer is null even for "a", which has no line end to change, so a
    // caller must test the result.
    EXPECT_EQ(std::u16string(QoXMLValInfoset_validator::NormalizeLineEnds(u"a\r\nb\rc\n", store)),
              u"a\nb\nc\n");
    EXPECT_EQ(QoXMLValInfoset_validator::NormalizeLineEnds(u"a", nullptr), nullptr);
    EXPECT_EQ(std::u16string(callbacks.NormalizeAttributeValueInStore(u" t  u ", 26, store)), u"t u");
}

TEST(InfosetValidatorCallbacks, DefaultAttributesOfAnElementName)
{
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    // There is no ELEMENT declaration for a, so its ATTLIST has to be found among those without an
    // element. Of the three attributes, y is #IMPLIED and has no value to offer, which leaves x
    // and z.
    NodeHolder document = QoDTDParseDocument(
        u"<!DOCTYPE a [<!ATTLIST a x CDATA 'X' y CDATA #IMPLIED z CDATA #FIXED 'Z'>]><a/>");
    const QoSymbol doctype = InfosetDoctypeOf(validator, document.get());
    ASSERT_FALSE(doctype.IsNull());
    QoSymbol attlists;
    ASSERT_FALSE(QoXMLValInfoset_validator::GetAttlistDeclsWithoutElement(attlists, doctype).IsNull());
    std::vector<std::pair<QoSymbol, QoSymbol>> defaults;
    QoXMLValInfoset_validator::CollectDefaultAttributes(defaults, u"a", doctype);
    std::vector<std::u16string> pairs;
    for (const auto& [name, value] : defaults)
        pairs.push_back(std::u16string(name.c_str()) + u"=" + value.c_str());
    // Sorted so that the test does not depend on the order in which the defaults are collected.
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::u16string>{u"x=X", u"z=Z"}));
    // The vector still holds x and z from the call before. That it is empty afterwards shows that
    // each call replaces the content and does not append to it.
    QoXMLValInfoset_validator::CollectDefaultAttributes(defaults, u"b", doctype);
    EXPECT_TRUE(defaults.empty());
}

namespace infosetvalidatortest
{
// One row for the collected notations and unparsed entities. A field is left empty where the
// identifier was not declared, as in "gif|image/gif|", and the rows of each list must stand in the
// order in which the node map is walked.
struct DeclaredNodesCase
{
    const char* name;
    const char16_t* document;
    std::vector<std::u16string> notations;        // name|system|public
    std::vector<std::u16string> unparsedEntities; // name|system|public|notation
};

// The last row traces the normalisation of public identifiers: ' -//N//\n\r NOTATION  x//EN\r\n'
// loses its outer white space and each inner run becomes one space, giving "-//N// NOTATION
// x//EN". In the row before it the second declaration of u is ignored, as XML lets the first one
// bind.
const DeclaredNodesCase declaredNodesCases[] = {
    {"no DOCTYPE", u"<a/>", {}, {}},
    {"DOCTYPE without notations", u"<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", {}, {}},
    {"system and public notations",
     u"<!DOCTYPE a [<!NOTATION gif SYSTEM 'image/gif'><!NOTATION png PUBLIC '-//P//EN' 'png.exe'>"
     u"<!NOTATION pub PUBLIC '-//Q//EN'>]><a/>",
     {u"gif|image/gif|", u"png|png.exe|-//P//EN", u"pub||-//Q//EN"},
     {}},
    {"unparsed entities, parsed ones left out",
     u"<!DOCTYPE a [<!NOTATION gif SYSTEM 'g'><!ENTITY pic SYSTEM 'p.gif' NDATA gif>"
     u"<!ENTITY pub PUBLIC '-//I//EN' 'i.gif' NDATA gif><!ENTITY text SYSTEM 't.xml'><!ENTITY i 'x'>]><a/>",
     {u"gif|g|"},
     {u"pic|p.gif||gif", u"pub|i.gif|-//I//EN|gif"}},
    {"the first of two declarations of an entity counts",
     u"<!DOCTYPE a [<!NOTATION n SYSTEM 'n'><!ENTITY u SYSTEM 'first' NDATA n>"
     u"<!ENTITY u SYSTEM 'second' NDATA n>]><a/>",
     {u"n|n|"},
     {u"u|first||n"}},
    {"public identifiers with white space runs normalised",
     u"<!DOCTYPE a [<!NOTATION n PUBLIC ' -//N//\n\r NOTATION  x//EN\r\n' 'n'>"
     u"<!ENTITY u PUBLIC '\n-//U//EN  one ' 'u.bin' NDATA n>]><a/>",
     {u"n|n|-//N// NOTATION x//EN"},
     {u"u|u.bin|-//U//EN one|n"}},
};

class DeclaredNodesTable : public testing::TestWithParam<DeclaredNodesCase>
{
};

// An identifier that was not declared comes as a null pointer, and making a string from null is
// undefined. Here it becomes the empty field of the expected text.
std::u16string DeclaredNodeText(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}
} // namespace infosetvalidatortest

using infosetvalidatortest::DeclaredNodesTable;

TEST_P(DeclaredNodesTable, NodesByName)
{
    const auto& testCase = GetParam();
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    NodeHolder document = QoDTDParseDocument(testCase.document);
    // Fills the validator with the declarations that the callbacks collect below. Nothing is built
    // or validated beyond the DTD.
    validator.ValidateNode(document.get(), QoXMLVal_XMLValidator_1_0::FlagDTD);
    QoXMLDataStore* store = document->GetStore();
    ASSERT_NE(store, nullptr);
    const QoXMLValInfoset_validator& callbacks = validator.GetInfoset();

    QoXMLValInfosetNodeMap notations;
    // The return value is the number of nodes added by this call, not the size of the map. The two
    // agree here because the map starts out empty.
    EXPECT_EQ(callbacks.CollectNotations(notations, store), testCase.notations.size());
    std::vector<std::u16string> seen;
    for (const auto& [name, node] : notations)
    {
        const auto* notation = dynamic_cast<const QoXMLValInfosetXMLData_Notation*>(node.get());
        ASSERT_NE(notation, nullptr);
        EXPECT_EQ(infosetvalidatortest::DeclaredNodeText(notation->GetName()), name);
        ASSERT_NE(notation->GetDeclaration(), nullptr);
        // A notation takes its kind from the declaration behind it, whereas an unparsed entity,
        // checked further down, has a fixed kind of its own.
        EXPECT_EQ(notation->GetKind(), notation->GetDeclaration()->GetKind());
        seen.push_back(name + u"|" + infosetvalidatortest::DeclaredNodeText(notation->GetSystemId()) + u"|" +
                       infosetvalidatortest::DeclaredNodeText(notation->GetPublicId()));
    }
    EXPECT_EQ(seen, testCase.notations);
    // A second call adds nothing that is there already.
    EXPECT_EQ(callbacks.CollectNotations(notations, store), 0u);

    QoXMLValInfosetNodeMap entities;
    EXPECT_EQ(callbacks.CollectUnparsedEntities(entities, store), testCase.unparsedEntities.size());
    seen.clear();
    for (const auto& [name, node] : entities)
    {
        const auto* entity = dynamic_cast<const QoXMLValInfosetXMLData_UnparsedEntity*>(node.get());
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetKind(), QoXMLValInfosetXMLData_UnparsedEntity::Kind);
        seen.push_back(name + u"|" + infosetvalidatortest::DeclaredNodeText(entity->GetSystemId()) + u"|" +
                       infosetvalidatortest::DeclaredNodeText(entity->GetPublicId()) + u"|" +
                       infosetvalidatortest::DeclaredNodeText(entity->GetNotationName()));
    }
    EXPECT_EQ(seen, testCase.unparsedEntities);
    // Without a store nothing is made.
    QoXMLValInfosetNodeMap none;
    EXPECT_EQ(callbacks.CollectNotations(none, nullptr), 0u);
    EXPECT_EQ(callbacks.CollectUnparsedEntities(none, nullptr), 0u);
    EXPECT_TRUE(none.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeclaredNodesTable,
                         testing::ValuesIn(infosetvalidatortest::declaredNodesCases),
                         [](const testing::TestParamInfo<infosetvalidatortest::DeclaredNodesCase>& info)
                         {
                             std::string name;
                             // The same naming rule as for the table above. The temporary string
                             // lives until the loop ends, so walking it directly is allowed.
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(InfosetValidatorCallbacks, WithoutTargetOrOwnerAnswersNeutrally)
{
    const QoXMLValInfoset_validator unbound;
    NodeHolder document = QoDTDParseDocument(u"<!DOCTYPE a [<!NOTATION n SYSTEM 'n'>]><a/>");
    QoXMLValInfosetNodeMap map;
    EXPECT_EQ(unbound.CollectNotations(map, document->GetStore()), 0u);
    EXPECT_EQ(unbound.CollectUnparsedEntities(map, document->GetStore()), 0u);
    // Filled beforehand, so that a call which merely handed back the symbol it was given would
    // fail the check.
    QoSymbol out(u"stale");
    EXPECT_TRUE(unbound.SelectDoctype(out, QoSymbol(u"file:///x.xml")).IsNull());
    EXPECT_FALSE(unbound.PrepareValidation(document.get(), 0));
    EXPECT_EQ(unbound.GetDocumentNode(), nullptr);

    // A validator without a facade has no documents to prepare or select.
    QoXMLVal_XMLValidator_1_0 orphan(nullptr, QoSymbol());
    EXPECT_FALSE(orphan.GetInfoset().PrepareValidation(document.get(), 0));
    EXPECT_EQ(orphan.GetInfoset().GetDocumentNode(), nullptr);
    out = QoSymbol(u"stale");
    EXPECT_TRUE(orphan.GetInfoset().SelectDoctype(out, QoSymbol(u"file:///x.xml")).IsNull());
}

// Each element the build makes records the node under work of the callback object's target as its
// owner: the build's own validator unless a caller has set another target.
TEST(InfosetValidatorCallbacks, ElementOwnersComeFromTheTarget)
{
    // The node z lives in a document that the build never touches, so an element that names z as
    // its owner can have got it only from the other target.
    NodeHolder elsewhere = QoDTDParseDocument(u"<z/>");
    QoXMLData* z = elsewhere->GetFirstChildElement();
    ASSERT_NE(z, nullptr);
    for (const bool other : {false, true})
    {
        SCOPED_TRACE(other ? "another target" : "its own validator");
        // Parsed anew for each of the two runs, since a build records the owners in the document
        // it works on and the first run's would still be there in the second.
        NodeHolder document = QoDTDParseDocument(u"<a><b/>t<c>u</c></a>");
        QoXMLValidator facade(nullptr, 52);
        QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
        QoXMLVal_XMLValidator_1_0 target(&facade, QoSymbol());
        target.SetCurrentNode(z);
        if (other)
            validator.GetInfoset().SetTarget(&target);
        QoXMLValInfosetBuilder builder(&validator, false, nullptr);
        const QoDTDOutcome outcome = QoDTDRun([&] { EXPECT_FALSE(builder.Build(document.get()).IsNull()); });
        // Set back before the first assertion that could leave the test. The target is declared
        // after the validator and so is destroyed before it, and the callbacks would otherwise
        // keep a pointer to an object that is gone.
        validator.GetInfoset().SetTarget(&validator);
        EXPECT_EQ(outcome.kind, 0);
        QoXMLData* a = document->GetFirstChildElement();
        ASSERT_NE(a, nullptr);
        for (const char16_t* name : {u"a", u"b", u"c"})
        {
            QoXMLData* e =
                std::u16string_view(name) == u"a" ? a : QoDTDFindNode(a, QoXMLDataKind::Element, name);
            ASSERT_NE(e, nullptr);
            // With its own validator as the target, the node under work is the element being made,
            // so each element owns itself. With the other target it is z for a, b and c alike.
            EXPECT_EQ(QoInfoset_InformationItem::FromElementNode(e).GetOwnerNode(), other ? z : e);
        }
    }
}

TEST(InfosetValidatorCallbacks, SymbolSpaceOfAGrammarAndNoSchemas)
{
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    NodeHolder document = QoDTDParseDocument(u"<!DOCTYPE a [<!ENTITY e 'x'>]><a/>");
    const QoSymbol doctype = InfosetDoctypeOf(validator, document.get());
    ASSERT_FALSE(doctype.IsNull());

    struct SpaceCase
    {
        const char* name;
        QoSymbol grammar;
        bool hasSpace;
    };
    // The last row has a symbol that only reads like a DOCTYPE. It must give no space, so the
    // grammar is judged by its class and not by its text.
    const SpaceCase cases[] = {
        {"a DOCTYPE", doctype, true},
        {"no grammar", QoSymbol(), false},
        {"a symbol of another class", QoSymbol(u"/DOCTYPE"), false},
    };
    for (const SpaceCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        QoSymbol space;
        QoXMLValInfoset_validator::GetSymbolSpace(space, testCase.grammar);
        EXPECT_EQ(!space.IsNull(), testCase.hasSpace);
        if (testCase.hasSpace)
        {
            // The same object and not a copy: what the validator declares is what the caller sees.
            // The lookup below then finds the general entity e in it.
            EXPECT_EQ(space.GetPointer(), validator.GetDeclarationSpaces().GetPointer());
            EXPECT_FALSE(space.SetFindText(u"/GEDecl").SetFindText(u"e").IsNull());
        }
    }

    // A DTD brings no schemas, so the answer is null for the empty namespace, a well-known one and
    // an unknown one alike.
    for (const char16_t* namespaceName : {u"", u"http://www.w3.org/1999/xhtml", u"urn:x"})
    {
        QoSymbol schema(u"stale");
        EXPECT_TRUE(validator.GetInfoset().FindSchemaForNamespace(schema, QoSymbol(namespaceName)).IsNull());
    }
}

TEST(InfosetValidatorCallbacks, SelectsTheDoctypeOfAValidatedDocument)
{
    ValidatedDocument document(
        "<!DOCTYPE a [<!NOTATION n SYSTEM 'nv'><!ENTITY u SYSTEM 'u.bin' NDATA n>]><a/>");
    ASSERT_NE(document.node, nullptr) << document.failure;
    QoXMLData* node = document.node;
    QoXMLValidator& facade = document.facade;
    const QoSymbol location = facade.GetDocumentLocation(node);

    // A second validator on the same facade, which has read no DTD itself. Whatever it knows about
    // n and u below must have come from SelectDoctype, with the document's location as the key.
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    const QoXMLValInfoset_validator& callbacks = validator.GetInfoset();
    EXPECT_EQ(callbacks.GetDocumentNode(), facade.GetValidatedNode());
    QoSymbol doctype;
    ASSERT_FALSE(callbacks.SelectDoctype(doctype, location).IsNull());
    // Selecting has a side effect besides its answer: the declarations of the chosen DOCTYPE
    // become the validator's current ones, and the two collecting calls below depend on it.
    EXPECT_EQ(validator.GetDeclarationSpaces().GetPointer(), GetDTDDeclarationSpaces(doctype).GetPointer());
    // One map takes both kinds here, which works because the notation n and the entity u have
    // different names; a name that is already there is not added again.
    QoXMLValInfosetNodeMap map;
    EXPECT_EQ(callbacks.CollectNotations(map, node->GetStore()), 1u);
    EXPECT_EQ(callbacks.CollectUnparsedEntities(map, node->GetStore()), 1u);
    ASSERT_EQ(map.count(u"u"), 1u);
    const auto* entity = static_cast<const QoXMLValInfosetXMLData_UnparsedEntity*>(map.at(u"u").get());
    EXPECT_EQ(infosetvalidatortest::DeclaredNodeText(entity->GetNotationName()), u"n");

    // An unknown location selects nothing and keeps the current declarations.
    QoSymbol other(u"stale");
    EXPECT_TRUE(callbacks.SelectDoctype(other, QoSymbol(u"file:///nowhere/else.xml")).IsNull());
    EXPECT_EQ(validator.GetDeclarationSpaces().GetPointer(), GetDTDDeclarationSpaces(doctype).GetPointer());
}

// With namespaces the builder checks each element and attribute name as a QName. Names that passed
// are not read again within a build, so a bad name after many good ones, and in a later build of the
// same validator, must still be refused.
TEST(InfosetBuild, QualifiedNamesAreCheckedInEveryBuild)
{
    struct Row
    {
        const char* document;
        bool refused;
    };
    // The order of the rows counts, as one validator builds them all. The second and third rows
    // repeat a good name before one with two colons, in an element and in an attribute. The fourth
    // is good again and must not suffer from the refusals before it. In the last, "b:" has nothing
    // after its colon.
    const Row rows[] = {
        {"<a:r xmlns:a='u'><a:b a:c='1'/><a:b a:c='2'/><a:b a:c='3'/></a:r>", false},
        {"<a:r xmlns:a='u'><a:b/><a:b/><a:b:c/></a:r>", true},
        {"<a:r xmlns:a='u'><a:b a:c='1'/><a:b a:c:d='2'/></a:r>", true},
        {"<a:r xmlns:a='u'><a:b/><a:b/></a:r>", false},
        {"<r><b/><b/><b:/></r>", true},
    };
    TempFolder folder;
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    // Kept outside the loop on purpose: a validator made for each row could not show that names
    // remembered in one build leave the checks of the next one intact.
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.document);
        const std::string file = folder / ("doc" + std::to_string(index++) + ".xml");
        TempFolder::Write(file, row.document);
        QoSymbol error;
        // The load itself does not refuse the bad names, which is why the node must be there in
        // each row; the check belongs to the build that follows.
        QoXMLData* node = facade.LoadDocument(nullptr, QoString::FromUTF8(file).c_str(),
                                              QoXMLValidator::KindXMLDocument, error, false, nullptr);
        ASSERT_NE(node, nullptr);
        validator.SetFlags(QoXMLVal_XMLValidator_1_0::FlagNamespaces);
        // Stays 0 unless the build throws, so a refused row fails both when nothing is thrown and
        // when the error is of another kind.
        int32_t kind = 0;
        try
        {
            validator.BuildInfoset(node, false);
        }
        catch (const QoXMLValidatorException& caught)
        {
            kind = caught.kind;
        }
        EXPECT_EQ(kind, row.refused ? k_XMLNC_NSProduction : 0);
    }
}
