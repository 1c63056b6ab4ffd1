// The overview listings and the class properties on the real ontologies, judged by python3-rdflib:
// SPARQL over the rdf:type statements whose types the listing's bits stand for, every level, blank
// nodes shown and hidden. Each difference is listed with its cause; one that the known causes do not
// explain (a resource the query finds and we do not list, one we list without such a type, one that
// is missing from the model) fails.

#include <gtest/gtest.h>

#include <map>

#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "tests/rdf/editing/RDFEditingPeerSupport.h"

namespace
{
// The vocabulary as the masks know it, shared by the programs below.
const char pythonVocabulary[] = R"PY(
import rdflib, re
from rdflib import URIRef, BNode, Literal
R = 'http://www.w3.org/1999/02/22-rdf-syntax-ns#'
S = 'http://www.w3.org/2000/01/rdf-schema#'
O = 'http://www.w3.org/2002/07/owl#'
X = 'http://www.w3.org/2001/XMLSchema#'
def names(ns, text): return [ns + n for n in text.split()]
vocabulary_properties = set(
    names(R, 'type value first rest subject predicate object') +
    names(S, 'domain range subClassOf subPropertyOf member label comment seeAlso isDefinedBy') +
    names(O, 'allValuesFrom someValuesFrom hasValue cardinality maxCardinality minCardinality complementOf '
             'differentFrom disjointWith distinctMembers equivalentClass equivalentProperty intersectionOf '
             'inverseOf oneOf onProperty sameAs unionOf versionInfo imports priorVersion '
             'backwardCompatibleWith incompatibleWith'))
vocabulary = vocabulary_properties | set(
    names(R, 'Property Statement List nil Seq Bag Alt _n') +
    names(S, 'Resource Datatype Class Container ContainerMembershipProperty Literal') +
    names(O, 'Thing Nothing AllDifferent AnnotationProperty Class DataRange DatatypeProperty DeprecatedClass '
             'DeprecatedProperty FunctionalProperty InverseFunctionalProperty ObjectProperty Ontology '
             'OntologyProperty Restriction SymmetricProperty TransitiveProperty'))
assert len(vocabulary) == 70, len(vocabulary)
membership = re.compile(re.escape(R) + '_[1-9][0-9]*$')
def built_in(term, level):
    t = str(term)
    return t in vocabulary or membership.match(t) is not None or (level != 0 and t.startswith(X))
def hexbytes(s): return s.encode('utf-8').hex().upper()
def load(path):
    return rdflib.Graph().parse(path, format='nt' if path.endswith('.nt') else 'xml')
)PY";

// Per document: the named resources each listing must hold ("N"), the blank nodes it must hold by
// signature ("B", with whether the loader keeps the node's label so that a hidden listing still
// shows it), and the resources whose types explain a difference ("C").
const char listingProgram[] = R"PY(
def typed(g, types, asked):
    # Levels 2 to 4 ask some of the same types again (level 4 all of level 3's): each once a document.
    key = tuple(types)
    if key not in asked:
        values = ' '.join('<%s>' % t for t in types)
        q = 'SELECT DISTINCT ?x WHERE { ?x <%stype> ?t . VALUES ?t { %s } }' % (R, values)
        asked[key] = frozenset(row[0] for row in g.query(q))
    return asked[key]
def every_resource(g):
    q = ('SELECT DISTINCT ?x WHERE { { ?x ?p ?o } UNION { ?s ?x ?o } UNION '
         '{ ?s ?p ?x FILTER(!isLiteral(?x)) } }')
    return {row[0] for row in g.query(q)}
CLASS = {1: [S + 'Class'], 2: [S + 'Class', O + 'Class', O + 'Restriction'], 3: [O + 'Class', O + 'Restriction']}
PROPERTY = {1: [R + 'Property'],
            2: [R + 'Property'] + names(O, 'ObjectProperty DatatypeProperty AnnotationProperty OntologyProperty'),
            3: names(O, 'ObjectProperty DatatypeProperty AnnotationProperty OntologyProperty')}
NOT_INSTANCE = {1: [R + 'Property', S + 'Datatype', S + 'Class'],
                2: [R + 'Property', S + 'Datatype', S + 'Class'] +
                   names(O, 'AllDifferent AnnotationProperty Class DataRange DatatypeProperty ObjectProperty '
                            'Ontology OntologyProperty Restriction')}
