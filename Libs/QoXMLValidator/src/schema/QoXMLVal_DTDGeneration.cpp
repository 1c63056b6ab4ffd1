// DTD generation from a loaded schema. Every text that goes into the DTD is made safe for the place it
// lands in: comments never hold "--", entity values never hold a raw "%", "&" or quote, content models
// stay deterministic (XML 1.0 requires it) and no group is ever written empty.

#include "Libs/QoXMLValidator/src/schema/QoXMLVal_DTDGeneration.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "io/resolver/QoIORecoderOptions.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"

namespace
{
using U16 = std::u16string;

const char16_t* const XMLNamespaceText = u"http://www.w3.org/XML/1998/namespace";
const char16_t* const DefaultPrefixStem = u"default_NS_";
// libxml2 refuses content models nested deeper than 128 groups; an optional tail written as nested
// groups stays far below that, and a longer one is written as unbounded.
constexpr uint32_t OptionalNestingLimit = 32;

U16 Text(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? U16(s.c_str()) : U16();
}

U16 Text(const char16_t* s)
{
    return s ? U16(s) : U16();
}

std::u16string_view View(const QoSymbol& s)
{
    const char16_t* text = s.GetPointer() ? s.c_str() : nullptr;
    return text ? std::u16string_view(text) : std::u16string_view();
}

// Per content model: nodes made so far, and whether a wildcard left no trace.
struct ModelState
{
    uint64_t nodes = 0;
    bool droppedWildcard = false;
    uint32_t depth = 0;
    // Particles that may occur more than once around the one being written.
    uint32_t repeated = 0;
};
thread_local ModelState* currentModel = nullptr;

QoXMLDataDefElement* NewParticleNode(QoXMLDataStore* store, const U16& name, int32_t code)
{
    QoXMLDataDefElement* node = QoXMLDataInitializer::Instance().CreateElementDecl(store);
    if (!name.empty())
        node->SetName(name.c_str());
    node->SetTypeCode(code);
    if (currentModel)
        ++currentModel->nodes;
    return node;
}

QoXMLDataDefAttlist* NewPart(QoXMLDataStore* store, int32_t code, const U16& text)
{
    QoXMLDataDefAttlist* part = QoXMLDataInitializer::Instance().CreateAttlistDecl(store);
    part->SetTypeCode(code);
    if (!text.empty())
        part->SetText(text.c_str());
    return part;
}

QoXMLDataDefAttlist* NewAttlist(QoXMLDataStore* store, const char16_t* elementName)
{
    QoXMLDataDefAttlist* list = QoXMLDataInitializer::Instance().CreateAttlistDecl(store);
    list->SetTypeCode(QoXMLDataDefAttlist::TypeDefinition);
    list->SetName(elementName);
    return list;
}

QoXMLData* NewEntity(QoXMLDataStore* store, const U16& name, const U16& value)
{
    QoXMLData* entity = QoXMLDataInitializer::Instance().CreateEntityDecl(store);
    entity->SetName(name.c_str());
    entity->SetText(value.c_str());
    return entity;
}

// A comment may hold neither "--" nor end in "-".
U16 CommentSafe(const U16& text)
{
    U16 out;
    for (char16_t c : text)
    {
        if (c == u'-' && !out.empty() && out.back() == u'-')
            out += u' ';
        out += c;
    }
    if (!out.empty() && out.back() == u'-')
        out += u' ';
    return out;
}

QoXMLData* NewComment(QoXMLDataStore* store, const U16& text)
{
    QoXMLData* comment = QoXMLDataInitializer::Instance().CreateComment(store);
    const U16 safe = CommentSafe(text);
    comment->SetText(safe.c_str());
    return comment;
}

U16 EscapeWithQuotes(const U16& text)
{
    QoString out;
    // Nothing to escape leaves out alone.
    if (!QoString::EscapeXMLText(text.c_str(), out, true, nullptr))
        return text;
    return U16(out.View());
}

// A literal inside an attribute default inside an entity value: the entity value's own character
// references are expanded when the entity is declared, so the characters that would end either literal
// or start a reference are written as "&#38;#N;", which becomes "&#N;" in the replacement text.
U16 EscapeForDefaultInEntityValue(const U16& text)
{
    U16 out;
    for (char16_t c : text)
    {
        if (c == u'%' || c == u'&' || c == u'"' || c == u'\'' || c == u'<' || c < 0x20)
        {
            const std::string number = std::to_string(static_cast<unsigned>(c));
            out += u"&#38;#";
            out.append(number.begin(), number.end());
            out += u';';
        }
        else
            out += c;
    }
    return out;
}

void DeleteTree(QoXMLData* node)
{
    if (node)
        node->DeleteSelf();
}

size_t CountChildren(const QoXMLData* node)
{
    size_t n = 0;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        ++n;
    return n;
}

uint64_t CountNodes(const QoXMLData* node)
{
    uint64_t n = 1;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        n += CountNodes(pos->node);
    return n;
}

QoXMLData* CloneCounted(const QoXMLData* node)
{
    if (currentModel)
        currentModel->nodes += CountNodes(node);
    return node->Clone(true);
}

// Moves every child of from to the end of to.
void MoveChildren(QoXMLData* from, QoXMLData* to)
{
    if (from->HasChildren())
        to->MoveChildrenFrom(to->EndChildren(), from, from->BeginChildren(), from->EndChildren(), nullptr,
                             false);
}

bool IsLeaf(const QoXMLData* node)
{
    return static_cast<const QoXMLDataDefElement*>(node)->GetTypeCode() == QoXMLDataDefElement::TypeName;
}

// A name, or a choice of names (a substitution group).
bool IsElementTerm(const QoXMLData* node)
{
    if (IsLeaf(node))
        return true;
    if (static_cast<const QoXMLDataDefElement*>(node)->GetTypeCode() != QoXMLDataDefElement::TypeChoice)
        return false;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (!IsLeaf(pos->node) || static_cast<const QoXMLDataDefElement*>(pos->node)->GetOccurrence() != 0)
            return false;
    return true;
}

// The occurrence of a content particle; a leaf that names a parameter entity is put in parentheses
// first, as "%p..x;?" would read as " p:x ?" once the reference is expanded.
void SetOccurrence(QoXMLData* node, int32_t occurrence)
{
    auto* particle = static_cast<QoXMLDataDefElement*>(node);
    if (occurrence != QoXMLDataDefElement::OccursOnce && IsLeaf(node))
    {
        const char16_t* name = node->GetName();
        if (name && name[0] == u'%')
        {
            const U16 wrapped = u"(" + U16(name) + u")";
            node->SetName(wrapped.c_str());
        }
    }
    particle->SetOccurrence(occurrence);
}

U16 PlainName(const QoXMLData* leaf)
{
    U16 name = Text(leaf->GetName());
    if (name.size() > 2 && name.front() == u'(' && name.back() == u')')
        name = name.substr(1, name.size() - 2);
    return name;
}

// Neighbours in a sequence that name the same element and of which one repeats without bound, as an
// extension's content after its base's gives them, are one particle: (x+, x*) is x+, (x*, x*) is x*,
// (x+, x+) is (x, x+). Left as two, no DTD parser could tell where the first ends.
void MergeRepeatedNeighbours(QoXMLData* sequence)
{
    std::vector<QoXMLData*> children;
    for (QoXMLDataChildPos pos = sequence->BeginChildren(); !sequence->IsEnd(pos); pos = pos->next)
        children.push_back(pos->node);
    auto unboundedOf = [](const QoXMLData* n)
    {
        const int32_t o = static_cast<const QoXMLDataDefElement*>(n)->GetOccurrence();
        return o == QoXMLDataDefElement::OccursOneOrMore || o == QoXMLDataDefElement::OccursZeroOrMore;
    };
    auto minimumOf = [](const QoXMLData* n)
    {
        const int32_t o = static_cast<const QoXMLDataDefElement*>(n)->GetOccurrence();
        return o == QoXMLDataDefElement::OccursOnce || o == QoXMLDataDefElement::OccursOneOrMore ? 1 : 0;
    };
    bool merges = false;
    for (size_t i = 1; i < children.size(); ++i)
        if (IsLeaf(children[i - 1]) && IsLeaf(children[i]) &&
            PlainName(children[i - 1]) == PlainName(children[i]) &&
            (unboundedOf(children[i - 1]) || unboundedOf(children[i])))
            merges = true;
    if (!merges)
        return;
    std::vector<QoXMLData*> kept;
    for (QoXMLData* child : children)
        kept.push_back(child->Clone(true));
    sequence->DeleteAllChildren();
    std::vector<QoXMLData*> merged;
    for (QoXMLData* child : kept)
    {
        QoXMLData* last = merged.empty() ? nullptr : merged.back();
        if (last && IsLeaf(last) && IsLeaf(child) && PlainName(last) == PlainName(child) &&
            (unboundedOf(last) || unboundedOf(child)))
        {
            const int minimum = minimumOf(last) + minimumOf(child);
            const U16 name = PlainName(child);
            DeleteTree(child);
            last->SetName(name.c_str());
            static_cast<QoXMLDataDefElement*>(last)->SetOccurrence(QoXMLDataDefElement::OccursOnce);
            if (minimum == 2)
            {
                QoXMLData* more = last->Clone(true);
                SetOccurrence(more, QoXMLDataDefElement::OccursOneOrMore);
                merged.push_back(more);
            }
            else
                SetOccurrence(last, minimum == 1 ? QoXMLDataDefElement::OccursOneOrMore
                                                 : QoXMLDataDefElement::OccursZeroOrMore);
            continue;
        }
        merged.push_back(child);
    }
    for (QoXMLData* child : merged)
        sequence->AppendChild(child);
}

// The declarations that may stand where the declaration is named, itself when not abstract, in name
// order so that the output does not depend on set order.
std::vector<QoXMLVal_ElementDeclarationImpl*> Substitutes(QoXMLVal_ElementDeclarationImpl& declaration)
{
    std::vector<QoXMLVal_ElementDeclarationImpl*> out;
    // A local declaration heads no substitution group: it stands for itself alone.
    if (!declaration.IsGlobal())
    {
        if (!declaration.IsAbstract())
            out.push_back(&declaration);
        return out;
    }
    for (const QoSymbol& m : SymbolMembers(declaration.GetSubstitutionGroup(true)))
        if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(m))
            if (std::find(out.begin(), out.end(), e) == out.end())
                out.push_back(e);
    std::stable_sort(out.begin(), out.end(),
                     [](QoXMLVal_ElementDeclarationImpl* a, QoXMLVal_ElementDeclarationImpl* b)
                     {
                         return std::make_pair(Text(a->GetComponentName()), Text(a->GetTargetNamespace())) <
                                std::make_pair(Text(b->GetComponentName()), Text(b->GetTargetNamespace()));
                     });
    return out;
}

