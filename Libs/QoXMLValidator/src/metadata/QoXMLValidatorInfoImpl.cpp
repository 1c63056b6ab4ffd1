/*
 * Answers questions about the grammar of one entity: which declaration governs a node, which names
 * fit at a place, and how to write them with prefixes. The entity kind steers the queries: 4 is
 * answered from the doctype, 16 from the schema, and 1 from its referenced entities ("guests") or
 * its doctype. Node queries walk down from the root element through types, applying xsi:type on
 * the way. Found declarations and name lists are kept between calls, so RefreshKeptDeclarations
 * must run before the kept maps are read or filled. Two prefix tables, one for elements and one
 * for attributes, are filled on first use and shared by the naming methods.
 */
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorLookups.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_DTDGeneration.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_DTDConversion.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/qocore/QoStringHeader.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"

namespace
{
// Passed with __LINE__ to the errors raised in this unit.
constexpr const char16_t* kSourceUnit = u"Libs\\QoXMLValidator\\src\\metadata\\QoXMLValidatorInfoImpl";
constexpr std::u16string_view kXIncludeNamespace = u"http://www.w3.org/2001/XInclude";

// The view borrows the symbol's characters, so it must not outlive them; copy it into a string
// when the symbol is a temporary. A null symbol and a symbol without text both read as empty,
// which lets namespaces be compared without separate null tests.
std::u16string_view InfoView(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? std::u16string_view(s.c_str()) : std::u16string_view();
}

// Building a string_view from a null pointer is undefined, so null is turned into the empty view
// here.
std::u16string_view InfoView(const char16_t* s)
{
    return s ? std::u16string_view(s) : std::u16string_view();
}

// Empty text becomes the null symbol, so an absent prefix or namespace has one form in the name
// parts built here.
QoSymbol Sym(std::u16string_view text)
{
    return text.empty() ? QoSymbol() : QoSymbol(std::u16string(text));
}

std::vector<QoSymbol> Members(const QoSymbol& s)
{
    return SymbolMembers(s);
}

// Calls f with each member of a set or vector symbol in turn, without copying them out; stops at the
// first call that answers false.
template <class F>
void EachMember(const QoSymbol& s, F f)
{
    if (!s.GetPointer())
        return;
    if (s.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
    {
        for (const QoSymbol& m : *static_cast<const QoSymbolSetImpl*>(s.GetPointer()))
            if (!f(m))
                return;
        return;
    }
    // The count is taken once before the loop, so f must not add or remove members of the vector
    // it is being shown.
    for (uint64_t i = 0, n = s.GetCount(); i < n; ++i)
        if (!f(s.VectorGetAt(i)))
            return;
}

// Case-insensitive order of the names lists (ASCII letters folded to lower case).
int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Reached when the shorter text is a prefix of the longer after folding; the shorter sorts
    // first. "ab" against "Abc" matches for two characters and gives -1, while "Zeta" against
    // "alpha" is decided above by z and a and gives 1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The prefix made for the number: "n" and its decimal digits.
std::u16string GeneratedPrefix(int number)
{
    std::u16string out(1, u'n');
    for (const char digit : std::to_string(number))
        out.push_back(char16_t(digit));
    return out;
}

// Checked downcast: a null symbol or one of another class gives null, so callers test the result
// and not the class.
QoXMLVal_XMLDeclImpl* AsXMLDecl(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_XMLDeclImpl::GetXMLDeclClass())
               ? static_cast<QoXMLVal_XMLDeclImpl*>(s.GetPointer())
               : nullptr;
}

QoXMLVal_SchemaImpl* AsSchemaImpl(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass())
               ? static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer())
               : nullptr;
}

// Type kinds are tested as bits because several of them share one symbol space, while the other
// kinds must match exactly. 0 means that the kind has no space, which the lookup treats as not
// found.
int SpaceOfKind(int32_t kind)
{
    if (kind & MetaAnyType)
        return SymbolSpaceTypes;
    if (kind == MetaAttribute)
        return SymbolSpaceAttributes;
    if (kind == MetaElement)
        return SymbolSpaceElements;
    if (kind == MetaNotation)
        return SymbolSpaceNotations;
    return 0;
}

bool IsTypeComponent(const QoSymbol& c)
{
    return AsComplexType(c) != nullptr || AsSimpleType(c) != nullptr;
}

// Every element declaration, attribute declaration and type definition a schema document holds,
// global and local, in document order; each component once.
class ComponentWalk
{
public:
    std::vector<QoSymbol> elements, attributes, types;

    // The lists and the set of visited components live as long as the walk object. A second
    // document given to the same walk would therefore list only what the first did not reach.
    void Document(QoXMLVal_SchemaImpl& schema)
    {
        for (const QoSymbol& c : schema.GetGlobals())
            Component(c, 0);
    }

private:
    // Adds a component to its list before going into its parts, which gives parents before
    // children. Marking it as seen before the descent is what ends recursion through components
    // that refer back to each other. A nested local element costs five levels (type, particle,
    // group, particle, element), so a chain of them through single groups runs about 51 deep
    // before the limit of 256 cuts it. The depth test comes before the marking, so a component
    // refused for depth can still be listed when a shorter way leads to it.
    void Component(const QoSymbol& c, int depth)
    {
        if (!c.GetPointer() || depth > 256 || !seen.insert(c.GetPointer()).second)
            return;
        if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(c))
        {
            elements.push_back(c);
            // The descent takes the local type and not the resolved typeDefinition: a named global
            // type is reached as a global of its own document, and following it here could pull in
            // types of another document.
            Component(e->localType, depth + 1);
        }
        else if (QoXMLVal_AttributeDeclarationImpl* a = AsAttributeDeclaration(c))
        {
            attributes.push_back(c);
            Component(a->localType, depth + 1);
        }
        else if (QoXMLVal_AttributeUseImpl* u = AsAttributeUse(c))
        {
            // A use of a global declaration names it; only a local one is new here.
            if (QoXMLVal_AttributeDeclarationImpl* d = u->GetDeclaration(); d && !d->IsGlobal())
                Component(u->attributeDeclaration, depth + 1);
        }
        else if (QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(c))
        {
            types.push_back(c);
            Component(t->explicitParticle, depth + 1);
            for (const QoSymbol& u : t->localAttributeUses)
                Component(u, depth + 1);
            Component(t->simpleTypeChild, depth + 1);
        }
        else if (QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(c))
        {
            types.push_back(c);
            for (const QoSymbol& child : s->childTypes)
                Component(child, depth + 1);
        }
        else if (QoXMLVal_ParticleImpl* p = AsParticle(c))
        {
            // An element reference names a global declaration, found at its own place.
            if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(p->term); e && e->IsGlobal())
                return;
            Component(p->term, depth + 1);
        }
        else if (QoXMLVal_ModelGroupImpl* g = AsModelGroup(c))
        {
            for (const QoSymbol& m : g->GetParticles())
                Component(m, depth + 1);
        }
        else if (QoXMLVal_ModelGroupDefinitionImpl* d = AsModelGroupDefinition(c))
        {
            Component(d->modelGroup, depth + 1);
            // Both links are followed since either may lead to the group; where both do, the seen
            // set keeps its members from being listed twice.
            Component(d->particle, depth + 1);
        }
        else if (QoXMLVal_AttributeGroupDefinitionImpl* ag = AsAttributeGroup(c))
        {
            for (const QoSymbol& u : Members(ag->contents))
                Component(u, depth + 1);
        }
    }

    std::unordered_set<const void*> seen;
};

// Empties the name, flag and annotation lists that a query fills, those given.
void ClearNameLists(std::vector<QoString>* names, std::vector<uint8_t>* flags, std::vector<QoString>* annotations)
{
    if (names)
        names->clear();
    if (flags)
        flags->clear();
    if (annotations)
        annotations->clear();
}

// The schema's own composed documents come first, then those of the documents it gathers, each
// document once. The order matters to lookups that take the first match. A null schema gives an
// empty list, so callers loop over the result without a test.
std::vector<QoXMLVal_SchemaImpl*> RelatedSchemas(QoXMLVal_SchemaImpl* schema)
{
    if (!schema)
        return {};
    // A grammar gathers its documents; each brings what it reaches.
    std::vector<QoXMLVal_SchemaImpl*> out;
    std::unordered_set<const void*> taken;
    auto add = [&](QoXMLVal_SchemaImpl* s)
    {
        if (s)
            for (QoXMLVal_SchemaImpl* d : s->GetComposedDocuments())
                if (taken.insert(d).second)
                    out.push_back(d);
    };
    add(schema);
    for (const QoSymbol& d : schema->GetDocuments())
        add(AsSchemaImpl(d));
    return out;
}

// Every component of one kind (a list of the walk: elements, attributes or types) that the
// documents of a grammar declare anywhere, document by document.
template <class Each>
void ForEachWalkedComponent(QoXMLVal_SchemaImpl* schema, std::vector<QoSymbol> ComponentWalk::*list, Each each)
{
    for (QoXMLVal_SchemaImpl* d : RelatedSchemas(schema))
    {
        // A new walk for each document means that a component reachable from two documents is
        // reported twice. Callers that need it once keep an identity set outside the callback, as
        // GetElementDeclarations does.
        ComponentWalk walk;
        walk.Document(*d);
        for (const QoSymbol& c : walk.*list)
            each(c);
    }
}

bool IsRedefinedType(const QoSymbol& c)
{
    return IsRedefinedComponent(c);
}
} // namespace

// ---- prefix table ----

const std::u16string* QoXMLValidatorInfoImpl::TPrefixMap::Find(const std::u16string& ns) const
{
    // The result points into the table, so it must not be kept across a Clear or an assignment of
    // the table. Null means the namespace has no entry; a pointer to an empty string means it is
    // written without a prefix.
    auto it = entries.find(ns);
    return it == entries.end() ? nullptr : &it->second;
}

bool QoXMLValidatorInfoImpl::TPrefixMap::HasPrefix(const std::u16string& prefix) const
{
    // The table is keyed by namespace, so the search by prefix has to look through the entries.
    for (const auto& [ns, p] : entries)
        if (p == prefix)
            return true;
    return false;
}

// A declaration named item in a namespace with prefix a gives "a:item", with the empty prefix just
// "item". A namespace that has no entry is handled by kind: an attribute gets its bare local name
// and the table stays as it is, while other declarations get a generated prefix that is stored, so
// the next name from that namespace agrees with this one.
QoString QoXMLValidatorInfoImpl::TPrefixMap::QualifiedName(const QoXMLValidatorMetaData& declaration)
{
    if (declaration.IsNull())
        return QoString();
    const std::u16string local = declaration->GetNameText();
    const std::u16string ns = declaration->GetNamespaceText();
    if (ns.empty())
        return QoString(local.c_str());
    if (const std::u16string* prefix = Find(ns))
        return QoString((prefix->empty() ? local : *prefix + u":" + local).c_str());
    if (declaration->GetKind() == MetaAttribute)
        return QoString(local.c_str());
    // Takes the lowest free number: with n1 and n2 in the table the third round stores n3. The
    // loop ends because the table holds a finite number of prefixes.
    for (int i = 1;; ++i)
    {
        const std::u16string prefix = GeneratedPrefix(i);
        if (!HasPrefix(prefix))
        {
            Insert(ns, prefix);
            return QoString((prefix + u":" + local).c_str());
        }
    }
}

// ---- construction and document facts ----

QoXMLValidatorInfoImpl::QoXMLValidatorInfoImpl(const QoSymbol& entity, QoXMLValidator* owner)
    : QoXMLValidatorInfoInterface(entity, owner)
{
}

// Only the outermost scope binds; the depth count makes scopes opened by nested calls do nothing
// here. That is why the query methods can each open one and still call each other freely. The
// scope object has to be a named local, so that it lasts to the end of the method.
QoXMLValidatorInfoImpl::BindScope::BindScope(const QoXMLValidatorInfoImpl& info) : info(info)
{
    if (info.bindDepth++ == 0 && info.validator)
        info.validator->BindInfoValidators(nullptr, nullptr);
}

// Null is the state of having no grammar at all. The accessors below test for it and answer with
// zero, empty or null.
QoXMLVal_entityImpl* QoXMLValidatorInfoImpl::Entity() const
{
    return QoXMLVal_entity(component).GetImpl();
}

// Gives null both when the entity has no schema and when the symbol there is of another class, so
// a non-null result can be used directly.
QoXMLVal_SchemaImpl* QoXMLValidatorInfoImpl::Schema() const
{
    const QoXMLVal_entityImpl* e = Entity();
    return e ? AsSchemaImpl(e->schema) : nullptr;
}

QoSymbol QoXMLValidatorInfoImpl::Doctype() const
{
    const QoXMLVal_entityImpl* e = Entity();
    return e ? e->doctype : QoSymbol();
}

std::vector<QoSymbol> QoXMLValidatorInfoImpl::Guests() const
{
    const QoXMLVal_entityImpl* e = Entity();
    return e ? Members(e->referencedEntities) : std::vector<QoSymbol>();
}

bool QoXMLValidatorInfoImpl::HasGuests() const
{
    const QoXMLVal_entityImpl* e = Entity();
    bool any = false;
    // The assignment inside the lambda sets the flag and its negation answers false, which stops
    // the walk at the first guest. Nothing is copied, unlike Guests.
    if (e)
        EachMember(e->referencedEntities, [&](const QoSymbol&) { return !(any = true); });
    return any;
}

// Folds kind 1 into the two grammar kinds: 16 when there are guests, otherwise 4, even if no
// doctype is present. Other kinds pass unchanged. Code that needs to tell a document from a DTD
// must use GetEntityKind.
int32_t QoXMLValidatorInfoImpl::EffectiveKind() const
{
    const int32_t kind = GetEntityKind();
    if (kind == 1)
        return HasGuests() ? 16 : 4;
    return kind;
}

int32_t QoXMLValidatorInfoImpl::GetEntityKind() const
{
    const QoXMLVal_entityImpl* e = Entity();
    return e ? e->kind : 0;
}

QoSymbol QoXMLValidatorInfoImpl::GetNamespace() const
{
    if ((GetEntityKind() & 16) == 0)
        return QoSymbol();
    const QoXMLVal_SchemaImpl* s = Schema();
    return s ? s->GetTargetNamespace() : QoSymbol();
}

uint64_t QoXMLValidatorInfoImpl::GetDeclarationFlags() const
{
    const QoXMLVal_entityImpl* e = Entity();
    return e ? e->flags : 0;
}

// Without an XML declaration the answer is empty; the default version of XML is not filled in.
QoString QoXMLValidatorInfoImpl::GetXMLVersion() const
{
    const QoXMLVal_entityImpl* e = Entity();
    const QoXMLVal_XMLDeclImpl* d = e ? AsXMLDecl(e->xmlDeclaration) : nullptr;
    return d ? QoString(std::u16string(InfoView(d->version)).c_str()) : QoString();
}

QoString QoXMLValidatorInfoImpl::GetEncoding() const
{
    const QoXMLVal_entityImpl* e = Entity();
    const QoXMLVal_XMLDeclImpl* d = e ? AsXMLDecl(e->xmlDeclaration) : nullptr;
    return d ? QoString(std::u16string(InfoView(d->encoding)).c_str()) : QoString();
}

// Just the literal "yes" counts. A missing declaration, a missing standalone part and "no" all
// read as false.
bool QoXMLValidatorInfoImpl::IsStandalone() const
{
    const QoXMLVal_entityImpl* e = Entity();
    const QoXMLVal_XMLDeclImpl* d = e ? AsXMLDecl(e->xmlDeclaration) : nullptr;
    return d && InfoView(d->standalone) == u"yes";
}

QoString QoXMLValidatorInfoImpl::GetBaseURI() const
{
    const QoXMLVal_entityImpl* e = Entity();
    return e ? QoString(std::u16string(InfoView(e->baseURI)).c_str()) : QoString();
}