for number, path in enumerate(lines):
    g = load(path)
    nt = path.endswith('.nt')
    if not nt and 'rdf:nodeID' in open(path, encoding='utf-8', errors='replace').read():
        print('X', number, 'rdf:nodeID: the blank-node kinds are not judged here')
    type_ = URIRef(R + 'type')
    def signature(b):
        types = sorted(str(t) for t in g.objects(b, type_))
        return ' '.join(types) + '|%d|%d' % (len(list(g.predicate_objects(b))), len(list(g.subject_predicates(b))))
    # The N-Triples loader keeps the label of a blank node unless it is the object of exactly one triple.
    def labelled(b):
        return nt and len(list(g.subject_predicates(b))) != 1
    everything = every_resource(g)
    for term in everything:
        if isinstance(term, URIRef):
            types = [str(t) for t in g.objects(term, type_)]
            if any(t in vocabulary_properties for t in types):
                print('C', number, hexbytes(str(term)), 'typed-as-vocabulary-property')
            if any(t.startswith(X) for t in types):
                print('C', number, hexbytes(str(term)), 'typed-as-xml-schema-datatype')
    asked = {}
    for level in range(5):
        ruled = min(level, 3)
        listed = {}
        listed['classes'] = typed(g, CLASS[ruled], asked) if level else set()
        listed['properties'] = typed(g, PROPERTY[ruled], asked) if level else set()
        listed['ontologies'] = typed(g, [O + 'Ontology'], asked) if level >= 2 else set()
        excluded = typed(g, NOT_INSTANCE[min(level, 2)], asked) if level else set()
        listed['instances'] = everything - excluded
        for kind, found in listed.items():
            for term in found:
                if kind in ('instances', 'ontologies'):
                    if built_in(term, level):
                        continue
                elif str(term) in vocabulary:
                    continue
                if isinstance(term, BNode):
                    print('B', number, level, kind, int(labelled(term)), hexbytes(signature(term)))
                else:
                    print('N', number, level, kind, hexbytes(str(term)))
)PY";

// Per document and named class: the properties and bounds the restrictions it is a subclass of (or
// has in its owl:intersectionOf list) give, and those whose rdfs:domain it is ("E", with whether
// the property is a blank node that only the listing with blank nodes holds).
const char classPropertyProgram[] = R"PY(
MAX = 2**64 - 1
property_types = ' '.join('<%s>' % t for t in names(O, 'DatatypeProperty FunctionalProperty '
                          'InverseFunctionalProperty ObjectProperty SymmetricProperty TransitiveProperty'))
prefixes = 'PREFIX rdf: <%s> PREFIX rdfs: <%s> PREFIX owl: <%s> PREFIX xsd: <%s> ' % (R, S, O, X)
def number(literal):
    text = ' '.join(str(literal).split())
    if not re.fullmatch(r'[+-]?[0-9]+', text) or int(text) < 0:
        return None
    return min(int(text), MAX)
for document, path in enumerate(lines):
    g = load(path)
    restrictions = {}
    for c, r in g.query(prefixes + 'SELECT ?c ?r WHERE { { ?c rdfs:subClassOf ?r } UNION '
                        '{ ?c owl:intersectionOf/rdf:rest*/rdf:first ?r } ?r rdf:type owl:Restriction }'):
        restrictions.setdefault(c, set()).add(r)
    on = {r: p for r, p in g.query(prefixes + 'SELECT ?r ?p WHERE { ?r owl:onProperty ?p . '
                                   '?p rdf:type ?t VALUES ?t { %s } }' % property_types)}
    bounds = {}
    for r, k, n in g.query(prefixes + 'SELECT ?r ?k ?n WHERE { ?r ?k ?n VALUES ?k { owl:minCardinality '
                           'owl:maxCardinality owl:cardinality } FILTER(datatype(?n) = xsd:nonNegativeInteger) }'):
        bounds.setdefault(r, []).append((str(k)[len(O):], number(n)))
    domains = {}
    for p, c in g.query(prefixes + 'SELECT ?p ?c WHERE { ?p rdfs:domain ?c }'):
        domains.setdefault(c, []).append(p)
    classes = {c for c in set(restrictions) | set(domains) | set(g.subjects(URIRef(R + 'type'), URIRef(O + 'Class')))
               if isinstance(c, URIRef)}
    for c in classes:
        entries, excluded = {}, set()
        for r in restrictions.get(c, ()):
            if r not in on:
                continue
            p, least, most = on[r], 0, None
            for kind, n in bounds.get(r, ()):
                if n is None:
                    continue
                if kind in ('minCardinality', 'cardinality'):
                    least = n
                if kind in ('maxCardinality', 'cardinality'):
                    most = n
            if most == 0:
                excluded.add(p)
                entries.pop(p, None)
            elif p not in excluded:
                if p in entries:
                    entries[p][0] = max(entries[p][0], least)
                    if most is not None:
                        entries[p][1] = min(entries[p][1], most)
                else:
                    entries[p] = [least, MAX if most is None else most]
        blank_domain = set()
        for p in domains.get(c, ()):
            if p not in entries:
                entries[p] = [0, 0]
                if isinstance(p, BNode):
                    blank_domain.add(p)
        print('K', document, hexbytes(str(c)))
        for p, (least, most) in entries.items():
            key = '_' if isinstance(p, BNode) else hexbytes(str(p))
            print('E', document, hexbytes(str(c)), key, least, most, int(p in blank_domain))
)PY";

