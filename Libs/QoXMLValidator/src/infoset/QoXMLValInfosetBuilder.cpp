#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetBuilder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLTokenList.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetXMLData.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/qocore/QoSymbolIterator.h"
#include "Libs/qocore/QoTextStops.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLNamespace_QName.h"

const char16_t* const QoXMLValInfosetBuilder::XIncludeNamespace = u"http://www.w3.org/2001/XInclude";

namespace qoinfosetbuilder_detail
{
std::u16string_view TextOf(const char16_t* text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// A text read once: its length and whether it holds a reference or a carriage return.
struct ScannedText
{
    std::u16string_view text;
    bool reference = false;
    bool carriageReturn = false;
};

ScannedText ScanText(const char16_t* text)
{
    ScannedText out;
    if (text == nullptr)
        return out;
    const char16_t* p = text;
    for (;; ++p)
    {
        p = QoTextStops::Find(p, u'&', u'\r');
        if (*p == 0)
            break;
        if (*p == u'&')
            out.reference = true;
        else
            out.carriageReturn = true;
    }
    out.text = std::u16string_view(text, static_cast<size_t>(p - text));
    return out;
}

// Whether a local name is one of the two names of XInclude's elements, compared up to the first
// difference rather than measured first.
bool IsIncludeOrFallback(const char16_t* local)
{
    if (local == nullptr)
        return false;
    const char16_t* name = local[0] == u'i' ? u"include" : local[0] == u'f' ? u"fallback" : nullptr;
    if (name == nullptr)
        return false;
    for (; *name != 0; ++name, ++local)
        if (*local != *name)
            return false;
    return *local == 0;
}

// A replacement text that is one character reference and nothing else (as the predefined entities').
bool IsSingleCharRef(std::u16string_view text)
{
    return text.size() >= 4 && text[0] == u'&' && text[1] == u'#' && text.back() == u';' &&
           text.find(u';') == text.size() - 1;
}
} // namespace qoinfosetbuilder_detail

namespace qib = qoinfosetbuilder_detail;

QoXMLValInfosetBuilder::QoXMLValInfosetBuilder(QoXMLVal_XMLValidator_1_0* validator, bool rethrow,
                                               QoXMLDataInitializer* factory)
    : validator(validator), factory(factory != nullptr ? factory : &QoXMLDataInitializer::Instance()),
      rethrow(rethrow)
{
}

QoXMLValInfosetBuilder::~QoXMLValInfosetBuilder()
{
    idTable.clear();
}

QoXMLValidator* QoXMLValInfosetBuilder::GetNestedValidator(QoDependencies* dependencies)
{
    if (!nestedValidator)
        nestedValidator = std::make_unique<QoXMLValidator>(dependencies, NestedValidatorMode);
    return nestedValidator.get();
}

void QoXMLValInfosetBuilder::SetDTDContext(const QoSymbol& doctypeComponent, const QoSymbol& attlists)
{
    doctype = doctypeComponent;
    attlistsWithoutElement = attlists;
}

QoInfoset_InformationItem QoXMLValInfosetBuilder::Build(QoXMLData* document)
{
    QoInfoset_InformationItem item = QoInfoset_InformationItem::FromDocumentNode(document);
    if (item.IsNull())
        return item;
    idTable.clear();
    QoXMLDataStore* store = document->GetStore();
    if (store != nullptr)
        store->ClearIncludeElements();
    if (store != nullptr && store->GetSourceURL() == nullptr)
    {
        const QoSymbol& location = validator->GetInfoset().GetBaseLocation();
        if (!location.IsNull())
            store->SetSourceURL(location.c_str());
    }
    // The nodes the build makes for an element's own text and for what a text's references expand
    // to are the view's members, in no child list: they change nothing of the tree the scanner
    // built. A document that held the store's mark keeps it when every edit during the build was
    // one of those; any other edit (a default attribute, an entity's content copied into the view,
    // a caller's, another thread's) leaves the mark gone.
    const bool marked = store != nullptr && store->IsScannerChecked(document);
    const uint64_t editsBefore = QoXMLData::GetEditCount();
    ownEdits = 0;
    doctype = validator->GetDeclarationSpaces();
    attlistsWithoutElement = doctype.IsNull() ? QoSymbol() : doctype.SetFindText(u"/AttlistDeclNoElement");
    building = true;
    std::fill(std::begin(checkedNames), std::end(checkedNames), nullptr);
    QoXMLVal_XMLValidator_1_0::StateSaver saver(*validator);
    validator->SetMode(QoXMLVal_XMLValidator_1_0::ModeContent);
    validator->ResetExpansionBudget();
    try
    {
        for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
            if (pos->node->GetKind() != QoXMLDataKind::Doctype)
                BuildNode(pos->node, item, false);
    }
    catch (const QoXMLValidatorException& caught)
    {
        building = false;
        // A record keeps the node it was raised at (the reference of an entity that could not be
        // expanded, say): only one without a place takes the node being built.
        RethrowForNode(caught, validator, GetUnknownNodeMarker());
    }
    item.SetIDTable(idTable);
    currentElementName = QoSymbol();
    if (marked && !store->IsScannerChecked(document) && QoXMLData::GetEditCount() - editsBefore == ownEdits)
        store->MarkScannerChecked(document);
    if (store != nullptr)
        store->SetInfosetBuilt(true);
    building = false;
    return item;
}

void QoXMLValInfosetBuilder::BuildNode(QoXMLData* node, const QoInfoset_InformationItem& parent,
                                       bool insideInclude)
{
    if (node == nullptr)
    {
        validator->SetCurrentNode(node);
        return;
    }
    const int32_t kind = node->GetKind();
    validator->SetCurrentNode(node, kind);
    QoXMLValidatorImpl::DepthGuard depth(*validator);
    switch (kind)
    {
    case QoXMLDataKind::XMLDocument:
    case QoXMLDataKind::XMLEntity:
    case QoXMLDataKind::XMLFragment:
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            if (pos->node->GetKind() != QoXMLDataKind::Doctype)
                BuildNode(pos->node, parent, insideInclude);
        break;
    case QoXMLDataKind::Element:
        BuildElement(node, parent, insideInclude);
        break;
    case QoXMLDataKind::Attribute:
        BuildAttribute(static_cast<QoXMLDataAttr*>(node), parent);
        break;
    case QoXMLDataKind::Text:
        BuildText(node, parent, insideInclude);
        break;
    case QoXMLDataKind::CData:
        BuildCDATA(node, parent);
        break;
    case QoXMLDataKind::Comment:
        BuildComment(node, parent);
        break;
    case QoXMLDataKind::PI:
        BuildPI(node, parent);
        break;
    default:
        break;
    }
}

QoSymbol QoXMLValInfosetBuilder::CurrentDeclarations() const
{
    if (attlistsWithoutElement.IsNull() || currentElementName.IsNull())
        return QoSymbol();
    return attlistsWithoutElement.SetFindText(currentElementName.c_str());
}

void QoXMLValInfosetBuilder::BuildElement(QoXMLData* node, const QoInfoset_InformationItem& parent,
                                          bool insideInclude)
{
    // The store's callback object answers for its target: the build's own validator, unless a
    // caller has set another, is read directly.
    const QoXMLValInfoset_validator& infoset = validator->GetInfoset();
    QoXMLData* owner = infoset.GetTarget() == validator
                           ? validator->QoXMLVal_XMLValidator_1_0::GetCurrentNode()
                           : infoset.GetCurrentNode();
    QoInfoset_InformationItem item = QoInfoset_InformationItem::MakeElementItemOwnedBy(node, owner);
    if ((validator->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagNamespaces) != 0)
        CheckQNameOnce(item);
    // An element of an entity's content is copied into the view; the copy is what gets built. A
    // child of the parent's own node is where the view has it already (AppendChildItem would
    // answer it as it is).
    QoXMLData* element = node;
    if (node->GetParent() == nullptr || node->GetParent() != parent.GetNode())
        element = parent.AppendChildItem(item) != nullptr ? item.GetNode() : node;
    // Only attribute-list declarations are looked up by the name.
    if (!attlistsWithoutElement.IsNull())
        currentElementName = QoSymbol(element->GetName());

    const QoXMLVal_XMLValidator_1_0::ChildrenScope children(*validator, element, QoXMLDataKind::Element);
    QoXMLDataChildPos pos = element->BeginChildren();
    for (; !element->IsEnd(pos) && pos->node->IsAttribute(); pos = pos->next)
        BuildNode(pos->node, item, insideInclude);
    AddDefaultAttributes(item, true);
    item.RegisterNamespaceDeclarations();
    bool include = insideInclude;
    if (!insideInclude)
    {
        // The local name first: finding the namespace climbs the scopes.
        if (qib::IsIncludeOrFallback(item.GetLocalName()))
        {
            const char16_t* ns = item.GetNamespaceName();
            include = ns != nullptr && std::u16string_view(ns) == XIncludeNamespace;
            auto* registered = include ? dynamic_cast<QoXMLDataElement*>(element) : nullptr;
            if (registered != nullptr && registered->GetStore() != nullptr)
                registered->GetStore()->AddIncludeElement(registered);
        }
    }
    if (element->HasChildren())
    {
        for (; !element->IsEnd(pos); pos = pos->next)
            if (!pos->node->IsAttribute())
                BuildNode(pos->node, item, include);
    }
    else if (element->GetText() != nullptr && element->GetText()[0] != 0)
        BuildText(element, item, include);
}

void QoXMLValInfosetBuilder::AddDefaultAttributes(const QoInfoset_InformationItem& element, bool checkPresent)
{
    const QoSymbol declarations = CurrentDeclarations();
    if (declarations.IsNull())
        return;
    QoXMLData* node = element.GetNode();
    for (QoSymbol::Iterator it(declarations.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        const QoSymbol definition = it.GetCurrent();
        const QoSymbol value = GetAttlistDeclDefaultValue(definition);
        const int32_t kind = GetAttlistDeclDefaultKind(definition);
        if (value.IsNull() || value.c_str()[0] == 0 ||
            (kind != QoXMLVal_AttlistDeclImpl::DefaultValue &&
             kind != QoXMLVal_AttlistDeclImpl::DefaultFixed))
            continue;
        QoSymbol name;
        definition.GetName(name);
        if (name.IsNull())
            continue;
        // Namespace declarations count as present too: a declared default must not give a second one.
        bool present = false;
        if (checkPresent)
        {
            for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos) && !present;
                 pos = pos->next)
                present = pos->node->IsAttribute() && name.EqualsText(pos->node->GetName());
            if (const QoXMLDataDocumentContext* context = node->GetDocumentContext())
                for (QoXMLDataChildPos pos = context->GetMembers().Begin();
                     pos != context->GetMembers().End() && !present; pos = pos->next)
                    present = pos->node->IsAttribute() && name.EqualsText(pos->node->GetName());
        }
        if (present)
            continue;
        const int32_t type = GetAttlistDeclType(definition);
        // The declaration normalised its default once; normalising that value again would read a
        // "&" that a character reference wrote as a reference. Every element that lacks the
        // attribute shares the one value, and each copy spends the budget: it produces the value
        // from the default as the declaration writes it.
        const QoXMLVal_AttlistDeclImpl* declaration = GetAttlistDecl(definition);
        const size_t length = std::u16string_view(value.c_str()).size();
        if (validator->GetExpansionDepth() == 0 && declaration != nullptr)
            validator->NoteWrittenUnits(declaration->GetDefaultWrittenUnits());
        validator->NoteProducedUnits(length, qib::TextOf(name.c_str()));
        QoXMLDataStore* store = node->GetStore();
        const char16_t* shared = nullptr;
        if (store != nullptr)
        {
            const char16_t*& interned = sharedDefaults[{definition.GetPointer(), store}];
            if (interned == nullptr)
                interned = store->InternName(value.c_str(), static_cast<long long>(length));
            shared = interned;
        }
        QoXMLDataAttr* attribute =
            factory->CreateNamedAttr(name.c_str(), shared != nullptr ? nullptr : value.c_str(), store);
        if (shared != nullptr)
            attribute->SetTextPointer(shared);
        QoInfoset_InformationItem added = QoInfoset_InformationItem::FromAttributeNode(attribute);
        if (element.AppendChildItem(added) == nullptr)
        {
            attribute->DeleteSelf();
            continue;
        }
        if (type != 0)
            added.SetAttributeType(type);
    }
}

