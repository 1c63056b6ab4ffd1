#pragma once

// The lines of the XBRL taxonomy records: a prohibited redefine, an item declaration with complex
// content, and the four faults of a tuple declaration. Each is an error line with its own text and
// no citation; its arguments come straight from the record, and its subject is the record's item
// shown as a value. The line about a prohibited attribute reference carries a reason line that
// lists the namespaces a tuple must not reference.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoXMLValidatorException;
struct QoXMLValidatorAnalysisContext;

// The frame of every XBRL line: up to three stored arguments, each shown as every validator
// argument is.
class QoXMLValidatorErrorMsgXBRL : public QoXMLAppOutputValidationErrorMsgLine,
                                   public QoXMLValidatorCommonMessageInfo
{
public:
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

    // Stored argument k (1 to 3); the empty symbol outside them.
    const QoSymbol& GetStoredArgument(size_t k) const;
    size_t GetArgumentCount() const { return count; }

protected:
    QoXMLValidatorErrorMsgXBRL(const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record,
                               const QoSymbol& first, const QoSymbol& second = QoSymbol(),
                               const QoSymbol& third = QoSymbol(), size_t arguments = 1);

private:
    QoSymbol stored[3];
    size_t count;
};

#define QO_XBRL_MSG(Kind)                                                                                    \
    class QoXMLValidatorErrorMsgXBRL_##Kind : public QoXMLValidatorErrorMsgXBRL                              \
    {                                                                                                        \
    public:                                                                                                  \
        QoXMLValidatorErrorMsgXBRL_##Kind(const QoXMLValidatorAnalysisContext& holder,                       \
                                          const QoXMLValidatorException& record);                            \
        uint32_t GetMessageId(int level) const override;                                                     \
    };
QO_XBRL_MSG(prohibit_redefine)
QO_XBRL_MSG(Item_complex_content)
QO_XBRL_MSG(Tuple_mixed_content)
QO_XBRL_MSG(Tuple_simple_content)
QO_XBRL_MSG(Tuple_no_item_or_tuple)
#undef QO_XBRL_MSG

class QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference : public QoXMLValidatorErrorMsgXBRL
{
public:
    QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference(const QoXMLValidatorAnalysisContext& holder,
                                                                    const QoXMLValidatorException& record);
    uint32_t GetMessageId(int level) const override;

    // The reason below the line: a hint one level down, without subject or arguments, whose list
    // parts are the namespaces that a tuple's attributes must not come from, in a fixed order.
    class TReason : public QoXMLAppOutputValidationErrorMsgLine
    {
    public:
        TReason();
        uint32_t GetMessageId(int level) const override;
        QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;
        void AppendLocationParts(QoXMLDataLocationList* list,
                                 QoXMLAppOutputMsgLocationParts& parts) const override;
        int GetSeverity() const override { return SeverityInfo; }
        void CollectArguments(int level, QoXMLDataLocationList* list,
                              QoXMLAppOutputMsgTextParts& parts) const override;
        void CollectListParts(void* context, QoXMLAppOutputMsgTextParts& parts) const override;
    };
};