// Gives a URI the same spelling as hexbytes() in the Python programs, the UTF-8 bytes as
// upper-case hexadecimal, so that names from both sides compare as plain strings. "ab" becomes
// 6162.
std::string Hex(const std::string& text)
{
    return RDFPeer::Hex(text);
}

// Stands on the C++ side for isinstance(term, BNode) in the programs. Both kinds count as blank: a
// node taken for a named one would be compared by URI and could never match a "B" line.
bool IsBlankKind(const QoRDFResource& resource)
{
    return resource.GetKind() == QoRDFResource::KIND_ANONYMOUS ||
           resource.GetKind() == QoRDFResource::KIND_NODE_ID;
}

// A blank node as the peer describes it: its types, its statements and the statements naming it.
class BlankSignatures
{
public:
    // Counts, in one pass over the repository, how many statements name each resource as their
    // object. Of() only looks these counts up, so the object has to be built after the document is
    // loaded and describes that load alone.
    explicit BlankSignatures(QoRDFRepository* repository)
    {
        for (const QoRDFStatement& statement : repository->GetPredicateIndex())
        {
            // rdflib parses one file into one graph, so statements from other documents and those
            // without an object would push the counts above the peer's.
            if (statement.IsFromOtherDocument() || statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE)
                continue;
            // An object that is not a resource comes back null and has no references to count.
            const QoRDFResource object = statement.GetObjectIfResource();
            if (!object.IsNull())
                ++incoming[object.GetImpl()];
        }
    }
    std::string Of(const QoRDFResource& node) const
    {
        std::vector<std::string> types;
        size_t outgoing = 0;
        for (const QoRDFStatement& statement : node.GetStatements())
        {
            // The same filter as in the constructor, so that the outgoing and incoming counts
            // cover the same set of statements.
            if (statement.IsFromOtherDocument() || statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE)
                continue;
            // The rdf:type statements count here too, because predicate_objects() in the peer
            // includes them.
            ++outgoing;
            const QoRDFResource object = statement.GetObjectIfResource();
            if (!object.IsNull() && RDFUtf8(statement.GetPredicate().GetURI()) ==
                                        "http://www.w3.org/1999/02/22-rdf-syntax-ns#type")
                types.push_back(RDFUtf8(object.GetURI()));
        }
        // The statement order of the model says nothing about the peer's order, so both sides
        // sort. Sorting UTF-8 by bytes gives the code point order that Python's sorted() uses.
        std::sort(types.begin(), types.end());
        std::string text;
        for (const std::string& type : types)
            text += (text.empty() ? "" : " ") + type;
        // A node that no statement names has no entry in the map, which stands for zero
        // references.
        const auto in = incoming.find(node.GetImpl());
        return text + "|" + std::to_string(outgoing) + "|" +
               std::to_string(in == incoming.end() ? 0 : in->second);
    }

private:
    // Keyed by the address of the implementation object, which identifies a resource only within
    // the repository that was passed to the constructor.
    std::unordered_map<const void*, size_t> incoming;
};

