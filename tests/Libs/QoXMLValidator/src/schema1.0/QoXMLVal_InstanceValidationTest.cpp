/*
 * Validates small instance documents against small schemas and compares the error each run raises
 * with the expected kind, clause and node name. Run builds a grammar from a schema body, writes
 * the instance to a file, loads it and hands over to Validate, which turns a thrown exception into
 * a Verdict. ExpectCase compares that verdict with a table row and resets the validator for the
 * next one. The fixture keeps the grammar and the loaded tree between calls, so a test can
 * validate the same tree twice, change it first, or read the records the run left for its nodes.
 * Most tests are therefore a schema, a table of rows and a loop.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// Instances validated against a schema of the namespace urn:t: each case is a schema body, an
// instance (its elements in urn:t by default) and the record the run raises: kind, clause and the
// name of the node it is about; kind 0 for a valid instance.
namespace instancevalidation
{
// A default Verdict is the verdict of a valid instance: kind 0 and empty strings, which is what a
// row ending in 0, "", "" expects. Kind -1 stands for a schema or an instance that could not be
// loaded, with "schema" or "instance" as its clause, so a broken test input cannot pass for a
// valid one.
struct Verdict
{
    int32_t kind = 0;
    std::string clause;
    std::string node;
    // Goes into failure messages but is not compared. Each entry starts with a space, so the
    // string can follow the node name directly, as in " <kind>/3.1.3".
    std::string nested; // kinds and clauses of the nested records, for the messages
};

// The grammar and the document outlive Run. Validate, Root and ElementRecord work on whatever was
// loaded last, so a test must load before it calls them.
class InstanceValidation : public SchemaFixture
{
protected:
    // Loads the schema, then validates the instance; the document stays for the record checks.
    Verdict Run(const std::string& body, const std::string& instance, uint32_t runFlags = 0x100000)
    {
        // The qualified element form puts local elements such as a and b into urn:t, where the
        // default namespace of the instances finds them. Local attributes stay in no namespace,
        // which is why the rows write req='1' but t:g='1' for a global attribute.
        schema = LoadSchema(body, nullptr, "elementFormDefault='qualified'");
        // Returning here leaves document as it was before the call, so the tree may only be read
        // after the kind has been checked.
        if (!schema.GetPointer())
            return {-1, "schema", "", ""};
        // The counter rises before it is used, so successive calls write i1.xml, i2.xml and so on,
        // and no case reads the file of another.
        const std::string name = "i" + std::to_string(++counter) + ".xml";
        // The stream is a temporary: it is closed, and so flushed, at the end of this statement,
        // before Load opens the file. Binary mode keeps line ends exactly as the test wrote them.
        std::ofstream(folder / name, std::ios::binary) << instance;
        document = Load(folder / name);
        // A document the scanner refuses ends here. One test expects just this clause, for an
        // instance nested 10,000 levels deep.
        if (!document)
            return {-1, "instance", "", ""};
        return Validate(runFlags);
    }

    // Runs the current grammar over the current tree without loading anything. Calling it again
    // after Run shows whether a second run over the same tree finds the same, and calling it after
    // a change to the tree validates the changed tree.
    Verdict Validate(uint32_t runFlags = 0x100000)
    {
        Verdict out;
        // The grammar has to be set for each run, because the end of this method takes it away
        // again.
        validator->SetGrammar(schema);
        try
        {
            // A valid document returns normally and leaves the default verdict in place. Anything
            // thrown other than QoXMLValidatorException passes through to the test framework and
            // fails the test.
            validator->ValidateDocument(document, runFlags);
        }
        catch (const QoXMLValidatorException& e)
        {
            out.kind = e.kind;
            out.clause = SchemaU8(e.clause);
            // The name is the one written in the document, prefix included, so rows expect
            // "xsi:nil" or "t:g". A record about no node gives an empty name instead of a null
            // access.
            out.node = e.node ? SchemaU8(e.node->GetName()) : "";
            for (const QoXMLValidatorException& n : e.nested)
                out.nested += " " + std::to_string(n.kind) + "/" + SchemaU8(n.clause);
        }
        // Records still waiting in the facade are dropped whether the run passed or failed, so
        // that those of one case are not met by the next.
        facade.GetPendingRecords().clear();
        // The next schema resolves its names through itself, not through this grammar.
        validator->SetGrammar(QoSymbol());
        return out;
    }

    // The verdict against a case's rule, kind, clause and node; the validator is reset for the next case.
    template <class C> void ExpectCase(const Verdict& v, const C& c)
    {
        // C needs no more than the members rule, kind, clause and node, so the local row types of
        // the tests fit without a common base. The checks are EXPECT, not ASSERT: a failed row
        // still reaches the Reset below and the loop goes on with the next row.
        EXPECT_EQ(v.kind, c.kind) << c.rule << ": " << v.clause << " at " << v.node << v.nested;
        EXPECT_EQ(v.clause, c.clause) << c.rule;
        EXPECT_EQ(v.node, c.node) << c.rule;
        validator->Reset();
    }

    // Takes the first child that is an element, so a comment or processing instruction ahead of
    // the root would not be mistaken for it. Null while no document is loaded.
    QoXMLData* Root() const { return document ? document->GetFirstChildElement() : nullptr; }

    // Looks up the record a run stored for an element. The handle stays empty if there is none,
    // and the tests find that out through the casts that follow.
    static QoSymbol ElementRecord(QoXMLData* node)
    {
        QoSymbol record;
        GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(node));
        return record;
    }

    // Set by Run, or directly by the test that loads its schema from a file of its own. An empty
    // handle means that the schema did not load.
    QoSymbol schema;
    // Points to the tree loaded last and is replaced by the next load. This class does not delete
    // it.
    QoXMLData* document = nullptr;
};

// One row of a table. The rule names the row in failure messages. The schema is null in tables
// whose rows share one schema, which the test then passes to Run itself.
struct Case
{
    const char* rule;
    const char* schema;
    // Depending on the test, either a whole document or the content that Instance wraps in the
    // root element.
    const char* instance;
    int32_t kind;
    const char* clause;
    const char* node;
};

// Wraps content in the root r with urn:t as the default namespace. The xsi prefix is declared each
// time, so content may use xsi:type or xsi:nil without declaring it; the prefix t is not declared
// here, and tests that need it write their own root.
std::string Instance(const std::string& body)
{
    return "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>" + body + "</r>";
}

// A required int a, then an optional b of no stated type, each at most once. So <a>1</a> may end
// there, <a>1</a><b/><b/> has one b too many, and an empty r lacks its a.
const char* const sequenceAB = "<xs:element name='r'><xs:complexType><xs:sequence>"
                               "<xs:element name='a' type='xs:int'/><xs:element name='b' minOccurs='0'/>"
                               "</xs:sequence></xs:complexType></xs:element>";

// The clause tells which check refused the instance and the node tells where. A child that does
// not fit is named itself, as c in <a>1</a><c/>, while a missing child is reported at its parent
// r, since there is no child to name.
TEST_F(InstanceValidation, ElementRulesGiveTheirClauseAtTheirNode)
{
    // Some rows turn on one detail. Fixed 1.0 accepts " 1.00 " because decimals compare by value,
    // but refuses 2, while fixed mixed content compares as text, so "ba" is not "ab". The type
    // small allows at most 3, so xsi:type='t:small' refuses a 4 that the declared xs:int would
    // take. xs:short comes from xs:int by restriction: block='restriction' refuses it and
    // block='extension' lets it through.
    const Case cases[] = {
        {"valid sequence", sequenceAB, "<a>1</a><b/>", 0, "", ""},
        {"optional end", sequenceAB, "<a>1</a>", 0, "", ""},
        {"unexpected child", sequenceAB, "<a>1</a><c/>", k_Schema_cvc_model_group, "unexpected", "c"},
        {"no more after the end", sequenceAB, "<a>1</a><b/><b/>", k_Schema_cvc_model_group, "no_more", "b"},
        {"missing child", sequenceAB, "", k_Schema_cvc_model_group, "missing", "r"},
        {"bad simple value", sequenceAB, "<a>x</a>", k_Schema_cvc_type, "3.1.3", "a"},
        {"text in element-only content", sequenceAB, "<a>1</a>text", k_Schema_cvc_complex_type, "2.3", "r"},
        {"comments and white space pass", sequenceAB, " <!-- c --> <a>1</a> <?p x?> ", 0, "", ""},
        {"attribute on a simple type", sequenceAB, "<a z='1'>1</a>", k_Schema_cvc_type, "3.1.1", "z"},
        {"child of a simple type", sequenceAB, "<a><b/></a>", k_Schema_cvc_type, "3.1.2", "a"},
        // Declaration-level clauses.
        {"abstract declaration", "<xs:element name='r' abstract='true'/>", "", k_Schema_cvc_elt, "2", "r"},
        {"xsi:nil refused", "<xs:element name='r' type='xs:string'/>",
         "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:nil='true'/>",
         k_Schema_cvc_elt, "3.1", "xsi:nil"},
        {"nilled element with content", "<xs:element name='r' type='xs:string' nillable='true'/>",
         "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:nil='true'>x</r>",
         k_Schema_cvc_elt, "3.2.1", "r"},
        {"nilled element with a fixed value",
         "<xs:element name='r' type='xs:string' nillable='true' fixed='f'/>",
         "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:nil='1'/>",
         k_Schema_cvc_elt, "3.2.2", "r"},
        {"nilled element skips its required content",
         "<xs:element name='r' nillable='true'><xs:complexType><xs:sequence><xs:element name='a'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:nil='true'/>", 0, "",
         ""},
        {"fixed value by value", "<xs:element name='r' type='xs:decimal' fixed='1.0'/>",
         "<r xmlns='urn:t'> 1.00 </r>", 0, "", ""},
        {"fixed value differs", "<xs:element name='r' type='xs:decimal' fixed='1.0'/>",
         "<r xmlns='urn:t'>2</r>", k_Schema_cvc_elt, "5.2.2.2.2", "r"},
        {"fixed mixed text differs",
         "<xs:element name='r' fixed='ab'><xs:complexType mixed='true'/></xs:element>",
         "<r xmlns='urn:t'>ba</r>", k_Schema_cvc_elt, "5.2.2.2.1", "r"},
        {"empty element takes its default", "<xs:element name='r' type='xs:int' default='5'/>",
         "<r xmlns='urn:t'/>", 0, "", ""},
        // xsi:type.
        {"xsi:type derived by restriction",
         "<xs:simpleType name='small'><xs:restriction base='xs:int'><xs:maxInclusive value='3'/>"
         "</xs:restriction></xs:simpleType><xs:element name='r' type='xs:int'/>",
         "<r xmlns='urn:t' xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
         "xsi:type='t:small'>4</r>",
         k_Schema_cvc_type, "3.1.3", "r"},
        {"xsi:type not found", "<xs:element name='r' type='xs:int'/>",
         "<r xmlns='urn:t' xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
         "xsi:type='t:none'>4</r>",
         k_Schema_cvc_elt, "4.2", "xsi:type"},
        {"xsi:type not derived", "<xs:element name='r' type='xs:int'/>",
         "<r xmlns='urn:t' xmlns:xs='http://www.w3.org/2001/XMLSchema' "
         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='xs:string'>4</r>",
         k_Schema_cvc_elt, "4.3", "xsi:type"},
        {"xsi:type blocked", "<xs:element name='r' type='xs:int' block='restriction'/>",
         "<r xmlns='urn:t' xmlns:xs='http://www.w3.org/2001/XMLSchema' "
         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='xs:short'>4</r>",
         k_Schema_cvc_elt, "4.3", "xsi:type"},
        {"xsi:type allowed", "<xs:element name='r' type='xs:int' block='extension'/>",
         "<r xmlns='urn:t' xmlns:xs='http://www.w3.org/2001/XMLSchema' "
         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='xs:short'>4</r>",
         0, "", ""},
        {"xsi:type with an undeclared prefix", "<xs:element name='r' type='xs:int'/>",
         "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='q:int'>4</r>",
         k_Schema_src_qname, "1.1", "xsi:type"},
        // The root.
        {"undeclared root", "<xs:element name='r'/>", "<q xmlns='urn:t'/>", 0, "", ""},
        {"undeclared hinted root", "<xs:element name='r'/>",
         "<q xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
         "xsi:schemaLocation='urn:t s.xsd'/>",
         k_Schema_cvc_elt, "1", "q"},
    };
    // The last two rows belong together: a root q without a declaration passes as it stands, but
    // fails with cvc-elt 1 once it carries an xsi:schemaLocation hint.
    for (const Case& c : cases)
    {
        // rfind with position 0 tests how the text begins. Text starting with "<r" or "<q" is
        // taken as a whole document; anything else, the empty string included, becomes the content
        // of r. Content whose first child has a name starting with r or q would therefore not be
        // wrapped.
        const std::string text =
            std::string(c.instance).rfind("<r", 0) == 0 || std::string(c.instance).rfind("<q", 0) == 0
                ? std::string(c.instance)
                : Instance(c.instance);
        ExpectCase(Run(c.schema, text), c);
    }
}

// Each case is validated three times: as read, where it must be valid, then with the attribute
// placed among the others, then with it appended behind the children. Both placements must give
// the same verdict.
TEST_F(InstanceValidation, AnXSIAttributeAddedAfterTheChildrenIsFound)
{
    // As read, an element's attributes come before its other children; an attribute added to the tree
    // later comes after them, where the run must still find it.
    const std::string nested = "<xs:complexType name='S'><xs:sequence><xs:element name='a' type='xs:int' "
                               "minOccurs='0'/></xs:sequence></xs:complexType>"
                               "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='s' "
                               "type='t:S' nillable='true'/></xs:sequence></xs:complexType></xs:element>";
    // The tree takes UTF-16, so the owner, the attribute name and its value are char16_t strings,
    // while the rest is written to a file as bytes.
    struct AddedCase
    {
        const char* rule;
        std::string schema;
        // The content of r before the change. The owner must have a child in it, or the appended
        // attribute would have nothing to stand behind.
        const char* body;
        const char16_t* owner; // the element that takes the attribute
        const char16_t* name;
        const char16_t* value;
        int32_t kind;
        const char* clause;
        const char* node;
    };
    // A true xsi:nil on an element that has content breaks clause 3.2.1 at the element. The name
    // t:none belongs to no type, so it breaks 4.2 at the attribute. In the last row the owner has
    // a comment as its child and no element, and the attribute must be found behind that too.
    const AddedCase cases[] = {
        {"xsi:nil on the root",
         "<xs:element name='r' nillable='true'><xs:complexType><xs:sequence><xs:element name='a' "
         "type='xs:int'/></xs:sequence></xs:complexType></xs:element>",
         "<a>1</a>", u"r", u"xsi:nil", u"true", k_Schema_cvc_elt, "3.2.1", "r"},
        {"xsi:nil below the root", nested, "<s><a>1</a></s>", u"s", u"xsi:nil", u"true", k_Schema_cvc_elt,
         "3.2.1", "s"},
        {"xsi:type below the root", nested, "<s><a>1</a><!-- c --></s>", u"s", u"xsi:type", u"t:none",
         k_Schema_cvc_elt, "4.2", "xsi:type"},
        {"xsi:type after a comment alone", nested, "<s><!-- c --></s>", u"s", u"xsi:type", u"t:none",
         k_Schema_cvc_elt, "4.2", "xsi:type"},
    };
    for (const AddedCase& c : cases)
        for (const bool last : {false, true})
        {
            // Both t and xsi are declared here although the text as read does not use them: the
            // attributes added later need them to resolve their names.
            const std::string text = "<r xmlns='urn:t' xmlns:t='urn:t' "
                                     "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>" +
                                     std::string(c.body) + "</r>";
            // Valid as read.
            ASSERT_EQ(Run(c.schema, text).kind, 0) << c.rule;
            // Read again, then changed before its run: the attribute joins the others, or comes last.
            const std::string name = "i" + std::to_string(++counter) + ".xml";
            // A fresh file and tree for each placement, because the tree Run loaded has already
            // been validated and must not carry over a change from the other pass.
            std::ofstream(folder / name, std::ios::binary) << text;
            document = Load(folder / name);
            ASSERT_TRUE(document) << c.rule;
            // A tree just loaded counts as checked by the scanner. This is asserted first so that
            // the check after the change shows that the change itself took the mark away.
            ASSERT_TRUE(document->GetStore()->IsScannerChecked(document)) << c.rule;
            QoXMLData* owner = Root();
            ASSERT_TRUE(owner) << c.rule;
            // The search starts from the root and looks for an element below it, so the root
            // itself is used directly. The view makes the comparison one of characters, not of
            // pointers.
            if (std::u16string_view(c.owner) != u"r")
                owner = owner->FindElementByName(c.owner, true);
            ASSERT_TRUE(owner) << c.rule;
            ASSERT_TRUE(owner->HasChildren()) << c.rule;
            // AppendChild treats the attribute as one more child and puts it behind the elements
            // and comments, in the owner's own store. AppendNewAttribute puts it with the other
            // attributes.
            if (last)
                owner->AppendChild(new QoXMLDataAttr(c.name, c.value, owner->GetStore()));
            else
                ASSERT_NE(owner->AppendNewAttribute(c.name, c.value), nullptr) << c.rule;
            // Both ways of adding must drop the mark; otherwise the tree would still count as
            // checked with content the scanner has not seen.
            EXPECT_FALSE(document->GetStore()->IsScannerChecked(document)) << c.rule;
            // Validate is called here and not Run, which would load the file again and lose the
            // added attribute.
            ExpectCase(Validate(), c);
        }
}
} // namespace instancevalidation

namespace instancevalidation
{
// Three heads with one member each. head is open, so both head and m may appear. ahead is
// abstract, so only its member am may stand for it. bhead is abstract and blocks substitution as
// well, so neither bhead nor bm can appear in a valid instance.
const char* const substitution =
    "<xs:element name='head' type='xs:decimal'/>"
    "<xs:element name='m' substitutionGroup='t:head' type='xs:int'/>"
    "<xs:element name='ahead' abstract='true' type='xs:string'/>"
    "<xs:element name='am' substitutionGroup='t:ahead' type='xs:string'/>"
    "<xs:element name='bhead' abstract='true' type='xs:string' block='substitution'/>"
    "<xs:element name='bm' substitutionGroup='t:bhead' type='xs:string'/>";

// Follows a child from the content model to its declaration: through wildcards, substitution
// groups, extensions, recursive types and all groups, and then through the content kinds empty,
// simple and mixed.
TEST_F(InstanceValidation, ContentRulesGiveTheirClauseAtTheirNode)
{
    // An a followed by exactly one element of any namespace. The text stops inside processContents
    // so that the three schemas below differ in that one word.
    const std::string any = "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/>"
                            "<xs:any namespace='##any' processContents='";
    // The global g is an int, which gives the wildcard a declaration to find. No row's schema
    // declares z.
    const std::string anyEnd =
        "'/></xs:sequence></xs:complexType></xs:element><xs:element name='g' type='xs:int'/>";
    // The two children separate the modes. <g>x</g> has a declaration but a bad value: strict and
    // lax refuse it, skip takes it. <z/> has no declaration: strict refuses it and lax takes it.
    const std::string strict = any + "strict" + anyEnd, lax = any + "lax" + anyEnd,
                      skip = any + "skip" + anyEnd;
    // The unbounded choice refers to the heads alone, so m and am are accepted only through their
    // substitution groups. bm finds no place in the model and is "unexpected", whereas bhead does
    // fit the model and then fails as abstract, with cvc-elt 2.
    const std::string heads =
        std::string(substitution) +
        "<xs:element name='r'><xs:complexType><xs:choice maxOccurs='unbounded'>"
        "<xs:element ref='t:head'/><xs:element ref='t:ahead'/><xs:element ref='t:bhead'/>"
        "</xs:choice></xs:complexType></xs:element>";
    // The content of r is the base's a followed by its own b. <b/><a/> fails at the b, the first
    // child out of order, and <a/> alone is incomplete and reported at r.
    const std::string extension =
        "<xs:complexType name='B'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>"
        "<xs:element name='r'><xs:complexType><xs:complexContent><xs:extension base='t:B'><xs:sequence>"
        "<xs:element "
        "name='b'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType></xs:element>";
    // Each N holds an optional n and then one or two e. In the nested row the inner n, the outer n
    // and r each take two e, six in all. With one count shared between the levels the third would
    // be refused, as it rightly is in <e/><e/><e/>, where all three have the same parent.
    const std::string recursive =
        "<xs:complexType name='N'><xs:sequence><xs:element name='n' type='t:N' minOccurs='0'/>"
        "<xs:element name='e' maxOccurs='2'/></xs:sequence></xs:complexType><xs:element name='r' "
        "type='t:N'/>";
    // a is required and b optional, in either order, each at most once. The second a in <a/><a/>
    // is reported as a duplicate, under a clause of its own.
    const std::string all = "<xs:element name='r'><xs:complexType><xs:all><xs:element name='a'/>"
                            "<xs:element name='b' minOccurs='0'/></xs:all></xs:complexType></xs:element>";
    // Like Case, but the schema is a std::string because most schemas here are put together above.
    // The kind of content decides the clause: empty content refuses even a single space with 2.1,
    // simple content refuses a child with 2.2 and a bad value with 2.2.type, and element-only
    // content refuses CDATA as text with 2.3.
    const struct
    {
        const char* rule;
        std::string schema;
        const char* body;
        int32_t kind;
        const char* clause;
        const char* node;
    } cases[] = {
        {"strict wildcard with a declaration", strict, "<a/><g>1</g>", 0, "", ""},
        {"strict wildcard checks the declared child", strict, "<a/><g>x</g>", k_Schema_cvc_type, "3.1.3",
         "g"},
        {"strict wildcard without a declaration", strict, "<a/><z/>", k_Schema_cvc_wildcard, "2", "z"},
        {"lax wildcard without a declaration", lax, "<a/><z><y/></z>", 0, "", ""},
        {"lax wildcard checks the declared child", lax, "<a/><g>x</g>", k_Schema_cvc_type, "3.1.3", "g"},
        {"skip wildcard checks nothing", skip, "<a/><g>x</g>", 0, "", ""},
        {"member takes its own type", heads, "<m>1</m><head>1.5</head>", 0, "", ""},
        {"member validated against its own type", heads, "<m>x</m>", k_Schema_cvc_type, "3.1.3", "m"},
        {"member of an abstract head", heads, "<am/>", 0, "", ""},
        {"abstract head itself", heads, "<ahead/>", k_Schema_cvc_elt, "2", "ahead"},
        // Blocked substitution was once passed over unchecked.
        {"abstract head that blocks substitution", heads, "<bhead>x</bhead>", k_Schema_cvc_elt, "2", "bhead"},
        {"member of a head that blocks substitution", heads, "<bm>x</bm>", k_Schema_cvc_model_group,
         "unexpected", "bm"},
        {"extension chain", extension, "<a/><b/>", 0, "", ""},
        {"extension chain in order", extension, "<b/><a/>", k_Schema_cvc_model_group, "unexpected", "b"},
        {"extension chain incomplete", extension, "<a/>", k_Schema_cvc_model_group, "missing", "r"},
        {"recursive type keeps the parent's counters", recursive, "<n><n><e/><e/></n><e/><e/></n><e/><e/>", 0,
         "", ""},
        {"recursive type still counts", recursive, "<e/><e/><e/>", k_Schema_cvc_model_group, "unexpected",
         "e"},
        {"all group in any order", all, "<b/><a/>", 0, "", ""},
        {"all group twice", all, "<a/><a/>", k_Schema_cvc_model_group, "3.duplicate", "a"},
        {"empty content with a child", "<xs:element name='r'><xs:complexType/></xs:element>", "<a/>",
         k_Schema_cvc_complex_type, "2.1", "r"},
        {"empty content with a space", "<xs:element name='r'><xs:complexType/></xs:element>", " ",
         k_Schema_cvc_complex_type, "2.1", "r"},
        {"empty mixed content with text", "<xs:element name='r'><xs:complexType mixed='true'/></xs:element>",
         "x", 0, "", ""},
        {"abstract complex type",
         "<xs:complexType name='A' abstract='true'/><xs:element name='r' type='t:A'/>", "",
         k_Schema_cvc_complex_type, "1", "r"},
        {"simple content with a child",
         "<xs:element name='r'><xs:complexType><xs:simpleContent><xs:extension base='xs:int'/>"
         "</xs:simpleContent></xs:complexType></xs:element>",
         "<a/>", k_Schema_cvc_complex_type, "2.2", "r"},
        {"simple content value",
         "<xs:element name='r'><xs:complexType><xs:simpleContent><xs:extension base='xs:int'/>"
         "</xs:simpleContent></xs:complexType></xs:element>",
         "x", k_Schema_cvc_complex_type, "2.2.type", "r"},
        {"mixed content",
         "<xs:element name='r'><xs:complexType mixed='true'><xs:sequence><xs:element name='a'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         "x<a/>y", 0, "", ""},
        {"CDATA is text", sequenceAB, "<a>1</a><![CDATA[x]]>", k_Schema_cvc_complex_type, "2.3", "r"},
    };
    for (const auto& c : cases)
    {
        ExpectCase(Run(c.schema, Instance(c.body)), c);
    }
}

// A fault in an attribute is reported at that attribute. A required attribute that is missing has
// no node, so the record names the element.
TEST_F(InstanceValidation, AttributeRulesGiveTheirClauseAtTheirNode)
{
    // T has a required, a fixed and an optional attribute, S a strict wildcard and L a lax one. P
    // restricts W by prohibiting opt but keeps the wildcard, so opt='1' on p must fail although
    // the wildcard by itself would let it in. P is written before its base W, so the reference can
    // only be resolved once both are read.
    const std::string uses =
        "<xs:attribute name='g' type='xs:int'/>"
        "<xs:complexType name='T'><xs:attribute name='req' type='xs:int' use='required'/>"
        "<xs:attribute name='fix' type='xs:decimal' fixed='1'/><xs:attribute name='opt' type='xs:int'/>"
        "</xs:complexType>"
        "<xs:complexType name='P'><xs:complexContent><xs:restriction base='t:W'>"
        "<xs:attribute name='opt' use='prohibited'/><xs:anyAttribute namespace='##any'/>"
        "</xs:restriction></xs:complexContent></xs:complexType>"
        "<xs:complexType name='W'><xs:attribute name='opt'/><xs:anyAttribute "
        "namespace='##any'/></xs:complexType>"
        "<xs:complexType name='S'><xs:anyAttribute namespace='##any' "
        "processContents='strict'/></xs:complexType>"
        "<xs:complexType name='L'><xs:anyAttribute namespace='##any' processContents='lax'/></xs:complexType>"
        "<xs:element name='r' type='t:T'/><xs:element name='p' type='t:P'/><xs:element name='s' type='t:S'/>"
        "<xs:element name='l' type='t:L'/>";
    // The prefix t is needed for the global attribute g: a default namespace does not apply to
    // attributes, so an unprefixed g would be in no namespace.
    const char* const ns =
        "xmlns='urn:t' xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
    // The root picks the type under test: r is of type T, p of P, s of S and l of L. Fixed 1 on a
    // decimal accepts 1.0 and refuses 2, which is a kind of its own with an empty clause. Of the
    // xsi attributes the four that schemas define pass without a use; xsi:foo is treated as
    // undeclared.
    const struct
    {
        const char* rule;
        std::string attributes;
        const char* root;
        int32_t kind;
        const char* clause;
        const char* node;
    } cases[] = {
        {"required present", "req='1'", "r", 0, "", ""},
        {"required missing", "opt='1'", "r", k_Schema_cvc_complex_type, "4", "r"},
        {"value of a use", "req='x'", "r", k_Schema_cvc_attribute, "3", "req"},
        {"fixed by value", "req='1' fix='1.0'", "r", 0, "", ""},
        {"fixed differs", "req='1' fix='2'", "r", k_Schema_cvc_au, "", "fix"},
        {"undeclared attribute", "req='1' z='1'", "r", k_Schema_cvc_complex_type, "3.2.1", "z"},
        {"xsi attributes allowed", "req='1' xsi:schemaLocation='urn:t s.xsd' xsi:type='t:T'", "r", 0, "", ""},
        {"other xsi attribute", "req='1' xsi:foo='1'", "r", k_Schema_cvc_complex_type, "3.2.1", "xsi:foo"},
        {"prohibited despite a wildcard", "opt='1'", "p", k_Schema_cvc_complex_type, "3.1.prohibited", "opt"},
        {"strict wildcard, declared", "t:g='1'", "s", 0, "", ""},
        {"strict wildcard, bad value", "t:g='x'", "s", k_Schema_cvc_attribute, "3", "t:g"},
        {"strict wildcard, undeclared", "t:h='x'", "s", k_Schema_cvc_assess_attr, "1.2", "t:h"},
        {"lax wildcard, undeclared", "t:h='x' q='y'", "l", 0, "", ""},
    };
    for (const auto& c : cases)
    {
        // Each instance is one empty element, so the attributes alone decide the verdict.
        ExpectCase(Run(uses, std::string("<") + c.root + " " + ns + " " + c.attributes + "/>"), c);
    }
}

// A type of forty uses, some local names twice (once unqualified, once in urn:t through a global
// declaration), the required ones among the last: each attribute finds its own use whatever the
// order, and one of the other namespace or of a near name finds none.
TEST_F(InstanceValidation, ManyAttributeUsesEachFindTheirOwn)
{
    // The global a3 and a7 are boolean, while the local attributes of the same names are int. The
    // value thus shows which use was found: a3='true' and t:a3='2' both fail, and would pass if
    // the two were mixed up.
    std::string uses =
        "<xs:attribute name='a3' type='xs:boolean'/><xs:attribute name='a7' type='xs:boolean'/>"
        "<xs:complexType name='T'>";
    std::string all;
    // Produces a0 to a39, of which a36 to a39 are required.
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = "a" + std::to_string(i);
        uses += "<xs:attribute name='" + name + "' type='xs:int'" + (i >= 36 ? " use='required'" : "") + "/>";
        // Each attribute goes in front of those before it, so the instance starts with a39='39'
        // and ends with a0='0', the reverse of the order in the type.
        all = " " + name + "='" + std::to_string(i) + "'" + all;
    }
    // With the two references the type has 42 uses, and t:a7 is its fifth required one.
    uses += "<xs:attribute ref='t:a3'/><xs:attribute ref='t:a7' use='required'/></xs:complexType>"
            "<xs:element name='r' type='t:T'/>";
    const std::string ns = "xmlns='urn:t' xmlns:t='urn:t'";
    // Exactly the five required attributes. Rows that add one more attribute to these can fail
    // only over the added one.
    const std::string required = " a36='1' a37='1' a38='1' a39='1' t:a7='true'";
    // In the row about the missing qualified attribute, a7='1' is present and valid for its own
    // use, but it must not count for t:a7. t:a5 fails the other way round: a5 has a use in no
    // namespace and none in urn:t.
    const struct
    {
        const char* rule;
        std::string attributes;
        int32_t kind;
        const char* clause;
        const char* node;
    } cases[] = {
        {"every use, last first", all + " t:a3='false' t:a7='true'", 0, "", ""},
        {"the required ones only", required, 0, "", ""},
        {"a required one missing", " a36='1' a37='1' a39='1' t:a7='true'", k_Schema_cvc_complex_type, "4",
         "r"},
        {"the qualified one missing", " a36='1' a37='1' a38='1' a39='1' a7='1'", k_Schema_cvc_complex_type,
         "4", "r"},
        {"the unqualified one's type", required + " a3='true'", k_Schema_cvc_attribute, "3", "a3"},
        {"the qualified one's type", required + " t:a3='2'", k_Schema_cvc_attribute, "3", "t:a3"},
        {"a name of no use", required + " a40='1'", k_Schema_cvc_complex_type, "3.2.1", "a40"},
        {"a local name in the other namespace", required + " t:a5='1'", k_Schema_cvc_complex_type, "3.2.1",
         "t:a5"},
    };
    for (const auto& c : cases)
    {
        ExpectCase(Run(uses, "<r " + ns + c.attributes + "/>"), c);
    }
}

TEST_F(InstanceValidation, IDsAreDefinedOnceAndReferencesResolve)
{
    // IDs come from two places, the id attribute of e and the text of k, and both go into one set
    // for the document. ref is a list, so each of its names is looked up by itself.
    const std::string ids = "<xs:element name='r'><xs:complexType><xs:choice maxOccurs='unbounded'>"
                            "<xs:element name='e'><xs:complexType><xs:attribute name='id' type='xs:ID'/>"
                            "<xs:attribute name='ref' type='xs:IDREFS'/></xs:complexType></xs:element>"
                            "<xs:element name='k' type='xs:ID'/>"
                            "</xs:choice></xs:complexType></xs:element>";
    // In the first row ref='b a' names b before the k that defines it, so references can be
    // settled only after later elements have been read. In 'a c' the a resolves and c does not,
    // which is clause 1 at ref; a second definition of a is clause 2 at the later node.
    const struct
    {
        const char* rule;
        const char* body;
        // The last row has a dangling reference and a duplicate ID together and is still valid,
        // because its flags differ from those of the other rows.
        uint32_t flags;
        int32_t kind;
        const char* clause;
        const char* node;
    } cases[] = {
        {"references resolve", "<e id='a' ref='b a'/><k>b</k>", 0x100000, 0, "", ""},
        {"duplicate ID", "<e id='a'/><k>a</k>", 0x100000, k_Schema_cvc_id, "2", "k"},
        {"dangling reference", "<e id='a' ref='a c'/>", 0x100000, k_Schema_cvc_id, "1", "ref"},
        {"no ID checks", "<e id='a' ref='c'/><k>a</k>", 0x100200, 0, "", ""},
    };
    for (const auto& c : cases)
    {
        ExpectCase(Run(ids, Instance(c.body), c.flags), c);
    }
}
} // namespace instancevalidation

namespace instancevalidation
{
namespace
{
// Gives null for an empty handle as well as for an object of another class, so callers assert the
// result before using it. The class is the common base of element and attribute records, and one
// helper serves both.
const QoXMLValInfoset_PSVIImpl* Record(const QoSymbol& record)
{
    return dynamic_cast<const QoXMLValInfoset_PSVIImpl*>(record.GetPointer());
}

// Names a type for comparison. A handle that holds neither kind of type gives "", and the tests
// rely on this to say that a value has no union member.
std::string TypeName(const QoSymbol& type)
{
    if (const QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(type))
        return SchemaU8(s->name.c_str());
    // A complex type may be declared without a name. Null and empty names both come out as
    // "(anonymous)", which keeps such a type apart from no type at all.
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type))
        return c->name.c_str() && *c->name.c_str() ? SchemaU8(c->name.c_str()) : "(anonymous)";
    return "";
}

// Passes a null element through as null, so a missing parent does not crash the look-up.
QoXMLData* Child(QoXMLData* element, const char16_t* name)
{
    return element ? element->FindElementByName(name, false) : nullptr;
}
} // namespace

// Reads back what a run stores for nodes: type, union member, normalized value, nil, origin and
// defaults. The attributes supplied by default must appear in the record of the element and not in
// the document itself.
TEST_F(InstanceValidation, RecordsHoldTypeMemberValueNilAndDefaultsOutsideTheTree)
{
    // The type U tries int before NMTOKEN, so a value shows by its form which member took it. The
    // attributes d and f are the ones the instance leaves out, one with a default and one with a
    // fixed value.
    const std::string records =
        "<xs:simpleType name='U'><xs:union memberTypes='xs:int xs:NMTOKEN'/></xs:simpleType>"
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='a' type='t:U'/><xs:element name='n' type='xs:int' nillable='true'/>"
        "</xs:sequence><xs:attribute name='d' type='xs:int' default='5'/><xs:attribute name='u' type='t:U'/>"
        "<xs:attribute name='f' type='xs:token' fixed='x  y'/>"
        "</xs:complexType></xs:element>";
    // The spaces around 7 and abc show whether the records hold normalized values. " 7 " is an int
    // once trimmed; " abc " is not, and falls to NMTOKEN.
    const std::string text = "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' u=' 7 '>"
                             "<a> abc </a><n xsi:nil='true'/></r>";
    ASSERT_EQ(Run(records, text).kind, 0);
    // A second run over the same tree finds the same: nothing it wrote changed the document.
    for (int run = 0; run < 2; ++run)
    {
        // The first pass reads the records of Run above, the second those of a new run over the
        // same tree.
        if (run == 1)
        {
            ASSERT_EQ(Validate().kind, 0);
        }
        QoXMLData* root = Root();
        ASSERT_TRUE(root);
        // If the run wrote its defaults into the tree, the second run would find d and f as
        // specified attributes and the counts below would change.
        EXPECT_EQ(root->FindAttribute(u"d"), nullptr) << "run " << run;
        EXPECT_EQ(root->FindAttribute(u"f"), nullptr) << "run " << run;

        // The handle is kept in a variable because the element pointer taken from it is used for
        // several checks below.
        const QoSymbol rootRecord = ElementRecord(root);
        auto* element = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(rootRecord.GetPointer());
        ASSERT_TRUE(element) << "run " << run;
        EXPECT_TRUE(
            AsElementDeclaration(element->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration)));
        EXPECT_EQ(TypeName(element->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition)),
                  "(anonymous)");
        ASSERT_EQ(element->GetDefaultedAttributes().size(), 2u) << "run " << run;
        // A map sorts by name, so the comparison does not depend on the order in which the
        // defaults were recorded.
        std::map<std::string, std::string> defaulted;
        for (const QoSymbol& d : element->GetDefaultedAttributes())
        {
            const QoXMLValInfoset_PSVIImpl* a = Record(d);
            ASSERT_TRUE(a);
            // The origin tells a supplied value from a written one. The attribute u further down,
            // which stands in the document, must say OriginSpecified.
            EXPECT_EQ(a->GetIntProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyOrigin),
                      QoXMLValInfoset_PSVIImpl::OriginDefaulted);
            const QoXMLVal_AttributeDeclarationImpl* declaration = AsAttributeDeclaration(
                a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration));
            ASSERT_TRUE(declaration);
            defaulted[SchemaU8(declaration->name.c_str())] =
                SchemaU8(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyValue).c_str());
        }
        // The fixed value is written with two spaces, but its type is xs:token, so the record
        // holds "x y" with one.
        EXPECT_EQ(defaulted, (std::map<std::string, std::string>{{"d", "5"}, {"f", "x y"}}));

        QoSymbol uRecord;
        GetAttributePSVI(uRecord, QoInfoset_InformationItem::FromAttributeNode(root->FindAttribute(u"u")));
        const QoXMLValInfoset_PSVIImpl* u = Record(uRecord);
        ASSERT_TRUE(u);
        EXPECT_EQ(u->GetIntProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyOrigin),
                  QoXMLValInfoset_PSVIImpl::OriginSpecified);
        // The type stays the declared union U, and the member that accepted the value is kept
        // beside it. A reader of the record needs both to know how 7 was understood.
        EXPECT_EQ(TypeName(u->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyTypeDefinition)), "U");
        EXPECT_EQ(TypeName(u->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyMemberTypeDefinition)),
                  "int");
        EXPECT_EQ(SchemaU8(u->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyValue).c_str()), "7");

        const QoXMLValInfoset_PSVIImpl* a = Record(ElementRecord(Child(root, u"a")));
        ASSERT_TRUE(a);
        EXPECT_EQ(TypeName(a->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition)), "U");
        EXPECT_EQ(TypeName(a->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyMemberTypeDefinition)),
                  "NMTOKEN");
        EXPECT_EQ(SchemaU8(a->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyValue).c_str()), "abc");
        EXPECT_FALSE(a->GetFlagProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyNil));

        const QoXMLValInfoset_PSVIImpl* n = Record(ElementRecord(Child(root, u"n")));
        ASSERT_TRUE(n);
        // A nilled element has no value but keeps its declared type, as the next check shows.
        EXPECT_TRUE(n->GetFlagProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyNil));
        EXPECT_EQ(TypeName(n->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition)), "int");
    }
}

// A record's value is the schema normalized value: a type whose primitive is not string collapses
// white space whether or not its own chain states the facet; the string family goes by its facet.
TEST_F(InstanceValidation, RecordValuesAreNormalizedAsThePrimitiveOrTheFacetSays)
{
    // D and S restrict a built-in type without stating a whiteSpace facet. D must still collapse
    // because its primitive is date, and S must keep its spaces because string preserves them.
    const std::string records =
        "<xs:simpleType name='D'><xs:restriction base='xs:date'/></xs:simpleType>"
        "<xs:simpleType name='S'><xs:restriction base='xs:string'/></xs:simpleType>"
        "<xs:simpleType name='L'><xs:list itemType='xs:int'/></xs:simpleType>"
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='e' type='xs:decimal'/><xs:element name='s' type='t:S'/>"
        "</xs:sequence>"
        "<xs:attribute name='decimal' type='xs:decimal'/><xs:attribute name='date' type='t:D'/>"
        "<xs:attribute name='uri' type='xs:anyURI'/><xs:attribute name='string' type='xs:string'/>"
        "<xs:attribute name='plain' type='t:S'/><xs:attribute name='normalized' type='xs:normalizedString'/>"
        "<xs:attribute name='token' type='xs:token'/><xs:attribute name='list' type='t:L'/>"
        "</xs:complexType></xs:element>";
    // Values are padded outside, and some doubled inside, so that the three treatments differ: " a
    // b " stays as it is for string, becomes "a b" for token, and stays for normalizedString too,
    // since that type turns tabs and line ends into spaces but removes none.
    const std::string text = "<r xmlns='urn:t' decimal=' 1.5 ' date=' 2020-01-02 ' uri=' urn:x ' "
                             "string=' a  b ' plain=' a  b ' normalized=' a  b ' token=' a  b ' list=' 1   2 '>"
                             "<e> 2.5 </e><s> c  d </s></r>";
    ASSERT_EQ(Run(records, text).kind, 0);
    QoXMLData* root = Root();
    ASSERT_TRUE(root);
    // The list value " 1   2 " comes out as "1 2": a list collapses white space whatever its item
    // type.
    const struct
    {
        const char16_t* attribute;
        const char* value;
    } rows[] = {
        {u"decimal", "1.5"},       {u"date", "2020-01-02"}, {u"uri", "urn:x"},
        {u"string", " a  b "},     {u"plain", " a  b "},    {u"normalized", " a  b "},
        {u"token", "a b"},         {u"list", "1 2"},
    };
    for (const auto& row : rows)
    {
        QoXMLData* attribute = root->FindAttribute(row.attribute);
        ASSERT_TRUE(attribute) << SchemaU8(row.attribute);
        QoSymbol record;
        GetAttributePSVI(record, QoInfoset_InformationItem::FromAttributeNode(attribute));
        ASSERT_TRUE(Record(record)) << SchemaU8(row.attribute);
        EXPECT_EQ(SchemaU8(Record(record)->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyValue).c_str()),
                  row.value)
            << SchemaU8(row.attribute);
    }
    // Element content follows the same rule as attributes: the decimal e loses its spaces, while
    // s, of the string type S, keeps them.
    const QoXMLValInfoset_PSVIImpl* e = Record(ElementRecord(Child(root, u"e")));
    ASSERT_TRUE(e);
    EXPECT_EQ(SchemaU8(e->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyValue).c_str()), "2.5");
    const QoXMLValInfoset_PSVIImpl* str = Record(ElementRecord(Child(root, u"s")));
    ASSERT_TRUE(str);
    EXPECT_EQ(SchemaU8(str->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyValue).c_str()), " c  d ");
}

// A value written by many attributes is normalized for each attribute's own type, whichever type met
// it first, and a union's still names its member. More texts than the run has slots for take over
// each other's (met first by the type that met the text before them), and a second run over the same
// tree finds the same records.
TEST_F(InstanceValidation, ARepeatedAttributeValueIsNormalizedForEachType)
{
    // The four attributes of p treat one text in four ways: s keeps it, k collapses it, u also
    // picks a union member and l reads it as a list.
    const std::string records =
        "<xs:simpleType name='U'><xs:union memberTypes='xs:int xs:token'/></xs:simpleType>"
        "<xs:simpleType name='L'><xs:list itemType='xs:NMTOKEN'/></xs:simpleType>"
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='p' maxOccurs='unbounded'><xs:complexType>"
        "<xs:attribute name='s' type='xs:string'/><xs:attribute name='k' type='xs:token'/>"
        "<xs:attribute name='u' type='t:U'/><xs:attribute name='l' type='t:L'/>"
        "</xs:complexType></xs:element></xs:sequence></xs:complexType></xs:element>";
    // Odd values are numbers (the union's int), even ones two words (its token).
    const int count = 700;
    // For example written(3) is " 3 " and written(4) is " w  4 ", with spaces at the ends and two
    // in the middle.
    const auto written = [](int i)
    { return i % 2 ? " " + std::to_string(i) + " " : " w  " + std::to_string(i) + " "; };
    // The collapsed forms of the same numbers: 3 gives "3" and 4 gives "w 4".
    const auto collapsed = [](int i) { return i % 2 ? std::to_string(i) : "w " + std::to_string(i); };
    // Each value under the token type alone, then under all four types, then again in the other order.
    std::vector<std::pair<int, std::string>> elements;
    // The string lists the attributes an element gets, in this order; here k alone, so each text
    // is first met by the token type.
    for (int i = 0; i < count; ++i)
        elements.emplace_back(i, "k");
    for (int i = 0; i < count; ++i)
        elements.emplace_back(i, "skul");
    // Counts down and reverses the attributes, so the texts written last come back first. The
    // three loops make 2,100 elements in all.
    for (int i = count - 1; i >= 0; --i)
        elements.emplace_back(i, "luks");
    std::string text = "<r xmlns='urn:t'>";
    for (const auto& [i, names] : elements)
    {
        text += "<p";
        // The letter is both the attribute's name and the key by which the checks below choose the
        // expected value.
        for (const char name : names)
            text += std::string(" ") + name + "='" + written(i) + "'";
        text += "/>";
    }
    text += "</r>";
    ASSERT_EQ(Run(records, text).kind, 0);
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
        {
            ASSERT_EQ(Validate().kind, 0);
        }
        QoXMLData* root = Root();
        ASSERT_TRUE(root);
        size_t seen = 0;
        // The list of children can hold other nodes than elements, so these are skipped before
        // anything is compared.
        for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* p = pos->node;
            if (!p || !p->IsElement())
                continue;
            // Stops the test before the index below could run past the end of the vector.
            ASSERT_LT(seen, elements.size());
            // The elements were written in the order of the vector, so the position in the
            // document finds the row that produced the element.
            const auto& [i, names] = elements[seen++];
            for (const char name : names)
            {
                const std::u16string attribute(1, char16_t(name));
                const std::string at =
                    "run " + std::to_string(run) + " p " + std::to_string(seen) + " " + name;
                QoSymbol record;
                GetAttributePSVI(record, QoInfoset_InformationItem::FromAttributeNode(
                                             p->FindAttribute(attribute.c_str())));
                const QoXMLValInfoset_PSVIImpl* a = Record(record);
                ASSERT_TRUE(a) << at;
                // Only xs:string keeps the text as written. The list gives the same result as the
                // token, because its items are joined by single spaces.
                EXPECT_EQ(SchemaU8(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyValue).c_str()),
                          name == 's' ? written(i) : collapsed(i))
                    << at;
                // The member is named for u alone: " 3 " is an int, and " w  4 " is not, so it
                // falls to token. The other attributes have no union and must not inherit the
                // member found for the same text elsewhere.
                EXPECT_EQ(
                    TypeName(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyMemberTypeDefinition)),
                    name != 'u' ? ""
                    : i % 2     ? "int"
                                : "token")
                    << at;
            }
        }
        // Without this check, elements missing at the end of the tree would go unnoticed.
        EXPECT_EQ(seen, elements.size());
    }
}

TEST_F(InstanceValidation, EachRunStartsWithNoNamespaceAssessed)
{
    // Two a are allowed, so that the second can carry a hint after the first has been assessed.
    const std::string hinted = "<xs:element name='r'><xs:complexType><xs:sequence>"
                               "<xs:element name='a' type='xs:int' maxOccurs='2'/></xs:sequence>"
                               "</xs:complexType></xs:element>";
    // The hint on the root is accepted, as no element of urn:t has been assessed when it is read.
    const std::string root = "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                             "xsi:schemaLocation='urn:t s.xsd'>";
    // A failed run used to leave its namespaces behind, and the next run failed at its root.
    Run(hinted, root + "<a>x</a></r>");
    // Both later runs must get as far as the bad value in a. A namespace left over from the run
    // before would stop them at r, whose hint would then come too late.
    for (int run = 0; run < 2; ++run)
    {
        const Verdict v = Validate();
        EXPECT_EQ(v.kind, k_Schema_cvc_type) << "run " << run << ": " << v.clause << " at " << v.node;
        EXPECT_EQ(v.node, "a") << "run " << run;
    }
    // Within one run, a hint for a namespace already assessed is refused.
    const Verdict late = Run(hinted, root + "<a>1</a><a xsi:schemaLocation='urn:t s.xsd'>2</a></r>");
    // The first a is valid and puts urn:t among the assessed namespaces, so the hint on the second
    // a is refused with schema-loc.4, although it repeats the root's hint word for word.
    EXPECT_EQ(late.kind, k_Schema_schemaLocation);
    EXPECT_EQ(late.clause, "schema-loc.4");
    EXPECT_EQ(late.node, "a");
}

// The assessed namespaces are those of every element assessed so far, at any depth and however often
// their text is declared: a later hint for one of them is refused wherever it stands.
TEST_F(InstanceValidation, AHintForANamespaceAssessedAtAnyDepthIsRefused)
{
    // The type A contains itself, so an a can stand at any depth; r takes up to three and A up to
    // two.
    const std::string nested = "<xs:complexType name='A'><xs:sequence>"
                               "<xs:element name='a' type='t:A' minOccurs='0' maxOccurs='2'/>"
                               "</xs:sequence></xs:complexType>"
                               "<xs:element name='r'><xs:complexType><xs:sequence>"
                               "<xs:element name='a' type='t:A' maxOccurs='3'/></xs:sequence>"
                               "</xs:complexType></xs:element>";
    const std::string root = "<r xmlns='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                             "xsi:schemaLocation='urn:t s.xsd'>";
    // The same text as on the root. What matters is where it stands, not what it says.
    const std::string hint = " xsi:schemaLocation='urn:t s.xsd'";
    // Hides the Case of the enclosing namespace inside this test. Only refused is needed, since
    // the refused rows share one kind, clause and node.
    struct Case
    {
        const char* name;
        std::string body;
        bool refused;
    };
    // In the first row the hint comes after a branch three levels deep has closed, in the second
    // while the parent is still open. Writing xmlns='urn:t' again changes neither, since the
    // namespace is the same. The last row has that redeclaration without a hint and must pass.
    const Case cases[] = {
        {"deep, then a sibling", "<a><a><a/></a></a><a" + hint + "/>", true},
        {"inside the content", "<a><a" + hint + "/></a>", true},
        {"declared again", "<a xmlns='urn:t'><a/></a><a xmlns='urn:t'" + hint + "/>", true},
        {"under a redeclaration", "<a xmlns='urn:t'><a" + hint + "/></a>", true},
        {"no hint", "<a><a><a/></a></a><a xmlns='urn:t'><a/></a>", false},
    };
    for (const Case& c : cases)
    {
        const Verdict v = Run(nested, root + c.body + "</r>");
        if (c.refused)
        {
            EXPECT_EQ(v.kind, k_Schema_schemaLocation) << c.name << ": " << v.clause << " at " << v.node;
            EXPECT_EQ(v.clause, "schema-loc.4") << c.name;
            EXPECT_EQ(v.node, "a") << c.name;
        }
        else
        {
            EXPECT_EQ(v.kind, 0) << c.name << ": " << v.clause << " at " << v.node;
            // For the valid row the store must list urn:t among its used namespaces, so the name
            // is looked up there as well.
            ASSERT_TRUE(document && document->GetStore());
            EXPECT_TRUE(document->GetStore()->FindUsedNamespace(u"urn:t")) << c.name;
        }
        validator->Reset();
    }
}

// QName values resolve their prefixes at the instance's elements while a run lasts; after it, valid or
// not, the validator is back on the context its caller had, so a document deleted after its
// validation is never read again by a later QName check.
TEST_F(InstanceValidation, ARunGivesBackTheNamespaceContextItFound)
{
    // Two q are allowed so that one instance can hold a good QName followed by a bad one.
    const std::string qnames = "<xs:element name='r'><xs:complexType><xs:sequence>"
                               "<xs:element name='q' type='xs:QName' maxOccurs='2'/></xs:sequence>"
                               "</xs:complexType></xs:element>";
    // Binds p but not none. <q>p:a</q> is therefore valid, and <q>none:b</q> fails for its prefix.
    const std::string root = "<r xmlns='urn:t' xmlns:p='urn:p'>";
    // Any other loaded document would do as the caller's context: it is compared by address and
    // has nothing to do with the instance.
    QoXMLData* caller = Load(std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd");
    ASSERT_NE(caller, nullptr);
    // The first body ends the run normally and the second ends it with an exception, so both ways
    // out of a run are covered.
    for (const char* body : {"<q>p:a</q>", "<q>p:a</q><q>none:b</q>"})
    {
        // Set before Run, which has to put back this very pointer and not simply clear the
        // context.
        validator->SetInstanceNamespaceContext(caller);
        const Verdict v = Run(qnames, root + body + "</r>");
        EXPECT_EQ(validator->GetInstanceNamespaceContext(), caller) << body << ": kind " << v.kind;
        // The second run starts with no context and must return to none. If it left the instance
        // behind, the pointer would outlast the tree once that is deleted.
        validator->SetInstanceNamespaceContext(nullptr);
        const Verdict again = Validate();
        // The caller's context must not affect the verdict: prefixes resolve in the instance, with
        // or without it.
        EXPECT_EQ(again.kind, v.kind) << body;
        EXPECT_EQ(validator->GetInstanceNamespaceContext(), nullptr) << body;
        validator->Reset();
    }
}

// Depth is tried in two ways, in a file the scanner reads and in a tree built in memory that does
// not pass through the scanner. Both must end with a result the caller can handle.
TEST_F(InstanceValidation, HostileInstancesEndWithARecord)
{
    // 10,000 levels: the scanner refuses the document before anything is validated.
    std::string deep;
    // Opening and closing tags match, so the text is well formed and its depth is the one thing
    // left to refuse.
    for (int i = 0; i < 10000; ++i)
        deep += "<n>";
    for (int i = 0; i < 10000; ++i)
        deep += "</n>";
    const std::string recursive =
        "<xs:complexType name='N'><xs:sequence>"
        "<xs:element name='n' type='t:N' minOccurs='0'/></xs:sequence></xs:complexType>"
        "<xs:element name='r' type='t:N'/>";
    // The clause "instance" comes from Run itself when Load gives no document.
    EXPECT_EQ(Run(recursive, Instance(deep)).clause, "instance");
    validator->Reset();
    // A tree deeper than the scanner allows, built in place: the validator's depth limit, not the
    // stack, ends its walk.
    ASSERT_EQ(Run(recursive, Instance("<n/>")).kind, 0);
    // Starts from the n that was just validated, and each new element becomes the parent of the
    // next. The chain ends 3,002 elements deep, counting r and this n.
    QoXMLData* at = Root()->GetFirstChildElement();
    for (int i = 0; i < 3000; ++i)
    {
        auto* child = new QoXMLDataElement(u"n", nullptr, at->GetStore());
        at->AppendChild(child);
        at = child;
    }
    // The nesting is valid by the schema, as N allows one n inside another without end. The limit
    // on depth is the only reason to fail.
    EXPECT_EQ(Validate().kind, k_Other_RecursionLimitReached);
    validator->Reset();
}

TEST_F(InstanceValidation, AMillionSiblingsAgainstAHundredThousandEndAtTheFirstTooMany)
{
    std::string many;
    // Four characters for each <e/> times a million, so the text is allocated once.
    many.reserve(4 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        many += "<e/>";
    const Verdict siblings = Run("<xs:element name='r'><xs:complexType><xs:sequence>"
                                 "<xs:element name='e' maxOccurs='100000'/></xs:sequence></xs:complexType>"
                                 "</xs:element>",
                                 Instance(many));
    // The 100,001st e is the first the model cannot take. The record names e, the child refused,
    // and not r, the parent.
    EXPECT_EQ(siblings.kind, k_Schema_cvc_model_group) << siblings.clause;
    EXPECT_EQ(siblings.node, "e");
}
} // namespace instancevalidation

namespace instancevalidation
{
// A redefined type once stopped examining its children after a lax wildcard child without a
// declaration, when its content could end there.
TEST_F(InstanceValidation, RedefinedTypesExamineEveryChild)
{
    // Both files need a full schema element with the same target namespace, because a redefinition
    // applies to a schema of its own namespace.
    const std::string head = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
                             "targetNamespace='urn:t' elementFormDefault='qualified'>";
    // The type as first defined: a single a.
    std::ofstream(folder / "base.xsd", std::ios::binary)
        << head
        << "<xs:complexType name='T'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>"
        << "</xs:schema>";
    // Here T extends itself, so its content becomes a, then one element of another namespace, then
    // an optional int b. After the wildcard child the content may end, and that is the place where
    // a b that follows must still be examined.
    std::ofstream(folder / "main.xsd", std::ios::binary)
        << head << "<xs:redefine schemaLocation='base.xsd'><xs:complexType name='T'><xs:complexContent>"
        << "<xs:extension base='t:T'><xs:sequence><xs:any namespace='##other' processContents='lax'/>"
        << "<xs:element name='b' type='xs:int' minOccurs='0'/></xs:sequence></xs:extension>"
        << "</xs:complexContent></xs:complexType></xs:redefine><xs:element name='r' type='t:T'/></xs:schema>";
    // Loaded as a file, so that the relative schemaLocation has a folder to be resolved in.
    QoXMLData* main = Load(folder / "main.xsd");
    ASSERT_TRUE(main);
    try
    {
        // Fills the fixture's own grammar handle, which Validate then uses as if Run had set it.
        validator->LoadSchemaDocument(schema, main, 0x800 | 0x2000 | 0x4000);
    }
    catch (const QoXMLValidatorException& e)
    {
        // FAIL returns from the test, so the rows below do not run without a grammar.
        FAIL() << "the schema does not load: kind " << e.kind << " " << SchemaU8(e.clause);
    }
    // The child o:x has no declaration and passes as lax. The b after it decides: 1 is valid, x is
    // not an int, and a second b exceeds the one allowed.
    const struct
    {
        const char* body;
        int32_t kind;
        const char* node;
    } cases[] = {
        {"<a/><o:x xmlns:o='urn:o'/><b>1</b>", 0, ""},
        {"<a/><o:x xmlns:o='urn:o'/><b>x</b>", k_Schema_cvc_type, "b"},
        {"<a/><o:x xmlns:o='urn:o'/><b>1</b><b>2</b>", k_Schema_cvc_model_group, "b"},
    };
    for (const auto& c : cases)
    {
        const std::string name = "redefined" + std::to_string(++counter) + ".xml";
        std::ofstream(folder / name, std::ios::binary) << Instance(c.body);
        document = Load(folder / name);
        ASSERT_TRUE(document);
        // Run is not used here, since it would put a grammar built from its own body in place of
        // the redefined one.
        const Verdict v = Validate();
        EXPECT_EQ(v.kind, c.kind) << c.body << ": " << v.clause << " at " << v.node << v.nested;
        EXPECT_EQ(v.node, c.node) << c.body;
    }
}
} // namespace instancevalidation

namespace instancevalidation
{
// A carriage return written as a character reference is a character of the value, in element text
// and in attribute values alike; only a literal one is a line end. Verdicts as xmllint gives them.
TEST_F(InstanceValidation, ACarriageReturnWrittenAsAReferenceIsPartOfTheValue)
{
    // The type accepts a single value: a, carriage return, b. The doubled backslash puts the
    // pattern escape \r into the schema and not a raw carriage return, which would be read as a
    // line end.
    const std::string schemaBody =
        "<xs:simpleType name='CR'><xs:restriction base='xs:string'><xs:pattern value='a\\rb'/>"
        "<xs:length value='3'/></xs:restriction></xs:simpleType>"
        "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='c' type='t:CR' minOccurs='0' "
        "maxOccurs='unbounded'/><xs:element name='d' minOccurs='0'><xs:complexType>"
        "<xs:attribute name='x' type='t:CR'/></xs:complexType></xs:element></xs:sequence></xs:complexType>"
        "</xs:element>";
    // The invalid rows each miss by one thing. A space or &#10; gives three characters with the
    // wrong one in the middle, and two &#13; give four characters. The last two rows build the
    // valid value from parts, once all from references and once from CDATA, a reference and plain
    // text.
    const struct
    {
        const char* body;
        bool valid;
        const char* node;
    } cases[] = {
        {"<c>a&#13;b</c>", true, ""},
        {"<c>a&#xD;b</c><c>a&#xd;b</c>", true, ""},
        {"<d x='a&#13;b'/>", true, ""},
        {"<c>a&#13;b</c><d x='a&#xD;b'/>", true, ""},
        {"<c>a b</c>", false, "c"},
        {"<c>a&#10;b</c>", false, "c"},
        {"<c>a&#13;&#13;b</c>", false, "c"},
        {"<d x='a b'/>", false, "x"},
        {"<c>&#97;&#13;&#x62;</c>", true, ""},
        {"<c><![CDATA[a]]>&#13;b</c>", true, ""},
    };
    for (const auto& c : cases)
    {
        const Verdict v = Run(schemaBody, Instance(c.body));
        // Pattern and length can both refuse a value, so the rows state validity and the node but
        // leave the clause open.
        EXPECT_EQ(v.kind == 0, c.valid) << c.body << ": " << v.kind << " " << v.clause << " at " << v.node;
        if (!c.valid)
        {
            EXPECT_EQ(v.node, c.node) << c.body;
        }
        validator->Reset();
    }
}

// A repeated sequence around a repeated element: (e+){2,} is e{2,}, whichever way the elements
// divide between the iterations. Verdicts as xmllint gives them.
TEST_F(InstanceValidation, ARepeatedSequenceAroundARepeatedElementCountsEveryElement)
{
    // The totals follow from multiplying the bounds. Three or four rounds of one or more take 7,
    // for example as 3+2+2. Two or more rounds of at least two need 4, so 3 fails. Two or three
    // rounds of one or two take at most 6, so 7 fails. With minOccurs 0 on the element, both
    // required rounds may be empty and 0 is valid.
    const struct
    {
        const char* sequence; // the occurrence attributes of the sequence, then of the element
        const char* element;
        int count;
        bool valid;
    } cases[] = {
        {"minOccurs='2' maxOccurs='unbounded'", "maxOccurs='unbounded'", 0, false},
        {"minOccurs='2' maxOccurs='unbounded'", "maxOccurs='unbounded'", 1, false},
        {"minOccurs='2' maxOccurs='unbounded'", "maxOccurs='unbounded'", 2, true},
        {"minOccurs='2' maxOccurs='unbounded'", "maxOccurs='unbounded'", 3, true},
        {"minOccurs='2' maxOccurs='unbounded'", "maxOccurs='unbounded'", 4, true},
        {"minOccurs='3' maxOccurs='4'", "maxOccurs='unbounded'", 2, false},
        {"minOccurs='3' maxOccurs='4'", "maxOccurs='unbounded'", 3, true},
        {"minOccurs='3' maxOccurs='4'", "maxOccurs='unbounded'", 7, true},
        {"minOccurs='2' maxOccurs='unbounded'", "minOccurs='2' maxOccurs='unbounded'", 3, false},
        {"minOccurs='2' maxOccurs='unbounded'", "minOccurs='2' maxOccurs='unbounded'", 4, true},
        {"minOccurs='2' maxOccurs='unbounded'", "maxOccurs='3'", 1, false},
        {"minOccurs='2' maxOccurs='unbounded'", "maxOccurs='3'", 2, true},
        {"minOccurs='2' maxOccurs='3'", "maxOccurs='2'", 6, true},
        {"minOccurs='2' maxOccurs='3'", "maxOccurs='2'", 7, false},
        {"minOccurs='2' maxOccurs='2'", "minOccurs='0' maxOccurs='unbounded'", 0, true},
    };
    for (const auto& c : cases)
    {
        // The sequence and the element each get their own occurrence attributes, which puts one
        // repetition inside the other.
        const std::string schemaBody = std::string("<xs:element name='r'><xs:complexType><xs:sequence ") +
                                       c.sequence + "><xs:element name='e' " + c.element +
                                       "/></xs:sequence></xs:complexType></xs:element>";
        std::string body;
        // The elements are identical, so nothing in the text says where one round ends and the
        // next begins.
        for (int i = 0; i < c.count; ++i)
            body += "<e/>";
        const Verdict v = Run(schemaBody, Instance(body));
        EXPECT_EQ(v.kind == 0, c.valid) << c.sequence << " / " << c.element << " with " << c.count << ": "
                                        << v.clause << " at " << v.node;
        validator->Reset();
    }
}
// Elements of one type nest and repeat: what the type keeps of its attribute uses serves each
// element afresh, and the counts of an element's content (maxOccurs 2 is counted) stand apart from
// those of its children of the same type.
TEST_F(InstanceValidation, ElementsOfOneTypeAreEachCheckedOnTheirOwn)
{
    // n is the root as well as its own child, so the instances are written whole and not wrapped
    // by Instance. k must be present on each n, and d is filled in where it is missing.
    const std::string nested = "<xs:complexType name='N'><xs:sequence>"
                               "<xs:element name='n' type='t:N' minOccurs='0' maxOccurs='2'/></xs:sequence>"
                               "<xs:attribute name='k' type='xs:int' use='required'/>"
                               "<xs:attribute name='d' type='xs:int' default='5'/></xs:complexType>"
                               "<xs:element name='n' type='t:N'/>";
    const char* const ns = "xmlns='urn:t' xmlns:t='urn:t'";
    // In the second row the inner n has its two children and the outer one then gets a third,
    // k='6', which is refused. In the third and fourth rows one n has k and another lacks it: a k
    // found on one element must not satisfy the requirement for a sibling or a parent.
    const struct
    {
        const char* rule;
        std::string instance;
        int32_t kind;
        const char* clause;
        const char* node;
    } cases[] = {
        {"two levels of two", std::string("<n ") + ns + " k='1'><n k='2'><n k='3'/><n k='4'/></n><n k='5'/></n>",
         0, "", ""},
        {"a third child after a full inner pair",
         std::string("<n ") + ns + " k='1'><n k='2'><n k='3'/><n k='4'/></n><n k='5'/><n k='6' d='9'/></n>",
         k_Schema_cvc_model_group, "unexpected", "n"},
        {"a second sibling without the required one",
         std::string("<n ") + ns + " k='1'><n k='2' d='3'/><n d='4'/></n>", k_Schema_cvc_complex_type, "4", "n"},
        {"the required one only on the inner element", std::string("<n ") + ns + "><n k='2'/></n>",
         k_Schema_cvc_complex_type, "4", "n"},
        {"a bad value on a later sibling", std::string("<n ") + ns + " k='1'><n k='2'/><n k='x'/></n>",
         k_Schema_cvc_attribute, "3", "k"},
    };
    for (const auto& c : cases)
        ExpectCase(Run(nested, c.instance), c);

    // The default stands in for d only where d is absent, sibling by sibling.
    ASSERT_EQ(Run(nested, std::string("<n ") + ns + " k='1'><n k='2' d='7'/><n k='3'/></n>").kind, 0);
    // The root comes first, then its two children in document order, which gives the three counts
    // below their positions.
    std::vector<QoXMLData*> elements{Root()};
    for (QoXMLDataChildPos pos = Root()->BeginChildren(); !Root()->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
            elements.push_back(pos->node);
    std::vector<size_t> defaulted;
    for (QoXMLData* e : elements)
    {
        const QoSymbol record = ElementRecord(e);
        auto* element = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(record.GetPointer());
        ASSERT_NE(element, nullptr);
        defaulted.push_back(element->GetDefaultedAttributes().size());
    }
    // The root has no d and takes the default, the first child writes d='7' and takes none, and
    // the second child takes it again.
    EXPECT_EQ(defaulted, (std::vector<size_t>{1, 0, 1}));
    validator->Reset();
}

// An extension steps its base's automaton and then its own, both counted, and an element of the
// type nests inside another: each walk counts its own iterations of both, a walk that fails leaves
// nothing to the next run, and a run after it counts afresh. Verdicts as xmllint gives them.
TEST_F(InstanceValidation, NestedWalksOfAnExtensionCountBothAutomataOnTheirOwn)
{
    // A wants exactly two a. B continues it with up to two b, which are of type B themselves, so
    // each b starts again with two a of its own.
    const std::string types = "<xs:complexType name='A'><xs:sequence>"
                              "<xs:element name='a' minOccurs='2' maxOccurs='2'/></xs:sequence></xs:complexType>"
                              "<xs:complexType name='B'><xs:complexContent><xs:extension base='t:A'><xs:sequence>"
                              "<xs:element name='b' type='t:B' minOccurs='0' maxOccurs='2'/></xs:sequence>"
                              "</xs:extension></xs:complexContent></xs:complexType><xs:element name='r' type='t:B'/>";
    // The smallest valid content of a B; leaf is then the smallest valid b.
    const std::string pair = "<a/><a/>";
    const std::string leaf = "<b>" + pair + "</b>";
    // In the first row r has two a and two b, and its first b has the same again, so each count is
    // full on both levels. The third row adds an a to r after an inner b has taken its own pair:
    // the inner count must not have reset the outer one.
    const struct
    {
        const char* rule;
        std::string body;
        int32_t kind;
        const char* clause;
        const char* node;
    } cases[] = {
        {"two levels of two", pair + "<b>" + pair + leaf + leaf + "</b>" + leaf, 0, "", ""},
        {"a third b after a full inner pair", pair + "<b>" + pair + leaf + leaf + "</b>" + leaf + leaf,
         k_Schema_cvc_model_group, "unexpected", "b"},
        {"a third a after an inner element's pair", pair + leaf + "<a/>", k_Schema_cvc_model_group, "unexpected",
         "a"},
        {"one a inside", pair + "<b><a/></b>", k_Schema_cvc_model_group, "missing", "b"},
        {"after a failed run, two levels of two again", pair + "<b>" + pair + leaf + leaf + "</b>" + leaf, 0, "",
         ""},
        {"a third inner b", pair + "<b>" + pair + leaf + leaf + leaf + "</b>", k_Schema_cvc_model_group,
         "unexpected", "b"},
        {"after it, a leaf alone", pair + leaf, 0, "", ""},
    };
    // The order of the rows matters: the fifth and the seventh are valid instances placed right
    // after failing ones, and would fail if a count were left over.
    for (const auto& c : cases)
        ExpectCase(Run(types, Instance(c.body)), c);
}
} // namespace instancevalidation

namespace instancevalidation
{
// A member of another namespace may share its head's local name: the name that decides whether a
// child is the head itself or a member is the expanded one. Children of both namespaces alternate,
// each assessed against its own declaration (the head's a decimal, the member's an int).
TEST_F(InstanceValidation, AMemberOfAnotherNamespaceWithItsHeadsLocalNameTakesItsOwnDeclaration)
{
    // Ends at targetNamespace= so that each file adds its own value. The prefix h is declared for
    // both, because u.xsd names its head as h:x.
    const std::string schemaStart = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:h='urn:h' "
                                    "elementFormDefault='qualified' targetNamespace=";
    // The head x is a decimal.
    std::ofstream(folder / "h.xsd", std::ios::binary)
        << schemaStart << "'urn:h'><xs:element name='x' type='xs:decimal'/></xs:schema>";
    // The member is called x too and differs from its head only in namespace and type. It needs
    // the import to refer to the head.
    std::ofstream(folder / "u.xsd", std::ios::binary)
        << schemaStart
        << "'urn:u'><xs:import namespace='urn:h' schemaLocation='h.xsd'/>"
           "<xs:element name='x' substitutionGroup='h:x' type='xs:int'/></xs:schema>";
    // Unbounded, and counted (a counted particle's automaton steps through its head's token).
    const auto heads = [](const char* maxOccurs)
    {
        // The schema of r refers to h:x alone, but it must import urn:u as well, or the member
        // would not be known to the grammar.
        return std::string("<xs:import namespace='urn:h' schemaLocation='h.xsd'/>"
                           "<xs:import namespace='urn:u' schemaLocation='u.xsd'/>"
                           "<xs:element name='r'><xs:complexType><xs:sequence>"
                           "<xs:element ref='h:x' xmlns:h='urn:h' maxOccurs='") +
               maxOccurs + "'/></xs:sequence></xs:complexType></xs:element>";
    };
    // The value 2.5 tells the declarations apart: it is a decimal but not an int. In h:x it
    // passes, in u:x it must fail, whether the member comes first or follows its head.
    const struct
    {
        const char* rule;
        const char* body;
        int32_t kind;
        const char* clause;
        const char* node;
    } cases[] = {
        {"head and member", "<h:x>1.5</h:x><u:x>2</u:x><h:x>2.5</h:x><u:x>3</u:x>", 0, "", ""},
        {"member after the head", "<h:x>1.5</h:x><u:x>2.5</u:x>", k_Schema_cvc_type, "3.1.3", "u:x"},
        {"member first", "<u:x>2.5</u:x>", k_Schema_cvc_type, "3.1.3", "u:x"},
        {"head after the member", "<u:x>2</u:x><h:x>x</h:x>", k_Schema_cvc_type, "3.1.3", "h:x"},
    };
    // The largest row has four children, so a maximum of 4 is just enough, and both schemas give
    // the same verdicts.
    for (const char* maxOccurs : {"unbounded", "4"})
        for (const auto& c : cases)
    {
        const Verdict v = Run(heads(maxOccurs),
                              std::string("<r xmlns='urn:t' xmlns:h='urn:h' xmlns:u='urn:u'>") + c.body + "</r>");
        // The records are read only when a valid row did come out valid; a failed run is left to
        // ExpectCase to report.
        if (c.kind == 0 && v.kind == 0)
        {
            // The records name each child's own type.
            std::vector<std::string> types;
            for (QoXMLDataChildPos pos = Root()->BeginChildren(); !Root()->IsEnd(pos); pos = pos->next)
                if (pos->node->IsElement())
                {
                    const QoSymbol record = ElementRecord(pos->node);
                    const QoXMLValInfoset_PSVIImpl* r = Record(record);
                    ASSERT_TRUE(r) << c.rule;
                    types.push_back(
                        TypeName(r->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition)));
                }
            // The children alternate between head and member, and so must the types. The values 2
            // and 3 would pass as decimals too, so the verdict alone would not show a member
            // judged by its head's declaration.
            EXPECT_EQ(types, (std::vector<std::string>{"decimal", "int", "decimal", "int"})) << c.rule;
        }
        // Comes after the records have been read, because ExpectCase ends by resetting the
        // validator.
        ExpectCase(v, c);
    }
}

// An unprefixed child takes its element's default namespace unless it declares one itself, whether
// its element is prefixed or not: each child is stepped and assessed in its own namespace.
TEST_F(InstanceValidation, EachChildIsReadInTheNamespaceItsNameHas)
{
    // After the int a comes an optional wildcard that takes only elements in no namespace,
    // whatever they are called. A second a is therefore accepted when xmlns='' takes it out of
    // urn:t.
    const std::string local = "<xs:element name='r'><xs:complexType><xs:sequence>"
                              "<xs:element name='a' type='xs:int'/><xs:any namespace='##local' "
                              "processContents='skip' minOccurs='0'/></xs:sequence></xs:complexType>"
                              "</xs:element>";
    // Both r and b have an a of type int, so a namespace can be followed one level further down.
    const std::string nested =
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='a' type='xs:int'/><xs:element name='b'><xs:complexType>"
        "<xs:sequence><xs:element name='a' type='xs:int'/></xs:sequence></xs:complexType>"
        "</xs:element></xs:sequence></xs:complexType></xs:element>";
    // The instances are whole documents because the declarations on the root are what is tested.
    // In <t:r xmlns:t='urn:t' xmlns='urn:o'><a> the root is in urn:t but its child is in urn:o,
    // and is refused. With no default namespace at all, the a under t:r is in no namespace, and
    // the ##local wildcard takes it.
    const struct
    {
        const char* rule;
        std::string schema;
        const char* instance;
        int32_t kind;
        const char* clause;
        const char* node;
    } cases[] = {
        {"the element's default", sequenceAB, "<r xmlns='urn:t'><a>1</a><b/></r>", 0, "", ""},
        {"a child in no namespace", sequenceAB, "<r xmlns='urn:t'><a xmlns=''>1</a></r>",
         k_Schema_cvc_model_group, "unexpected", "a"},
        {"a child declaring the same default", sequenceAB, "<r xmlns='urn:t'><a xmlns='urn:t'>1</a></r>", 0,
         "", ""},
        {"a later child in no namespace", local, "<r xmlns='urn:t'><a>1</a><a xmlns=''/></r>", 0, "", ""},
        {"a prefixed child", sequenceAB, "<r xmlns='urn:t' xmlns:t='urn:t'><t:a>1</t:a><b/></r>", 0, "", ""},
        {"a prefixed element, its children in another default", sequenceAB,
         "<t:r xmlns:t='urn:t' xmlns='urn:o'><a>1</a></t:r>", k_Schema_cvc_model_group, "unexpected", "a"},
        {"a prefixed element, its children in its namespace", sequenceAB,
         "<t:r xmlns:t='urn:t' xmlns='urn:t'><a>1</a><b/></t:r>", 0, "", ""},
        {"a prefixed element, a child in no namespace", local, "<t:r xmlns:t='urn:t'><t:a>1</t:a><a/></t:r>",
         0, "", ""},
        {"a grandchild in the default", nested, "<r xmlns='urn:t'><a>1</a><b><a>x</a></b></r>",
         k_Schema_cvc_type, "3.1.3", "a"},
        {"a grandchild in no namespace", nested, "<r xmlns='urn:t'><a>1</a><b><a xmlns=''>1</a></b></r>",
         k_Schema_cvc_model_group, "unexpected", "a"},
        {"a grandchild under a child redeclaring the default", nested,
         "<r xmlns='urn:t'><a>1</a><b xmlns='urn:t'><a>1</a></b></r>", 0, "", ""},
        {"the declared type applies in its namespace", sequenceAB, "<r xmlns='urn:t'><a>x</a></r>",
         k_Schema_cvc_type, "3.1.3", "a"},
    };
    for (const auto& c : cases)
        ExpectCase(Run(c.schema, c.instance), c);
}
} // namespace instancevalidation

namespace instancevalidation
{
// One value text written again and again: a run reads it once, and each attribute is still judged by
// its own declaration, in its own element's namespace context and with its references replaced.
TEST_F(InstanceValidation, ARepeatedAttributeValueIsJudgedByEachDeclarationAndContext)
{
    // The attributes judge the same text differently: s takes any string, e only x or y, q needs a
    // bound prefix and f must equal 1. A text accepted for one says nothing about another.
    const std::string schemaBody =
        "<xs:simpleType name='XY'><xs:restriction base='xs:string'><xs:enumeration value='x'/>"
        "<xs:enumeration value='y'/></xs:restriction></xs:simpleType>"
        "<xs:element name='r'><xs:complexType><xs:choice maxOccurs='unbounded'>"
        "<xs:element name='a'><xs:complexType><xs:attribute name='s' type='xs:string'/></xs:complexType>"
        "</xs:element>"
        "<xs:element name='b'><xs:complexType><xs:attribute name='e' type='t:XY'/></xs:complexType>"
        "</xs:element>"
        "<xs:element name='c'><xs:complexType><xs:attribute name='q' type='xs:QName'/></xs:complexType>"
        "</xs:element>"
        "<xs:element name='d'><xs:complexType><xs:attribute name='f' type='xs:string' fixed='1'/>"
        "</xs:complexType></xs:element>"
        "</xs:choice></xs:complexType></xs:element>";
    // The schema column is null because the loop passes the shared body. &#x78; stands for x and
    // &#x7A; for z, so the first is accepted and the second refused for e, although both texts
    // look alike before the reference is replaced. The QName p:n is valid on the first c and fails
    // on the second, where p is no longer declared. f='2' fails although s has just accepted the
    // same 2.
    const Case cases[] = {
        {"repeated valid values", nullptr, "<a s='x'/><b e='x'/><a s='x'/><b e='x'/><b e='x'/>", 0, "", ""},
        {"taken by one declaration, refused by another", nullptr, "<a s='z'/><a s='z'/><b e='z'/>",
         k_Schema_cvc_attribute, "3", "e"},
        {"refused after being taken by the same declaration elsewhere", nullptr,
         "<b e='x'/><b e='y'/><a s='w'/><b e='w'/>", k_Schema_cvc_attribute, "3", "e"},
        {"a reference for a taken value", nullptr, "<b e='x'/><b e='&#x78;'/>", 0, "", ""},
        {"a reference for a refused value", nullptr, "<b e='x'/><b e='&#x7A;'/>", k_Schema_cvc_attribute, "3",
         "e"},
        {"a QName whose prefix is bound where it was taken", nullptr,
         "<c xmlns:p='urn:p' q='p:n'/><c xmlns:p='urn:p' q='p:n'/>", 0, "", ""},
        {"a QName taken once, unbound the second time", nullptr, "<c xmlns:p='urn:p' q='p:n'/><c q='p:n'/>",
         k_Schema_cvc_attribute, "3", "q"},
        {"a fixed value differs from a taken text", nullptr, "<a s='2'/><d f='1'/><d f='2'/>", k_Schema_cvc_au,
         "", "f"},
    };
    for (const Case& c : cases)
        ExpectCase(Run(schemaBody, Instance(c.instance)), c);
}
} // namespace instancevalidation

namespace instancevalidation
{
// A run keeps what each content model found for each child name: a name is judged by the model of
// its own parent, also when another model took or refused the same name earlier in the run, and a
// run after it starts afresh on another document.
TEST_F(InstanceValidation, AChildNameIsJudgedByItsOwnParentsModel)
{
    // a takes only x and b only y, and both may occur again and again in any order under r.
    const std::string schemaBody =
        "<xs:element name='r'><xs:complexType><xs:choice maxOccurs='unbounded'>"
        "<xs:element name='a'><xs:complexType><xs:sequence><xs:element name='x' maxOccurs='unbounded'/>"
        "</xs:sequence></xs:complexType></xs:element>"
        "<xs:element name='b'><xs:complexType><xs:sequence><xs:element name='y' maxOccurs='unbounded'/>"
        "</xs:sequence></xs:complexType></xs:element>"
        "</xs:choice></xs:complexType></xs:element>";
    // In the second row x has been taken under a and must still be refused under b. In the third,
    // y is known from b and refused under a. The fourth row is valid again after two failures, and
    // the last uses z, which neither model contains.
    const Case cases[] = {
        {"each name under its own parent", nullptr, "<a><x/><x/></a><b><y/></b><a><x/></a><b><y/><y/></b>", 0, "",
         ""},
        {"a name taken under one parent, refused under another", nullptr, "<a><x/><x/></a><b><x/></b>",
         k_Schema_cvc_model_group, "unexpected", "x"},
        {"a name refused after the other parent took it", nullptr, "<b><y/></b><a><x/></a><a><y/></a>",
         k_Schema_cvc_model_group, "unexpected", "y"},
        {"the same instance again, valid", nullptr, "<a><x/></a><b><y/></b>", 0, "", ""},
        {"the names turned round", nullptr, "<a><y/></a>", k_Schema_cvc_model_group, "unexpected", "y"},
        {"a name no model knows", nullptr, "<a><x/></a><a><z/></a>", k_Schema_cvc_model_group, "unexpected", "z"},
    };
    for (const Case& c : cases)
        ExpectCase(Run(schemaBody, Instance(c.instance)), c);
}
} // namespace instancevalidation

namespace instancevalidation
{
namespace
{
// Gives the direct child elements in document order and skips attributes, comments and other
// nodes. The element must not be null.
std::vector<QoXMLData*> ChildElements(QoXMLData* element)
{
    std::vector<QoXMLData*> out;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        if (pos->node && pos->node->IsElement())
            out.push_back(pos->node);
    return out;
}
} // namespace

// Every way a child reaches its declaration gives its record that very declaration: the token's own,
// a member standing for its head, a global one found through a lax wildcard or an all group, and none
// where the wildcard finds none. Children of one name but two declarations each get their own.
TEST_F(InstanceValidation, EachElementsRecordNamesTheDeclarationThatJudgedIt)
{
    // The global g is an int, while the sequence below has a local g that is a boolean: one name
    // with two declarations.
    const std::string globals = "<xs:element name='head' type='xs:string'/>"
                                "<xs:element name='member' type='xs:token' substitutionGroup='t:head'/>"
                                "<xs:element name='g' type='xs:int'/>";
    // The order of the content decides which declaration a child gets. The first g meets the local
    // particle; a g after s can only be taken by the wildcard, which looks for the global one.
    const std::string sequence = globals + "<xs:element name='r'><xs:complexType><xs:sequence>"
                                           "<xs:element name='g' type='xs:boolean'/>"
                                           "<xs:element ref='t:head' maxOccurs='2'/>"
                                           "<xs:element name='s' type='xs:date'/>"
                                           "<xs:any namespace='##any' processContents='lax' maxOccurs='2'/>"
                                           "</xs:sequence></xs:complexType></xs:element>";
    // Here g is a reference to the global element and l is local, so the records must differ in
    // IsGlobal.
    const std::string all = globals + "<xs:element name='r'><xs:complexType><xs:all>"
                                      "<xs:element ref='t:g'/><xs:element name='l' type='xs:date'/>"
                                      "</xs:all></xs:complexType></xs:element>";
    // What one child's record must say: the name of its declaration, whether that is global, and
    // the name of its type.
    struct Expected
    {
        const char* declaration; // "" for none
        bool global;
        const char* type;
    };
    const struct
    {
        const char* rule;
        // A reference, so the strings built above have to live as long as the table.
        const std::string& schema;
        const char* body;
        // In document order. For the sequence, <g>true</g> is the local boolean and <g>5</g> the
        // global int. x in urn:other has no declaration, so its name is empty and its type is
        // anyType.
        std::vector<Expected> children;
    } cases[] = {
        {"sequence",
         sequence,
         "<g>true</g><head>h</head><member>m</member><s>2020-01-01</s><g>5</g><x xmlns='urn:other'>x</x>",
         {{"g", false, "boolean"},
          {"head", true, "string"},
          {"member", true, "token"},
          {"s", false, "date"},
          {"g", true, "int"},
          {"", false, "anyType"}}},
        {"all", all, "<l>2020-01-01</l><g>7</g>", {{"l", false, "date"}, {"g", true, "int"}}},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Run(c.schema, Instance(c.body)).kind, 0) << c.rule;
        // A second run over the same tree writes the same records.
        for (int run = 0; run < 2; ++run)
        {
            if (run == 1)
            {
                ASSERT_EQ(Validate().kind, 0) << c.rule;
            }
            // The root has no parent particle and finds its declaration directly in the grammar;
            // it is checked apart from the children.
            const QoXMLValInfoset_PSVIImpl* root = Record(ElementRecord(Root()));
            ASSERT_TRUE(root) << c.rule;
            const QoXMLVal_ElementDeclarationImpl* r =
                AsElementDeclaration(root->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration));
            ASSERT_TRUE(r) << c.rule;
            EXPECT_EQ(SchemaU8(r->name.c_str()), "r") << c.rule;
            const std::vector<QoXMLData*> children = ChildElements(Root());
            // An ASSERT, because the loop below uses one index for both vectors.
            ASSERT_EQ(children.size(), c.children.size()) << c.rule;
            for (size_t i = 0; i < children.size(); ++i)
            {
                const Expected& e = c.children[i];
                const QoXMLValInfoset_PSVIImpl* record = Record(ElementRecord(children[i]));
                ASSERT_TRUE(record) << c.rule << " child " << i;
                // Kept as a handle besides the cast result: a null cast could also mean an object
                // of another class, and the check further down asks for an empty property.
                const QoSymbol& held =
                    record->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration);
                const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(held);
                EXPECT_EQ(d ? SchemaU8(d->name.c_str()) : "", e.declaration)
                    << c.rule << " child " << i << " run " << run;
                // The name alone would not tell the two g apart. Whether the declaration is global
                // does.
                if (d)
                    EXPECT_EQ(d->IsGlobal(), e.global) << c.rule << " child " << i;
                else
                    EXPECT_FALSE(held.GetPointer()) << c.rule << " child " << i;
                const QoSymbol& type =
                    record->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition);
                EXPECT_EQ(TypeName(type), e.type) << c.rule << " child " << i;
            }
        }
    }
}

// A run keeps what its look-ups of global types found, while the names of xsi:type values are read
// into texts of their own at each element: each element still gets the type it names, and a value
// that fits only another element's type fails.
TEST_F(InstanceValidation, EachXSITypeIsFoundByItsOwnName)
{
    // This local string hides the fixture's grammar of the same name; Run still stores the grammar
    // in the member. The three types have values that do not overlap, so a type found under the
    // wrong name would refuse the value.
    const std::string schema = "<xs:simpleType name='A'><xs:restriction base='xs:int'/></xs:simpleType>"
                               "<xs:simpleType name='B'><xs:restriction base='xs:date'/></xs:simpleType>"
                               "<xs:simpleType name='C'><xs:restriction base='xs:boolean'/></xs:simpleType>"
                               "<xs:element name='r'><xs:complexType><xs:sequence>"
                               "<xs:element name='e' type='xs:anySimpleType' maxOccurs='unbounded'/>"
                               "</xs:sequence></xs:complexType></xs:element>";
    // The two arrays go together by index: 7 is valid for A only, the date for B only and true for
    // C only.
    const char* const names[] = {"A", "B", "C"};
    const char* const values[] = {"7", "2020-01-01", "true"};
    std::string body;
    // The types take turns, A, B, C, A and so on, ten times each, so neighbouring elements never
    // share a type.
    for (int i = 0; i < 30; ++i)
        body += std::string("<e xsi:type='t:") + names[i % 3] + "'>" + values[i % 3] + "</e>";
    // Writes its own root, because the values of xsi:type need the prefix t, which Instance does
    // not declare.
    const auto instance = [](const std::string& children)
    {
        return "<r xmlns='urn:t' xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>" +
               children + "</r>";
    };
    ASSERT_EQ(Run(schema, instance(body)).kind, 0);
    const std::vector<QoXMLData*> children = ChildElements(Root());
    ASSERT_EQ(children.size(), 30u);
    for (size_t i = 0; i < children.size(); ++i)
    {
        const QoXMLValInfoset_PSVIImpl* record = Record(ElementRecord(children[i]));
        ASSERT_TRUE(record) << i;
        // The declared type is xs:anySimpleType, so a name of A, B or C in the record can only
        // come from the element's xsi:type.
        EXPECT_EQ(TypeName(record->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition)),
                  names[i % 3])
            << i;
    }

    // The last element names B with a value only A takes.
    const Verdict v = Run(schema, instance(body + "<e xsi:type='t:B'>7</e>"));
    // The 31st element names B with the value 7. The date type refuses it, although A accepted the
    // same 7 ten times before in this run.
    EXPECT_EQ(v.kind, k_Schema_cvc_type) << v.clause << v.nested;
    EXPECT_EQ(v.clause, "3.1.3");
}

// One element whose record takes everything few elements have: a union member for its value, a
// defaulted attribute, and the table of a key it is both the scope and the selection of. None of
// them pushes another out, and its children, which have none of them, get none.
TEST_F(InstanceValidation, AnElementWithMemberDefaultsAndKeysKeepsThemAll)
{
    // V holds a value of the union U and gives d the default 5. The key sits on v, selects v
    // itself with '.', and takes @d as its field. As each v is a scope of its own, two of them
    // with d=5 do not clash, and the field is filled by a value that is not written in the
    // document.
    const std::string schemaBody =
        "<xs:simpleType name='U'><xs:union memberTypes='xs:int xs:NMTOKEN'/></xs:simpleType>"
        "<xs:complexType name='V'><xs:simpleContent><xs:extension base='t:U'>"
        "<xs:attribute name='d' type='xs:int' "
        "default='5'/></xs:extension></xs:simpleContent></xs:complexType>"
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='v' type='t:V' maxOccurs='unbounded'>"
        "<xs:key name='k'><xs:selector xpath='.'/><xs:field xpath='@d'/></xs:key></xs:element>"
        "<xs:element name='p' type='xs:string' minOccurs='0'/>"
        "</xs:sequence></xs:complexType></xs:element>";
    ASSERT_EQ(Run(schemaBody, Instance("<v> abc </v><v>12</v><p>x</p>")).kind, 0);
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
        {
            ASSERT_EQ(Validate().kind, 0);
        }
        // The type is the same for both v, but the member differs: " abc " falls to NMTOKEN and 12
        // is an int.
        const struct
        {
            const char* member;
            const char* value;
        } expected[] = {{"NMTOKEN", "abc"}, {"int", "12"}};
        const std::vector<QoXMLData*> children = ChildElements(Root());
        ASSERT_EQ(children.size(), 3u);
        // The first two children are the v; the third is the p checked after the loop.
        for (size_t i = 0; i < 2; ++i)
        {
            const auto& e = expected[i];
            const QoSymbol record = ElementRecord(children[i]);
            auto* element = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(record.GetPointer());
            ASSERT_TRUE(element) << "run " << run;
            EXPECT_EQ(
                TypeName(element->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyMemberTypeDefinition)),
                e.member);
            EXPECT_EQ(SchemaU8(element->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyValue).c_str()),
                      e.value);
            // The one defaulted attribute is d. It is read by index below, so the size is asserted
            // first.
            ASSERT_EQ(element->GetDefaultedAttributes().size(), 1u) << e.value;
            EXPECT_EQ(SchemaU8(Record(element->GetDefaultedAttributes()[0])
                                   ->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyValue)
                                   .c_str()),
                      "5");
            // One entry in the table of the key, for the element itself.
            EXPECT_EQ(element->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyIdentityConstraintTable)
                          .GetCount(),
                      1u)
                << e.value;
        }
        // p has a plain string type and no key. Its record must show neither a member nor a table,
        // even though the elements just before it had both.
        const QoXMLValInfoset_PSVIImpl* p = Record(ElementRecord(Child(Root(), u"p")));
        ASSERT_TRUE(p);
        EXPECT_FALSE(
            p->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyMemberTypeDefinition).GetPointer());
        EXPECT_FALSE(
            p->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyIdentityConstraintTable).GetPointer());
        EXPECT_EQ(SchemaU8(p->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyValue).c_str()), "x");
    }
}

// Every element that takes a default gets its own record with the default's value normalized for its
// declaration's type, however many elements before it took the same default.
TEST_F(InstanceValidation, EachTakenDefaultIsNormalizedForItsOwnType)
{
    // One default text is given to two types in E: s keeps " a  b " and k makes it "a b". F has an
    // s as well, but as a token, so neither the name nor the text is enough to tell which value is
    // right.
    const std::string schemaBody =
        "<xs:simpleType name='U'><xs:union memberTypes='xs:int xs:NMTOKEN'/></xs:simpleType>"
        "<xs:complexType name='E'>"
        "<xs:attribute name='s' type='xs:string' default=' a  b '/>"
        "<xs:attribute name='k' type='xs:token' default=' a  b '/>"
        "<xs:attribute name='u' type='t:U' default=' 7 '/>"
        "<xs:attribute name='n' type='t:U' default=' x '/></xs:complexType>"
        "<xs:complexType name='F'><xs:attribute name='s' type='xs:token' default=' a  b '/></xs:complexType>"
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='e' type='t:E' maxOccurs='unbounded'/><xs:element name='f' type='t:F'/>"
        "</xs:sequence></xs:complexType></xs:element>";
    // The second e writes u itself, so there the default for u must not be taken. The third takes
    // all four defaults again after that.
    ASSERT_EQ(Run(schemaBody, Instance("<e/><e u='8'/><e/><f/>")).kind, 0);
    // Collects the defaults of an element by name. An element without a record gives an empty map,
    // which then fails the comparison instead of crashing.
    const auto values = [this](QoXMLData* node)
    {
        std::map<std::string, std::string> out;
        auto* element = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(ElementRecord(node).GetPointer());
        if (!element)
            return out;
        for (const QoSymbol& d : element->GetDefaultedAttributes())
        {
            const QoXMLValInfoset_PSVIImpl* a = Record(d);
            const QoXMLVal_AttributeDeclarationImpl* declaration =
                a ? AsAttributeDeclaration(
                        a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration))
                  : nullptr;
            if (declaration)
                out[SchemaU8(declaration->name.c_str())] =
                    SchemaU8(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyValue).c_str());
        }
        return out;
    };
    using Values = std::map<std::string, std::string>;
    // The union values are trimmed and recorded as "7" and "x"; s alone keeps its spaces.
    const Values all{{"s", " a  b "}, {"k", "a b"}, {"u", "7"}, {"n", "x"}};
    // The same without u, for the element that writes it.
    const Values noU{{"s", " a  b "}, {"k", "a b"}, {"n", "x"}};
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
        {
            ASSERT_EQ(Validate().kind, 0);
        }
        const std::vector<QoXMLData*> children = ChildElements(Root());
        ASSERT_EQ(children.size(), 4u);
        EXPECT_EQ(values(children[0]), all) << "run " << run;
        EXPECT_EQ(values(children[1]), noU) << "run " << run;
        EXPECT_EQ(values(children[2]), all) << "run " << run;
        // The same name and default text as s in E, but normalized as a token: " a  b " becomes "a
        // b" here.
        EXPECT_EQ(values(children[3]), (Values{{"s", "a b"}})) << "run " << run;
        // The records are each element's own.
        EXPECT_NE(ElementRecord(children[0]).GetPointer(), ElementRecord(children[2]).GetPointer());
    }
}
} // namespace instancevalidation