bool QoXMLValidatorInfoImpl::HasValidationOption40() const
{
    const QoXMLVal_entityImpl* e = Entity();
    return e && (e->validationFlags & 0x40) != 0;
}

QoXMLValidatorMetaData QoXMLValidatorInfoImpl::GetAnnotation() const
{
    std::vector<QoXMLValidatorMetaData> all;
    GetAnnotations(&all);
    return all.empty() ? QoXMLValidatorMetaData() : all.front();
}

// Appends the annotations found among the schema's globals and returns the size of the whole list,
// so a list that was not empty counts its old members too. Entities whose kind lacks bit 16 add
// nothing.
size_t QoXMLValidatorInfoImpl::GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const
{
    const BindScope bound(*this);
    if (!out)
        return 0;
    QoXMLVal_SchemaImpl* s = (GetEntityKind() & 16) ? Schema() : nullptr;
    if (s)
        for (const QoSymbol& c : s->GetGlobals())
            if (c.GetPointer() && c.IsKindOf(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
                out->push_back(new QoXMLValidatorAnnotationImpl(c, validator));
    return out->size();
}

// ---- declarations of nodes ----

namespace
{
// The built-in XInclude schema, loaded through the facade the first time it is asked for.
QoSymbol LoadBuiltInXInclude(QoXMLValidator* validator, QoXMLVal_SchemaValidator* grammarReader)
{
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    if (!pool || !validator)
        return QoSymbol();
    const std::u16string ns(kXIncludeNamespace);
    // An entity that the pool already has for the namespace answers at once, without loading.
    if (const QoXMLVal_entityImpl* e = QoXMLVal_entity(pool->FindByNamespace(ns.c_str()).entity).GetImpl())
        return e->schema;
    const QoString location = pool->FindByNamespace(ns.c_str()).location;
    if (location.IsEmpty())
        return QoSymbol();
    QoSymbol error;
    QoXMLData* document = validator->LoadDocument(ns.c_str(), location.c_str(), 1, error, true, nullptr);
    if (!document)
        return QoSymbol();
    // The pool's schema validator reads it, and the facade's root space keeps it for later look-ups.
    QoXMLValidatorSymbolSpaceImpl* root = validator->GetRootSymbolSpace().GetPointer();
    // The calling grammar's own validator reads the document when there is one; another is asked
    // of the pool only when none was given. The dynamic cast turns a validator of another class
    // into null, which the next test catches.
    auto* reader = grammarReader ? grammarReader
                                 : dynamic_cast<QoXMLVal_SchemaValidator*>(pool->CreateValidator(
                                       16, QoSymbol(u"1.0"), validator, QoSymbol(), nullptr));
    if (!reader || !root)
        return QoSymbol();
    QoSymbol schema;
    // A broken or unreadable schema must not abort the lookup that asked for it. The failure is
    // recorded with the validator and the null symbol reads as not found.
    try
    {
        reader->LoadSchemaDocument(schema, document, 0x400 | 0x800 | 0x2000 | 0x4000);
    }
    catch (const QoXMLValidatorException& record)
    {
        validator->RecordException(record, false);
        return QoSymbol();
    }
    // The schema is registered first and then fetched back through the root space. That is the
    // same route FindDeclarationByPath takes before it comes here, so the next request for this
    // namespace is answered from the root space and loads nothing.
    reader->RegisterSchema(schema, root, false);
    return root ? QoXMLVal_SchemaValidator::FindSpaceSchema(Sym(kXIncludeNamespace), root->GetSet())
                : QoSymbol();
}
} // namespace

// The path runs from the outermost name to the wanted one. A single step is looked up as a global
// component of the given kind. With more steps the first names a global element, and each further
// element is found in the content of the complex type before it. For an attribute, the last step
// is searched among the attributes of the element reached.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::FindDeclarationByPath(const TQNamePath& path, int32_t kind)
{
    const BindScope bound(*this);
    if (path.empty())
        return QoXMLValidatorMetaData();
    // The documents of this entity's grammar first, then the facade's registered grammars.
    std::vector<QoXMLVal_SchemaImpl*> schemas = RelatedSchemas(Schema());
    // Guest schemas are added after the entity's own, so on a name clash the own declaration wins.
    for (const QoSymbol& guest : Guests())
        if (const QoXMLVal_entityImpl* g = QoXMLVal_entity(guest).GetImpl())
            for (QoXMLVal_SchemaImpl* s : RelatedSchemas(AsSchemaImpl(g->schema)))
                schemas.push_back(s);
    // Looks for one global component in a fixed order: the collected schemas, the schema
    // registered at the root space for the namespace, the built-in XInclude schema, and last the
    // built-in schema for schemas. The first hit ends the search, so a grammar in use takes
    // precedence over a built-in one. The XInclude step stands late because it may have to load a
    // document.
    auto findComponent = [&](const QoXSQNameParts& step, int32_t stepKind) -> QoSymbol
    {
        const int space = SpaceOfKind(stepKind);
        if (!space || InfoView(step.localName).empty())
            return QoSymbol();
        const std::u16string local(InfoView(step.localName));
        // Namespaces are compared as views, so a null and an empty target namespace count as
        // equal.
        for (QoXMLVal_SchemaImpl* s : schemas)
            if (InfoView(s->GetTargetNamespace()) == InfoView(step.namespaceName))
                if (const QoSymbol& found = s->Find(space, local.c_str()); found.GetPointer())
                    return found;
        if (validator)
            if (QoXMLValidatorSymbolSpaceImpl* root = validator->GetRootSymbolSpace().GetPointer())
                if (QoXMLVal_SchemaImpl* g = AsSchemaImpl(
                        QoXMLVal_SchemaValidator::FindSpaceSchema(step.namespaceName, root->GetSet())))
                    if (const QoSymbol& found = g->Find(space, local.c_str()); found.GetPointer())
                        return found;
        if (InfoView(step.namespaceName) == kXIncludeNamespace)
            if (QoXMLVal_SchemaImpl* g = AsSchemaImpl(LoadBuiltInXInclude(
                    validator, schemas.empty()
                                   ? nullptr
                                   : dynamic_cast<QoXMLVal_SchemaValidator*>(schemas.front()->validator))))
                if (const QoSymbol& found = g->Find(space, local.c_str()); found.GetPointer())
                    return found;
        // The built-in types and declarations of the schema for schemas.
        if (InfoView(step.namespaceName) == InfoView(XMLSchemaNamespace))
            for (QoXMLVal_SchemaImpl* s : schemas)
                if (auto* v = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(s->validator))
                    if (QoXMLVal_SchemaImpl* builtIn = AsSchemaImpl(v->GetBuiltInSchema()))
                        return builtIn->Find(space, local.c_str());
        return QoSymbol();
    };
    QoSymbol found;
    if (path.size() == 1)
        found = findComponent(path[0], kind);
    else
    {
        QoSymbol current = findComponent(path[0], MetaElement);
        // For an attribute the last name is held back from the element descent. With three names
        // {a, b, c} the limit is 2: a is the global element, b its child, and c is looked up below
        // as an attribute of b. For an element the limit is 3 and c is a child of b.
        const size_t last = kind == MetaAttribute ? path.size() - 1 : path.size();
        for (size_t i = 1; i < last && current.GetPointer(); ++i)
        {
            const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(current);
            const QoXMLVal_ComplexTypeDefinitionImpl* type = e ? AsComplexType(e->typeDefinition) : nullptr;
            QoSymbol next;
            // A step fails when the current element has no complex type, when the type has no such
            // child, or when what was found is no element declaration. One failed step makes the
            // whole path fail; there is no fallback to a global of that name.
            if (!type || !type->FindElementDeclaration(path[i].localName, path[i].namespaceName, next) ||
                !AsElementDeclaration(next))
                return QoXMLValidatorMetaData();
            current = next;
        }
        if (kind == MetaElement)
            found = current;
        else if (kind == MetaAttribute)
        {
            const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(current);
            // An element of simple type has no attributes to search, so found stays null and the
            // lookup ends empty.
            if (e && AsComplexType(e->typeDefinition))
            {
                const QoXMLValidatorMetaData type(
                    new QoXMLValidatorTypeDefinitionImpl(e->typeDefinition, validator));
                return type.As<QoXMLValidatorTypeDefinitionImpl>()->FindChildDeclaration(
                    path.back().localName, path.back().namespaceName, MetaAttribute);
            }
        }
    }
    if (!found.GetPointer())
        return QoXMLValidatorMetaData();
    // The wrapper is chosen by the requested kind and the component's real class together. When
    // the two disagree the result is a null handle, so callers can rely on the wrapper class that
    // belongs to the kind they asked for.
    if (kind == MetaElement && AsElementDeclaration(found))
        return new QoXMLValidatorElementImpl(found, validator);
    if ((kind & MetaAnyType) && IsTypeComponent(found))
        return new QoXMLValidatorTypeDefinitionImpl(found, validator);
    if (kind == MetaAttribute && AsAttributeDeclaration(found))
        return new QoXMLValidatorAttributeImpl(found, validator);
    return QoXMLValidatorMetaData();
}

// Kind 16 is answered by the schema path search alone and kind 4 by the doctype alone. Kind 1
// tries the schemas first and falls back to the doctype when they have nothing. A missing entity,
// an empty path and other kinds give a null handle.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::FindDeclaration(const TQNamePath& path, int32_t kind)
{
    const BindScope bound(*this);
    if (!Entity() || path.empty())
        return QoXMLValidatorMetaData();
    const int32_t entityKind = GetEntityKind();
    if (entityKind == 16)
        return FindDeclarationByPath(path, kind);
    if (entityKind != 1 && entityKind != 4)
        return QoXMLValidatorMetaData();
    if (entityKind == 1)
        if (QoXMLValidatorMetaData found = FindDeclarationByPath(path, kind); !found.IsNull())
            return found;
    const QoSymbol doctype = Doctype();
    if (!doctype.GetPointer())
        return QoXMLValidatorMetaData();
    // A DTD declares elements globally and without namespaces, so for an element the last name of
    // the path is enough and the steps before it are not checked.
    const std::u16string last(InfoView(path.back().localName));
    if (kind == MetaElement)
    {
        const QoSymbol found = GetDTDDeclarations(doctype, u"/elementdecl").SetFindText(last.c_str());
        return found.GetPointer() ? new QoXMLValidatorElementImpl(found, validator)
                                  : QoXMLValidatorMetaData();
    }
    if (kind == MetaAttribute)
    {
        // Two steps mean element and attribute: the attribute must be in the list of that very
        // element, and an undeclared element ends the search. Other path lengths are looked up by
        // attribute name alone among the declarations of the whole DTD.
        if (path.size() == 2)
        {
            const std::u16string first(InfoView(path[0].localName));
            const QoXMLVal_elementdeclImpl* element =
                GetElementDecl(GetDTDDeclarations(doctype, u"/elementdecl").SetFindText(first.c_str()));
            if (!element)
                return QoXMLValidatorMetaData();
            for (const QoSymbol& a : element->GetAttributeDeclList())
                if (const QoXMLVal_AttlistDeclImpl* attribute = GetAttlistDecl(a);
                    attribute && InfoView(attribute->GetNameSymbol()) == last)
                    return new QoXMLValidatorAttributeImpl(a, validator);
            return QoXMLValidatorMetaData();
        }
        const QoSymbol found = GetDTDDeclarations(doctype, u"/AttlistDecl").SetFindText(last.c_str());
        return found.GetPointer() ? new QoXMLValidatorAttributeImpl(found, validator)
                                  : QoXMLValidatorMetaData();
    }
    return QoXMLValidatorMetaData();
}

// With an element the question goes to its type, so local declarations are found and a failure
// there is final. Without one the name is looked up as a single-step path, which reaches just
// global declarations in a schema.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::GetAttributeDeclaration(const QoSymbol& localName,
                                                                       const QoSymbol& ns, int32_t kind,
                                                                       const QoXMLValidatorMetaData& element)
{
    const BindScope bound(*this);
    if (!Entity())
        return QoXMLValidatorMetaData();
    if (auto* e = element.As<QoXMLValidatorElementImpl>())
    {
        const QoXMLValidatorMetaData type = e->GetTypeDefinition();
        auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
        return t ? t->FindChildDeclaration(localName, ns, kind) : QoXMLValidatorMetaData();
    }
    const QoXMLValidatorMetaData found = FindDeclaration({QoXSQNameParts{QoSymbol(), localName, ns}}, kind);
    return found.As<QoXMLValidatorDeclarationInterface>() ? found : QoXMLValidatorMetaData();
}

// Schema and DTD elements need the text read in different ways. For a schema the prefix is
// replaced by its namespace from the prefix table. For a DTD the whole text with its colon is the
// name: "xlink:href" is looked up as those ten characters, with no namespace.
QoXMLValidatorMetaData
QoXMLValidatorInfoImpl::GetAttributeDeclarationByQName(const char16_t* text, int32_t kind,
                                                       const QoXMLValidatorMetaData& element)
{
    auto* e = element.As<QoXMLValidatorElementImpl>();
    if (!Entity() || !e)
        return QoXMLValidatorMetaData();
    if (e->IsSchemaDeclaration())
    {
        const QoXSQNameParts name = ResolveQName(text, kind, false);
        return GetAttributeDeclaration(name.localName, name.namespaceName, kind, element);
    }
    if (e->IsDTDDeclaration())
        return GetAttributeDeclaration(Sym(InfoView(text)), QoSymbol(), kind, element);
    return QoXMLValidatorMetaData();
}

// First finds the declaration of the element, with any xsi:type taken into account, and then the
// attribute in it.
QoXMLValidatorMetaData
QoXMLValidatorInfoImpl::GetAttributeDeclarationOfNode(QoXMLData* element, const char16_t* text, int32_t kind)
{
    const QoXMLValidatorMetaData declaration = GetDeclarationOfNode(element, QoXMLValidatorMetaData(), false);
    if (declaration.IsNull())
        return QoXMLValidatorMetaData();
    QoXMLValidatorMetaData found = GetAttributeDeclarationByQName(text, kind, declaration);
    // The instance attributes (xsi:nil, xsi:type) are the type's too, with the names the node's
    // prefixes give.
    auto* e = declaration.As<QoXMLValidatorElementImpl>();
    if (found.IsNull() && kind == MetaAttribute && e && e->IsSchemaDeclaration())
    {
        // The name is resolved again at the node, since the prefix table used by the first attempt
        // may not know a prefix that is bound on or above this element.
        const QoXSQNameParts name = ResolveQNameAtNode(element, text);
        const QoXMLValidatorMetaData type = e->GetTypeDefinition();
        if (auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
            t && InfoView(name.namespaceName) == InfoView(XMLSchemaInstanceNamespaceText))
            found = t->FindDeclarationAtNode(name.localName, name.namespaceName, kind, element);
    }
    return found;
}

// Tries the sources in order: the declaration recorded by validation, if asked for; the type of
// the given context element; the DTD, by the name as written; and last the walk down from the root
// through the schema types. A context limits the search to its own type, so a node that does not
// belong there gets a null handle even if a global declaration of that name exists.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::GetDeclarationOfNode(QoXMLData* node,
                                                                    const QoXMLValidatorMetaData& context,
                                                                    bool usePSVI)
{
    const BindScope bound(*this);
    // The declaration validation recorded on the node, when asked for and there is one.
    if (usePSVI && node && (node->IsElement() || node->IsAttribute()))
    {
        // A node without a record, or with a record that names no declaration, falls through to
        // the search below.
        QoSymbol record;
        if (node->IsElement())
        {
            GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(node));
            if (auto* psvi = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(record.GetPointer()))
                if (const QoSymbol& d =
                        psvi->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration);
                    d.GetPointer())
                    return new QoXMLValidatorElementImpl(d, validator);
        }
        else
        {
            GetAttributePSVI(record, QoInfoset_InformationItem::FromAttributeNode(node));
            if (auto* psvi = dynamic_cast<QoXMLValInfoset_AttributePSVIImpl*>(record.GetPointer()))
                if (const QoSymbol& d =
                        psvi->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration);
                    d.GetPointer())
                    return new QoXMLValidatorAttributeImpl(d, validator);
        }
    }
    if (!node || !Entity())
        return QoXMLValidatorMetaData();
    const int32_t nodeKind = node->GetKind();
    if (nodeKind != QoXMLDataKind::Element && nodeKind != QoXMLDataKind::Attribute)
        return QoXMLValidatorMetaData();
    const int32_t k = nodeKind == QoXMLDataKind::Element ? MetaElement : MetaAttribute;
    // True when a DTD is the sole possible grammar: no guests, no schema, and a kind other than
    // 16. It also holds for an entity of kind 1 that has no doctype at all. The branch for names
    // as written excludes that case by its own condition, so such a document goes on to the search
    // from the root.
    const bool grammarOnlyDTD = !HasGuests() && !Schema() && GetEntityKind() != 16;
    QoXMLValidatorMetaData found;
    if (auto* c = context.As<QoXMLValidatorElementImpl>())
    {
        const QoXMLValidatorMetaData type = c->GetTypeDefinition();
        auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
        if (!t)
            return QoXMLValidatorMetaData();
        if (grammarOnlyDTD)
        {
            if (!Doctype().GetPointer())
                return QoXMLValidatorMetaData();
            found = t->FindChildDeclaration(Sym(InfoView(node->GetName())), QoSymbol(), k);
        }
        else
            found = ChildDeclaration(*t, node);
    }
    // A DTD declares every element by its name as written, wherever it stands.
    else if (grammarOnlyDTD && (GetEntityKind() != 1 || Doctype().GetPointer()))
    {
        if (!Doctype().GetPointer())
            return QoXMLValidatorMetaData();
        TQNamePath path;
        if (k == MetaAttribute)
        {
            // The parent's name goes first, giving the two-step path that makes FindDeclaration
            // search this element's attribute list and not the whole DTD.
            QoXMLData* parent = node->GetParent();
            if (!parent || !parent->IsElement())
                return QoXMLValidatorMetaData();
            path.push_back({QoSymbol(), Sym(InfoView(parent->GetName())), QoSymbol()});
        }
        if (k == MetaElement)
        {
            // Has to come before the map is read: it drops answers that belong to an earlier state
            // of the grammar or the tree.
            RefreshKeptDeclarations();
            const std::u16string name(InfoView(node->GetName()));
            if (const auto at = keptDTDElements.find(name); at != keptDTDElements.end())
            {
                // An entry without a component records that the DTD does not declare the name, so
                // a repeated question costs no search.
                if (!at->second.component.GetPointer())
                    return QoXMLValidatorMetaData();
                // A new wrapper is made for each caller. The wrappers can carry a type override,
                // and a shared one would pass one caller's override on to the next.
                return new QoXMLValidatorElementImpl(at->second.component, at->second.owner);
            }
            path.push_back({QoSymbol(), Sym(name), QoSymbol()});
            found = FindDeclaration(path, k);
            if (!found.As<QoXMLValidatorDeclarationInterface>())
                found = QoXMLValidatorMetaData();
            auto* e = found.As<QoXMLValidatorElementImpl>();
            // Only a DTD's element declaration (or none) is kept; anything else is searched for each
            // time.
            if (found.IsNull() || (e && e->IsDTDDeclaration() && !e->GetTypeOverride().GetPointer()))
            {
                // At the limit the whole map is emptied, which bounds its size without any
                // bookkeeping of age. Dropped names are simply searched for again.
                if (keptDTDElements.size() >= KeptAnswerLimit)
                    keptDTDElements.clear();
                keptDTDElements.emplace(name, e ? KeptDeclaration{e->CopyComponent(), QoSymbol(), e->GetValidator()}
                                                : KeptDeclaration{});
            }
        }
        else
        {
            path.push_back({QoSymbol(), Sym(InfoView(node->GetName())), QoSymbol()});
            found = FindDeclaration(path, k);
            if (!found.As<QoXMLValidatorDeclarationInterface>())
                found = QoXMLValidatorMetaData();
        }
    }
    else if (k == MetaElement)
        return FindDeclarationFromRoot(node);
    else
    {
        // An attribute is governed by the type of its parent element, so the parent is located
        // first, with its xsi:type applied.
        QoXMLData* parent = node->GetParent();
        if (!parent || !parent->IsElement())
            return QoXMLValidatorMetaData();
        const QoXMLValidatorMetaData d = FindDeclarationFromRoot(parent);
        auto* e = d.As<QoXMLValidatorElementImpl>();
        const QoXMLValidatorMetaData type = e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
        auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
        if (!t)
            return QoXMLValidatorMetaData();
        // A DTD element's attributes go by their names as written.
        if (e->IsDTDDeclaration())
            return t->FindChildDeclaration(Sym(InfoView(node->GetName())), QoSymbol(), MetaAttribute);
        return ChildDeclaration(*t, node);
    }
    // Elements found through a context or through the DTD get here. FindDeclarationFromRoot
    // applies xsi:type itself, so its results are returned above without this step.
    if (k == MetaElement && !found.IsNull())
        ApplyXsiType(node, found);
    return found;
}