// The name MakeDTDName gives, built in a buffer that every call reuses: a node copies it at once.
const U16& DTDNameInBuffer(QoXMLVal_DTDGenerationContext& context, const QoSymbol& localName,
                           const QoSymbol& ns)
{
    thread_local U16 buffer;
    buffer.clear();
    const std::u16string_view space = View(ns);
    if (space.empty())
        buffer.append(View(localName));
    else
        buffer.append(u"%")
            .append(context.GetPrefix(space))
            .append(u"..")
            .append(View(localName))
            .append(u";");
    return buffer;
}

QoXMLData* ElementLeaf(QoXMLVal_ElementDeclarationImpl& d, QoXMLVal_DTDGenerationContext& context)
{
    return NewParticleNode(context.GetStore(),
                           DTDNameInBuffer(context, d.GetComponentName(), d.GetTargetNamespace()),
                           QoXMLDataDefElement::TypeName);
}

// The node of an element term: its name, or a choice of its substitution group; null when nothing may
// stand there (an abstract head without members).
QoXMLData* WriteElementTerm(QoXMLVal_ElementDeclarationImpl& d, QoXMLVal_DTDGenerationContext& context)
{
    const std::vector<QoXMLVal_ElementDeclarationImpl*> group = Substitutes(d);
    if (group.empty())
        return nullptr;
    if (group.size() == 1)
        return ElementLeaf(*group.front(), context);
    QoXMLData* choice = NewParticleNode(context.GetStore(), U16(), QoXMLDataDefElement::TypeChoice);
    std::set<U16> names;
    for (QoXMLVal_ElementDeclarationImpl* member : group)
    {
        QoXMLData* leaf = ElementLeaf(*member, context);
        if (names.insert(Text(leaf->GetName())).second)
            choice->AppendChild(leaf);
        else
            DeleteTree(leaf);
    }
    return choice;
}

// The whitespace-free built-in types whose every lexical form is a name token.
bool IsNameTokenType(int code)
{
    switch (code)
    {
    case QoXSBoolean:
    case QoXSLanguage:
    case QoXSNMTOKEN:
    case QoXSName:
    case QoXSNCName:
        return true;
    default:
        return false;
    }
}

int32_t DTDAttributeTypeCode(const QoXMLVal_SimpleTypeDefinitionImpl& type)
{
    const int code = type.GetBuiltinTypeCode();
    const SimpleTypeVariety variety = type.GetVariety();
    if (variety == VarietyAtomic)
    {
        switch (code)
        {
        case QoXSID:
            return QoXMLDataDefAttlist::TypeID;
        case QoXSIDREF:
            return QoXMLDataDefAttlist::TypeIDREF;
        case QoXSENTITY:
            return QoXMLDataDefAttlist::TypeENTITY;
        default:
            return IsNameTokenType(code) ? QoXMLDataDefAttlist::TypeNMTOKEN : QoXMLDataDefAttlist::TypeCDATA;
        }
    }
    if (variety == VarietyList)
    {
        switch (code)
        {
        case QoXSNMTOKENS:
            return QoXMLDataDefAttlist::TypeNMTOKENS;
        case QoXSIDREFS:
            return QoXMLDataDefAttlist::TypeIDREFS;
        case QoXSENTITIES:
            return QoXMLDataDefAttlist::TypeENTITIES;
        default:
            break;
        }
    }
    return QoXMLDataDefAttlist::TypeCDATA;
}

// The enumeration in effect: the type's own, else the nearest base's along the restriction chain.
// Member and item types are not asked: their values are not the whole value space of a union or list.
std::vector<U16> EffectiveEnumeration(const QoXMLVal_SimpleTypeDefinitionImpl& type, bool& found)
{
    std::vector<U16> values;
    found = false;
    const QoXMLVal_SimpleTypeDefinitionImpl* at = &type;
    for (int steps = 0; at && !at->IsAnySimpleType() && steps < 4096; ++steps, at = at->GetBaseType())
    {
        if (at->enumerations.empty())
            continue;
        found = true;
        for (const QoSymbol& f : at->enumerations)
        {
            QoSymbol value;
            f.GetValueText(value);
            const U16 text = Text(value);
            if (std::find(values.begin(), values.end(), text) == values.end())
                values.push_back(text);
        }
        break;
    }
    return values;
}

