/*
 * Turns the text of DTD declarations into components and answers queries on them. A Create
 * function makes a component from a name and node; InitializeDeclaration then runs Load, which
 * splits the declaration text into tokens and fills the fields. External entities are read later,
 * on use: LoadExternal fetches the document and its replacement text, and CheckRecursion follows
 * references through other entities to find loops. The two share the checkPending mark, which
 * tells whether an entity still has to be followed. Other code holds components as QoSymbol
 * handles, whose class the free functions test before they cast.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLTokenList.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "io/store/QoXMLFileStorage.h"

namespace qovalentity_detail
{
constexpr const char16_t* SourceUnit = u"libs\\qoxmlvalidator\\src\\xml1.0\\QoXMLVal_EntityDeclImpl";

// Callers build on this not returning: LoadExternal, for one, uses the loaded document right after
// a test that raises when it is null. A null node is replaced by the marker for an unknown node,
// so the record has a node argument in either case.
[[noreturn]] void Raise(QoXMLValidatorImpl* validator, int32_t kind, int32_t line, const char16_t* clause,
                        const QoSymbol& value, QoXMLData* node, const QoSymbol& detail = QoSymbol(),
                        const QoSymbol& component = QoSymbol())
{
    RaiseValidationError(kind, SourceUnit, line, clause, QoXMLValidatorExceptionValue::Make(value, detail),
                         validator, node != nullptr ? node : GetUnknownNodeMarker(), component);
}

// A handle of a declaration, for the records that name it.
QoSymbol Handle(QoSymbolImpl* declaration)
{
    QoSymbol handle;
    handle = declaration;
    return handle;
}

// Literals, keywords and references of a declaration text; white space between them is dropped.
std::vector<std::u16string> SplitDeclaration(const char16_t* text, long long length = -1)
{
    // Quotes stay on the tokens, which is how later code tells a literal from a keyword. The text
    // SYSTEM "a.gif" NDATA gif gives four tokens, the second one still with its quotes.
    std::vector<std::u16string> tokens;
    QoXMLTokenList list(QoXMLCharsAndTokens_1_0::GetInstance(), text, length, 1, 52);
    const QoXMLCharsAndTokens* table = list.table;
    for (QoXMLTokenIterator it(&list, false); it != list.end; it.Next())
    {
        // The length test has to come first, since an empty token has no first character to look
        // at. That one character decides whether the token is white space.
        if (it.tokenLength == 0 || table->IsWhitespace(it.position[0]))
            continue;
        tokens.emplace_back(it.position, static_cast<size_t>(it.tokenLength));
    }
    return tokens;
}

bool IsQuoted(const std::u16string& token)
{
    // A lone quote character is not a quoted token. The size test also protects Unquote, which
    // takes size minus 2 characters: a pair of quotes with nothing between them has size 2 and
    // gives an empty text.
    return token.size() > 1 && (token[0] == u'"' || token[0] == u'\'') && token.back() == token[0];
}

std::u16string Unquote(const std::u16string& token)
{
    return IsQuoted(token) ? token.substr(1, token.size() - 2) : token;
}

std::u16string TextOf(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// The text of an external entity as written, read again from its location: without a byte order
// mark and without its text declaration, line ends not yet normalised. False when the location
// cannot be read.
bool ReadEntityText(std::u16string& out, const QoSymbol& location, QoIOEventHandler* handler)
{
    out.clear();
    try
    {
        int ignored = 0;
        const QoResourceIdentifier identifier(location.c_str(), &ignored);
        QoIORecoder decoder;
        CreateIODecoder(decoder, identifier, handler, QoIODecoderOptions());
        QoTextFrameBuffer buffer;
        CreateRecodingFileBuffer(buffer, decoder, location.c_str(), handler, QoIOAccessOptions());
        if (!buffer)
            return false;
        // The text arrives in windows, and each is appended before Next moves on, because the
        // window bounds are read from the buffer for the current one.
        for (const char16_t* data = buffer->First(); data != nullptr; data = buffer->Next())
            out.append(data, static_cast<size_t>(buffer->windowEnd - buffer->windowStart));
    }
    catch (const QoIOError&)
    {
        // Text gathered before the error is dropped, so a false answer comes with an empty string
        // and not with half an entity. Exceptions other than QoIOError pass through to the caller.
        out.clear();
        return false;
    }
    // The byte order mark must go first: the test for the text declaration matches at index 0 and
    // would miss it behind the mark.
    if (!out.empty() && out[0] == u'\uFEFF')
        out.erase(0, 1);
    // The white space after the five characters tells a text declaration from a processing
    // instruction whose name merely starts the same way, such as <?xml-stylesheet, which belongs
    // to the entity's text and stays.
    if (out.rfind(u"<?xml", 0) == 0 && out.size() > 5 &&
        (out[5] == u' ' || out[5] == u'\t' || out[5] == u'\r' || out[5] == u'\n'))
    {
        // A declaration without its closing ?> is left in the text, as there is no end to cut at.
        const size_t end = out.find(u"?>");
        if (end != std::u16string::npos)
            out.erase(0, end + 2);
    }
    return true;
}

QoXMLData* RootOf(QoXMLData* node)
{
    while (node != nullptr && node->GetParent() != nullptr)
        node = node->GetParent();
    return node;
}

} // namespace qovalentity_detail

namespace qve = qovalentity_detail;

// ---- the declaration base ----

QoXMLVal_DTDComponentImpl::QoXMLVal_DTDComponentImpl(const QoSymbol& declaredName, QoXMLData* declaringNode,
                                                     QoXMLVal_XMLValidator_1_0* dtdValidator)
    : name(declaredName), node(declaringNode), locationNode(declaringNode)
{
    // Without a validator the base URI stays null, and ResolveSystemId then returns a relative
    // system literal as written.
    validator = dtdValidator;
    if (dtdValidator == nullptr)
        return;
    // The base is taken now, while the declaration is being read, because the facade's current
    // location moves on. A relative system literal resolved at a later use still goes by the place
    // of its declaration.
    if (QoXMLValidator* facade = dtdValidator->GetOwner())
        baseURI = facade->GetCurrentBaseLocation();
    SetEntity(dtdValidator->GetEntity());
    if (!IsOutsideFragment(declaringNode))
        locationNode = dtdValidator->GetCurrentNode();
}

QoSymbol& QoXMLVal_DTDComponentImpl::GetName(QoSymbol& out) const
{
    out = name;
    return out;
}

uint64_t QoXMLVal_DTDComponentImpl::GetHash() const
{
    // Hash and Equals must go by the same thing, the name alone. Two declarations of one name with
    // different values are equal here; changing one method without the other would break lookups
    // in sets.
    return name.GetHash();
}

bool QoXMLVal_DTDComponentImpl::Equals(const QoSymbol& other) const
{
    if (other.IsNull())
        return false;
    QoSymbol otherName;
    other.GetNameText(otherName);
    return name.Compare(otherName) == 0;
}

void QoXMLVal_DTDComponentImpl::UpdateExternalFlag(QoXMLData* from)
{
    // Just the direct parent counts: under a DTD document or DTD fragment the flag becomes 1,
    // under another kind of parent it is set back to 0.
    const QoXMLData* n = from != nullptr ? from : node;
    if (n == nullptr || n->GetParent() == nullptr)
        return;
    const int32_t kind = n->GetParent()->GetKind();
    external = kind == QoXMLDataKind::DTDDocument || kind == QoXMLDataKind::DTDFragment ? 1 : 0;
}

// Load is virtual and would not reach the derived class from the base constructor, so it needs
// this separate call after construction. The Create functions below do not make it; until it is
// made, the fields that Load fills keep their initial values.
bool QoXMLVal_DTDComponentImpl::InitializeDeclaration()
{
    UpdateExternalFlag(nullptr);
    return Load(node);
}

QoXMLVal_XMLValidator_1_0* QoXMLVal_DTDComponentImpl::GetDTDValidator() const
{
    // The kind test guards the static_cast: the inherited pointer may refer to another sort of
    // validator, for which the answer is null. Callers therefore have to handle null even when a
    // validator is set.
    return validator != nullptr && validator->GetKind() == 1
               ? static_cast<QoXMLVal_XMLValidator_1_0*>(validator)
               : nullptr;
}

// ---- entity declarations ----

QoXMLVal_EntityDeclImpl::QoXMLVal_EntityDeclImpl(const QoSymbol& declaredName, QoXMLData* declaringNode,
                                                 QoXMLVal_XMLValidator_1_0* dtdValidator,
                                                 const QoSymbol& value, bool isPredefined)
    : QoXMLVal_DTDComponentImpl(declaredName, declaringNode, dtdValidator), replacementText(value),
      predefined(isPredefined ? 1 : 0)
{
}

// The records of GEDecl and PEDecl name this one as their parent, which lets the IsKindOf test in
// GetEntityDecl accept both. It is a local static, built at the first call.
const QoSymbolImplClass* QoXMLVal_EntityDeclImpl::GetEntityDeclClass()
{
    static const QoSymbolImplClass record(GetXMLValidationComponentClass(), u"EntityDecl");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_GEDeclImpl::GetGEDeclClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_GEDeclImpl, QoXMLVal_EntityDeclImpl> record(
        GetEntityDeclClass(), u"GEDecl");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_PEDeclImpl::GetPEDeclClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_PEDeclImpl, QoXMLVal_EntityDeclImpl> record(
        GetEntityDeclClass(), u"PEDecl");
    return &record;
}

// The first token decides the form. A quoted literal makes an internal entity, whose replacement
// text is computed here. Anything else is read as an external identifier, which fills the public
// and system literals and leaves the text to LoadExternal.
bool QoXMLVal_EntityDeclImpl::Load(QoXMLData* declaration)
{
    QoXMLVal_XMLValidator_1_0* dtd = GetDTDValidator();
    if (dtd == nullptr || declaration == nullptr)
        return false;
    // Namespaces in XML does not allow a colon in entity names, so the test applies when the
    // validator works with namespaces.
    if ((dtd->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagNamespaces) != 0 && name.FindChar(u':') >= 0)
        qve::Raise(dtd, k_XMLNC_NoColonInName, __LINE__, u"entity", name, declaration);
    std::vector<std::u16string> tokens = qve::SplitDeclaration(declaration->GetText());
    if (!tokens.empty() && qve::IsQuoted(tokens[0]))
    {
        QoXMLVal_XMLValidator_1_0::StateSaver saver(*dtd);
        dtd->SetMode(QoXMLVal_XMLValidator_1_0::ModeEntityValue);
        // The literal is kept as written between its quotes, before line ends and references are
        // touched; replacementText holds the processed form.
        const std::u16string written = tokens[0].substr(1, tokens[0].size() - 2);
        literal = QoSymbol(written);
        // Line ends of the literal are normalised before its references are replaced: a CR that a
        // character reference writes stays.
        QoSymbol normalised;
        QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(normalised, written.c_str(),
                                                     static_cast<long long>(written.size()));
        const std::u16string value =
            normalised.IsNull() ? std::u16string() : std::u16string(normalised.c_str());
        QoXMLValTextPieces pieces;
        // When ExpandFully answers false there are no pieces to join, and the normalised text
        // itself becomes the replacement text.
        if (dtd->GetEntityResolver()->ExpandFully(QoXMLVal_XMLValidator_1_0::ModeEntityValue, value.c_str(),
                                                  static_cast<long long>(value.size()), true, pieces))
            JoinPieces(replacementText, pieces);
        else
            replacementText = value.empty() ? literal : QoSymbol(value);
        return true;
    }
    // A parameter entity reference may stand where the external identifier is expected. Its
    // expansion is split again, so that a reference standing for SYSTEM "a.ent" yields the keyword
    // and the literal as separate tokens.
    if (!tokens.empty() && QoXMLCharsAndTokens_IsPEReference(dtd->GetCharsAndTokens(), tokens[0].c_str(),
                                                             static_cast<int64_t>(tokens[0].size())))
    {
        QoSymbol expanded;
        dtd->GetEntityResolver()->ExpandFullyToSymbol(expanded, dtd->GetMode(), tokens[0].c_str(),
                                                      static_cast<long long>(tokens[0].size()), true);
        tokens = qve::SplitDeclaration(expanded.c_str());
    }
    // An empty declaration gets one empty token. That keeps tokens[0] valid below, and
    // ReadExternalIdentifier, finding neither P nor S as first letter, raises the "ExternalID"
    // error.
    if (tokens.empty())
        tokens.emplace_back();
    std::u16string literals;
    // The tokens are joined with their quotes still on, because ReadExternalIdentifier splits the
    // string once more and needs them to recognise the literals.
    for (size_t i = 1; i < tokens.size(); ++i)
        literals += tokens[i] + u" ";
    ReadExternalIdentifier(dtd, declaration, tokens[0].c_str(), literals.c_str(), publicLiteral,
                           systemLiteral);
    return true;
}

// The notation name is looked for first, then the base class reads the rest. In SYSTEM "a.gif"
// NDATA gif the keyword is token 2 and the name token 3. A name found here makes IsParsed false,
// which stops LoadExternal from fetching the entity. The bound i + 1 keeps the access to the
// following token inside the list.
bool QoXMLVal_GEDeclImpl::Load(QoXMLData* declaration)
{
    QoXMLVal_XMLValidator_1_0* dtd = GetDTDValidator();
    if (dtd != nullptr && declaration != nullptr)
    {
        const std::vector<std::u16string> tokens = qve::SplitDeclaration(declaration->GetText());
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
        {
            if (tokens[i] != u"NDATA")
                continue;
            dtd->GetEntityResolver()->ExpandFullyToSymbol(notationName, dtd->GetMode(), tokens[i + 1].c_str(),
                                                          static_cast<long long>(tokens[i + 1].size()), true);
            break;
        }
    }
    return QoXMLVal_EntityDeclImpl::Load(declaration);
}

// CheckRecursion uses this override to choose the references it follows: general entities are
// searched for general references, parameter entities for parameter references.
bool QoXMLVal_GEDeclImpl::IsReferenceToken(std::u16string_view token) const
{
    return QoXMLCharsAndTokens_IsEntityReference(QoXMLCharsAndTokens_1_0::GetInstance(), token.data(),
                                                 static_cast<int64_t>(token.size()));
}

bool QoXMLVal_PEDeclImpl::IsReferenceToken(std::u16string_view token) const
{
    return QoXMLCharsAndTokens_IsPEReference(QoXMLCharsAndTokens_1_0::GetInstance(), token.data(),
                                             static_cast<int64_t>(token.size()));
}

// The flag changes after the base call, so it stays as it was if that call raises. Internal
// parameter entities clear it too, while the unchecked calls from CheckRecursion leave it alone.
void QoXMLVal_PEDeclImpl::LoadExternal(bool check)
{
    QoXMLVal_EntityDeclImpl::LoadExternal(check);
    if (check)
        if (QoXMLVal_XMLValidator_1_0* dtd = GetDTDValidator())
            dtd->SetOnlyInternalMarkup(false);
}

// The literal is returned unchanged when it has a scheme or no base URI is known, and a null
// literal gives a null result. Otherwise a relative name such as ent/a.ent is resolved against the
// base stored at construction.
QoSymbol& QoXMLVal_EntityDeclImpl::ResolveSystemId(QoSymbol& out) const
{
    out = systemLiteral;
    if (systemLiteral.IsNull())
        return out;
    QoResourceIdentifier identifier(systemLiteral.c_str());
    if (identifier.HasScheme() || baseURI.IsNull())
        return out;
    const QoString resolved =
        ResolveURI(baseURI.c_str(), systemLiteral.c_str(), systemLiteral.c_str(), nullptr, 0, false);
    out = QoSymbol(resolved.c_str());
    return out;
}

// The check argument says whether this use settles the recursion mark. Internal entities have
// nothing to load and just get their references followed; unparsed entities are left alone, as
// their data is not XML text.
void QoXMLVal_EntityDeclImpl::LoadExternal(bool check)
{
    if (IsInternal())
    {
        if (check)
        {
            CheckRecursion(nullptr);
            checkPending = 0;
        }
        return;
    }
    if (!IsParsed())
        return;
    QoXMLVal_XMLValidator_1_0* dtd = GetDTDValidator();
    QoSymbol location;
    ResolveSystemId(location);
    QoXMLValidator* facade = dtd != nullptr ? dtd->GetOwner() : nullptr;
    // This test stands before the one on checkPending because an entity already loaded can still
    // be referenced from inside itself. Its location on the base stack shows that it is being
    // processed right now.
    if (facade != nullptr && facade->IsBaseLocationOnStack(location))
        qve::Raise(dtd, k_XMLWFC_NoRecursion, __LINE__, u"external", systemLiteral, node, QoSymbol(),
                   qve::Handle(this));
    if (checkPending == 0)
        return;
    const QoSymbol shown = publicLiteral.IsNull() ? location : publicLiteral;
    QoSymbol errorText;
    QoXMLData* loaded = nullptr;
    if (facade != nullptr)
        loaded = facade->LoadDocument(publicLiteral.c_str(), location.c_str(), GetDocumentKind(), errorText,
                                      false, qve::RootOf(node));
    else
        errorText = QoSymbol(u"no document loader");
    // In content the loaded document has to be an external entity, or an XML document that
    // LacksDoctypeAndStandalone accepts. Outside content mode a document that loaded is enough.
    const bool inContent = dtd != nullptr && dtd->GetMode() == QoXMLVal_XMLValidator_1_0::ModeContent;
    if (loaded == nullptr ||
        (inContent && loaded->GetKind() != QoXMLDataKind::XMLEntity &&
         !(loaded->GetKind() == QoXMLDataKind::XMLDocument && QoXMLData::LacksDoctypeAndStandalone(loaded))))
        qve::Raise(dtd, k_XMLWFC_XMLProduction, __LINE__, u"external_entity_load", shown, node, errorText,
                   qve::Handle(this));
    // From here on facade is not null: without one, loaded stays null and the test above has
    // raised. The dereference below depends on that.
    entityDocument = loaded;
    // The replacement text is the entity's text as written; only an entity that cannot be read again
    // (a built-in document) gets its tree written back.
    const auto* storage = dynamic_cast<const QoXMLFileStorage*>(facade->GetDependencies());
    std::u16string written;
    if (qve::ReadEntityText(written, location,
                            storage != nullptr && storage->GetEventHandler() != nullptr
                                ? storage->GetEventHandler()
                                : &QoIODefaultEventHandler::Instance()))
    {
        QoSymbol normalised;
        QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(normalised, written.c_str(),
                                                     static_cast<long long>(written.size()));
        replacementText = written.empty() ? QoSymbol(u"") : normalised;
    }
    else
    {
        QoString text;
        QoXMLDataWriteOptions options(0, u"\t", true, false, u"\r", nullptr, false, true, 0, true);
        // The XML declaration is skipped to match ReadEntityText, which cuts it from the text.
        // Taking the current length as position puts each child behind the ones already written.
        for (QoXMLDataChildPos pos = loaded->BeginChildren(); !loaded->IsEnd(pos); pos = pos->next)
        {
            if (pos->node->GetKind() == QoXMLDataKind::XMLDecl)
                continue;
            long long position = text.GetLength();
            pos->node->WriteXML(text, position, 0, &options);
        }
        replacementText = QoSymbol(text.c_str());
    }
    if (QoXMLDataStore* store = loaded->GetStore())
        store->SetSourceURL(location.c_str());
    // After an unchecked load the mark stays set. CheckRecursion depends on this: it loads an
    // entity with false, sees the mark, follows the references and then clears it.
    checkPending = check ? 0 : 1;
}

// Walks the references depth first, with the chain holding the entities now being expanded. If a
// refers to b and b back to a, the second entry into a finds itself in the chain and raises,
// showing &a;, the reference that closed the loop.
void QoXMLVal_EntityDeclImpl::CheckRecursion(const Chain* chain)
{
    if (predefined != 0)
        return;
    QoXMLVal_XMLValidator_1_0* dtd = GetDTDValidator();
    // A loop is a fault of the reference that starts the expansion: the record stands where the
    // document makes it (the node being validated), the declaration when no such node is known.
    QoXMLData* at = dtd != nullptr && dtd->GetCurrentNode() != nullptr ? dtd->GetCurrentNode() : node;
    uint32_t length = 0;
    for (const Chain* entry = chain; entry != nullptr; entry = entry->next)
    {
        if (entry->entity == this)
            qve::Raise(dtd, k_XMLWFC_NoRecursion, __LINE__, u"internal",
                       QoSymbol(std::u16string(chain->reference)), at, QoSymbol(), qve::Handle(this));
        ++length;
    }
    // Nesting deeper than the expansion limit ends here, before the stack does.
    const uint32_t maxDepth =
        dtd != nullptr ? dtd->GetExpansionLimits().maxDepth : QoXMLDataEntityLimits().maxDepth;
    // The length counts the enclosing entities, zero for the first. With a limit of 2, a calling b
    // calling c raises on entry to c, which has two entities above it.
    if (length >= maxDepth)
        RaiseValidationError(k_Other_RecursionLimitReached, qve::SourceUnit, __LINE__,
                             u"entity_expansion_depth",
                             QoXMLValidatorExceptionValue::MakeWithNumber(maxDepth, name, QoSymbol()), dtd,
                             at != nullptr ? at : GetUnknownNodeMarker(), qve::Handle(this));
    // References are looked up through the validator, so without one the walk ends here, after the
    // loop and depth tests.
    if (dtd == nullptr)
        return;
    // The chain entry lives on this stack frame and is linked to the caller's, so it must not be
    // kept beyond the nested call. The same holds for its reference, a view into a string local to
    // one turn of the loop below.
    Chain head{chain, this, {}};
    QoXMLTokenList list(dtd->GetCharsAndTokens(), replacementText.c_str(), -1, 0, 52);
    StoreShortName(&list, GetReferenceDelimiters());
    for (QoXMLTokenIterator it(&list, false); it != list.end; it.Next())
    {
        const std::u16string_view token = it.token.View();
        if (token.empty() || !IsReferenceToken(token))
            continue;
        const std::u16string reference(token);
        head.reference = reference;
        // A reference that finds no entity is passed over here without an error.
        const QoSymbol found = dtd->FindEntity(reference.c_str(), node, false, false);
        QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(found);
        if (entity == nullptr)
            continue;
        // The load must come first, as an external entity has no text to search before it.
        entity->LoadExternal(false);
        // An entity is followed while its mark is set, so one that is referenced twice is walked
        // once. The mark may be cleared only after the nested call: clearing it earlier would make
        // a reference back to this entity look finished and hide the loop.
        if (entity->checkPending != 0)
        {
            entity->CheckRecursion(&head);
            entity->checkPending = 0;
        }
    }
}

QoXMLData* QoXMLVal_EntityDeclImpl::GetEntityDocument()
{
    // Passing the mark itself makes a first use a checked one, while later uses skip the work
    // already done.
    LoadExternal(checkPending != 0);
    if (entityDocument != nullptr)
        return entityDocument;
    // One node, made at the first need, serves all entities without a document, so a change to it
    // would show up for every one of them.
    static QoXMLData* const empty = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLEntity, nullptr);
    return empty;
}

// The document is let go without being deleted, since the file store owns it. The replacement text
// stays until the next load overwrites it; for an internal entity the mark just brings another
// recursion check.
void QoXMLVal_EntityDeclImpl::MarkForReload()
{
    entityDocument = nullptr;
    checkPending = 1;
}

// ---- XML declarations and notations ----

const QoSymbolImplClass* QoXMLVal_XMLDeclImpl::GetXMLDeclClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_XMLDeclImpl, QoXMLVal_XMLValidationComponentImpl> record(
        GetXMLValidationComponentClass(), u"XMLDecl");
    return &record;
}

// Pseudo-attributes are child nodes of the declaration. One that is absent leaves its field
// untouched, and other names are ignored. A null node counts as success.
bool QoXMLVal_XMLDeclImpl::Load(QoXMLData* declaration)
{
    if (declaration == nullptr)
        return true;
    for (QoXMLDataChildPos pos = declaration->BeginChildren(); !declaration->IsEnd(pos); pos = pos->next)
    {
        const std::u16string attribute = qve::TextOf(pos->node->GetName());
        QoSymbol* target = attribute == u"version"      ? &version
                           : attribute == u"encoding"   ? &encoding
                           : attribute == u"standalone" ? &standalone
                                                        : nullptr;
        if (target != nullptr)
            *target = QoSymbol(pos->node->GetText());
    }
    return true;
}

const QoSymbolImplClass* QoXMLVal_NotationDeclImpl::GetNotationDeclClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_NotationDeclImpl, QoXMLVal_XMLValidationComponentImpl> record(
        GetXMLValidationComponentClass(), u"NotationDecl");
    return &record;
}

bool QoXMLVal_NotationDeclImpl::Load(QoXMLData* declaration)
{
    if ((validator != nullptr && (validator->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagNamespaces) != 0) &&
        name.FindChar(u':') >= 0)
        qve::Raise(validator, k_XMLNC_NoColonInName, __LINE__, u"notation", name, declaration);
    if (declaration == nullptr)
        return true;
    // The keyword is null because a notation's text still begins with it, whereas an entity passes
    // it separately.
    ReadExternalIdentifier(validator, declaration, nullptr, declaration->GetText(), publicId, systemId);
    return true;
}

// ---- creation and handle queries ----

void CreateGEDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator,
                  const QoSymbol& value, bool predefined)
{
    // The value serves as replacement text until loading sets another. The predefined entities,
    // which have no node to load from, keep it for good.
    out._SetImpl(new QoXMLVal_GEDeclImpl(name, node, validator, value, predefined));
}

void CreatePEDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator,
                  const QoSymbol& value)
{
    out._SetImpl(new QoXMLVal_PEDeclImpl(name, node, validator, value, false));
}

void CreateXMLDecl(QoSymbol& out, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator)
{
    out._SetImpl(new QoXMLVal_XMLDeclImpl(QoSymbol(u"XMLDecl"), node, validator));
}

void CreateNotationDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node,
                        QoXMLVal_XMLValidator_1_0* validator)
{
    out._SetImpl(new QoXMLVal_NotationDeclImpl(name, node, validator));
}

// The kind test accepts derived classes and must precede the cast, because a handle can hold any
// component. The queries below go through here and so need no tests of their own.
QoXMLVal_EntityDeclImpl* GetEntityDecl(const QoSymbol& handle)
{
    if (handle.IsNull() || !handle.IsKindOf(QoXMLVal_EntityDeclImpl::GetEntityDeclClass()))
        return nullptr;
    return static_cast<QoXMLVal_EntityDeclImpl*>(handle.GetPointer());
}

bool IsInternalEntity(const QoSymbol& handle)
{
    const QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(handle);
    return entity != nullptr && entity->IsInternal();
}

bool IsPredefinedEntity(const QoSymbol& handle)
{
    const QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(handle);
    return entity != nullptr && entity->IsPredefined();
}

bool IsParsedEntity(const QoSymbol& handle)
{
    const QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(handle);
    return entity != nullptr && entity->IsParsed();
}

QoSymbol GetEntityValue(const QoSymbol& handle)
{
    QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(handle);
    if (entity == nullptr)
        return QoSymbol();
    // An entity still marked gets the full check here. For an external one already loaded, the
    // call still tests whether the entity is being used inside itself.
    entity->LoadExternal(entity->IsCheckPending());
    return entity->GetReplacementText();
}

QoXMLData* GetEntityDocumentOf(const QoSymbol& handle)
{
    QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(handle);
    return entity != nullptr ? entity->GetEntityDocument() : nullptr;
}

void MarkEntityForReload(const QoSymbol& handle)
{
    if (QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(handle))
        entity->MarkForReload();
}

namespace
{
// The texts are character references so that the result counts as data: &lt; gives &#60;, which
// yields a < that does not open a tag. The data pointers are later used as terminated strings, so
// entries must remain plain literals.
constexpr std::u16string_view predefinedEntities[][2] = {
    {u"lt", u"&#60;"}, {u"gt", u"&#62;"}, {u"amp", u"&#38;"}, {u"apos", u"&#39;"}, {u"quot", u"&#34;"}};
constexpr size_t predefinedCount = std::size(predefinedEntities);
} // namespace

const QoSymbol& GetPredefinedEntities()
{
    static const QoSymbol set = []
    {
        // The set bears the name of the general entity space of a DOCTYPE, whose place it takes in
        // GetDTDDeclarations.
        QoSymbol entities = QoSymbol::MakeSet(QoSymbol(u"/GEDecl"));
        for (const auto& entry : predefinedEntities)
        {
            QoSymbol entity;
            CreateGEDecl(entity, QoSymbol(entry[0].data()), nullptr, nullptr, QoSymbol(entry[1].data()),
                         true);
            entities.SetInsert(entity, false);
        }
        return entities;
    }();
    return set;
}

const QoSymbol& FindPredefinedEntity(std::u16string_view name)
{
    // Every reference in content looks here; five comparisons cost less than the set's ordered search.
    static const std::array<QoSymbol, predefinedCount> members = []
    {
        std::array<QoSymbol, predefinedCount> found;
        // The handles are stored in table order, so index i means the same entity in both arrays.
        // They come from the shared set, and being static they keep the returned references valid.
        for (size_t i = 0; i < predefinedCount; ++i)
            found[i] = GetPredefinedEntities().SetFindText(predefinedEntities[i][0].data());
        return found;
    }();
    for (size_t i = 0; i < predefinedCount; ++i)
        if (name == predefinedEntities[i][0])
            return members[i];
    return QoSymbol::GetEmpty();
}

void ReadExternalIdentifier(QoXMLValidatorImpl* validator, QoXMLData* node, const char16_t* keyword,
                            const char16_t* literals, QoSymbol& publicLiteral, QoSymbol& systemLiteral)
{
    std::vector<std::u16string> tokens = qve::SplitDeclaration(literals);
    // With the keyword put in front, both ways of calling give the same layout: keyword at 0,
    // literals from 1 on.
    if (keyword != nullptr)
        tokens.insert(tokens.begin(), std::u16string(keyword));
    const char16_t first = tokens.empty() || tokens[0].empty() ? 0 : tokens[0][0];
    if (first == u'P')
    {
        if (tokens.size() > 1)
            publicLiteral = QoSymbol(qve::Unquote(tokens[1]));
        // The quote test keeps a following keyword from being taken as system literal: in PUBLIC
        // "p" NDATA gif token 2 is NDATA, and the system literal stays as it was.
        if (tokens.size() > 2 && qve::IsQuoted(tokens[2]))
            systemLiteral = QoSymbol(qve::Unquote(tokens[2]));
    }
    else if (first == u'S')
    {
        if (tokens.size() > 1)
            systemLiteral = QoSymbol(qve::Unquote(tokens[1]));
    }
    else
    {
        qve::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"ExternalID", QoSymbol(), node);
    }
    // The test runs for both forms, after the quotes are off. A fragment identifier is not part of
    // a system identifier in XML.
    if (systemLiteral.FindChar(u'#') >= 0)
        qve::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"uri_fragment", systemLiteral, node);
}

// ---- the DOCTYPE ----

QoXMLVal_doctypedeclImpl::QoXMLVal_doctypedeclImpl(const QoSymbol& declarationSpaces,
                                                   QoXMLData* declaringNode,
                                                   QoXMLVal_XMLValidator_1_0* dtdValidator)
    : QoXMLVal_DTDComponentImpl(QoSymbol(u"doctypedecl"), declaringNode, dtdValidator),
      spaces(declarationSpaces)
{
}

const QoSymbolImplClass* QoXMLVal_doctypedeclImpl::GetDoctypeDeclClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_doctypedeclImpl, QoXMLVal_XMLValidationComponentImpl> record(
        GetXMLValidationComponentClass(), u"doctypedecl");
    return &record;
}

void CreateDoctypeDecl(QoSymbol& out, const QoSymbol& spaces, QoXMLData* node,
                       QoXMLVal_XMLValidator_1_0* validator)
{
    out._SetImpl(new QoXMLVal_doctypedeclImpl(spaces, node, validator));
}

// The test is for the exact class, as the cast needs a DOCTYPE component; other handles give the
// empty symbol.
QoSymbol GetDTDDeclarationSpaces(const QoSymbol& doctype)
{
    if (doctype.IsNull() || !doctype.IsClass(QoXMLVal_doctypedeclImpl::GetDoctypeDeclClass()))
        return QoSymbol();
    return static_cast<const QoXMLVal_doctypedeclImpl*>(doctype.GetPointer())->GetSpaces();
}

QoSymbol GetDTDDeclarations(const QoSymbol& doctype, const char16_t* space)
{
    // A DOCTYPE without spaces also falls back to the predefined entities, so that references such
    // as &amp; resolve in a document that has no DTD.
    const QoSymbol spaces = GetDTDDeclarationSpaces(doctype);
    if (spaces.IsNull() && std::u16string_view(space) == u"/GEDecl")
        return GetPredefinedEntities();
    return spaces.SetFindText(space);
}

QoSymbol GetDTDRootElementName(const QoSymbol& doctype)
{
    // The root name is kept among the spaces as a pair under this key, with the name as its second
    // half.
    const QoSymbol pair = GetDTDDeclarationSpaces(doctype).SetFindText(u".RootElementName");
    return pair.IsNull() ? QoSymbol() : pair.GetPairSecond();
}