// A name the type declares wins over one that a wildcard lets in. If neither admits the node, the
// handle is null even when a global declaration of that name exists.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::ChildDeclaration(QoXMLValidatorTypeDefinitionImpl& type,
                                                                QoXMLData* node)
{
    const int32_t kind = node->IsAttribute() ? MetaAttribute : MetaElement;
    const QoSymbol local = Sym(InfoView(node->GetLocalName())), ns = Sym(InfoView(node->GetNamespaceURI()));
    if (QoXMLValidatorMetaData found = type.FindChildDeclarationForNode(local, ns, kind, node, &keptChildTerms);
        !found.IsNull())
        return found;
    // A wildcard admits the name: the global declaration governs it, as validation finds it.
    if (kind == MetaElement ? !type.IsNameAllowed(node) : !type.IsAttributeWildcardAllowing(ns))
        return QoXMLValidatorMetaData();
    const QoXMLValidatorMetaData global = FindDeclaration({QoXSQNameParts{QoSymbol(), local, ns}}, kind);
    return global.As<QoXMLValidatorDeclarationInterface>() ? global : QoXMLValidatorMetaData();
}

// Guards the kept answers. It compares the present state with the one they were computed for (edit
// count, grammar generation, validator, entity, doctype, schema and guests) and drops them
// together on a difference. The edit count is a static one, so an edit outside the current
// document may empty the maps as well. Call it before reading or filling a kept map: the keys
// contain addresses, which mean something only while this state lasts.
void QoXMLValidatorInfoImpl::RefreshKeptDeclarations()
{
    const QoXMLVal_entityImpl* e = Entity();
    KeptState now;
    now.edits = QoXMLData::GetEditCount();
    now.grammar = QoXMLVal_GrammarGeneration();
    now.validator = validator;
    now.entity = e;
    if (e)
    {
        now.kind = e->kind;
        now.doctype = e->doctype.GetPointer();
        now.schema = e->schema.GetPointer();
    }
    // The guests are compared in place: most calls find everything as it was.
    bool same = now.edits == keptState.edits && now.grammar == keptState.grammar &&
                now.validator == keptState.validator && now.entity == keptState.entity &&
                now.kind == keptState.kind && now.doctype == keptState.doctype && now.schema == keptState.schema;
    // Counts the guests that match the kept ones position by position. The same guests in another
    // order therefore read as a change, which costs a new search but cannot give a stale answer.
    size_t guests = 0;
    if (e && same)
        EachMember(e->referencedEntities,
                   [&](const QoSymbol& g)
                   {
                       same = guests < keptState.guests.size() && keptState.guests[guests] == g.GetPointer();
                       ++guests;
                       return same;
                   });
    // The count catches guests that went away. With {A, B} kept and only A left, the loop finds no
    // difference but stops at 1, which is not 2. An added guest already fails the index test
    // inside the loop.
    if (same && guests == keptState.guests.size())
        return;
    if (e)
        EachMember(e->referencedEntities,
                   [&](const QoSymbol& g)
                   {
                       now.guests.push_back(g.GetPointer());
                       return true;
                   });
    keptDeclarations.clear();
    keptAnswers.clear();
    keptXsiTypes.clear();
    keptPrefixes = KeptPrefixes();
    keptNodeType = KeptNodeType();
    keptDTDElements.clear();
    // Stored after the clearing, and complete with the guests, so the next call compares against
    // the state that the emptied maps will be filled for.
    keptState = std::move(now);
}

// Keeps the answer for the last node asked about, since an editor tends to ask several questions
// at one place. The reference is to a member that the next call for another node overwrites, so
// copy the handles before calling anything that may search again.
const QoXMLValidatorInfoImpl::KeptNodeType& QoXMLValidatorInfoImpl::DeclarationAndTypeOfNode(QoXMLData* node)
{
    RefreshKeptDeclarations();
    // A null node is never served from the kept entry, because a freshly reset entry may hold a
    // null node too.
    if (node && keptNodeType.node == node)
        return keptNodeType;
    QoXMLValidatorMetaData declaration = FindDeclarationOfNode(node, false);
    auto* e = declaration.As<QoXMLValidatorElementImpl>();
    QoXMLValidatorMetaData type = e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
    // The search may have found the state moved and started again: what it found is kept after.
    RefreshKeptDeclarations();
    keptNodeType.node = node;
    keptNodeType.declaration = std::move(declaration);
    keptNodeType.type = std::move(type);
    return keptNodeType;
}

// Null means that nothing is kept for this key. A pointer to an empty list is a real answer: the
// search was made and found no candidates. The pointer holds until the map is next changed or
// dropped, so use it at once.
const std::vector<QoXMLValidatorMetaData>*
QoXMLValidatorInfoImpl::FindXsiTypeCandidates(const QoSymbol& type, uint32_t blocking, const void* schema)
{
    RefreshKeptDeclarations();
    const auto at = keptXsiTypes.find({type.GetPointer(), blocking, schema});
    return at != keptXsiTypes.end() ? &at->second.candidates : nullptr;
}

void QoXMLValidatorInfoImpl::KeepXsiTypeCandidates(const QoSymbol& type, uint32_t blocking,
                                                   const void* schema,
                                                   std::vector<QoXMLValidatorMetaData> candidates)
{
    RefreshKeptDeclarations();
    if (keptXsiTypes.size() >= KeptAnswerLimit)
        keptXsiTypes.clear();
    // The key has just the type's address, so the entry stores the type symbol as well. An entry
    // already there for the same key is replaced.
    keptXsiTypes.insert_or_assign({type.GetPointer(), blocking, schema},
                                  KeptXsiTypes{type, std::move(candidates)});
}

// Empties the map when it is full, so iterators and references to earlier answers must not be used
// after this call. Use the returned iterator, which points to the entry just stored. Both
// arguments are moved from.
std::unordered_map<std::u16string, QoXMLValidatorInfoImpl::KeptAnswer>::iterator
QoXMLValidatorInfoImpl::KeepAnswer(std::u16string&& key, KeptAnswer&& answer)
{
    if (keptAnswers.size() >= KeptAnswerLimit)
        keptAnswers.clear();
    return keptAnswers.insert_or_assign(std::move(key), std::move(answer)).first;
}

// Stores the parts of the declaration, not the wrapper, together with the type that xsi:type put
// in place. A handle that is no element leaves an empty entry, which FindDeclarationFromRoot reads
// as known to be undeclared. The key is the node's address, good as long as the tree is not
// edited.
void QoXMLValidatorInfoImpl::KeepDeclaration(const QoXMLData* node, const QoXMLValidatorMetaData& declaration)
{
    KeptDeclaration& kept = keptDeclarations[node];
    if (auto* e = declaration.As<QoXMLValidatorElementImpl>())
        kept = KeptDeclaration{e->CopyComponent(), e->GetTypeOverride(), e->GetValidator()};
    else
        kept = KeptDeclaration{};
}

// Works in two passes: up to the nearest ancestor with a kept answer, then down again, finding
// each child in the type of its parent. For /a/b/c with b kept, the chain is just c, looked up in
// b's type. With nothing kept the chain is a, b, c, and a is looked up as a global element.
// Siblings visited later start from their kept parent, so a pass over a whole document does not
// repeat the climb to the root.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::FindDeclarationFromRoot(QoXMLData* element)
{
    if (!Entity() || !element)
        return QoXMLValidatorMetaData();
    RefreshKeptDeclarations();
    // The chain of element ancestors up to the nearest one whose declaration is kept, outermost first;
    // each declaration found on the way down is kept.
    std::vector<QoXMLData*> chain;
    QoXMLValidatorMetaData current;
    for (QoXMLData* n = element; n && n->IsElement(); n = n->GetParent())
    {
        const auto at = keptDeclarations.find(n);
        if (at == keptDeclarations.end())
        {
            chain.push_back(n);
            continue;
        }
        // Below an element known to be undeclared no type leads further down, so the search ends
        // here without trying the descendants.
        if (!at->second.component.GetPointer())
            return QoXMLValidatorMetaData();
        // The override is put back on the new wrapper, so children are looked up in the type that
        // xsi:type named and not in the declared one.
        auto* kept = new QoXMLValidatorElementImpl(at->second.component, at->second.owner);
        kept->SetTypeOverride(at->second.typeOverride);
        current = kept;
        break;
    }
    std::reverse(chain.begin(), chain.end());
    for (size_t i = 0; i < chain.size(); ++i)
    {
        QoXMLData* node = chain[i];
        // Holds for the first node of the chain when no ancestor was kept. Later rounds have a
        // declaration, since a failed one leaves the method below.
        if (current.IsNull())
        {
            QoXSQNameParts name = ResolveQNameAtNode(node, node->GetName());
            // A DTD names elements as written.
            const bool viaDTD = !HasGuests() && !Schema() && GetEntityKind() != 16;
            if (viaDTD)
                name = QoXSQNameParts{QoSymbol(), Sym(InfoView(node->GetName())), QoSymbol()};
            current = FindDeclaration({name}, MetaElement);
        }
        else
        {
            auto* parent = current.As<QoXMLValidatorElementImpl>();
            const QoXMLValidatorMetaData type = parent->GetTypeDefinition();
            auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
            // Under a DTD parent the child is found by its name as written, prefix included. Under
            // a schema parent it goes by local name and namespace, with wildcards considered.
            current = !t ? QoXMLValidatorMetaData()
                  : parent->IsDTDDeclaration()
                      ? t->FindChildDeclaration(Sym(InfoView(node->GetName())), QoSymbol(), MetaElement)
                      : ChildDeclaration(*t, node);
        }
        if (!current.As<QoXMLValidatorElementImpl>())
        {
            // The failure is kept for the node where the path broke. Nodes further down the chain
            // get no entry; their own search stops when it climbs to this one.
            KeepDeclaration(node, QoXMLValidatorMetaData());
            return QoXMLValidatorMetaData();
        }
        // The order matters: the override has to be in place before the declaration is kept, and
        // before the next round asks it for its type.
        ApplyXsiType(node, current);
        KeepDeclaration(node, current);
    }
    return current;
}

