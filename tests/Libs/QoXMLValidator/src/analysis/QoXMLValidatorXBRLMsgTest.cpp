// The lines of XBRL taxonomy records: over hand-made records the class, text id, argument order,
// subject and reason line of each kind; over small taxonomies, read as schema documents in XBRL mode
// beside a stand-in of the XBRL 2.1 instance schema, the whole line each broken rule gives, no line
// once it is mended (the mended taxonomies load in libxml2 and python3-xmlschema too), and no XBRL
// record at all for a schema that imports no XBRL namespace.

#include <libxml/xmlschemas.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorXBRLMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"
#include "tests/Libs/QoXMLValidator/src/analysis/AnalyserTestRecords.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXIncludeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

using namespace qo_analyser_test;

namespace
{
// Builds the output line for one record in a context created for this call alone, so nothing a
// previous record left behind can shape it. The context is gone once the handle is returned, so
// callers work with the line by itself.
QoXMLAppOutputMsgLineHandle XBRLLineOf(const QoXMLValidatorException& record)
{
    QoXMLValidatorAnalysisContext top;
    return record.CreateMessageLine(top);
}

// Flattens the list parts of a line into one string that a test can compare at once: parts are
// separated by a blank, and a part marked as quoted stands in single quotes. A null first argument
// is passed to the collector, as in the other collecting calls of these tests.
std::string ListPartsOf(const QoXMLAppOutputMsgLine& line)
{
    QoXMLAppOutputMsgTextParts parts;
    // The list starts with one unquoted entry so that the result shows whether collecting appends.
    // If the collector cleared the list or put its parts in front, "kept" would be missing or no
    // longer come first.
    InitMsgLineTextPart(parts.emplace_back(), u"kept", false, false);
    line.CollectListParts(nullptr, parts);
    std::string out;
    for (const QoXMLAppOutputMsgTextPart& part : parts)
        out += (out.empty() ? "" : " ") + std::string(part.IsQuoted() ? "'" : "") + part.text.ToUTF8String() +
               (part.IsQuoted() ? "'" : "");
    return out;
}
} // namespace