// The element content of a complex type written into the element type declaration.
void WriteElementContent(QoXMLVal_ComplexTypeDefinitionImpl& type, QoXMLDataDefElement& element,
                         QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions& options)
{
    QoXMLVal_ParticleImpl* particle = AsParticle(type.contentType);
    if (type.IsMixed())
    {
        std::vector<QoXMLVal_ElementDeclarationImpl*> elements;
        for (const QoSymbol& p : CollectElementParticles(type, true, false, false))
            if (QoXMLVal_ParticleImpl* particle = AsParticle(p))
                if (QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(particle->term))
                    elements.push_back(d);
        if (elements.empty() && !type.CollectElementWildcards(true).empty())
        {
            element.SetTypeCode(QoXMLDataDefElement::TypeAny);
            return;
        }
        element.SetTypeCode(QoXMLDataDefElement::TypeMixed);
        // Mixed content may name an element once only.
        std::set<U16> names;
        for (QoXMLVal_ElementDeclarationImpl* d : elements)
        {
            const U16 name = MakeDTDName(context, d->GetComponentName(), d->GetTargetNamespace());
            if (names.insert(name).second)
                element.AppendChild(NewParticleNode(context.GetStore(), name, QoXMLDataDefElement::TypeName));
        }
        return;
    }
    if (!particle)
    {
        element.SetTypeCode(QoXMLDataDefElement::TypeEmpty);
        return;
    }
    ModelState state;
    ModelState* saved = currentModel;
    currentModel = &state;
    QoXMLData* content = nullptr;
    const bool made = WriteDTDText(*particle, content, context, options);
    currentModel = saved;
    if (!made || !content)
    {
        DeleteTree(content);
        element.SetTypeCode(state.droppedWildcard ? QoXMLDataDefElement::TypeAny
                                                  : QoXMLDataDefElement::TypeEmpty);
        return;
    }
    auto* top = static_cast<QoXMLDataDefElement*>(content);
    // A group that occurs once around a single group is that group: ((a | b)+) is (a | b)+.
    while (!IsLeaf(top) && top->GetOccurrence() == QoXMLDataDefElement::OccursOnce &&
           CountChildren(top) == 1 && !IsLeaf(top->BeginChildren()->node))
    {
        auto* only = static_cast<QoXMLDataDefElement*>(top->BeginChildren()->node->Clone(true));
        DeleteTree(top);
        top = only;
    }
    if (IsLeaf(top))
    {
        // A content model is always a group: "(x)" or "(x)*".
        const int32_t occurrence = top->GetOccurrence();
        const char16_t* name = top->GetName();
        U16 plain = Text(name);
        if (occurrence != QoXMLDataDefElement::OccursOnce && plain.size() > 2 && plain.front() == u'(')
            plain = plain.substr(1, plain.size() - 2);
        top->SetName(plain.c_str());
        top->SetOccurrence(QoXMLDataDefElement::OccursOnce);
        element.SetTypeCode(QoXMLDataDefElement::TypeSequence);
        element.SetOccurrence(occurrence);
        element.AppendChild(top);
        return;
    }
    element.SetTypeCode(top->GetTypeCode());
    element.SetOccurrence(top->GetOccurrence());
    MoveChildren(top, &element);
    DeleteTree(top);
}

const QoSymbol& AnnotationTextOf(const QoSymbol& annotation, U16& text)
{
    if (annotation.GetPointer() && annotation.GetClass() == QoXMLVal_AnnotationImpl::GetAnnotationClass())
        text = static_cast<QoXMLVal_AnnotationImpl*>(annotation.GetPointer())->documentationText;
    return annotation;
}

QoXMLVal_SchemaComponentImpl* AsComponent(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
               : nullptr;
}

// The text of the element's documentation: its own annotation, else its type's.
U16 DocumentationOf(QoXMLVal_ElementDeclarationImpl& d)
{
    U16 text;
    AnnotationTextOf(d.annotation, text);
    if (!text.empty())
        return text;
    if (const QoXMLVal_SchemaComponentImpl* type = AsComponent(d.typeDefinition);
        type && View(type->GetTargetNamespace()) == XMLSchemaNamespace)
        return text; // the built-in types document themselves, not the element
    if (QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(d.typeDefinition))
    {
        for (const QoSymbol& a : complex->annotations)
        {
            AnnotationTextOf(a, text);
            if (!text.empty())
                return text;
        }
    }
    else if (QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(d.typeDefinition))
        AnnotationTextOf(simple->annotation, text);
    return text;
}

bool HasPart(QoXMLData* attlist, int32_t code, QoXMLDataDefAttlist** found = nullptr)
{
    for (QoXMLDataChildPos pos = attlist->BeginChildren(); !attlist->IsEnd(pos); pos = pos->next)
    {
        auto* part = static_cast<QoXMLDataDefAttlist*>(pos->node);
        if (part->GetTypeCode() == code)
        {
            if (found)
                *found = part;
            return true;
        }
        if (HasPart(part, code, found))
            return true;
    }
    return false;
}

// An element type may have one ID attribute, which has no default: the others become CDATA. Answers
// whether the list declares the ID.
bool KeepOneID(QoXMLData* attlist, bool elementHasID)
{
    QoXMLDataDefAttlist* id = nullptr;
    if (!HasPart(attlist, QoXMLDataDefAttlist::TypeID, &id))
        return false;
    const bool defaulted = HasPart(attlist, QoXMLDataDefAttlist::TypeFixed) ||
                           HasPart(attlist, QoXMLDataDefAttlist::TypeDefault);
    if (elementHasID || defaulted)
    {
        id->SetTypeCode(QoXMLDataDefAttlist::TypeCDATA);
        return false;
    }
    return true;
}

// An attribute definition that another declaration of its element may not share: any text, never
// required, no fixed value.
void RelaxAttributeDefinition(QoXMLData* attlist)
{
    QoXMLDataDefAttlist* name = nullptr;
    if (!HasPart(attlist, QoXMLDataDefAttlist::TypeAttributeName, &name) ||
        U16(name->GetText()) == u"%documentElementAttributes;")
        return;
    const U16 text = Text(name->GetText());
    QoXMLDataStore* store = attlist->GetStore();
    attlist->DeleteAllChildren();
    attlist->AppendChild(NewPart(store, QoXMLDataDefAttlist::TypeAttributeName, text));
    attlist->AppendChild(NewPart(store, QoXMLDataDefAttlist::TypeCDATA, U16()));
    attlist->AppendChild(NewPart(store, QoXMLDataDefAttlist::TypeImplied, U16()));
}

// The name of the attribute definition's name part, as the part holds it.
std::u16string_view AttributeNameOf(QoXMLData* attlist)
{
    QoXMLDataDefAttlist* name = nullptr;
    if (!HasPart(attlist, QoXMLDataDefAttlist::TypeAttributeName, &name) || !name->GetText())
        return std::u16string_view();
    return std::u16string_view(name->GetText());
}

// The element declarations to write, in the order the documents define them: each global one, and the
// local ones met inside the global components' content.
class ElementCollector
{
public:
    std::vector<QoXMLVal_ElementDeclarationImpl*> found;