// Changes the wrapper behind the handle, not the handle and not the component, so other wrappers
// of the same declaration keep the declared type. Nothing happens for DTD declarations or without
// an xsi:type attribute. A type name that cannot be found leaves the declared type in force.
void QoXMLValidatorInfoImpl::ApplyXsiType(QoXMLData* element, const QoXMLValidatorMetaData& declaration)
{
    auto* e = declaration.As<QoXMLValidatorElementImpl>();
    if (!element || !e || !Entity() || !e->IsSchemaDeclaration())
        return;
    QoXMLData* attribute = FindAttributeByExpandedName(element, u"type", XMLSchemaInstanceNamespaceText);
    if (!attribute)
        return;
    // The prefix is resolved where the attribute stands, as the validator does: a declaration on the
    // element itself counts.
    const QoXSQNameParts name = ResolveQNameAtNode(element, attribute->GetText());
    const QoXMLValidatorMetaData type = FindDeclaration({name}, MetaAnyType);
    if (auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>())
        e->SetTypeOverride(t->GetComponent());
}

// Splits at the first colon: "a:b" gives prefix a and local name b. Without a colon the whole text
// is the local name and the empty prefix is looked up at the node. This reads the bindings in the
// tree, whereas ResolveQName reads the prefix table.
QoXSQNameParts QoXMLValidatorInfoImpl::ResolveQNameAtNode(QoXMLData* node, const char16_t* text)
{
    const std::u16string_view whole = InfoView(text);
    const size_t colon = whole.find(u':');
    const std::u16string prefix(colon == std::u16string_view::npos ? std::u16string_view()
                                                                   : whole.substr(0, colon));
    const std::u16string_view local = colon == std::u16string_view::npos ? whole : whole.substr(colon + 1);
    const char16_t* ns = node ? node->LookupNamespaceURI(prefix.c_str()) : nullptr;
    return QoXSQNameParts{Sym(prefix), Sym(local), Sym(InfoView(ns))};
}

// An exact match of local name and namespace wins wherever it stands in the list; otherwise the
// first declaration with the same local name is taken. With title declared in A and then in B, a
// node title of B gets the second and one of C gets the first. The node must not be null.
QoXMLValidatorMetaData
QoXMLValidatorInfoImpl::SelectDeclarationByName(const QoXMLValidatorMetaDataVector& declarations,
                                                QoXMLData* node)
{
    const std::u16string_view local = InfoView(node->GetLocalName()), ns = InfoView(node->GetNamespaceURI());
    QoXMLValidatorMetaData first;
    for (const QoXMLValidatorMetaData& d : declarations)
    {
        if (d.IsNull() || d->GetNameText() != local)
            continue;
        if (d->GetNamespaceText() == ns)
            return d;
        if (first.IsNull())
            first = d;
    }
    return first;
}

// Adds two fallbacks to GetDeclarationOfNode. An XInclude include element is looked up by its own
// name wherever it stands. After that a node can be matched by name alone among the declarations
// of the grammar, local ones included; such a match says nothing about whether the node is allowed
// at its place.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::FindDeclarationOfNode(QoXMLData* node, bool anywhere)
{
    const BindScope bound(*this);
    if (!node || !Entity())
        return QoXMLValidatorMetaData();
    if (QoXMLValidatorMetaData d = GetDeclarationOfNode(node, QoXMLValidatorMetaData(), false); !d.IsNull())
        return d;
    if (InfoView(node->GetNamespaceURI()) == kXIncludeNamespace &&
        InfoView(node->GetLocalName()) == u"include")
    {
        QoString prefix;
        node->GetPrefix(prefix);
        const QoXMLValidatorMetaData d = FindDeclaration(
            {QoXSQNameParts{Sym(InfoView(prefix.c_str())), QoSymbol(u"include"), Sym(kXIncludeNamespace)}},
            MetaElement);
        return d.As<QoXMLValidatorDeclarationInterface>() ? d : QoXMLValidatorMetaData();
    }
    // Without anywhere, the match by name is kept for detached fragments, whose topmost node is
    // neither a document nor an entity. In a complete tree the path from the root has already
    // given the reliable answer, so a failure there stands.
    if (!anywhere)
    {
        QoXMLData* top = node;
        while (top->GetParent())
            top = top->GetParent();
        if (top->GetKind() == QoXMLDataKind::XMLDocument || top->GetKind() == QoXMLDataKind::XMLEntity)
            return QoXMLValidatorMetaData();
    }
    QoXMLValidatorMetaDataVector all;
    if (node->IsElement())
    {
        GetElementDeclarations(all, false);
        const QoXMLValidatorMetaData d = SelectDeclarationByName(all, node);
        // The list was built from the bare declarations, so xsi:type has to be applied here, as it
        // is on the path from the root.
        if (!d.IsNull())
            ApplyXsiType(node, d);
        return d;
    }
    if (node->IsAttribute())
    {
        GetAttributeDeclarations(all, false);
        return SelectDeclarationByName(all, node);
    }
    return QoXMLValidatorMetaData();
}

// Asks only the root space of the facade. The entity's own schema or guests are not consulted, and
// a null namespace is looked up as the empty one.
bool QoXMLValidatorInfoImpl::IsNamespaceKnown(const char16_t* ns) const
{
    if (!validator)
        return false;
    QoXMLValidatorSymbolSpaceImpl* root = validator->GetRootSymbolSpace().GetPointer();
    return root &&
           QoXMLVal_SchemaValidator::FindSpaceSchema(Sym(InfoView(ns)), root->GetSet()).GetPointer() !=
               nullptr;
}

// Joins another entity's grammar to this one, with two pairings accepted. A doctype from kind 4
// can go to kind 1 or 16, and an entity of kind 16 can become a guest of kind 1. For other
// pairings it returns false and changes nothing.
bool QoXMLValidatorInfoImpl::AdoptGrammar(const QoXMLValidatorMetaData& other)
{
    auto* info = other.As<QoXMLValidatorInfoImpl>();
    QoXMLVal_entityImpl* mine = Entity();
    QoXMLVal_entityImpl* theirs = info ? info->Entity() : nullptr;
    if (!mine || !theirs)
        return false;
    if (theirs->kind == 4 && (mine->kind == 1 || mine->kind == 16))
    {
        QoXMLVal_entity(component).SetDoctype(theirs->doctype);
        return true;
    }
    if (theirs->kind == 16 && mine->kind == 1)
    {
        // From now on HasGuests answers true, so EffectiveKind reports 16 for this entity where it
        // reported 4 before, and ByGrammar asks the guests in place of the doctype.
        QoXMLVal_entity(component).AddReferencedEntity(info->GetComponent());
        return true;
    }
    return false;
}

// ---- prefix tables ----

void QoXMLValidatorInfoImpl::BuildPrefixTable(
    const std::vector<std::pair<std::u16string, std::u16string>>& declarations, TPrefixMap& table,
    bool attributes) const
{
    if (!Entity())
        return;
    table.Clear();
    // Groups the prefixes by namespace first, so that a namespace declared several times is
    // decided once, at its first appearance.
    std::map<std::u16string, std::vector<std::u16string>> prefixes;
    for (const auto& [prefix, uri] : declarations)
        prefixes[uri].push_back(prefix);
    // -1 means that the empty prefix can still be given to one namespace. Attributes start at 0
    // and so never get it: an attribute written without a prefix is in no namespace. For the
    // declarations (none, A), (p, B), (p, C), elements get A without a prefix, B as p and C as n1;
    // attributes get A as n1, B as p and C as n2.
    int counter = attributes ? 0 : -1;
    std::set<std::u16string> used, handled;
    for (const auto& [prefix, uri] : declarations)
    {
        if (!handled.insert(uri).second)
            continue;
        const std::u16string* usable = nullptr;
        // The first prefix of the namespace that is still unused decides, and it is marked as used
        // even when it is empty. An empty one leaves usable null, which leads to the branches for
        // the unprefixed or generated case.
        for (const std::u16string& p : prefixes[uri])
            if (!used.count(p))
            {
                used.insert(p);
                if (!p.empty())
                    usable = &p;
                break;
            }
        if (usable)
            table.Insert(uri, *usable);
        else if (counter == -1)
        {
            table.Insert(uri, u"");
            counter = 0;
        }
        else
        {
            table.Insert(uri, GeneratedPrefix(++counter));
        }
    }
}

namespace
{
// (prefix, URI) of namespace-declaration attributes.
std::vector<std::pair<std::u16string, std::u16string>>
DeclarationsOf(const std::vector<QoXMLData*>& attributes)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (QoXMLData* a : attributes)
    {
        // A null attribute gives an empty name, which matches neither form below, so it is skipped
        // without being read.
        const std::u16string_view name = InfoView(a ? a->GetName() : nullptr);
        if (name == u"xmlns")
            out.emplace_back(u"", std::u16string(InfoView(a->GetText())));
        else if (name.substr(0, 6) == u"xmlns:")
            out.emplace_back(std::u16string(name.substr(6)), std::u16string(InfoView(a->GetText())));
    }
    return out;
}
} // namespace

void QoXMLValidatorInfoImpl::BuildDocumentPrefixTable(TPrefixMap& table, bool attributes)
{
    const QoXMLVal_entityImpl* e = Entity();
    if (!e)
        return;
    BuildPrefixTable(DeclarationsOf(e->namespaceNodes), table, attributes);
}

// Rebuilds both tables from the namespaces in scope at the document's root element, replacing what
// an earlier lookup put there. Declarations further down are not seen. If there is no root
// element, the tables stay as they are.
void QoXMLValidatorInfoImpl::UpdatePrefixTables(QoXMLData* document)
{
    if (!document || !Entity())
        return;
    QoXMLData* root = document->GetFirstChildElement();
    if (!root)
        return;
    QoXMLDataScopeRecord::PrefixMap scope;
    CollectInScopeNamespaces(root, scope, false);
    std::vector<QoXMLData*> attributes;
    // The xml prefix is bound by definition and needs no declaration, so it is left out of the
    // tables.
    for (const auto& [prefix, attribute] : scope)
        if (attribute && InfoView(prefix) != u"xml")
            attributes.push_back(attribute);
    const auto declarations = DeclarationsOf(attributes);
    BuildPrefixTable(declarations, attributePrefixes, true);
    BuildPrefixTable(declarations, elementPrefixes, false);
}

// The member table is filled at the first request and then reused; an empty one is built again
// each time. Generated prefixes added later by QualifiedName are therefore part of what callers
// get.
size_t QoXMLValidatorInfoImpl::GetDocumentPrefixes(TPrefixMap& table, bool attributes)
{
    if (Entity())
    {
        TPrefixMap& cache = attributes ? attributePrefixes : elementPrefixes;
        if (cache.IsEmpty())
            BuildDocumentPrefixTable(cache, attributes);
        // GetQualifiedName passes the member table itself to have it filled, in which case there
        // is nothing to copy.
        if (&table != &cache)
            table = cache;
    }
    return table.Size();
}

// For a schema the prefixes come from the schema documents, not from the entity's own namespace
// nodes. The result goes to the same two member tables that GetDocumentPrefixes uses, so whichever
// of the two methods fills a table first decides what both return until the table is rebuilt.
size_t QoXMLValidatorInfoImpl::GetGrammarPrefixes(TPrefixMap& table, bool attributes)
{
    TPrefixMap& cache = attributes ? attributePrefixes : elementPrefixes;
    if (Entity() && cache.IsEmpty())
    {
        if ((GetEntityKind() & 16) && Schema())
        {
            std::vector<QoXMLVal_SchemaImpl*> work{Schema()};
            std::unordered_set<const void*> handled;
            // The loop runs by index because the list grows while it is read. Documents that
            // import each other are put in it more than once, and the handled set makes the
            // repeats end at once.
            for (size_t i = 0; i < work.size(); ++i)
            {
                QoXMLVal_SchemaImpl* s = work[i];
                if (!handled.insert(s).second)
                    continue;
                QoXMLData* root = s->node;
                std::vector<QoXMLData*> attributes;
                if (root)
                {
                    QoXMLDataScopeRecord::PrefixMap scope;
                    CollectInScopeNamespaces(root, scope, false);
                    for (const auto& [prefix, attribute] : scope)
                        if (attribute && InfoView(prefix) != u"xml")
                            attributes.push_back(attribute);
                }
                for (const auto& [prefix, uri] : DeclarationsOf(attributes))
                {
                    // A prefix is offered only when the namespace has none yet or just the empty
                    // one, so documents reached earlier, the main schema first, take precedence
                    // and a named prefix is preferred.
                    const std::u16string* present = cache.Find(uri);
                    if (!present || present->empty())
                        cache.Insert(uri, prefix);
                }
                for (const auto* list :
                     {&s->importedDocuments, &s->includedDocuments, &s->redefinedDocuments})
                    for (const QoSymbol& d : *list)
                        if (QoXMLVal_SchemaImpl* next = AsSchemaImpl(d))
                            work.push_back(next);
            }
            // One prefix per namespace: a prefix taken already gets the next free generated one.
            std::set<std::u16string> given;
            // Marking the empty prefix as taken forces a generated one for a namespace that has
            // it, since an unprefixed attribute cannot belong to a namespace.
            if (attributes)
                given.insert(u"");
            int k = 0;
            TPrefixMap unique;
            // Two documents may use one prefix for different namespaces. With A and B both on x,
            // the first in table order keeps x and the other gets n1. The result is built in a
            // second table because the first is being iterated.
            for (const auto& [ns, prefix] : cache)
            {
                std::u16string p = prefix;
                if (given.count(p))
                    for (;;)
                    {
                        p = GeneratedPrefix(++k);
                        if (!given.count(p))
                            break;
                    }
                given.insert(p);
                unique.Insert(ns, p);
            }
            cache = unique;
        }
        else
            BuildDocumentPrefixTable(cache, attributes);
    }
    if (&table != &cache)
        table = cache;
    return table.Size();
}

// Lists the target namespace of each related schema document with the prefix the grammar gives it,
// or the empty string if it has none. Entries are added to the caller's table without clearing it.
// An entity without a schema is answered with its attribute prefixes.
size_t QoXMLValidatorInfoImpl::GetTargetNamespacePrefixes(TPrefixMap& table)
{
    QoXMLVal_SchemaImpl* s = Schema();
    if (!s)
        return GetGrammarPrefixes(table, true);
    TPrefixMap scratch;
    GetGrammarPrefixes(scratch, false);
    for (QoXMLVal_SchemaImpl* d : RelatedSchemas(s))
    {
        const std::u16string ns(InfoView(d->GetTargetNamespace()));
        // A document without a target namespace is not looked up: a name in no namespace cannot
        // have a prefix.
        const std::u16string* prefix = ns.empty() ? nullptr : scratch.Find(ns);
        table.Insert(ns, prefix ? *prefix : std::u16string());
    }
    return table.Size();
}

// Works directly on the member table. A prefix generated for an unknown namespace is thus
// remembered, and later calls write the same one. Without an entity there is no table, and the
// bare local name is returned.
QoString QoXMLValidatorInfoImpl::GetQualifiedName(const QoXMLValidatorMetaData& declaration, bool attributes)
{
    if (!Entity())
        return declaration.IsNull() ? QoString() : QoString(declaration->GetNameText().c_str());
    TPrefixMap& cache = attributes ? attributePrefixes : elementPrefixes;
    GetDocumentPrefixes(cache, attributes);
    return cache.QualifiedName(declaration);
}

QoXSQNameParts QoXMLValidatorInfoImpl::ResolveQName(const char16_t* text, int32_t kind, bool attributes)
{
    const std::u16string_view whole = InfoView(text);
    const size_t colon = whole.find(u':');
    const std::u16string prefix(colon == std::u16string_view::npos ? std::u16string_view()
                                                                   : whole.substr(0, colon));
    const std::u16string_view local = colon == std::u16string_view::npos ? whole : whole.substr(colon + 1);
    std::u16string ns;
    // An unprefixed attribute is in no namespace, so it skips the lookup. An unprefixed element
    // takes the namespace that has the empty prefix in the table, which is its default namespace.
    // A prefix missing from the table leaves the namespace empty and is not reported as an error.
    if (Entity() && (colon != std::u16string_view::npos || kind != MetaAttribute))
    {
        TPrefixMap scratch;
        GetDocumentPrefixes(scratch, attributes);
        // The table is keyed by namespace, so the prefix is searched for among the values and the
        // first match is taken.
        for (const auto& [uri, p] : scratch)
            if (p == prefix)
            {
                ns = uri;
                break;
            }
    }
    return QoXSQNameParts{Sym(prefix), Sym(local), Sym(ns)};
}

