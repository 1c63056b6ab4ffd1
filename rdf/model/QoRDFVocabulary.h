/*
 * Supplies vocabulary URIs in two forms: compile-time character arrays, grouped in one class per
 * namespace, and ready-made symbols for the few RDF terms that QoRDFSymbols offers. The symbols
 * are built from the arrays, so each spelling is written once. The XML Schema datatypes are kept
 * differently, as local names in a table to be joined to their namespace. The functions at the end
 * classify a URI by its text alone, without a repository.
 */
#pragma once

// The terms of the RDF, RDF Schema and OWL vocabularies that the model compares URIs with. Each
// term is its namespace followed by its local name, written out; arrays rather than pointers so
// that the editing actions can take them as template arguments.

#include <cstddef>

#include "Libs/qocore/QoSymbol.h"

// A macro because only adjacent string literals are joined by the compiler; a constexpr array
// could not be followed by u"type" in this way.
#define QO_RDF_NAMESPACE u"http://www.w3.org/1999/02/22-rdf-syntax-ns#"
// The closing '#' belongs to the namespace, since local names are appended with no separator of
// their own.
#define QO_RDFS_NAMESPACE u"http://www.w3.org/2000/01/rdf-schema#"
#define QO_OWL_NAMESPACE u"http://www.w3.org/2002/07/owl#"
// The XML Schema namespace as datatype URIs use it, with the "#".
#define QO_XSD_DATATYPE_NAMESPACE u"http://www.w3.org/2001/XMLSchema#"

// Mixes two kinds of names: terms that occur in RDF statements, such as type and first, and names
// that belong to the RDF/XML syntax, from psz_RDF down to psz_parseType. All of the latter are
// among the terms IsForbiddenPropertyAttributeURI refuses. That function also lists names that
// have no constant here, such as "ID" and "li".
class QoRDFVocabularyRDF
{
public:
    // The class is only a scope for its constants, so no object of it can be made.
    QoRDFVocabularyRDF() = delete;

    // The bare prefix, not a term. Static constexpr members are implicitly inline, so the whole
    // program shares one array with one address, and no definition in a source file is needed.
    static constexpr char16_t psz_Namespace[] = QO_RDF_NAMESPACE;
    static constexpr char16_t psz_type[] = QO_RDF_NAMESPACE u"type";
    static constexpr char16_t psz_Property[] = QO_RDF_NAMESPACE u"Property";
    static constexpr char16_t psz_Statement[] = QO_RDF_NAMESPACE u"Statement";
    // Together with psz_predicate and psz_object this describes a statement as a resource of type
    // psz_Statement, one property for each of its three parts.
    static constexpr char16_t psz_subject[] = QO_RDF_NAMESPACE u"subject";
    static constexpr char16_t psz_predicate[] = QO_RDF_NAMESPACE u"predicate";
    static constexpr char16_t psz_object[] = QO_RDF_NAMESPACE u"object";
    // A list is a chain of nodes: first gives a node's item, rest leads to the next node, and nil
    // ends the chain. Nil on its own is the empty list.
    static constexpr char16_t psz_first[] = QO_RDF_NAMESPACE u"first";
    static constexpr char16_t psz_rest[] = QO_RDF_NAMESPACE u"rest";
    static constexpr char16_t psz_nil[] = QO_RDF_NAMESPACE u"nil";
    static constexpr char16_t psz_List[] = QO_RDF_NAMESPACE u"List";
    // Members of the three container kinds hang on numbered properties, rdf:_1, rdf:_2 and so on.
    // Those have no upper limit, so they have no constants and must be recognised by their form.
    static constexpr char16_t psz_Bag[] = QO_RDF_NAMESPACE u"Bag";
    static constexpr char16_t psz_Seq[] = QO_RDF_NAMESPACE u"Seq";
    static constexpr char16_t psz_Alt[] = QO_RDF_NAMESPACE u"Alt";
    // A datatype in the RDF namespace, not the XML Schema one: IsXSDNamespaceURI answers false for
    // it and the table of datatype names does not hold it.
    static constexpr char16_t psz_XMLLiteral[] = QO_RDF_NAMESPACE u"XMLLiteral";
    static constexpr char16_t psz_value[] = QO_RDF_NAMESPACE u"value";
    static constexpr char16_t psz_RDF[] = QO_RDF_NAMESPACE u"RDF";
    static constexpr char16_t psz_Description[] = QO_RDF_NAMESPACE u"Description";
    static constexpr char16_t psz_about[] = QO_RDF_NAMESPACE u"about";
    static constexpr char16_t psz_nodeID[] = QO_RDF_NAMESPACE u"nodeID";
    static constexpr char16_t psz_resource[] = QO_RDF_NAMESPACE u"resource";
    static constexpr char16_t psz_datatype[] = QO_RDF_NAMESPACE u"datatype";
    static constexpr char16_t psz_parseType[] = QO_RDF_NAMESPACE u"parseType";
};