    void Component(const QoSymbol& component, bool global)
    {
        if (QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(component))
        {
            if (global || !d->IsGlobal())
                Element(*d);
        }
        else if (QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(component))
            Type(*t);
        else if (QoXMLVal_ModelGroupDefinitionImpl* g = AsModelGroupDefinition(component))
            Group(g->GetModelGroup(), 0);
    }

private:
    std::unordered_set<const void*> seen;

    void Element(QoXMLVal_ElementDeclarationImpl& d)
    {
        if (!seen.insert(&d).second)
            return;
        found.push_back(&d);
        if (QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(d.typeDefinition))
            if (!t->IsGlobal())
                Type(*t);
    }
    void Type(QoXMLVal_ComplexTypeDefinitionImpl& t)
    {
        if (!seen.insert(&t).second)
            return;
        Particle(t.explicitParticle, 0);
        if (t.contentType.GetPointer() != t.explicitParticle.GetPointer())
            Particle(t.contentType, 0);
    }
    void Group(const QoSymbol& group, uint32_t depth)
    {
        QoXMLVal_ModelGroupImpl* g = AsModelGroup(group);
        if (!g || depth > 1024 || !seen.insert(g).second)
            return;
        for (const QoSymbol& p : g->GetParticles())
            Particle(p, depth + 1);
    }
    void Particle(const QoSymbol& particle, uint32_t depth)
    {
        QoXMLVal_ParticleImpl* p = AsParticle(particle);
        if (!p)
            return;
        if (AsModelGroup(p->term))
            Group(p->term, depth);
        else if (QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term); d && !d->IsGlobal())
            Element(*d);
    }
};

// The documents of the schema: itself first, then the rest by location, so that the output does not
// depend on where they lie in memory.
std::vector<QoXMLVal_SchemaImpl*> DocumentsInOrder(QoXMLVal_SchemaImpl& schema)
{
    std::vector<QoXMLVal_SchemaImpl*> documents = schema.GetComposedDocuments();
    if (documents.size() > 1)
        std::stable_sort(documents.begin() + 1, documents.end(),
                         [](QoXMLVal_SchemaImpl* a, QoXMLVal_SchemaImpl* b)
                         { return Text(a->GetDocumentURI()) < Text(b->GetDocumentURI()); });
    return documents;
}

QoXMLFileStorage* FileStoreOf(QoXMLVal_SchemaImpl& schema)
{
    QoXMLValidator* facade = schema.validator ? schema.validator->GetOwner() : nullptr;
    return facade ? dynamic_cast<QoXMLFileStorage*>(facade->GetDependencies()) : nullptr;
}

// Whether the units hold a carriage return; four units a step, the text may be megabytes long.
bool HasCarriageReturn(const char16_t* text, size_t length)
{
    constexpr uint64_t ones = 0x0001000100010001ull;
    constexpr uint64_t highs = 0x8000800080008000ull;
    constexpr uint64_t cr = 0x000D000D000D000Dull;
    size_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        uint64_t word;
        std::memcpy(&word, text + i, sizeof(word));
        // A unit equal to 13 becomes zero after the exclusive or; the classic test finds a zero unit.
        const uint64_t x = word ^ cr;
        if ((x - ones) & ~x & highs)
            return true;
    }
    for (; i < length; ++i)
        if (text[i] == u'\r')
            return true;
    return false;
}

bool WriteText(QoXMLVal_SchemaImpl& schema, const QoString& text, const char16_t* location,
               std::vector<QoString>& written)
{
    QoXMLFileStorage* store = FileStoreOf(schema);
    if (!store || !location || !*location)
        return false;
    // The length is counted once: the writer leaves it unknown.
    const long long length = text.GetLength();
    QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(text.c_str(), length, true));
    QoXMLFileError error;
    QoIOEncoderOptions encode;
    encode.spec.name = u"UTF-8";
    // The generated text ends its lines with line feeds already: only a text that holds a carriage
    // return (a caller's comment, say) goes through the conversion of line ends.
    const char16_t* lineEnd = HasCarriageReturn(text.c_str(), static_cast<size_t>(length)) ? u"\n" : nullptr;
    if (!store->SaveTextAs(buffer, location, error, nullptr, nullptr, QoIOAccessOptions(), encode, lineEnd))
        return false;
    written.emplace_back(location);
    return true;
}
} // namespace

// ---- the prefix map ----

QoXMLVal_DTDGenerationContext::QoXMLVal_DTDGenerationContext() : store(new QoXMLDataStore())
{
    store->AddRef();
    Declare(XMLNamespaceText, u"xml");
}

QoXMLVal_DTDGenerationContext::~QoXMLVal_DTDGenerationContext()
{
    store->ReleaseRef();
}

bool QoXMLVal_DTDGenerationContext::IsDefaultPrefix(const std::u16string& prefix)
{
    return prefix.rfind(DefaultPrefixStem, 0) == 0;
}

std::vector<QoXMLVal_DTDGenerationContext::Entry> QoXMLVal_DTDGenerationContext::GetEntries() const
{
    std::vector<Entry> out;
    for (const QoXMLValidatorNamespacePrefixMap::Entry* e : map.GetEntriesInRecordOrder())
        out.push_back(Entry{Text(e->ns), e->prefix, e->used});
    return out;
}

void QoXMLVal_DTDGenerationContext::Declare(const std::u16string& ns, const char16_t* prefix)
{
    if (ns.empty() || map.Find(QoSymbol(ns)))
        return;
    // Every namespace gets its name at once, in the order the namespaces come, as the DTD lists them;
    // the map's own choices ("xs", "xsi") are not a DTD's.
    auto freeName = [&](const char16_t* stem, uint32_t& counter)
    {
        U16 name;
        do
        {
            const std::string number = std::to_string(++counter);
            name = stem;
            name.append(number.begin(), number.end());
        } while (map.IsPrefixTaken(name));
        return name;
    };
    U16 name;
    if (prefix && !*prefix)
        name = freeName(DefaultPrefixStem, defaults);
    // A prefix must also name parameter entities: "xmlns" is not one an instance may declare.
    else if (prefix && !map.IsPrefixTaken(prefix) && U16(prefix) != u"xmlns" && !IsDefaultPrefix(prefix))
        name = prefix;
    else
        name = freeName(u"n", numbered);
    map.AddNamespace(QoSymbol(ns), name.c_str(), true);
}

void QoXMLVal_DTDGenerationContext::ImportDeclarations(QoXMLData* element)
{
    if (!element)
        return;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* attribute = pos->node;
        if (!attribute->IsAttribute())
            continue;
        const U16 name = Text(attribute->GetName());
        const U16 value = Text(AttributeValueText(attribute));
        if (name == u"xmlns")
            Declare(value, u"");
        else if (name.rfind(u"xmlns:", 0) == 0)
            Declare(value, name.c_str() + 6);
    }
}

const std::u16string& QoXMLVal_DTDGenerationContext::GetPrefix(std::u16string_view ns)
{
    // Every name of a namespace asks again: once its prefix is given (and marked used) it stays.
    if (lastPrefix && ns == lastNamespace)
        return *lastPrefix;
    const std::u16string key(ns);
    if (const auto known = prefixes.find(key); known != prefixes.end())
    {
        lastNamespace = key;
        lastPrefix = &known->second;
        return known->second;
    }
    Declare(key, nullptr);
    const std::u16string& prefix = map.GetPrefix(QoSymbol(key), false);
    if (prefix.empty())
        return prefix;
    // The map's nodes stay where they are: the pointer holds while the context lives.
    lastNamespace = key;
    lastPrefix = &prefixes.emplace(key, prefix).first->second;
    return *lastPrefix;
}

