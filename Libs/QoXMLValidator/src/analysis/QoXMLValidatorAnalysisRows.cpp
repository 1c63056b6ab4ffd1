/*
 * Turns table rows into message lines for validation records. RunRows takes the first row that
 * fits the record, lets it build a line, adjusts the line's subject, computes up to four arguments
 * and may append a cause or hint line. The helpers before it wrap nodes, items and values as
 * symbols and look up DTD declarations, mostly answering with an empty symbol when nothing is
 * found, so that a row can be run on an incomplete record.
 */
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisRows.h"

#include <cassert>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qoanalysis
{
QoSymbol Val(const QoSymbol& symbol)
{
    return MakeValueSymbol(symbol, QoSymbol(), QoSymbol(), QoSymbol());
}

QoSymbol Goto(const QoSymbol& target, const QoSymbol& link)
{
    return MakeGotoDefSymbol(target, link);
}

QoSymbol NodeSymbol(QoXMLData* node)
{
    QoSymbol out;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(out, node);
    return out;
}

QoSymbol Wrap(const QoInfoset_InformationItem& item)
{
    QoSymbol out;
    QoInfoset_WrapperSymbolImpl::Create(out, item);
    return out;
}

// Climbs to the root from wherever the node is and then looks at the root's direct children only.
// Null comes back for a null node and for a tree without a doctype.
QoXMLData* FindDoctypeNode(QoXMLData* node)
{
    if (node == nullptr)
        return nullptr;
    while (node->GetParent() != nullptr)
        node = node->GetParent();
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node != nullptr && pos->node->GetKind() == QoXMLDataKind::Doctype)
            return pos->node;
    return nullptr;
}

QoSymbol GetDefaultDeclKeyword(const QoSymbol& definition)
{
    // The class has to be compared first, because the static_cast below checks nothing. An
    // attribute definition with any other default kind gives an empty symbol, just as a foreign
    // component does.
    if (definition.IsNull() || definition.GetClass() != QoXMLVal_AttlistDeclImpl::GetAttlistDeclClass())
        return QoSymbol();
    switch (static_cast<const QoXMLVal_AttlistDeclImpl*>(definition.GetPointer())->GetDefaultKind())
    {
    case QoXMLVal_AttlistDeclImpl::DefaultRequired:
        return QoSymbol(u"#REQUIRED");
    case QoXMLVal_AttlistDeclImpl::DefaultImplied:
        return QoSymbol(u"#IMPLIED");
    case QoXMLVal_AttlistDeclImpl::DefaultFixed:
        return QoSymbol(u"#FIXED");
    default:
        return QoSymbol();
    }
}

QoSymbol FindDTDElementDecl(QoXMLValidatorImpl* validator, QoXMLData* element)
{
    // The cast also gives null for a null validator and for one of another class, so callers need
    // not test either.
    auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(validator);
    if (dtd == nullptr || element == nullptr || element->GetName() == nullptr)
        return QoSymbol();
    return dtd->GetDeclarationSpaces().SetFindPath(u"/elementdecl", element->GetName(), nullptr);
}

// Goes through the declaration of the parent element and scans its attribute definitions. The
// first one in list order whose name is exactly equal wins.
QoSymbol FindDTDAttributeDecl(QoXMLValidatorImpl* validator, QoXMLData* attribute)
{
    if (attribute == nullptr || attribute->GetName() == nullptr)
        return QoSymbol();
    const QoXMLVal_elementdeclImpl* declaration =
        GetElementDecl(FindDTDElementDecl(validator, attribute->GetParent()));
    if (declaration == nullptr)
        return QoSymbol();
    const std::u16string_view wanted(attribute->GetName());
    for (const QoSymbol& definition : declaration->GetAttributeDeclList())
    {
        QoSymbol name;
        definition.GetName(name);
        // Comparing a string view with a null pointer is undefined, so a definition without a name
        // is skipped.
        if (name.c_str() != nullptr && wanted == name.c_str())
            return definition;
    }
    return QoSymbol();
}

QoSymbol GetDTDAttributeDeclOfNode(QoXMLValidatorImpl* validator, QoXMLData* node)
{
    if (node == nullptr || node->GetKind() != QoXMLDataKind::Attribute)
        return QoSymbol();
    return FindDTDAttributeDecl(validator, node);
}

// An attribute leads to the declaration of the element that holds it. Other node kinds have none.
QoSymbol GetDTDElementDeclOfNode(QoXMLValidatorImpl* validator, QoXMLData* node)
{
    if (node == nullptr)
        return QoSymbol();
    if (node->GetKind() == QoXMLDataKind::Element)
        return FindDTDElementDecl(validator, node);
    if (node->GetKind() == QoXMLDataKind::Attribute)
        return FindDTDElementDecl(validator, node->GetParent());
    return QoSymbol();
}

