#pragma once

// The lines of XInclude and XPointer records. An XInclude line carries its own text id, citation and
// argument order; an XPointer line takes them from the XPointer text class of its kind. Each keeps up
// to four stored arguments, A to D, and a character position that some of them show marked.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgTextClasses.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLValidatorException;
struct QoXMLValidatorAnalysisContext;

// How one placeholder of an XInclude text is filled.
struct QoXIncludeMsgPlaceholder
{
    enum Form : uint8_t
    {
        None,
        Standard,        // the stored argument as every validator argument shows
        ValueAtPosition, // the same, with the stored position marked
        FileLink,        // the text of the stored argument, linked to the whole document that another names
    };
    Form form = None;
    uint8_t argument = 0; // 1 = A ... 4 = D
    uint8_t document = 0; // FileLink: the argument naming the document
};

// What distinguishes one XInclude line from another.
struct QoXIncludeMsgRow
{
    uint32_t id;
    const char16_t* section;
    const char16_t* anchor;
    QoXIncludeMsgPlaceholder placeholders[4];
};

// The frame of every XInclude line; LineBase gives its severity.
template <class LineBase>
class QoXMLValidatorXIncludeMsgLine : public LineBase, public QoXMLValidatorCommonMessageInfo
{
public:
    QoXMLValidatorXIncludeMsgLine(const QoXMLValidatorAnalysisContext& holder,
                                  const QoXMLValidatorException& record, const QoXIncludeMsgRow& row);

    uint32_t GetMessageId(int level) const override;
    std::pair<QoString, QoString> GetSpecReference(const QoXMLSpecBaseURLs& urls) const override;
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

    // Stored argument k (1 = A ... 4 = D); the empty symbol outside 1 to 4.
    const QoSymbol& GetStoredArgument(size_t k) const;
    void SetStoredArgument(size_t k, const QoSymbol& value);
    int64_t GetPosition() const { return position; }
    void SetPosition(int64_t value) { position = value; }

private:
    QoXMLAppOutputMsgTextPart& MakePlaceholderPart(QoXMLAppOutputMsgTextPart& part,
                                                   QoXMLDataLocationList* list,
                                                   const QoXIncludeMsgPlaceholder& placeholder) const;

    const QoXIncludeMsgRow& row;
    QoSymbol stored[4];
    int64_t position = -1;
};

using QoXMLValidatorXIncludeErrorMsgLine =
    QoXMLValidatorXIncludeMsgLine<QoXMLAppOutputValidationErrorMsgLine>;
using QoXMLValidatorXIncludeWarningMsgLine = QoXMLValidatorXIncludeMsgLine<QoXMLAppOutputWarningMsgLine>;

#define QO_XINCLUDE_MSG(Name, Base)                                                                          \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        Name(const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record);            \
        static const QoXIncludeMsgRow Row;                                                                   \
    };
