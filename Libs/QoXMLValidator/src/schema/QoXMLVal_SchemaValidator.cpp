// What every schema validator does with the facade's symbol spaces: one grammar per namespace, found or
// made, the documents added to it, and the keep-and-sweep of the entities a run loaded.

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qovalidator_detail
{
QoXMLVal_entityImpl* EntityOfEntry(const QoSymbol& entry);
}

namespace
{
// The key under which a namespace set, or the space itself for the no namespace, holds its grammar.
constexpr const char16_t* kGrammarKey = u"schema";
constexpr const char16_t* kUnresolvedSetName = u"/unresolved";
constexpr const char16_t* kXIncludeNamespace = u"http://www.w3.org/2001/XInclude";

bool IsSet(const QoSymbol& s)
{
    return s.GetPointer() && s.GetClass() == QoSymbolSetImpl::GetClassRecord();
}

// The grammar a set holds under "schema"; the null symbol when none.
QoSymbol GrammarOf(const QoSymbol& set)
{
    const QoSymbol& entry = set.SetFindText(kGrammarKey);
    if (!entry.GetPointer())
        return QoSymbol();
    if (entry.GetClass() == QoSymbolSetPairImpl::GetClassRecord())
        return entry.GetPairSecond();
    return entry.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()) ? entry : QoSymbol();
}
} // namespace

QoSymbol QoXMLVal_SchemaValidator::FindNamespaceSchema(const QoSymbol& ns, QoSymbol& space)
{
    if (!IsSet(space))
        return QoSymbol();
    QoSymbol holder = space;
    if (ns.GetPointer())
    {
        holder = space.SetFindText(ns.c_str());
        if (!IsSet(holder))
        {
            holder = QoSymbol::MakeSet(ns);
            space.SetInsert(holder, false);
        }
    }
    if (QoSymbol found = GrammarOf(holder); found.GetPointer())
        return found;
    QoSymbol made;
    auto* grammar = new QoXMLVal_SchemaImpl(nullptr, this);
    made._SetImpl(grammar);
    grammar->targetNamespace = ns;
    // Changed in place: every holder of the space sees the new grammar.
    holder.SetInsert(QoSymbol::MakePair(QoSymbol(kGrammarKey), made), false);
    return made;
}

void QoXMLVal_SchemaValidator::AddSchemaDocument(const QoSymbol& document, QoSymbol& space, bool replace)
{
    if (!document.GetPointer() || !document.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()))
        return;
    auto* d = static_cast<QoXMLVal_SchemaImpl*>(document.GetPointer());
    const QoSymbol grammar = FindNamespaceSchema(d->GetTargetNamespace(), space);
    if (auto* g = static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer()); g && g != d)
        g->AddDocument(document, replace);
}

void QoXMLVal_SchemaValidator::ForgetDocuments(const QoSymbol& space, const QoSymbol& uris)
{
    const auto* set = IsSet(space) ? static_cast<const QoSymbolSetImpl*>(space.GetPointer()) : nullptr;
    if (!set)
        return;
    for (const QoSymbol& member : *set)
    {
        const QoSymbol& held =
            member.GetClass() == QoSymbolSetPairImpl::GetClassRecord() ? member.GetPairSecond() : member;
        if (held.GetPointer() && held.GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
            static_cast<QoXMLVal_SchemaImpl*>(held.GetPointer())->RemoveDocuments(uris);
        else if (IsSet(held))
            ForgetDocuments(held, uris);
    }
}

QoSymbol QoXMLVal_SchemaValidator::FindSpaceSchema(const QoSymbol& ns, const QoSymbol& space)
{
    if (!IsSet(space))
        return QoSymbol();
    if (!ns.GetPointer())
        return GrammarOf(space);
    const QoSymbol& holder = space.SetFindText(ns.c_str());
    if (IsSet(holder))
        return GrammarOf(holder);
    // The XInclude grammar is built in: it is there before any document asked for it.
    if (std::u16string_view(ns.c_str()) == kXIncludeNamespace)
        if (QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance())
            if (const QoXMLVal_entityImpl* entity =
                    QoXMLVal_entity(pool->FindByNamespace(kXIncludeNamespace).entity).GetImpl())
                return entity->schema;
    return QoSymbol();
}

QoSymbol QoXMLVal_SchemaValidator::FindDocumentSchema(const QoSymbol& ns, const QoSymbol& space,
                                                      QoXMLData* node) const
{
    if (!node)
        return QoSymbol();
    const QoSymbol grammar = FindSpaceSchema(ns, space);
    auto* g = static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer());
    return g ? g->FindDocumentByNode(node) : QoSymbol();
}

void QoXMLVal_SchemaValidator::MarkSpace(QoSymbol& space, int mode, QoSymbol* collected)
{
    if (!IsSet(space))
        return;
    if (mode == 2)
    {
        QoSymbol withdrawn;
        WithdrawUnmarkedEntities(space, withdrawn);
        if (collected)
            for (uint64_t i = 0, n = withdrawn.GetCount(); i < n && withdrawn.GetPointer(); ++i)
                collected->VectorAppend(withdrawn.VectorGetAt(i), true, true);
        return;
    }
    if (mode != 1)
        return;
    // Sets are walked with a work list: nesting costs no stack.
    std::vector<QoSymbol> work{space};
    while (!work.empty())
    {
        const QoSymbol set = work.back();
        work.pop_back();
        for (const QoSymbol& member : *static_cast<const QoSymbolSetImpl*>(set.GetPointer()))
        {
            if (IsSet(member))
            {
                QoSymbol name;
                if (!member.GetName(name).EqualsText(kUnresolvedSetName))
                    work.push_back(member);
                continue;
            }
            const QoSymbol& held =
                member.GetClass() == QoSymbolSetPairImpl::GetClassRecord() ? member.GetPairSecond() : member;
            if (held.GetPointer() && held.GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
            {
                static_cast<QoXMLVal_SchemaImpl*>(held.GetPointer())->MarkDocuments(mode);
                continue;
            }
            if (QoXMLVal_entityImpl* entity = qovalidator_detail::EntityOfEntry(member))
                entity->SetMark(true);
        }
    }
}

QoSymbol QoXMLVal_SchemaValidator::GetAnyType() const
{
    QoXMLValidator* facade = GetOwner();
    QoXMLValidatorSymbolSpaceImpl* root = facade ? facade->GetRootSymbolSpace().GetPointer() : nullptr;
    if (!root)
        return QoSymbol();
    const QoSymbol grammar = FindSpaceSchema(QoSymbol(XMLSchemaNamespace), root->GetSet());
    auto* g = static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer());
    return g ? g->Find(SymbolSpaceTypes, u"anyType") : QoSymbol();
}
