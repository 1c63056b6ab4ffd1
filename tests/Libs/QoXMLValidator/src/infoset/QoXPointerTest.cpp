// The XPointer processor over a document whose DTD declares ID attributes: shorthand pointers, the
// framework's syntax, xmlns() bindings and element() child sequences, with the records they leave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/infoset/QoXPointer.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXMLValInfosetCanonical.h"
#include "tests/support/TempFolder.h"

namespace
{
// a, b and c are the element children of doc; d and e those of c.
constexpr const char* PointerDocument =
    "<!DOCTYPE doc [<!ATTLIST doc id ID #IMPLIED><!ATTLIST a id ID #IMPLIED>\n"
    "<!ATTLIST e id ID #IMPLIED>]>\n"
    "<doc id='root'><a id='id1'/>text<b/><!--c--><?pi?><c><d/><e id='e1'/></c></doc>";

// Each test gets its own fixture object and loads the document again. Within a test the calls of
// Evaluate share `context`, so every assertion on results, records or bindings speaks of the
// latest call only.
class XPointerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TempFolder::Write(folder / "doc.xml", PointerDocument);
        std::string failure;
        node = QoInfosetLoadAndValidate(facade, folder / "doc.xml", failure);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use
        // `document` without checking it.
        ASSERT_NE(node, nullptr) << failure;
        document = QoInfoset_InformationItem::FromDocumentNode(node);
    }

    // The count, with the context left for inspection.
    uint64_t Evaluate(const std::u16string& pointer, uint32_t schemes = 3)
    {
        // The default mask 3 enables both xmlns() and element(); a test that passes a single flag
        // turns the other scheme into an unknown one.
        QoXPointerProcessor processor(schemes);
        // Init must come before each evaluation: it drops the results, records and bindings that
        // the previous pointer left in the shared context.
        context.Init(document, nullptr, QoInfoset_InformationItem());
        return processor.Evaluate(context, pointer.c_str());
    }

    // Reads what the last Evaluate left in the context, in result order. The list can be non-empty
    // although Evaluate returned 0, because a syntax error in a later part does not remove what an
    // earlier part found.
    std::vector<std::string> ResultNames() const
    {
        std::vector<QoInfoset_InformationItem> results;
        context.GetResults(results);
        std::vector<std::string> names;
        for (const QoInfoset_InformationItem& item : results)
            names.push_back(QoString(item.GetLocalName()).ToUTF8String());
        return names;
    }

    // The order of these members matters: `facade` holds the address of `storage`, so `storage`
    // has to be constructed before it and destroyed after it.
    TempFolder folder;
    QoXMLFileStorage storage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
    QoXMLValidator facade{&storage, 52};
    QoXMLData* node = nullptr;
    QoInfoset_InformationItem document;
    QoXPointerContextInfoset context;
};

// `count` is what Evaluate returns and `results` is what the context holds afterwards. They are
// separate because they can differ: `element(/1) foo(` returns 0 but leaves doc in the context.
struct PointerCase
{
    std::u16string pointer;
    uint64_t count;
    std::vector<std::string> results;
    // Kinds of the records: the errors, then the warnings; the number of the first record of each.
    std::vector<int32_t> errors;
    std::vector<int32_t> warnings;
    // Zero-based position of the first record. For an error it counts from the start of the whole
    // pointer: in `element(a^b)` the b after the circumflex is at 10, and a pointer that ends too
    // early gives its length. For a warning it counts within the scheme's data: in `/1//2` the
    // second of the two adjacent slashes is at 3.
    uint64_t number = 0;
};

