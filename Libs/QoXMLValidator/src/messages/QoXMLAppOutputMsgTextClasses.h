#pragma once

// One text class per kind of the catalogue, QoXMLAppOutputMsg<Group>_<Kind>: it knows the id of its
// text, the clause it cites and the order of its arguments, and declares one argument operation per
// argument of its text (GetArgumentPart1 ...), which the validator message class of the same kind
// supplies. A text class is only ever the base part of such a message.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.h"

// The argument operations of a text with n arguments.
#define QO_MSG_ARGUMENT_OP(N)                                                                                \
    virtual QoXMLAppOutputMsgTextPart& GetArgumentPart##N(QoXMLAppOutputMsgTextPart& part,                   \
                                                          QoXMLDataLocationList* list) const = 0;
#define QO_MSG_ARGUMENT_OPS_0
#define QO_MSG_ARGUMENT_OPS_1 QO_MSG_ARGUMENT_OPS_0 QO_MSG_ARGUMENT_OP(1)
#define QO_MSG_ARGUMENT_OPS_2 QO_MSG_ARGUMENT_OPS_1 QO_MSG_ARGUMENT_OP(2)
#define QO_MSG_ARGUMENT_OPS_3 QO_MSG_ARGUMENT_OPS_2 QO_MSG_ARGUMENT_OP(3)
#define QO_MSG_ARGUMENT_OPS_4 QO_MSG_ARGUMENT_OPS_3 QO_MSG_ARGUMENT_OP(4)
#define QO_MSG_ARGUMENT_OPS_5 QO_MSG_ARGUMENT_OPS_4 QO_MSG_ARGUMENT_OP(5)
#define QO_MSG_ARGUMENT_OPS_6 QO_MSG_ARGUMENT_OPS_5 QO_MSG_ARGUMENT_OP(6)
#define QO_MSG_ARGUMENT_OPS_7 QO_MSG_ARGUMENT_OPS_6 QO_MSG_ARGUMENT_OP(7)
#define QO_MSG_ARGUMENT_OPS_8 QO_MSG_ARGUMENT_OPS_7 QO_MSG_ARGUMENT_OP(8)

#define QO_MSG_TEXT(Group, Kind, Base, Level, Ops, Order, Field, Anchor, Section, Flags, AltId)              \
    class QoXMLAppOutputMsg##Group##_##Kind : public QoXMLAppOutput##Base##MsgLine                           \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr QoXMLMsgKind MsgKind = QoXMLMsgKind::Group##_##Kind;                                \
        static constexpr size_t ArgumentOperations = Ops;                                                    \
        QoXMLAppOutputMsg##Group##_##Kind();                                                                 \
        uint32_t GetMessageId(int level) const override;                                                     \
        std::pair<QoString, QoString> GetSpecReference(const QoXMLSpecBaseURLs& urls) const override;        \
        bool IsSummaryPart(int level) const override;                                                        \
        bool UsesShortWording(const QoXMLAppOutputMsgLine& parent) const override;                           \
        bool IsDerivationMessage() const override;                                                           \
        void CollectArguments(int level, QoXMLDataLocationList* list,                                        \
                              QoXMLAppOutputMsgTextParts& parts) const override;                             \
        QO_MSG_ARGUMENT_OPS_##Ops                                                                            \
    };
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.inc"
#undef QO_MSG_TEXT