// ---- names ----

namespace
{
// The texts one after another in one string, allocated once.
U16 Joined(std::initializer_list<std::u16string_view> pieces)
{
    size_t size = 0;
    for (const std::u16string_view piece : pieces)
        size += piece.size();
    U16 out;
    out.reserve(size);
    for (const std::u16string_view piece : pieces)
        out.append(piece);
    return out;
}
} // namespace

std::u16string MakeDTDName(QoXMLVal_DTDGenerationContext& context, const QoSymbol& localName,
                           const QoSymbol& ns)
{
    const std::u16string_view space = View(ns);
    if (space.empty())
        return U16(View(localName));
    return Joined({u"%", context.GetPrefix(space), u"..", View(localName), u";"});
}

QoXMLData* MakeDTDNameEntity(QoXMLVal_DTDGenerationContext& context, const QoSymbol& localName,
                             const QoSymbol& ns)
{
    const std::u16string_view space = View(ns);
    if (space.empty())
        return nullptr;
    // The name's parameter entity, "% prefix..local", stands for the prefix entity and the local name.
    // Both texts are built in one reused buffer: the node keeps its own copies.
    const std::u16string_view prefix = context.GetPrefix(space);
    const std::u16string_view local = View(localName);
    thread_local U16 buffer;
    buffer.clear();
    buffer.append(u"% ").append(prefix).append(u"..").append(local);
    const size_t nameLength = buffer.size();
    buffer.append(u"\"%").append(prefix).append(u"_prefix..;").append(local).append(u"\"");
    QoXMLData* entity = QoXMLDataInitializer::Instance().CreateEntityDecl(context.GetStore());
    entity->SetNameN(buffer.data(), static_cast<long long>(nameLength));
    entity->SetTextN(buffer.data() + nameLength, static_cast<long long>(buffer.size() - nameLength));
    return entity;
}

// ---- attribute types, declarations and uses ----

bool WriteDTDText(QoXMLVal_SimpleTypeDefinitionImpl& type, QoXMLData* attlist,
                  QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions&)
{
    if (!attlist)
        return false;
    QoXMLDataStore* store = context.GetStore();
    bool enumerated = false;
    const std::vector<U16> values = EffectiveEnumeration(type, enumerated);
    if (enumerated)
    {
        const QoXMLCharsAndTokens* chars = QoXMLCharsAndTokens_1_0::GetInstance();
        bool tokens = !values.empty();
        for (const U16& v : values)
            tokens = tokens && chars->IsNmtoken(v.c_str(), static_cast<long long>(v.size()), nullptr);
        if (tokens)
        {
            QoXMLData* group = NewPart(store, QoXMLDataDefAttlist::TypeEnumeration, U16());
            for (const U16& v : values)
                AppendAttlistPart(group, v.c_str(), QoXMLDataDefAttlist::TypeValue);
            attlist->AppendChild(group);
            return true;
        }
        attlist->AppendChild(NewPart(store, QoXMLDataDefAttlist::TypeCDATA, U16()));
        return true;
    }
    attlist->AppendChild(NewPart(store, DTDAttributeTypeCode(type), U16()));
    return true;
}

bool WriteDTDText(QoXMLVal_AttributeDeclarationImpl& declaration, QoXMLData* attlist,
                  QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions& options)
{
    if (!attlist)
        return false;
    attlist->AppendChild(
        NewPart(context.GetStore(), QoXMLDataDefAttlist::TypeAttributeName,
                MakeDTDName(context, declaration.GetComponentName(), declaration.GetTargetNamespace())));
    if (QoXMLVal_SimpleTypeDefinitionImpl* type = declaration.GetType())
        WriteDTDText(*type, attlist, context, options);
    else
        attlist->AppendChild(NewPart(context.GetStore(), QoXMLDataDefAttlist::TypeCDATA, U16()));
    return true;
}

bool WriteDTDText(QoXMLVal_AttributeUseImpl& use, QoXMLData* attlist, QoXMLVal_DTDGenerationContext& context,
                  const QoXMLVal_DTDGenerationOptions& options)
{
    QoXMLVal_AttributeDeclarationImpl* declaration = use.GetDeclaration();
    if (!attlist || !declaration || !WriteDTDText(*declaration, attlist, context, options))
        return false;
    QoXMLDataStore* store = context.GetStore();
    // The use's value constraint, else the declaration's: either applies to the instance.
    const QoSymbol& constraint =
        use.valueConstraint.GetPointer() ? use.valueConstraint : declaration->valueConstraint;
    if (!constraint.GetPointer())
    {
        attlist->AppendChild(NewPart(
            store, use.IsRequired() ? QoXMLDataDefAttlist::TypeRequired : QoXMLDataDefAttlist::TypeImplied,
            U16()));
        return true;
    }
    if (IsFixedConstraint(constraint))
        attlist->AppendChild(NewPart(store, QoXMLDataDefAttlist::TypeFixed, U16()));
    // The value as the instance would carry it after normalisation by the type.
    QoSymbol value = ValueConstraintValue(constraint);
    if (QoXMLVal_SimpleTypeDefinitionImpl* type = declaration->GetType())
        value = type->NormalizeValue(value, true);
    AppendAttlistPart(attlist, Text(value).c_str(), QoXMLDataDefAttlist::TypeDefault);
    return true;
}

// ---- content models ----

bool WriteDTDText(QoXMLVal_ModelGroupImpl& group, QoXMLData*& node, QoXMLVal_DTDGenerationContext& context,
                  const QoXMLVal_DTDGenerationOptions& options)
{
    QoXMLDataStore* store = context.GetStore();
    ModelState local;
    ModelState& state = currentModel ? *currentModel : local;
    if (state.depth > 1024)
        return false;
    ++state.depth;
    std::vector<QoXMLData*> members;
    for (const QoSymbol& p : group.GetParticles())
        if (QoXMLVal_ParticleImpl* particle = AsParticle(p))
        {
            QoXMLData* member = nullptr;
            if (WriteDTDText(*particle, member, context, options) && member)
                members.push_back(member);
        }
    --state.depth;
    if (members.empty())
        return false;

    QoXMLData* out = node ? node : NewParticleNode(store, U16(), QoXMLDataDefElement::TypeSequence);
    auto* g = static_cast<QoXMLDataDefElement*>(out);
    const bool all = group.GetCompositor() == CompositorAll;
    if (all && members.size() > 1)
    {
        // Any order of the members: n choices of all n when every member is required, else a starred
        // choice (the nested choices with optional members would not be deterministic).
        bool optional = false;
        for (const QoSymbol& p : group.GetParticles())
            if (QoXMLVal_ParticleImpl* particle = AsParticle(p); particle && particle->minOccurs == 0)
                optional = true;
        const uint64_t n = members.size();
        g->SetTypeCode(QoXMLDataDefElement::TypeSequence);
        QoXMLData* choice = NewParticleNode(store, U16(), QoXMLDataDefElement::TypeChoice);
        for (QoXMLData* m : members)
        {
            if (IsLeaf(m))
            {
                U16 plain = Text(m->GetName());
                if (static_cast<QoXMLDataDefElement*>(m)->GetOccurrence() != 0 && plain.size() > 2 &&
                    plain.front() == u'(')
                    plain = plain.substr(1, plain.size() - 2);
                m->SetName(plain.c_str());
            }
            static_cast<QoXMLDataDefElement*>(m)->SetOccurrence(QoXMLDataDefElement::OccursOnce);
            choice->AppendChild(m);
        }
        if (optional || state.nodes + n * n > options.particleLimit)
        {
            SetOccurrence(choice, QoXMLDataDefElement::OccursZeroOrMore);
            out->AppendChild(choice);
        }
        else
        {
            for (uint64_t i = 1; i < n; ++i)
                out->AppendChild(CloneCounted(choice));
            out->AppendChild(choice);
        }
        node = out;
        return true;
    }
    const bool sequence = group.GetCompositor() != CompositorChoice;
    g->SetTypeCode(sequence ? QoXMLDataDefElement::TypeSequence : QoXMLDataDefElement::TypeChoice);
    for (QoXMLData* m : members)
    {
        // A sequence that occurs once inside a sequence is the same as its members: (a, (b, c)) is
        // (a, b, c), and fewer groups keep the model well below the parsers' nesting limits.
        auto* member = static_cast<QoXMLDataDefElement*>(m);
        if (sequence && member->GetTypeCode() == QoXMLDataDefElement::TypeSequence &&
            member->GetOccurrence() == QoXMLDataDefElement::OccursOnce && member->HasChildren())
        {
            MoveChildren(m, out);
            DeleteTree(m);
            if (currentModel)
                --currentModel->nodes;
        }
        else
            out->AppendChild(m);
    }
    if (sequence)
        MergeRepeatedNeighbours(out);
    node = out;
    return true;
}

