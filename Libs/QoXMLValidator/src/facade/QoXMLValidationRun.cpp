/*
 * Runs one validation over an XML tree: it picks the passes from a word of flag bits, drives the
 * DTD and schema validators lent by a shared pool, and installs the information object that
 * answers questions about what was loaded. Validate and the two document-kind entry points end in
 * PrepareValidation, which clears the state of the outermost run, asks the pool about the
 * document's location and then calls RunPasses. The passes work through one entity, which carries
 * doctype, grammar and ID values from an earlier pass to a later one, so their order matters.
 * Failures travel as QoXMLValidatorException and are recorded on the facade, where
 * currentException decides the result.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationRun.h"

#include <exception>
#include <iterator>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace qovalidator_run_detail
{
// Handed to the error calls below as the source unit, together with the number that follows it in
// each call.
constexpr const char16_t* kRunSourceUnit = u"Libs\\QoXMLValidator\\src\\QoXMLValidator";
constexpr const char16_t* kXMLSchemaNamespace = u"http://www.w3.org/2001/XMLSchema";

// Masks of the words handed to the passes.
constexpr uint32_t kKeepMostBits = 0x7008833F;
// The three masks differ only in two low bits: the strict one drops 0x10, and the single one keeps
// 0x40. All of them remove 0x80 and the pass bits such as 0x100000 and 0x600000, so each call must
// OR in the bits of its own pass. For a run word of 0x6000D0 the strict DTD attempt gets 0x200040
// and the tolerant one 0x400010.
constexpr uint32_t kKeepStrictBits = 0x7008832F;
constexpr uint32_t kKeepSingleBits = 0x7008837F;

bool IsDocumentLike(const QoXMLData* node)
{
    return node != nullptr && QoXMLData::CheckDocumentDeclaration(node);
}

// Null for a null node, which IsXMLSchemaElement and NamespaceDeclarationsOf accept, so their
// callers need no check of their own.
QoXMLData* DocumentElement(const QoXMLData* node)
{
    return node ? node->GetFirstChildElement() : nullptr;
}

// The IDs that a validator's table defines, into the document entity's table of ID values (emptied
// first when asked): an ID that is only referred to is no value an IDREF may take.
void RecordIDValues(QoXMLVal_entityImpl* entity, const QoXMLValIDTable& table, bool replace)
{
    if (entity == nullptr)
        return;
    // The DTD content pass replaces the values and the schema pass after it adds to them, so both
    // sets are present once both have run. Swapping the two passes would lose the schema's IDs.
    if (replace)
        entity->infosetMap.clear();
    // The table visits its IDs in the order of their texts, the map's own order: each one goes in
    // after the one before, found without a search from the root.
    QoXMLDataIDTable& values = entity->infosetMap;
    // The hint only saves time. Trimming can move a text out of the table's order, and
    // emplace_hint still finds the right place for it then.
    auto next = values.begin();
    table.ForEachEntry(
        [&values, &next](const QoXMLValIDTable::Entry& entry)
        {
            if (!entry.IsDefined() || entry.id == nullptr)
                return;
            // The value as the ID type sees it: without the white space around it.
            std::u16string_view id(entry.id);
            const auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
            while (!id.empty() && space(id.front()))
                id.remove_prefix(1);
            while (!id.empty() && space(id.back()))
                id.remove_suffix(1);
            // A value made of white space alone is dropped here, so it never becomes an empty key.
            if (id.empty())
                return;
            // The value text only: the entity may outlive the document whose elements carry the IDs.
            const auto at = values.emplace_hint(
                next, QoString(id.data(), static_cast<long long>(id.size())), QoSymbol());
            // emplace_hint gives back the existing entry for a text already present, perhaps from
            // the DTD pass. Its symbol is then kept, and only a null one is filled.
            if (at->second.IsNull())
                at->second = QoSymbol(id.data(), id.size());
            next = std::next(at);
        });
}

// Splits an external identifier into its keyword and literals; a quoted literal is one token.
std::vector<std::u16string_view> TokenizeExternalID(std::u16string_view text)
{
    // The tokens are views into the caller's text, which must outlive them. Literals keep their
    // quotes: PUBLIC "p q" 's' gives the three tokens PUBLIC, "p q" and 's'.
    std::vector<std::u16string_view> tokens;
    size_t i = 0;
    while (i < text.size())
    {
        const char16_t c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
        {
            ++i;
            continue;
        }
        size_t end = i + 1;
        if (c == u'"' || c == u'\'')
        {
            // Only the quote character that opened the literal closes it, so the other kind may
            // stand inside. A literal without its closing quote runs to the end of the text and is
            // still returned as a token.
            while (end < text.size() && text[end] != c)
                ++end;
            if (end < text.size())
                ++end;
        }
        else
        {
            // A quote also ends a bare word, so a keyword written directly against its literal
            // still splits in two.
            while (end < text.size() && text[end] != u' ' && text[end] != u'\t' && text[end] != u'\r' &&
                   text[end] != u'\n' && text[end] != u'"' && text[end] != u'\'')
                ++end;
        }
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

// A view carries no terminating null, so the token is copied into a string before its c_str is
// handed on.
QoSymbol LiteralSymbol(std::u16string_view token)
{
    const QoString text(std::u16string(token).c_str());
    return QoSymbol(StripLiteralQuotes(text.c_str()).c_str());
}

// The namespace declarations of the document element, which the entity keeps.
QoXMLDataNodeVector NamespaceDeclarationsOf(QoXMLData* element)
{
    QoXMLDataNodeVector found;
    if (element == nullptr)
        return found;
    // Attributes stand among the children in this tree, so the walk covers the whole child list
    // and picks out the namespace declarations by name.
    for (QoXMLDataChildPos pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (child && child->IsAttribute() && QoXMLData::IsNamespaceDeclarationName(child->GetName()))
            found.push_back(child);
    }
    return found;
}

bool HasReferencedEntities(const QoXMLVal_entityImpl* entity)
{
    return entity != nullptr && !entity->referencedEntities.IsNull() &&
           entity->referencedEntities.GetCount() > 0;
}
} // namespace qovalidator_run_detail

// ---- helpers ----

QoString StripLiteralQuotes(const char16_t* text)
{
    // Removes one pair of matching quotes at most: 'abc' becomes abc, while 'abc" and a lone quote
    // character come back unchanged. The size test keeps a single quote from counting as both ends
    // of a pair. Null gives an empty string.
    const std::u16string_view view = text ? text : u"";
    if (view.size() >= 2 && view.front() == view.back() && (view.front() == u'\'' || view.front() == u'"'))
        return QoString(std::u16string(view.substr(1, view.size() - 2)).c_str());
    return QoString(std::u16string(view).c_str());
}

// Accepts a document, a DOCTYPE node or a bare external identifier. The return value is true for a
// declaration or an identifier, while *found is set only for a declaration, so the two differ for
// a bare identifier. The list is appended to and never cleared here, and both output pointers may
// be null.
bool FindDoctypeDeclaration(QoXMLData* node, std::vector<QoXMLValExternalIdentifier>* list, bool* found)
{
    if (found)
        *found = false;
    if (node == nullptr)
        return false;
    QoXMLData* declaration = nullptr;
    QoXMLData* identifier = nullptr;
    const int32_t kind = node->GetKind();
    if (kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity)
    {
        for (QoXMLDataChildPos pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* child = pos->node;
            if (child == nullptr)
                continue;
            if (child->GetKind() == QoXMLDataKind::Doctype)
            {
                declaration = child;
                break;
            }
            // In well-formed XML the DOCTYPE stands before the document element, so the search
            // ends at the first element instead of walking the rest of the children.
            if (child->GetKind() == QoXMLDataKind::Element)
                break;
        }
    }
    else if (kind == QoXMLDataKind::Doctype)
        declaration = node;
    else if (kind == QoXMLDataKind::ExternalID)
        identifier = node;

    // A DOCTYPE with only an internal subset has no external identifier. The function then still
    // returns true but adds no list entry.
    if (declaration != nullptr)
        identifier = declaration->BeginChildrenOfKind(QoXMLDataKind::ExternalID).Node();
    if (found)
        *found = declaration != nullptr;

    if (identifier != nullptr && list != nullptr)
    {
        // The tree keeps the keyword as the identifier's name and the literals as its text.
        std::u16string whole = identifier->GetName() ? identifier->GetName() : u"";
        // The separating space makes the keyword a token of its own. The name PUBLIC with the text
        // "p" "s" becomes PUBLIC "p" "s", where token 1 is the public identifier and token 2 the
        // system identifier.
        if (!whole.empty())
            whole += u' ';
        whole += identifier->GetText() ? identifier->GetText() : u"";
        const std::u16string_view text = whole;
        const auto tokens = qovalidator_run_detail::TokenizeExternalID(text);
        QoXMLValExternalIdentifier entry;
        entry.node = identifier;
        // The first letter alone selects the form. Missing literals leave their symbols unset, and
        // the entry is added all the same, with its node filled in.
        if (!text.empty() && text.front() == u'P')
        {
            if (tokens.size() > 1)
                entry.publicId = qovalidator_run_detail::LiteralSymbol(tokens[1]);
            if (tokens.size() > 2)
                entry.systemId = qovalidator_run_detail::LiteralSymbol(tokens[2]);
        }
        else if (!text.empty() && text.front() == u'S' && tokens.size() > 1)
            entry.systemId = qovalidator_run_detail::LiteralSymbol(tokens[1]);
        list->push_back(entry);
    }
    return declaration != nullptr || identifier != nullptr;
}

// Compares the local name and the namespace, so the prefix used in the document makes no
// difference. An element called schema without that namespace is refused.
bool IsXMLSchemaElement(const QoXMLData* node)
{
    if (node == nullptr || !node->IsElement())
        return false;
    const char16_t* local = node->GetLocalName();
    const char16_t* name = node->GetNamespaceURI();
    return local && name && std::u16string_view(local) == u"schema" &&
           std::u16string_view(name) == qovalidator_run_detail::kXMLSchemaNamespace;
}

// The answers 16 and 1 are the codes that CreateValidator takes in this code for a schema
// validator and for a DTD/XML validator. A document without an element counts as plain XML and
// gives 1.
int GetDocumentValidatorKind(const QoXMLData* node)
{
    if (node == nullptr)
        return 0;
    switch (node->GetKind())
    {
    case QoXMLDataKind::XMLDocument:
    case QoXMLDataKind::XMLEntity:
    case QoXMLDataKind::XMLFragment:
        return IsXMLSchemaElement(qovalidator_run_detail::DocumentElement(node)) ? 16 : 1;
    case QoXMLDataKind::DTDDocument:
        return 4;
    default:
        return 0;
    }
}

// ---- information object ----

QoXMLValidatorInfoInterface* QoXMLValidator::DefaultInfo()
{
    QoXMLValStartup::Start();
    return QoXMLValStartup::GetDefaultInfo();
}

// More than a getter: each call points the information object back at this facade and binds the
// pool's validators to its entity. The pool is shared, so another user may have rebound them since
// the last call.
QoRefHandle<QoXMLValidatorInfoInterface>& QoXMLValidator::GetInfo()
{
    if (!info.IsNull())
    {
        info->SetValidator(this);
        BindInfoValidators(nullptr, nullptr);
    }
    return info;
}

void QoXMLValidator::SetInfo(QoRefHandle<QoXMLValidatorInfoInterface>& installed)
{
    // The old object loses its back pointer only when a different one replaces it and it still
    // names this facade. One that has passed to another facade keeps its new owner.
    if (!info.IsNull() && info.GetPointer() != installed.GetPointer() && info->GetValidator() == this)
        info->SetValidator(nullptr);
    info = installed;
    // Going through GetInfo binds the new object at once, and the caller's handle ends up holding
    // that same bound object.
    installed = GetInfo();
}

void QoXMLValidator::BindInfoValidators(QoXMLValidatorImpl** dtdValidator,
                                        QoXMLValidatorImpl** schemaValidator)
{
    // Cleared before anything can return, so a caller gets null and not a stale pointer when there
    // is no pool.
    if (dtdValidator)
        *dtdValidator = nullptr;
    if (schemaValidator)
        *schemaValidator = nullptr;
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    if (pool == nullptr)
        return;
    const QoSymbol entity = info.IsNull() ? QoSymbol() : info->GetComponent();
    const QoXMLVal_entityImpl* entityImpl = QoXMLVal_entity(entity).GetImpl();
    // Bound already to this grammar, and lent to nobody since: nothing to do (queries bind often).
    if (!dtdValidator && !schemaValidator && entityImpl)
    {
        auto* xml = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(
            pool->GetValidator(QoXMLVal_EntityPool::CodeXMLValidator));
        auto* xs = dynamic_cast<QoXMLVal_SchemaValidator*>(
            pool->GetValidator(QoXMLVal_EntityPool::CodeSchemaValidator));
        // Every link must match: owner, entity, declarations, grammar and symbol space. If one
        // differs, the whole binding is done again, because a validator with the right entity but
        // old declarations would answer from another grammar. A schema validator that the pool has
        // not made yet does not count as a mismatch.
        const bool dtdBound = xml && xml->GetOwner() == this && xml->GetEntityPointer() == entityImpl &&
                              xml->GetDeclarationSpaces().GetPointer() ==
                                  GetDTDDeclarationSpaces(entityImpl->doctype).GetPointer();
        const bool schemaBound = !xs || (xs->GetOwner() == this && xs->GetEntityPointer() == entityImpl &&
                                         xs->GetGrammar().GetPointer() == entityImpl->grammar.GetPointer());
        if (dtdBound && schemaBound && entityImpl->GetLiveSymbolSpace() == rootSymbolSpace.GetPointer())
            return;
    }
    const QoSymbol version(u"1.0");
    // A schema validator the pool already lent is attached again without a reset: a reset lets go of
    // the schemas it read, which may be the very grammar the information object answers from.
    QoXMLValidatorImpl* schema = pool->GetValidator(QoXMLVal_EntityPool::CodeSchemaValidator);
    if (schema == nullptr)
        schema = pool->CreateValidator(16, version, this, entity, nullptr);
    else
    {
        schema->SetOwner(this);
        schema->SetEntity(entity);
    }
    if (schemaValidator)
        *schemaValidator = schema;
    // The DTD validator can go through CreateValidator each time, unlike the schema validator,
    // because its declarations are set again from the entity just below.
    QoXMLValidatorImpl* dtd = pool->CreateValidator(1, version, this, entity, nullptr);
    if (!info.IsNull())
    {
        GetRootSymbolSpace()->SetOwner(this);
        QoXMLVal_entity(entity).SetSymbolSpace(rootSymbolSpace.GetPointer());
        if (auto* xml = dynamic_cast<QoXMLVal_XMLValidatorBase*>(dtd))
            xml->SetDeclarations(QoXMLVal_entity::GetDoctypeOfEntity(entity));
        const QoXMLVal_entityImpl* impl = QoXMLVal_entity(entity).GetImpl();
        if (auto* xs = dynamic_cast<QoXMLVal_SchemaValidator*>(schema); xs && impl)
            xs->SetGrammar(impl->grammar);
    }
    if (dtdValidator)
        *dtdValidator = dtd;
}

// ---- runs ----

QoXMLData* QoXMLValidator::Validate(QoXMLData* node, bool withGrammarInfo, bool withHints, bool extraFlag)
{
    if (node == nullptr)
        return nullptr;
    // A tree whose infoset is already built is returned as it stands, without another run and
    // without touching the recorded errors.
    if (QoXMLDataStore* store = node->GetStore(); store && store->IsInfosetBuilt())
        return node;
    uint32_t runFlags = RunValidate;
    if (withGrammarInfo)
    {
        runFlags = RunValidateWithInfo;
        if (!info.IsNull())
        {
            // Takes over the 0x40 bit of the installed entity, so a run against the installed
            // grammar treats that bit as the entity's own flags do.
            if (const QoXMLVal_entityImpl* entity = QoXMLVal_entity(info->GetComponent()).GetImpl())
                runFlags |= static_cast<uint32_t>(entity->validationFlags & 0x40);
        }
    }
    if (withHints)
        runFlags |= RunWithHints;
    if (extraFlag)
        runFlags |= RunExtra;

    QoInfoset_InformationItem result;
    // PrepareValidation has to be evaluated first, since an outermost run clears validatedInfoset
    // at its start. A run that fails after building the infoset still returns it, so a non-null
    // result does not mean a valid document; the recorded exceptions tell that.
    if (!PrepareValidation(node, runFlags) && validatedInfoset.GetNode() == nullptr)
    {
        // The run failed before an infoset was made: a document still gets the plain one.
        try
        {
            QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
            auto* xml = dynamic_cast<QoXMLVal_XMLValidatorBase*>(
                pool ? pool->CreateValidator(1, QoSymbol(u"1.0"), this, QoSymbol(), nullptr) : nullptr);
            if (xml != nullptr && QoXMLData::CheckDocumentDeclaration(node))
            {
                // The DTD is read first, with the same bit as the tolerant attempt in RunPasses,
                // so that the infoset is built with its declarations available.
                xml->ValidateNode(node, 0x400000);
                // The two words differ by 0x2000000, the bit that RunPasses also removes when
                // XIncludes are not to be resolved.
                xml->SetFlags(resolveXIncludes ? 0x6000100 : 0x4000100);
                result = xml->BuildInfoset(node, false);
                if (QoXMLDataStore* store = node->GetStore())
                    store->SetValidator(xml->GetInfosetCallback());
            }
        }
        catch (const QoXMLValidatorException& caught)
        {
            // A second failure is recorded as well, and the result goes back to an empty item, so
            // Validate returns null.
            RecordException(caught, true);
            result = QoInfoset_InformationItem();
        }
    }
    else
        result = validatedInfoset;
    return result.GetNode();
}

// Returns true only if the run finished and no exception is recorded on the facade. Validator
// exceptions do not leave this call from the passes: they are recorded, and the caller reads them
// from the facade.
bool QoXMLValidator::PrepareValidation(QoXMLData* node, uint32_t runFlags)
{
    if (node == nullptr)
        return false;
    validatedNode = node;
    // Warnings, exceptions, base locations and ID tables belong to the outermost run. A nested
    // run, started while another is under way, must leave them alone or it would wipe what the
    // outer one has gathered.
    if ((runFlags & RunNested) == 0)
    {
        withdrawnEntities.Release();
        flags = static_cast<uint8_t>((runFlags & 0x20000) ? (flags | FlagXBRL) : (flags & ~FlagXBRL));
        warningList.Release();
        ClearExceptions();
        baseLocationStack.Release();
        validatedInfoset = QoInfoset_InformationItem();
        idRegistry.clear();
        annotationRegistry.clear();
        QoSymbol unresolved = GetRootSymbolSpace()->GetSet().SetFindText(u"/unresolved");
        if (!unresolved.IsNull())
            unresolved.SetClear(false);
    }
    const QoSymbol location = GetDocumentLocation(node);
    if (QoXMLDataStore* store = node->GetStore())
        store->SetSourceURL(location.c_str());

    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    QoXMLVal_EntityPool::DocumentRecord record =
        pool ? pool->FindByLocation(location.c_str()) : QoXMLVal_EntityPool::EmptyRecord();
    // Must come before the passes: a document that the pool already knows as loaded ends the run
    // here and is not read a second time.
    const BuiltInAnswer builtIn = LoadBuiltInDocument(record, runFlags);
    if (builtIn.handled)
        return builtIn.result;

    try
    {
        if (!RunPasses(node, runFlags, location, record))
            return false;
    }
    catch (const QoXMLValidatorException& caught)
    {
        RecordException(caught, true);
    }
    return currentException.kind == 0;
}

bool QoXMLValidator::RunPasses(QoXMLData* node, uint32_t runFlags, const QoSymbol& location,
                               QoXMLVal_EntityPool::DocumentRecord& record)
{
    using namespace qovalidator_run_detail;
    // runFlags is a copy that later steps add bits to, so values worked out here reflect the word
    // as it came in, not as the passes change it.
    const bool nested = (runFlags & RunNested) != 0;
    // All three bits must be set. In this mode the entity comes from the installed information
    // object, and the DTD and hint passes are skipped.
    const bool infoMode = (runFlags & 0x10100004) == 0x10100004;
    const bool isDocument = IsDocumentLike(node);
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    // A caller that asks for validity checks keeps what a strict DTD attempt found: the tolerant
    // attempt that follows checks no validity, so its success would hide the violation.
    const bool keepStrictRecords = (runFlags & 0x40) != 0;
    // A kept failure of the strict DTD attempt leaves declarations read without validity (element
    // declarations skipped), so a strict content attempt over them would only add false records.
    bool strictDoctypeFailed = false;

    // The document entity.
    QoXMLVal_entity entity;
    if (infoMode)
    {
        if (info.IsNull())
            return false;
        entity = info->GetComponent();
        // Together with 0x4000000 this bit satisfies the plain infoset test further down.
        if (HasReferencedEntities(entity.GetImpl()))
            runFlags |= 0x100;
    }
    else if (const int32_t kind = node->GetKind(); kind == QoXMLDataKind::XMLDocument ||
                                                   kind == QoXMLDataKind::XMLEntity ||
                                                   kind == QoXMLDataKind::DTDDocument)
    {
        QoXMLValidatorSymbolSpaceImpl* space = GetRootSymbolSpace().GetPointer();
        const QoSymbol& registered = space->FindEntity(location);
        // A location seen before keeps its entity, with the doctype and grammar it has gathered,
        // and only its root moves to the new tree. For a node that is neither a document nor a DTD
        // the entity stays null, which is why entityImpl is tested throughout.
        if (registered.IsNull())
        {
            QoSymbol made;
            QoXMLVal_entity::Create(made, node, location);
            entity = made;
            entity.SetSymbolSpace(space);
            entity.SetValidationFlags(runFlags);
            space->RegisterEntity(location, entity);
            entity.SetKind(kind == QoXMLDataKind::DTDDocument ? QoXMLVal_entityImpl::KindDTD
                                                              : QoXMLVal_entityImpl::KindXMLDocument);
        }
        else
        {
            entity = registered;
            if (QoXMLVal_entityImpl* impl = entity.GetImpl())
                impl->rootNode = node;
        }
    }

    // The declarations that a failed run's records name point back at this entity without holding
    // it: a failed run leaves it with the withdrawn entities, which last until the next run.
    struct KeepEntityOfFailedRun
    {
        QoXMLValidator& facade;
        const QoSymbol& entity;
        // Counts the exceptions already in flight on entry, so a run started during another
        // unwinding does not take that one for its own failure. The destructor runs on every exit,
        // and it also catches runs that recorded a failure without throwing.
        const int unwinding = std::uncaught_exceptions();
        ~KeepEntityOfFailedRun()
        {
            if (!entity.IsNull() &&
                (std::uncaught_exceptions() > unwinding || facade.currentException.kind != 0))
                facade.withdrawnEntities.VectorAppend(entity, true, true);
        }
    } keepEntity{*this, entity};

    // The DTD/XML validator for the version of the XML declaration.
    QoSymbol version(u"1.0");
    QoXMLData* versionAttribute = nullptr;
    if (node->HasChildren())
    {
        QoXMLDataChildPos first = node->BeginChildren();
        QoXMLData* declaration = first && !node->IsEnd(first) ? first->node : nullptr;
        // Only the first attribute of the first child is looked at. Without an XML declaration, or
        // if that attribute is not called version, the version stays 1.0.
        if (declaration && declaration->GetKind() == QoXMLDataKind::XMLDecl)
        {
            QoXMLDataChildPos attribute = declaration->BeginChildren();
            QoXMLData* candidate = attribute && !declaration->IsEnd(attribute) ? attribute->node : nullptr;
            if (candidate && candidate->IsAttribute() && candidate->GetName() &&
                std::u16string_view(candidate->GetName()) == u"version")
            {
                version = QoSymbol(candidate->GetText() ? candidate->GetText() : u"");
                versionAttribute = candidate;
            }
        }
    }
    auto* xml = dynamic_cast<QoXMLVal_XMLValidatorBase*>(
        pool ? pool->CreateValidator(1, version, this, entity, versionAttribute) : nullptr);
    entity.SetValidator(xml);
    QoXMLVal_entityImpl* entityImpl = entity.GetImpl();

    // DTD pass.
    bool doctypeFound = false;
    if (!infoMode && (runFlags & 0x600000) != 0)
    {
        if (node->GetKind() == QoXMLDataKind::DTDDocument)
        {
            if (xml)
            {
                xml->ValidateNode(node, (runFlags & kKeepMostBits) | 0x200040);
                entity.SetDoctype(xml->MakeDoctype(node));
            }
            // Marks the location as loaded, so a later run that asks for it is answered by
            // LoadBuiltInDocument from this entity.
            if (pool && !record.location.IsEmpty())
            {
                record.state = QoXMLVal_EntityPool::StateLoaded;
                record.entity = entity;
                record.loader = xml;
                pool->UpdateRecord(record);
            }
        }
        else if (isDocument || ((runFlags & 0x200000) && !(runFlags & 0x100000)))
        {
            if (FindDoctypeDeclaration(node, nullptr, nullptr))
            {
                doctypeFound = true;
                // With 0x80 the DTD is read strictly, and again tolerantly only if that throws.
                // Without it there is a single attempt, whose failure leaves the method as an
                // exception.
                if (xml && (runFlags & 0x80))
                {
                    try
                    {
                        xml->ValidateNode(node, (runFlags & kKeepStrictBits) | 0x200040);
                    }
                    catch (const QoXMLValidatorException& strict)
                    {
                        // Unless validity was asked for, the tolerant attempt replaces the strict
                        // one's error.
                        if (keepStrictRecords)
                        {
                            RecordException(strict, true);
                            strictDoctypeFailed = true;
                        }
                        // The strict attempt may have thrown with base locations still pushed and
                        // declarations half read. Both are dropped so that the tolerant attempt
                        // starts from the beginning.
                        baseLocationStack.Release();
                        currentBaseLocation.Release();
                        xml->Reset();
                        xml->ValidateNode(node, (runFlags & kKeepMostBits) | 0x400000);
                    }
                }
                else if (xml)
                    xml->ValidateNode(node, (runFlags & kKeepSingleBits) | 0x600000);
                if (xml)
                {
                    // The doctype and the DTD word are stored on the entity because the content
                    // pass below takes them from there, not from the validator.
                    entity.SetDoctype(xml->MakeDoctype(node));
                    entity.SetDTDWord(xml->GetDTDWord());
                }
            }
        }
        else
        {
            RecordException(QoXMLValidatorException(k_XMLWFC_XMLProduction, kRunSourceUnit, 1239, nullptr,
                                                    QoXMLValidatorExceptionValue(), xml, node),
                            false);
            return false;
        }
    }

    // Schema-location hints.
    const bool hintsOn = (runFlags & 0x1800000) != 0;
    bool schemaLoaded = false;
    if (hintsOn && !infoMode && (runFlags & 0x600008) != 0x600008 && isDocument)
    {
        QoXMLData* element = DocumentElement(node);
        // No hints at all is no error at this point; hints that lead to no loaded schema are
        // reported.
        if (FindSchemaLocationHints(element))
        {
            schemaLoaded = LoadSchemasFromHints(element, (runFlags & kKeepMostBits) | 0x800000);
            if (!schemaLoaded)
                RaiseValidationError(k_Load_UnableToDetermineReferencedSchema, kRunSourceUnit, 1280, nullptr,
                                     QoXMLValidatorExceptionValue(), xml, element);
        }
    }
    // A bit given without its partner makes its grammar compulsory. With 0x200000 alone a document
    // without a DOCTYPE is an error, while with 0x600000 it passes; 0x800000 and 0x1000000 work
    // the same way for a loaded schema.
    if (((runFlags & 0x200000) && !(runFlags & 0x400000) && !doctypeFound) ||
        ((runFlags & 0x800000) && !(runFlags & 0x1000000) && !schemaLoaded))
        RaiseValidationError(k_Load_UnableToDetermineReferencedSchema, kRunSourceUnit, 1313, nullptr,
                             QoXMLValidatorExceptionValue(), xml, node);

    // DTD content pass.
    const bool hasDoctype = doctypeFound || (entityImpl && !entityImpl->doctype.IsNull());
    if ((runFlags & 0x100000) && isDocument)
    {
        if (xml && entityImpl)
        {
            xml->SetDTDWord(entityImpl->dtdWord);
            // A nested run does not set the declarations, here or before the infoset is built.
            if (!nested)
                xml->SetDeclarations(entityImpl->doctype);
        }
        entity.SetValidator(xml);
        // Applies when the installed object holds a DTD and no schema. keepStrictRecords is
        // already fixed by now, so the added bit does not cause failures of the strict attempt to
        // be kept.
        if (infoMode && entityImpl && (entityImpl->kind & 0x30) == 0 && !entityImpl->doctype.IsNull() &&
            !HasReferencedEntities(entityImpl))
            runFlags |= 0x40;
        if (xml)
        {
            bool tolerant = true;
            // The strict attempt needs a doctype to check against, and one that was itself read
            // without failure. In other cases with 0x80 only the tolerant attempt runs. If the
            // strict attempt fails and its record is kept, PrepareValidation returns false even
            // when the tolerant one succeeds.
            if ((runFlags & 0x80) && hasDoctype && !strictDoctypeFailed)
            {
                try
                {
                    xml->ValidateNode(node, (runFlags & kKeepStrictBits) | 0x100040);
                    tolerant = false;
                }
                catch (const QoXMLValidatorException& strict)
                {
                    if (keepStrictRecords)
                        RecordException(strict, true);
                    baseLocationStack.Release();
                    currentBaseLocation.Release();
                }
            }
            if (!(runFlags & 0x80))
                xml->ValidateNode(node, (runFlags & kKeepSingleBits) | 0x100000);
            else if (tolerant)
            {
                // Handed over again so that the second attempt starts from the entity's word,
                // whatever the strict attempt left in the validator.
                if (entityImpl)
                    xml->SetDTDWord(entityImpl->dtdWord);
                xml->ValidateNode(node, (runFlags & kKeepMostBits) | 0x100000);
            }
            // Unless the run leaves IDs unchecked, they become the document's ID values.
            if (auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(xml); dtd && !(runFlags & 0x200))
                RecordIDValues(entityImpl, dtd->GetIDTable(), true);
        }
    }

    // Infoset.
    const bool plainInfoset = (runFlags & 0x4000100) == 0x4000100;
    bool build = plainInfoset ||
                 ((runFlags & 0xA000100) == 0xA000100 && (runFlags & 0x100000) && hintsOn && schemaLoaded);
    if (infoMode &&
        (HasReferencedEntities(entityImpl) || (!info.IsNull() && (info->GetComponentCategory() & 0x30) != 0)))
    {
        // Nothing was read in this run, but the installed object brings its own grammar. Setting
        // this lets the schema content pass below go ahead.
        schemaLoaded = true;
        build = true;
    }
    if (build && isDocument && xml)
    {
        if (!nested && entityImpl)
            xml->SetDeclarations(entityImpl->doctype);
        if (entityImpl)
            xml->SetDTDWord(entityImpl->dtdWord);
        // A plain infoset takes the run word as it is, while the other kind gets 0x2000000 added.
        // The next line takes the bit away from either when XIncludes are not to be resolved.
        const uint32_t xmlFlags = plainInfoset ? runFlags : runFlags | 0x2000000;
        xml->SetFlags(resolveXIncludes ? xmlFlags : xmlFlags & ~uint32_t(0x2000000));
        const QoInfoset_InformationItem built = xml->BuildInfoset(node, true);
        entity.SetNamespaceNodes(NamespaceDeclarationsOf(DocumentElement(built.GetNode())));
        // This is the item that Validate returns. Nested runs must not replace it with the infoset
        // of another document.
        if (!nested && plainInfoset)
            validatedInfoset = built;
    }
    // The validator comes from the shared pool, so the declarations of this document are taken off
    // it once the DTD work is done.
    if (xml)
        xml->ClearDeclarations();

    // Schema passes.
    QoXMLVal_SchemaValidator* schemaValidator = nullptr;
    QoXMLData* element = DocumentElement(node);
    // Both schema passes share one validator through this function, borrowed on first need. It
    // stands last in their conditions, so a run that skips them leaves the pool's schema validator
    // unreset.
    const auto borrowSchemaValidator = [&]()
    {
        if (schemaValidator == nullptr && pool != nullptr)
        {
            // In information mode the grammar is one the pool's validator may have read: it must
            // outlive the reset of the borrowing.
            if (auto* lent = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(
                    pool->GetValidator(QoXMLVal_EntityPool::CodeSchemaValidator));
                lent && infoMode)
                lent->KeepLoadedSchemasOnce();
            schemaValidator = dynamic_cast<QoXMLVal_SchemaValidator*>(
                pool->CreateValidator(16, QoSymbol(u"1.0"), this, entity, element));
            // A schema document is read against the schema for schemas, which the pool's validator
            // may not have read yet.
            if (auto* reader = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(schemaValidator))
                reader->LoadBuiltInSchemas();
        }
        return schemaValidator;
    };
    if ((runFlags & 0x100000) && schemaLoaded && isDocument && (runFlags & 0x11900004) &&
        borrowSchemaValidator())
    {
        schemaValidator->SetEntity(entity);
        // The grammar comes from the entity, either filled while the hints were loaded or brought
        // along by the installed object. It must be set after the borrowing, which resets the
        // validator.
        schemaValidator->SetGrammar(entityImpl ? entityImpl->grammar : QoSymbol());
        schemaValidator->SetRunState(0);
        try
        {
            schemaValidator->ValidateDocument(element, (runFlags & kKeepMostBits) | 0x100000);
        }
        catch (const QoXMLValidatorException&)
        {
            // The document's grammar is read: the editor of the invalid document asks it all the more.
            if (!nested)
                InstallRunInfo(node, runFlags, location, entity);
            throw;
        }
        if (auto* xsd = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(schemaValidator);
            xsd && !(runFlags & 0x200))
            RecordIDValues(entityImpl, xsd->GetIdTable(), false);
    }
    if ((runFlags & 0x7C00) && isDocument && (runFlags & 0x10000) && borrowSchemaValidator())
    {
        schemaValidator->SetEntity(entity);
        QoSymbol schema;
        try
        {
            // The mask keeps 0x17C00 but drops 0x40, 0x80 and the bits of the other passes. A run
            // word of 0x46517D80 arrives as 0x40017D00.
            schemaValidator->LoadSchemaDocument(schema, element, runFlags & 0x700FFF3F);
        }
        catch (const QoXMLValidatorException&)
        {
            // Whatever LoadSchemaDocument had put into schema before it failed stays on the
            // entity. The grammar is not set, as it is only for a schema that loaded.
            entity.SetSchema(schema);
            throw;
        }
        QoXMLValidatorSymbolSpaceImpl* space = GetRootSymbolSpace().GetPointer();
        if (entityImpl)
        {
            // A schema document is its own grammar, so the same symbol serves as schema and
            // grammar, and the entity changes from plain document to schema.
            entity.SetKind(QoXMLVal_entityImpl::KindXMLSchema);
            entity.SetSchema(schema);
            entity.SetGrammar(schema);
            if (pool && !record.location.IsEmpty())
            {
                // A namespace already on the record is kept; one is taken from the schema only
                // when the record has none.
                if (record.targetNamespace.IsEmpty())
                {
                    const QoSymbol name = schemaValidator->GetTargetNamespace(schema);
                    record.targetNamespace = name.c_str() ? name.c_str() : u"";
                }
                record.entity = entity;
                record.loader = schemaValidator;
                record.state = QoXMLVal_EntityPool::StateLoaded;
                pool->UpdateRecord(record);
            }
            // Only the first schema for a target namespace is registered in the space. A later one
            // for the same namespace does not displace it.
            if (schemaValidator->FindRegisteredSchema(schemaValidator->GetTargetNamespace(schema), space)
                    .IsNull())
                schemaValidator->RegisterSchema(schema, space, false);
        }
        if (!nested && (runFlags & QoXMLValidatorImpl::FlagKeepEntities))
            schemaValidator->MarkSymbolSpaceEntities(space);
    }

    // The entry object through which editors query what this run loaded.
    if (!nested)
        InstallRunInfo(node, runFlags, location, entity);
    return true;
}

namespace qovalidator_run_detail
{
// The schema documents a grammar stands for: its document list, or the schema document itself.
std::vector<QoSymbol> GrammarMembers(const QoSymbol& grammar)
{
    // An empty result means there is no grammar. A schema document without a document list stands
    // for itself, so that a single schema can be joined like a collection.
    const QoXMLVal_SchemaImpl* impl = QoXMLVal_Schema(grammar).GetImpl();
    if (impl == nullptr)
        return {};
    if (!impl->GetDocuments().empty())
        return impl->GetDocuments();
    return {grammar};
}

// The installed grammar with the members of the document's grammar added: a new grammar over the
// documents of both, the installed ones first. The installed grammar stays as it is when the document
// brings no document of its own, or when a global name of its documents is one the installed ones
// define already.
QoSymbol JoinGrammars(const QoSymbol& installed, const QoSymbol& added)
{
    const std::vector<QoSymbol> first = GrammarMembers(installed);
    std::vector<QoSymbol> more;
    for (const QoSymbol& member : GrammarMembers(added))
    {
        bool known = false;
        // Documents are compared by identity, not by namespace. With A and B installed and B and C
        // added, only C is new, and the joined grammar holds A, B and C.
        for (const QoSymbol& m : first)
            known = known || m.GetPointer() == member.GetPointer();
        if (!known)
            more.push_back(member);
    }
    if (first.empty() || more.empty())
        return installed;
    // The implementation exists here: GrammarMembers returns nothing for a grammar without one,
    // and an empty first list has already returned.
    QoXMLVal_SchemaValidator* validator = QoXMLVal_Schema(installed).GetImpl()->validator;
    QoXMLVal_Schema joined;
    try
    {
        for (const QoSymbol& member : first)
            joined.AddDocument(member, false, validator);
        for (const QoSymbol& member : more)
            joined.AddDocument(member, false, validator);
    }
    catch (const QoXMLValidatorException&)
    {
        // A clash shows up as an exception from AddDocument. The half-filled new grammar is
        // dropped, and the installed one was never changed.
        return installed;
    }
    return joined;
}
} // namespace qovalidator_run_detail

void QoXMLValidator::InstallRunInfo(QoXMLData* node, uint32_t runFlags, const QoSymbol& location,
                                    const QoSymbol& documentEntity)
{
    // With 0x8 the document is joined to what is installed; with 0x4 and no 0x8 nothing is
    // installed; otherwise the document's own entity becomes the target. A null target leaves the
    // present information object in place.
    QoSymbol target = documentEntity;
    if (runFlags & 0x8)
    {
        // The document's grammar joins the one installed.
        const QoSymbol installed = info.IsNull() ? QoSymbol() : info->GetComponent();
        const QoXMLVal_entityImpl* installedImpl = QoXMLVal_entity(installed).GetImpl();
        // An installed entity of category 1 is extended in place. In the other cases a fresh
        // entity is made from the installed doctype and grammar, so the installed entity itself is
        // not altered.
        if (installedImpl != nullptr && info->GetComponentCategory() == 1)
            target = installed;
        else
        {
            QoXMLVal_entity::Create(target, node, location);
            QoXMLVal_entity made(target);
            made.SetKind(QoXMLVal_entityImpl::KindXMLDocument);
            made.SetSymbolSpace(GetRootSymbolSpace().GetPointer());
            made.SetDoctype(QoXMLVal_entity::GetDoctypeOfEntity(installed));
            if (installedImpl != nullptr && (installedImpl->kind & 0x10) != 0)
            {
                const QoXMLVal_entityImpl* own = QoXMLVal_entity(documentEntity).GetImpl();
                made.SetGrammar(own != nullptr && own != installedImpl
                                    ? qovalidator_run_detail::JoinGrammars(installedImpl->grammar, own->grammar)
                                    : installedImpl->grammar);
                // The reference is what later makes HasReferencedEntities true, and so turns on
                // the infoset and the schema pass in information mode.
                made.AddReferencedEntity(installed);
            }
        }
        QoXMLVal_entity joined(target);
        // The document itself as installed joins nothing.
        const QoXMLVal_entityImpl* own = documentEntity.GetPointer() != target.GetPointer()
                                             ? QoXMLVal_entity(documentEntity).GetImpl()
                                             : nullptr;
        // What is merged depends on the kind. A document passes on its namespace declarations and
        // a doctype only if it has one, so a document without a DTD does not wipe the installed
        // doctype; a DTD passes its doctype, and a schema is added by reference.
        if (own != nullptr)
        {
            if (own->kind == QoXMLVal_entityImpl::KindXMLDocument)
            {
                joined.SetNamespaceNodes(own->namespaceNodes);
                if (!own->doctype.IsNull())
                    joined.SetDoctype(own->doctype);
            }
            else if (own->kind == QoXMLVal_entityImpl::KindDTD)
                joined.SetDoctype(own->doctype);
            else if ((own->kind & 0x10) != 0)
                joined.AddReferencedEntity(documentEntity);
        }
    }
    else if (runFlags & 0x4)
        return;
    if (target.IsNull())
        return;
    QoRefHandle<QoXMLValidatorInfoInterface> made(new QoXMLValidatorInfoImpl(target, this));
    SetInfo(made);
}

// An answer with handled set ends the run with the given result, and an empty answer sends the
// document through the passes. The record is the caller's, and RunPasses goes on to fill it.
QoXMLValidator::BuiltInAnswer QoXMLValidator::LoadBuiltInDocument(QoXMLVal_EntityPool::DocumentRecord& record,
                                                                  uint32_t runFlags)
{
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    // Without a pool or a known location there is nothing to look up, so the document is read in
    // the ordinary way.
    if (pool == nullptr || record.location.IsEmpty())
        return {};
    const bool nested = (runFlags & RunNested) != 0;
    switch (record.state)
    {
    case QoXMLVal_EntityPool::StateNotLoaded:
        try
        {
            // A false return means the pool did not prepare the document. Control then goes to the
            // end of the method, and the passes read it.
            if (!pool->PrepareDocument(record, this, runFlags))
                break;
            if (!nested && !(runFlags & 0x4))
                record = pool->FindByLocation(record.location.c_str());
        }
        catch (const QoXMLValidatorException& caught)
        {
            // A failed load counts as handled with a false result, so the passes do not try the
            // same document again.
            RecordException(caught, true);
            return {true, false};
        }
        return {true, true};
    case QoXMLVal_EntityPool::StateNothingToLoad:
        return {true, true};
    case QoXMLVal_EntityPool::StateLoaded:
    {
        QoXMLVal_entity entity(record.entity);
        QoXMLValidatorSymbolSpaceImpl* space = GetRootSymbolSpace().GetPointer();
        auto* loader = dynamic_cast<QoXMLVal_SchemaValidator*>(record.loader);
        const QoXMLVal_entityImpl* impl = entity.GetImpl();
        // The pool's record may have been loaded on behalf of another facade, so the schema is
        // also registered in this facade's symbol space, unless that space already has one for the
        // namespace.
        if (impl && (impl->kind == 16 || impl->kind == 32) && loader &&
            loader->FindRegisteredSchema(loader->GetTargetNamespace(impl->schema), space).IsNull())
        {
            entity.SetSymbolSpace(space);
            loader->SetEntity(entity);
            loader->RegisterSchema(impl->schema, space, false);
        }
        // Only an outermost run without 0x4 installs an information object, the same rule that
        // holds at the end of RunPasses for a document that was read.
        if (!nested && !(runFlags & 0x4))
        {
            entity.SetSymbolSpace(space);
            if (record.loader)
                record.loader->SetEntity(entity);
            QoRefHandle<QoXMLValidatorInfoInterface> made(new QoXMLValidatorInfoImpl(entity, this));
            SetInfo(made);
        }
        return {true, true};
    }
    default:
        break;
    }
    // Marked before the passes start, so a nested run that comes back to this location while the
    // document is being read is answered at once instead of reading it again. RunPasses sets
    // StateLoaded when a DTD or schema has been read.
    record.state = QoXMLVal_EntityPool::StateNothingToLoad;
    pool->UpdateRecord(record);
    return {};
}

bool QoXMLValidator::ValidateAsSchemaDocument(QoXMLData* node, uint32_t a)
{
    // Chooses 0x200000 or 0x400000 by the caller's 0x40 bit and adds the content and plain infoset
    // bits. If the caller picks none of the bits in 0x7C00, all five are set. An argument of
    // 0x40000080 becomes 0x46517D80.
    uint32_t runFlags = (a & 0x700F83FF) | ((a & 0x40) ? 0x200000 : 0x400000) | 0x6100100;
    runFlags |= (a & 0x7C00) ? ((a & 0x7C00) | 0x10000) : 0x17C00;
    return PrepareValidation(node, runFlags);
}

bool QoXMLValidator::ValidateDocumentOfAnyKind(QoXMLData* node, bool withInfo, uint32_t runFlags)
{
    // The 0x8 bit makes InstallRunInfo join the loaded grammar to the installed one instead of
    // replacing it.
    if (withInfo)
        runFlags |= 0x8;
    try
    {
        // A null node gets the kind -1, matches neither branch and ends in the same error as a
        // document of an unsupported kind.
        const int32_t kind = node ? node->GetKind() : -1;
        // The mask removes the caller's pass bits, and 0x600040 puts in those of the DTD pass. A
        // plain argument of 0x8 becomes 0x600048.
        if (kind == QoXMLDataKind::DTDDocument || kind == QoXMLDataKind::DTDFragment)
            return PrepareValidation(node, (runFlags & 0x700883BF) | 0x600040);
        // Only a document whose root is an XML Schema element gets through here. The added 0x80
        // gives its DTD, if it has one, the strict attempt followed by the tolerant one. Any other
        // XML document is refused, since it defines no grammar.
        if ((kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity) &&
            IsXMLSchemaElement(qovalidator_run_detail::DocumentElement(node)))
            return ValidateAsSchemaDocument(node, runFlags | 0x40000080);
        RaiseValidationError(k_Load_UnableToDetermineSchemaKind, qovalidator_run_detail::kRunSourceUnit, 1881,
                             nullptr, QoXMLValidatorExceptionValue(), nullptr, node);
    }
    catch (const QoXMLValidatorException& caught)
    {
        // PrepareValidation records the exceptions of its passes itself; this one serves mainly
        // the error raised just above, so that callers see a false return in either case.
        RecordException(caught, true);
    }
    return false;
}
