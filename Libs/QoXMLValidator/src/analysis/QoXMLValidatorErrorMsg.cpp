/*
 * Defines the validator's message-line classes: a table of rows is expanded through one macro, and
 * three further classes are written out by hand. A table class's constructor fills the base from
 * the analysis context and the record, a setter then puts the remaining arguments into numbered
 * slots, and the rendering operations read those slots back and turn them into text parts and
 * links. The setters therefore have to run before rendering for their values to show. Slots count
 * from 0 in storage but from 1 in GetStoredArgument and in the digit strings that reorder
 * arguments, so each crossing between the two shifts by one.
 */
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"
#include "resources/resource.h"

namespace QoXMLValidatorErrorMsgDetail
{
// Index (0-based) of the stored argument that parameter j of a setter, or argument operation j, goes
// to: the row's own order where it gives one, else the arguments after the constructor's in order.
constexpr size_t StoredIndex(const char* order, size_t j, size_t first)
{
    // Each character of the order is one digit naming a slot from 1, so "31" sends j = 0 to index
    // 2 and j = 1 to index 0, and first plays no part. With an empty order and first = 1, j = 0
    // goes to index 1, which leaves slot 0 to the constructor's argument. A non-empty order must
    // hold a digit for every j asked for, as its length is not checked.
    return order[0] != 0 ? static_cast<size_t>(order[j] - '1') : first + j;
}

// Copies the setter's arguments into their slots. The values come as pointers so that the only
// symbol copies are the assignments into the slots.
void Assign(QoSymbol* stored, const QoSymbol* const* values, size_t count, const char* order, size_t first)
{
    // Slots that the order does not name keep what they held, such as the one the constructor
    // filled.
    for (size_t j = 0; j < count; ++j)
        stored[StoredIndex(order, j, first)] = *values[j];
}

// Reads a slot by its number from 1, answering an empty symbol for a number outside 1 to count, so
// callers may ask for an argument that the message does not have.
const QoSymbol& StoredAt(const QoSymbol* stored, size_t count, size_t k)
{
    // Static because a reference to it is returned and has to outlive the call.
    static const QoSymbol empty;
    // The lower bound is tested before the subtraction; k = 0 would otherwise wrap round to a huge
    // unsigned index.
    return k >= 1 && k <= count ? stored[k - 1] : empty;
}

// What a message adds beyond its numbered arguments. The row macro pastes a row's ExtraKind behind
// the enum's name, so the words used in the table must be exactly these enumerators.
enum class ExtraParts
{
    None,
    ListIn1,
    ConflictingKeys,
};

// The two keys that an identity-constraint conflict dropped, each linked to its key; nothing without a
// first key. The list is not emptied first.
void AppendConflictingKeys(const QoXMLValidatorCommonMessageInfo& info, QoXMLDataLocationList* list,
                           const QoSymbol& firstKey, const QoSymbol& lastKey,
                           QoXMLAppOutputMsgTextParts& parts)
{
    // Only the first key decides; once it is set, both lines are made, and the last key is passed
    // to MakeLink without a test of its own.
    if (!firstKey)
        return;
    // The order here is the order of the lines shown. The keys are held by address, which is good
    // for the length of the call because both are the caller's references.
    const std::pair<unsigned, const QoSymbol*> keys[] = {{IDS_MSG_FIRST_CONFLICTING_KEY, &firstKey},
                                                         {IDS_MSG_LAST_CONFLICTING_KEY, &lastKey}};
    for (const auto& [id, key] : keys)
    {
        // The part is filled in place inside the list. The reference stays valid during the pass
        // because nothing else is added to parts until the next one.
        QoXMLAppOutputMsgTextPart& part = parts.emplace_back();
        InitMsgLineTextPart(part, nullptr, false, true);
        part.text.LoadString(id);
        part.link = info.MakeLink(list, *key);
    }
}

// Serves CollectListParts of every table class, with the kind fixed by the class's row. The kinds
// differ in how they treat parts: two empty it first, while the conflicting keys are added behind
// whatever it already holds.
void CollectExtraParts(ExtraParts extra, const QoXMLValidatorCommonMessageInfo& info, void* context,
                       const QoSymbol* stored, size_t count, QoXMLAppOutputMsgTextParts& parts)
{
    // The location list arrives as an untyped pointer, so the caller must have passed a
    // QoXMLDataLocationList pointer; the cast cannot check it.
    auto* list = static_cast<QoXMLDataLocationList*>(context);
    switch (extra)
    {
    case ExtraParts::None:
        parts.clear();
        break;
    // The first stored argument is itself a list, which is spread into parts. When it is empty the
    // result is an empty parts list, not the old contents.
    case ExtraParts::ListIn1:
        parts.clear();
        if (StoredAt(stored, count, 1))
            info.AppendListArgumentParts(list, StoredAt(stored, count, 1), parts);
        break;
    case ExtraParts::ConflictingKeys:
        AppendConflictingKeys(info, list, StoredAt(stored, count, 1), StoredAt(stored, count, 2), parts);
        break;
    }
}
} // namespace QoXMLValidatorErrorMsgDetail