void QoXMLValInfosetBuilder::RecordID(const char16_t* value, const QoInfoset_InformationItem& element,
                                      bool definition)
{
    if (value == nullptr || value[0] == 0)
        return;
    const QoString key(value);
    if (definition)
    {
        QoSymbol& entry = idTable[key];
        // A second definition of one ID keeps the first; validity reports it elsewhere.
        if (entry.IsNull())
            QoInfoset_WrapperSymbolImpl::Create(entry, element);
    }
    else
        idTable.emplace(key, QoSymbol());
}

void QoXMLValInfosetBuilder::CheckQNameOnce(const QoInfoset_InformationItem& item)
{
    const char16_t* name = building && item.GetNode() != nullptr ? item.GetNode()->GetName() : nullptr;
    if (name == nullptr)
    {
        item.CheckQName();
        return;
    }
    const char16_t*& slot = checkedNames[(reinterpret_cast<uintptr_t>(name) >> 1) % CheckedNameSlots];
    if (slot == name)
        return;
    item.CheckQName();
    slot = name;
}

void QoXMLValInfosetBuilder::BuildAttribute(QoXMLDataAttr* node, const QoInfoset_InformationItem& element)
{
    QoInfoset_InformationItem item = QoInfoset_InformationItem::FromAttributeNode(node);
    if ((validator->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagNamespaces) != 0)
        CheckQNameOnce(item);
    int32_t type = QoXMLVal_XMLValidator_1_0::TypeCDATA;
    const QoSymbol declarations = CurrentDeclarations();
    if (!declarations.IsNull())
    {
        const QoSymbol definition = declarations.SetFindText(node->GetName());
        if (!definition.IsNull() && GetAttlistDeclType(definition) != 0)
            type = GetAttlistDeclType(definition);
    }
    // Most values are plain CDATA, their own normalised value: nothing to record or replace.
    if (validator->IsOwnNormalizedValue(node->GetText(), type))
    {
        item.SetAttributeType(type);
        element.AppendChildItem(item);
        return;
    }
    // The normalised value first: IDs are entered as the document means them.
    QoSymbol normalised;
    bool normalisedOk = true;
    try
    {
        validator->NormalizeAttributeValue(normalised, node->GetText(),
                                           QoXMLVal_XMLValidator_1_0::ModeAttributeValue, type);
    }
    catch (const QoXMLValidatorException& caught)
    {
        // A bound of the expansion is no normalisation error: it ends the build.
        if (caught.kind != k_Other_RecursionLimitReached)
            normalisedOk = false;
        else
            throw;
    }
    item.SetAttributeType(type);
    const QoInfoset_InformationItem owner = QoInfoset_InformationItem::ToElementItem(element);
    const char16_t* value = normalisedOk && !normalised.IsNull() ? normalised.c_str() : node->GetText();
    switch (type)
    {
    case QoXMLVal_XMLValidator_1_0::TypeID:
        RecordID(value, owner, true);
        break;
    case QoXMLVal_XMLValidator_1_0::TypeIDREF:
        RecordID(value, owner, false);
        break;
    case QoXMLVal_XMLValidator_1_0::TypeIDREFS:
    {
        std::u16string token;
        for (const char16_t* c = value; c != nullptr; ++c)
        {
            if (*c == 0 || *c == u' ' || *c == u'\t' || *c == u'\n' || *c == u'\r')
            {
                if (!token.empty())
                    RecordID(token.c_str(), owner, false);
                token.clear();
                if (*c == 0)
                    break;
            }
            else
                token += *c;
        }
        break;
    }
    default:
        break;
    }
    element.AppendChildItem(item);
    if (normalisedOk)
    {
        const std::u16string_view text = qib::TextOf(normalised.c_str());
        if (text != qib::TextOf(node->GetText()))
            node->SetValuePointer(InternText(node, text));
    }
}