// Local names are case-sensitive, with classes starting in upper case and properties in lower
// case. Datatype here is a class, while datatype in the RDF namespace is a syntax attribute.
class QoRDFVocabularyRDFS
{
public:
    QoRDFVocabularyRDFS() = delete;

    static constexpr char16_t psz_Namespace[] = QO_RDFS_NAMESPACE;
    static constexpr char16_t psz_Resource[] = QO_RDFS_NAMESPACE u"Resource";
    static constexpr char16_t psz_Class[] = QO_RDFS_NAMESPACE u"Class";
    static constexpr char16_t psz_Literal[] = QO_RDFS_NAMESPACE u"Literal";
    static constexpr char16_t psz_Datatype[] = QO_RDFS_NAMESPACE u"Datatype";
    static constexpr char16_t psz_Container[] = QO_RDFS_NAMESPACE u"Container";
    // The class that the numbered properties rdf:_n belong to; psz_member is the property they all
    // specialise.
    static constexpr char16_t psz_ContainerMembershipProperty[] =
        QO_RDFS_NAMESPACE u"ContainerMembershipProperty";
    static constexpr char16_t psz_member[] = QO_RDFS_NAMESPACE u"member";
    static constexpr char16_t psz_subClassOf[] = QO_RDFS_NAMESPACE u"subClassOf";
    static constexpr char16_t psz_subPropertyOf[] = QO_RDFS_NAMESPACE u"subPropertyOf";
    static constexpr char16_t psz_domain[] = QO_RDFS_NAMESPACE u"domain";
    static constexpr char16_t psz_range[] = QO_RDFS_NAMESPACE u"range";
    static constexpr char16_t psz_label[] = QO_RDFS_NAMESPACE u"label";
    static constexpr char16_t psz_comment[] = QO_RDFS_NAMESPACE u"comment";
    static constexpr char16_t psz_seeAlso[] = QO_RDFS_NAMESPACE u"seeAlso";
    static constexpr char16_t psz_isDefinedBy[] = QO_RDFS_NAMESPACE u"isDefinedBy";
};

// Some local names also exist in another vocabulary, so a term must be compared by its full URI
// and never by its local name.
class QoRDFVocabularyOWL
{
public:
    QoRDFVocabularyOWL() = delete;

