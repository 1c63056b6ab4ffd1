/*
 * Generates the member functions of the text classes by expanding one macro for each row of the
 * catalogue. The lookups hand the class's MsgKind to the functions in QoXMLMsgCatalogue, so these
 * classes hold no text or citation themselves. Collecting arguments runs the other way: the
 * catalogue gives the order, and the numbered virtual operations, supplied by the derived message
 * class, fill the parts. A change to the columns of QO_MSG_TEXT has to be made in each definition
 * of that macro, because they all read the same .inc.
 */
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgTextClasses.h"

// The calls of the argument operations by number, for a text with n of them.
#define QO_MSG_CALL_ARGUMENT_OP(N)                                                                           \
    case N:                                                                                                  \
        GetArgumentPart##N(part, list);                                                                      \
        break;
#define QO_MSG_CALL_ARGUMENT_OPS_0
// Each list is the one before it plus one case, so a row with Ops 3 gets the cases 1, 2 and 3. The
// lists have to stop at Ops because the class declares only that many GetArgumentPart operations;
// a fixed switch with eight cases would not compile for a text with fewer.
#define QO_MSG_CALL_ARGUMENT_OPS_1 QO_MSG_CALL_ARGUMENT_OPS_0 QO_MSG_CALL_ARGUMENT_OP(1)
#define QO_MSG_CALL_ARGUMENT_OPS_2 QO_MSG_CALL_ARGUMENT_OPS_1 QO_MSG_CALL_ARGUMENT_OP(2)
#define QO_MSG_CALL_ARGUMENT_OPS_3 QO_MSG_CALL_ARGUMENT_OPS_2 QO_MSG_CALL_ARGUMENT_OP(3)
#define QO_MSG_CALL_ARGUMENT_OPS_4 QO_MSG_CALL_ARGUMENT_OPS_3 QO_MSG_CALL_ARGUMENT_OP(4)
#define QO_MSG_CALL_ARGUMENT_OPS_5 QO_MSG_CALL_ARGUMENT_OPS_4 QO_MSG_CALL_ARGUMENT_OP(5)
#define QO_MSG_CALL_ARGUMENT_OPS_6 QO_MSG_CALL_ARGUMENT_OPS_5 QO_MSG_CALL_ARGUMENT_OP(6)
#define QO_MSG_CALL_ARGUMENT_OPS_7 QO_MSG_CALL_ARGUMENT_OPS_6 QO_MSG_CALL_ARGUMENT_OP(7)
// Eight is the upper limit, in step with the order array of eight entries. A row with a larger Ops
// names a list that does not exist and stops the build, which also keeps ArgumentOrder from
// writing past the array when it counts up to ops.
#define QO_MSG_CALL_ARGUMENT_OPS_8 QO_MSG_CALL_ARGUMENT_OPS_7 QO_MSG_CALL_ARGUMENT_OP(8)

// QoXMLMsgAlternativeWording is chosen by overload from the class's base: schema lines read their
// flag, other lines give false. CollectArguments appends one part per placeholder, in placeholder
// order; with order "21" the first part is filled by GetArgumentPart2 and the second by
// GetArgumentPart1. The part is added before the switch, so a digit above Ops still leaves an
// unfilled part and later arguments keep their places. The reference to the part is used only
// until the next emplace_back, which may move the elements. A row with Ops 0 appends nothing.
#define QO_MSG_TEXT(Group, Kind, Base, Level, Ops, Order, Field, Anchor, Section, Flags, AltId)              \
    QoXMLAppOutputMsg##Group##_##Kind::QoXMLAppOutputMsg##Group##_##Kind()                                   \
    {                                                                                                        \
        SetLevel(Level);                                                                                     \
    }                                                                                                        \
    uint32_t QoXMLAppOutputMsg##Group##_##Kind::GetMessageId(int level) const                                \
    {                                                                                                        \
        return QoXMLMsgCatalogue::MessageId(MsgKind, level, QoXMLMsgAlternativeWording(*this));              \
    }                                                                                                        \
    std::pair<QoString, QoString> QoXMLAppOutputMsg##Group##_##Kind::GetSpecReference(                       \
        const QoXMLSpecBaseURLs& urls) const                                                                 \
    {                                                                                                        \
        return QoXMLMsgCatalogue::SpecReference(MsgKind, urls);                                              \
    }                                                                                                        \
    bool QoXMLAppOutputMsg##Group##_##Kind::IsSummaryPart(int /*level*/) const                               \
    {                                                                                                        \
        return QoXMLMsgCatalogue::IsSummaryPart(MsgKind);                                                    \
    }                                                                                                        \
    bool QoXMLAppOutputMsg##Group##_##Kind::UsesShortWording(const QoXMLAppOutputMsgLine& parent) const      \
    {                                                                                                        \
        return QoXMLMsgCatalogue::UsesShortWording(MsgKind, parent);                                         \
    }                                                                                                        \
    bool QoXMLAppOutputMsg##Group##_##Kind::IsDerivationMessage() const                                      \
    {                                                                                                        \
        return QoXMLMsgCatalogue::IsDerivationMessage(MsgKind);                                              \
    }                                                                                                        \
    void QoXMLAppOutputMsg##Group##_##Kind::CollectArguments(                                                \
        [[maybe_unused]] int level, [[maybe_unused]] QoXMLDataLocationList* list,                            \
        [[maybe_unused]] QoXMLAppOutputMsgTextParts& parts) const                                            \
    {                                                                                                        \
        if constexpr (Ops > 0)                                                                               \
        {                                                                                                    \
            uint8_t order[8];                                                                                \
            const size_t count = QoXMLMsgCatalogue::ArgumentOrder(MsgKind, level, order);                    \
            for (size_t i = 0; i < count; ++i)                                                               \
            {                                                                                                \
                [[maybe_unused]] QoXMLAppOutputMsgTextPart& part = parts.emplace_back();                     \
                switch (order[i])                                                                            \
                {                                                                                            \
                    QO_MSG_CALL_ARGUMENT_OPS_##Ops default : break;                                          \
                }                                                                                            \
            }                                                                                                \
        }                                                                                                    \
    }
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.inc"
#undef QO_MSG_TEXT