// Crosses the six kinds with three clause values, 18 records in all, and holds the resulting line
// to the same row of the table whatever the clause is. The two kinds beside the range are checked
// at the end.
TEST(XBRLMessages, EachKindHasItsLineWithItsArgumentsInOrder)
{
    struct Case
    {
        int32_t kind;
        // A pointer, because std::type_info cannot be copied into the table. The objects that
        // typeid refers to live as long as the program.
        const std::type_info* line;
        uint32_t id;
        // The described arguments in stored order, joined by one blank. For the attribute
        // reference "v c1 d" means that argument 1 describes as v, argument 2 as c1 and argument 3
        // as d.
        const char* arguments;
    };
    // The order of the arguments differs between kinds and is part of what is tested: the mixed
    // content row has "c1 v", while the row for a tuple without item or tuple has "v c1". Swapping
    // two arguments in a line class fails its row even though the count still fits.
    const Case cases[] = {
        // The redefine element itself (here the record's empty item).
        {k_XBRL_prohibit_redefine, &typeid(QoXMLValidatorErrorMsgXBRL_prohibit_redefine), 19860, "W"},
        {k_XBRL_Item_complex_content, &typeid(QoXMLValidatorErrorMsgXBRL_Item_complex_content), 19861,
         "c1 v"},
        {k_XBRL_Tuple_prohibited_attribute_reference,
         &typeid(QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference), 19862, "v c1 d"},
        {k_XBRL_Tuple_mixed_content, &typeid(QoXMLValidatorErrorMsgXBRL_Tuple_mixed_content), 19863, "c1 v"},
        {k_XBRL_Tuple_simple_content, &typeid(QoXMLValidatorErrorMsgXBRL_Tuple_simple_content), 19864,
         "c1 d"},
        {k_XBRL_Tuple_no_item_or_tuple, &typeid(QoXMLValidatorErrorMsgXBRL_Tuple_no_item_or_tuple), 19865,
         "v c1"},
    };
    QoXMLSpecBaseURLs urls;
    for (const Case& c : cases)
        // The clause has no say.
        for (const char16_t* clause : {static_cast<const char16_t*>(nullptr), u"1", u"anything"})
        {
            SCOPED_TRACE(c.kind);
            // The record is built anew for each clause, so the three passes over a kind share no
            // state.
            QoXMLAppOutputMsgLineHandle line = XBRLLineOf(PartsRecord(c.kind, clause));
            // Fatal on failure, since the handle is dereferenced from the next statement on.
            ASSERT_TRUE(line);
            // typeid on the dereferenced pointer yields the dynamic type, so this demands exactly
            // the class of the row. A dynamic_cast would also accept a class derived from it.
            EXPECT_EQ(typeid(*line.GetPointer()), *c.line);
            // The id is asked for at the line's own level, because GetMessageId takes the level as
            // a parameter.
            EXPECT_EQ(line->GetMessageId(line->GetLevel()), c.id);
            EXPECT_EQ(line->GetSeverity(), QoXMLAppOutputMsgLine::SeverityValidationError);
            // The common base of the XBRL lines gives access to the argument count, the stored
            // arguments and the subject. It must be non-null before the loop below uses it.
            auto* xbrl = dynamic_cast<QoXMLValidatorErrorMsgXBRL*>(line.GetPointer());
            ASSERT_NE(xbrl, nullptr);
            std::string arguments;
            // Arguments are numbered from 1, so the loop runs up to and including the count. With
            // three arguments k takes 1, 2 and 3, and a blank goes before the second and third.
            for (size_t k = 1; k <= xbrl->GetArgumentCount(); ++k)
                arguments += (k > 1 ? " " : "") + Describe(xbrl->GetStoredArgument(k));
            EXPECT_EQ(arguments, c.arguments);
            // The subject is the record's item as a value; no line cites a specification.
            EXPECT_EQ(Describe(xbrl->Subject), "VS(W)");
            // The base addresses are handed in, yet both the section and the link have to come
            // back empty for these kinds.
            const auto [section, link] = line->GetSpecReference(urls);
            EXPECT_TRUE(section.IsEmpty() && link.IsEmpty());
            QoXMLAppOutputMsgTextParts parts;
            line->CollectArguments(line->GetLevel(), nullptr, parts);
            // Ties the two ways to the arguments together: the parts collected for output must be
            // as many as the arguments stored in the line.
            EXPECT_EQ(parts.size(), xbrl->GetArgumentCount());
        }
    // The neighbours of the six kinds are no XBRL records.
    for (const int32_t kind : {232, 239})
        EXPECT_EQ(
            dynamic_cast<QoXMLValidatorErrorMsgXBRL*>(XBRLLineOf(PartsRecord(kind, nullptr)).GetPointer()),
            nullptr)
            << kind;
}

// Follows one record through both of its forms: first as it comes from the helper, with one reason
// line below the main line, then with the member flag set, without it.
TEST(XBRLMessages, AProhibitedReferenceGivesItsReasonOncePerGroup)
{
    // Kept in a variable because the same record gets its flag changed further down. The two lines
    // compared then differ in that flag alone.
    QoXMLValidatorException record = PartsRecord(k_XBRL_Tuple_prohibited_attribute_reference, nullptr);
    QoXMLAppOutputMsgLineHandle line = XBRLLineOf(record);
    // Fatal unless there is exactly one child, because the next statement takes the front of the
    // list and that needs a non-empty one.
    ASSERT_EQ(line->GetChildLines().size(), 1u);
    // A reference into the children of the line, so the handle has to stay alive while the reason
    // is examined.
    QoXMLAppOutputMsgLine& reason = *line->GetChildLines().front();
    EXPECT_NE(
        dynamic_cast<QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::TReason*>(&reason),
        nullptr);
    // The reason sits one level below its parent, and level 1 is therefore what the id and
    // argument queries below pass in.
    EXPECT_EQ(reason.GetLevel(), 1);
    EXPECT_EQ(reason.GetMessageId(1), 19866u);
    EXPECT_EQ(reason.GetSeverity(), QoXMLAppOutputMsgLine::SeverityInfo);
    QoXMLAppOutputMsgTextParts arguments;
    // The prohibited namespaces are list parts and not arguments, which is why this collects
    // nothing while the list check further down finds four entries.
    reason.CollectArguments(1, nullptr, arguments);
    EXPECT_TRUE(arguments.empty());
    // Without an entry the subject has no place to point to. The taxonomy cases below show the
    // same thing as "subject: -" under hint 19866.
    EXPECT_EQ(reason.GetSubjectPart(nullptr).entry, nullptr);
    // The namespaces come after what the list holds, in their order, each quoted.
    EXPECT_EQ(ListPartsOf(reason),
              "kept 'http://www.xbrl.org/2003/instance' 'http://www.xbrl.org/2003/linkbase' "
              "'http://www.xbrl.org/2003/XLink' 'http://www.w3.org/1999/xlink'");

    // A repeated record of a group: the line alone.
    record.flags |= QoXMLValidatorException::FlagMember;
    // The flag is added to those already set, and a new line is made from the record, because the
    // first line was built before the change and keeps its child.
    EXPECT_TRUE(XBRLLineOf(record)->GetChildLines().empty());
    // The other kinds have no reason line.
    EXPECT_TRUE(XBRLLineOf(PartsRecord(k_XBRL_Tuple_mixed_content, nullptr))->GetChildLines().empty());
}

