// The analyser of XInclude and XPointer records and the lines it builds: every kind of either family
// gets its own line, whatever the record's clause, with the include element, its attribute or the
// pointer as subject.

#include <string>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorXIncludeMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"
#include "resources/resource.h"

namespace qoxincludemsg_detail
{
// The text a symbol shows as plain text: a string's own text, else its value text.
QoString PlainText(const QoSymbol& symbol)
{
    // The null test comes first, so a null symbol gives an empty string and is not asked for its
    // text.
    if (symbol.IsNull())
        return QoString();
    // A symbol that has a string of its own ends the search here, even if that string is empty;
    // the value text is a fallback for symbols without one.
    if (symbol.c_str() != nullptr)
        return QoString(symbol.c_str());
    // GetValueText delivers through its parameter and may leave it without a string, so c_str() is
    // tested again before a QoString is built from it.
    QoSymbol text;
    symbol.GetValueText(text);
    return text.c_str() != nullptr ? QoString(text.c_str()) : QoString();
}

// The include element, its attribute or the pointer's attribute as a symbol; empty without an item.
QoSymbol ItemSymbol(const QoInfoset_InformationItem& item)
{
    // Without an item the symbol stays as constructed, so callers such as Take can pass the
    // record's item on without testing it themselves.
    QoSymbol out;
    if (!item.IsNull())
        QoInfoset_WrapperSymbolImpl::Create(out, item);
    return out;
}

// The same guard as in ItemSymbol, but the result stands for the item's value. The Rows table
// picks between the two with Item and ItemValue.
QoSymbol ItemValueSymbol(const QoInfoset_InformationItem& item)
{
    if (item.IsNull())
        return QoSymbol();
    return MakeItemValueSymbol(item, QoSymbol(), QoSymbol(), QoSymbol());
}

// Builds a placeholder for an argument shown in the ordinary way. The number is the 1-based one of
// GetStoredArgument, so P(B) becomes {Standard, 2, 0}; the final 0 means that no document argument
// is used.
constexpr QoXIncludeMsgPlaceholder P(uint8_t argument)
{
    return {QoXIncludeMsgPlaceholder::Standard, argument, 0};
}
// The position itself is not part of the placeholder: it is read from the line when the part is
// made, so the matching entry in Rows needs a Number among its arguments.
constexpr QoXIncludeMsgPlaceholder AtPosition(uint8_t argument)
{
    return {QoXIncludeMsgPlaceholder::ValueAtPosition, argument, 0};
}
// Takes two argument numbers, the first for the shown text and the second for the name of the
// document to link to. FileLink(B, C) shows stored argument 2 and links to the document named by
// stored argument 3.
constexpr QoXIncludeMsgPlaceholder FileLink(uint8_t argument, uint8_t document)
{
    return {QoXIncludeMsgPlaceholder::FileLink, argument, document};
}
// These start at 1 to match GetStoredArgument and SetStoredArgument, and they correspond to the
// four argument columns of Rows in order.
constexpr uint8_t A = 1, B = 2, C = 3, D = 4;
} // namespace qoxincludemsg_detail

namespace qxm = qoxincludemsg_detail;

// ---- XInclude lines ----

template <class LineBase>
QoXMLValidatorXIncludeMsgLine<LineBase>::QoXMLValidatorXIncludeMsgLine(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record,
    const QoXIncludeMsgRow& ownRow)
    : row(ownRow)
{
    // The stored arguments are not passed in here. Make fills them right after construction, so
    // the line's text is complete only once Make has finished.
    Init(holder, record, true);
}

template <class LineBase> uint32_t QoXMLValidatorXIncludeMsgLine<LineBase>::GetMessageId(int /*level*/) const
{
    return row.id;
}

template <class LineBase>
std::pair<QoString, QoString>
QoXMLValidatorXIncludeMsgLine<LineBase>::GetSpecReference(const QoXMLSpecBaseURLs& urls) const
{
    // The anchor is appended to a local string, so the shared table of base addresses stays
    // unchanged. The pair holds the section title first and the full link second: the
    // more_than_one_fallback row gives its 4.4 title and the XInclude base followed by #fallback.
    QoString link = urls.urls[QoXMLSpecBaseURLs::XInclude];
    link.Append(row.anchor);
    return {QoString(row.section), link};
}

