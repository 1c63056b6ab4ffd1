#pragma once

// The validator message classes, QoXMLValidatorErrorMsg<Group>_<Kind>: each derives from the text
// class of its kind and from the common information of the record it explains, and keeps the values
// of its arguments (stored arguments 1 to n, QoSymbol handles it holds a reference to). The rows of
// QoXMLValidatorErrorMsgTable.inc give each class its columns:
//   Node     1: the common information takes the record's subject; 0: the line has no subject
//   Stored   how many arguments it keeps; First 1: the constructor receives stored argument 1
//   Params   parameters of SetArguments; Ops the argument operations of its text
//   Map      for argument operation i the stored argument it shows ("" = i)
//   Setter   for parameter j the stored argument it goes to ("" = the ones after First, in order)
//   Extra    the parts shown with the line: None, ListIn1 (the members of stored argument 1),
//            ConflictingKeys (first and last of two keys)
//   Subject  0: the line shows neither subject nor location though its record has a node

#include <cstddef>
#include <cstdint>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgTextClasses.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLValidatorException;
struct QoXMLValidatorAnalysisContext;

template <size_t N> struct QoXMLValidatorStoredArguments
{
    QoSymbol* Data() { return values; }
    const QoSymbol* Data() const { return values; }
    QoSymbol values[N];
};

template <> struct QoXMLValidatorStoredArguments<0>
{
    QoSymbol* Data() { return nullptr; }
    const QoSymbol* Data() const { return nullptr; }
};

#define QO_VALIDATOR_MSG_FIRST_PARAM_0
#define QO_VALIDATOR_MSG_FIRST_PARAM_1 , const QoSymbol& first

#define QO_VALIDATOR_MSG_SETTER_0
#define QO_VALIDATOR_MSG_SETTER_1                                                                            \
    void SetArguments(const QoSymbol& a1);                                                                   \
    void SetMessageArgument(const QoSymbol& a1);
#define QO_VALIDATOR_MSG_SETTER_2 void SetArguments(const QoSymbol& a1, const QoSymbol& a2);
#define QO_VALIDATOR_MSG_SETTER_3                                                                            \
    void SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3);
#define QO_VALIDATOR_MSG_SETTER_4                                                                            \
    void SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3, const QoSymbol& a4);
#define QO_VALIDATOR_MSG_SETTER_5                                                                            \
    void SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3, const QoSymbol& a4,        \
                      const QoSymbol& a5);
#define QO_VALIDATOR_MSG_SETTER_6                                                                            \
    void SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3, const QoSymbol& a4,        \
                      const QoSymbol& a5, const QoSymbol& a6);
#define QO_VALIDATOR_MSG_SETTER_8                                                                            \
    void SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3, const QoSymbol& a4,        \
                      const QoSymbol& a5, const QoSymbol& a6, const QoSymbol& a7, const QoSymbol& a8);

#define QO_VALIDATOR_MSG_ARGUMENT_OP(N)                                                                      \
    QoXMLAppOutputMsgTextPart& GetArgumentPart##N(QoXMLAppOutputMsgTextPart& part,                           \
                                                  QoXMLDataLocationList* list) const override;
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_0
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_1 QO_VALIDATOR_MSG_ARGUMENT_OPS_0 QO_VALIDATOR_MSG_ARGUMENT_OP(1)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_2 QO_VALIDATOR_MSG_ARGUMENT_OPS_1 QO_VALIDATOR_MSG_ARGUMENT_OP(2)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_3 QO_VALIDATOR_MSG_ARGUMENT_OPS_2 QO_VALIDATOR_MSG_ARGUMENT_OP(3)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_4 QO_VALIDATOR_MSG_ARGUMENT_OPS_3 QO_VALIDATOR_MSG_ARGUMENT_OP(4)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_5 QO_VALIDATOR_MSG_ARGUMENT_OPS_4 QO_VALIDATOR_MSG_ARGUMENT_OP(5)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_6 QO_VALIDATOR_MSG_ARGUMENT_OPS_5 QO_VALIDATOR_MSG_ARGUMENT_OP(6)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_7 QO_VALIDATOR_MSG_ARGUMENT_OPS_6 QO_VALIDATOR_MSG_ARGUMENT_OP(7)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_8 QO_VALIDATOR_MSG_ARGUMENT_OPS_7 QO_VALIDATOR_MSG_ARGUMENT_OP(8)