// ---- taxonomies read in XBRL mode ----

namespace xbrltaxonomies
{
// A stand-in of the XBRL 2.1 instance schema: the abstract heads, two item types and an attribute.
const char* const kInstanceSchema = R"(<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'
    xmlns:xbrli='http://www.xbrl.org/2003/instance' targetNamespace='http://www.xbrl.org/2003/instance'
    elementFormDefault='qualified'>
  <xs:element name='item' abstract='true'/>
  <xs:element name='tuple' abstract='true'/>
  <xs:element name='numerator' type='xs:decimal'/>
  <xs:element name='denominator' type='xs:decimal'/>
  <xs:complexType name='fractionItemType'>
    <xs:sequence><xs:element ref='xbrli:numerator'/><xs:element ref='xbrli:denominator'/></xs:sequence>
    <xs:attribute name='id' type='xs:ID'/>
  </xs:complexType>
  <xs:complexType name='monetaryItemType'>
    <xs:simpleContent><xs:extension base='xs:decimal'><xs:attribute name='unitRef' type='xs:IDREF'/>
    </xs:extension></xs:simpleContent>
  </xs:complexType>
  <xs:attribute name='precision' type='xs:string'/>
</xs:schema>
)";

// Declares just the href attribute, which the tuple-xlink-attribute case refers to. The expected
// definition path xs:attribute[0] depends on it being the first attribute here.
const char* const kXLinkSchema = R"(<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'
    targetNamespace='http://www.w3.org/1999/xlink'>
  <xs:attribute name='href' type='xs:anyURI'/>
</xs:schema>
)";

// Has the target namespace urn:t like the taxonomies, which XML Schema requires for both include
// and redefine. The same file can so serve the broken and the mended form of the redefine case.
const char* const kBaseSchema = R"(<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'
    targetNamespace='urn:t'>
  <xs:simpleType name='code'><xs:restriction base='xs:token'/></xs:simpleType>
</xs:schema>
)";

// A taxonomy: its references to other documents, then an item and the declarations of the case.
std::string Taxonomy(const std::string& references, const std::string& body)
{
    // The order of the pieces counts twice. XML Schema wants imports, includes and redefines ahead
    // of the declarations, so the references go before the amount element. And since amount is
    // xs:element[0] of the schema, the first element in the body becomes xs:element[1], the index
    // found in the expected paths.
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
           "xmlns:xbrli='http://www.xbrl.org/2003/instance' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "xmlns:t='urn:t' targetNamespace='urn:t' elementFormDefault='qualified'>\n"
           "  <xs:import namespace='http://www.xbrl.org/2003/instance' schemaLocation='xbrl-instance.xsd'/>\n"
           "  <xs:import namespace='http://www.w3.org/1999/xlink' schemaLocation='xlink.xsd'/>\n" +
           references +
           "  <xs:element name='amount' type='xbrli:monetaryItemType' substitutionGroup='xbrli:item'/>\n" +
           body + "</xs:schema>\n";
}

// Wraps a complex type in an element named group whose substitution head is xbrli:tuple. The
// attributes are pasted straight behind the tag name, so a non-empty value has to start with a
// blank, as " mixed='true'" does.
std::string Tuple(const std::string& attributes, const std::string& content)
{
    return "  <xs:element name='group' substitutionGroup='xbrli:tuple'><xs:complexType" + attributes + ">" +
           content + "</xs:complexType></xs:element>\n";
}