// ---- enumerations ----

namespace
{
// Wraps each guest in a temporary info object that shares the validator, so the guest can answer
// with the same methods. The handle holds the object for the length of the call; ask must not keep
// a reference to it.
template <class F> void AskGuests(const std::vector<QoSymbol>& guests, QoXMLValidator* validator, F ask)
{
    for (const QoSymbol& guest : guests)
    {
        QoXMLValidatorMetaData temporary(new QoXMLValidatorInfoImpl(guest, validator));
        ask(*temporary.As<QoXMLValidatorInfoImpl>());
    }
}

void CollectGlobalElementDeclarations(QoXMLVal_SchemaImpl* schema, QoXMLValidatorMetaDataSet& set,
                                      bool includeAbstract, QoXMLValidator* validator)
{
    for (QoXMLVal_SchemaImpl* d : RelatedSchemas(schema))
        for (const QoSymbol& c : Members(d->GetSpace(SymbolSpaceElements)))
            if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(c))
                if (includeAbstract || !e->IsAbstract())
                    set.Insert(new QoXMLValidatorElementImpl(c, validator));
}

// Covers the type space of each related document, meaning the named types; local types are reached
// by GetTypeDefinitionList.
void CollectTypeDefinitions(QoXMLVal_SchemaImpl* schema, QoXMLValidatorMetaDataSet& set, int32_t mask,
                            QoXMLValidator* validator)
{
    for (QoXMLVal_SchemaImpl* d : RelatedSchemas(schema))
        for (const QoSymbol& c : Members(d->GetSpace(SymbolSpaceTypes)))
        {
            if (IsRedefinedType(c))
                continue;
            const bool complex = AsComplexType(c) != nullptr;
            // Bits 12 of the mask admit complex types and bit 16 admits simple ones. With mask 12
            // a simple type fails both halves of the test, as 12 & 16 is 0.
            if ((complex && (mask & 12)) || (!complex && AsSimpleType(c) && (mask & 16)))
                set.Insert(new QoXMLValidatorTypeDefinitionImpl(c, validator));
        }
}

void DTDSpace(const QoSymbol& doctype, const char16_t* space, std::vector<QoSymbol>& out)
{
    // Without a doctype the output is left as it was, so callers pass an empty vector.
    if (doctype.GetPointer())
        out = Members(GetDTDDeclarations(doctype, space));
}
} // namespace

// Picks exactly one source for a query. Kind 1 with guests asks the guests and ignores its own
// doctype; kind 1 without guests and kind 4 go through the DTD declarations of dtdSpace; kind 16
// goes to the schema. A null dtdSpace switches the DTD source off. The schema passed on may be
// null, which RelatedSchemas turns into an empty list.
template <class Guest, class DTD, class Grammar>
void QoXMLValidatorInfoImpl::ByGrammar(Guest askGuest, const char16_t* dtdSpace, DTD eachDTD,
                                       Grammar fromSchema)
{
    const BindScope bound(*this);
    const int32_t kind = GetEntityKind();
    const std::vector<QoSymbol> guests = Guests();
    if (kind == 1 && !guests.empty())
        AskGuests(guests, validator, askGuest);
    else if ((kind == 1 || kind == 4) && dtdSpace)
    {
        std::vector<QoSymbol> declarations;
        DTDSpace(Doctype(), dtdSpace, declarations);
        for (const QoSymbol& d : declarations)
            eachDTD(d);
    }
    else if (kind == 16)
        fromSchema(Schema());
}

// Where ByGrammar lets a guest run the whole query again, this form takes just the guest's schema
// and feeds it to the caller's own function. Methods that clear their output at the start need it,
// since a repeated call would wipe what earlier guests gave. A guest without a schema adds
// nothing.
template <class DTD, class Grammar>
void QoXMLValidatorInfoImpl::ByGrammarSchemas(const char16_t* dtdSpace, DTD eachDTD, Grammar fromSchema)
{
    // The guests' schemas answer together, so that one identity set spans them.
    ByGrammar([&](QoXMLValidatorInfoImpl& guest) { fromSchema(guest.Schema()); }, dtdSpace, eachDTD,
              fromSchema);
}

// The set is not cleared, because with guests this method calls itself on each of them with the
// same set. The returned size therefore includes what the caller had in it.
size_t QoXMLValidatorInfoImpl::GetGlobalElements(QoXMLValidatorMetaDataSet& set)
{
    ByGrammar([&](QoXMLValidatorInfoImpl& g) { g.GetGlobalElements(set); }, u"/elementdecl",
              [&](const QoSymbol& d) { set.Insert(new QoXMLValidatorElementImpl(d, validator)); },
              [&](QoXMLVal_SchemaImpl* s) { CollectGlobalElementDeclarations(s, set, false, validator); });
    return set.Size();
}

// The scratch set removes repeats within one schema before the list is extended. The list itself
// is not cleared and can hold the same declaration from two guests.
size_t QoXMLValidatorInfoImpl::GetGlobalElementList(QoXMLValidatorMetaDataVector& out, bool includeAbstract)
{
    ByGrammar([&](QoXMLValidatorInfoImpl& g) { g.GetGlobalElementList(out, includeAbstract); },
              u"/elementdecl",
              [&](const QoSymbol& d) { out.push_back(new QoXMLValidatorElementImpl(d, validator)); },
              [&](QoXMLVal_SchemaImpl* s)
              {
                  QoXMLValidatorMetaDataSet scratch;
                  CollectGlobalElementDeclarations(s, scratch, includeAbstract, validator);
                  out.insert(out.end(), scratch.begin(), scratch.end());
              });
    return out.size();
}

// Tests whether the element spaces have members, so a schema whose global elements are all
// abstract still answers true, although GetGlobalElements would give nothing for it.
bool QoXMLValidatorInfoImpl::HasGlobalElements()
{
    bool any = false;
    ByGrammar([&](QoXMLValidatorInfoImpl& g) { any = any || g.HasGlobalElements(); }, u"/elementdecl",
              [&](const QoSymbol&) { any = true; },
              [&](QoXMLVal_SchemaImpl* s)
              {
                  for (QoXMLVal_SchemaImpl* d : RelatedSchemas(s))
                      any = any || !Members(d->GetSpace(SymbolSpaceElements)).empty();
              });
    return any;
}

// Includes the local element declarations, which GetGlobalElements does not, and leaves abstract
// ones out. The identity set is outside the callback so that a component shared by several
// documents or guests is listed once. The unnamed parameter has no effect.
size_t QoXMLValidatorInfoImpl::GetElementDeclarations(QoXMLValidatorMetaDataVector& out, bool)
{
    out.clear();
    std::unordered_set<const void*> identity;
    ByGrammarSchemas(
        u"/elementdecl",
        [&](const QoSymbol& d) { out.push_back(new QoXMLValidatorElementImpl(d, validator)); },
        [&](QoXMLVal_SchemaImpl* schema)
        {
            ForEachWalkedComponent(schema, &ComponentWalk::elements,
                                   [&](const QoSymbol& c)
                                   {
                                       if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(c);
                                           e && !e->IsAbstract() && identity.insert(c.GetPointer()).second)
                                           out.push_back(new QoXMLValidatorElementImpl(c, validator));
                                   });
        });
    return out.size();
}

// With identity a schema component is listed once, however many documents reach it. Without it
// repeats stay in, which suits callers that sort them out later: GetAttributeNames by name and
// GetGlobalAttributes through its set. DTD declarations are added without this check.
void QoXMLValidatorInfoImpl::CollectAttributes(QoXMLValidatorMetaDataVector& out, bool identity, bool)
{
    std::unordered_set<const void*> taken;
    ByGrammarSchemas(
        u"/AttlistDecl",
        [&](const QoSymbol& d)
        {
            // Namespace declarations are no attributes to a namespace-aware editor.
            const QoXMLVal_AttlistDeclImpl* a = GetAttlistDecl(d);
            const std::u16string_view name = a ? InfoView(a->GetNameSymbol()) : std::u16string_view();
            // Drops names that start with xmlns, such as xmlns or xmlns:a; the size test makes
            // sure there are five characters to compare. When the object is not namespace-aware
            // they are ordinary DTD attributes and stay.
            if (!(IsNamespaceAware() && name.size() > 4 && name.substr(0, 5) == u"xmlns"))
                out.push_back(new QoXMLValidatorAttributeImpl(d, validator));
        },
        [&](QoXMLVal_SchemaImpl* schema)
        {
            ForEachWalkedComponent(schema, &ComponentWalk::attributes,
                                   [&](const QoSymbol& c)
                                   {
                                       if (!identity || taken.insert(c.GetPointer()).second)
                                           out.push_back(new QoXMLValidatorAttributeImpl(c, validator));
                                   });
        });
}

size_t QoXMLValidatorInfoImpl::GetAttributeDeclarations(QoXMLValidatorMetaDataVector& out, bool allSchemas)
{
    out.clear();
    CollectAttributes(out, true, allSchemas);
    return out.size();
}

// Collects the attributes of the grammar, local ones included, and filters by IsGlobal, so the
// cost follows the size of the grammar and not the number of results. The set is added to, not
// cleared.
size_t QoXMLValidatorInfoImpl::GetGlobalAttributes(QoXMLValidatorMetaDataSet& set)
{
    QoXMLValidatorMetaDataVector all;
    CollectAttributes(all, false, false);
    for (const QoXMLValidatorMetaData& a : all)
        if (auto* attribute = a.As<QoXMLValidatorAttributeImpl>(); attribute && attribute->IsGlobal())
            set.Insert(a);
    return set.Size();
}

size_t QoXMLValidatorInfoImpl::GetNotations(QoXMLValidatorMetaDataSet& set)
{
    ByGrammar([&](QoXMLValidatorInfoImpl& g) { g.GetNotations(set); }, u"/NotationDecl",
              [&](const QoSymbol& d) { set.Insert(new QoXMLValidatorNotationImpl(d, validator)); },
              [&](QoXMLVal_SchemaImpl* s)
              {
                  for (QoXMLVal_SchemaImpl* d : RelatedSchemas(s))
                      for (const QoSymbol& c : Members(d->GetSpace(SymbolSpaceNotations)))
                          set.Insert(new QoXMLValidatorNotationImpl(c, validator));
              });
    return set.Size();
}

// A DTD has no type definitions of its own, so each element declaration is wrapped as the type of
// that element. For a schema only the named types are given.
size_t QoXMLValidatorInfoImpl::GetTypeDefinitions(QoXMLValidatorMetaDataSet& set, bool allSchemas)
{
    ByGrammar([&](QoXMLValidatorInfoImpl& g) { g.GetTypeDefinitions(set, allSchemas); }, u"/elementdecl",
              [&](const QoSymbol& d) { set.Insert(new QoXMLValidatorTypeDefinitionImpl(d, validator)); },
              [&](QoXMLVal_SchemaImpl* s) { CollectTypeDefinitions(s, set, MetaAnyType, validator); });
    return set.Size();
}

size_t QoXMLValidatorInfoImpl::GetSimpleTypeDefinitions(QoXMLValidatorMetaDataSet& set)
{
    // A DTD has no simple types here.
    ByGrammar([&](QoXMLValidatorInfoImpl& g) { g.GetSimpleTypeDefinitions(set); }, nullptr,
              [](const QoSymbol&) {},
              [&](QoXMLVal_SchemaImpl* s) { CollectTypeDefinitions(s, set, MetaSimpleType, validator); });
    return set.Size();
}

// A DTD element counts as a complex type here, whatever its content. In a schema the mask 12 lets
// complex types through and no simple ones.
size_t QoXMLValidatorInfoImpl::GetComplexTypeDefinitions(QoXMLValidatorMetaDataSet& set)
{
    ByGrammar([&](QoXMLValidatorInfoImpl& g) { g.GetComplexTypeDefinitions(set); }, u"/elementdecl",
              [&](const QoSymbol& d) { set.Insert(new QoXMLValidatorTypeDefinitionImpl(d, validator)); },
              [&](QoXMLVal_SchemaImpl* s) { CollectTypeDefinitions(s, set, 12, validator); });
    return set.Size();
}

// Unlike GetTypeDefinitions this also lists the local types inside elements, attributes and other
// types, each once across documents and guests. The list is not cleared first.
size_t QoXMLValidatorInfoImpl::GetTypeDefinitionList(QoXMLValidatorMetaDataVector& out)
{
    std::unordered_set<const void*> identity;
    ByGrammarSchemas(
        u"/elementdecl",
        [&](const QoSymbol& d) { out.push_back(new QoXMLValidatorTypeDefinitionImpl(d, validator)); },
        [&](QoXMLVal_SchemaImpl* schema)
        {
            ForEachWalkedComponent(schema, &ComponentWalk::types,
                                   [&](const QoSymbol& c)
                                   {
                                       if (!IsRedefinedType(c) && identity.insert(c.GetPointer()).second)
                                           out.push_back(new QoXMLValidatorTypeDefinitionImpl(c, validator));
                                   });
        });
    return out.size();
}

// Entities without schema bit 16 answer true straight away, and so does a schema with no elements.
// Abstract elements do not take part, since GetElementDeclarations leaves them out. One
// unqualified local element is enough for false.
bool QoXMLValidatorInfoImpl::AreAllElementsQualified()
{
    if ((GetEntityKind() & 16) == 0)
        return true;
    QoXMLValidatorMetaDataVector all;
    GetElementDeclarations(all, false);
    for (const QoXMLValidatorMetaData& d : all)
        if (d->GetNamespaceText().empty())
            return false;
    return true;
}

// The counterpart for attributes, with the opposite default: false unless a schema declares at
// least one attribute in a namespace.
bool QoXMLValidatorInfoImpl::IsAnyAttributeQualified()
{
    if ((GetEntityKind() & 16) == 0)
        return false;
    QoXMLValidatorMetaDataVector all;
    GetAttributeDeclarations(all, false);
    for (const QoXMLValidatorMetaData& d : all)
        if (!d->GetNamespaceText().empty())
            return true;
    return false;
}

// ---- root candidates and sorted names ----