#define QO_VALIDATOR_MSG_STORE_FIRST_0
// Uses the constructor parameter named first, so it only works inside the row macro's constructor.
// It fills slot 0, and the same First value of 1 makes a setter without an order begin at slot 1.
#define QO_VALIDATOR_MSG_STORE_FIRST_1 stored.values[0] = first;

// The braces belong to the macro, so it stands directly after a function's signature as its body.
// Count must equal the number of addresses passed, since Assign reads that many.
#define QO_VALIDATOR_MSG_SETTER_BODY(Count, Setter, First, ...)                                              \
    {                                                                                                        \
        const QoSymbol* const values[] = {__VA_ARGS__};                                                      \
        QoXMLValidatorErrorMsgDetail::Assign(stored.Data(), values, Count, Setter, First);                   \
    }
// A message whose setter would take nothing gets no SetArguments at all.
#define QO_VALIDATOR_MSG_SETTER_DEF_0(Class, Setter, First)
// The one-argument form also gets SetMessageArgument, which forwards to SetArguments so that both
// follow the same slot order.
#define QO_VALIDATOR_MSG_SETTER_DEF_1(Class, Setter, First)                                                  \
    void Class::SetArguments(const QoSymbol& a1) QO_VALIDATOR_MSG_SETTER_BODY(1, Setter, First, &a1) void    \
    Class::SetMessageArgument(const QoSymbol& a1)                                                            \
    {                                                                                                        \
        SetArguments(a1);                                                                                    \
    }
#define QO_VALIDATOR_MSG_SETTER_DEF_2(Class, Setter, First)                                                  \
    void Class::SetArguments(const QoSymbol& a1, const QoSymbol& a2)                                         \
        QO_VALIDATOR_MSG_SETTER_BODY(2, Setter, First, &a1, &a2)
#define QO_VALIDATOR_MSG_SETTER_DEF_3(Class, Setter, First)                                                  \
    void Class::SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3)                     \
        QO_VALIDATOR_MSG_SETTER_BODY(3, Setter, First, &a1, &a2, &a3)
#define QO_VALIDATOR_MSG_SETTER_DEF_4(Class, Setter, First)                                                  \
    void Class::SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3, const QoSymbol& a4) \
        QO_VALIDATOR_MSG_SETTER_BODY(4, Setter, First, &a1, &a2, &a3, &a4)
#define QO_VALIDATOR_MSG_SETTER_DEF_5(Class, Setter, First)                                                  \
    void Class::SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3, const QoSymbol& a4, \
                             const QoSymbol& a5)                                                             \
        QO_VALIDATOR_MSG_SETTER_BODY(5, Setter, First, &a1, &a2, &a3, &a4, &a5)
#define QO_VALIDATOR_MSG_SETTER_DEF_6(Class, Setter, First)                                                  \
    void Class::SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3, const QoSymbol& a4, \
                             const QoSymbol& a5, const QoSymbol& a6)                                         \
        QO_VALIDATOR_MSG_SETTER_BODY(6, Setter, First, &a1, &a2, &a3, &a4, &a5, &a6)