TEST_F(XPointerTest, PointersSelectTheirElementsAndReportTheirProblems)
{
    // Child numbers count elements only: the text, comment and processing instruction between the
    // children of doc are skipped, so /1/3 is c, and root/3/2 goes from doc to c to e. 4294967294
    // is still a valid number that finds nothing, while 4294967295 is rejected as invalid data.
    // Once a part has found something, later parts are parsed but not evaluated, which is why
    // `element(zz)` after a hit leaves no warning.
    const std::vector<PointerCase> cases = {
        {u"id1", 1, {"a"}, {}, {}},
        {u" id1", 0, {}, {k_nXPointer_invalid}, {}, 0},
        {u"id1 ", 0, {}, {k_nXPointer_invalid}, {}, 3},
        {u"nothere", 0, {}, {}, {}},
        {u"element(/1)", 1, {"doc"}, {}, {}},
        {u"element(/2)", 0, {}, {}, {k_nXPointer_warning_element_not_found}},
        {u"element(/1/3)", 1, {"c"}, {}, {}},
        {u"element(/1/3/2)", 1, {"e"}, {}, {}},
        {u"element(id1)", 1, {"a"}, {}, {}},
        {u"element(root/3/2)", 1, {"e"}, {}, {}},
        {u"element(/1/4)", 0, {}, {}, {k_nXPointer_warning_element_not_found}},
        {u"xmlns(p=urn:x) p:foo(bar) element(/1/3)", 1, {"c"}, {}, {k_nXPointer_warning_unknown_scheme}},
        {u"element(/1) element(zz)", 1, {"doc"}, {}, {}},
        {u"element(/2) element(/1)", 1, {"doc"}, {}, {k_nXPointer_warning_element_not_found}},
        // Later parts are still read: a syntax error fails the pointer, though the context keeps
        // what the first part found.
        {u"element(/1) foo(", 0, {"doc"}, {k_nXPointer_invalid}, {}, 16},
        {u"element(a^b)", 0, {}, {k_nXPointer_invalid}, {}, 10},
        {u"element(a^", 0, {}, {k_nXPointer_invalid}, {}, 10},
        {u"element(/1)x", 0, {"doc"}, {k_nXPointer_invalid}, {}, 12},
        {u"element(/1) ", 0, {"doc"}, {k_nXPointer_invalid}, {}, 12},
        {u"element(/1)()", 0, {"doc"}, {k_nXPointer_invalid}, {}, 11},
        {u"a:(x)", 0, {}, {k_nXPointer_invalid}, {}, 2},
        {u"element()", 0, {}, {}, {k_nXPointer_warning_element_invalid}, 0},
        {u"element(/0)", 0, {}, {}, {k_nXPointer_warning_element_invalid}, 1},
        {u"element(/1/4294967295)", 0, {}, {}, {k_nXPointer_warning_element_invalid}, 3},
        {u"element(/1/4294967294)", 0, {}, {}, {k_nXPointer_warning_element_not_found}},
        {u"element(/1//2)", 0, {}, {}, {k_nXPointer_warning_element_invalid}, 3},
        {u"xmlns( p=u) element(/1)", 1, {"doc"}, {}, {k_nXPointer_warning_xmlns_invalid}, 0},
        {u"xmlns(p u) element(/1)", 1, {"doc"}, {}, {k_nXPointer_warning_xmlns_invalid}, 2},
        // Nested parentheses belong to the scheme data of an unknown scheme.
        {u"foo(a(b)c) element(/1)", 1, {"doc"}, {}, {k_nXPointer_warning_unknown_scheme}},
        // A character outside the Basic Multilingual Plane is one character: a pair is accepted, a
        // lone half is not.
        {u"foo(\U00010000) element(/1)", 1, {"doc"}, {}, {k_nXPointer_warning_unknown_scheme}},
        {std::u16string(u"foo(") + char16_t(0xD800) + u") element(/1)", 0, {}, {k_nXPointer_invalid}, {}, 4},
        {std::u16string(u"foo(") + char16_t(0xDC00) + char16_t(0xD800) + u")",
         0,
         {},
         {k_nXPointer_invalid},
         {},
         4},
        {u"", 0, {}, {}, {}},
    };
    for (const PointerCase& test : cases)
    {
        SCOPED_TRACE(QoString(test.pointer.c_str()).ToUTF8String());
        // Evaluate has to run first, since ResultNames and the record lists below read the context
        // it fills.
        EXPECT_EQ(Evaluate(test.pointer), test.count);
        EXPECT_EQ(ResultNames(), test.results);
        // The kinds are gathered into vectors so that one comparison covers their number and their
        // order.
        std::vector<int32_t> errors;
        for (const QoXMLValidatorException& record : context.GetErrors())
            errors.push_back(record.kind);
        std::vector<int32_t> warnings;
        for (const QoXMLValidatorException& record : context.GetWarnings())
            warnings.push_back(record.kind);
        EXPECT_EQ(errors, test.errors);
        EXPECT_EQ(warnings, test.warnings);
        // Errors take precedence and only the first record's position is compared. A warning for
        // an unknown scheme is exempt from the position check; one for an element not found is
        // not, so its default of 0 is really tested.
        if (!context.GetErrors().empty())
        {
            EXPECT_EQ(context.GetErrors()[0].number, test.number);
            // An error record carries the whole pointer as its value, not just the part that
            // failed.
            EXPECT_EQ(QoString(context.GetErrors()[0].value.c_str()).ToUTF8String(),
                      QoString(test.pointer.c_str()).ToUTF8String());
        }
        else if (!context.GetWarnings().empty() && !test.warnings.empty() &&
                 test.warnings[0] != k_nXPointer_warning_unknown_scheme)
        {
            EXPECT_EQ(context.GetWarnings()[0].number, test.number);
        }
    }
}