namespace
{
// A likely document element is one that no content model refers to and that cannot replace another
// element through a substitution group. In a schema whose root is also used recursively the test
// fails for it, which is why callers have a fallback.
bool IsProbableRoot(const QoXMLValidatorMetaData& d)
{
    auto* e = d.As<QoXMLValidatorElementImpl>();
    return e && !e->IsAbstract() && e->GetReferenceCount() == 0 && e->GetSubstitutionGroupHead().IsNull();
}

// The only DTD element no other declaration's content mentions; empty when none or several.
std::vector<std::u16string> UnmentionedDTDElements(const QoSymbol& doctype)
{
    std::vector<QoSymbol> declarations;
    DTDSpace(doctype, u"/elementdecl", declarations);
    // Counts for each declared name how many other elements mention it, and returns the names left
    // at 0 in name order. With a containing b and c, b containing b, and c empty, the counts are a
    // 0, b 1 and c 1, so a comes back. GetRootElements uses the result only if it is a single
    // name, while GetRootElementCandidates takes them all.
    std::map<std::u16string, int> mentions;
    for (const QoSymbol& d : declarations)
        if (const QoXMLVal_elementdeclImpl* e = GetElementDecl(d))
            mentions.emplace(std::u16string(InfoView(e->GetNameSymbol())), 0);
    for (const QoSymbol& d : declarations)
        if (const QoXMLVal_elementdeclImpl* e = GetElementDecl(d))
        {
            std::vector<std::u16string> names;
            e->GetElementNames(names);
            // The set makes an element count once however often its content repeats a name.
            // Mentions of itself are ignored below, so a recursive root is still found, and names
            // that are not declared are not counted.
            std::set<std::u16string> once(names.begin(), names.end());
            const std::u16string self(InfoView(e->GetNameSymbol()));
            for (const std::u16string& n : once)
                if (n != self)
                    if (auto it = mentions.find(n); it != mentions.end())
                        ++it->second;
        }
    std::vector<std::u16string> out;
    for (const auto& [name, count] : mentions)
        if (count == 0)
            out.push_back(name);
    return out;
}

// Used as the first sorting criterion for root candidates: an element that can contain others is a
// better root than one with text alone.
bool HasElementContent(const QoXMLValidatorMetaData& d)
{
    auto* e = d.As<QoXMLValidatorElementImpl>();
    const QoXMLValidatorMetaData type = e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    return t && t->HasChildElements();
}

// Appends to names and annotations in step, so entry i of one belongs to entry i of the other;
// callers clear both first. Names that differ just in case compare as equal, and std::sort leaves
// their order open.
void SortNames(std::vector<std::pair<QoString, QoXMLValidatorMetaData>>& pairs, std::vector<QoString>& names,
               std::vector<QoString>* annotations)
{
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b)
              { return CompareNoCase(InfoView(a.first.c_str()), InfoView(b.first.c_str())) < 0; });
    for (const auto& [name, declaration] : pairs)
    {
        names.push_back(name);
        if (annotations)
            annotations->push_back(AnnotationTextOf(declaration));
    }
}
} // namespace

// Turns declarations into display names: qualifies them, removes repeats and sorts without regard
// to case. Declarations without a name are skipped. Elements, attributes and types are all
// qualified through the element prefix table.
void QoXMLValidatorInfoImpl::ListNamesSorted(const QoXMLValidatorMetaDataVector& declarations,
                                             std::vector<QoString>& names, std::vector<QoString>* annotations)
{
    names.clear();
    if (annotations)
        annotations->clear();
    std::vector<std::pair<QoString, QoXMLValidatorMetaData>> pairs;
    std::set<std::u16string> taken;
    for (const QoXMLValidatorMetaData& d : declarations)
    {
        if (d->GetNameText().empty())
            continue;
        QoString name = GetQualifiedName(d, false);
        // Repeats are found by the exact qualified name, so title declared locally in three types
        // gives one entry, with the annotation of the first. Title and title stay two entries.
        if (taken.insert(std::u16string(InfoView(name.c_str()))).second)
            pairs.emplace_back(name, d);
    }
    SortNames(pairs, names, annotations);
}

// For a schema the probable roots are returned, or the non-abstract global elements if none
// qualifies. For a DTD the sole unmentioned element is returned, or all elements if there is none
// or more than one. The set is cleared first, so its size is the number of candidates.
size_t QoXMLValidatorInfoImpl::GetRootElements(QoXMLValidatorMetaDataSet& set)
{
    const BindScope bound(*this);
    set.Clear();
    const int32_t kind = EffectiveKind();
    if (kind == 16)
    {
        QoXMLValidatorMetaDataSet scratch;
        GetGlobalElements(scratch);
        for (const QoXMLValidatorMetaData& d : scratch)
            if (IsProbableRoot(d))
                set.Insert(d);
        // Happens when the global elements all refer to each other or belong to substitution
        // groups. Offering them all is more useful than offering none.
        if (set.IsEmpty())
            for (const QoXMLValidatorMetaData& d : scratch)
                if (!d.As<QoXMLValidatorElementImpl>()->IsAbstract())
                    set.Insert(d);
    }
    else if (kind == 4)
    {
        const std::vector<std::u16string> unmentioned = UnmentionedDTDElements(Doctype());
        if (unmentioned.size() == 1)
        {
            const QoSymbol found =
                GetDTDDeclarations(Doctype(), u"/elementdecl").SetFindText(unmentioned[0].c_str());
            if (found.GetPointer())
            {
                set.Insert(new QoXMLValidatorElementImpl(found, validator));
                return set.Size();
            }
        }
        GetGlobalElements(set);
    }
    return set.Size();
}

// When there are no candidates the caller's list keeps its old content, so go by the returned 0
// and not by the list. The names are in the order of the set, not sorted.
size_t QoXMLValidatorInfoImpl::GetRootElementNames(std::vector<QoString>& names)
{
    QoXMLValidatorMetaDataSet scratch;
    if (GetRootElements(scratch) == 0)
        return 0;
    names.clear();
    for (const QoXMLValidatorMetaData& d : scratch)
        names.push_back(GetQualifiedName(d, false));
    return names.size();
}

// The returned bool says whether the grammar is a schema, not whether candidates were found: a DTD
// fills both lists and still gives false. The list likely is the narrower choice and all holds the
// non-abstract global elements, so a declaration can be in both.
bool QoXMLValidatorInfoImpl::GetRootElementCandidates(QoXMLValidatorMetaDataVector& likely,
                                                      QoXMLValidatorMetaDataVector& all)
{
    const BindScope bound(*this);
    likely.clear();
    all.clear();
    const int32_t k = EffectiveKind();
    if (k != 4 && k != 16)
        return false;
    QoXMLValidatorMetaDataSet globals;
    GetGlobalElements(globals);
    if (k == 16)
        for (const QoXMLValidatorMetaData& d : globals)
            if (IsProbableRoot(d))
                likely.push_back(d);
    // Without a doctype this adds nothing. For a DTD it is the sole source of likely roots, and
    // here several unmentioned elements are accepted.
    for (const std::u16string& name : UnmentionedDTDElements(Doctype()))
        if (const QoSymbol found = GetDTDDeclarations(Doctype(), u"/elementdecl").SetFindText(name.c_str());
            found.GetPointer())
            likely.push_back(new QoXMLValidatorElementImpl(found, validator));
    for (const QoXMLValidatorMetaData& d : globals)
        if (auto* e = d.As<QoXMLValidatorElementImpl>(); e && !e->IsAbstract())
            all.push_back(d);
    // A copy is needed: GetNamespace returns a temporary symbol, and a view of it would dangle
    // once this statement ends.
    const std::u16string preferred(InfoView(GetNamespace()));
    // Orders by three criteria, each used when the one before ties: element content first, then
    // the entity's own target namespace, then the name. A container b of a foreign namespace thus
    // comes before a text-only a of the own namespace. The content test asks for the type again in
    // each comparison.
    std::sort(likely.begin(), likely.end(),
              [&](const QoXMLValidatorMetaData& x, const QoXMLValidatorMetaData& y)
              {
                  const bool cx = HasElementContent(x), cy = HasElementContent(y);
                  if (cx != cy)
                      return cx;
                  const bool px = x->GetNamespaceText() == preferred, py = y->GetNamespaceText() == preferred;
                  if (px != py)
                      return px;
                  return x->GetNameText() < y->GetNameText();
              });
    std::sort(all.begin(), all.end(),
              [&](const QoXMLValidatorMetaData& x, const QoXMLValidatorMetaData& y)
              {
                  // The other list puts the own namespace first, then groups the rest by
                  // namespace, and sorts by name inside each group.
                  const std::u16string nx = x->GetNamespaceText(), ny = y->GetNamespaceText();
                  const bool px = nx == preferred, py = ny == preferred;
                  if (px != py)
                      return px;
                  if (nx != ny)
                      return nx < ny;
                  return x->GetNameText() < y->GetNameText();
              });
    return (k & 16) != 0;
}

// If nothing is declared, the method returns 0 before touching the lists, so they keep what the
// caller had in them. Otherwise they are replaced.
size_t QoXMLValidatorInfoImpl::GetElementNames(std::vector<QoString>* names,
                                               std::vector<QoString>* annotations)
{
    if (!names)
        return 0;
    QoXMLValidatorMetaDataVector declarations;
    if (GetElementDeclarations(declarations, false) == 0)
        return 0;
    ListNamesSorted(declarations, *names, annotations);
    return names->size();
}

size_t QoXMLValidatorInfoImpl::GetAttributeNames(std::vector<QoString>* names,
                                                 std::vector<QoString>* annotations)
{
    if (!names)
        return 0;
    QoXMLValidatorMetaDataVector declarations;
    // Repeats are let through here because ListNamesSorted removes them by qualified name anyway.
    CollectAttributes(declarations, false, false);
    if (declarations.empty())
        return 0;
    ListNamesSorted(declarations, *names, annotations);
    return names->size();
}

size_t QoXMLValidatorInfoImpl::GetTypeDefinitionNames(std::vector<QoString>* names)
{
    if (!names)
        return 0;
    QoXMLValidatorMetaDataVector declarations;
    if (GetTypeDefinitionList(declarations) == 0)
        return 0;
    ListNamesSorted(declarations, *names, nullptr);
    return names->size();
}

// Names already in the list are kept and sorted in with the new ones, so calls for several
// grammars can be combined: a list with b and declarations a and c give a, b, c. Equal names are
// not merged. When nothing is declared the list stays unchanged.
size_t QoXMLValidatorInfoImpl::GetGlobalElementNames(std::vector<QoString>* names, bool includeAbstract,
                                                     std::vector<QoString>* annotations)
{
    if (!names)
        return 0;
    QoXMLValidatorMetaDataVector declarations;
    if (GetGlobalElementList(declarations, includeAbstract) == 0)
        return 0;
    // The names brought in have no declaration, so a null handle stands in for it. This keeps the
    // annotation list as long as the name list.
    std::vector<std::pair<QoString, QoXMLValidatorMetaData>> pairs;
    for (const QoString& n : *names)
        pairs.emplace_back(n, QoXMLValidatorMetaData());
    for (const QoXMLValidatorMetaData& d : declarations)
        pairs.emplace_back(GetQualifiedName(d, false), d);
    names->clear();
    if (annotations)
        annotations->clear();
    SortNames(pairs, *names, annotations);
    return names->size();
}

// ---- entry help at a node ----

QoXMLData* QoXMLValidatorInfoImpl::GetNodeOfPosition(const QoXMLDataChildEntry* position)
{
    return position ? position->node : nullptr;
}

// The type already reflects xsi:type. It is null for an undeclared node and for a node that is not
// an element, so callers need just one test.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::TypeOfNode(QoXMLData* node)
{
    const QoXMLValidatorMetaData d = FindDeclarationOfNode(node, false);
    auto* e = d.As<QoXMLValidatorElementImpl>();
    return e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
}

// An element of type anyType accepts the global elements, so these are offered in place of a
// content model. True means that the question is answered, even when there are no global elements
// and the lists stay empty; on false the caller must ask the type. The lists given grow together,
// with flag 0 for each name.
bool QoXMLValidatorInfoImpl::CollectAnyTypeChildNames(const QoXMLValidatorMetaData& declaration,
                                                      QoXMLData* node, std::vector<uint8_t>* flags,
                                                      std::vector<QoString>* names,
                                                      std::vector<QoString>* annotations)
{
    auto* e = declaration.As<QoXMLValidatorElementImpl>();
    const QoXMLValidatorMetaData type = e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    if (!Entity() || !t || !t->IsAnyType())
        return false;
    QoXMLValidatorMetaDataSet globals;
    GetGlobalElements(globals);
    for (const QoXMLValidatorMetaData& g : globals)
    {
        if (names)
            names->push_back(QoXMLValidatorTypeDefinitionImpl::NameAtNode(g, node));
        if (flags)
            flags->push_back(0);
        if (annotations)
            annotations->push_back(AnnotationTextOf(g));
    }
    return true;
}

// The same rule as CollectAnyTypeChildNames, giving the declarations and not their names.
bool QoXMLValidatorInfoImpl::CollectAnyTypeChildren(const QoXMLValidatorMetaData& declaration,
                                                    std::vector<uint8_t>* flags,
                                                    QoXMLValidatorMetaDataVector* out)
{
    auto* e = declaration.As<QoXMLValidatorElementImpl>();
    const QoXMLValidatorMetaData type = e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    if (!Entity() || !t || !t->IsAnyType())
        return false;
    QoXMLValidatorMetaDataSet globals;
    GetGlobalElements(globals);
    for (const QoXMLValidatorMetaData& g : globals)
    {
        if (out)
            out->push_back(g);
        if (flags)
            flags->push_back(0);
    }
    return true;
}

// The common frame of the child queries: empties the outputs, forgets earlier exceptions, finds
// the declaration of the node and hands it to query. The outputs are cleared even if no result is
// wanted. The query function may rely on a non-null declaration, and what it throws is recorded
// with the validator and not passed on.
size_t
QoXMLValidatorInfoImpl::QueryChildren(QoXMLData* node, bool wanted, const std::function<void()>& clear,
                                      const std::function<size_t(const QoXMLValidatorMetaData&)>& query)
{
    const BindScope bound(*this);
    clear();
    if (validator)
        validator->ClearExceptions();
    if (!wanted)
        return 0;
    const QoXMLValidatorMetaData d = FindDeclarationOfNode(node, false);
    try
    {
        if (d.IsNull())
        {
            // Thrown inside the try block on purpose: the handler below records it, so an
            // undeclared parent is reported to the caller in the same way as an error inside the
            // query.
            RaiseValidationError(k_Content_UnexpectedParentElement, kSourceUnit, __LINE__, nullptr,
                                 QoXMLValidatorExceptionValue::Make(
                                     Sym(InfoView(node ? node->GetName() : nullptr)), QoSymbol()),
                                 nullptr, node);
        }
        return query(d);
    }
    catch (const QoXMLValidatorException& record)
    {
        if (validator)
            validator->RecordException(record, false);
        // The query may have filled part of the lists before it failed. Clearing them again keeps
        // the lists in agreement with the returned 0.
        clear();
        return 0;
    }
}

namespace
{
// Writes the 64 bits as four 16-bit units, lowest first: 0x0001000200030004 becomes 4, 3, 2, 1.
// The fixed width keeps neighbouring parts of a key from running into each other. Units of zero do
// no harm, as the key is compared by its length and not up to a terminator.
void PutUInt(std::u16string& key, uint64_t v)
{
    for (int i = 0; i < 4; ++i, v >>= 16)
        key.push_back(static_cast<char16_t>(v & 0xFFFFu));
}
} // namespace

// Writes an answer's names into a caller's list: into the strings an earlier answer left there or in
// the object's spare strings (their storage kept where the name fits), else into new ones; strings
// the list no longer needs go to the spares. The strings change hands by their character pointers:
// a string of a list is a plain QoString (one pointer to its own block or to the shared empty
// record, never to an inline buffer), so two of them swap their values by swapping the pointers.
class QoXMLValidatorInfoImpl::NameWriter
{
public:
    // Exactly most names will be written (SetCount may say fewer).
    NameWriter(std::vector<QoString>& names, std::vector<QoString>& spare, size_t& spareCount, size_t most)
        : names(names), spare(spare), spareCount(spareCount)
    {
        const size_t had = names.size();
        if (had < most)
        {
            // The resize comes before the pointer to the slots is taken, since it can move the
            // strings.
            names.resize(most);
            // The strings the list lacks come from the spares at once, the rest stay new (empty).
            const size_t taken = std::min(most - had, spareCount);
            QoString* to = names.data() + had;
            QoString* from = spare.data() + spareCount - taken;
            // With 2 strings in the list, 5 needed and 2 spares, slots 2 and 3 get the spare
            // blocks and slot 4 stays empty. The swap leaves empty strings in the spares, and
            // lowering the count marks those places as free.
            for (size_t i = 0; i < taken; ++i)
                std::swap(to[i].*Chars, from[i].*Chars);
            spareCount -= taken;
        }
    }
    NameWriter(const NameWriter&) = delete;
    NameWriter& operator=(const NameWriter&) = delete;