// The result refers into the record and is valid only as long as the record is. It may be an empty
// symbol when neither field is set.
const QoSymbol& ComponentOf(const QoXMLValidatorException& record)
{
    return !record.firstComponent.IsNull() ? record.firstComponent : record.component;
}

// A null clause counts as an empty one, so an empty literal matches both.
bool ClauseIs(const QoXMLValidatorException& record, const char16_t* literal)
{
    return std::u16string_view(record.clause ? record.clause : u"") == literal;
}

// An item stored in the record takes precedence over its node. Without one, a node that is not an
// attribute is treated as an element, and a record with neither gives back its empty item.
QoInfoset_InformationItem ItemOf(const QoXMLValidatorException& record)
{
    if (!record.item.IsNull() || record.node == nullptr)
        return record.item;
    if (record.node->IsAttribute())
        return QoInfoset_InformationItem::FromAttributeNode(record.node);
    return QoInfoset_InformationItem::FromElementNode(record.node);
}

// The second component is asked before the first, so it wins when both are element declarations.
QoSymbol ElementDeclOf(const QoXMLValidatorException& record)
{
    // The validator's declarations may belong to another run by now: the declaration that the
    // record carries comes first.
    if (GetElementDecl(record.secondComponent) != nullptr)
        return record.secondComponent;
    if (GetElementDecl(record.firstComponent) != nullptr)
        return record.firstComponent;
    return GetDTDElementDeclOfNode(record.validator, record.node);
}