template <class LineBase>
QoXMLAppOutputMsgLocationRef
QoXMLValidatorXIncludeMsgLine<LineBase>::GetSubjectPart(QoXMLDataLocationList* list) const
{
    return MakeLink(list, Subject);
}

template <class LineBase>
void QoXMLValidatorXIncludeMsgLine<LineBase>::AppendLocationParts(QoXMLDataLocationList* list,
                                                                  QoXMLAppOutputMsgLocationParts& parts) const
{
    AppendSubjectPath(list, parts);
}

template <class LineBase>
void QoXMLValidatorXIncludeMsgLine<LineBase>::CollectArguments(int /*level*/, QoXMLDataLocationList* list,
                                                               QoXMLAppOutputMsgTextParts& parts) const
{
    // Parts are emitted in the order of the row's placeholders, not in the order of the stored
    // arguments. The invalid_iri row lists C, B, A, so stored argument 3 comes out first and
    // stored argument 1 last. The first None ends the loop, so a row must not leave a gap between
    // its placeholders.
    for (const QoXIncludeMsgPlaceholder& placeholder : row.placeholders)
    {
        if (placeholder.form == QoXIncludeMsgPlaceholder::None)
            break;
        MakePlaceholderPart(parts.emplace_back(), list, placeholder);
    }
}

template <class LineBase>
const QoSymbol& QoXMLValidatorXIncludeMsgLine<LineBase>::GetStoredArgument(size_t k) const
{
    // A number outside 1 to 4 gives a shared empty symbol, static so that the reference outlives
    // the call. The 0 that P and AtPosition leave in the document field would end up here as well.
    static const QoSymbol empty;
    return k >= 1 && k <= 4 ? stored[k - 1] : empty;
}

template <class LineBase>
void QoXMLValidatorXIncludeMsgLine<LineBase>::SetStoredArgument(size_t k, const QoSymbol& value)
{
    // A number out of range is dropped without notice, so a wrong slot number shows up as a
    // missing argument and not as an error.
    if (k >= 1 && k <= 4)
        stored[k - 1] = value;
}

template <class LineBase>
QoXMLAppOutputMsgTextPart& QoXMLValidatorXIncludeMsgLine<LineBase>::MakePlaceholderPart(
    QoXMLAppOutputMsgTextPart& part, QoXMLDataLocationList* list,
    const QoXIncludeMsgPlaceholder& placeholder) const
{
    const QoSymbol& argument = GetStoredArgument(placeholder.argument);
    switch (placeholder.form)
    {
    case QoXIncludeMsgPlaceholder::ValueAtPosition:
        // The argument part is made first and the position added to it afterwards. The position
        // was stored by SetPosition when Make met a Number entry in the kind's row.
        MakeArgumentPart(part, list, argument);
        part.errorPosition = position;
        break;
    case QoXIncludeMsgPlaceholder::FileLink:
    {
        // The part starts as plain quoted text and gains a link only if there is a list to hold
        // the location and the document argument has some text. Otherwise the name is still shown,
        // just without a link.
        const QoString text = qxm::PlainText(argument);
        InitMsgLineTextPart(part, text.c_str(), true, true);
        const QoString document = qxm::PlainText(GetStoredArgument(placeholder.document));
        if (list != nullptr && !document.IsEmpty())
        {
            // The whole document: a location with its name and no steps.
            const QoXMLDataLocation whole(QoXMLDataLocationList::InternString(list, document.c_str()));
            // Add reports through pos where the location was stored, and the part keeps the
            // address of that entry. The list therefore has to outlive the part. The name is
            // interned in the list first, since the local string ends with this block.
            QoXMLDataLocationPos pos;
            QoXMLDataLocationList::Add(list, pos, whole);
            part.link = {&QoXMLDataLocationList::GetEntry(pos), false};
        }
        break;
    }
    // Standard placeholders come here, along with any form that has no case of its own.
    default:
        MakeArgumentPart(part, list, argument);
        break;
    }
    return part;
}

