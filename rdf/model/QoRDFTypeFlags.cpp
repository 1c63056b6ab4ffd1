/*
 * Gives RDF, RDFS and OWL vocabulary terms numeric codes and uses them to work out what kind of
 * thing a resource is, as a set of type flags. A static table links URIs to codes, and the
 * repository hook looks a resource up in it at registration, keeping code and resource findable
 * from each other. The computation walks a resource's statements, compares their predicates with
 * the hook's rdf:type, rdf:first and rdf:rest, and gathers the result in an accumulator; a
 * resource without statements takes its built-in code instead. Stored flags of 0 count as not
 * computed, so a resource has to be reset before its flags can be computed again.
 */
#include "rdf/model/QoRDFTypeFlags.h"

#include <cstdio>
#include <unordered_map>

#include "rdf/model/QoRDFURI.h"
#include "rdf/model/QoRDFVocabulary.h"

// The namespaces are string literals, so each table row joins namespace and local name at compile
// time.
#define QO_RDF QO_RDF_NAMESPACE
#define QO_RDFS QO_RDFS_NAMESPACE
#define QO_OWL QO_OWL_NAMESPACE

// The property codes written as numbers are odd: bit 0x1 plus one other bit, so 0x801
// (owl:allValuesFrom) differs from the flag 0x800. Codes need not be unique: rdf:subject,
// rdf:predicate and rdf:object share 0x21. Row order matters for shared codes, since the trace
// text takes the first row that matches.
const QoRDFVocabularyTerm VocabularyTermTable::entries[VocabularyTermTable::count] = {
    {QO_RDF u"Property", TF_RDF_PROPERTY},
    {QO_RDF u"Statement", TF_RDF_STATEMENT},
    {QO_RDF u"List", TF_RDF_LIST},
    {QO_RDF u"nil", TF_RDF_NIL},
    {QO_RDF u"Seq", TF_RDF_SEQ},
    {QO_RDF u"Bag", TF_RDF_BAG},
    {QO_RDF u"Alt", TF_RDF_ALT},
    {QO_RDFS u"Resource", TF_RDFS_RESOURCE},
    {QO_RDFS u"Datatype", TF_RDFS_DATATYPE},
    {QO_RDFS u"Class", TF_RDFS_CLASS},
    {QO_RDFS u"Container", TF_RDFS_CONTAINER},
    {QO_RDFS u"ContainerMembershipProperty", TF_CONTAINER_MEMBERSHIP},
    {QO_RDF u"_n", TF_CONTAINER_MEMBERSHIP},
    {QO_OWL u"Thing", TF_OWL_THING},
    {QO_OWL u"Nothing", TF_OWL_NOTHING},
    {QO_OWL u"AllDifferent", TF_OWL_ALLDIFFERENT},
    {QO_OWL u"AnnotationProperty", TF_OWL_ANNOTATION_PROPERTY},
    {QO_OWL u"Class", TF_OWL_CLASS},
    {QO_OWL u"DataRange", TF_OWL_DATARANGE},
    {QO_OWL u"DatatypeProperty", TF_OWL_DATATYPE_PROPERTY},
    {QO_OWL u"DeprecatedClass", TF_OWL_DEPRECATED},
    {QO_OWL u"DeprecatedProperty", TF_OWL_DEPRECATED},
    {QO_OWL u"FunctionalProperty", TF_OWL_FUNCTIONAL},
    {QO_OWL u"InverseFunctionalProperty", TF_OWL_INVERSE_FUNCTIONAL},
    {QO_OWL u"ObjectProperty", TF_OWL_OBJECT_PROPERTY},
    {QO_OWL u"Ontology", TF_OWL_ONTOLOGY},
    {QO_OWL u"OntologyProperty", TF_OWL_ONTOLOGY_PROPERTY},
    {QO_OWL u"Restriction", TF_OWL_RESTRICTION},
    {QO_OWL u"SymmetricProperty", TF_OWL_SYMMETRIC},
    {QO_OWL u"TransitiveProperty", TF_OWL_TRANSITIVE},
    {QO_RDFS u"Literal", TF_LITERAL},
    {QO_RDF u"type", 0x3},
    {QO_RDF u"value", 0x5},
    {QO_RDF u"first", 0x9},
    {QO_RDF u"rest", 0x11},
    {QO_RDF u"subject", 0x21},
    {QO_RDF u"predicate", 0x21},
    {QO_RDF u"object", 0x21},
    {QO_RDFS u"domain", 0x41},
    {QO_RDFS u"range", 0x81},
    {QO_RDFS u"subClassOf", 0x101},
    {QO_RDFS u"subPropertyOf", 0x201},
    {QO_RDFS u"member", 0x401},
    {QO_OWL u"allValuesFrom", 0x801},
    {QO_OWL u"someValuesFrom", 0x1001},
    {QO_OWL u"hasValue", 0x2001},
    {QO_OWL u"cardinality", 0x4001},
    {QO_OWL u"maxCardinality", 0x8001},
    {QO_OWL u"minCardinality", 0x10001},
    {QO_OWL u"complementOf", 0x20001},
    {QO_OWL u"differentFrom", 0x40001},
    {QO_OWL u"disjointWith", 0x80001},
    {QO_OWL u"distinctMembers", 0x100001},
    {QO_OWL u"equivalentClass", 0x200001},
    {QO_OWL u"equivalentProperty", 0x400001},
    {QO_OWL u"intersectionOf", 0x800001},
    {QO_OWL u"inverseOf", 0x1000001},
    {QO_OWL u"oneOf", 0x2000001},
    {QO_OWL u"onProperty", 0x4000001},
    {QO_OWL u"sameAs", 0x8000001},
    {QO_OWL u"unionOf", 0x10000001},
    {QO_RDFS u"label", TERM_ANNOTATION_PROPERTY},
    {QO_RDFS u"comment", TERM_ANNOTATION_PROPERTY},
    {QO_RDFS u"seeAlso", TERM_ANNOTATION_PROPERTY},
    {QO_RDFS u"isDefinedBy", TERM_ANNOTATION_PROPERTY},
    {QO_OWL u"versionInfo", TERM_ANNOTATION_PROPERTY},
    {QO_OWL u"imports", TERM_ONTOLOGY_PROPERTY},
    {QO_OWL u"priorVersion", TERM_ONTOLOGY_PROPERTY},
    {QO_OWL u"backwardCompatibleWith", TERM_ONTOLOGY_PROPERTY},
    {QO_OWL u"incompatibleWith", TERM_ONTOLOGY_PROPERTY},
};