    // The strings to write, at least most of them.
    QoString* Slots() { return names.data(); }

    // With a prefix: prefix, colon, local name.
    static void Put(QoString& name, std::u16string_view prefix, std::u16string_view local)
    {
        // The colon counts only with a prefix: a and item need 1 + 1 + 4 = 6 characters, item
        // alone needs 4.
        const size_t length = prefix.size() + (prefix.empty() ? 0 : 1) + local.size();
        char16_t* start = name.*Chars;
        // Most strings already hold a block the name fits: written there without another call.
        if (start == QoString::NullChars() ||
            QoStringHeader::Capacity(start) < static_cast<long long>(length))
        {
            // An empty name needs no block, so it goes through Assign. Writing a terminator by
            // hand could hit the empty record that the strings share.
            if (length == 0)
            {
                name.Assign(u"", 0);
                return;
            }
            name._Reserve(static_cast<long long>(length), 0);
            // The pointer has to be read again, as reserving may have given the string a different
            // block.
            start = name.*Chars;
        }
        // The block is the string's own (neither the shared empty one nor too small): written in place,
        // its length stored after.
        char16_t* out = start;
        if (!prefix.empty())
        {
            std::memcpy(out, prefix.data(), prefix.size() * sizeof(char16_t));
            out += prefix.size();
            *out++ = u':';
        }
        std::memcpy(out, local.data(), local.size() * sizeof(char16_t));
        // The memory copy brings no terminator and does not tell the string its length, so both
        // are set here. Without the length, the string would still report that of its former
        // content.
        out[local.size()] = 0;
        QoStringHeader::SetLength(start, static_cast<long long>(length));
    }

    // The list keeps the first count strings; the others go to the spares while they have room.
    size_t Finish(size_t count)
    {
        const size_t had = names.size();
        if (had > count)
        {
            // At most SpareNameLimit strings are kept as spares. With 7 strings in the list, 4 to
            // keep and room for one spare, one goes to the spares and the resize frees the other
            // two. The inner min keeps the unsigned subtraction from wrapping if the count were
            // above the limit.
            const size_t kept = std::min(had - count, SpareNameLimit - std::min(spareCount, SpareNameLimit));
            if (spare.size() < spareCount + kept)
                spare.resize(spareCount + kept);
            QoString* from = names.data() + count;
            QoString* to = spare.data() + spareCount;
            for (size_t i = 0; i < kept; ++i)
                std::swap(from[i].*Chars, to[i].*Chars);
            spareCount += kept;
            names.resize(count);
        }
        return count;
    }

private:
    // The character pointer of a string, reached through a class that may name it.
    struct Access : QoString
    {
        // Taking the address through the derived class satisfies the access rules for a protected
        // member, and the resulting pointer has the type of the base, so it works on plain
        // QoString objects.
        static constexpr char16_t* QoString::*Member = &Access::chars;
    };
    static constexpr char16_t* QoString::*Chars = Access::Member;

    std::vector<QoString>& names;
    std::vector<QoString>& spare;
    size_t& spareCount;
};

// Fills out in step with the answer's namespaces: out[i] is the prefix for namespaces[i], or null
// if none is bound. The prefixes found are kept for the element that declares them, so moving
// between nodes of the same scope costs no new search. Callers run RefreshKeptDeclarations first,
// which drops the kept pointers after an edit.
void QoXMLValidatorInfoImpl::PrefixesOfAnswer(const KeptAnswer& kept, QoXMLData* node,
                                              std::vector<const char16_t*>& out)
{
    out.assign(kept.namespaces.size(), nullptr);
    if (!node)
        return;
    // Every node below the nearest element that declares namespaces binds what that element binds.
    const QoXMLData* scope = nullptr;
    for (const QoXMLData* n = node; n && !scope; n = n->GetParent())
        if (n->IsElement())
            if (const QoXMLDataScopeRecord* record = n->GetScopeRecord(); record && !record->prefixes.empty())
                scope = n;
    // The valid flag is needed because a null scope is a proper value, meaning that no ancestor
    // declares namespaces. Without the flag it would look the same as a cache not yet filled.
    if (!keptPrefixes.valid || keptPrefixes.scope != scope)
    {
        keptPrefixes.found.clear();
        keptPrefixes.scope = scope;
        keptPrefixes.valid = true;
    }
    for (size_t i = 0; i < kept.namespaces.size(); ++i)
    {
        const std::u16string& ns = kept.namespaces[i];
        // An answer names few namespaces, so a linear search will do, and comparing the lengths
        // first rejects unequal ones quickly.
        const auto at = std::find_if(keptPrefixes.found.begin(), keptPrefixes.found.end(),
                                     [&](const auto& entry)
                                     {
                                         return entry.first.size() == ns.size() &&
                                                std::memcmp(entry.first.data(), ns.data(),
                                                            ns.size() * sizeof(char16_t)) == 0;
                                     });
        if (at != keptPrefixes.found.end())
            out[i] = at->second;
        else
        {
            // A null result is kept as well, so a namespace without a prefix is not searched for
            // again in this scope.
            out[i] = FindPrefixOfNamespace(node, ns.c_str());
            keptPrefixes.found.emplace_back(ns, out[i]);
        }
    }
}

// Turns the null pointers into empty views, so a missing prefix and the default namespace both
// write a bare name. The array is a member that the next call overwrites, and its indices are
// those of the answer's namespaces.
const std::u16string_view* QoXMLValidatorInfoImpl::PrefixViews()
{
    answerPrefixViews.clear();
    for (const char16_t* prefix : answerPrefixes)
        answerPrefixViews.push_back(prefix ? std::u16string_view(prefix) : std::u16string_view());
    return answerPrefixViews.data();
}

// Stores each namespace once and refers to it by position: with {A, B} stored, B gives 1 and a new
// C is added and gives 2. No namespace is NoNamespace and takes no slot, so test for that value
// before using the result as an index.
uint32_t QoXMLValidatorInfoImpl::KeptAnswer::NamespaceIndex(const std::u16string& ns)
{
    if (ns.empty())
        return NoNamespace;
    for (size_t i = 0; i < namespaces.size(); ++i)
        if (namespaces[i] == ns)
            return static_cast<uint32_t>(i);
    namespaces.push_back(ns);
    return static_cast<uint32_t>(namespaces.size() - 1);
}

// The names replace what is in the list, whereas the flags are appended, so the caller has to
// clear the flags beforehand to keep the two in step.
size_t QoXMLValidatorInfoImpl::WriteExpectedNames(const KeptAnswer& kept, QoXMLData* node,
                                                  std::vector<uint8_t>* flags, std::vector<QoString>& names)
{
    // An element of a namespace takes the prefix bound to it at the node, none for the default one.
    PrefixesOfAnswer(kept, node, answerPrefixes);
    const std::u16string_view* prefixes = PrefixViews();
    const size_t count = kept.names.size();
    NameWriter writer(names, spareNames, spareNameCount, count);
    QoString* slot = writer.Slots();
    for (const KeptName& name : kept.names)
        NameWriter::Put(*slot++, name.ns == NoNamespace ? std::u16string_view() : prefixes[name.ns],
                        name.local);
    if (flags)
        flags->insert(flags->end(), kept.flags.begin(), kept.flags.end());
    return writer.Finish(count);
}

size_t QoXMLValidatorInfoImpl::WriteFreeAttributeNames(const KeptAnswer& kept, QoXMLData* node, QoXMLData* editing,
                                                       std::vector<uint8_t>* flags, std::vector<QoString>& names)
{
    // The names the node carries: as written for a DTD, else expanded.
    std::vector<std::pair<std::u16string_view, std::u16string_view>> carried;
    if (node)
        for (QoXMLDataChildEntry* pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* a = pos->node;
            if (!a || !a->IsAttribute() || a == editing)
                continue;
            if (kept.dtdNames)
                carried.emplace_back(InfoView(a->GetName()), std::u16string_view());
            else
                carried.emplace_back(InfoView(a->GetLocalName()), InfoView(a->GetNamespaceURI()));
        }
    // A DTD's names as they stand; a schema's with the prefix bound at the node, "???" for a namespace
    // that no prefix binds there.
    PrefixesOfAnswer(kept, node, answerPrefixes);
    const std::u16string_view* prefixes = PrefixViews();
    // The space is reserved for the full answer, and Finish cuts it down to the names really
    // written after the carried ones were skipped.
    NameWriter writer(names, spareNames, spareNameCount, kept.names.size());
    QoString* slot = writer.Slots();
    size_t count = 0;
    for (const KeptName& name : kept.names)
    {
        if (!carried.empty())
        {
            const std::u16string_view ns = name.ns == NoNamespace
                                               ? std::u16string_view()
                                               : std::u16string_view(kept.namespaces[name.ns]);
            if (std::find(carried.begin(), carried.end(),
                          std::pair<std::u16string_view, std::u16string_view>(name.local, ns)) !=
                carried.end())
                continue;
        }
        std::u16string_view prefix;
        if (!kept.dtdNames && name.ns != NoNamespace)
        {
            // An attribute cannot use the default namespace, so an empty prefix is no better here
            // than a missing one, and both become the placeholder.
            prefix = prefixes[name.ns];
            if (prefix.empty())
                prefix = u"???";
        }
        NameWriter::Put(slot[count++], prefix, name.local);
        if (flags)
            flags->push_back(name.flag);
    }
    return writer.Finish(count);
}

// The fast way for names without annotations. The type reduces the position to a key for the state
// of its content model; places with the same key have the same answer, which is computed once and
// kept. The kept answer has namespaces, not prefixes, so one answer serves nodes with different
// bindings and the prefixes are put in when it is written.
size_t QoXMLValidatorInfoImpl::ExpectedNamesByPlace(QoXMLData* node, QoXMLDataChildEntry* position, int32_t mode,
                                                    std::vector<uint8_t>* flags, std::vector<QoString>& names)
{
    const BindScope bound(*this);
    if (flags)
        flags->clear();
    if (validator)
        validator->ClearExceptions();
    // Held here: a later search for another node replaces the kept ones.
    const KeptNodeType& found = DeclarationAndTypeOfNode(node);
    const QoXMLValidatorMetaData d = found.declaration;
    try
    {
        if (d.IsNull())
        {
            RaiseValidationError(k_Content_UnexpectedParentElement, kSourceUnit, __LINE__, nullptr,
                                 QoXMLValidatorExceptionValue::Make(
                                     Sym(InfoView(node ? node->GetName() : nullptr)), QoSymbol()),
                                 nullptr, node);
        }
        // The list keeps its strings until the names are written into them.
        const QoXMLValidatorMetaData type = found.type;
        auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
        std::u16string key;
        // A positive place means that the key describes it and the answer can be kept. 0 sends the
        // question to the type directly, or to the global elements for anyType. A negative one
        // gives no names.
        const int32_t place = t && !t->IsAnyType() ? t->GetAllowedChildPlace(node, position, mode, key) : 0;
        if (place <= 0)
        {
            names.clear();
            if (CollectAnyTypeChildNames(d, node, flags, &names, nullptr))
                return names.size();
            return t && place == 0 ? t->GetAllowedChildElementNames(node, position, mode, flags, names, nullptr)
                                   : 0;
        }
        // The calls above may have changed the state the kept answers belong to, so it is checked
        // again right before the map is read.
        RefreshKeptDeclarations();
        // The letter separates these keys from those for attribute lists, which share the map and
        // use A. The type's address follows, so equal states of two types do not mix.
        key.push_back(u'C');
        PutUInt(key, reinterpret_cast<uintptr_t>(t->GetComponent().GetPointer()));
        auto at = keptAnswers.find(key);
        if (at == keptAnswers.end())
        {
            std::vector<std::pair<std::u16string, std::u16string>> parts;
            std::vector<uint8_t> partFlags;
            t->GetAllowedChildParts(node, position, mode, parts, partFlags);
            KeptAnswer answer;
            // The key has just the address of the component, so the answer stores the component
            // itself beside the names.
            answer.component = t->GetComponent();
            for (size_t i = 0; i < parts.size(); ++i)
            {
                answer.names.push_back(
                    KeptName{answer.NamespaceIndex(parts[i].first), std::move(parts[i].second), partFlags[i]});
                // The flags are stored a second time as a plain list, so WriteExpectedNames can
                // append them in one step.
                answer.flags.push_back(partFlags[i]);
            }
            at = KeepAnswer(std::move(key), std::move(answer));
        }
        return WriteExpectedNames(at->second, node, flags, names);
    }
    catch (const QoXMLValidatorException& record)
    {
        if (validator)
            validator->RecordException(record, false);
        names.clear();
        if (flags)
            flags->clear();
        return 0;
    }
}

size_t QoXMLValidatorInfoImpl::GetExpectedElementNames(QoXMLData* node, QoXMLDataChildEntry* position,
                                                       int32_t mode, std::vector<uint8_t>* flags,
                                                       std::vector<QoString>* names,
                                                       std::vector<QoString>* annotations)
{
    // Annotations are not part of the kept answers, so a caller who wants them, or who gives no
    // name list, takes the longer way through the type.
    if (names && !annotations)
        return ExpectedNamesByPlace(node, position, mode, flags, *names);
    const auto clear = [&]
    {
        if (names)
            names->clear();
        if (flags)
            flags->clear();
        if (annotations)
            annotations->clear();
    };
    return QueryChildren(
        node, names != nullptr, clear,
        [&](const QoXMLValidatorMetaData& d) -> size_t
        {
            if (CollectAnyTypeChildNames(d, node, flags, names, annotations))
                return names->size();
            // The query runs only with a name list present and an element declaration found, since
            // CollectAnyTypeChildNames has turned the other cases down or QueryChildren has
            // stopped them. A missing type still has to be tested.
            const QoXMLValidatorMetaData type = d.As<QoXMLValidatorElementImpl>()->GetTypeDefinition();
            auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
            return t ? t->GetAllowedChildElementNames(node, position, mode, flags, *names, annotations) : 0;
        });
}

size_t QoXMLValidatorInfoImpl::GetExpectedElements(QoXMLData* node, QoXMLDataChildEntry* position,
                                                   int32_t mode, std::vector<uint8_t>* flags,
                                                   QoXMLValidatorMetaDataVector* out)
{
    // Given to QueryChildren, which calls it before the query and again after a failure, so it
    // must work with each list missing.
    const auto clear = [&]
    {
        if (out)
            out->clear();
        if (flags)
            flags->clear();
    };
    return QueryChildren(node, out != nullptr, clear,
                         [&](const QoXMLValidatorMetaData& d) -> size_t
                         {
                             if (CollectAnyTypeChildren(d, flags, out))
                                 return out->size();
                             const QoXMLValidatorMetaData type =
                                 d.As<QoXMLValidatorElementImpl>()->GetTypeDefinition();
                             auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
                             return t ? t->GetExpectedChildren(node, position, mode, flags, *out) : 0;
                         });
}

// Asks for the children the type knows, independent of a position in the content; for what fits at
// a certain place use GetExpectedElementNames. The lists are cleared first, so an undeclared node
// leaves them empty.
size_t QoXMLValidatorInfoImpl::GetChildElementNamesOfNode(QoXMLData* node, std::vector<QoString>* names,
                                                          std::vector<QoString>* annotations)
{
    if (names)
        names->clear();
    if (annotations)
        annotations->clear();
    const QoXMLValidatorMetaData type = TypeOfNode(node);
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    return t && names ? t->GetChildElementNames(node, *names, annotations) : 0;
}

// Returns the caller's own list as a sign of success and null when the node has no type. An empty
// list that is returned thus means a type without child elements.
QoXMLValidatorMetaDataVector*
QoXMLValidatorInfoImpl::GetChildElementDeclarationsOfNode(QoXMLData* node, QoXMLValidatorMetaDataVector* out)
{
    if (out)
        out->clear();
    const QoXMLValidatorMetaData type = TypeOfNode(node);
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    if (!t || !out)
        return nullptr;
    t->GetChildElementDeclarations(*out);
    return out;
}

