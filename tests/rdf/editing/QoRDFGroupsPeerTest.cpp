// The groups of every named class of the OWL test documents on restrictions, lists and all-different
// sets, and of the wine and food ontologies, against python3-rdflib's SPARQL reading of the same file:
// superclasses, restrictions by property with their constraints, equivalent classes, the members of
// owl:unionOf, owl:intersectionOf and owl:oneOf, labels and comments. Every difference must have a
// known cause: a restriction that is not simple (shown as a resource of its own) or a list that is
// not well-formed (shown as its head).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "rdf/editing/QoRDFGUINodes.h"
#include "tests/rdf/editing/RDFEditingPeerSupport.h"
#include "tests/rdf/editing/RDFNodeTreeSupport.h"

namespace
{

// Gives the document paths in a fixed order. The same strings go to the Python program and later
// serve as the keys for its answers.
std::vector<std::string> GroupDocuments()
{
    const std::filesystem::path owl1 = std::filesystem::path(QO_TESTDATA_DIR) / "owl-tests" / "owl1";
    std::vector<std::string> files;
    for (const char* folder : {"Restriction", "cardinality", "someValuesFrom", "allValuesFrom", "unionOf",
                               "intersectionOf", "oneOf", "AllDifferent", "distinctMembers"})
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(owl1 / folder))
        {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".rdf" && name.rfind("Manifest", 0) != 0)
                found.push_back(entry.path().string());
        }
        // directory_iterator gives entries in no specified order; sorting makes the order of
        // documents and failure messages repeatable.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    files.push_back((owl1 / "miscellaneous" / "consistent001.rdf").string());
    files.push_back((owl1 / "miscellaneous" / "consistent002.rdf").string());
    return files;
}

// rdflib's reading: per file, the named classes ("class C") and the lines of each class.
const char* const ReadingProgram = R"PY(
import rdflib
from rdflib import URIRef, BNode, Literal
def term(t):
    if isinstance(t, BNode): return '_:'
    if isinstance(t, Literal): return 'lit:' + str(t)
    return str(t)
P = '''PREFIX rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#>
PREFIX rdfs: <http://www.w3.org/2000/01/rdf-schema#>
PREFIX owl: <http://www.w3.org/2002/07/owl#>
'''
CONSTRAINTS = '(owl:allValuesFrom, owl:someValuesFrom, owl:hasValue, owl:cardinality, owl:minCardinality, owl:maxCardinality)'
for line in lines:
    path = bytes.fromhex(line).decode('utf-8')
    g = rdflib.Graph()
    g.parse(path, format='xml')
    out = []
    classes = [r[0] for r in g.query(P + 'SELECT DISTINCT ?c WHERE { { ?c a owl:Class } UNION { ?c a rdfs:Class } FILTER(isIRI(?c)) }')]
    for c in classes:
        out.append('class ' + str(c))
        for rel, pred in (('sup', 'rdfs:subClassOf'), ('equiv', 'owl:equivalentClass')):
            q = P + 'SELECT ?s ?p ?k ?o WHERE { ?c ' + pred + ''' ?s .
                OPTIONAL { ?s owl:onProperty ?p . OPTIONAL { ?s ?k ?o FILTER(?k IN ''' + CONSTRAINTS + ''') } } }'''
            for s, p, k, o in g.query(q, initBindings={'c': c}):
                if p is None:
                    out.append(str(c) + ' ' + rel + ' ' + term(s))
                else:
                    out.append(str(c) + ' ' + rel + '-restr ' + term(p) + ' ' + (term(k) if k is not None else '-') + ' ' + (term(o) if o is not None else '-'))
        for rel, pred in (('union', 'owl:unionOf'), ('inter', 'owl:intersectionOf'), ('oneof', 'owl:oneOf')):
            q = P + 'SELECT ?m WHERE { ?c ' + pred + ' ?l . ?l rdf:rest*/rdf:first ?m }'
            for (m,) in g.query(q, initBindings={'c': c}):
                out.append(str(c) + ' ' + rel + ' ' + term(m))
        for rel, pred in (('label', 'rdfs:label'), ('comment', 'rdfs:comment')):
            q = P + 'SELECT ?t WHERE { ?c ' + pred + ' ?t FILTER(isLiteral(?t)) }'
            for (t,) in g.query(q, initBindings={'c': c}):
                out.append(str(c) + ' ' + rel + ' ' + term(t))
    for o in out:
        print(line + '\t' + o.encode('utf-8').hex())
)PY";

// Writes a symbol in the form of term() in the Python program, since the two sides are compared as
// text: the full URI, _: for a blank node, lit: and the text for a literal. Blank node labels
// differ between parsers, so they are dropped, and language and datatype are left out on both
// sides.
std::string Term(const QoSymbol& symbol)
{
    if (const QoRDFResource resource = QoRDFResource::Of(symbol); !resource.IsNull())
        return resource.GetKind() == QoRDFResource::KIND_URI ? RDFUtf8(resource.GetURI()) : "_:";
    const QoRDFLiteral literal = QoRDFLiteral::Of(symbol);
    return "lit:" + (literal.IsNull() ? std::string() : RDFUtf8(literal.GetText()));
}