// The one member belongs to the substitution group of xbrli:item, so this content satisfies the
// rule on tuple members. A case that uses it breaks the one rule it is about. Attributes are
// appended after it, as a complex type lists them behind its content model.
const char* const kItemsOnly = "<xs:sequence><xs:element ref='t:amount'/></xs:sequence>";

// One rule with a taxonomy that breaks it and a counterpart that keeps it, both as complete schema
// texts.
struct TaxonomyCase
{
    // Also makes the file names, name-broken.xsd and name.xsd. The broken file's name occurs in
    // the expected paths, so renaming a case means changing its line text too.
    const char* name;
    // The sole kind the broken taxonomy may raise. A second record of any kind fails the case.
    int32_t kind;
    std::string broken;
    std::string mended;
    const char* line; // the head of the broken taxonomy's line tree: its line and reason
};

// Gives each test a restarted library and a folder with the three schemas that the taxonomies
// refer to. Write puts a document beside them and returns its path, and Read takes such a path and
// reports what a separate run found.
class XBRLTaxonomies : public SchemaFixture
{
protected:
    void SetUp() override
    {
        // The restart comes first and the factory is installed afterwards, so that it goes into
        // the pool of the library just started and is there before a test loads its first
        // document.
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLSchemaValidator);
        // These names have to match the schemaLocation values in the taxonomy texts, which are
        // relative and resolve next to the document that names them.
        Write("xbrl-instance.xsd", kInstanceSchema);
        Write("xlink.xsd", kXLinkSchema);
        Write("base.xsd", kBaseSchema);
    }
    void TearDown() override
    {
        // Ends with the library started again, not merely shut down, so tests that run later in
        // the same process find it running.
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary and is destroyed at the end of this statement, which flushes
        // and closes the file before its path is returned for reading. Binary mode keeps the line
        // ends as written. A file of the same name is replaced.
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }

    struct Outcome
    {
        // In the order of the error list and with duplicates kept, so comparing it with a
        // one-element vector proves that there was exactly one record.
        std::vector<int32_t> kinds; // of the error records
        std::string lines;          // the whole line trees
    };

    // The schema document read in a run of its own, in XBRL mode or not.
    Outcome Read(const std::string& path, bool xbrl)
    {
        Outcome outcome;
        // A validator per call keeps the error list of one read out of the next. The same taxonomy
        // can so be read with and without XBRL mode and the results compared.
        QoXMLValidator run(&storage, 52);
        QoSymbol error;
        // Held in a named variable because the load call below receives a pointer into its buffer.
        const std::u16string location = SchemaU16(path);
        QoXMLData* document = run.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        // Not a fatal assertion, since those need a function returning void. The failure is
        // recorded here, and the early return hands back an empty outcome that would otherwise
        // look like a document without errors.
        EXPECT_NE(document, nullptr) << path;
        if (document == nullptr)
            return outcome;
        // The value 0x20000 turns XBRL mode on and 0 leaves it off. The check after it confirms
        // that the run took the mode over, so an empty result cannot come from a flag that was
        // ignored.
        run.ValidateAsSchemaDocument(document, xbrl ? 0x20000 : 0);
        EXPECT_EQ(run.IsXBRLMode(), xbrl);
        for (const QoXMLValidatorException& record : run.GetErrorList())
            outcome.kinds.push_back(record.kind);
        // The trees are turned into text while the run still exists, as the outcome outlives it.
        outcome.lines = QoXIncludeDumpLines(run);
        return outcome;
    }

    // The bounds are inclusive and span the six XBRL kinds, 233 to 238.
    static bool IsXBRLKind(int32_t kind) { return kind >= 233 && kind <= 238; }
};