// The text needs no terminator, as the length is given in UTF-16 units. The result points into the
// static table and stays valid; null means the URI is not a term.
const QoRDFVocabularyTerm* LookUpVocabularyTerm(const char16_t* uri, size_t length)
{
    using Index = std::unordered_map<std::u16string_view, const QoRDFVocabularyTerm*>;
    // Built once, on the first call. The keys are views of the table's own literals, so no text is
    // copied.
    static const Index index = []
    {
        Index made;
        for (const QoRDFVocabularyTerm& term : VocabularyTermTable::entries)
            made.emplace(term.uri, &term);
        return made;
    }();
    // These bounds spare most other URIs the hashing. They are the shortest and longest terms of
    // the table: owl:Class has 30 + 5 = 35 units, rdfs:ContainerMembershipProperty 37 + 27 = 64. A
    // term outside them would not be found until they are widened.
    if (!uri || length < 35 || length > 64)
        return nullptr;
    auto found = index.find(std::u16string_view(uri, length));
    return found == index.end() ? nullptr : found->second;
}

const QoRDFVocabularyTerm* LookUpVocabularyTerm(const QoSymbol& uri)
{
    const char16_t* text = uri.c_str();
    return text ? LookUpVocabularyTerm(text, std::char_traits<char16_t>::length(text)) : nullptr;
}

// The level is used as an index, so the names must stay in the order of the level values; a level
// outside 0 to 4 gives null.
const char16_t* GetLanguageLevelName(QoRDFLanguageLevel level)
{
    static const char16_t* const names[] = {u"RDF", u"RDFS (Schema)", u"OWL Full", u"OWL DL", u"OWL Lite"};
    return level >= 0 && level < 5 ? names[level] : nullptr;
}

QoRDFSemanticRepositoryHook::~QoRDFSemanticRepositoryHook()
{
    codeByResource.clear();
    resourceByCode.clear();
}