const char16_t* QoXMLValInfosetBuilder::InternText(QoXMLData* node, std::u16string_view text)
{
    QoXMLDataStore* store = node != nullptr ? node->GetStore() : nullptr;
    if (store == nullptr)
        return nullptr;
    return store->GetDerivedTextPool().StoreText(text.data(), static_cast<long long>(text.size()));
}

void QoXMLValInfosetBuilder::FlushChunks(std::u16string& chunks, QoXMLData* node,
                                         const QoInfoset_InformationItem& parent)
{
    if (chunks.empty())
        return;
    // The text made and placed among the parent's members is the build's own edit.
    const uint64_t editsBefore = QoXMLData::GetEditCount();
    QoXMLData* text = factory->CreateTextWithText(chunks.c_str(), node->GetStore());
    chunks.clear();
    QoInfoset_InformationItem item =
        QoInfoset_InformationItem::MakeCharacterItem(text, &validator->GetInfoset());
    if (parent.AppendChildItem(item) == nullptr)
    {
        text->DeleteSelf();
        return;
    }
    ownEdits += QoXMLData::GetEditCount() - editsBefore;
}

void QoXMLValInfosetBuilder::AppendEntityReference(const std::u16string& name, QoXMLData* node,
                                                   const QoInfoset_InformationItem& parent)
{
    (void)node;
    // The reference made and placed among the parent's members is the build's own edit.
    const uint64_t editsBefore = QoXMLData::GetEditCount();
    // The factory's own class when it has one (a lazily scanned document's pooled node).
    QoXMLData* reference = factory != nullptr
                               ? factory->CreateUnexpandedEntityReference(
                                     name.c_str(), static_cast<long long>(name.size()), nullptr)
                               : nullptr;
    if (reference == nullptr)
        reference = new QoXMLValInfosetXMLData_UnexpandedEntityReference(name.c_str());
    QoInfoset_InformationItem item;
    QoInfoset_InformationItem::AssignNodeOfKind(item, reference, reference->GetKind(), nullptr);
    if (parent.AppendChildItem(item) == nullptr)
    {
        reference->DeleteSelf();
        return;
    }
    ownEdits += QoXMLData::GetEditCount() - editsBefore;
}