#define QO_XINCLUDE_ERROR_MSG(Kind)                                                                          \
    QO_XINCLUDE_MSG(QoXMLValidatorErrorMsgXInclude_##Kind, QoXMLValidatorXIncludeErrorMsgLine)
QO_XINCLUDE_ERROR_MSG(invalid_char_in_accept_attribute)
QO_XINCLUDE_ERROR_MSG(invalid_parse_attribute_value)
QO_XINCLUDE_ERROR_MSG(no_xpointer_for_text)
QO_XINCLUDE_ERROR_MSG(invalid_iri)
QO_XINCLUDE_ERROR_MSG(invalid_char_in_text)
QO_XINCLUDE_ERROR_MSG(more_than_one_fallback)
QO_XINCLUDE_ERROR_MSG(no_xi_elements_include)
QO_XINCLUDE_ERROR_MSG(no_xi_elements_fallback)
QO_XINCLUDE_ERROR_MSG(resource_error)
QO_XINCLUDE_ERROR_MSG(resource_error_xpointer)
QO_XINCLUDE_ERROR_MSG(inclusion_loop)
QO_XINCLUDE_ERROR_MSG(not_wellformed_parser)
QO_XINCLUDE_ERROR_MSG(not_wellformed_validator)
QO_XINCLUDE_ERROR_MSG(illegal_fallback)
QO_XINCLUDE_ERROR_MSG(unparsed_entities_name_clash)
QO_XINCLUDE_ERROR_MSG(notations_name_clash)
QO_XINCLUDE_ERROR_MSG(invalid_root_element_include)
#undef QO_XINCLUDE_ERROR_MSG
// Warnings, the second one despite its name.
QO_XINCLUDE_MSG(QoXMLValidatorWarningMsgXInclude_resource_error, QoXMLValidatorXIncludeWarningMsgLine)
QO_XINCLUDE_MSG(QoXMLValidatorErrorMsgXInclude_warning_resource_error_xpointer,
                QoXMLValidatorXIncludeWarningMsgLine)
#undef QO_XINCLUDE_MSG

// The frame of every XPointer line: the pointer (A) shown as plain text, marked at the position where
// the kind has one; unknown_scheme also shows the scheme (B).
template <class TextClass>
class QoXMLValidatorXPointerMsgLine : public TextClass, public QoXMLValidatorCommonMessageInfo
{
public:
    enum class Mark : uint8_t
    {
        AtPosition,
        NoPosition,
        Unquoted,
    };
    QoXMLValidatorXPointerMsgLine(const QoXMLValidatorAnalysisContext& holder,
                                  const QoXMLValidatorException& record, Mark mark);

    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override;
    QoXMLAppOutputMsgTextPart& GetArgumentPart1(QoXMLAppOutputMsgTextPart& part,
                                                QoXMLDataLocationList* list) const override;

    const QoSymbol& GetStoredArgument(size_t k) const;
    void SetStoredArgument(size_t k, const QoSymbol& value);
    int64_t GetPosition() const { return position; }
    void SetPosition(int64_t value) { position = value; }

protected:
    QoXMLAppOutputMsgTextPart& MakeTextPart(QoXMLAppOutputMsgTextPart& part, const QoSymbol& text,
                                            Mark how) const;

private:
    Mark mark;
    QoSymbol stored[2];
    int64_t position = -1;
};

class QoXMLValidatorErrorMsgXPointer_invalid
    : public QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_invalid>
{
public:
    QoXMLValidatorErrorMsgXPointer_invalid(const QoXMLValidatorAnalysisContext& holder,
                                           const QoXMLValidatorException& record);
};

class QoXMLValidatorErrorMsgXPointer_warning_unknown_scheme
    : public QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_warning_unknown_scheme>
{
public:
    QoXMLValidatorErrorMsgXPointer_warning_unknown_scheme(const QoXMLValidatorAnalysisContext& holder,
                                                          const QoXMLValidatorException& record);
    QoXMLAppOutputMsgTextPart& GetArgumentPart2(QoXMLAppOutputMsgTextPart& part,
                                                QoXMLDataLocationList* list) const override;
};

class QoXMLValidatorErrorMsgXPointer_warning_xmlns_invalid
    : public QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_warning_xmlns_invalid>
{
public:
    QoXMLValidatorErrorMsgXPointer_warning_xmlns_invalid(const QoXMLValidatorAnalysisContext& holder,
                                                         const QoXMLValidatorException& record);
};

class QoXMLValidatorErrorMsgXPointer_warning_element_invalid
    : public QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_warning_element_invalid>
{
public:
    QoXMLValidatorErrorMsgXPointer_warning_element_invalid(const QoXMLValidatorAnalysisContext& holder,
                                                           const QoXMLValidatorException& record);
};

class QoXMLValidatorErrorMsgXPointer_warning_element_not_found
    : public QoXMLValidatorXPointerMsgLine<QoXMLAppOutputMsgXPointer_warning_element_not_found>
{
public:
    QoXMLValidatorErrorMsgXPointer_warning_element_not_found(const QoXMLValidatorAnalysisContext& holder,
                                                             const QoXMLValidatorException& record);
};