void QoRDFSemanticRepositoryHook::OnResourceRegistered(const QoRDFResource& resource)
{
    const QoSymbol& uri = resource.GetURI();
    if (const QoRDFVocabularyTerm* term = LookUpVocabularyTerm(uri))
    {
        // Both entries must be in place before the flags are computed, because the computation
        // asks this hook for the resource's code. An emplace leaves an existing entry alone: when
        // rdf:subject and rdf:predicate are registered in that order, both map to 0x21, but 0x21
        // keeps leading to rdf:subject.
        codeByResource.emplace(resource.GetImpl(), term->code);
        resourceByCode.emplace(term->code, resource);
        ComputeTypeFlags(resource);
    }
    else if (IsXSDNamespaceURI(uri.c_str()))
        ComputeTypeFlags(resource);
}

void QoRDFSemanticRepositoryHook::OnResourceUnregistered(const QoRDFResource& resource)
{
    const QoRDFVocabularyTerm* term = LookUpVocabularyTerm(resource.GetURI());
    if (!term)
        return;
    // The key is the address of the resource's implementation, so the entry must not outlive the
    // registration: another resource at that address would inherit the code.
    codeByResource.erase(resource.GetImpl());
    // Whichever resource holds the code's entry: several terms share one code.
    resourceByCode.erase(term->code);
}

bool QoRDFSemanticRepositoryHook::IsBuiltInTerm(const QoSymbol& uri)
{
    if (LookUpVocabularyTerm(uri))
        return true;
    // Level 0, plain RDF, does not count XSD datatypes as built in; the higher levels do.
    if (languageLevel != 0 && IsXSDNamespaceURI(uri.c_str()))
        return true;
    return qordf_detail::IsContainerMembershipURI(uri);
}

// A term that is not registered in this repository gives a null resource, which callers have to
// test before comparing with it.
QoRDFResource QoRDFSemanticRepositoryHook::GetTermResource(uint32_t code) const
{
    auto found = resourceByCode.find(code);
    return found == resourceByCode.end() ? QoRDFResource() : found->second;
}

uint32_t QoRDFSemanticRepositoryHook::GetTermCode(const QoRDFResource& resource) const
{
    auto found = codeByResource.find(resource.GetImpl());
    return found == codeByResource.end() ? 0 : found->second;
}

QoRDFSemanticRepositoryHook* GetSemanticHook(const QoRDFResource& resource)
{
    QoRDFRepository* repository = resource.GetRepository();
    return repository ? dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook()) : nullptr;
}

// Tries the sources from the most to the least specific and returns 0 for a resource that is no
// built-in term. Without a semantic hook only some terms are still known by their URI: owl:Thing
// is recognised, while owl:Class gives 0.
uint32_t GetBuiltInCode(const QoRDFResource& resource)
{
    if (resource.IsNull())
        return 0;
    // A resource outside any repository has no hook to ask, so its stored flags stand in for the
    // code. They may combine several bits, and then match none of the exact codes that callers
    // compare with.
    if (!resource.GetRepository())
        return resource.GetTypeFlags();
    if (QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource))
    {
        if (const uint32_t code = hook->GetTermCode(resource))
            return code;
    }
    if (resource.IsContainerMembershipProperty())
        return TF_CONTAINER_MEMBERSHIP;
    const QoSymbol& uri = resource.GetURI();
    if (uri.EqualsText(QoRDFVocabularyOWL::psz_Thing))
        return TF_OWL_THING;
    if (uri.EqualsText(QoRDFVocabularyOWL::psz_Nothing))
        return TF_OWL_NOTHING;
    // The terms that share a code are known by their code even where the hook has another of them.
    if (const QoRDFVocabularyTerm* term = LookUpVocabularyTerm(uri))
    {
        if (term->code == TERM_ANNOTATION_PROPERTY || term->code == TERM_ONTOLOGY_PROPERTY ||
            term->code == TERM_RDF_REIFICATION)
            return term->code;
    }
    if (IsXSDNamespaceURI(uri.c_str()))
        return TF_RDFS_DATATYPE;
    return 0;
}

// Setting the flags to 0 is what lets the next computation run; the individual mark is kept apart
// from the flags and has to be cleared with them.
void ResetTypeFlags(const QoRDFResource& resource)
{
    if (resource.IsNull())
        return;
    QoRDFResource r = resource;
    r.SetTypeFlags(0);
    r.SetTypedIndividual(false);
}