TEST_F(XPointerTest, XmlnsBindsPrefixesExceptTheReservedOnes)
{
    struct BindingCase
    {
        std::u16string pointer;
        std::u16string prefix;
        const char16_t* uri; // null: not bound
    };
    // A circumflex escapes a parenthesis or another circumflex. Space around the equals sign is
    // dropped, but space after the URI stays part of it. A later binding of the same prefix wins.
    // Attempts on the reserved prefixes or namespaces change nothing and, as the checks below
    // show, leave no record either.
    const std::vector<BindingCase> cases = {
        {u"xmlns(p=a^)b)", u"p", u"a)b"},
        {u"xmlns(p=a^^b)", u"p", u"a^b"},
        {u"xmlns(p = urn:x )", u"p", u"urn:x "},
        {u"xmlns(p=urn:x) xmlns(p=urn:y)", u"p", u"urn:y"},
        {u"xmlns(xml=urn:x)", u"xml", u"http://www.w3.org/XML/1998/namespace"},
        {u"xmlns(xmlns=urn:x)", u"xmlns", nullptr},
        {u"xmlns(p=http://www.w3.org/XML/1998/namespace)", u"p", nullptr},
        {u"xmlns(p=http://www.w3.org/2000/xmlns/)", u"p", nullptr},
        {u"xmlns(p=urn:\U00010000)", u"p", u"urn:\U00010000"},
    };
    for (const BindingCase& test : cases)
    {
        SCOPED_TRACE(QoString(test.pointer.c_str()).ToUTF8String());
        // The count is ignored: a pointer made of xmlns() parts alone selects nothing, and its
        // effect is seen only in the bindings of the context.
        Evaluate(test.pointer);
        EXPECT_TRUE(context.GetErrors().empty());
        EXPECT_TRUE(context.GetWarnings().empty());
        const char16_t* bound = context.LookupNamespace(test.prefix);
        if (test.uri == nullptr)
            EXPECT_EQ(bound, nullptr);
        else
        {
            // This has to be fatal, because building a std::u16string from a null pointer is
            // undefined.
            ASSERT_NE(bound, nullptr);
            EXPECT_EQ(std::u16string(bound), std::u16string(test.uri));
        }
    }
}

TEST_F(XPointerTest, PrefixedSchemesNeedABoundPrefixAndTheSchemeNamespace)
{
    // The built-in schemes have no namespace: a prefixed element() is some other scheme.
    EXPECT_EQ(Evaluate(u"xmlns(p=urn:x) p:element(/1)"), 0u);
    // Fatal, since the next lines index the first warning.
    ASSERT_EQ(context.GetWarnings().size(), 1u);
    EXPECT_EQ(context.GetWarnings()[0].kind, k_nXPointer_warning_unknown_scheme);
    // The detail names the scheme as written, prefix included, even though p is bound here.
    EXPECT_EQ(QoString(context.GetWarnings()[0].detail.c_str()).ToUTF8String(), "p:element");
    // An unbound prefix finds no scheme either.
    EXPECT_EQ(Evaluate(u"q:element(/1) element(/1)"), 1u);
    // The single warning belongs to the `q:` part; the plain element() after it is still evaluated
    // and supplies the result.
    EXPECT_EQ(context.GetWarnings().size(), 1u);
}

TEST_F(XPointerTest, OnlyTheRegisteredSchemesAreEvaluated)
{
    EXPECT_EQ(Evaluate(u"element(/1)", QoXPointerProcessor::SchemeXmlns), 0u);
    ASSERT_EQ(context.GetWarnings().size(), 1u);
    EXPECT_EQ(context.GetWarnings()[0].kind, k_nXPointer_warning_unknown_scheme);
    // Without its flag xmlns() is skipped like any unknown scheme: the pointer goes on to
    // element() and succeeds, but p stays unbound.
    EXPECT_EQ(Evaluate(u"xmlns(p=urn:x) element(/1)", QoXPointerProcessor::SchemeElement), 1u);
    EXPECT_EQ(context.LookupNamespace(u"p"), nullptr);
}

TEST_F(XPointerTest, InitStartsEveryEvaluationAfresh)
{
    // This pointer has a valid binding followed by an unclosed parenthesis, so a binding or an
    // error that survived into the next evaluation would show below.
    EXPECT_EQ(Evaluate(u"xmlns(p=urn:x) foo( "), 0u);
    EXPECT_EQ(Evaluate(u"element(/1)"), 1u);
    EXPECT_TRUE(context.GetErrors().empty());
    EXPECT_EQ(context.LookupNamespace(u"p"), nullptr);
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"doc"});
}
} // namespace
