/*
 * Presents a DTD content model as particles: groups, with a kind, occurrence range and children,
 * and names, tied to their element declarations. A group particle reads its definition node when
 * it has one and otherwise falls back on the content specification, which covers EMPTY, ANY and
 * mixed content. GetChildren produces the next level down on request, passing the same declaration
 * spaces and validator to nested groups. The accessors go through GetImpl, which checks the class
 * of the handle, so a null or foreign handle gets a fixed default answer.
 */
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"

namespace qocontentparticle_detail
{
// The checked cast that TypeCode and Occurrence rely on, which lets them take null or a node of
// another kind.
const QoXMLDataDefElement* AsDefinition(const QoXMLData* node)
{
    if (node == nullptr || node->GetKind() != QoXMLDataKind::DefElement)
        return nullptr;
    return static_cast<const QoXMLDataDefElement*>(node);
}

int32_t TypeCode(const QoXMLData* node)
{
    const QoXMLDataDefElement* definition = AsDefinition(node);
    return definition ? definition->GetEffectiveTypeCode(true) : -1;
}

// A node that is not a definition counts as occurring once, so it is neither optional nor
// repeated.
int32_t Occurrence(const QoXMLData* node)
{
    const QoXMLDataDefElement* definition = AsDefinition(node);
    return definition ? definition->GetOccurrence() : QoXMLDataDefElement::OccursOnce;
}

bool IsOptionalOccurrence(const QoXMLData* node)
{
    const int32_t occurrence = Occurrence(node);
    return occurrence == QoXMLDataDefElement::OccursOptional ||
           occurrence == QoXMLDataDefElement::OccursZeroOrMore;
}

bool IsRepeatedOccurrence(const QoXMLData* node)
{
    const int32_t occurrence = Occurrence(node);
    return occurrence == QoXMLDataDefElement::OccursOneOrMore ||
           occurrence == QoXMLDataDefElement::OccursZeroOrMore;
}

// A sequence is emptiable when all its groups and names are, a choice when at least one is. In
// (a?,(b*|c)) the name a is optional and b* makes the choice emptiable, so the whole is; (a?,b)
// fails at b. The node must not be null, as its children are walked.
bool IsGroupEmptiable(const QoXMLData* node)
{
    if (IsOptionalOccurrence(node))
        return true;
    const bool sequence = TypeCode(node) == QoXMLDataDefElement::TypeSequence;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const int32_t code = TypeCode(pos->node);
        bool emptiable;
        if (code == QoXMLDataDefElement::TypeSequence || code == QoXMLDataDefElement::TypeChoice)
            emptiable = IsGroupEmptiable(pos->node);
        else if (code == QoXMLDataDefElement::TypeName)
            emptiable = IsOptionalOccurrence(pos->node);
        else
            continue;
        // Each kind of group has one outcome that settles the answer early: a required member for
        // a sequence, an emptiable one for a choice.
        if (sequence && !emptiable)
            return false;
        if (!sequence && emptiable)
            return true;
    }
    // Reached when no member settled it: a sequence found nothing required, a choice nothing
    // emptiable. With no groups or names inside, a sequence is therefore emptiable and a choice is
    // not.
    return sequence;
}

// Names are resolved as in the DTD: references in them are expanded in that mode.
class DTDModeScope
{
public:
    // The validator is used unchecked here and in the destructor, so it must be non-null and
    // outlive the scope.
    explicit DTDModeScope(QoXMLVal_XMLValidator_1_0* validator)
        : validator(validator), saved(validator->GetMode())
    {
        validator->SetMode(QoXMLVal_XMLValidator_1_0::ModeDTD);
    }
    // Restoring in the destructor covers each return path of the caller as well as an exception.
    ~DTDModeScope() { validator->SetMode(saved); }
    // A copy would restore the saved mode a second time, possibly after someone else had changed
    // it.
    DTDModeScope(const DTDModeScope&) = delete;
    DTDModeScope& operator=(const DTDModeScope&) = delete;

private:
    QoXMLVal_XMLValidator_1_0* validator;
    int32_t saved;
};