// The object a member or value node shows.
std::string NodeTerm(const QoRDFGUINode& node)
{
    // A node stands either for a statement, whose object is what the row shows, or for the object
    // itself. A node for the statement C rdfs:label "Wine" and one for the bare literal both give
    // lit:Wine.
    const QoSymbol symbol = node->GetResource();
    if (symbol.IsClass(QoRDFStatement::GetClassRecord()))
        return Term(QoRDFStatement(symbol).GetObject());
    return Term(symbol);
}

// Collects our reading of one document over its classes. The lines are a multiset because repeats
// count: a class with two anonymous superclasses gives the line sup _: twice, and rdflib must give
// it twice as well.
struct Reading
{
    std::multiset<std::string> lines;
    // Causes found on our side, by the line they explain.
    std::set<std::string> nonSimple, malformed;
};

// Adds one line per constraint of a restriction, as the SPARQL query returns one row per match of
// its inner OPTIONAL. The prefix must end in a space. owl:minCardinality 1 on p under class C
// gives C sup-restr p, then the full URI of owl:minCardinality, then lit:1.
void ReadConstraints(const std::string& prefix, const QoRDFGUINode& property, std::multiset<std::string>& out)
{
    const std::string p = Term(property->GetResource());
    const QoRDFGUINodeList& constraints = property->GetChildGroupB();
    // A restriction with a property but no constraint leaves ?k and ?o unbound in the query, which
    // the program prints as two dashes.
    if (constraints.empty())
        out.insert(prefix + p + " - -");
    for (const QoRDFGUINode& constraint : constraints)
    {
        const QoRDFStatement statement(constraint->GetResource());
        out.insert(prefix + p + " " + Term(statement.GetPredicate()) + " " + Term(statement.GetObject()));
    }
}

// Our reading of one class node.
void ReadClass(const QoRDFGUINode& node, Reading& reading)
{
    const std::string c = Term(node->GetResource());
    auto list = [&](const std::string& rel, const QoRDFGUINode& statementNode)
    {
        const QoRDFStatement statement(statementNode->GetResource());
        const QoRDFGUINodeList members = statementNode->GetChildGroupC();
        // A list that cannot be walked shows as a single node of kind 26 that is the statement's
        // own object, its head. A proper list with one member shows that member instead, and an
        // empty list has no rows, so both count as well-formed and add one line and none.
        const bool wellFormed = !(members.size() == 1 && members[0]->GetKind() == 26 &&
                                  members[0]->GetResource() == statement.GetObject());
        if (!wellFormed)
        {
            reading.malformed.insert(c + " " + rel);
            return;
        }
        for (const QoRDFGUINode& member : members)
            reading.lines.insert(c + " " + rel + " " + NodeTerm(member));
    };
    // Kind 38 is rdfs:subClassOf, 40 owl:unionOf and 41 owl:intersectionOf; rows of other kinds
    // are passed over.
    for (const QoRDFGUINode& child : node->GetChildGroupA())
    {
        if (child->GetKind() == 38)
        {
            for (const QoRDFGUINode& object : child->GetChildGroupC())
            {
                // A simple restriction shows under rdfs:subClassOf as its property, with the
                // constraints in that node's group B.
                if (object->GetType() == QO_NODE_RESTRICTION_PROPERTY)
                    ReadConstraints(c + " sup-restr ", object, reading.lines);
                else
                {
                    reading.lines.insert(c + " sup " + NodeTerm(object));
                    // An anonymous object may be a restriction that rdflib takes apart into
                    // sup-restr lines, so the class is noted. For an anonymous class without
                    // owl:onProperty both sides write sup _: and no difference arises that would
                    // need the note.
                    if (QoRDFResource r = QoRDFResource::Of(object->GetResource());
                        !r.IsNull() && r.GetKind() != QoRDFResource::KIND_URI)
                        reading.nonSimple.insert(c + " sup");
                }
            }
        }
        else if (child->GetKind() == 40)
            list("union", child);
        else if (child->GetKind() == 41)
            list("inter", child);
    }
    // Kind 49 is owl:equivalentClass and 28 owl:oneOf. The list reader wraps the node's resource
    // as a statement, so placeholders and rows that hold something else are kept from it.
    for (const QoRDFGUINode& child : node->GetChildGroupC())
    {
        if (child->GetKind() == 49 && child->IsLink())
        {
            for (const QoRDFGUINode& object : child->GetChildGroupC())
            {
                // Unlike under rdfs:subClassOf, a simple restriction shows here as a node of its
                // own whose first child in group C is the property. at(0) throws if that child is
                // absent, which fails the test instead of reading past the end.
                if (object->GetType() == QO_NODE_ANONYMOUS_RESTRICTION)
                    ReadConstraints(c + " equiv-restr ", object->GetChildGroupC().at(0), reading.lines);
                else
                {
                    reading.lines.insert(c + " equiv " + NodeTerm(object));
                    if (QoRDFResource r = QoRDFResource::Of(object->GetResource());
                        !r.IsNull() && r.GetKind() != QoRDFResource::KIND_URI)
                        reading.nonSimple.insert(c + " equiv");
                }
            }
        }
        else if (child->GetKind() == 28 && !child->IsPlaceholder() &&
                 child->GetResource().IsClass(QoRDFStatement::GetClassRecord()))
            list("oneof", child);
    }
    for (const QoRDFGUINode& label : node->GetLabels(false))
        reading.lines.insert(c + " label " + NodeTerm(label));
    for (const QoRDFGUINode& comment : node->GetComments(false))
        reading.lines.insert(c + " comment " + NodeTerm(comment));
}

} // namespace