// What one listing must hold for one document, level and kind. It stays empty when the program
// prints no line for that combination, and then the listing must be empty as well.
struct Expectation
{
    // URIs in the hexadecimal form in which the "N" lines carry them; they are decoded only for
    // messages and lookups.
    std::set<std::string> named;
    // Signature and whether the node keeps its label, one entry per blank node.
    std::multiset<std::pair<std::string, bool>> blank;
};

// Adds nothing to the base fixture and only gives the two tests below their suite name.
class RDFListingsPeerTest : public RDFEditingTestBase
{
};

// Runs the peer once for all documents, sorts its lines into expectations and causes, then loads
// each document at each level and compares the four listings twice, with blank nodes shown and
// hidden. Blank nodes must match exactly; named resources may differ where a "C" line gives a
// cause.
TEST_F(RDFListingsPeerTest, ListingsEqualSPARQLOverTheTypeStatementsAtEveryLevel)
{
    // All expectations come from the Python program, so without an interpreter there is nothing to
    // compare with.
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    // The program numbers the documents by their position in this list and the loops below use the
    // same index, so the list must keep its order between the two.
    const std::vector<std::string> files = RDFPeer::OntologyFiles();
    // The vocabulary has to come first: the listing program uses its imports, namespaces, names(),
    // built_in() and load().
    const std::vector<std::string> output =
        PythonPeer::Run(std::string(pythonVocabulary) + listingProgram, files);

    // document -> level -> kind -> expectation; document -> resource (hex) -> causes.
    std::map<size_t, std::map<int, std::map<std::string, Expectation>>> expected;
    // Filled from the "C" lines. A resource may have several causes; it has none unless one of its
    // types is a vocabulary property or an XML Schema datatype.
    std::map<size_t, std::map<std::string, std::set<std::string>>> causes;
    // Fields are separated by blanks: "X document text", "C document uri cause", "N document level
    // kind uri" and "B document level kind labelled signature". URIs and signatures travel as
    // hexadecimal, so that a blank inside one cannot split the field.
    for (const std::string& line : output)
    {
        std::istringstream in(line);
        std::string tag;
        size_t document = 0;
        in >> tag >> document;
        // A document with rdf:nodeID fails the test but does not end it, because labelled() in the
        // program knows the label rule of N-Triples only.
        if (tag == "X")
            ADD_FAILURE() << files[document] << ": " << line;
        else if (tag == "C")
        {
            std::string uri, cause;
            in >> uri >> cause;
            causes[document][uri].insert(cause);
        }
        else
        {
            int level = 0;
            std::string kind, text;
            in >> level >> kind;
            // The subscripts create the expectation at its first line; later lines for the same
            // document, level and kind add to it.
            Expectation& e = expected[document][level][kind];
            if (tag == "N")
            {
                in >> text;
                e.named.insert(text);
            }
            else
            {
                // 1 if the loader keeps the node's label, otherwise 0. A node that is the object
                // of exactly one triple has 0, one named by two triples or by none has 1, and in a
                // document that is not N-Triples each node has 0.
                int labelled = 0;
                in >> labelled >> text;
                // Several blank nodes can share a signature, hence a multiset: two identical
                // restrictions must be listed twice.
                e.blank.insert({PythonPeer::BytesFromHex(text), labelled != 0});
            }
        }
    }

    // The causes found, with a count and an example each, for the closing note.
    std::map<std::string, std::pair<size_t, std::string>> explained;
    size_t compared = 0;
    for (size_t document = 0; document < files.size(); ++document)
    {
        const std::string& path = files[document];
        // The same five levels as range(5) in the program; a level added here alone would meet
        // empty expectations.
        for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
        {
            // The document is loaded anew for each level, since the level is a parameter of the
            // load and not only of the listing.
            LoadFile(path, level);
            // Has to follow LoadFile, because the counts are keyed by addresses in the repository
            // just loaded.
            const BlankSignatures signatures(Repository());
            using Lister = int64_t (*)(const QoRDFDocumentContext&, QoRDFGUINodeList*, bool);
            // The names are the keys under which the program prints its kinds. A name spelled
            // differently would find an empty expectation, and each resource listed would then
            // show up as a difference.
            const std::pair<const char*, Lister> listings[] = {{"classes", &ListClasses},
                                                               {"properties", &ListProperties},
                                                               {"instances", &ListInstances},
                                                               {"ontologies", &ListOntologies}};
            for (const auto& [kind, list] : listings)
            {
                // For a combination without lines this creates an empty expectation. At level 0
                // that is the case for classes, properties and ontologies, for which the program
                // prints nothing there.
                const Expectation& e = expected[document][level][kind];
                for (const bool showBlank : {true, false})
                {
                    SCOPED_TRACE(path + " level " + std::to_string(level) + " " + kind +
                                 (showBlank ? " blank nodes shown" : " blank nodes hidden"));
                    QoRDFGUINodeList nodes;
                    const int64_t count = list(*context, &nodes, showBlank);
                    // The returned count must agree with the list itself, which starts out empty
                    // for each call.
                    EXPECT_EQ(count, static_cast<int64_t>(nodes.size()));
                    std::set<std::string> named;
                    std::multiset<std::string> blank;
                    for (const QoRDFGUINode& node : nodes)
                    {
                        const QoRDFResource resource = QoRDFResource::Of(node.GetResource());
                        // Labels of blank nodes do not correspond between the two parsers, so
                        // these nodes are compared by signature. A named resource is compared by
                        // URI and may appear only once in a listing.
                        if (IsBlankKind(resource))
                            blank.insert(signatures.Of(resource));
                        else
                            EXPECT_TRUE(named.insert(Hex(RDFUtf8(resource.GetURI()))).second)
                                << "listed twice: " << RDFUtf8(resource.GetURI());
                    }
                    // With blank nodes hidden, those that keep their label are still expected. Of
                    // one node with label flag 1 and one with 0, the first pass expects both and
                    // the second only the first.
                    std::multiset<std::string> blankExpected;
                    for (const auto& [signature, labelled] : e.blank)
                        if (showBlank || labelled)
                            blankExpected.insert(signature);
                    // No cause excuses a difference here; the signatures must match in number as
                    // well.
                    EXPECT_EQ(blank, blankExpected) << "blank nodes by types|statements|references";

                    // Collects the differences in both directions, each with the wording for its
                    // failure message, and judges them afterwards in one place.
                    std::vector<std::pair<std::string, std::string>> differences;
                    for (const std::string& uri : e.named)
                        if (!named.count(uri))
                            differences.push_back({uri, "unlisted"});
                    for (const std::string& uri : named)
                        if (!e.named.count(uri))
                            differences.push_back({uri, "listed without a type the listing names"});
                    for (const auto& [uri, plain] : differences)
                    {
                        const std::string text = PythonPeer::BytesFromHex(uri);
                        // The subscript yields an empty set for a resource without a "C" line,
                        // which the check below takes as unexplained.
                        const std::set<std::string>& known = causes[document][uri];
                        // Tested before the causes, so that a known cause cannot excuse a resource
                        // that the model does not hold at all.
                        if (Resource(text).IsNull())
                            ADD_FAILURE() << "vanished from the model: " << text;
                        else if (known.empty())
                            ADD_FAILURE() << plain << ": " << text;
                        else
                        {
                            // A resource with two causes is counted under the alphabetically
                            // first, here typed-as-vocabulary-property. The count is of
                            // differences, not of resources: one resource can add up to ten per
                            // kind, from five levels with blank nodes shown and hidden.
                            auto& [count, example] = explained[*known.begin() + " (" + kind + ")"];
                            if (count++ == 0)
                                example = text + " in " + path + " at level " + std::to_string(level);
                        }
                    }
                    // Each document adds 40: five levels, four kinds, two settings for blank
                    // nodes.
                    ++compared;
                }
            }
        }
    }
    // The totals and explained differences are printed for the reader and do not affect the
    // result.
    std::printf("listings compared: %zu\n", compared);
    for (const auto& [cause, seen] : explained)
        std::printf("difference by cause %s: %zu, e.g. %s\n", cause.c_str(), seen.first, seen.second.c_str());
}
} // namespace