// The member definitions are in this source file, so each base class in use needs an explicit
// instantiation here; a line class with another base would fail to link without one.
template class QoXMLValidatorXIncludeMsgLine<QoXMLAppOutputValidationErrorMsgLine>;
template class QoXMLValidatorXIncludeMsgLine<QoXMLAppOutputWarningMsgLine>;

// Defines a line class's static Row and its constructor. The lambda is called on the spot and
// exists to give the using directive a scope, so the short names P, A and the rest stay out of the
// surrounding code. The placeholders are variadic because a row may have from one to four of them.
// The base is named without template arguments, so the same macro serves the error and the warning
// lines.
#define QO_XINCLUDE_MSG_DEF(Name, Id, Section, Anchor, ...)                                                  \
    const QoXIncludeMsgRow Name::Row = []                                                                    \
    {                                                                                                        \
        using namespace qoxincludemsg_detail;                                                                \
        return QoXIncludeMsgRow{Id, Section, Anchor, {__VA_ARGS__}};                                         \
    }();                                                                                                     \
    Name::Name(const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)           \
        : QoXMLValidatorXIncludeMsgLine(holder, record, Row)                                                 \
    {                                                                                                        \
    }

// The letters refer to the argument columns of the kind's entry in Rows, so the two tables must be
// changed together. For this kind Rows stores Value, Item and ItemValue and sets the position from
// Number. The line thus shows the item's value with the position marked, then the item, then the
// record's value.
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_invalid_char_in_accept_attribute,
                    IDS_MSG_XInclude_invalid_char_in_accept_attribute,
                    u"XInclude: 3.1 xi:include Element @accept", u"#include_element", AtPosition(C), P(B),
                    P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_invalid_parse_attribute_value,
                    IDS_MSG_XInclude_invalid_parse_attribute_value,
                    u"XInclude: 3.1 xi:include Element @parse", u"#include_element", P(B), P(A), P(C))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_no_xpointer_for_text,
                    IDS_MSG_XInclude_no_xpointer_for_text, u"XInclude: 3.1 xi:include Element @xpointer",
                    u"#include_element", P(C), P(A), P(B), P(D))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_invalid_iri, IDS_MSG_XInclude_invalid_iri,
                    u"XInclude: 3.1 xi:include Element @href", u"#include_element", AtPosition(C), P(B), P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_invalid_char_in_text,
                    IDS_MSG_XInclude_invalid_char_in_text, u"XInclude: 4.3 text-included-items",
                    u"#text-included-items", FileLink(B, C), P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_more_than_one_fallback,
                    IDS_MSG_XInclude_more_than_one_fallback, u"XInclude: 4.4 Fallback Behavior", u"#fallback",
                    P(A), P(B), P(C))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_no_xi_elements_include,
                    IDS_MSG_XInclude_no_xi_elements_include, u"XInclude: 3.1 xi:include Element",
                    u"#include_element", P(A), P(B))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_no_xi_elements_fallback,
                    IDS_MSG_XInclude_no_xi_elements_fallback, u"XInclude: 3.2 xi:fallback Element",
                    u"#fallback_element", P(A), P(B))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_resource_error, IDS_MSG_XInclude_resource_error,
                    u"XInclude: 3.2 xi:fallback Element", u"#fallback_element", P(B), P(A), P(C))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_resource_error_xpointer,
                    IDS_MSG_XInclude_resource_error_xpointer, u"XInclude: 3.2 xi:fallback Element",
                    u"#fallback_element", P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_inclusion_loop, IDS_MSG_XInclude_inclusion_loop,
                    u"XInclude: 4.2.7 Inclusion Loops", u"#loops", P(A), P(B))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_not_wellformed_parser,
                    IDS_MSG_XInclude_not_wellformed_parser, u"XInclude: 4.2 xml-included-items",
                    u"#xml-included-items", FileLink(B, D), P(A), P(C))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_not_wellformed_validator,
                    IDS_MSG_XInclude_not_wellformed_validator, u"XInclude: 4.2 xml-included-items",
                    u"#xml-included-items", FileLink(B, C), P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_illegal_fallback, IDS_MSG_XInclude_illegal_fallback,
                    u"XInclude: 3.2 xi:fallback Element", u"#fallback_element", P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_unparsed_entities_name_clash,
                    IDS_MSG_XInclude_unparsed_entities_name_clash, u"XInclude: 4.5.1 Unparsed Entities",
                    u"#unparsed-entities", P(B), P(C), P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_notations_name_clash,
                    IDS_MSG_XInclude_notations_name_clash, u"XInclude: 4.5.2 Notations", u"#notations", P(B),
                    P(C), P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorWarningMsgXInclude_resource_error, IDS_MSG_XInclude_warning_resource_error,
                    u"XInclude: 3.2 xi:fallback Element", u"#fallback_element", P(B))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_warning_resource_error_xpointer,
                    IDS_MSG_XInclude_warning_resource_error_xpointer, u"XInclude: 3.2 xi:fallback Element",
                    u"#fallback_element", P(A))