bool WriteDTDText(QoXMLVal_ParticleImpl& particle, QoXMLData*& node, QoXMLVal_DTDGenerationContext& context,
                  const QoXMLVal_DTDGenerationOptions& options)
{
    ModelState local;
    ModelState& state = currentModel ? *currentModel : local;
    const QoSymbol& term = particle.term;
    if (AsWildcard(term))
    {
        state.droppedWildcard = true;
        return false;
    }
    // maxOccurs 0: the term may not appear at all.
    if (particle.maxOccurs == 0)
        return false;

    QoXMLData* t = nullptr;
    const bool repeats = particle.maxOccurs > 1;
    if (QoXMLVal_ModelGroupImpl* group = AsModelGroup(term))
    {
        state.repeated += repeats ? 1 : 0;
        const bool made = WriteDTDText(*group, t, context, options);
        state.repeated -= repeats ? 1 : 0;
        if (!made)
            return false;
    }
    else if (QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(term))
        t = WriteElementTerm(*d, context);
    if (!t)
        return false;

    const bool unbounded =
        particle.maxOccurs == OCCURS_UNBOUNDED || particle.maxOccurs > options.maxExpansionLimit;
    uint32_t d = std::min(particle.minOccurs, options.minExpansionLimit);
    const uint32_t c = unbounded ? OCCURS_UNBOUNDED : particle.maxOccurs;
    const uint64_t size = CountNodes(t);

    // Copies the repetition needs, and whether that stays within the content model's budget.
    uint64_t copies = 1;
    bool tail = false; // a finite optional tail of c - d copies
    if (unbounded)
        copies = d <= 1 ? 1 : d;
    else if (d < c && c - d > OptionalNestingLimit)
        copies = static_cast<uint64_t>(d) + 1; // d copies, then a starred one: wider, still deterministic
    else if (c > 1)
    {
        copies = c;
        tail = d < c;
    }
    bool starTail = !unbounded && d < c && c - d > OptionalNestingLimit;
    // Copies are written only of an element (or its substitution group) that nothing around repeats:
    // copies of a group, or copies inside a repetition, let one child start two different copies,
    // which a DTD may not leave open (the schema has one particle there, the DTD would have several).
    if (copies > 1 && (!IsElementTerm(t) || state.repeated > 0 ||
                       state.nodes + size * (copies - 1) > options.particleLimit))
    {
        // Too large to write out: as if unbounded, at least once when the minimum asks for it.
        d = std::min<uint32_t>(d, 1);
        copies = 1;
        tail = false;
        starTail = false;
        SetOccurrence(t,
                      d == 0 ? QoXMLDataDefElement::OccursZeroOrMore : QoXMLDataDefElement::OccursOneOrMore);
        node = t;
        return true;
    }

    if (copies == 1 && !starTail)
    {
        int32_t occurrence = QoXMLDataDefElement::OccursOnce;
        if (unbounded)
            occurrence =
                d == 0 ? QoXMLDataDefElement::OccursZeroOrMore : QoXMLDataDefElement::OccursOneOrMore;
        else if (d == 0)
            occurrence = QoXMLDataDefElement::OccursOptional;
        SetOccurrence(t, occurrence);
        node = t;
        return true;
    }

    QoXMLData* sequence = NewParticleNode(context.GetStore(), U16(), QoXMLDataDefElement::TypeSequence);
    if (unbounded)
    {
        // (x, x, x+): d - 1 required copies, the last one repeatable.
        for (uint32_t i = 1; i < d; ++i)
            sequence->AppendChild(CloneCounted(t));
        SetOccurrence(t, QoXMLDataDefElement::OccursOneOrMore);
        sequence->AppendChild(t);
    }
    else if (starTail)
    {
        for (uint32_t i = 0; i < d; ++i)
            sequence->AppendChild(CloneCounted(t));
        SetOccurrence(t, QoXMLDataDefElement::OccursZeroOrMore);
        sequence->AppendChild(t);
    }
    else
    {
        for (uint32_t i = 0; i < d; ++i)
            sequence->AppendChild(CloneCounted(t));
        if (tail)
        {
            // The optional copies nested, (x, (x, x?)?)?, which stays deterministic where x?, x? is not.
            QoXMLData* inner = t;
            SetOccurrence(inner, QoXMLDataDefElement::OccursOptional);
            for (uint32_t k = 1; k < c - d; ++k)
            {
                QoXMLData* outer =
                    NewParticleNode(context.GetStore(), U16(), QoXMLDataDefElement::TypeSequence);
                QoXMLData* copy = CloneCounted(t);
                SetOccurrence(copy, QoXMLDataDefElement::OccursOnce);
                if (IsLeaf(copy))
                {
                    U16 plain = Text(copy->GetName());
                    if (plain.size() > 2 && plain.front() == u'(')
                        plain = plain.substr(1, plain.size() - 2);
                    copy->SetName(plain.c_str());
                }
                outer->AppendChild(copy);
                outer->AppendChild(inner);
                SetOccurrence(outer, QoXMLDataDefElement::OccursOptional);
                inner = outer;
            }
            sequence->AppendChild(inner);
        }
        else
            DeleteTree(t);
    }
    // A single child needs no group of its own.
    if (CountChildren(sequence) == 1)
    {
        QoXMLData* only = sequence->BeginChildren()->node->Clone(true);
        DeleteTree(sequence);
        node = only;
        return true;
    }
    node = sequence;
    return true;
}

// ---- element declarations ----

bool WriteDTDText(QoXMLVal_ElementDeclarationImpl& declaration, QoXMLData*& out,
                  QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions& options)
{
    QoXMLDataDefElement* element = QoXMLDataInitializer::Instance().CreateElementDecl(context.GetStore());
    element->SetName(
        DTDNameInBuffer(context, declaration.GetComponentName(), declaration.GetTargetNamespace()).c_str());
    QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(declaration.typeDefinition);
    if (!complex)
        element->SetTypeCode(QoXMLDataDefElement::TypePCData);
    else if (complex->IsAnyType())
        element->SetTypeCode(QoXMLDataDefElement::TypeAny);
    else if (!complex->HasComplexContent() || AsSimpleType(complex->contentType))
        element->SetTypeCode(QoXMLDataDefElement::TypePCData);
    else
        WriteElementContent(*complex, *element, context, options);
    out = element;
    return true;
}