void QoXMLValInfosetBuilder::BuildEntityContent(const QoSymbol& entity, const std::u16string& reference,
                                                QoXMLData* node, const QoInfoset_InformationItem& parent,
                                                bool insideInclude)
{
    QoXMLVal_XMLValidator_1_0::ExpansionLevel level(*validator, reference);
    QoXMLData* content = nullptr;
    if (IsInternalEntity(entity))
    {
        const QoSymbol value = GetEntityValue(entity);
        validator->NoteEntityExpansion(entity, reference);
        QoXMLData*& parsed = parsedEntities[entity.GetPointer()];
        if (parsed == nullptr)
            parsed = validator->ReparseText(value, node, false);
        content = parsed;
    }
    else if (IsParsedEntity(entity))
    {
        try
        {
            content = GetEntityDocumentOf(entity);
        }
        catch (...)
        {
            // The entity cannot be read: the information set keeps the reference while the failure
            // goes on, so that what was built so far still writes it.
            AppendEntityReference(reference.substr(1, reference.size() - 2), node, parent);
            throw;
        }
    }
    if (content == nullptr)
    {
        if (!IsInternalEntity(entity))
            AppendEntityReference(reference.substr(1, reference.size() - 2), node, parent);
        return;
    }
    for (QoXMLDataChildPos pos = content->BeginChildren(); !content->IsEnd(pos); pos = pos->next)
        if (pos->node->GetKind() != QoXMLDataKind::XMLDecl)
            BuildNode(pos->node, parent, insideInclude);
}