namespace
{
bool qoanalysisRowApplies(const Row& row, const QoXMLValidatorException& record)
{
    if (row.kind != record.kind)
        return false;
    // A null clause in the row accepts every clause, whereas an empty string in the row accepts
    // only records without one.
    if (row.clause != nullptr && std::u16string_view(row.clause) != (record.clause ? record.clause : u""))
        return false;
    switch (row.when)
    {
    case When::Always:
        return true;
    case When::NumberIs:
        return record.number == row.number;
    // This set and the next are disjoint: 30 fits here, 31 fits the next condition, and 34 fits
    // neither.
    case When::NumberIsNameType:
        return record.number == 21 || record.number == 29 || record.number == 30 || record.number == 32;
    case When::NumberIsNamesType:
        return record.number == 31 || record.number == 33;
    case When::ComponentIsGE:
        // The null test has to come before GetClass, as records without a component reach this
        // point too.
        return !ComponentOf(record).IsNull() &&
               ComponentOf(record).GetClass() == QoXMLVal_GEDeclImpl::GetGEDeclClass();
    case When::ComponentIsNotation:
        return !ComponentOf(record).IsNull() &&
               ComponentOf(record).GetClass() == QoXMLVal_NotationDeclImpl::GetNotationDeclClass();
    case When::ComponentEmpty:
        return ComponentOf(record).IsNull();
    case When::ComponentPresent:
        return !ComponentOf(record).IsNull();
    }
    return false;
}

QoSymbol qoanalysisValueText(const QoSymbol& symbol)
{
    QoSymbol text;
    symbol.GetValueText(text);
    return text;
}

// The declarations the recommendation prescribes for the predefined entities.
QoSymbol qoanalysisPredefinedReplacement(const QoXMLValidatorException& record)
{
    // The entries for lt and amp are escaped twice. The outer reference is expanded when the
    // declaration is read and the inner one when the entity is used, so the character is not taken
    // for the start of markup.
    static const struct
    {
        const char16_t* name;
        const char16_t* replacement;
    } kPredefined[] = {
        {u"lt", u"&#38;#60;"}, {u"gt", u"&#62;"},   {u"amp", u"&#38;#38;"},
        {u"apos", u"&#39;"},   {u"quot", u"&#34;"},
    };
    const QoSymbol name = qoanalysisValueText(record.value);
    if (name.c_str() != nullptr)
        for (const auto& entry : kPredefined)
            if (std::u16string_view(name.c_str()) == entry.name)
                return QoSymbol(entry.replacement);
    // Names outside the table fall back to the detail that the record carries.
    return record.detail;
}

// Cuts off the first and the last character without looking at them: a five-character reference to
// foo, with its ampersand and semicolon, gives foo. Below three characters no name is left, and
// the result is empty.
QoSymbol qoanalysisReferenceName(const QoXMLValidatorException& record)
{
    const QoSymbol text = qoanalysisValueText(record.value);
    const std::u16string_view whole =
        text.c_str() ? std::u16string_view(text.c_str()) : std::u16string_view();
    if (whole.size() < 3)
        return QoSymbol();
    return QoSymbol(std::u16string(whole.substr(1, whole.size() - 2)));
}

// The public identifier is preferred, and the system identifier is used only when there is none.
QoSymbol qoanalysisEntityIdentifier(const QoSymbol& component)
{
    const QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(component);
    if (entity == nullptr)
        return QoSymbol();
    return !entity->GetPublicLiteral().IsNull() ? entity->GetPublicLiteral() : entity->GetSystemLiteral();
}

QoSymbol qoanalysisNamespaceOfValue(const QoSymbol& value)
{
    QoXMLData* node = value.GetXMLData();
    if (node == nullptr || node->GetKind() != QoXMLDataKind::Attribute)
        return QoSymbol();
    const char16_t* name = QoInfoset_InformationItem::FromAttributeNode(node).GetNamespaceName();
    // A missing and an empty namespace name are treated alike.
    return name != nullptr && name[0] != 0 ? QoSymbol(name) : QoSymbol();
}

// Holds references, so it must not outlive the RunRows call that fills it. Because info is a
// reference, Arg::Subject sees the subject as the subject step left it, while before is a copy of
// the earlier one.
struct RowState
{
    const QoXMLValidatorException& record;
    QoXMLValidatorCommonMessageInfo& info;
    QoSymbol before;   // the subject before the row's subject step
    QoSymbol openRefA; // the parts of a reference left open in an attribute value
    QoSymbol openRefB;
};

// Reads the state without changing it, and has to run after the subject step, which sets the
// subject and the two parts of an open reference.
QoSymbol qoanalysisArgument(Arg arg, const RowState& s)
{
    const QoXMLValidatorException& r = s.record;
    switch (arg)
    {
    case Arg::None:
        return QoSymbol();
    case Arg::Value:
        return r.value;
    case Arg::Detail:
        return r.detail;
    case Arg::Component:
        return ComponentOf(r);
    case Arg::Subject:
        return s.info.Subject;
    case Arg::SubjectBefore:
        return s.before;
    case Arg::NodeOfRecord:
        return NodeSymbol(r.node);
    case Arg::NodeOfDoctype:
        return NodeSymbol(FindDoctypeNode(r.node));
    case Arg::ValComponent:
        return Val(ComponentOf(r));
    case Arg::PairValueSubject:
        return QoSymbol::MakePair(r.value, s.info.Subject);
    // The number serves as a bit set here. With 3, the detail is wrapped as a value and
    // Subject::ToValueIfBit0 marks the subject as well; with 1, only the subject is marked.
    case Arg::GotoComponentContent:
        return Goto(ComponentOf(r), (r.number & 2) != 0 ? Val(r.detail) : r.detail);
    case Arg::GotoValueSubject:
        return Goto(r.value, s.info.Subject);
    case Arg::GotoComponentSubject:
        return Goto(ComponentOf(r), s.info.Subject);
    case Arg::GotoComponentBefore:
        return Goto(ComponentOf(r), s.before);
    case Arg::GotoComponentNode:
        return Goto(ComponentOf(r), NodeSymbol(r.node));
    // A record without a node still gives a link, built on a null parent.
    case Arg::GotoComponentParent:
        return Goto(ComponentOf(r), NodeSymbol(r.node ? r.node->GetParent() : nullptr));
    case Arg::GotoAttdefNode:
        return Goto(GetDTDAttributeDeclOfNode(r.validator, r.node), NodeSymbol(r.node));
    case Arg::GotoAttdefBefore:
        return Goto(GetDTDAttributeDeclOfNode(r.validator, r.node), s.before);
    case Arg::GotoElemdeclNode:
        return Goto(ElementDeclOf(r), NodeSymbol(r.node));
    case Arg::GotoElemdeclSubject:
        return Goto(ElementDeclOf(r), s.info.Subject);
    case Arg::ReferenceName:
        return qoanalysisReferenceName(r);
    case Arg::PredefinedReplacement:
        return qoanalysisPredefinedReplacement(r);
    // The number is stored unsigned, and the cast restores its sign: a stored 2 to the power of 64
    // minus 1 is passed on as -1.
    case Arg::NumberText:
        return QoXMLValidatorCommonMessageInfo::SignedNumberText(static_cast<int64_t>(r.number));
    case Arg::DefaultKeyword:
        return GetDefaultDeclKeyword(ComponentOf(r));
    case Arg::OpenRefA:
        return s.openRefA;
    case Arg::OpenRefB:
        return s.openRefB;
    case Arg::EntityOrUnknown:
        return ComponentOf(r).IsNull() ? QoSymbol(u"???") : ComponentOf(r);
    case Arg::FileOfEntity:
        return MakeFileURISymbol(r.value, qoanalysisEntityIdentifier(ComponentOf(r)));
    case Arg::Owner:
        return Wrap(QoInfoset_InformationItem::ToAttributeItem(r.item).GetParentElement());
    case Arg::WrapItem:
        return Wrap(r.item);
    case Arg::GotoValueItem:
        return Goto(r.value, Wrap(r.item));
    case Arg::NamespaceOfValue:
        return qoanalysisNamespaceOfValue(r.value);
    }
    return QoSymbol();
}

// The allowed tokens of the record's attribute definition, each a value paired with the definition.
QoSymbol qoanalysisTokenList(const QoSymbol& component)
{
    QoSymbol list;
    if (component.IsNull() || component.GetClass() != QoXMLVal_AttlistDeclImpl::GetAttlistDeclClass())
        return list;
    const auto* definition = static_cast<const QoXMLVal_AttlistDeclImpl*>(component.GetPointer());
    for (const QoSymbol& token : definition->GetEnumerationInOrder())
        list.VectorAppend(QoSymbol::MakePair(Val(token), component), true, true);
    return list;
}
} // namespace