bool GenerateDTD(QoXMLVal_ElementDeclarationImpl& declaration, QoXMLDataNodeVector& nodes,
                 QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions& options)
{
    QoXMLData* element = nullptr;
    if (!WriteDTDText(declaration, element, context, options) || !element)
        return false;
    QoXMLDataStore* store = context.GetStore();
    if (QoXMLData* entity =
            MakeDTDNameEntity(context, declaration.GetComponentName(), declaration.GetTargetNamespace()))
        nodes.push_back(entity);
    // The documentation is kept as the schema document wrote it, references and all: it goes into the
    // comment as it is, only made safe for a comment.
    U16 documentation = DocumentationOf(declaration);
    const size_t first = documentation.find_first_not_of(u" \t\r\n");
    documentation = first == U16::npos
                        ? U16()
                        : documentation.substr(first, documentation.find_last_not_of(u" \t\r\n") + 1 - first);
    if (!documentation.empty())
        nodes.push_back(NewComment(store, documentation));
    nodes.push_back(element);

    // The element's name as the store keeps it, for its attribute lists.
    const char16_t* elementName = element->GetName();
    if (QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(declaration.typeDefinition))
    {
        std::vector<QoSymbol> uses;
        complex->CollectAttributeUses(uses, true);
        bool hasID = false;
        for (const QoSymbol& u : uses)
        {
            QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u);
            QoXMLVal_AttributeDeclarationImpl* attribute = use ? use->GetDeclaration() : nullptr;
            if (!attribute)
                continue;
            QoXMLData* list = NewAttlist(store, elementName);
            if (QoXMLData* entity = MakeDTDNameEntity(context, attribute->GetComponentName(),
                                                      attribute->GetTargetNamespace()))
                nodes.push_back(entity);
            WriteDTDText(*use, list, context, options);
            hasID = KeepOneID(list, hasID) || hasID;
            nodes.push_back(list);
        }
    }
    if (declaration.IsGlobal() && !View(declaration.GetTargetNamespace()).empty())
    {
        QoXMLData* list = NewAttlist(store, elementName);
        list->AppendChild(
            NewPart(store, QoXMLDataDefAttlist::TypeAttributeName, u"%documentElementAttributes;"));
        nodes.push_back(list);
    }
    return true;
}

// ---- the schema ----

bool DataNodesEqual(const QoXMLData* a, const QoXMLData* b)
{
    if (!a || !b)
        return a == b;
    if (a->GetKind() != b->GetKind() || Text(a->GetName()) != Text(b->GetName()) ||
        Text(a->GetText()) != Text(b->GetText()))
        return false;
    if (a->GetKind() == QoXMLDataKind::DefElement)
    {
        const auto* x = static_cast<const QoXMLDataDefElement*>(a);
        const auto* y = static_cast<const QoXMLDataDefElement*>(b);
        if (x->GetTypeCode() != y->GetTypeCode() || x->GetOccurrence() != y->GetOccurrence())
            return false;
    }
    QoXMLDataChildPos p = a->BeginChildren();
    QoXMLDataChildPos q = b->BeginChildren();
    for (; !a->IsEnd(p) && !b->IsEnd(q); p = p->next, q = q->next)
        if (!DataNodesEqual(p->node, q->node))
            return false;
    return a->IsEnd(p) && b->IsEnd(q);
}