QO_XINCLUDE_MSG_DEF(QoXMLValidatorErrorMsgXInclude_invalid_root_element_include,
                    IDS_MSG_XInclude_invalid_root_element_include,
                    u"XInclude: 4.5 Creating the Result Infoset", u"#creating-result", P(A))
#undef QO_XINCLUDE_MSG_DEF

// ---- XPointer lines ----

template <class TextClass>
QoXMLValidatorXPointerMsgLine<TextClass>::QoXMLValidatorXPointerMsgLine(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record, Mark how)
    : mark(how)
{
    // As with the XInclude lines, the arguments arrive later from Make. The mark is fixed per
    // class by the constructors below and decides how the first argument is shown.
    Init(holder, record, true);
}

template <class TextClass>
QoXMLAppOutputMsgLocationRef
QoXMLValidatorXPointerMsgLine<TextClass>::GetSubjectPart(QoXMLDataLocationList* list) const
{
    return MakeLink(list, Subject);
}

template <class TextClass>
void QoXMLValidatorXPointerMsgLine<TextClass>::AppendLocationParts(
    QoXMLDataLocationList* list, QoXMLAppOutputMsgLocationParts& parts) const
{
    AppendSubjectPath(list, parts);
}

template <class TextClass>
QoXMLAppOutputMsgTextPart&
QoXMLValidatorXPointerMsgLine<TextClass>::GetArgumentPart1(QoXMLAppOutputMsgTextPart& part,
                                                           QoXMLDataLocationList* /*list*/) const
{
    // The list is ignored, so this part carries text without a link to a location.
    return MakeTextPart(part, stored[0], mark);
}

template <class TextClass>
const QoSymbol& QoXMLValidatorXPointerMsgLine<TextClass>::GetStoredArgument(size_t k) const
{
    // These lines have two argument slots and not four, so 3 and 4 give the empty symbol here.
    static const QoSymbol empty;
    return k >= 1 && k <= 2 ? stored[k - 1] : empty;
}

template <class TextClass>
void QoXMLValidatorXPointerMsgLine<TextClass>::SetStoredArgument(size_t k, const QoSymbol& value)
{
    // Make runs through four columns for both families. The XPointer entries in Rows keep the last
    // two at Nothing, since a value for slot 3 or 4 would be dropped here.
    if (k >= 1 && k <= 2)
        stored[k - 1] = value;
}

template <class TextClass>
QoXMLAppOutputMsgTextPart&
QoXMLValidatorXPointerMsgLine<TextClass>::MakeTextPart(QoXMLAppOutputMsgTextPart& part, const QoSymbol& text,
                                                       Mark how) const
{
    // The mark controls two things. Unquoted turns the quotes off, and AtPosition alone passes the
    // line's position on; the other marks set -1. It is a parameter and not read from the member,
    // so that a second argument can be shown in its own way.
    InitMsgLineTextPart(part, qxm::PlainText(text).c_str(), how != Mark::Unquoted, true);
    part.errorPosition = how == Mark::AtPosition ? position : -1;
    return part;
}

// One instantiation for each text class that the XPointer lines below derive from; a new line
// class with another text class needs its own entry here.
template class QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_invalid>;
template class QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_warning_unknown_scheme>;
template class QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_warning_xmlns_invalid>;
template class QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_warning_element_invalid>;
template class QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_warning_element_not_found>;

