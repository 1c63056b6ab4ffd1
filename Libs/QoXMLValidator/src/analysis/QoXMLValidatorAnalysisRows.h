#pragma once

// What the table-driven analysers share: a row names the kind, clause and condition it applies to,
// the message class it builds, how the line's subject changes and which of the record's parts become
// the arguments; one runner builds the line of the first row that matches.

#include <cstddef>
#include <cstdint>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLValidatorImpl;

namespace qoanalysis
{
// A message object just made and stored in the context, seen as a line and as its common information.
struct BuiltLine
{
    QoXMLAppOutputMsgLine* line = nullptr;
    QoXMLValidatorCommonMessageInfo* info = nullptr;
    // Stores the arguments with the setter of the class's arity.
    bool (*setArguments)(QoXMLAppOutputMsgLine* line, const QoSymbol* arguments, size_t count) = nullptr;
};

using LineMaker = BuiltLine (*)(QoXMLValidatorAnalysisContext& context,
                                const QoXMLValidatorException& record);

template <class M> bool SetArgumentsOf(QoXMLAppOutputMsgLine* line, const QoSymbol* a, size_t count)
{
    M& m = static_cast<M&>(*line);
    switch (count)
    {
    case 0:
        return true;
    case 1:
        if constexpr (requires { m.SetMessageArgument(a[0]); })
        {
            m.SetMessageArgument(a[0]);
            return true;
        }
        break;
    case 2:
        if constexpr (requires { m.SetArguments(a[0], a[1]); })
        {
            m.SetArguments(a[0], a[1]);
            return true;
        }
        break;
    case 3:
        if constexpr (requires { m.SetArguments(a[0], a[1], a[2]); })
        {
            m.SetArguments(a[0], a[1], a[2]);
            return true;
        }
        break;
    case 4:
        if constexpr (requires { m.SetArguments(a[0], a[1], a[2], a[3]); })
        {
            m.SetArguments(a[0], a[1], a[2], a[3]);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// Makes the message object, stores it as the context's line and answers it.
template <class M>
BuiltLine MakeLine(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record)
{
    M* message = new M(context, record);
    context.line = message;
    return BuiltLine{message, message, &SetArgumentsOf<M>};
}

// Appends a cause or hint line below a line; the context keeps the main line.
template <class M, class... Extra>
M* AppendChildLine(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record,
                   Extra&&... extra)
{
    const QoXMLAppOutputMsgLineHandle main = context.line;
    M* child = new M(context, record, static_cast<Extra&&>(extra)...);
    context.line = main;
    main->GetChildLines().push_back(QoXMLAppOutputMsgLineHandle(child));
    return child;
}

// Which of the record's parts becomes an argument.
enum class Arg : uint8_t
{
    None,
    Value,
    Detail,
    Component,
    Subject,
    SubjectBefore,         // the subject as the class filled it, before the row's subject step
    NodeOfRecord,          // node(record)
    NodeOfDoctype,         // node(document type declaration of the record's tree)
    ValComponent,          // val(component)
    PairValueSubject,      // pair(value, subject)
    GotoComponentContent,  // goto(component, detail), detail made a value with number bit 1
    GotoValueSubject,      // goto(value, subject)
    GotoComponentSubject,  // goto(component, subject)
    GotoComponentBefore,   // goto(component, subject before the step)
    GotoComponentNode,     // goto(component, node(record))
    GotoComponentParent,   // goto(component, node(parent))
    GotoAttdefNode,        // goto(attdef(node), node(record))
    GotoAttdefBefore,      // goto(attdef(node), subject before the step)
    GotoElemdeclNode,      // goto(elemdecl(node), node(record))
    GotoElemdeclSubject,   // goto(elemdecl(node), subject)
    ReferenceName,         // the value text without its first and last character
    PredefinedReplacement, // the declaration the recommendation prescribes for a predefined entity
    NumberText,            // number as signed decimal text
    DefaultKeyword,        // keyword of the component's default declaration
    OpenRefB,              // the two parts of a reference left open in an attribute value
    OpenRefA,
    EntityOrUnknown,  // component, or "???" without one
    FileOfEntity,     // file URI of value with the entity's public or system identifier
    Owner,            // the element item carrying the record's attribute item
    WrapItem,         // wrap(item)
    GotoValueItem,    // goto(value, wrap(item))
    NamespaceOfValue, // namespace name of the attribute node that value stands for
};

// When a row applies beyond its kind and clause.
enum class When : uint8_t
{
    Always,
    NumberIs,            // number == rowNumber
    NumberIsNameType,    // 21, 29, 30 or 32
    NumberIsNamesType,   // 31 or 33
    ComponentIsGE,       // exact class test
    ComponentIsNotation, // exact class test
    ComponentEmpty,
    ComponentPresent,
};

enum class Subject : uint8_t
{
    Keep,
    ToValue,       // S:=val before the arguments
    ToValueIfBit0, // S:=val when number bit 0 is set
    ToValueAfter,  // made a value after the arguments
    ToItemValue,   // replaced by a value symbol of the record's item
    OpenRef,       // as AttValue_OpenRef needs
};

enum class Extra : uint8_t
{
    None,
    CauseTokens,    // a cause line listing the allowed tokens
    HintUniqueness, // the hint of the uniqueness of expanded attribute names
    HintEmptyURI,   // the hint of an empty namespace name
    NoLine,         // claimed without a line
};

struct Row
{
    int32_t kind;
    const char16_t* clause; // null: any clause
    LineMaker make;         // null with Extra::NoLine
    Subject subject = Subject::Keep;
    Arg args[4] = {Arg::None, Arg::None, Arg::None, Arg::None};
    When when = When::Always;
    uint64_t number = 0;
    Extra extra = Extra::None;
};

// Builds the line of the first row that matches the record; true when none does.
bool RunRows(const Row* rows, size_t count, QoXMLValidatorAnalysisContext& context,
             const QoXMLValidatorException& record);

// The kinds a table has rows for, so that a record of another kind passes the table without a look at
// each row. Kinds beyond the set's range always count as present.
class RowKinds
{
public:
    RowKinds(const Row* rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (rows[i].kind >= 0 && rows[i].kind < Range)
                words[rows[i].kind / 64] |= uint64_t{1} << (rows[i].kind % 64);
    }
    bool MayHave(int32_t kind) const
    {
        return kind < 0 || kind >= Range || (words[kind / 64] >> (kind % 64) & 1) != 0;
    }

private:
    static constexpr int32_t Range = 512;
    uint64_t words[Range / 64] = {};
};

// RunRows for a table whose kinds are known.
inline bool RunRows(const Row* rows, size_t count, const RowKinds& kinds,
                    QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record)
{
    return !kinds.MayHave(record.kind) || RunRows(rows, count, context, record);
}

// The declaration or component a record is about: the first component of the raise, else the
// component of a record raised about one.
const QoSymbol& ComponentOf(const QoXMLValidatorException& record);
// The element declaration a record is about: the one it carries, else the one the raising
// validator finds for the record's node.
QoSymbol ElementDeclOf(const QoXMLValidatorException& record);

// Whether the record's clause is the literal; a record without a clause has the empty one.
bool ClauseIs(const QoXMLValidatorException& record, const char16_t* literal);
// The record's information item; a record raised about a node only has the node's item.
QoInfoset_InformationItem ItemOf(const QoXMLValidatorException& record);

// Makes the line of class M, stores it in the context and gives it its arguments in order.
template <class M, class... A>
M& Build(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record, const A&... arguments)
{
    M* message = new M(context, record);
    context.line = message;
    if constexpr (sizeof...(A) > 0)
        message->SetArguments(static_cast<const QoSymbol&>(arguments)...);
    return *message;
}

// The argument symbols.
QoSymbol Val(const QoSymbol& symbol);
QoSymbol Goto(const QoSymbol& target, const QoSymbol& link);
QoSymbol NodeSymbol(QoXMLData* node);
QoSymbol Wrap(const QoInfoset_InformationItem& item);

// Look-ups in the DTD of the raising validator.
QoXMLData* FindDoctypeNode(QoXMLData* node);
QoSymbol GetDefaultDeclKeyword(const QoSymbol& definition);
QoSymbol FindDTDElementDecl(QoXMLValidatorImpl* validator, QoXMLData* element);
QoSymbol FindDTDAttributeDecl(QoXMLValidatorImpl* validator, QoXMLData* attribute);
QoSymbol GetDTDAttributeDeclOfNode(QoXMLValidatorImpl* validator, QoXMLData* node);
QoSymbol GetDTDElementDeclOfNode(QoXMLValidatorImpl* validator, QoXMLData* node);
} // namespace qoanalysis

// A row's class, named without the common prefix.
#define QO_MSG(name) (&qoanalysis::MakeLine<QoXMLValidatorErrorMsg##name>)