#define QO_VALIDATOR_MSG(Group, Kind, Node, Stored, First, Params, Ops, Map, Setter, ExtraKind, ShowSubject) \
    class QoXMLValidatorErrorMsg##Group##_##Kind : public QoXMLAppOutputMsg##Group##_##Kind,                 \
                                                   public QoXMLValidatorCommonMessageInfo                    \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr size_t StoredArguments = Stored;                                                    \
        static constexpr size_t SetterParameters = Params;                                                   \
        QoXMLValidatorErrorMsg##Group##_##Kind(const QoXMLValidatorAnalysisContext& holder,                  \
                                               const QoXMLValidatorException& record                         \
                                                   QO_VALIDATOR_MSG_FIRST_PARAM_##First);                    \
        QO_VALIDATOR_MSG_SETTER_##Params /* The stored argument k (1-based) as the line keeps it. */         \
            const QoSymbol&                                                                                  \
            GetStoredArgument(size_t k) const;                                                               \
        QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;             \
        void AppendLocationParts(QoXMLDataLocationList* list,                                                \
                                 QoXMLAppOutputMsgLocationParts& parts) const override;                      \
        void CollectListParts(void* context, QoXMLAppOutputMsgTextParts& parts) const override;              \
        QO_VALIDATOR_MSG_ARGUMENT_OPS_##Ops private : QoXMLValidatorStoredArguments<Stored> stored;          \
    };
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsgTable.inc"
#undef QO_VALIDATOR_MSG

// The frame of a line without a text class: its kind of line, the common information of its record
// (whose subject it shows and locates) and no argument.
template <class LineBase>
class QoXMLValidatorOwnTextMsg : public LineBase, public QoXMLValidatorCommonMessageInfo
{
public:
    QoXMLValidatorOwnTextMsg(const QoXMLValidatorAnalysisContext& holder,
                             const QoXMLValidatorException& record)
    {
        Init(holder, record, true);
    }
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override
    {
        return MakeLink(list, Subject);
    }
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override
    {
        AppendSubjectPath(list, parts);
    }
    void CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                          QoXMLAppOutputMsgTextParts& /*parts*/) const override
    {
    }
};

// The line for a record of the recursion limit, and the hint below it. Their texts are the
// validator's own and cite nothing.
class QoXMLValidatorErrorMsgOther_RecursionLimitReached
    : public QoXMLValidatorOwnTextMsg<QoXMLAppOutputValidationErrorMsgLine>
{
public:
    using QoXMLValidatorOwnTextMsg::QoXMLValidatorOwnTextMsg;
    uint32_t GetMessageId(int level) const override;
};

class QoXMLValidatorErrorMsgOther_Hint_RecursionLimitReached
    : public QoXMLValidatorOwnTextMsg<QoXMLAppOutputInfoMsgLine>
{
public:
    QoXMLValidatorErrorMsgOther_Hint_RecursionLimitReached(const QoXMLValidatorAnalysisContext& holder,
                                                           const QoXMLValidatorException& record);
    uint32_t GetMessageId(int level) const override;
};

// The line for a bad token in the "block" or "final" attribute of an element declaration: the
// declaration, the attribute's value and the attribute. The catalogue has no text class for it, so
// the line carries its text, citation and arguments itself.
class QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value
    : public QoXMLValidatorOwnTextMsg<QoXMLAppOutputValidationErrorMsgLine>
{
public:
    static constexpr size_t StoredArguments = 3;
    QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value(const QoXMLValidatorAnalysisContext& holder,
                                                                   const QoXMLValidatorException& record,
                                                                   const QoSymbol& declaration,
                                                                   const QoSymbol& value,
                                                                   const QoSymbol& attribute);
    uint32_t GetMessageId(int level) const override;
    std::pair<QoString, QoString> GetSpecReference(const QoXMLSpecBaseURLs& urls) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
    // Stored argument k (1 to 3); the empty symbol outside them.
    const QoSymbol& GetStoredArgument(size_t k) const;

private:
    QoSymbol stored[3];
};