bool GenerateSchemaDTD(QoXMLVal_SchemaImpl& schema, QoXMLDataNodeVector& nodes,
                       QoXMLVal_DTDGenerationContext* given, const QoXMLVal_DTDGenerationOptions& options)
{
    QoXMLVal_DTDGenerationContext fresh;
    QoXMLVal_DTDGenerationContext& context = given ? *given : fresh;
    QoXMLDataStore* store = context.GetStore();
    QoXMLData* document = new QoXMLDataDTDDocStruct(store);
    QoXMLData* declaration = QoXMLDataInitializer::Instance().CreateXMLDecl(store);
    declaration->AppendNewAttribute(u"version", u"1.0");
    declaration->AppendNewAttribute(u"encoding", u"UTF-8");
    document->AppendChild(declaration);

    const std::vector<QoXMLVal_SchemaImpl*> documents = DocumentsInOrder(schema);
    // Declared prefixes first, so that a namespace that one document declares keeps its prefix even
    // when another document only targets it.
    for (QoXMLVal_SchemaImpl* d : documents)
        context.ImportDeclarations(d->node);
    for (QoXMLVal_SchemaImpl* d : documents)
        if (!Text(d->GetTargetNamespace()).empty())
            context.Declare(Text(d->GetTargetNamespace()), nullptr);

    ElementCollector collector;
    for (QoXMLVal_SchemaImpl* d : documents)
        for (const QoSymbol& component : d->GetGlobals())
            collector.Component(component, true);
    // Every element declaration names a few nodes (its declaration, its name entity, its attribute
    // lists, its references in content models): the store's name table grows once, not step by step.
    store->GetNamePool().ReserveTexts(4 * collector.found.size());
    QoXMLDataNodeVector work;
    // The element names that declarations of different types share: their attribute lists hold what
    // any of the declarations allows. Per name: the first type met, and whether another one was. The
    // names are those of the nodes, interned in the context's store: one text, one address.
    struct NameTypes
    {
        const void* first = nullptr;
        bool several = false;
    };
    std::unordered_map<const char16_t*, NameTypes> typesByName;
    for (QoXMLVal_ElementDeclarationImpl* e : collector.found)
    {
        const size_t before = work.size();
        GenerateDTD(*e, work, context, options);
        // The element type declaration among the nodes it added names the element.
        const char16_t* name = nullptr;
        for (size_t i = before; i < work.size() && !name; ++i)
            if (work[i]->GetKind() == QoXMLDataKind::DefElement)
                name = work[i]->GetName();
        if (!name)
            continue;
        const void* type = e->typeDefinition.GetPointer();
        auto [at, added] = typesByName.try_emplace(name);
        if (added)
            at->second.first = type;
        else if (at->second.first != type)
            at->second.several = true;
    }

    bool prefixed = false;
    for (QoXMLData* n : work)
        if (n->GetName() && n->GetName()[0] == u'%')
            prefixed = true;
    // A document element in no namespace declares the namespaces of the names it holds too (an
    // imported attribute's, say): without them no instance that uses those names is valid.
    if (prefixed)
        for (QoXMLVal_ElementDeclarationImpl* e : collector.found)
            if (e->IsGlobal() && Text(e->GetTargetNamespace()).empty())
            {
                QoXMLData* list =
                    NewAttlist(store, MakeDTDName(context, e->GetComponentName(), QoSymbol()).c_str());
                list->AppendChild(
                    NewPart(store, QoXMLDataDefAttlist::TypeAttributeName, u"%documentElementAttributes;"));
                work.push_back(list);
            }
    if (prefixed)
    {
        document->AppendChild(
            NewComment(store, u"the entity declarations may be overridden in the internal subset"));
        const std::vector<QoXMLVal_DTDGenerationContext::Entry> entries = context.GetEntries();
        if (!entries.empty())
        {
            document->AppendChild(NewComment(store, u"namespace prefixes"));
            for (const auto& e : entries)
                if (e.used)
                    document->AppendChild(NewEntity(store, u"% " + e.prefix + u"_prefix",
                                                    QoXMLVal_DTDGenerationContext::IsDefaultPrefix(e.prefix)
                                                        ? U16(u"\"\"")
                                                        : u"\"" + e.prefix + u"\""));
            document->AppendChild(NewComment(store, u"namespace prefix to namespace uri mappings"));
        }
        U16 attributes;
        for (const auto& e : entries)
        {
            if (!e.used)
                continue;
            if (QoXMLVal_DTDGenerationContext::IsDefaultPrefix(e.prefix))
            {
                document->AppendChild(NewEntity(store, u"% " + e.prefix + u"_prefix..", u"\"\""));
                // Several documents may each declare a default namespace; the attribute is one.
                if (attributes.find(u" xmlns CDATA") == U16::npos)
                    attributes += u" xmlns CDATA #IMPLIED";
            }
            else
            {
                document->AppendChild(
                    NewEntity(store, u"% " + e.prefix + u"_prefix..", u"\"%" + e.prefix + u"_prefix;:\""));
                // The XML namespace is bound without a declaration, and may not be declared otherwise.
                if (e.ns != XMLNamespaceText)
                    attributes += u" xmlns:%" + e.prefix + u"_prefix; CDATA '" +
                                  EscapeForDefaultInEntityValue(e.ns) + u"'";
            }
        }
        document->AppendChild(NewComment(store, u"namespaces attributes for root element"));
        document->AppendChild(NewEntity(store, u"% documentElementAttributes", u"\"" + attributes + u"\""));
        document->AppendChild(NewComment(store, u"the declarations below should not be modified"));
        std::unordered_set<const char16_t*> entityNames;
        bool first = true;
        for (QoXMLData*& n : work)
        {
            if (n->GetKind() != QoXMLDataKind::DefEntity || !entityNames.insert(n->GetName()).second)
                continue;
            if (first)
                document->AppendChild(NewComment(store, u"element name mappings"));
            first = false;
            // The entity moves into the document; its place in the work list is left empty.
            document->AppendChild(n);
            n = nullptr;
        }
        document->AppendChild(NewComment(store, u"element and attribute declarations"));
    }

    // By the nodes' interned names, as above.
    std::unordered_map<const char16_t*, QoXMLData*> elements;
    // Per element name: the attributes declared, whether one is its ID, and whether the namespace
    // declarations of a document element are among them.
    struct ElementAttributes
    {
        std::unordered_set<U16> names;
        bool hasID = false;
        bool documentAttributes = false;
    };
    std::unordered_map<const char16_t*, ElementAttributes> attributes;
    for (QoXMLData* n : work)
    {
        if (!n)
            continue;
        const int32_t kind = n->GetKind();
        if (kind == QoXMLDataKind::DefEntity)
        {
            DeleteTree(n);
            continue;
        }
        if (kind == QoXMLDataKind::DefElement)
        {
            auto [at, inserted] = elements.emplace(n->GetName(), n);
            if (!inserted)
            {
                // One name with two content models: the DTD can only say ANY.
                if (!DataNodesEqual(at->second, n))
                {
                    at->second->DeleteAllChildren();
                    auto* e = static_cast<QoXMLDataDefElement*>(at->second);
                    e->SetTypeCode(QoXMLDataDefElement::TypeAny);
                    e->SetOccurrence(QoXMLDataDefElement::OccursOnce);
                }
                DeleteTree(n);
                continue;
            }
        }
        else if (kind == QoXMLDataKind::DefAttlist)
        {
            // An attribute another declaration of the element named already would be ignored, and a
            // second ID would make the DTD invalid.
            ElementAttributes& declared = attributes[n->GetName()];
            const std::u16string_view attribute = AttributeNameOf(n);
            const bool repeated = attribute == u"%documentElementAttributes;"
                                      ? std::exchange(declared.documentAttributes, true)
                                      : !attribute.empty() && !declared.names.emplace(attribute).second;
            if (repeated)
            {
                DeleteTree(n);
                continue;
            }
            if (const auto types = typesByName.find(n->GetName());
                types != typesByName.end() && types->second.several)
                RelaxAttributeDefinition(n);
            declared.hasID = KeepOneID(n, declared.hasID) || declared.hasID;
        }
        document->AppendChild(n);
    }
    nodes.push_back(document);
    return true;
}

bool QoXMLVal_SchemaImpl::GenerateDTD(QoXMLDataNodeVector& out, QoXMLData*, uint32_t)
{
    return GenerateSchemaDTD(*this, out, nullptr, QoXMLVal_DTDGenerationOptions());
}

QoString WriteGeneratedDocument(QoXMLData* document)
{
    QoString out;
    if (!document)
        return out;
    QoXMLDataWriteOptions options(0, u"\t", true, false, u"\n", nullptr, false, false, 0, true);
    long long position = 0;
    document->WriteXML(out, position, 0, &options);
    return out;
}

bool SaveAsDTD(QoXMLVal_SchemaImpl& schema, const char16_t* location, const char16_t* comment,
               const QoXMLVal_DTDGenerationOptions& options, std::vector<QoString>& written)
{
    QoXMLDataNodeVector nodes;
    if (!GenerateSchemaDTD(schema, nodes, nullptr, options) || nodes.empty())
        return false;
    QoXMLData* document = nodes.front();
    if (comment && *comment)
    {
        QoXMLData* note = NewComment(document->GetStore(), EscapeWithQuotes(comment));
        QoXMLDataChildPos first = document->BeginChildren();
        document->InsertChild(document->IsEnd(first) ? first : first->next, note);
    }
    const QoString text = WriteGeneratedDocument(document);
    for (QoXMLData* n : nodes)
        DeleteTree(n);
    return WriteText(schema, text, location, written);
}

bool SaveAsXMLSchema(QoXMLVal_SchemaImpl& schema, const char16_t* location, const char16_t* comment,
                     std::vector<QoString>& written)
{
    QoXMLDataNodeVector generated;
    if (!schema.GenerateXMLSchema(generated, nullptr, nullptr))
        return false;
    QoXMLData* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
    QoXMLDataStore* store = document->GetStore();
    QoXMLData* declaration = QoXMLDataInitializer::Instance().CreateXMLDecl(store);
    declaration->AppendNewAttribute(u"version", u"1.0");
    declaration->AppendNewAttribute(u"encoding", u"UTF-8");
    document->AppendChild(declaration);
    if (comment && *comment)
    {
        // Written as given, except that a comment cannot hold "--".
        document->AppendChild(NewComment(store, comment));
    }
    for (QoXMLData* n : generated)
        document->AppendChild(n);
    QoXMLDataWriteOptions options(0, u"", true, false, u"\n", nullptr, false, false, 0, true);
    options.prettyPrint = false;
    QoString text;
    long long position = 0;
    document->WriteXML(text, position, 0, &options);
    DeleteTree(document);
    return WriteText(schema, text, location, written);
}

QoXMLData* AppendAttlistPart(QoXMLData* declaration, const char16_t* text, int32_t code)
{
    if (!declaration)
        return nullptr;
    QoXMLData* part = NewPart(declaration->GetStore(), code, EscapeWithQuotes(Text(text)));
    declaration->AppendChild(part);
    return part;
}

int32_t GetAttlistDeclSourceOffset(const QoSymbol& handle)
{
    const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    return definition ? definition->GetSourceStart() : -1;
}

int32_t GetAttlistDeclSourceLength(const QoSymbol& handle)
{
    const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    return definition ? definition->GetSourceLength() : -1;
}