// AtPosition relies on the Number entry in this kind's row of Rows, which makes Make call
// SetPosition with the record's number.
QoXMLValidatorErrorMsgXPointer_invalid::QoXMLValidatorErrorMsgXPointer_invalid(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)
    : QoXMLValidatorXPointerMsgLine(holder, record, Mark::AtPosition)
{
}

// No position is marked because this kind's row has no Number: its second column is the record's
// detail, shown by GetArgumentPart2.
QoXMLValidatorErrorMsgXPointer_warning_unknown_scheme::QoXMLValidatorErrorMsgXPointer_warning_unknown_scheme(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)
    : QoXMLValidatorXPointerMsgLine(holder, record, Mark::NoPosition)
{
}

QoXMLAppOutputMsgTextPart&
QoXMLValidatorErrorMsgXPointer_warning_unknown_scheme::GetArgumentPart2(QoXMLAppOutputMsgTextPart& part,
                                                                        QoXMLDataLocationList* /*list*/) const
{
    // Reads slot 2, which Make fills from the record's detail, and passes its own mark instead of
    // the one given to the constructor.
    return MakeTextPart(part, GetStoredArgument(2), Mark::NoPosition);
}

QoXMLValidatorErrorMsgXPointer_warning_xmlns_invalid::QoXMLValidatorErrorMsgXPointer_warning_xmlns_invalid(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)
    : QoXMLValidatorXPointerMsgLine(holder, record, Mark::AtPosition)
{
}

QoXMLValidatorErrorMsgXPointer_warning_element_invalid::
    QoXMLValidatorErrorMsgXPointer_warning_element_invalid(const QoXMLValidatorAnalysisContext& holder,
                                                           const QoXMLValidatorException& record)
    : QoXMLValidatorXPointerMsgLine(holder, record, Mark::AtPosition)
{
}

// The row of this kind stores the record's value alone, and it is shown without quotes and without
// a position.
QoXMLValidatorErrorMsgXPointer_warning_element_not_found::
    QoXMLValidatorErrorMsgXPointer_warning_element_not_found(const QoXMLValidatorAnalysisContext& holder,
                                                             const QoXMLValidatorException& record)
    : QoXMLValidatorXPointerMsgLine(holder, record, Mark::Unquoted)
{
}

// ---- the analyser ----

