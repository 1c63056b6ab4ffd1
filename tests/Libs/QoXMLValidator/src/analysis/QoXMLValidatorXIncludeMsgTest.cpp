// The lines of XInclude and XPointer records built from records alone: the class, severity and text
// of every kind, the markers that pass on to the general line, the arguments each text shows and in
// which order, marked positions and the link of a file argument.

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <typeinfo>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorXIncludeMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXIncludeTestSupport.h"

namespace
{
// Both tests take the same path: a QoXMLValidatorException is filled by hand with a kind and a few
// fields, CreateMessageLine turns it into a line object, and that object is inspected. The first
// test runs a table of kinds through this and checks the dynamic type, severity and id; the second
// compares a text dump of the line for kinds whose arguments need a closer look. No document is
// parsed, so names that the record does not supply appear as '' and the subject as "-". Every
// record gets its own context, so the cases share no state.
QoXMLAppOutputMsgLineHandle XIncludeMsgLineOf(const QoXMLValidatorException& record)
{
    // The context ends with this call while the returned handle lives on, so callers read the line
    // after its context is gone.
    QoXMLValidatorAnalysisContext top;
    return record.CreateMessageLine(top);
}

// The line alone (without the lines of nested records), dumped whole.
std::string XIncludeMsgDump(const QoXMLAppOutputMsgLineHandle& line)
{
    // Create and Destroy are paired by hand: a return added between them would skip the release.
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    std::string out;
    // This changes the caller's line, not a copy, as the const applies to the handle alone. Read
    // nested lines before dumping, because they are gone afterwards.
    line->GetChildLines().clear();
    QoXIncludeDumpLine(*line, list, 0, out);
    QoXMLDataLocationList::Destroy(list);
    return out;
}
} // namespace

TEST(XIncludeMessages, EveryKindHasItsLine)
{
    struct Case
    {
        int32_t kind;
        // A pointer, because type_info cannot be copied; the objects that typeid yields live until
        // the program ends.
        const std::type_info* line;
        int severity;
        uint32_t id;
    };
// Pastes the common class prefix, so QO_X(ErrorMsgXPointer_invalid) becomes
// &typeid(QoXMLValidatorErrorMsgXPointer_invalid). No line object is needed to name the expected
// class.
#define QO_X(name) &typeid(QoXMLValidator##name)
    // Severity 3 belongs to lines that print as "validation error" and 1 to those that print as
    // "warning". Ids do not follow the order of the kinds (19838 is followed by 19844, then
    // 19839), so a new row needs its id written out.
    const Case cases[] = {
        {k_nXInclude__begin_, QO_X(ErrorMsgMETA_NoAnalyzerForException), 3, 12422},
        {k_nXInclude_invalid_char_in_accept_attribute,
         QO_X(ErrorMsgXInclude_invalid_char_in_accept_attribute), 3, 19832},
        {k_nXInclude_invalid_parse_attribute_value, QO_X(ErrorMsgXInclude_invalid_parse_attribute_value), 3,
         19833},
        {k_nXInclude_no_xpointer_for_text, QO_X(ErrorMsgXInclude_no_xpointer_for_text), 3, 19834},
        {k_nXInclude_invalid_iri, QO_X(ErrorMsgXInclude_invalid_iri), 3, 19835},
        {k_nXInclude_invalid_char_in_text, QO_X(ErrorMsgXInclude_invalid_char_in_text), 3, 19836},
        {k_nXInclude_more_than_one_fallback, QO_X(ErrorMsgXInclude_more_than_one_fallback), 3, 19837},
        {k_nXInclude_no_xi_elements_include, QO_X(ErrorMsgXInclude_no_xi_elements_include), 3, 19838},
        {k_nXInclude_no_xi_elements_fallback, QO_X(ErrorMsgXInclude_no_xi_elements_fallback), 3, 19844},
        {k_nXInclude_resource_error, QO_X(ErrorMsgXInclude_resource_error), 3, 19839},
        {k_nXInclude_resource_error_xpointer, QO_X(ErrorMsgXInclude_resource_error_xpointer), 3, 19840},
        {k_nXInclude_inclusion_loop, QO_X(ErrorMsgXInclude_inclusion_loop), 3, 19841},
        {k_nXInclude_not_wellformed_parser, QO_X(ErrorMsgXInclude_not_wellformed_parser), 3, 19842},
        {k_nXInclude_not_wellformed_validator, QO_X(ErrorMsgXInclude_not_wellformed_validator), 3, 19845},
        {k_nXInclude_illegal_fallback, QO_X(ErrorMsgXInclude_illegal_fallback), 3, 19843},
        {k_nXInclude_unparsed_entities_name_clash, QO_X(ErrorMsgXInclude_unparsed_entities_name_clash), 3,
         19846},
        {k_nXInclude_notations_name_clash, QO_X(ErrorMsgXInclude_notations_name_clash), 3, 19847},
        {k_nXInclude_warning_resource_error, QO_X(WarningMsgXInclude_resource_error), 1, 19849},
        // A warning, whatever its name says.
        {k_nXInclude_warning_resource_error_xpointer, QO_X(ErrorMsgXInclude_warning_resource_error_xpointer),
         1, 19848},
        {k_nXInclude_invalid_root_element_include, QO_X(ErrorMsgXInclude_invalid_root_element_include), 3,
         19856},
        {k_nXInclude__end_, QO_X(ErrorMsgMETA_NoAnalyzerForException), 3, 12422},
        {k_nPointer__begin_, QO_X(ErrorMsgMETA_NoAnalyzerForException), 3, 12422},
        {k_nXPointer_invalid, QO_X(ErrorMsgXPointer_invalid), 3, 19851},
        {k_nXPointer_warning_unknown_scheme, QO_X(ErrorMsgXPointer_warning_unknown_scheme), 1, 19852},
        {k_nXPointer_warning_xmlns_invalid, QO_X(ErrorMsgXPointer_warning_xmlns_invalid), 1, 19853},
        {k_nXPointer_warning_element_invalid, QO_X(ErrorMsgXPointer_warning_element_invalid), 1, 19854},
        {k_nXPointer_warning_element_not_found, QO_X(ErrorMsgXPointer_warning_element_not_found), 1, 19855},
        {k_nPointer__end_, QO_X(ErrorMsgMETA_NoAnalyzerForException), 3, 12422},
    };
#undef QO_X
    // The expected row is the same for an empty, a numeric and an arbitrary clause, so the choice
    // of line must not depend on the clause. The 28 rows give 84 records.
    for (const Case& c : cases)
        for (const char16_t* clause : {u"", u"1.2", u"anything"})
        {
            QoXMLValidatorException record(c.kind);
            record.clause = clause;
            // A plain symbol for every kind, even the one that the next test gives a pair of file
            // names; detail and number stay unset, and a line must still come out.
            record.value = QoSymbol(u"v");
            const QoXMLAppOutputMsgLineHandle line = XIncludeMsgLineOf(record);
            // Fatal, because the checks below dereference the handle; they are non-fatal
            // themselves, so one wrong row does not hide the rest.
            ASSERT_FALSE(line.IsNull()) << c.kind;
            // Compares the exact dynamic class: a line of a base or derived class fails too.
            EXPECT_EQ(std::type_index(typeid(*line)), std::type_index(*c.line)) << c.kind;
            EXPECT_EQ(line->GetSeverity(), c.severity) << c.kind;
            EXPECT_EQ(line->GetMessageId(line->GetLevel()), c.id) << c.kind;
        }
}