namespace
{
// The documents of the OWL test cases about cardinalities, restrictions and intersections.
std::vector<std::string> RestrictionFiles()
{
    std::vector<std::string> files;
    // A folder missing below this path makes directory_iterator throw, so an incomplete set of
    // test data does not pass unnoticed.
    const std::filesystem::path owl1 = std::filesystem::path(QO_TESTDATA_DIR) / "owl-tests" / "owl1";
    for (const char* folder : {"cardinality", "maxCardinality", "Restriction", "intersectionOf"})
        for (const auto& entry : std::filesystem::directory_iterator(owl1 / folder))
            if (entry.path().extension() == ".rdf" &&
                !entry.path().filename().string().starts_with("Manifest"))
                files.push_back(entry.path());
    // directory_iterator gives no particular order; sorting keeps the document numbers the same
    // from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// The program merges the restrictions of a class by property: the largest minimum and the smallest
// maximum win, so "at least 1" and "at most 3" give "1 3". A maximum of 0 removes the property,
// and one known only through rdfs:domain gets "0 0".
TEST_F(RDFListingsPeerTest, ClassPropertiesEqualASPARQLReadingOfTheRestrictions)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    const std::vector<std::string> files = RestrictionFiles();
    // Keeps the test from passing on a folder set that has lost most of its documents.
    ASSERT_GE(files.size(), 20u);
    const std::vector<std::string> output =
        PythonPeer::Run(std::string(pythonVocabulary) + classPropertyProgram, files);
    // document -> class -> lines "property min max" for blank nodes included and left out.
    using Lines = std::multiset<std::string>;
    // In each pair, first holds the lines with blank nodes included and second those without, the
    // order in which the structured binding and the comparison below take them.
    std::map<size_t, std::map<std::string, std::pair<Lines, Lines>>> expected;
    size_t entries = 0;
    for (const std::string& line : output)
    {
        // "K document class" announces a class; "E document class property least most blankDomain"
        // gives one of its properties. The bounds stay text, so the program's 2**64 - 1 for "no
        // maximum" needs no conversion.
        std::istringstream in(line);
        std::string tag, cls, property, least, most;
        size_t document = 0;
        int blankDomain = 0;
        in >> tag >> document >> cls;
        // The "K" line alone creates the entry, so a class without any property is compared too,
        // and must then give an empty map.
        auto& [withBlank, withoutBlank] = expected[document][PythonPeer::BytesFromHex(cls)];
        if (tag != "E")
            continue;
        in >> property >> least >> most >> blankDomain;
        // Blank properties all read "_", which cannot be mistaken for a URI in hexadecimal. A
        // property with only a minimum of 2 gives its URI followed by "2 18446744073709551615".
        const std::string text =
            (property == "_" ? "_" : PythonPeer::BytesFromHex(property)) + " " + least + " " + most;
        withBlank.insert(text);
        // The flag is set only for a blank property that rdfs:domain alone contributes. One that a
        // restriction names has 0 and stays expected in both passes.
        if (!blankDomain)
            withoutBlank.insert(text);
        ++entries;
    }
    size_t classes = 0;
    for (size_t document = 0; document < files.size(); ++document)
    {
        // Level 2 is the lowest at which the listing program above counts owl:Class and
        // owl:Restriction among the class types.
        LoadFile(files[document], 2);
        for (const auto& [cls, lines] : expected[document])
        {
            SCOPED_TRACE(files[document] + " " + cls);
            const QoRDFResource resource = Resource(cls);
            // The collection below needs a real resource, so a class the model lacks ends the test
            // here.
            ASSERT_FALSE(resource.IsNull());
            for (const bool includeBlank : {true, false})
            {
                // A new map for each pass, so that entries collected with blank nodes cannot carry
                // over into the pass without them.
                ClassPropertyMap map;
                EXPECT_TRUE(CollectClassProperties(resource, map, includeBlank) == map.end());
                Lines actual;
                for (const auto& [property, entry] : map)
                {
                    // An entry repeats its own key, and the two must name the same resource.
                    EXPECT_TRUE(entry.property.IsSame(property));
                    // Builds the same "property min max" text as the expectation, with "_" for a
                    // blank property.
                    const std::string key = IsBlankKind(property) ? "_" : RDFUtf8(property.GetURI());
                    actual.insert(key + " " + std::to_string(entry.minimum) + " " +
                                  std::to_string(entry.maximum));
                }
                EXPECT_EQ(actual, includeBlank ? lines.first : lines.second)
                    << (includeBlank ? "blank nodes included" : "blank nodes left out");
            }
            ++classes;
        }
    }
    // If the program printed no "E" line, the comparisons would be of empty sets only and would
    // prove nothing about the bounds.
    EXPECT_GT(entries, 0u);
    std::printf("classes compared: %zu in %zu documents, expected entries: %zu\n", classes, files.size(),
                entries);
}
} // namespace