namespace qoxincludemsg_detail
{
// Which of the record's parts a stored argument or the subject takes.
enum class From : uint8_t
{
    // In an argument column this leaves the slot untouched, as Make skips it.
    Nothing,
    // Meant for the subject column, where Make tests for it and skips the assignment. In an
    // argument column it would reach Take and store an empty symbol.
    Keep,        // the subject as the line's constructor filled it
    Item,        // the record's item
    ItemValue,   // the record's item as a value
    Value,       // the record's value
    Detail,      // the record's detail
    DetailValue, // the record's detail as a value
    Component,   // the record's first component
    Component2,  // the record's second component
    ValueFirst,  // the first member of the record's value pair
    ValueSecond, // its second member
    Number,      // the record's number, as the marked position
};

// Turns one table entry into a symbol. Nothing, Keep and Number have no case and give an empty
// symbol; Make deals with them before calling here, except where the table puts them in a column
// that does not expect them.
QoSymbol Take(From from, const QoXMLValidatorException& record)
{
    switch (from)
    {
    case From::Item:
        return ItemSymbol(record.item);
    case From::ItemValue:
        return ItemValueSymbol(record.item);
    case From::Value:
        return record.value;
    case From::Detail:
        return record.detail;
    case From::DetailValue:
        return MakeValueSymbol(record.detail, QoSymbol(), QoSymbol(), QoSymbol());
    case From::Component:
        return record.firstComponent;
    case From::Component2:
        return record.secondComponent;
    // A null value gives an empty symbol and is not asked for its members. A value that is not
    // null has to be a pair, so these two entries suit only kinds whose records carry one, such as
    // not_wellformed_parser.
    case From::ValueFirst:
        return record.value.IsNull() ? QoSymbol() : record.value.GetPairFirst();
    case From::ValueSecond:
        return record.value.IsNull() ? QoSymbol() : record.value.GetPairSecond();
    default:
        return QoSymbol();
    }
}

// Declared ahead because Maker takes a KindRow and KindRow holds a Maker.
struct KindRow;
using Maker = void (*)(QoXMLValidatorAnalysisContext&, const QoXMLValidatorException&, const KindRow&);

struct KindRow
{
    int32_t kind;
    Maker make;
    From subject;
    // Index k fills stored argument k + 1, so the first column is the one that the placeholders
    // call A.
    From arguments[4];
};

// Makes the line, stores it as the context's line and fills its subject and arguments.
template <class M>
void Make(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record, const KindRow& row)
{
    // The pointer keeps its exact type M, since the two line families have setters of their own
    // and different numbers of slots. The object is handed over to the context at once and filled
    // through this pointer afterwards.
    M* line = new M(context, record);
    context.line = line;
    // For Keep the subject set during construction stays. The row for warning_resource_error uses
    // this, whereas the other rows replace the subject.
    if (row.subject != From::Keep)
        line->Subject = Take(row.subject, record);
    for (size_t k = 0; k < 4; ++k)
    {
        // Number goes to the position and not to a slot, so that slot stays unset. For invalid_iri
        // the fourth column is Number: arguments 1 to 3 are stored, the record's number becomes
        // the position, and no placeholder of that line refers to D.
        if (row.arguments[k] == From::Number)
            line->SetPosition(static_cast<int64_t>(record.number));
        else if (row.arguments[k] != From::Nothing)
            line->SetStoredArgument(k + 1, Take(row.arguments[k], record));
    }
}

// Adds the From:: prefix so that the entries below can use bare names, and takes the address of
// the Make instance for the line class. The order is kind, class, subject, then the four argument
// columns, with Nothing written out for unused ones.
#define QO_ROW(kind, name, subject, a, b, c, d)                                                              \
    {                                                                                                        \
        kind, &Make<name>, From::subject,                                                                    \
        {                                                                                                    \
            From::a, From::b, From::c, From::d                                                               \
        }                                                                                                    \
    }
// Joins each kind to its line class and to the record parts it shows. For not_wellformed_parser
// the columns store the item, the first member of the pair, the detail and the second member as
// arguments 1 to 4. FileLink(B, D) then shows the first member and links to the document named by
// the second. Kinds do not repeat, so the order of the rows has no effect.
const KindRow Rows[] = {
    QO_ROW(k_nXInclude_invalid_char_in_accept_attribute,
           QoXMLValidatorErrorMsgXInclude_invalid_char_in_accept_attribute, ItemValue, Value, Item, ItemValue,
           Number),
    QO_ROW(k_nXInclude_invalid_parse_attribute_value,
           QoXMLValidatorErrorMsgXInclude_invalid_parse_attribute_value, ItemValue, Value, Item, ItemValue,
           Nothing),
    QO_ROW(k_nXInclude_no_xpointer_for_text, QoXMLValidatorErrorMsgXInclude_no_xpointer_for_text, Item, Value,
           Detail, Item, DetailValue),
    QO_ROW(k_nXInclude_invalid_iri, QoXMLValidatorErrorMsgXInclude_invalid_iri, ItemValue, Value, Item,
           ItemValue, Number),
    QO_ROW(k_nXInclude_invalid_char_in_text, QoXMLValidatorErrorMsgXInclude_invalid_char_in_text, Item, Item,
           Value, Detail, Nothing),
    QO_ROW(k_nXInclude_more_than_one_fallback, QoXMLValidatorErrorMsgXInclude_more_than_one_fallback, Detail,
           Item, Value, Detail, Nothing),
    QO_ROW(k_nXInclude_no_xi_elements_include, QoXMLValidatorErrorMsgXInclude_no_xi_elements_include, Item,
           Value, Item, Nothing, Nothing),
    QO_ROW(k_nXInclude_no_xi_elements_fallback, QoXMLValidatorErrorMsgXInclude_no_xi_elements_fallback, Item,
           Value, Item, Nothing, Nothing),
    QO_ROW(k_nXInclude_resource_error, QoXMLValidatorErrorMsgXInclude_resource_error, Item, Item, Value,
           Detail, Nothing),
    QO_ROW(k_nXInclude_resource_error_xpointer, QoXMLValidatorErrorMsgXInclude_resource_error_xpointer,
           ItemValue, ItemValue, Nothing, Nothing, Nothing),
    QO_ROW(k_nXInclude_inclusion_loop, QoXMLValidatorErrorMsgXInclude_inclusion_loop, Item, Value, Item,
           Nothing, Nothing),
    QO_ROW(k_nXInclude_not_wellformed_parser, QoXMLValidatorErrorMsgXInclude_not_wellformed_parser, Item,
           Item, ValueFirst, Detail, ValueSecond),
    QO_ROW(k_nXInclude_not_wellformed_validator, QoXMLValidatorErrorMsgXInclude_not_wellformed_validator,
           Item, Item, Value, Detail, Nothing),
    QO_ROW(k_nXInclude_illegal_fallback, QoXMLValidatorErrorMsgXInclude_illegal_fallback, Item, Item, Nothing,
           Nothing, Nothing),
    QO_ROW(k_nXInclude_unparsed_entities_name_clash,
           QoXMLValidatorErrorMsgXInclude_unparsed_entities_name_clash, Item, Item, Component, Component2,
           Nothing),
    QO_ROW(k_nXInclude_notations_name_clash, QoXMLValidatorErrorMsgXInclude_notations_name_clash, Item, Item,
           Component, Component2, Nothing),
    QO_ROW(k_nXInclude_warning_resource_error, QoXMLValidatorWarningMsgXInclude_resource_error, Keep, Item,
           Value, Nothing, Nothing),
    QO_ROW(k_nXInclude_warning_resource_error_xpointer,
           QoXMLValidatorErrorMsgXInclude_warning_resource_error_xpointer, ItemValue, ItemValue, Nothing,
           Nothing, Nothing),
    QO_ROW(k_nXInclude_invalid_root_element_include,
           QoXMLValidatorErrorMsgXInclude_invalid_root_element_include, Item, Item, Nothing, Nothing,
           Nothing),
    QO_ROW(k_nXPointer_invalid, QoXMLValidatorErrorMsgXPointer_invalid, ItemValue, Value, Number, Nothing,
           Nothing),
    QO_ROW(k_nXPointer_warning_unknown_scheme, QoXMLValidatorErrorMsgXPointer_warning_unknown_scheme,
           ItemValue, Value, Detail, Nothing, Nothing),
    QO_ROW(k_nXPointer_warning_xmlns_invalid, QoXMLValidatorErrorMsgXPointer_warning_xmlns_invalid, ItemValue,
           Value, Number, Nothing, Nothing),
    QO_ROW(k_nXPointer_warning_element_invalid, QoXMLValidatorErrorMsgXPointer_warning_element_invalid,
           ItemValue, Value, Number, Nothing, Nothing),
    QO_ROW(k_nXPointer_warning_element_not_found, QoXMLValidatorErrorMsgXPointer_warning_element_not_found,
           ItemValue, Value, Nothing, Nothing, Nothing),
};
#undef QO_ROW

} // namespace qoxincludemsg_detail

bool QoXMLValidatorException::AnalyzeXIncludeXPointer(QoXMLValidatorAnalysisContext& context) const
{
    // The begin and end kinds are markers and lie outside their ranges, so both comparisons are
    // strict.
    const bool xinclude = kind > k_nXInclude__begin_ && kind < k_nXInclude__end_;
    const bool xpointer = kind > k_nPointer__begin_ && kind < k_nPointer__end_;
    if (!xinclude && !xpointer)
        return true;
    // A plain search through the table; the row is passed on to its maker, which needs it for the
    // subject and argument columns.
    for (const qxm::KindRow& row : qxm::Rows)
        if (row.kind == kind)
        {
            row.make(context, *this, row);
            return false;
        }
    // A kind within either range but without a row ends up here with context.line untouched, the
    // same result as a kind of another family. A new kind therefore needs a row in the table as
    // well as a line class.
    return true;
}