// Adds a name particle to the list; true when the name is declared.
bool AddName(const QoXMLVal_contentparticleImpl& particle, const char16_t* text, QoXMLData* nameNode,
             std::vector<QoSymbol>* list)
{
    // Without spaces to look in, a plain name finds nothing: only a name with references is read
    // (and checked) as the DTD would.
    QoSymbol declaration;
    if (!particle.declarationSpaces.IsNull() || text == nullptr ||
        !particle.validator->GetCharsAndTokens()->IsName(text, -1, nullptr))
    {
        QoSymbol name;
        particle.validator->ResolveName(name, text, -1);
        declaration = particle.declarationSpaces.SetFindPath(u"/elementdecl", name.c_str(), nullptr);
    }
    const bool declared = GetElementDecl(declaration) != nullptr;
    // An undeclared name still gets an entry, with a null declaration, but is not counted by
    // GetChildren. With only a declared, (a,b) gives two entries and a count of 1.
    if (list != nullptr)
        list->push_back(QoXMLVal_contentparticle_name(declared ? declaration : QoSymbol(), nameNode));
    return declared;
}
} // namespace qocontentparticle_detail

namespace qcpd = qocontentparticle_detail;

// ---- the particle of a content specification or group ----

const QoSymbolImplClass* QoXMLVal_contentparticleImpl::GetContentParticleClass()
{
    // The address of this one static record identifies the class: GetImpl compares against it
    // before casting.
    static const QoSymbolImplClass_T<QoXMLVal_contentparticleImpl, QoXMLVal_ValidationComponentImpl> record(
        GetValidationComponentClass(), u"contentparticle");
    return &record;
}

QoSymbol& QoXMLVal_contentparticleImpl::GetName(QoSymbol& out) const
{
    static const QoSymbol name(u"contentparticle");
    out = name;
    return out;
}

QoXMLVal_contentparticle::QoXMLVal_contentparticle(QoXMLData* group, const QoSymbol& declarationSpaces,
                                                   QoXMLVal_XMLValidator_1_0* validator)
{
    // A nested group has no content specification of its own, so its kind comes from the node
    // alone.
    _SetImpl(new QoXMLVal_contentparticleImpl(group, nullptr, declarationSpaces, validator));
}

QoXMLVal_contentparticle QoXMLVal_contentparticle::Make(const QoXMLVal_contentspec* spec,
                                                        const QoSymbol& declarationSpaces,
                                                        QoXMLVal_XMLValidator_1_0* validator)
{
    // Stays null for EMPTY, ANY and mixed content, which makes the accessors turn to the
    // specification.
    QoXMLData* node = nullptr;
    if (spec != nullptr && spec->GetContentType() == QoXMLVal_contentspec::ContentChildren)
        node = static_cast<const QoXMLVal_children*>(spec)->GetModelNode();
    QoXMLVal_contentparticle out;
    out._SetImpl(new QoXMLVal_contentparticleImpl(node, spec, declarationSpaces, validator));
    return out;
}

const QoXMLVal_contentparticle& QoXMLVal_contentparticle::GetNull()
{
    static const QoXMLVal_contentparticle null;
    return null;
}

QoXMLVal_contentparticleImpl* QoXMLVal_contentparticle::GetImpl() const
{
    // The class test must come before the static_cast, which checks nothing itself; a handle to
    // another kind of component yields null here.
    if (IsNull() || !IsClass(QoXMLVal_contentparticleImpl::GetContentParticleClass()))
        return nullptr;
    return static_cast<QoXMLVal_contentparticleImpl*>(GetPointer());
}