// Returns true when no row fits, so that the next analyser gets its turn, and false once a row has
// claimed the record. The first fitting row wins, so a row with a clause must stand before a row
// of the same kind that accepts any clause.
bool RunRows(const Row* rows, size_t count, QoXMLValidatorAnalysisContext& context,
             const QoXMLValidatorException& record)
{
    const Row* row = nullptr;
    for (size_t i = 0; i < count && row == nullptr; ++i)
        if (qoanalysisRowApplies(rows[i], record))
            row = &rows[i];
    if (row == nullptr)
        return true;
    // Such a row still claims the record. The context keeps its line as it was, and if that is
    // null, CreateMessageLine returns nothing for the record or for those nested in it.
    if (row->extra == Extra::NoLine || row->make == nullptr)
        return false;

    const BuiltLine built = row->make(context, record);
    // The subject is copied here, before the switch can change it, for the arguments that need the
    // earlier one.
    RowState state{record, *built.info, built.info->Subject, QoSymbol(), QoSymbol()};
    switch (row->subject)
    {
    case Subject::Keep:
    // Marking is put off until the arguments are stored, so they are computed from the unmarked
    // subject.
    case Subject::ToValueAfter:
        break;
    case Subject::ToValue:
        built.info->MarkSubjectAsValue();
        break;
    case Subject::ToValueIfBit0:
        if ((record.number & 1) != 0)
            built.info->MarkSubjectAsValue();
        break;
    case Subject::ToItemValue:
        built.info->Subject = MakeItemValueSymbol(record.item, QoSymbol(), QoSymbol(), QoSymbol());
        break;
    // With a node, the first part links the definition to the subject before marking, and the
    // second part is the subject after it, so these steps cannot be swapped. Without a node, the
    // component becomes the subject and the detail is the second part.
    case Subject::OpenRef:
        if (record.node != nullptr)
        {
            const QoSymbol definition = !ComponentOf(record).IsNull()
                                            ? ComponentOf(record)
                                            : GetDTDAttributeDeclOfNode(record.validator, record.node);
            state.openRefA = Goto(definition, built.info->Subject);
            if (record.node->GetKind() == QoXMLDataKind::Attribute)
                built.info->MarkSubjectAsValue();
            state.openRefB = built.info->Subject;
        }
        else
        {
            state.openRefA = ComponentOf(record);
            built.info->Subject = ComponentOf(record);
            state.openRefB = Val(record.detail);
        }
        break;
    }

    // The array bounds what a row may ask for.
    QoSymbol arguments[4];
    size_t used = 0;
    for (Arg arg : row->args)
    {
        // The first None ends the list, so Value, Component, None gives two arguments and anything
        // after None is ignored.
        if (arg == Arg::None)
            break;
        arguments[used++] = qoanalysisArgument(arg, state);
    }
    // A row and its class agree on the number of arguments.
    [[maybe_unused]] const bool stored = built.setArguments(built.line, arguments, used);
    // The call stands outside the assert because a build with NDEBUG drops the asserted
    // expression, and the arguments would then not be stored.
    assert(stored);
    if (row->subject == Subject::ToValueAfter)
        built.info->MarkSubjectAsValue();

    switch (row->extra)
    {
    case Extra::CauseTokens:
        // The tokens come from the record's component. If that is not an attribute definition, the
        // cause line gets an empty list.
        AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_enumerations>(
            context, record, qoanalysisTokenList(ComponentOf(record)));
        break;
    case Extra::HintUniqueness:
        AppendChildLine<QoXMLValidatorErrorMsgHint_XMLNC_UniquenessOfAttributes>(context, record);
        break;
    case Extra::HintEmptyURI:
        AppendChildLine<QoXMLValidatorErrorMsgXMLNC_NoEmptyURI_hint>(context, record);
        break;
    case Extra::None:
    // NoLine has already returned above and is listed to keep the switch complete.
    case Extra::NoLine:
        break;
    }
    return false;
}
} // namespace qoanalysis