    static constexpr char16_t psz_Namespace[] = QO_OWL_NAMESPACE;
    static constexpr char16_t psz_Thing[] = QO_OWL_NAMESPACE u"Thing";
    static constexpr char16_t psz_Nothing[] = QO_OWL_NAMESPACE u"Nothing";
    // A different resource from the RDF Schema Class, although the local name is the same.
    static constexpr char16_t psz_Class[] = QO_OWL_NAMESPACE u"Class";
    static constexpr char16_t psz_Restriction[] = QO_OWL_NAMESPACE u"Restriction";
    static constexpr char16_t psz_DataRange[] = QO_OWL_NAMESPACE u"DataRange";
    static constexpr char16_t psz_AllDifferent[] = QO_OWL_NAMESPACE u"AllDifferent";
    static constexpr char16_t psz_Ontology[] = QO_OWL_NAMESPACE u"Ontology";
    static constexpr char16_t psz_ObjectProperty[] = QO_OWL_NAMESPACE u"ObjectProperty";
    static constexpr char16_t psz_DatatypeProperty[] = QO_OWL_NAMESPACE u"DatatypeProperty";
    static constexpr char16_t psz_AnnotationProperty[] = QO_OWL_NAMESPACE u"AnnotationProperty";
    static constexpr char16_t psz_OntologyProperty[] = QO_OWL_NAMESPACE u"OntologyProperty";
    // This and the next three state a characteristic of a property. A property can carry several
    // of them as types beside ObjectProperty or DatatypeProperty, so they do not exclude one
    // another.
    static constexpr char16_t psz_FunctionalProperty[] = QO_OWL_NAMESPACE u"FunctionalProperty";
    static constexpr char16_t psz_InverseFunctionalProperty[] = QO_OWL_NAMESPACE u"InverseFunctionalProperty";
    static constexpr char16_t psz_SymmetricProperty[] = QO_OWL_NAMESPACE u"SymmetricProperty";
    static constexpr char16_t psz_TransitiveProperty[] = QO_OWL_NAMESPACE u"TransitiveProperty";
    // Deprecation has separate terms for classes and properties; both are used as types.
    static constexpr char16_t psz_DeprecatedClass[] = QO_OWL_NAMESPACE u"DeprecatedClass";
    static constexpr char16_t psz_DeprecatedProperty[] = QO_OWL_NAMESPACE u"DeprecatedProperty";
    static constexpr char16_t psz_equivalentClass[] = QO_OWL_NAMESPACE u"equivalentClass";
    static constexpr char16_t psz_equivalentProperty[] = QO_OWL_NAMESPACE u"equivalentProperty";
    static constexpr char16_t psz_sameAs[] = QO_OWL_NAMESPACE u"sameAs";
    static constexpr char16_t psz_differentFrom[] = QO_OWL_NAMESPACE u"differentFrom";
    static constexpr char16_t psz_disjointWith[] = QO_OWL_NAMESPACE u"disjointWith";
    static constexpr char16_t psz_distinctMembers[] = QO_OWL_NAMESPACE u"distinctMembers";
    static constexpr char16_t psz_complementOf[] = QO_OWL_NAMESPACE u"complementOf";
    // The value of this, of unionOf and of oneOf is an RDF list, so its members are reached
    // through the first and rest chain.
    static constexpr char16_t psz_intersectionOf[] = QO_OWL_NAMESPACE u"intersectionOf";
    static constexpr char16_t psz_unionOf[] = QO_OWL_NAMESPACE u"unionOf";
    static constexpr char16_t psz_oneOf[] = QO_OWL_NAMESPACE u"oneOf";
    static constexpr char16_t psz_inverseOf[] = QO_OWL_NAMESPACE u"inverseOf";
    // Names the property that a Restriction limits. The limit itself is given by one of the value
    // or cardinality terms that follow.
    static constexpr char16_t psz_onProperty[] = QO_OWL_NAMESPACE u"onProperty";
    static constexpr char16_t psz_allValuesFrom[] = QO_OWL_NAMESPACE u"allValuesFrom";
    static constexpr char16_t psz_someValuesFrom[] = QO_OWL_NAMESPACE u"someValuesFrom";
    static constexpr char16_t psz_hasValue[] = QO_OWL_NAMESPACE u"hasValue";
    // An exact count, equivalent to giving minCardinality and maxCardinality the same number.
    static constexpr char16_t psz_cardinality[] = QO_OWL_NAMESPACE u"cardinality";
    static constexpr char16_t psz_minCardinality[] = QO_OWL_NAMESPACE u"minCardinality";
    static constexpr char16_t psz_maxCardinality[] = QO_OWL_NAMESPACE u"maxCardinality";
    static constexpr char16_t psz_imports[] = QO_OWL_NAMESPACE u"imports";
    static constexpr char16_t psz_versionInfo[] = QO_OWL_NAMESPACE u"versionInfo";
    static constexpr char16_t psz_priorVersion[] = QO_OWL_NAMESPACE u"priorVersion";
    static constexpr char16_t psz_backwardCompatibleWith[] = QO_OWL_NAMESPACE u"backwardCompatibleWith";
    static constexpr char16_t psz_incompatibleWith[] = QO_OWL_NAMESPACE u"incompatibleWith";
};

// The built-in XML Schema datatypes that literals are offered with, by local name, in the order
// of the datatype choices; each URI is the datatype namespace followed by the name.
struct QoRDFXSDDatatypes
{
    // Sizes the array and bounds any loop over it, so it must equal the number of names in the
    // definition.
    static constexpr size_t count = 35;
    static const char16_t* const localNames[count];
    // Characters without the terminating null: the array has 34 elements, so this is 33. Counting
    // the null would make the prefix test fail for every URI that has a local name.
    static constexpr size_t namespaceLength = sizeof(QO_XSD_DATATYPE_NAMESPACE) / sizeof(char16_t) - 1;
};

// The symbols the RDF/XML reader compares with and builds statements from. Made on first use and
// kept until exit, so that no start-up order between files matters.
struct QoRDFSymbols
{
    // Returns a reference to one shared symbol, as the others do. A new accessor needs a
    // declaration here and a matching QO_RDF_SYMBOL line in the source file.
    static const QoSymbol& Namespace();
    static const QoSymbol& Type();
    static const QoSymbol& First();
    static const QoSymbol& Rest();
    static const QoSymbol& Nil();
    static const QoSymbol& Statement();
    static const QoSymbol& Subject();
    static const QoSymbol& Predicate();
    static const QoSymbol& Object();
};

// The text begins with the XML Schema datatype namespace (with its "#").
bool IsXSDNamespaceURI(const char16_t* text);

// Syntax terms of RDF/XML that no property attribute may name; the writer refuses them anywhere.
bool IsForbiddenPropertyAttributeURI(const char16_t* uri);
// Gives the same answer as IsForbiddenPropertyAttributeURI for every input, including false for
// null. The separate name lets callers say that they test a term in general and not just an
// attribute.
bool IsReservedSyntaxTermURI(const char16_t* uri);