int32_t QoXMLVal_contentparticle::GetGroupKind() const
{
    const QoXMLVal_contentparticleImpl* impl = GetImpl();
    if (impl == nullptr)
        return QoContentModelNone;
    // The node takes precedence; the specification is consulted only without one.
    if (impl->node != nullptr)
    {
        switch (qcpd::TypeCode(impl->node))
        {
        case QoXMLDataDefElement::TypeSequence:
            return QoContentModelSequence;
        case QoXMLDataDefElement::TypeChoice:
            return QoContentModelChoice;
        default:
            return QoContentModelNone;
        }
    }
    switch (impl->spec ? impl->spec->GetContentType() : 0)
    {
    case QoXMLVal_contentspec::ContentEMPTY:
        return QoContentModelEmpty;
    case QoXMLVal_contentspec::ContentANY:
        return QoContentModelAll;
    case QoXMLVal_contentspec::ContentMixed:
        return QoContentModelMixed;
    default:
        return QoContentModelNone;
    }
}

int32_t QoXMLVal_contentparticle::GetMinOccurs() const
{
    const QoXMLVal_contentparticleImpl* impl = GetImpl();
    if (impl == nullptr)
        return 0;
    // Content without a model node has no occurrence mark and is reported as exactly once, here
    // and in GetMaxOccurs.
    if (impl->node == nullptr)
        return 1;
    return qcpd::IsOptionalOccurrence(impl->node) ? 0 : 1;
}

int32_t QoXMLVal_contentparticle::GetMaxOccurs() const
{
    const QoXMLVal_contentparticleImpl* impl = GetImpl();
    if (impl == nullptr)
        return 0;
    if (impl->node == nullptr)
        return 1;
    // -1 stands for unbounded: a group marked "+" gives 1 and -1, one marked "?" gives 0 and 1.
    return qcpd::IsRepeatedOccurrence(impl->node) ? -1 : 1;
}

// Without a model node the answer is true, because EMPTY, ANY and mixed content all accept an
// element with no child elements.
bool QoXMLVal_contentparticle::IsEmptiable() const
{
    const QoXMLVal_contentparticleImpl* impl = GetImpl();
    return impl == nullptr || impl->node == nullptr || qcpd::IsGroupEmptiable(impl->node);
}

// Fills the list with the direct members only; a nested group is one entry, to be opened by its
// own call. A null list just counts.
int32_t QoXMLVal_contentparticle::GetChildren(std::vector<QoSymbol>* list) const
{
    // Cleared before the checks, so an early return of 0 does not leave the caller with entries
    // from a previous call.
    if (list != nullptr)
        list->clear();
    const QoXMLVal_contentparticleImpl* impl = GetImpl();
    if (impl == nullptr || impl->validator == nullptr)
        return 0;
    // Must stay alive across the AddName calls below, which resolve names in the validator's
    // current mode.
    qcpd::DTDModeScope mode(impl->validator);
    int32_t count = 0;
    if (impl->node != nullptr)
    {
        for (QoXMLDataChildPos pos = impl->node->BeginChildren(); !impl->node->IsEnd(pos); pos = pos->next)
        {
            const int32_t code = qcpd::TypeCode(pos->node);
            if (code == QoXMLDataDefElement::TypeSequence || code == QoXMLDataDefElement::TypeChoice)
            {
                if (list != nullptr)
                    list->push_back(
                        QoXMLVal_contentparticle(pos->node, impl->declarationSpaces, impl->validator));
                ++count;
            }
            else if (code == QoXMLDataDefElement::TypeName)
            {
                if (qcpd::AddName(*impl, pos->node->GetName(), pos->node, list))
                    ++count;
            }
        }
        return count;
    }
    const int32_t type = impl->spec ? impl->spec->GetContentType() : 0;
    // EMPTY, children content without a model node and a missing specification have no members to
    // list.
    if (type != QoXMLVal_contentspec::ContentANY && type != QoXMLVal_contentspec::ContentMixed)
        return 0;
    if (type == QoXMLVal_contentspec::ContentANY)
    {
        // ANY admits every declared element.
        const QoSymbol space = impl->declarationSpaces.SetFindPath(u"/elementdecl", nullptr);
        for (QoSymbol::Iterator it(space.NewIteratorImpl()); it.IsValid(); it.Next())
        {
            // Entries of the space that do not hold an element declaration are passed over.
            if (GetElementDecl(it.GetCurrent()) == nullptr)
                continue;
            if (list != nullptr)
                list->push_back(QoXMLVal_contentparticle_name(it.GetCurrent(), nullptr));
            ++count;
        }
        return count;
    }
    // Mixed content supplies only name texts, so these particles carry no name node and report an
    // occurrence of exactly once.
    std::vector<std::u16string> names;
    impl->spec->GetElementNames(names);
    for (const std::u16string& name : names)
        if (qcpd::AddName(*impl, name.c_str(), nullptr, list))
            ++count;
    return count;
}

