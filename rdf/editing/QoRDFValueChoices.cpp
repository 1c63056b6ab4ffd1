/*
 * Works out which texts an in-place editor offers for the node being edited. The document is
 * reached through the node's statement or resource, and its language level, 0 when none is known,
 * decides how much may be offered. For a reference, the node's type or the flags of its parent's
 * predicate first settle which sort of resource fits, and a listing object then writes the names
 * into the caller's set. The overloads that take an editor forward to the ones that take a node.
 */
#include "rdf/editing/QoRDFValueChoices.h"

#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"

namespace
{

// A node standing for a statement is resolved through the statement's subject. The language and
// resource lists test the result for null before they walk it.
QoRDFRepository* ChoiceRepositoryOf(const QoRDFGUINode& node)
{
    const QoSymbol own = node.GetResource();
    if (own.IsClass(QoRDFStatement::GetClassRecord()))
        return QoRDFStatement(own).GetSubject().GetRepository();
    return QoRDFResource::Of(own).GetRepository();
}

int32_t ChoiceLevelOf(QoRDFRepository* repository)
{
    // The cast gives null for an absent hook as well as for one of another class, so both count as
    // level 0.
    auto* hook = repository ? dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook()) : nullptr;
    return hook ? hook->GetLanguageLevel() : 0;
}

// The word has bit 0 and shares another bit with the mask.
bool Meets(uint32_t word, uint32_t mask)
{
    const uint32_t shared = word & mask;
    // The masks carry bit 0 themselves, so sharing just that bit says nothing about the kind: word
    // 0x101 shares 0x101 with mask 0x1C3 and passes, but shares only 1 with mask 3 and fails.
    return (word & 1) != 0 && shared != 0 && shared != 1;
}

void AddURI(QoRDFNameSet* set, QoRDFRepository* repository, const char16_t* uri)
{
    set->insert(AbbreviateForDisplay(QoSymbol(uri), repository));
}

int64_t Size(const QoRDFNameSet* set)
{
    return static_cast<int64_t>(set->size());
}

// GetResourceChoices also assigns a node's type number straight to its choice, so these values
// must keep matching the node types that open the same lists.
enum : int32_t
{
    CHOOSE_NOTHING = 0,
    CHOOSE_CLASSES = 1,
    CHOOSE_PROPERTIES = 2,
    CHOOSE_INDIVIDUALS = 3,
    CHOOSE_ONTOLOGIES = 14,
};

} // namespace

// Adds to whatever the set already holds, so the answer counts earlier entries too.
int64_t GetDatatypeChoices(const QoRDFGUINode& node, QoRDFNameSet* set)
{
    if (!set || node.IsNull())
        return 0;
    QoRDFRepository* repository = ChoiceRepositoryOf(node);
    for (const char16_t* name : QoRDFXSDDatatypes::localNames)
    {
        const std::u16string uri = std::u16string(QO_XSD_DATATYPE_NAMESPACE) + name;
        AddURI(set, repository, uri.c_str());
    }
    AddURI(set, repository, QoRDFVocabularyRDF::psz_XMLLiteral);
    return Size(set);
}

int64_t GetLanguageChoices(const QoRDFGUINode& node, QoRDFNameSet* set)
{
    if (!set || node.IsNull())
        return 0;
    set->clear();
    FillLanguageCodeSet(set);
    if (QoRDFRepository* repository = ChoiceRepositoryOf(node))
    {
        // Walks the whole statement index, so the cost grows with the document; the set keeps a
        // tag shared by many literals once.
        for (const QoRDFStatement& statement : repository->GetPredicateIndex())
        {
            if (statement.GetObjectKind() != QoRDFStatement::OBJECT_LITERAL)
                continue;
            const QoSymbol language = QoRDFLiteral::Of(statement.GetObject()).GetLanguage();
            set->insert(language.IsNull() ? QoSymbol(u"") : language);
        }
    }
    return Size(set);
}