void QoXMLValInfosetBuilder::BuildText(QoXMLData* node, const QoInfoset_InformationItem& parent,
                                       bool insideInclude)
{
    // A view of the node's own text: the nodes made below take copies.
    const qib::ScannedText scanned = qib::ScanText(node->GetText());
    const std::u16string_view text = scanned.text;
    const bool isElement = node->GetKind() == QoXMLDataKind::Element;
    if (text.empty())
    {
        // An empty text is no character data of the information set.
        if (!isElement)
            node->GetOrCreateDocumentContext()->SetExpanded(true);
        return;
    }
    // A text built before keeps what it expanded to.
    if (const QoXMLDataDocumentContext* context = node->GetDocumentContext();
        !isElement && context != nullptr && context->IsExpanded())
        return;
    QoXMLData* textNode = node;
    const QoInfosetValidator* infoset = &validator->GetInfoset();
    const bool hasReferences = scanned.reference;
    QoInfoset_InformationItem item;
    // The node made for an element's own text, up to its place among the element's members, is the
    // build's own edit.
    const uint64_t editsBefore = QoXMLData::GetEditCount();
    if (isElement)
    {
        // The text node belongs to the element's store, which keeps the text: it is shared, not copied.
        textNode = factory->CreateText(node->GetStore());
        textNode->SetTextPointer(node->GetText());
        // Owned by the element it stands in, the node needs no record of its owner: most elements
        // of a document hold just a text, and the record would be most of the information set.
        if (infoset->GetCurrentNode() == node && !hasReferences)
            item = QoInfoset_InformationItem::FromCharDataNode(textNode);
    }
    if (item.IsNull())
        item = QoInfoset_InformationItem::MakeCharacterItem(textNode, infoset);
    if (parent.AppendChildItem(item) == nullptr)
    {
        if (isElement)
            textNode->DeleteSelf();
        return;
    }
    if (isElement)
        ownEdits += QoXMLData::GetEditCount() - editsBefore;
    textNode = item.GetNode();
    if (!hasReferences)
    {
        if (scanned.carriageReturn)
            SetLineEndsNormalised(textNode, text);
        return;
    }

    // The text stands for what its references expand to.
    textNode->GetOrCreateDocumentContext()->SetExpanded(true);
    validator->NoteWrittenUnits(text.size());
    const QoXMLCharsAndTokens* table = validator->GetCharsAndTokens();
    QoXMLVal_EntityResolver_1_0* resolver = validator->GetEntityResolver();
    std::u16string chunks;
    // Most texts shrink as their references resolve: one allocation then holds them.
    chunks.reserve(text.size());
    std::u16string decoded;
    // Plain runs are appended from the text itself; only references are copied, into one string.
    std::u16string token;
    for (std::u16string_view rest = text; !rest.empty();)
    {
        const std::u16string_view next = QoXMLVal_EntityResolver_1_0::NextReferenceToken(rest);
        if (next.size() >= 4 && next[0] == u'&' && next[1] == u'#')
        {
            token.assign(next);
            chunks +=
                resolver->ResolveCharRef(decoded, token, QoXMLVal_XMLValidator_1_0::ModeContent, rethrow);
            continue;
        }
        if (!QoXMLCharsAndTokens_IsEntityReference(table, next.data(), static_cast<int64_t>(next.size())))
        {
            if (next.find(u'\r') == std::u16string_view::npos)
                chunks += next;
            else
            {
                QoSymbol normalised;
                chunks += QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(normalised, next.data(),
                                                                       static_cast<long long>(next.size()))
                              .c_str();
            }
            continue;
        }
        token.assign(next);
        const QoSymbol entity = validator->FindEntity(token.c_str(), node, false, false);
        if (entity.IsNull() || (!IsInternalEntity(entity) && !IsParsedEntity(entity)))
        {
            FlushChunks(chunks, textNode, item);
            AppendEntityReference(token.substr(1, token.size() - 2), textNode, item);
            continue;
        }
        if (IsInternalEntity(entity))
        {
            const QoSymbol value = GetEntityValue(entity);
            const std::u16string_view replacement = qib::TextOf(value.c_str());
            if (qib::IsSingleCharRef(replacement))
            {
                chunks += resolver->ResolveCharRef(decoded, std::u16string(replacement),
                                                   QoXMLVal_XMLValidator_1_0::ModeContent, rethrow);
                continue;
            }
            if (replacement.find(u'<') == std::u16string_view::npos &&
                replacement.find(u'&') == std::u16string_view::npos)
            {
                validator->NoteProducedUnits(replacement.size(), token);
                chunks += replacement;
                continue;
            }
        }
        FlushChunks(chunks, textNode, item);
        BuildEntityContent(entity, token, textNode, item, insideInclude);
    }
    FlushChunks(chunks, textNode, item);
}