// The setter forms run from 0 to 6 and then 8. A row's Params has to be one of these, because the
// number is pasted into the macro's name.
#define QO_VALIDATOR_MSG_SETTER_DEF_8(Class, Setter, First)                                                  \
    void Class::SetArguments(const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3, const QoSymbol& a4, \
                             const QoSymbol& a5, const QoSymbol& a6, const QoSymbol& a7, const QoSymbol& a8) \
        QO_VALIDATOR_MSG_SETTER_BODY(8, Setter, First, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8)

// Argument operation N looks up digit N of the map and adds 1, since GetStoredArgument counts from
// 1. With the map "21", operation 1 reads digit '2', gets index 1 and asks for argument 2. The
// start is 0 here, not First, so with an empty map operation 1 shows slot 0, including an argument
// stored by the constructor.
#define QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, N)                                                      \
    QoXMLAppOutputMsgTextPart& Class::GetArgumentPart##N(QoXMLAppOutputMsgTextPart& part,                    \
                                                         QoXMLDataLocationList* list) const                  \
    {                                                                                                        \
        return MakeArgumentPart(                                                                             \
            part, list, GetStoredArgument(QoXMLValidatorErrorMsgDetail::StoredIndex(Map, N - 1, 0) + 1));    \
    }
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_0(Class, Map)
// A macro cannot expand itself, so each count has its own macro that takes the one below and adds
// one operation. A count of 3 thus yields operations 1, 2 and 3, and a map that is not empty needs
// at least as many digits as the count.
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_1(Class, Map)                                                      \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_0(Class, Map) QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, 1)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_2(Class, Map)                                                      \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_1(Class, Map) QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, 2)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_3(Class, Map)                                                      \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_2(Class, Map) QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, 3)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_4(Class, Map)                                                      \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_3(Class, Map) QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, 4)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_5(Class, Map)                                                      \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_4(Class, Map) QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, 5)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_6(Class, Map)                                                      \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_5(Class, Map) QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, 6)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_7(Class, Map)                                                      \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_6(Class, Map) QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, 7)
#define QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_8(Class, Map)                                                      \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_7(Class, Map) QO_VALIDATOR_MSG_ARGUMENT_OP_DEF(Class, Map, 8)

// Joins the class name once so that it can be handed on as a single macro argument. The receiving
// macros do not paste onto Class, which is why it is expanded to the full name before they use it.
#define QO_VALIDATOR_MSG_CLASS(Group, Kind) QoXMLValidatorErrorMsg##Group##_##Kind

// One table row becomes the definitions of one class. Stored is the number of slots and bounds
// every read; for example, First 1 with Params 2 and an empty Setter fills slots 0, 1 and 2, so
// Stored has to be 3 for all to be readable. Node chooses whether Init takes the record's subject
// or its node. ShowSubject turns on both the subject link and the location breadcrumbs; at 0 the
// link is empty and parts is left as it was.
#define QO_VALIDATOR_MSG(Group, Kind, Node, Stored, First, Params, Ops, Map, Setter, ExtraKind, ShowSubject) \
    QoXMLValidatorErrorMsg##Group##_##Kind::QoXMLValidatorErrorMsg##Group##_##Kind(                          \
        const QoXMLValidatorAnalysisContext& holder,                                                         \
        const QoXMLValidatorException& record QO_VALIDATOR_MSG_FIRST_PARAM_##First)                          \
    {                                                                                                        \
        Init(holder, record, Node != 0);                                                                     \
        QO_VALIDATOR_MSG_STORE_FIRST_##First                                                                 \
    }                                                                                                        \
    QO_VALIDATOR_MSG_SETTER_DEF_##Params(QO_VALIDATOR_MSG_CLASS(Group, Kind), Setter, First)                 \
        const QoSymbol& QoXMLValidatorErrorMsg##Group##_##Kind::GetStoredArgument(size_t k) const            \
    {                                                                                                        \
        return QoXMLValidatorErrorMsgDetail::StoredAt(stored.Data(), Stored, k);                             \
    }                                                                                                        \
    QoXMLAppOutputMsgLocationRef QoXMLValidatorErrorMsg##Group##_##Kind::GetSubjectPart(                     \
        [[maybe_unused]] QoXMLDataLocationList* list) const                                                  \
    {                                                                                                        \
        if constexpr (ShowSubject == 0)                                                                      \
            return {};                                                                                       \
        else                                                                                                 \
            return MakeLink(list, this->Subject);                                                            \
    }                                                                                                        \
    void QoXMLValidatorErrorMsg##Group##_##Kind::AppendLocationParts(                                        \
        [[maybe_unused]] QoXMLDataLocationList* list,                                                        \
        [[maybe_unused]] QoXMLAppOutputMsgLocationParts& parts) const                                        \
    {                                                                                                        \
        if constexpr (ShowSubject != 0)                                                                      \
            AppendSubjectPath(list, parts);                                                                  \
    }                                                                                                        \
    void QoXMLValidatorErrorMsg##Group##_##Kind::CollectListParts(void* context,                             \
                                                                  QoXMLAppOutputMsgTextParts& parts) const   \
    {                                                                                                        \
        QoXMLValidatorErrorMsgDetail::CollectExtraParts(QoXMLValidatorErrorMsgDetail::ExtraParts::ExtraKind, \
                                                        *this, context, stored.Data(), Stored, parts);       \
    }                                                                                                        \
    QO_VALIDATOR_MSG_ARGUMENT_OPS_DEF_##Ops(QO_VALIDATOR_MSG_CLASS(Group, Kind), Map)
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsgTable.inc"
#undef QO_VALIDATOR_MSG