int64_t GetResourceChoices(const QoRDFGUINode& node, QoRDFNameSet* set)
{
    if (!set || node.IsNull())
        return 0;
    QoRDFRepository* repository = ChoiceRepositoryOf(node);
    if (!repository)
        return 0;
    const int32_t level = ChoiceLevelOf(repository);
    const int32_t type = node->GetType();
    const QoRDFGUINode parent = node.GetParent();
    const QoRDFGUINode grandparent = parent.GetParent();
    int32_t choose = CHOOSE_NOTHING;
    uint32_t propertyMask = 0;
    // Property places are settled by the node alone, and a root or predicate node uses its own
    // type as the choice. The rest depend on the parent's predicate.
    if (node.IsPropertyNode() || type == QO_NODE_RESTRICTION_PROPERTY)
        choose = CHOOSE_PROPERTIES;
    else if (parent.IsNull() || type == QO_NODE_PREDICATE)
        choose = type;
    else
    {
        if (level >= 2 && parent->GetKind() == 33 && !grandparent.IsNull() && grandparent->GetKind() == 10)
            return GetDatatypeChoices(node, set);
        const uint32_t word = parent.GetPredicate().GetTypeFlags();
        // The masks grow with the level. Word 0x101, the code the add command uses for
        // rdfs:subClassOf, matches nothing at level 0, where classes is 3, and picks classes from
        // level 1 on, where 0x100 joins the mask.
        uint32_t classes = 3, properties = 0, individuals = 0;
        if (level >= 2)
        {
            classes = 0x10AA1803;
            properties = 0x5400801;
            individuals = 0x2002001;
        }
        if (level >= 1)
        {
            classes |= 0x1C1;
            properties |= 0x201;
        }
        if (Meets(word, classes))
            choose = CHOOSE_CLASSES;
        else if (Meets(word, properties))
        {
            choose = CHOOSE_PROPERTIES;
            // The owl:inverseOf code fixes the kind of property by itself. Under another property
            // predicate the kind comes from the property above, provided that its word has bit 0
            // clear; otherwise the mask stays 0.
            if (Meets(word, 0x1000001))
                propertyMask = 0x1000000;
            else if (!grandparent.IsNull() && grandparent->GetType() == QO_NODE_PROPERTY)
            {
                const uint32_t owner = grandparent.GetPredicate().GetTypeFlags();
                if ((owner & 1) == 0)
                {
                    if (owner & 0x100000)
                        propertyMask = 0x100000;
                    else if (owner & 0x1000000)
                        propertyMask = 0x1000000;
                }
            }
        }
        else if (Meets(word, individuals))
            choose = CHOOSE_INDIVIDUALS;
        else if (level > 2 && (((word & 1) == 0 && (word & 0x4000000) != 0) || Meets(word, 0x40000001)))
            choose = CHOOSE_ONTOLOGIES;
    }

    // At level 0 a predicate may be any named resource, which overrides the property list its type
    // would choose.
    bool everything = level == 0 && type == QO_NODE_PREDICATE;
    bool straight = false;
    // Fallback for places whose parent predicate matched no mask. Kind 15 keeps the full list at
    // each level, while the other kinds get individuals instead above level 2.
    if (choose == CHOOSE_NOTHING && !parent.IsNull())
    {
        const int32_t parentKind = parent->GetKind();
        if (parentKind == 15)
            straight = true;
        else if (parent.IsPropertyNode() || parentKind == 53 || parentKind == 54)
            everything = true;
    }
    if (everything && !straight && level > 2)
    {
        choose = CHOOSE_INDIVIDUALS;
        everything = false;
    }
    if (straight || everything)
    {
        for (const QoRDFResource& resource : repository->GetResources())
        {
            if (resource.GetKind() != QoRDFResource::KIND_ANONYMOUS)
                set->insert(QoSymbol(GetResourceDisplayName(resource).c_str()));
        }
        if (level == 2)
        {
            AddURI(set, repository, QoRDFVocabularyOWL::psz_Thing);
            AddURI(set, repository, QoRDFVocabularyOWL::psz_Nothing);
        }
        return Size(set);
    }

    QoRDFResourceListing listing;
    listing.names = set;
    switch (choose)
    {
    case CHOOSE_CLASSES:
        listing.AddClasses(repository, level, false);
        if (level >= 2)
        {
            AddURI(set, repository, QoRDFVocabularyOWL::psz_Thing);
            AddURI(set, repository, QoRDFVocabularyOWL::psz_Nothing);
        }
        return Size(set);
    case CHOOSE_PROPERTIES:
    // A predicate node arrives here only above level 0, since level 0 has already returned the
    // full list.
    case QO_NODE_PREDICATE:
        if (level > 2)
        {
            // The node's own kind replaces a mask found earlier, but the parent's kind counts only
            // when none was found; 0x1100000 joins the bits 0x100000 and 0x1000000 used above.
            const int32_t kind = node->GetKind();
            if (kind == 15)
                propertyMask = 0x20000;
            else if (kind == 16)
                propertyMask = 0x4000000;
            else if (propertyMask == 0 && !parent.IsNull() &&
                     (parent->GetKind() == 3 || parent->GetKind() == 6))
                propertyMask = 0x1100000;
        }
        return listing.AddProperties(repository, level, false, propertyMask);
    case CHOOSE_INDIVIDUALS:
        return listing.AddInstances(repository, level, false);
    case CHOOSE_ONTOLOGIES:
        return listing.AddOntologies(repository, level, false);
    // A place that fits no list leaves the set as it came.
    default:
        return 0;
    }
}

int64_t GetDatatypeChoices(const QoRDFGUIAction& editor, QoRDFNameSet* set)
{
    return editor.IsNull() ? 0 : GetDatatypeChoices(editor->node, set);
}

// With an empty handle the node overload is not reached, so the set is not emptied either.
int64_t GetLanguageChoices(const QoRDFGUIAction& editor, QoRDFNameSet* set)
{
    return editor.IsNull() ? 0 : GetLanguageChoices(editor->node, set);
}

int64_t GetResourceChoices(const QoRDFGUIAction& editor, QoRDFNameSet* set)
{
    return editor.IsNull() ? 0 : GetResourceChoices(editor->node, set);
}