// The arguments of the kinds whose texts show a record's part twice, in another order than stored, at
// a marked position or as a link to a file.
TEST(XIncludeMessages, ArgumentsInTheirTextsOrder)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        QoSymbol value;
        QoSymbol detail;
        // The marked position, printed as "at 10" for 'element(/1', which is ten characters long.
        // The row with 3 expects no mark, so that kind must ignore the number.
        uint64_t number;
        std::string dump;
    };
    // In the first row value fills %2 and detail fills both %3 and %4, while %1 stays '' because
    // the record holds no attribute name. The scheme row stores the pointer in value and the
    // scheme in detail, yet shows detail first. After the arrow stands "-" except for the file
    // argument.
    const Case cases[] = {
        {"the parse attribute twice", k_nXInclude_no_xpointer_for_text, QoSymbol(u"include"),
         QoSymbol(u"parse"), 0,
         "validation error 19834: Attribute '' is not allowed on element 'include' when 'parse'='parse'.\n"
         "  cites: XInclude: 3.1 xi:include Element @xpointer | base4#include_element\n"
         "  subject: -\n"
         "  %1 '' -> -\n"
         "  %2 'include' -> -\n"
         "  %3 'parse' -> -\n"
         "  %4 'parse' -> -\n"},
        {"scheme before pointer", k_nXPointer_warning_unknown_scheme, QoSymbol(u"x(1) element(/1)"),
         QoSymbol(u"x"), 0,
         "warning 19852: Skipped unknown scheme 'x' in xpointer 'x(1) element(/1)'.\n"
         "  cites: XPointer: 3.3 Scheme-Based Pointer | base5#scheme\n"
         "  subject: -\n"
         "  %1 'x' -> -\n"
         "  %2 'x(1) element(/1)' -> -\n"},
        {"marked pointer", k_nXPointer_invalid, QoSymbol(u"element(/1"), QoSymbol(), 10,
         "validation error 19851: 'element(/1' is no valid xpointer.\n"
         "  cites: XPointer: 3.1 Syntax | base5#syntax\n"
         "  subject: -\n"
         "  %1 'element(/1' -> - at 10\n"},
        {"unquoted, unmarked", k_nXPointer_warning_element_not_found, QoSymbol(u"/1/9"), QoSymbol(), 3,
         "warning 19855: element(/1/9) doesn't point to an element.\n"
         "  cites: XPointer element() | base7#model\n"
         "  subject: -\n"
         "  %1 /1/9 -> -\n"},
        {"file shown as written, linked as resolved", k_nXInclude_not_wellformed_parser,
         QoSymbol::MakePair(QoSymbol(u"b.xml"), QoSymbol(u"/data/b.xml")), QoSymbol(u"reason"), 0,
         "validation error 19842: File 'b.xml' referenced at element '' is not well-formed: 'reason'\n"
         "  cites: XInclude: 4.2 xml-included-items | base4#xml-included-items\n"
         "  subject: -\n"
         "  %1 'b.xml' -> b.xml\n"
         "  %2 '' -> -\n"
         "  %3 'reason' -> -\n"},
    };
    for (const Case& c : cases)
    {
        // Names the row in a failure, which would otherwise show just the two dumps.
        SCOPED_TRACE(c.what);
        QoXMLValidatorException record(c.kind);
        record.value = c.value;
        record.detail = c.detail;
        record.number = c.number;
        const QoXMLAppOutputMsgLineHandle line = XIncludeMsgLineOf(record);
        ASSERT_FALSE(line.IsNull());
        // One exact comparison covers wording, citation, subject and arguments, down to the final
        // line break. It comes last because dumping empties the line's children.
        EXPECT_EQ(XIncludeMsgDump(line), c.dump);
    }
}