// ---- the particle of one name ----

const QoSymbolImplClass* QoXMLVal_contentparticle_nameImpl::GetNameParticleClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_contentparticle_nameImpl, QoXMLVal_ValidationComponentImpl>
        record(GetValidationComponentClass(), u"contentparticle_name");
    return &record;
}

QoSymbol& QoXMLVal_contentparticle_nameImpl::GetName(QoSymbol& out) const
{
    static const QoSymbol name(u"contentparticle_name");
    out = name;
    return out;
}

// Returns the node of the element's declaration, not the place in the model where the name is
// used; null when the name is undeclared.
QoXMLData* QoXMLVal_contentparticle_nameImpl::GetXMLData() const
{
    const QoXMLVal_elementdeclImpl* impl = GetElementDecl(declaration);
    return impl ? impl->GetXMLData() : nullptr;
}

bool QoXMLVal_contentparticle_nameImpl::Equals(const QoSymbol& other) const
{
    const QoXMLVal_contentparticle_nameImpl* impl = QoXMLVal_contentparticle_name(other).GetImpl();
    return impl != nullptr && impl->nameNode == nameNode;
}

QoXMLVal_contentparticle_name::QoXMLVal_contentparticle_name(const QoSymbol& declaration, QoXMLData* nameNode)
{
    _SetImpl(new QoXMLVal_contentparticle_nameImpl(declaration, nameNode));
}

QoXMLVal_contentparticle_nameImpl* QoXMLVal_contentparticle_name::GetImpl() const
{
    if (IsNull() || !IsClass(QoXMLVal_contentparticle_nameImpl::GetNameParticleClass()))
        return nullptr;
    return static_cast<QoXMLVal_contentparticle_nameImpl*>(GetPointer());
}

int32_t QoXMLVal_contentparticle_name::GetMinOccurs() const
{
    const QoXMLVal_contentparticle_nameImpl* impl = GetImpl();
    if (impl == nullptr)
        return 0;
    // Particles made from ANY or mixed content have no name node, and so no occurrence mark to
    // read: they give 1 here and 1 as maximum.
    return impl->nameNode != nullptr && qcpd::IsOptionalOccurrence(impl->nameNode) ? 0 : 1;
}

int32_t QoXMLVal_contentparticle_name::GetMaxOccurs() const
{
    const QoXMLVal_contentparticle_nameImpl* impl = GetImpl();
    if (impl == nullptr)
        return 0;
    return impl->nameNode != nullptr && qcpd::IsRepeatedOccurrence(impl->nameNode) ? -1 : 1;
}

bool QoXMLVal_contentparticle_name::IsOptional() const
{
    const QoXMLVal_contentparticle_nameImpl* impl = GetImpl();
    // A null handle counts as optional, in line with the minimum of 0 it reports.
    if (impl == nullptr)
        return true;
    return impl->nameNode != nullptr && qcpd::IsOptionalOccurrence(impl->nameNode);
}

std::u16string QoXMLVal_contentparticle_name::GetNameText() const
{
    const QoXMLVal_contentparticle_nameImpl* impl = GetImpl();
    // This is the text held by the name node, the same text AddName passes to ResolveName, not the
    // resolved name. It is empty for particles from ANY or mixed content.
    const char16_t* name = impl && impl->nameNode ? impl->nameNode->GetName() : nullptr;
    return name ? std::u16string(name) : std::u16string();
}

QoSymbol QoXMLVal_contentparticle_name::GetElementDecl() const
{
    const QoXMLVal_contentparticle_nameImpl* impl = GetImpl();
    // A null symbol means either a null handle or a name that AddName found undeclared.
    return impl ? impl->declaration : QoSymbol();
}