namespace
{

// The hook that knows the predicate's repository's terms; null where there is none.
const QoRDFSemanticRepositoryHook* TypeFlagsHook(const QoRDFResource& predicate)
{
    QoRDFRepository* repository = predicate.GetRepository();
    return repository ? dynamic_cast<const QoRDFSemanticRepositoryHook*>(repository->GetHook()) : nullptr;
}

QoRDFResource TypeFlagsTerm(const QoRDFSemanticRepositoryHook* hook, uint32_t code)
{
    return hook ? hook->GetTermResource(code) : QoRDFResource();
}

bool TypeFlagsIsBlankNode(const QoRDFResource& resource)
{
    const int32_t kind = resource.GetKind();
    return kind == QoRDFResource::KIND_ANONYMOUS || kind == QoRDFResource::KIND_NODE_ID;
}

} // namespace

namespace
{

// The terms the flags look for, of one repository's hook.
struct TypeFlagTerms
{
    // Tells which repository the three handles below belong to. Null means that nothing is
    // remembered yet.
    const QoRDFRepository* repository = nullptr;
    QoRDFResource type;
    QoRDFResource first;
    QoRDFResource rest;
};

// A predicate without a repository or semantic hook gives three null terms, so no comparison
// succeeds and its statement counts as an untyped use.
TypeFlagTerms TypeFlagTermsOf(const QoRDFResource& predicate)
{
    TypeFlagTerms terms;
    terms.repository = predicate.GetRepository();
    // The hook once for the statement's three terms: finding it is a cast.
    const QoRDFSemanticRepositoryHook* hook = TypeFlagsHook(predicate);
    terms.type = TypeFlagsTerm(hook, TERM_RDF_TYPE);
    terms.first = TypeFlagsTerm(hook, TERM_RDF_FIRST);
    terms.rest = TypeFlagsTerm(hook, TERM_RDF_REST);
    return terms;
}

void AccumulateWithTerms(QoRDFTypeFlagAccumulator& accumulator, const QoRDFStatement& statement,
                         const QoRDFResource& predicate, const TypeFlagTerms& terms)
{
    // Null for a literal object, so an rdf:type statement with a literal value is not taken as a
    // typing and ends in the last branch.
    const QoRDFResource object = statement.GetObjectIfResource();
    if (!object.IsNull() && !terms.type.IsNull() && predicate.IsSame(terms.type))
    {
        const uint32_t code = GetBuiltInCode(object);
        accumulator.flags |= code;
        // Code 0 means the object is no built-in term, so the subject is an instance of some
        // ordinary class. A subject typed owl:Class just gains that flag, one typed with a user's
        // class becomes an individual, and one typed owl:Thing gets both the flag and the
        // individual mark.
        if (code == 0 || code == TF_OWL_THING || code == TF_OWL_NOTHING)
        {
            accumulator.flags |= TF_INDIVIDUAL;
            QoRDFResource subject = statement.GetSubject();
            subject.SetTypedIndividual(true);
        }
        return;
    }
    if (!terms.first.IsNull() && predicate.IsSame(terms.first))
    {
        // The bits are the codes of rdf:first (0x9) and rdf:rest (0x11). They share 0x1, so the
        // tests use 0x8 and 0x10, which belong to one of them alone. With rdf:first met first, the
        // bits are 0x9 and 0x10 is missing; rdf:rest makes them 0x19, 0x8 is found, and a blank
        // node becomes a list. The other order works the same way.
        accumulator.listBits |= 0x9;
        if (TypeFlagsIsBlankNode(statement.GetSubject()) && (accumulator.listBits & 0x10))
            accumulator.flags |= TF_RDF_LIST;
    }
    else if (!terms.rest.IsNull() && predicate.IsSame(terms.rest))
    {
        accumulator.listBits |= 0x11;
        if (TypeFlagsIsBlankNode(statement.GetSubject()) && (accumulator.listBits & 0x8))
            accumulator.flags |= TF_RDF_LIST;
    }
    else
        accumulator.untypedUse = true;
}

// ComputeTypeFlags with the terms of the repository met last kept: a walk over a repository's
// resources looks its hook's terms up once, not three times a statement.
void ComputeTypeFlagsWith(const QoRDFResource& resource, TypeFlagTerms& known)
{
    // Flags that are already set are kept, even if statements have changed since.
    if (resource.IsNull() || resource.GetTypeFlags() != 0)
        return;
    QoRDFResource r = resource;
    // Statements take precedence: the built-in code is not consulted for a resource that has any.
    if (r.HasStatements())
    {
        QoRDFTypeFlagAccumulator accumulator;
        for (const QoRDFStatement& statement : r.GetStatements())
        {
            const QoRDFResource predicate = statement.GetPredicate();
            const QoRDFRepository* repository = predicate.GetRepository();
            // A predicate outside any repository is handled with its own empty terms and not
            // remembered, so it does not push out the terms that the following statements can use.
            if (!repository || repository != known.repository)
            {
                const TypeFlagTerms terms = TypeFlagTermsOf(predicate);
                AccumulateWithTerms(accumulator, statement, predicate, terms);
                if (repository)
                    known = terms;
                continue;
            }
            AccumulateWithTerms(accumulator, statement, predicate, known);
        }
        r.SetTypeFlags(accumulator.Result());
        return;
    }
    const uint32_t code = GetBuiltInCode(r);
    // rdf:nil is the empty list and needs no rdf:first or rdf:rest, so the list flag is added
    // here.
    r.SetTypeFlags(code == TF_RDF_NIL ? (TF_RDF_NIL | TF_RDF_LIST) : code);
}

} // namespace