size_t QoXMLValidatorInfoImpl::GetAttributeNamesOfNode(QoXMLData* node, std::vector<QoString>* names,
                                                       std::vector<uint8_t>* flags,
                                                       std::vector<QoString>* annotations)
{
    ClearNameLists(names, flags, annotations);
    const QoXMLValidatorMetaData type = TypeOfNode(node);
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    return t && names ? t->GetAttributeNamesForNode(node, *names, flags, annotations) : 0;
}

size_t QoXMLValidatorInfoImpl::GetAttributeDeclarationsOfNode(QoXMLData* node,
                                                              QoXMLValidatorMetaDataVector* out)
{
    if (out)
        out->clear();
    const QoXMLValidatorMetaData type = TypeOfNode(node);
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    return t && out ? t->GetAttributeDeclarationsOfType(*out) : 0;
}

// The fast way for attribute names, built like ExpectedNamesByPlace. The kept answer has the full
// attribute list of the type; which of them the node already carries is worked out at each call,
// so one answer serves all nodes with the same key.
size_t QoXMLValidatorInfoImpl::FreeAttributeNamesByType(QoXMLData* node, QoXMLData* editing,
                                                        std::vector<QoString>& names, std::vector<uint8_t>* flags)
{
    if (flags)
        flags->clear();
    const QoXMLValidatorMetaData type = DeclarationAndTypeOfNode(node).type;
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    if (!t)
    {
        names.clear();
        return 0;
    }
    RefreshKeptDeclarations();
    std::u16string key;
    t->GetAttributeListKey(node, key);
    key.push_back(u'A');
    auto at = keptAnswers.find(key);
    if (at == keptAnswers.end())
    {
        std::vector<QoXMLValidatorTypeDefinitionImpl::AttributePart> parts;
        t->GetAttributeParts(node, parts);
        KeptAnswer answer;
        answer.component = t->GetComponent();
        // A type that decodes to an element declaration belongs to a DTD, whose attribute names
        // are compared and written as they stand. The flag tells WriteFreeAttributeNames to leave
        // namespaces and prefixes aside.
        answer.dtdNames = t->DecodeTypeComponent().element != nullptr;
        // The required mark travels in the flag of the name and reaches the caller's flag list for
        // the attributes still free.
        for (QoXMLValidatorTypeDefinitionImpl::AttributePart& part : parts)
            answer.names.push_back(KeptName{answer.NamespaceIndex(part.ns), std::move(part.local), part.required});
        at = KeepAnswer(std::move(key), std::move(answer));
    }
    return WriteFreeAttributeNames(at->second, node, editing, flags, names);
}

size_t QoXMLValidatorInfoImpl::GetFreeAttributeNamesOfNode(QoXMLData* node, QoXMLData* editing,
                                                           std::vector<QoString>* names,
                                                           std::vector<uint8_t>* flags,
                                                           std::vector<QoString>* annotations)
{
    // As with the element names, a request for annotations cannot use the kept answers and goes
    // through the type.
    if (names && !annotations)
        return FreeAttributeNamesByType(node, editing, *names, flags);
    ClearNameLists(names, flags, annotations);
    const QoXMLValidatorMetaData type = TypeOfNode(node);
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    return t && names ? t->GetFreeAttributeNames(node, editing, *names, flags, annotations) : 0;
}

size_t QoXMLValidatorInfoImpl::GetFreeAttributeDeclarationsOfNode(QoXMLData* node, QoXMLData* editing,
                                                                  QoXMLValidatorMetaDataVector* out)
{
    if (out)
        out->clear();
    const QoXMLValidatorMetaData type = TypeOfNode(node);
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    return t && out ? t->GetFreeAttributeDeclarations(node, editing, *out) : 0;
}

// False can mean that the check failed or that it could not be made, for a null node or one
// without a known type.
bool QoXMLValidatorInfoImpl::CheckChildrenOfNode(QoXMLData* node, QoXMLDataChildEntry* position, int32_t flag)
{
    if (!node)
        return false;
    const QoXMLValidatorMetaData type = TypeOfNode(node);
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    return t && t->CheckChildren(node, position, flag);
}

// The question goes to the type of the parent, so the node itself need not be declared anywhere. A
// node without a parent is never allowed.
bool QoXMLValidatorInfoImpl::IsAllowedInParent(QoXMLData* node)
{
    QoXMLData* parent = node ? node->GetParent() : nullptr;
    if (!parent)
        return false;
    const QoXMLValidatorMetaData type = TypeOfNode(parent);
    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
    return t && t->IsNameAllowed(node);
}

// Serves attribute nodes as well as elements. When there is no declaration, the lists are left as
// they were.
void QoXMLValidatorInfoImpl::DescribeElementOfNode(QoXMLData* node, std::vector<QoString>& labels,
                                                   std::vector<QoString>& values)
{
    if (!node || !Entity() || (!node->IsElement() && !node->IsAttribute()))
        return;
    const QoXMLValidatorMetaData d = FindDeclarationOfNode(node, false);
    if (auto* m = d.As<QoXMLValidatorDeclarationInterface>())
        m->Describe(labels, values);
}

void QoXMLValidatorInfoImpl::DescribeAttributeOfNode(QoXMLData* element, const char16_t* name, int32_t kind,
                                                     std::vector<QoString>& labels,
                                                     std::vector<QoString>& values)
{
    if (!element || !Entity())
        return;
    const QoXMLValidatorMetaData d = GetAttributeDeclarationOfNode(element, name, kind);
    if (auto* m = d.As<QoXMLValidatorDeclarationInterface>())
        m->Describe(labels, values);
}

size_t QoXMLValidatorInfoImpl::GetElementValueCandidates(QoXMLData* node, uint8_t* flag,
                                                         std::vector<QoString>* values)
{
    if (!values)
        return 0;
    const QoXMLValidatorMetaData d = FindDeclarationOfNode(node, false);
    auto* m = d.As<QoXMLValidatorDeclarationInterface>();
    return m ? m->GetValueCandidates(flag, *values) : 0;
}

size_t QoXMLValidatorInfoImpl::GetAttributeValueCandidates(QoXMLData* element, const char16_t* name,
                                                           int32_t kind, uint8_t* flag,
                                                           std::vector<QoString>* values)
{
    if (!values || !element || !Entity())
        return 0;
    // xsi:nil is a boolean by definition and needs no declaration in the grammar, so its values
    // are given directly. The test uses the expanded name, since the prefix for the instance
    // namespace is free to choose.
    if (kind == MetaAttribute)
    {
        const QoXSQNameParts q = ResolveQNameAtNode(element, name);
        if (InfoView(q.namespaceName) == InfoView(XMLSchemaInstanceNamespaceText) &&
            InfoView(q.localName) == u"nil")
        {
            values->clear();
            values->push_back(QoString(u"true"));
            values->push_back(QoString(u"false"));
            return 2;
        }
    }
    const QoXMLValidatorMetaData d = GetAttributeDeclarationOfNode(element, name, kind);
    auto* m = d.As<QoXMLValidatorDeclarationInterface>();
    return m ? m->GetValueCandidates(flag, *values) : 0;
}

// The values are the keys of the entity's infosetMap. They are appended in its order, and the
// returned size counts what the list had before.
size_t QoXMLValidatorInfoImpl::GetIDValues(std::vector<QoString>* names) const
{
    const QoXMLVal_entityImpl* e = Entity();
    if (!names || !e)
        return 0;
    for (const auto& entry : e->infosetMap)
        names->push_back(entry.first);
    return names->size();
}

// ---- entities ----

namespace
{
// Without an entity just the predefined entities of XML are known. The doctype is not looked at in
// that case.
QoSymbol GeneralEntitySpace(const QoSymbol& doctype, bool empty)
{
    return empty ? GetPredefinedEntities() : GetDTDDeclarations(doctype, u"/GEDecl");
}
} // namespace

size_t QoXMLValidatorInfoImpl::GetGeneralEntities(QoXMLValidatorMetaDataSet& set)
{
    const BindScope bound(*this);
    set.Clear();
    for (const QoSymbol& d : Members(GeneralEntitySpace(Doctype(), !Entity())))
        set.Insert(new QoXMLValidatorEntityImpl(d, validator));
    return set.Size();
}

size_t QoXMLValidatorInfoImpl::GetParameterEntities(QoXMLValidatorMetaDataSet& set)
{
    const BindScope bound(*this);
    set.Clear();
    // A DTD is the sole place where parameter entities can be declared, so without a doctype the
    // set stays empty. General entities still have the predefined ones when there is no entity.
    if (!Entity() || !Doctype().GetPointer())
        return 0;
    for (const QoSymbol& d : Members(GetDTDDeclarations(Doctype(), u"/PEDecl")))
        set.Insert(new QoXMLValidatorEntityImpl(d, validator));
    return set.Size();
}

// Names and values are sorted as pairs, so they stay in step. Parameter entities are listed with a
// leading percent sign, so an entity named inc appears as "%inc"; GetEntity looks the name up in
// the space directly and so takes it without the sign.
size_t QoXMLValidatorInfoImpl::GetEntityNames(int32_t kind, std::vector<QoString>* names,
                                              std::vector<QoString>* values)
{
    const BindScope bound(*this);
    if (!names)
        return 0;
    names->clear();
    if (values)
        values->clear();
    QoSymbol space;
    if (!Entity())
        space = GetPredefinedEntities();
    else if (kind == MetaParameterEntity)
        space = Doctype().GetPointer() ? GetDTDDeclarations(Doctype(), u"/PEDecl") : QoSymbol();
    else
        space = GeneralEntitySpace(Doctype(), false);
    std::vector<std::pair<QoString, QoString>> pairs;
    for (const QoSymbol& d : Members(space))
    {
        const QoXMLValidatorEntityImpl entity(d, validator);
        QoString name(kind == MetaParameterEntity ? u"%" : u"");
        name += std::u16string(InfoView(entity.GetName())).c_str();
        // The text of the entity is worked out only if the caller wants values; otherwise an empty
        // string holds its place in the pair.
        pairs.emplace_back(name, values ? entity.GetValueText() : QoString());
    }
    // Names equal but for case keep the order of the space.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b)
                     { return CompareNoCase(InfoView(a.first.c_str()), InfoView(b.first.c_str())) < 0; });
    for (const auto& [name, value] : pairs)
    {
        names->push_back(name);
        if (values)
            values->push_back(value);
    }
    return pairs.size();
}

// Kinds other than MetaGeneralEntity are looked up among the parameter entities. Without an entity
// object the kind plays no part and the predefined entities are searched. A null name finds
// nothing.
QoXMLValidatorMetaData QoXMLValidatorInfoImpl::GetEntity(const char16_t* name, int32_t kind)
{
    const BindScope bound(*this);
    QoSymbol space;
    if (!Entity())
        space = GetPredefinedEntities();
    else if (kind == MetaGeneralEntity)
        space = GeneralEntitySpace(Doctype(), false);
    else
        space = Doctype().GetPointer() ? GetDTDDeclarations(Doctype(), u"/PEDecl") : QoSymbol();
    const QoSymbol found = space.GetPointer() && name ? space.SetFindText(name) : QoSymbol();
    return found.GetPointer() ? new QoXMLValidatorEntityImpl(found, validator) : QoXMLValidatorMetaData();
}

// The text is replaced only after a complete expansion, so on failure the caller still has the
// original. The entity's own XML validator does the work if it has one; otherwise one is taken
// from the pool.
bool QoXMLValidatorInfoImpl::ResolveEntityReferences(QoString& text, int32_t mode, QoString* error)
{
    const BindScope bound(*this);
    QoXMLVal_entityImpl* e = Entity();
    auto* xml = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(e ? e->validator : nullptr);
    if (!xml)
        if (QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance())
            xml = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(
                pool->CreateValidator(1, QoSymbol(u"1.0"), nullptr, component, nullptr));
    if (!xml)
    {
        if (error)
            *error = QoString(u"Cannot find an XML validator for entity resolution.");
        return false;
    }
    // The validator is set up before its resolver is asked for: the owner receives the messages,
    // and the declarations of this doctype are what the references are looked up in.
    xml->SetFlags(0x40);
    xml->SetOwner(validator);
    xml->SetDeclarations(Doctype());
    QoXMLVal_EntityResolver_1_0* resolver = xml->GetEntityResolver();
    if (!resolver)
        return false;
    try
    {
        QoSymbol out;
        resolver->ExpandFullyToSymbol(out, mode, text.c_str(), text.GetLength(), true);
        text = QoString(std::u16string(InfoView(out)).c_str());
        return true;
    }
    catch (const QoXMLValidatorException& record)
    {
        // A failure is a failure whether or not the caller wants its text.
        if (error && validator)
        {
            // Recording comes first because the message text is rendered from the lines collected
            // from the validator. Without a validator there is nothing to collect from, and a
            // fixed sentence is used.
            validator->RecordException(record, false);
            QoXMLAppOutputMsgLineVector lines;
            CollectValidatorMessageLines(validator, lines, CollectErrorLines);
            *error = RenderMessageLinesAsText(lines);
        }
        else if (error)
            *error = QoString(u"Cannot resolve the entity references.");
        return false;
    }
}

bool QoXMLValidatorInfoImpl::ResolveCharacterReferences(QoString& text)
{
    // Works in place and reports no failure, so the result is true whatever the text contains. No
    // declarations are consulted, which is what sets it apart from ResolveEntityReferences.
    text.UnescapeEntities(true, false);
    return true;
}

// The node is returned on success and null on failure. A node without a declaration counts as
// success and comes back as it was, because there is nothing to generate a sample from.
QoXMLData* QoXMLValidatorInfoImpl::GenerateSampleContent(QoXMLData* node,
                                                         const QoXMLValidatorSampleXMLSettings* settings)
{
    if (!node || !settings)
        return nullptr;
    const QoXMLValidatorMetaData declaration = FindDeclarationOfNode(node, false);
    if (declaration.IsNull())
        return node;
    return GenerateSampleXML(*settings, declaration->GetComponent(), node, nullptr) ? node : nullptr;
}

// The stored grammar and the wanted kind together choose one of four writers. A schema with *kind
// 4 is converted to a DTD, with bit 16 it is saved as a schema; the doctype of a DTD entity has
// the same two targets. An entity of kind 1 has neither bit, as 1 & 16 and 1 & 4 are both 0, so
// nothing is written and the result is false.
bool QoXMLValidatorInfoImpl::SaveGrammarAs(const char16_t* location, const char16_t* comment, int32_t* kind,
                                           std::vector<QoString>* written)
{
    if (!kind || !location || !Entity())
        return false;
    std::vector<QoString> scratch;
    // The writers need a list to report to, so a local one is used when the caller gives none.
    std::vector<QoString>& out = written ? *written : scratch;
    const int32_t entityKind = GetEntityKind();
    if (entityKind & 16)
    {
        QoXMLVal_SchemaImpl* s = Schema();
        if (!s)
            return false;
        if (*kind == 4)
            return SaveAsDTD(*s, location, comment, QoXMLVal_DTDGenerationOptions(), out);
        if (*kind & 16)
            return SaveAsXMLSchema(*s, location, comment, out);
        return false;
    }
    if (entityKind & 4)
    {
        // The wanted kind is also put in the context, because both DTD conversions below receive
        // the same context object.
        QoXMLVal_DTDConversionContext context;
        context.kind = *kind;
        if (*kind == 4)
            return SaveGeneratedDTD(Doctype(), location, comment, &context, out);
        if (*kind & 16)
            return SaveGeneratedXMLSchema(Doctype(), location, comment, &context, out);
        // Nothing is written for any other kind: the request fails.
        return false;
    }
    return false;
}