class RDFGroupsPeerTest : public RDFEditingTestBase
{
};

// The peer reads the documents in one run; ours are then loaded one at a time, the two readings
// are subtracted in both directions, and what is left over must have a noted cause.
TEST_F(RDFGroupsPeerTest, ClassGroupsEqualRdflibsReading)
{
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 with rdflib is needed";
    }
    const std::vector<std::string> files = GroupDocuments();
    std::vector<std::string> input;
    // Paths go over as hex, one per line, and come back unchanged in front of the tab. The content
    // is hex too, since a label or comment may hold tabs and line breaks that would split a line.
    for (const std::string& file : files)
        input.push_back(RDFPeer::Hex(file));
    std::map<std::string, std::vector<std::string>> peer;
    for (const std::string& line : PythonPeer::Run(ReadingProgram, input))
    {
        const size_t tab = line.find('\t');
        peer[PythonPeer::BytesFromHex(line.substr(0, tab))].push_back(
            PythonPeer::BytesFromHex(line.substr(tab + 1)));
    }
    size_t classes = 0, compared = 0;
    std::map<std::string, size_t> causes;
    for (const std::string& file : files)
    {
        LoadFile(file, 3);
        Reading ours;
        std::multiset<std::string> theirs;
        for (const std::string& line : peer[file])
        {
            if (line.rfind("class ", 0) == 0)
            {
                const std::string uri = line.substr(6);
                QoRDFGUINode node = QoRDFGUINode::Create(Resource(uri), 0, 0);
                ASSERT_FALSE(node.IsNull()) << file << ": " << uri;
                EXPECT_EQ(node->GetType(), QO_NODE_CLASS) << file << ": " << uri;
                ReadClass(node, ours);
                ++classes;
            }
            else
                theirs.insert(line);
        }
        // Differences with their cause: the relation of a class whose restriction or list we show
        // as a resource of its own.
        std::vector<std::string> unexplained;
        // A restriction that is not simple: rdflib reads its constraints, we show the blank node.
        // A list that is not well-formed: rdflib reads its members, we show its head.
        auto explained = [&](const std::string& line)
        {
            // With the key C sup this covers rdflib's C sup-restr lines and our C sup _: line. One
            // such restriction with one constraint therefore counts twice under its cause, once
            // from either side.
            for (const std::string& key : ours.nonSimple)
            {
                if (line.rfind(key + "-restr ", 0) == 0 || line == key + " _:")
                {
                    ++causes["restriction not simple"];
                    return true;
                }
            }
            for (const std::string& key : ours.malformed)
            {
                if (line.rfind(key + " ", 0) == 0)
                {
                    ++causes["list not well-formed"];
                    return true;
                }
            }
            return false;
        };
        std::vector<std::string> onlyOurs, onlyTheirs;
        // set_difference needs both ranges sorted alike, which two multisets of strings are. It
        // subtracts counts: three copies here and one there leave two.
        std::set_difference(ours.lines.begin(), ours.lines.end(), theirs.begin(), theirs.end(),
                            std::back_inserter(onlyOurs));
        std::set_difference(theirs.begin(), theirs.end(), ours.lines.begin(), ours.lines.end(),
                            std::back_inserter(onlyTheirs));
        for (const std::string& line : onlyOurs)
            if (!explained(line))
                unexplained.push_back("ours only: " + line);
        for (const std::string& line : onlyTheirs)
            if (!explained(line))
                unexplained.push_back("rdflib only: " + line);
        compared += theirs.size();
        EXPECT_TRUE(unexplained.empty()) << file << "\n" << ::testing::PrintToString(unexplained);
    }
    // If the peer returned nothing, both readings would be empty and agree for each file; the
    // floor on the class count turns that into a failure.
    EXPECT_GT(classes, 100u);
    std::string summary;
    for (const auto& [cause, count] : causes)
        summary += " " + cause + ": " + std::to_string(count) + ";";
    std::printf("%zu documents, %zu classes, %zu lines of rdflib's reading; differences by cause:%s\n",
                files.size(), classes, compared, summary.c_str());
}