void QoXMLValInfosetBuilder::BuildCDATA(QoXMLData* node, const QoInfoset_InformationItem& parent)
{
    QoInfoset_InformationItem item =
        QoInfoset_InformationItem::MakeCharacterItem(node, &validator->GetInfoset());
    parent.AppendChildItem(item);
    if (!item.IsNull())
        SetLineEndsNormalised(item.GetNode(), qib::TextOf(item.GetNode()->GetText()));
}

void QoXMLValInfosetBuilder::SetLineEndsNormalised(QoXMLData* node, std::u16string_view text)
{
    if (text.find(u'\r') == std::u16string_view::npos)
        return;
    QoSymbol normalised;
    QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(normalised, text.data(),
                                                 static_cast<long long>(text.size()));
    auto* holder = dynamic_cast<QoXMLDataVarText*>(node);
    if (const char16_t* interned = InternText(node, qib::TextOf(normalised.c_str())); holder && interned)
        holder->SetValuePointer(interned);
}

void QoXMLValInfosetBuilder::BuildComment(QoXMLData* node, const QoInfoset_InformationItem& parent)
{
    QoInfoset_InformationItem item =
        QoInfoset_InformationItem::MakeCommentItem(node, &validator->GetInfoset());
    parent.AppendChildItem(item);
}

void QoXMLValInfosetBuilder::BuildPI(QoXMLData* node, const QoInfoset_InformationItem& parent)
{
    QoInfoset_InformationItem item =
        QoInfoset_InformationItem::MakeProcessingInstructionItem(node, &validator->GetInfoset());
    parent.AppendChildItem(item);
    if (!item.IsNull())
        SetLineEndsNormalised(item.GetNode(), qib::TextOf(item.GetNode()->GetText()));
}