// Reads three times per case: the broken taxonomy in XBRL mode must give its one record, the
// mended one none, and the broken one outside XBRL mode none either. The mended files are then
// handed to two other schema processors, which guards against a mended text that passes here but
// is no valid schema.
TEST_F(XBRLTaxonomies, EachBrokenRuleGivesItsLineAndTheMendedTaxonomyNone)
{
    // Indexes in the paths count from 0 among siblings of the same name. In tuple-plain-element
    // the group is xs:element[1] of the schema, behind amount, and note is xs:element[1] of its
    // sequence, behind the reference to amount. In the redefine case the two imports do not count,
    // so the path ends in xs:redefine[0].
    const TaxonomyCase cases[] = {
        {"redefine", k_XBRL_prohibit_redefine, Taxonomy("  <xs:redefine schemaLocation='base.xsd'/>\n", ""),
         Taxonomy("  <xs:include schemaLocation='base.xsd'/>\n", ""),
         "validation error 19860: XBRL prohibits the use of the <xs:redefine> element.\n"
         "  subject: redefine-broken.xsd/xs:schema[0]/xs:redefine[0]\n"
         "  %1 <xs:redefine> -> redefine-broken.xsd/xs:schema[0]/xs:redefine[0]\n"},
        {"item-complex-content", k_XBRL_Item_complex_content,
         Taxonomy("",
                  "  <xs:element name='pair' substitutionGroup='xbrli:item'><xs:complexType><xs:sequence>"
                  "<xs:element name='a' type='xs:string'/></xs:sequence></xs:complexType></xs:element>\n"),
         Taxonomy("", "  <xs:element name='pair' substitutionGroup='xbrli:item'><xs:complexType>"
                      "<xs:complexContent><xs:restriction base='xbrli:fractionItemType'><xs:sequence>"
                      "<xs:element ref='xbrli:numerator'/><xs:element ref='xbrli:denominator'/></xs:sequence>"
                      "</xs:restriction></xs:complexContent></xs:complexType></xs:element>\n"),
         "validation error 19861: The XBRL item declaration 't:pair' must not have complex content unless "
         "its "
         "item type definition '{anonymous}' is derived by restriction from 'fractionItemType'.\n"
         "  subject: item-complex-content-broken.xsd/xs:schema[0]/xs:element[1]\n"
         "  %1 't:pair' -> - (definition item-complex-content-broken.xsd/xs:schema[0]/xs:element[1])\n"
         "  %2 '{anonymous}' -> - (definition item-complex-content-broken.xsd/xs:schema[0]/xs:element[1]/"
         "xs:complexType[0])\n"},
        {"tuple-xlink-attribute", k_XBRL_Tuple_prohibited_attribute_reference,
         Taxonomy("", Tuple("", std::string(kItemsOnly) + "<xs:attribute ref='xlink:href'/>")),
         Taxonomy("", Tuple("", std::string(kItemsOnly) + "<xs:attribute name='href' type='xs:anyURI'/>")),
         "validation error 19862: The attribute 'xlink:href' in the tuple declaration 't:group' references "
         "namespace "
         "'http://www.w3.org/1999/xlink'.\n"
         "  subject: tuple-xlink-attribute-broken.xsd/xs:schema[0]/xs:element[1]\n"
         "  %1 'xlink:href' -> tuple-xlink-attribute-broken.xsd/xs:schema[0]/xs:element[1]/xs:complexType[0]/"
         "xs:attribute[0]/@ref= (definition xlink.xsd/xs:schema[0]/xs:attribute[0])\n"
         "  %2 't:group' -> - (definition tuple-xlink-attribute-broken.xsd/xs:schema[0]/xs:element[1])\n"
         "  %3 'http://www.w3.org/1999/xlink' -> -\n"
         "  hint 19866: it must not reference any of the following namespaces\n"
         "    subject: -\n"},
        {"tuple-instance-attribute", k_XBRL_Tuple_prohibited_attribute_reference,
         Taxonomy("", Tuple("", std::string(kItemsOnly) + "<xs:attribute ref='xbrli:precision'/>")),
         Taxonomy("",
                  Tuple("", std::string(kItemsOnly) + "<xs:attribute name='precision' type='xs:string'/>")),
         "validation error 19862: The attribute 'xbrli:precision' in the tuple declaration 't:group' "
         "references "
         "namespace 'http://www.xbrl.org/2003/instance'.\n"
         "  subject: tuple-instance-attribute-broken.xsd/xs:schema[0]/xs:element[1]\n"
         "  %1 'xbrli:precision' -> "
         "tuple-instance-attribute-broken.xsd/xs:schema[0]/xs:element[1]/xs:complexType[0]/"
         "xs:attribute[0]/@ref= (definition xbrl-instance.xsd/xs:schema[0]/xs:attribute[0])\n"
         "  %2 't:group' -> - (definition tuple-instance-attribute-broken.xsd/xs:schema[0]/xs:element[1])\n"
         "  %3 'http://www.xbrl.org/2003/instance' -> -\n"
         "  hint 19866: it must not reference any of the following namespaces\n"
         "    subject: -\n"},
        {"tuple-mixed", k_XBRL_Tuple_mixed_content, Taxonomy("", Tuple(" mixed='true'", kItemsOnly)),
         Taxonomy("", Tuple(" mixed='false'", kItemsOnly)),
         "validation error 19863: The tuple declaration 't:group' must not permit mixed content "
         "'{anonymous}'.\n"
         "  subject: tuple-mixed-broken.xsd/xs:schema[0]/xs:element[1]\n"
         "  %1 't:group' -> - (definition tuple-mixed-broken.xsd/xs:schema[0]/xs:element[1])\n"
         "  %2 '{anonymous}' -> - (definition "
         "tuple-mixed-broken.xsd/xs:schema[0]/xs:element[1]/xs:complexType[0])\n"},
        {"tuple-simple", k_XBRL_Tuple_simple_content,
         Taxonomy("", Tuple("", "<xs:simpleContent><xs:extension base='xs:string'/></xs:simpleContent>")),
         Taxonomy("", Tuple("", kItemsOnly)),
         "validation error 19864: The tuple declaration 't:group' must not permit simple content "
         "'xs:string'.\n"
         "  subject: tuple-simple-broken.xsd/xs:schema[0]/xs:element[1]\n"
         "  %1 't:group' -> - (definition tuple-simple-broken.xsd/xs:schema[0]/xs:element[1])\n"
         "  %2 'xs:string' -> -\n"},
        {"tuple-plain-element", k_XBRL_Tuple_no_item_or_tuple,
         Taxonomy("", Tuple("", "<xs:sequence><xs:element ref='t:amount'/>"
                                "<xs:element name='note' type='xs:string'/></xs:sequence>")),
         // An empty tuple is a tuple all the same.
         Taxonomy("", Tuple("", "<xs:sequence><xs:element ref='t:amount'/><xs:element ref='t:inner'/>"
                                "</xs:sequence>") +
                          "  <xs:element name='inner' substitutionGroup='xbrli:tuple'><xs:complexType/>"
                          "</xs:element>\n"),
         "validation error 19865: The element 't:note' in the tuple declaration 't:group' must be in the "
         "substitution group 'item' or 'tuple'.\n"
         "  subject: tuple-plain-element-broken.xsd/xs:schema[0]/xs:element[1]\n"
         "  %1 't:note' -> - (definition "
         "tuple-plain-element-broken.xsd/xs:schema[0]/xs:element[1]/xs:complexType[0]/"
         "xs:sequence[0]/xs:element[1])\n"
         "  %2 't:group' -> - (definition tuple-plain-element-broken.xsd/xs:schema[0]/xs:element[1])\n"},
    };
    // Paths in case order. The Python verdicts are matched to them by position later on.
    std::vector<std::string> mended;
    for (const TaxonomyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome broken = Read(Write(std::string(c.name) + "-broken.xsd", c.broken), true);
        // Fatal, so when the kinds differ the test ends here with the whole line tree as its
        // message.
        ASSERT_EQ(broken.kinds, std::vector<int32_t>{c.kind}) << broken.lines;
        // The record is its own last nested record, whose line comes below.
        EXPECT_EQ(broken.lines.substr(0, std::string(c.line).size()), c.line) << broken.lines;
        // Goes to a file name of its own, which leaves the broken file in place for the read
        // outside XBRL mode.
        mended.push_back(Write(std::string(c.name) + ".xsd", c.mended));
        const Outcome fixed = Read(mended.back(), true);
        EXPECT_TRUE(fixed.kinds.empty()) << fixed.lines;
        // Outside XBRL mode the broken taxonomy is a plain schema.
        EXPECT_TRUE(Read(folder / (std::string(c.name) + "-broken.xsd"), false).kinds.empty());
    }

    // The mended taxonomies are schemas for libxml2 and python3-xmlschema as well.
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
    // With the handler set above swallowing libxml2's messages, the returned schema pointer is the
    // one sign of success or failure.
    for (const std::string& path : mended)
    {
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
        xmlSchemaPtr schema = xmlSchemaParse(parser);
        // Not fatal, so that both frees below still run and the remaining paths are tried after a
        // rejection.
        EXPECT_NE(schema, nullptr) << "libxml2 rejects " << path;
        // Accepts null, so a rejected schema needs no branch of its own.
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(parser);
    }
    // Passing null brings back the default handler. Left in place, the silent one would hide
    // libxml2's messages from tests that run later in this process.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // The libxml2 half has finished by this point, so a missing python3 costs the second peer
    // alone.
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not there";
    // The script gets the paths as lines and prints one line per path. An exception is caught
    // inside the loop and cut to its first line, so a rejected schema yields a verdict of its own
    // and the others keep their positions. Calling build makes the schema's components get built,
    // and allow='local' keeps the processor to local files.
    const std::vector<std::string> verdicts = PythonPeer::Run(R"PY(
import xmlschema
for path in lines:
    try:
        xmlschema.XMLSchema10(path, allow='local').maps.build()
        print('ok ' + path)
    except Exception as e:
        print('rejected ' + path + ': ' + str(e).splitlines()[0])
)PY",
                                                              mended);
    // Fatal, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(verdicts.size(), mended.size());
    for (size_t i = 0; i < mended.size(); ++i)
        EXPECT_EQ(verdicts[i], "ok " + mended[i]);
}