// For callers that feed statements themselves. One accumulator must serve one subject, since the
// list flag depends on rdf:first and rdf:rest meeting in it. The terms are looked up again on each
// call.
void AccumulateTypeFlags(QoRDFTypeFlagAccumulator& accumulator, const QoRDFStatement& statement)
{
    const QoRDFResource predicate = statement.GetPredicate();
    AccumulateWithTerms(accumulator, statement, predicate, TypeFlagTermsOf(predicate));
}

// Does nothing for a resource whose flags are not 0; call ResetTypeFlags first to have them worked
// out afresh.
void ComputeTypeFlags(const QoRDFResource& resource)
{
    TypeFlagTerms known;
    ComputeTypeFlagsWith(resource, known);
}

void ComputeAllTypeFlags(QoRDFRepository* repository)
{
    if (!repository)
        return;
    TypeFlagTerms known;
    for (const QoRDFResource& resource : repository->GetResources())
    {
        // Reset and computation can share one pass: the statements walked are the resource's own,
        // so marking their subject as an individual touches the resource just reset, not one
        // finished earlier.
        ResetTypeFlags(resource);
        ComputeTypeFlagsWith(resource, known);
    }
}

void ResetAllTypeFlags(QoRDFRepository* repository)
{
    if (!repository)
        return;
    for (const QoRDFResource& resource : repository->GetResources())
        ResetTypeFlags(resource);
}

namespace
{

// Compares whole codes, not bits: a combination such as 0xA does not match a list that holds 0x2
// and 0x8.
bool TypeFlagsCodeIn(uint32_t code, std::initializer_list<uint32_t> codes)
{
    for (uint32_t c : codes)
    {
        if (c == code)
            return true;
    }
    return false;
}

} // namespace

bool IsRDFSVocabularyTerm(const QoRDFResource& resource)
{
    // Bit 0x1 decides between this list and the OWL one: 0x800 and 0x1000 belong here, while 0x801
    // (owl:allValuesFrom) and 0x1001 (owl:someValuesFrom) are there. rdf:value (0x5) and the
    // reification properties (0x21) are in neither.
    return TypeFlagsCodeIn(GetBuiltInCode(resource), {0x2, 0x3, 0x8, 0x9, 0x10, 0x11, 0x41, 0x81, 0x100,
                                                      0x101, 0x200, 0x201, 0x400, 0x401, 0x800, 0x1000});
}

bool IsOWLVocabularyTerm(const QoRDFResource& resource)
{
    return TypeFlagsCodeIn(GetBuiltInCode(resource),
                           {0x801,     0x1001,     0x2001,     0x4001,    0x8001,    0x10000,   0x10001,
                            0x20000,   0x20001,    0x40000,    0x40001,   0x80000,   0x80001,   0x100000,
                            0x100001,  0x200000,   0x200001,   0x400000,  0x400001,  0x800000,  0x800001,
                            0x1000000, 0x1000001,  0x2000000,  0x2000001, 0x4000000, 0x4000001, 0x8000000,
                            0x8000001, 0x10000000, 0x10000001, 0x20000000});
}

bool IsStructuralVocabularyTerm(const QoRDFResource& resource)
{
    return IsRDFSVocabularyTerm(resource) || IsOWLVocabularyTerm(resource);
}

bool IsReificationOrMembershipProperty(const QoRDFResource& resource)
{
    if (resource.IsNull())
        return false;
    return resource.IsContainerMembershipProperty() || GetBuiltInCode(resource) == TERM_RDF_REIFICATION;
}