// The id is the same at every level, so the level is ignored.
uint32_t QoXMLValidatorErrorMsgOther_RecursionLimitReached::GetMessageId(int /*level*/) const
{
    return IDS_MSG_Other_RecursionLimitReached;
}

// The level is set in the body, after the base constructor has run, so it holds whatever level the
// base chose.
QoXMLValidatorErrorMsgOther_Hint_RecursionLimitReached::
    QoXMLValidatorErrorMsgOther_Hint_RecursionLimitReached(const QoXMLValidatorAnalysisContext& holder,
                                                           const QoXMLValidatorException& record)
    : QoXMLValidatorOwnTextMsg(holder, record)
{
    // A hint line, as every hint has it.
    SetLevel(4);
}

uint32_t QoXMLValidatorErrorMsgOther_Hint_RecursionLimitReached::GetMessageId(int /*level*/) const
{
    return IDS_MSG_Other_Hint_RecursionLimitReached;
}

// The order of the initialisers is the order in which CollectArguments emits the parts: the
// declaration, then the value, then the attribute.
QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value::
    QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value(const QoXMLValidatorAnalysisContext& holder,
                                                                   const QoXMLValidatorException& record,
                                                                   const QoSymbol& declaration,
                                                                   const QoSymbol& value,
                                                                   const QoSymbol& attribute)
    : QoXMLValidatorOwnTextMsg(holder, record), stored{declaration, value, attribute}
{
}

uint32_t QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value::GetMessageId(int /*level*/) const
{
    return IDS_MSG_Schema_e_props_correct_1_attribute_value;
}

// Answers the label to show and the address to open. The label names clause 1, while the fragment
// points to the constraint as a whole.
std::pair<QoString, QoString>
QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value::GetSpecReference(const QoXMLSpecBaseURLs& urls) const
{
    // A string of its own, so that adding the fragment leaves the shared table of base addresses
    // unchanged.
    QoString link = urls.urls[QoXMLSpecBaseURLs::SchemaStructures];
    link.Append(u"#e-props-correct");
    return {QoString(u"e-props-correct.1"), link};
}

// Adds three parts behind whatever parts already holds, one for each argument even when it is
// empty, so the later ones keep their positions.
void QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value::CollectArguments(
    int /*level*/, QoXMLDataLocationList* list, QoXMLAppOutputMsgTextParts& parts) const
{
    // The new part is filled in place, so the reference that MakeArgumentPart returns is not
    // needed.
    for (const QoSymbol& argument : stored)
        MakeArgumentPart(parts.emplace_back(), list, argument);
}

const QoSymbol& QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value::GetStoredArgument(size_t k) const
{
    static const QoSymbol empty;
    // The limit of 3 goes with the three symbols the constructor stores and has to change with
    // them. Numbers count from 1, and 0 or anything above 3 gives the empty symbol.
    return k >= 1 && k <= 3 ? stored[k - 1] : empty;
}