// Repeats the shapes of the broken taxonomies with heads from urn:t in place of the XBRL instance
// namespace. This shows that the rules hang on the namespace of the head and not on the local
// names item and tuple.
TEST_F(XBRLTaxonomies, ASchemaImportingNoXBRLNamespaceRaisesNoXBRLKind)
{
    // Heads of its own named item and tuple, a mixed type with an attribute of another namespace,
    // complex and simple content: in XBRL mode or not, nothing XBRL.
    Write("other.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:o'>"
                       "<xs:attribute name='href' type='xs:anyURI'/></xs:schema>");
    // The type of pair matches the broken item case, group joins mixed content, a plain element
    // and a foreign attribute, and text has simple content.
    const std::string plain = Write(
        "plain.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:o='urn:o' xmlns:t='urn:t' "
        "targetNamespace='urn:t' elementFormDefault='qualified'>"
        "<xs:import namespace='urn:o' schemaLocation='other.xsd'/>"
        "<xs:element name='item' abstract='true'/><xs:element name='tuple' abstract='true'/>"
        "<xs:element name='pair' substitutionGroup='t:item'><xs:complexType><xs:sequence>"
        "<xs:element name='a' type='xs:string'/></xs:sequence></xs:complexType></xs:element>"
        "<xs:element name='group' substitutionGroup='t:tuple'><xs:complexType mixed='true'><xs:sequence>"
        "<xs:element name='note' type='xs:string'/></xs:sequence><xs:attribute ref='o:href'/>"
        "</xs:complexType></xs:element>"
        "<xs:element name='text' substitutionGroup='t:tuple'><xs:complexType><xs:simpleContent>"
        "<xs:extension base='xs:string'/></xs:simpleContent></xs:complexType></xs:element>"
        "</xs:schema>");
    // The pass with true is the telling one: XBRL mode by itself must not raise anything when the
    // schema has no XBRL import.
    for (const bool xbrl : {true, false})
    {
        const Outcome outcome = Read(plain, xbrl);
        EXPECT_TRUE(outcome.kinds.empty()) << outcome.lines;
    }
    // A redefine is a taxonomy's fault only.
    const std::string redefining = Write(
        "redefining.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'>"
                          "<xs:redefine schemaLocation='base.xsd'/></xs:schema>");
    // Read outside XBRL mode only, where the redefine must not lead to kind 233 or another of the
    // range.
    const Outcome outcome = Read(redefining, false);
    // Looks for XBRL kinds instead of demanding an empty list, so a record of another kind does
    // not fail the test.
    for (const int32_t kind : outcome.kinds)
        EXPECT_FALSE(IsXBRLKind(kind)) << outcome.lines;
}
} // namespace xbrltaxonomies