// Reads the stored flags without computing them, so they must be up to date. Blank nodes are
// refused even when they are classes, as they have no URI to serve as a name.
bool IsClassName(const QoRDFResource& resource)
{
    if (resource.IsNull() || resource.GetKind() != QoRDFResource::KIND_URI)
        return false;
    const uint32_t flags = resource.GetTypeFlags();
    // The property test has to come along with the mask, because property codes reuse the same
    // bits: owl:hasValue is 0x2001, and 0x2001 & 0x4e000 leaves 0x2000.
    return (flags & TF_PROPERTY_CODE) == 0 && (flags & 0x4e000) != 0;
}

bool g_semanticTrace = false;

QoString TypeFlagsTraceText(uint32_t flags)
{
    QoString out;
    if (flags == 0)
        return out;
    // A property code is one whole value, not a set of flags, so it is matched exactly; a value
    // with further bits set yields an empty text.
    if (flags & TF_PROPERTY_CODE)
    {
        static const std::pair<uint32_t, const char16_t*> names[] = {
            {0x3, u"rdf:type "},      {0x5, u"rdf:value "},         {0x9, u"rdf:first "},
            {0x11, u"rdf:rest "},     {0x21, u"rdf:reification "},  {0x41, u"rdfs:domain "},
            {0x81, u"rdfs:range "},   {0x101, u"rdfs:subClassOf "}, {0x201, u"rdfs:subPropertyOf "},
            {0x401, u"rdfs:member "}, {0x20000001, u"owl:AP "},     {0x40000001, u"owl:OP "},
        };
        for (const auto& [code, name] : names)
        {
            if (code == flags)
            {
                out.Append(name);
                return out;
            }
        }
        // What is left is taken for an OWL term. A new property code from another namespace needs
        // its own row in the names above, or the wrong number of characters would be cut from its
        // URI.
        for (const QoRDFVocabularyTerm& term : VocabularyTermTable::entries)
        {
            if (term.code == flags)
            {
                out.Append(u"owl:");
                // The sizeof counts the literal's terminator, hence the - 1. Code 0x801 skips the
                // 30 units of the namespace and gives "owl:allValuesFrom ".
                out.Append(term.uri + sizeof(QO_OWL_NAMESPACE) / sizeof(char16_t) - 1);
                out.AppendChar(u' ');
                break;
            }
        }
        return out;
    }
    // The test for 0 ends the loop should the bit be shifted out of the 32. The complete flag is
    // passed over here because it is written as a word of its own after the loop.
    for (uint32_t bit = TF_RDF_PROPERTY; bit != 0 && bit < TF_INDIVIDUAL; bit <<= 1)
    {
        if ((flags & bit) == 0 || bit == TF_COMPLETE)
            continue;
        if (bit == TF_RDF_SEQ || bit == TF_RDF_BAG || bit == TF_RDF_ALT)
        {
            // The mask bit - 1 keeps the lower bits, so only the lowest container flag writes the
            // text. With two of the three set, the higher one finds the other below it and adds
            // nothing.
            if ((flags & (TF_RDF_SEQ | TF_RDF_BAG | TF_RDF_ALT) & (bit - 1)) == 0)
                out.Append(u"rdf:Container ");
            continue;
        }
        // Two terms, for classes and for properties, share this code; the table search would name
        // the class for both.
        if (bit == TF_OWL_DEPRECATED)
        {
            out.Append(QO_OWL_NAMESPACE u"Deprecated ");
            continue;
        }
        for (const QoRDFVocabularyTerm& term : VocabularyTermTable::entries)
        {
            if (term.code == bit)
            {
                out.Append(term.uri);
                out.AppendChar(u' ');
                break;
            }
        }
    }
    if (flags & TF_COMPLETE)
        out.Append(u"complete ");
    else if (flags & TF_OWL_CLASS)
        out.Append(u"partial ");
    if (flags & TF_INDIVIDUAL)
        out.Append(u"Individual ");
    if (flags & TF_LITERAL)
        out.Append(u"literal");
    return out;
}

// Prints whether or not g_semanticTrace is set, so the switch is for the caller to test. A
// resource without flags prints no line.
void TraceTypeFlags(const QoRDFResource& resource)
{
    const QoString text = TypeFlagsTraceText(resource.GetTypeFlags());
    if (text.IsEmpty())
        return;
    std::printf("%s\n", text.ToUTF8String().c_str());
}

#undef QO_RDF
#undef QO_RDFS
#undef QO_OWL
