// Random edit sequences on recorded RDF/XML documents: after every write the text reads back as the
// model's graph, and after undoing everything the write reads back as the graph that was loaded.
//
// The documents are the W3C RDF/XML evaluation inputs, the shared ontologies and generated ones.
// A sequence is 1 to 10 edits through the model's setters, each in an undo step of its own, with
// writes, undo runs and redo runs between them. Every sequence has a seed of its own: a failure
// names it, and QO_RDFXML_PROPERTY_SEED with QO_RDFXML_PROPERTY_SEQUENCES=1 runs it again.
//
// QO_RDFXML_PROPERTY_SEQUENCES: the number of sequences (300 by default).
// QO_RDFXML_PROPERTY_SEED: the seed of the first sequence; the others count up from it.
// QO_RDFXML_PROPERTY_ALL=0: without the edits of anonymous blank nodes, list cells, renumbered rdf:li
// items and property-attribute blank nodes (all are made by default), to tell a failure of those
// from one of the rest.
// QO_RDFXML_PROPERTY_DUMP=PREFIX: a failed comparison leaves the model's graph and the graph read back
// as PREFIX.model.nt and PREFIX.back.nt, for a second opinion (rdflib's isomorphism).
// QO_RDFXML_PROPERTY_WRITES=1: the log of a failed sequence holds every text written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <unordered_map>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"
#include "tests/support/TestPaths.h"

namespace rdfxmlproperty_detail
{

using Lines = std::vector<std::string>;

// One statement as text: term[0] is the subject, term[1] the predicate and term[2] the object,
// each spelled as in the line it was cut from. Comparing text is enough for URIs and literals;
// blank node labels need the mapping that Isomorphism looks for.
struct Triple
{
    std::string term[3];
    bool operator==(const Triple& other) const
    {
        return term[0] == other.term[0] && term[1] == other.term[1] && term[2] == other.term[2];
    }
    // Compares subject first, then predicate, then object, over the same three terms as
    // operator==. The sets of triples rely on this order both to drop duplicates and to look up an
    // image in Consistent.
    bool operator<(const Triple& other) const
    {
        return std::tie(term[0], term[1], term[2]) < std::tie(other.term[0], other.term[1], other.term[2]);
    }
};

bool IsBlank(const std::string& term)
{
    // Searching backwards from position 0 tests the start of the term alone. A literal whose text
    // contains "_:" further on is therefore not taken for a blank node, since its term starts with
    // a quote.
    return term.rfind("_:", 0) == 0;
}

// A line of ReaderGraphLines: subject and predicate hold no blank, the object is the rest.
Triple SplitLine(const std::string& line)
{
    Triple t;
    // For the line _:c <p> "two words" the first space is at 3 and the second at 7, which gives
    // _:c, <p> and "two words". Later spaces stay in the object. The line must hold at least two
    // spaces.
    const size_t first = line.find(' ');
    const size_t second = line.find(' ', first + 1);
    t.term[0] = line.substr(0, first);
    t.term[1] = line.substr(first + 1, second - first - 1);
    t.term[2] = line.substr(second + 1);
    return t;
}

// Two graphs are isomorphic when their ground triples are equal and a bijection of their blank
// nodes maps the one's other triples onto the other's. Colour refinement narrows the candidates of
// each blank node; backtracking finds the bijection among what is left.
class Isomorphism
{
public:
    Isomorphism(const Lines& a, const Lines& b)
    {
        // Going through sets makes the order of the lines irrelevant and counts a repeated line
        // once, as a graph does.
        for (const std::string& line : a)
            left.insert(SplitLine(line));
        for (const std::string& line : b)
            right.insert(SplitLine(line));
    }

    // Empty when isomorphic, else why not.
    std::string Check()
    {
        // The cheap tests come first and the search last. The equal sizes are also needed for the
        // proof: Consistent only asks whether the left triples have an image on the right, and
        // with equal counts and a one-to-one mapping no right triple can be left over.
        if (left.size() != right.size())
            return "the graphs have " + std::to_string(left.size()) + " and " + std::to_string(right.size()) +
                   " triples";
        // Triples without blank nodes are not touched by the mapping, so they have to match
        // exactly. Sorting them out here also means that the search need not look at them again.
        std::set<Triple> groundLeft, groundRight;
        for (const Triple& t : left)
            if (!HasBlank(t))
                groundLeft.insert(t);
        for (const Triple& t : right)
            if (!HasBlank(t))
                groundRight.insert(t);
        if (groundLeft != groundRight)
            return "the triples without blank nodes differ";
        Refine(left, leftColour);
        Refine(right, rightColour);
        // The left graph counts its colours up and the right graph counts them down. Nodes that
        // correspond get the same colour in both graphs, so an isomorphic pair ends with zero
        // everywhere.
        std::map<uint64_t, size_t> histogram;
        for (const auto& [node, colour] : leftColour)
            ++histogram[colour];
        // The test looks at the count before it is lowered. A colour the left graph lacks is
        // created with 0 by the lookup and fails at once, as does the third right node of a colour
        // that the left graph has twice.
        for (const auto& [node, colour] : rightColour)
            if (histogram[colour]-- == 0)
                return "the blank nodes differ in their statements";
        // What remains above zero is a colour with more nodes on the left than on the right.
        for (const auto& [colour, count] : histogram)
            if (count != 0)
                return "the blank nodes differ in their statements";
        // Indexes the left triples by blank node for Consistent. The pointers lead into the set
        // left, which must not change from here on. A triple from a node to itself is entered
        // twice and simply gets checked twice.
        for (const Triple& t : left)
            for (int i = 0; i < 3; ++i)
                if (IsBlank(t.term[i]))
                    triplesOf[t.term[i]].push_back(&t);
        for (const auto& [node, colour] : leftColour)
            order.push_back(node);
        // Counts the right nodes per colour, which is the number of candidates that a left node of
        // this colour will have.
        std::map<uint64_t, size_t> classSize;
        for (const auto& [node, colour] : rightColour)
            ++classSize[colour];
        // Nodes with few candidates are placed first: a node alone in its colour has one choice,
        // and fixing it lets Consistent reject wrong choices for its neighbours early. The stable
        // sort keeps ties in label order, so the search runs the same way each time.
        std::stable_sort(order.begin(), order.end(),
                         [&](const std::string& x, const std::string& y)
                         { return classSize[leftColour[x]] < classSize[leftColour[y]]; });
        for (const auto& [node, colour] : rightColour)
            candidates[colour].push_back(node);
        // Assign gives false both when the search is exhausted and when it was cut off. The step
        // counter tells the two apart, so that a graph too hard to decide is not reported as
        // proven different.
        if (!Assign(0))
            return steps > stepLimit ? "no bijection found within the step limit"
                                     : "no bijection of the blank nodes";
        return "";
    }

private:
    // The predicate is not looked at, because RDF allows no blank node there.
    static bool HasBlank(const Triple& t) { return IsBlank(t.term[0]) || IsBlank(t.term[2]); }

    // Gives the blank nodes of one graph colours that depend on their surroundings and not on
    // their labels, which makes the colours of two graphs comparable although each is refined
    // alone. A hash collision would only put more nodes in one class; the bijection itself is
    // still checked triple by triple in Assign.
    static void Refine(const std::set<Triple>& graph, std::map<std::string, uint64_t>& colour)
    {
        for (const Triple& t : graph)
            for (int i = 0; i < 3; ++i)
                if (IsBlank(t.term[i]))
                    colour[t.term[i]] = 0;
        // Every blank node starts with colour 0, so there is one class before the first round.
        size_t classes = 1;
        // A round that splits no class ends the loop early. In a ring of three nodes the first
        // round still finds one class and stops; in a chain of three ending in a literal the first
        // round finds three classes and the second confirms them. The bound on rounds is a
        // backstop.
        for (size_t round = 0; round <= colour.size(); ++round)
        {
            std::map<std::string, std::vector<std::string>> signature;
            for (const Triple& t : graph)
                for (int i = 0; i < 3; ++i)
                {
                    if (!IsBlank(t.term[i]))
                        continue;
                    // The part starts with the node's own position, so being the subject of a
                    // statement differs from being its object.
                    std::string s = std::to_string(i);
                    for (int j = 0; j < 3; ++j)
                    {
                        if (j == i)
                            continue;
                        s += "|";
                        // A loop has a mark of its own: _:c <p> _:c gives the subject part
                        // "0|<p>|self". With just the colour of the neighbour it would look the
                        // same as a link to another node of the same colour. Ground terms go in as
                        // their text, other blank nodes as their colour from the round before.
                        s += t.term[j] == t.term[i] ? "self"
                             : IsBlank(t.term[j])   ? "#" + std::to_string(colour[t.term[j]])
                                                    : t.term[j];
                    }
                    signature[t.term[i]].push_back(s);
                }
            std::map<std::string, uint64_t> next;
            std::set<uint64_t> distinct;
            for (auto& [node, parts] : signature)
            {
                // The set hands out triples in the order of their labels, which differ between the
                // two graphs. Sorting the parts removes that influence.
                std::sort(parts.begin(), parts.end());
                // The old colour is part of the new one, so nodes that were told apart in an
                // earlier round are not merged again by equal parts.
                std::string joined = std::to_string(colour[node]);
                for (const std::string& part : parts)
                    joined += "\n" + part;
                // The new colours are collected apart, so that the signatures of a round are built
                // from the colours of the round before and do not depend on which node comes
                // first.
                next[node] = std::hash<std::string>()(joined);
                distinct.insert(next[node]);
            }
            colour = next;
            if (distinct.size() == classes)
                break;
            classes = distinct.size();
        }
    }

    // Gives the right-hand term for a left one: a ground term stands for itself, a blank node for
    // its chosen candidate. The empty string means that no candidate is chosen yet; no real term
    // is empty, so the two cannot be confused.
    std::string Mapped(const std::string& term) const
    {
        if (!IsBlank(term))
            return term;
        auto found = mapping.find(term);
        return found == mapping.end() ? std::string() : found->second;
    }

    // Checks the latest choice against the statements of that node. A triple that still has an
    // unmapped blank node is passed over here and gets its check when the last of its nodes is
    // placed, so at the end each triple with a blank node has been checked in full.
    bool Consistent(const std::string& node) const
    {
        for (const Triple* t : triplesOf.at(node))
        {
            Triple image;
            bool complete = true;
            for (int i = 0; i < 3; ++i)
            {
                image.term[i] = Mapped(t->term[i]);
                complete = complete && !image.term[i].empty();
            }
            if (complete && !right.count(image))
                return false;
        }
        return true;
    }

    // Places the node at this index and then the rest by recursion, one level for each blank node.
    // True leaves the complete bijection in mapping; false leaves mapping and used as they were on
    // entry.
    bool Assign(size_t index)
    {
        if (index == order.size())
            return true;
        // Counts calls over the whole search, not its depth. Once the limit is passed, further
        // calls fail here and the search unwinds without a result.
        if (++steps > stepLimit)
            return false;
        const std::string& node = order[index];
        for (const std::string& candidate : candidates[leftColour[node]])
        {
            // Two left nodes must not share a right one, or the mapping would not be one-to-one.
            if (used.count(candidate))
                continue;
            // The choice has to be in mapping before Consistent runs, as Mapped reads it from
            // there. The two erasures below take it back before the next candidate is tried.
            mapping[node] = candidate;
            used.insert(candidate);
            if (Consistent(node) && Assign(index + 1))
                return true;
            used.erase(candidate);
            mapping.erase(node);
        }
        return false;
    }

    // Check adds to these containers without emptying them, so an object is good for one call.
    std::set<Triple> left, right;
    std::map<std::string, uint64_t> leftColour, rightColour;
    std::map<std::string, std::vector<const Triple*>> triplesOf;
    std::map<uint64_t, std::vector<std::string>> candidates;
    std::vector<std::string> order;
    std::unordered_map<std::string, std::string> mapping;
    // The values of mapping, kept as a set for a quick test of whether a candidate is taken.
    std::set<std::string> used;
    size_t steps = 0;
    static constexpr size_t stepLimit = 2000000;
};

std::string IsomorphismFailure(const Lines& a, const Lines& b)
{
    // A fresh object for each comparison, because Check can run just once on an object.
    return Isomorphism(a, b).Check();
}

uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    const char* value = std::getenv(name);
    // An unset and an empty variable both give the fallback. Otherwise leading decimal digits
    // count, and text that starts with no number reads as 0, which for a switch such as
    // QO_RDFXML_PROPERTY_ALL means off.
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

template <typename T> const T& Pick(std::mt19937_64& rng, const std::vector<T>& from)
{
    // The list must not be empty: size() - 1 would wrap around. Callers test for this first. The
    // result refers into the list, so it has to be used or copied while the list is alive.
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

bool Chance(std::mt19937_64& rng, double p)
{
    // Draws from the generator. An added, removed or reordered draw shifts those that follow it,
    // and a seed noted before then stands for another sequence.
    return std::bernoulli_distribution(p)(rng);
}

int Between(std::mt19937_64& rng, int low, int high)
{
    // Both ends belong to the range, so tables are indexed with 0 and their length less one.
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// A document with every construct the reader records a form of.
std::string GenerateDocument(std::mt19937_64& rng)
{
    // The nodes are numbered from 0, and references pick a number below this count. They may meet
    // a node that comes later, the node itself, or a number whose node was written under another
    // kind of name; such a reference is still valid RDF.
    const int nodes = Between(rng, 2, 5);
    std::ostringstream out;
    out << "<?xml version=\"1.0\"?>\n"
        << "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
           "xmlns:ex=\"http://a.example/ns#\"\n"
        << "         xml:base=\"http://a.example/gen\">\n";
    // Grows with each property. Joined with the number of the node it gives texts such as "3x1",
    // which makes rdf:ID values like "r3x1" unique in the document, as RDF/XML demands.
    int counter = 0;
    // Returns one property element or a comment for the node numbered self. The second argument
    // tells whether the node has an xml:lang that its properties inherit.
    auto property = [&](int self, bool inLanguage) -> std::string
    {
        // With four names to choose from, a node often has several statements with the same
        // predicate.
        const std::string p = "ex:p" + std::to_string(Between(rng, 1, 4));
        const std::string other = std::to_string(Between(rng, 0, nodes - 1));
        const std::string n = std::to_string(++counter) + "x" + std::to_string(self);
        switch (Between(rng, 0, 16))
        {
        case 0:
            return "<" + p + ">text " + n + "</" + p + ">";
        case 1:
            return "<" + p + " xml:lang=\"en\">english " + n + "</" + p + ">";
        case 2:
            return "<" + p + " rdf:datatype=\"http://www.w3.org/2001/XMLSchema#int\">" +
                   std::to_string(counter) + "</" + p + ">";
        case 3:
            return "<" + p + " rdf:parseType=\"Literal\"><b>bold</b> " + n + "</" + p + ">";
        case 4:
            // The comment splits the character data in two pieces, which still make up one
            // literal.
            return "<" + p + ">ab<!-- c -->cd" + n + "</" + p + ">";
        case 5:
            // The CDATA section holds an unescaped < and is followed by plain text, so one literal
            // has two ways of escaping.
            return "<" + p + "><![CDATA[x<y]]>z" + n + "</" + p + ">";
        case 6:
            return "<" + p + " rdf:resource=\"#s" + other + "\"/>";
        case 7:
            return "<" + p + " rdf:nodeID=\"b" + other + "\"/>";
        case 8:
            // The inner node has neither a URI nor a label and carries its statements both as an
            // attribute and as an element.
            return "<" + p + "><rdf:Description ex:q=\"v" + n + "\"><ex:r>nested</ex:r></rdf:Description></" +
                   p + ">";
        case 9:
            return "<" + p + ">\n      <rdf:Description rdf:about=\"#n" + n +
                   "\">\n        <ex:r>n</ex:r>\n"
                   "      </rdf:Description>\n    </" +
                   p + ">";
        case 10:
            return "<" + p + " rdf:parseType=\"Resource\"><ex:r>in " + n + "</ex:r></" + p + ">";
        case 11:
            return "<" + p + " rdf:parseType=\"Collection\"><rdf:Description rdf:about=\"#i" + n +
                   "\"/><rdf:Description rdf:about=\"#s" + other + "\"/></" + p + ">";
        case 12:
            // An rdf:ID on a property reifies its statement, so this single element stands for the
            // statement and for the four triples that describe it.
            return "<" + p + " rdf:ID=\"r" + n + "\">reified</" + p + ">";
        case 13:
            // A property attribute on an empty property element makes an unlabelled blank node the
            // object, and ex:z becomes a statement of that node.
            return "<" + p + " ex:z=\"w" + n + "\"/>";
        case 14:
            // An empty xml:lang cancels an inherited language, so it is used where there is one to
            // cancel. Elsewhere the choice gives a typed node element with an rdf:ID.
            return inLanguage ? "<" + p + " xml:lang=\"\">no language</" + p + ">"
                              : "<" + p + "><ex:T rdf:ID=\"t" + n + "\"/></" + p + ">";
        case 15:
            return "<" + p + "><rdf:Description rdf:nodeID=\"b" + other +
                   "\"><ex:r>named</ex:r></rdf:Description></" + p + ">";
        default:
            return "<!-- note " + n + " -->";
        }
    };
    for (int i = 0; i < nodes; ++i)
    {
        const bool language = Chance(rng, 0.2);
        // ex:label is a property attribute: a statement about the node without an element of its
        // own. Together with xml:lang its literal has the language de.
        const std::string attributes = std::string(language ? " xml:lang=\"de\"" : "") +
                                       (Chance(rng, 0.2) ? " ex:label=\"L" + std::to_string(i) + "\"" : "");
        std::string open, close;
        switch (Between(rng, 0, 3))
        {
        case 0:
            open = "<rdf:Description rdf:about=\"#s" + std::to_string(i) + "\"" + attributes + ">";
            close = "</rdf:Description>";
            break;
        case 1:
            open = "<ex:Thing rdf:ID=\"s" + std::to_string(i) + "\"" + attributes + ">";
            close = "</ex:Thing>";
            break;
        case 2:
            open = "<rdf:Description rdf:nodeID=\"b" + std::to_string(i) + "\"" + attributes + ">";
            close = "</rdf:Description>";
            break;
        default:
        {
            // The kind of container follows from the node's number: 0 and 3 are a Seq, 1 and 4 a
            // Bag, 2 an Alt. The two rdf:li count as rdf:_1 and rdf:_2, so the explicit rdf:_3
            // continues the numbering.
            const char* kind = i % 3 == 0 ? "Seq" : i % 3 == 1 ? "Bag" : "Alt";
            out << "  <rdf:" << kind << " rdf:about=\"#s" << i << "\">\n"
                << "    <rdf:li>first</rdf:li>\n    <rdf:li rdf:resource=\"#s0\"/>\n"
                << "    <rdf:_3>third</rdf:_3>\n  </rdf:" << kind << ">\n";
            // Goes on with the next node of the outer loop: a container is written whole above and
            // takes no random properties.
            continue;
        }
        }
        out << "  " << open << "\n";
        // Since a property may turn out to be a comment, a node element can end up without any
        // property element.
        const int properties = Between(rng, 1, 4);
        for (int k = 0; k < properties; ++k)
            out << "    " << property(i, language) << "\n";
        out << "  " << close << "\n";
    }
    out << "</rdf:RDF>\n";
    return out.str();
}

} // namespace rdfxmlproperty_detail

using namespace rdfxmlproperty_detail;

// Supplies what EditSequence needs from outside: a reader that sees the current state of a file,
// and the list of recorded documents.
class RDFXMLWriterPropertyTest : public RDFXMLWriterTestBase
{
protected:
    // Reads the file as it is now: a store of its own, since a store hands out the document it
    // loaded from a location before. The stores live as long as the test, as the models may.
    bool ReadFresh(QoRDFRepository& repository, const std::string& path)
    {
        // The store is kept before it is used, so it stays alive also when the loading below
        // fails.
        stores.push_back(std::make_unique<QoXMLFileStorage>(nullptr, nullptr, nullptr,
                                                            &QoIODefaultEventHandler::Instance()));
        QoXMLFileStorage& fresh = *stores.back();
        fresh.SetKeepBlankText(true);
        const QoString location = QoString::FromUTF8(path);
        QoXMLValidator facade(&fresh, 52);
        QoSymbol error;
        QoXMLData* stored = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                                error, false, nullptr);
        // A document that cannot be loaded gives false, which Run takes as a reason to skip an
        // input and WriteAndCompare as a failure of the write.
        if (!stored)
            return false;
        // The base has to be set before the loader runs, because relative references are resolved
        // against it. A document without an xml:base of its own then gets the URL of its file.
        stored->GetStore()->SetBaseURI(QoString::PathToFileURL(location.c_str()).c_str());
        QoRDFProblemList problems;
        QoRDFXMLLoader loader(&repository, &problems);
        return loader.LoadFromTree(&fresh, stored->Clone(false), false);
    }

    // Grows by one with each read, so several times in a sequence. The pointers keep the stores at
    // their addresses while the vector grows. The test empties it between sequences, after the
    // models are gone.
    std::vector<std::unique_ptr<QoXMLFileStorage>> stores;

    // The shared inputs: the evaluation documents of the RDF/XML suite and the smaller ontologies.
    std::vector<std::string> SharedInputs()
    {
        // Files that are missing are left out, and an empty list is a valid result. The order
        // matters: the test picks by position, so adding or removing an input changes the document
        // that a seed stands for.
        std::vector<std::string> inputs;
        const std::string suite = std::string(QO_TESTDATA_DIR) + "/rdf-tests/rdf11/rdf-xml";
        std::string manifest;
        if (ReaderReadFile(suite + "/manifest.ttl", manifest))
        {
            // Matches an entry of the kind rdft:TestXMLEval and takes the file of its mf:action as
            // the second group. The lookahead stops at a line that starts the next entry, so an
            // entry without an action cannot borrow that of its successor. Tests of other kinds do
            // not match.
            const std::regex entry(
                R"(<#([^>]+)>\s+a\s+rdft:TestXMLEval\s*;(?:(?!\n<#)[\s\S])*?mf:action\s+<([^>]+)>)");
            for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), entry);
                 it != std::sregex_iterator(); ++it)
                inputs.push_back(suite + "/" + std::string((*it)[2]));
        }
        for (const char* name : {"dc11.rdf", "dcterms.rdf", "foaf.rdf", "skos.rdf", "owl.owl", "rdfs.rdfs",
                                 "dc.rdfs", "eor.rdfs"})
        {
            const std::string file = std::string(QO_TESTDATA_DIR) + "/ontologies/" + name;
            if (std::ifstream(file).good())
                inputs.push_back(file);
        }
        return inputs;
    }
};

namespace rdfxmlproperty_detail
{

// One sequence: its own repository and undo history.
class EditSequence
{
public:
    // The seed drives the edits and what happens between them; the document is chosen by the
    // caller. The two functions are the way to the fixture's files and stores, so the captured
    // fixture must outlive the sequence.
    EditSequence(RDFXMLWriterPropertyTest& test_, uint64_t seed, bool all_, bool peer_,
                 std::function<bool(QoRDFRepository&, const std::string&)> read_,
                 std::function<std::string(const std::string&, const std::string&)> writeFile_)
        : rng(seed), all(all_), peer(peer_), read(std::move(read_)), writeFile(std::move(writeFile_))
    {
        (void)test_;
    }
    ~EditSequence()
    {
        // The histories go first, while the repository that their steps were recorded against
        // still stands.
        redo.clear();
        undo.clear();
        repository.Clear();
    }

    // Empty when every write read back as the model; else what went wrong, with the log.
    std::string Run(const std::string& text, const std::string& name)
    {
        // The path stays the same for the whole sequence: later writes replace this file, and it
        // is what the readers are given.
        path = writeFile("sequence.rdf", text);
        log << "input " << name << "\n";
        // An input that does not load is no failure of the writer, so the sequence ends here with
        // success.
        if (!read(repository, path))
            return "";
        // Taken before the first edit, as the state that undoing everything has to bring back,
        // first in the model and then in the written text.
        original = ReaderGraphLines(repository);
        // rapper judges the writes only of documents that it reads without a warning and to the
        // graph this program reads (it gives property attributes no language, for one).
        int peerStatus = 0;
        // The comparison stands on the left of the || so that PeerGraph has set the status before
        // it is tested. On a mismatch the peer is off for the rest of this sequence, and the
        // program's own reader judges alone.
        if (peer && (!IsomorphismFailure(original, PeerGraph(&peerStatus)).empty() || peerStatus != 0))
        {
            peer = false;
            log << "rapper reads the input otherwise\n";
        }
        const int edits = Between(rng, 1, 10);
        for (int i = 0; i < edits && failure.empty(); ++i)
        {
            Edit();
            // Three times in ten a write follows the edit, twice an undo run, once a redo run, and
            // four times nothing, so that several edits reach one write together.
            const int after = Between(rng, 0, 9);
            if (after < 3)
                WriteAndCompare();
            else if (after < 5)
                UndoRun(Between(rng, 1, static_cast<int>(std::max<size_t>(1, undo.size()))));
            else if (after < 6)
                RedoRun(Between(rng, 1, static_cast<int>(std::max<size_t>(1, redo.size()))));
        }
        // Covers the edits, undo runs and redo runs since the last write, also when the loop made
        // no write at all.
        if (failure.empty())
            WriteAndCompare();
        if (failure.empty())
        {
            // The undo list holds exactly the steps in effect: undone ones have moved to the redo
            // list. Undoing its full length therefore leads back to the loaded state, whatever
            // runs came before.
            UndoRun(static_cast<int>(undo.size()));
            if (const std::string why = IsomorphismFailure(original, ReaderGraphLines(repository));
                !why.empty())
                failure = "undoing everything did not restore the model: " + why;
        }
        // Compares with the recorded graph instead of the present model. The file still holds the
        // edited text at this point, so the writer has to lead that text back and not just the
        // model.
        if (failure.empty())
            WriteAndCompare(&original);
        return failure.empty() ? "" : failure + "\n" + log.str();
    }

private:
    static QoSymbol Literal(const char16_t* text, const char16_t* language = nullptr,
                            const char16_t* datatype = nullptr)
    {
        QoRDFLiteral literal =
            QoRDFLiteral::Create(QoSymbol(text), datatype ? QoSymbol(datatype) : QoSymbol(),
                                 language ? QoSymbol(language) : QoSymbol());
        // A null result is replaced by a literal with an implementation of its own, so that the
        // callers get a literal in each case.
        if (literal.IsNull())
            literal._SetImpl(new QoRDFLiteralImpl());
        return literal;
    }

    std::vector<QoRDFStatement> Statements() const
    {
        // A copy, so that Edit can filter the list and pick from it without touching the index,
        // and an edit that changes the index does not disturb the list.
        return std::vector<QoRDFStatement>(repository.GetPredicateIndex().begin(),
                                           repository.GetPredicateIndex().end());
    }

    // Edits of these statements make the writer nest a blank node that has an element already, renumber
    // rdf:li items or take a statement from a blank node of property attributes: other work.
    static bool SharesBlankNodeElements(const QoRDFStatement& statement)
    {
        // A single match is enough: the predicate is a container member, the subject or object is
        // an anonymous blank node, or the recorded subject or predicate form is one of those
        // listed. Edit calls this when the harder edits are switched off.
        const QoSymbol& info = statement.GetSourceInfo();
        const unsigned S = GetStatementSubjectForm(info);
        const unsigned P = GetStatementPredicateForm(info);
        return statement.GetPredicate().IsContainerMembershipProperty() ||
               statement.GetObjectIfResource().GetKind() == QoRDFResource::KIND_ANONYMOUS ||
               statement.GetSubject().GetKind() == QoRDFResource::KIND_ANONYMOUS || S == 10 || P == 1 ||
               (P >= 9 && P <= 13);
    }

    static bool IsRDFTerm(const QoRDFResource& resource)
    {
        // Keeps the RDF vocabulary out of the renames, since RDF/XML gives meaning to those names.
        // A resource without a URI text gives an empty view and does not match.
        return View(resource.GetURI()).starts_with(u"http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    }

    static std::u16string_view View(const QoSymbol& symbol)
    {
        // A symbol may have no text at all, and a string view must not be built from a null
        // pointer; such a symbol reads as empty.
        return symbol.c_str() ? std::u16string_view(symbol.c_str()) : std::u16string_view();
    }

    // Resources that may be a subject or an object: URI resources and named blank nodes, and with
    // all the anonymous blank nodes too.
    std::vector<QoRDFResource> Nodes(bool anonymous) const
    {
        std::vector<QoRDFResource> out;
        for (const QoRDFResource& resource : repository.GetResources())
        {
            // Resources of other kinds are left out. An empty result is possible, and the callers
            // test for it before they pick.
            const int32_t kind = resource.GetKind();
            if (kind == QoRDFResource::KIND_URI || kind == QoRDFResource::KIND_NODE_ID ||
                (anonymous && kind == QoRDFResource::KIND_ANONYMOUS))
                out.push_back(resource);
        }
        return out;
    }

    QoRDFResource NewResource(QoRDFUndoStep* step)
    {
        // A URI, a labelled blank node or an anonymous one, with equal chances. Registering under
        // the step makes the new resource part of the edit, so that undoing the edit covers it
        // too.
        switch (Between(rng, 0, 2))
        {
        case 0:
            return repository.RegisterResource(
                QoRDFResource((u"http://a.example/new#n" + std::u16string(Number())).c_str()), step);
        case 1:
        {
            QoRDFResource blank;
            blank.SetNodeID(QoSymbol((u"nb" + std::u16string(Number())).c_str()));
            return repository.RegisterResource(blank, step);
        }
        default:
        {
            QoRDFResource blank;
            blank.MakeAnonymous(&repository);
            return repository.RegisterResource(blank, step);
        }
        }
    }

    // The counter is shared by new resources and renames, so a sequence does not hand out the same
    // number twice and a new name cannot meet one given before.
    std::u16string Number() { return QoString::FromUTF8(std::to_string(++counter)).c_str(); }

    QoRDFResource Predicate(QoRDFUndoStep* step)
    {
        // Among these is a namespace that the generated documents do not declare, so writing a
        // property element with it takes a declaration that the text lacks.
        static const char16_t* const pool[] = {u"http://a.example/ns#p1", u"http://a.example/ns#p9",
                                               u"http://b.example/other/q",
                                               u"http://www.w3.org/2000/01/rdf-schema#label"};
        // Nearly a third of the time a predicate already in use is taken, which can be rdf:type or
        // a container member as well.
        if (Chance(rng, 0.3))
        {
            const std::vector<QoRDFStatement> statements = Statements();
            if (!statements.empty())
                return Pick(rng, statements).GetPredicate();
        }
        return repository.RegisterResource(QoRDFResource(pool[Between(rng, 0, 3)]), step);
    }

    QoSymbol RandomLiteral()
    {
        // Texts that test the escaping. Markup characters and ]]> cannot stand as they are in
        // character data, both quotes matter in attributes, a parser turns a plain line break or
        // tab in an attribute into a space, and the outer blanks and the empty text are easily
        // lost.
        static const char16_t* const texts[] = {
            u"alpha",    u"two words", u" lead and trail ", u"x<y&z>",      u"]]>",
            u"quote\"'", u"",          u"\u00fcn\u00ef",    u"line\nbreak", u"tab\tx"};
        const char16_t* text = texts[Between(rng, 0, 9)];
        switch (Between(rng, 0, 3))
        {
        case 0:
            return Literal(text, u"en");
        case 1:
            return Literal(text, nullptr, u"http://www.w3.org/2001/XMLSchema#string");
        case 2:
            // The text of an XML literal is markup and has to be well-formed, so this fixed one
            // replaces the random text, which may hold a bare <.
            return Literal(u"x &amp; y", nullptr, u"http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral");
        default:
            return Literal(text);
        }
    }

    // An object that no element stands for yet, or one that may be written by reference.
    QoRDFResource ObjectResource(QoRDFUndoStep* step)
    {
        const std::vector<QoRDFResource> nodes = Nodes(all);
        // With no node to choose from a new one is made, so the caller gets a resource in each
        // case.
        if (nodes.empty() || Chance(rng, 0.3))
            return NewResource(step);
        return Pick(rng, nodes);
    }

    void Edit()
    {
        // The step collects what one edit changes and joins the history at the end. The branches
        // that give up do so before they change anything, so dropping their step loses nothing,
        // and the call of Edit they make starts over with new draws.
        auto step = std::make_unique<QoRDFUndoStep>();
        QoRDFUndoStep* s = step.get();
        std::vector<QoRDFStatement> statements = Statements();
        // Statements whose edit another part of the writer has to learn first stay out unless asked.
        if (!all)
            std::erase_if(statements, [](const QoRDFStatement& st) { return SharesBlankNodeElements(st); });
        // Without a statement to change, adding one is the only choice left. With one, removing it
        // or changing its predicate can be done in each case, so starting over comes to an end.
        const int kind = statements.empty() ? 0 : Between(rng, 0, 11);
        QoRDFStatement statement = statements.empty() ? QoRDFStatement() : Pick(rng, statements);
        // Null when the object is a resource; the edits of literals test for this.
        const QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
        std::string what;
        switch (kind)
        {
        case 0:
        {
            std::vector<QoRDFResource> subjects = Nodes(all);
            // Returns instead of trying again: without a single node another attempt could find
            // nothing either. The loop in Run then goes on with no new step.
            if (subjects.empty())
                return;
            QoRDFStatement added;
            added.SetSubject(Pick(rng, subjects));
            // The predicate, and a new object if there is one, are registered under the same step
            // as the statement, so one undo takes back the whole edit.
            added.SetPredicate(Predicate(s));
            if (Chance(rng, 0.5))
                added.SetObjectLiteral(RandomLiteral());
            else
                added.SetObjectResource(ObjectResource(s));
            added.SetDocument(repository.GetMainDocument());
            repository.AddStatement(added, s);
            what = "add " + Text(added);
            break;
        }
        case 1:
        {
            QoRDFResource subject = statement.GetSubject();
            QoRDFStatementIterator at = subject.FindStatement(statement);
            // The text is taken before the removal, while the statement is still in place.
            what = "remove " + Text(statement);
            subject.RemoveStatement(at, s);
            break;
        }
        case 2:
        {
            const std::vector<QoRDFResource> subjects = Nodes(all);
            if (subjects.empty())
                return Edit();
            what = "move " + Text(statement);
            // The target is drawn from the same nodes as the present subject and may be that
            // subject. The log shows the statement before and after the move.
            statement.MoveToSubject(Pick(rng, subjects), nullptr, s, true);
            what += " to " + Text(statement);
            break;
        }
        case 3:
            what = "predicate of " + Text(statement);
            statement.SetPredicate(Predicate(s), s);
            break;
        case 4:
            what = "object resource of " + Text(statement);
            statement.SetObjectResource(ObjectResource(s), s);
            break;
        case 5:
            what = "object literal of " + Text(statement);
            statement.SetObjectLiteral(RandomLiteral(), s);
            break;
        case 6:
        case 7:
        case 8:
        {
            // The object is a resource, so there is no literal to edit and another edit is drawn.
            if (literal.IsNull())
                return Edit();
            // An XML literal gets a new text that is well-formed markup, but no other language or
            // datatype. With kind 7 or 8 it falls through to the last branch, which draws another
            // edit.
            const bool xml =
                literal.GetDatatype().EqualsText(u"http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral");
            what = "literal of " + Text(statement);
            if (kind == 6)
                QoRDFLiteral(literal).SetText(
                    xml ? QoSymbol(u"changed &lt; text") : QoRDFLiteral::Of(RandomLiteral()).GetText(), s);
            else if (kind == 7 && !xml)
                QoRDFLiteral(literal).SetLanguage(Chance(rng, 0.3) ? QoSymbol() : QoSymbol(u"fr"), s);
            else if (!xml)
                QoRDFLiteral(literal).SetDatatype(
                    Chance(rng, 0.3) ? QoSymbol() : QoSymbol(u"http://www.w3.org/2001/XMLSchema#token"), s);
            else
                return Edit();
            break;
        }
        case 9:
        case 10:
        {
            // Renames: a resource keeps its namespace, so that a renamed predicate still has a QName.
            std::vector<QoRDFResource> named;
            // Anonymous blank nodes have no name to change. The RDF terms and the XML Schema
            // datatypes keep theirs, because their meaning is tied to the name.
            for (const QoRDFResource& resource : Nodes(false))
                if (!IsRDFTerm(resource) &&
                    !View(resource.GetURI()).starts_with(u"http://www.w3.org/2001/XMLSchema#"))
                    named.push_back(resource);
            if (named.empty())
                return Edit();
            QoRDFResource resource = Pick(rng, named);
            what = "rename " + Utf8(resource.GetURI().c_str());
            if (resource.GetKind() == QoRDFResource::KIND_NODE_ID)
                resource.SetNodeID(QoSymbol((u"renamed" + Number()).c_str()), s);
            else
            {
                std::u16string uri(View(resource.GetURI()));
                const size_t cut = uri.find_last_of(u"#/");
                uri = (cut == std::u16string::npos ? u"http://a.example/x#" : uri.substr(0, cut + 1)) +
                      u"renamed" + Number();
                resource.SetURISymbol(QoSymbol(uri.c_str()), s);
            }
            what += " to " + Utf8(resource.GetURI().c_str());
            break;
        }
        default:
        {
            // A new item of a container.
            std::vector<QoRDFResource> containers;
            // Goes through the statements anew instead of using the filtered list, because the
            // rdf:type statement is just the way to find the container. A subject with two
            // container types is entered twice.
            for (const QoRDFStatement& st : Statements())
            {
                // A literal object has no resource URI; the view is then empty and no ending
                // matches.
                const std::u16string_view type = View(st.GetObjectIfResource().GetURI());
                if (st.GetPredicate().GetURI().EqualsText(QoRDFVocabularyRDF::psz_type) &&
                    (type.ends_with(u"#Seq") || type.ends_with(u"#Bag") || type.ends_with(u"#Alt")) &&
                    (all || st.GetSubject().GetKind() != QoRDFResource::KIND_ANONYMOUS))
                    containers.push_back(st.GetSubject());
            }
            if (containers.empty())
                return Edit();
            QoRDFStatement item;
            item.SetSubject(Pick(rng, containers));
            // Numbers from 20 to 40 lie far above the three items of a generated container, so the
            // new item leaves a gap and cannot simply be written as the next rdf:li. The same
            // number may be drawn twice, which gives a container two values for one member.
            item.SetPredicate(repository.RegisterResource(
                QoRDFResource(QoString::FromUTF8("http://www.w3.org/1999/02/22-rdf-syntax-ns#_" +
                                                 std::to_string(Between(rng, 20, 40)))
                                  .c_str()),
                s));
            item.SetObjectLiteral(RandomLiteral());
            item.SetDocument(repository.GetMainDocument());
            repository.AddStatement(item, s);
            what = "add item " + Text(item);
            break;
        }
        }
        log << "edit " << what << "\n";
        // From here the history owns the step. The redo list is emptied because its steps were
        // recorded against a state that this edit has changed.
        undo.push_back(std::move(step));
        redo.clear();
    }

    static std::string Text(const QoRDFStatement& statement)
    {
        return ReaderTermText(statement.GetSubject()) + " " + ReaderTermText(statement.GetPredicate()) + " " +
               ReaderTermText(statement.GetObject());
    }

    void UndoRun(int n)
    {
        for (int i = 0; i < n && !undo.empty(); ++i)
        {
            // Playing a step backwards records its opposite in a new step, which is what redo
            // plays later. With steps 1, 2 and 3 in the list, undoing two leaves 1 and puts the
            // opposites of 3 and then 2 on the redo list, so redo starts with 2.
            auto back = std::make_unique<QoRDFUndoStep>();
            QoRDFUndoStep::PerformBackwards(undo.back().get(), back.get());
            undo.pop_back();
            redo.push_back(std::move(back));
        }
        // The log names the number asked for; the run stops earlier when the list is empty.
        log << "undo " << n << "\n";
    }

    void RedoRun(int n)
    {
        // The mirror of UndoRun: each step goes back to the undo list. The rest of the redo list
        // stays valid, so unlike Edit this does not empty it.
        for (int i = 0; i < n && !redo.empty(); ++i)
        {
            auto again = std::make_unique<QoRDFUndoStep>();
            QoRDFUndoStep::PerformBackwards(redo.back().get(), again.get());
            redo.pop_back();
            undo.push_back(std::move(again));
        }
        log << "redo " << n << "\n";
    }

    // Writes the model over the document's file and reads it back; the graph read must be the
    // model's (or the expected one).
    void WriteAndCompare(const Lines* expected = nullptr)
    {
        // The write starts from the file as the last write left it, so faults that show only when
        // the writer's own output is written again can be found too.
        const RDFXMLWritten written = WriteRDFXMLText(repository, path);
        ++writes;
        log << "write " << writes << "\n";
        if (std::getenv("QO_RDFXML_PROPERTY_WRITES"))
            log << written.text;
        if (written.status == QoRDFXMLWriteContext::STATUS_CHECK_FAILED)
        {
            failure = "the write was refused";
            return;
        }
        // The file has to hold the new text before it is read back, and it is also the file that
        // the peers read and that the next write starts from.
        writeFile("sequence.rdf", written.text);
        // After undoing everything the expected graph is the recorded one; otherwise it is that of
        // the model as it stands.
        const Lines model = expected ? *expected : ReaderGraphLines(repository);
        // A repository of its own, so that reading back does not touch the model under test. The
        // lines are plain text and outlast it.
        QoRDFRepository again;
        const bool ok = read(again, path);
        const Lines back = ReaderGraphLines(again);
        again.Clear();
        if (!ok)
        {
            failure = "the written text does not read back\n" + written.text;
            return;
        }
        if (const std::string why = IsomorphismFailure(model, back); !why.empty())
        {
            if (const char* dump = std::getenv("QO_RDFXML_PROPERTY_DUMP"))
            {
                std::ofstream m(std::string(dump) + ".model.nt"), b(std::string(dump) + ".back.nt");
                for (const std::string& line : model)
                    m << line << " .\n";
                for (const std::string& line : back)
                    b << line << " .\n";
            }
            // The message carries the reason, the lines that differ and the whole text, because
            // the file is overwritten by the next sequence.
            failure = "the text read back is not the model's graph: " + why + "\n" + Diff(model, back) +
                      written.text;
            return;
        }
        // The outside readers come last, when the program's own reader already agrees, so a
        // failure here points to a text that the two sides understand differently.
        if (peer)
        {
            int status = 0;
            const Lines peerGraph = PeerGraph(&status);
            if (status != 0)
                failure = "rapper refused the written text\n" + written.text;
            else if (const std::string why = IsomorphismFailure(model, peerGraph); !why.empty())
                failure =
                    "rapper's graph of the written text is not the model's: " + why + "\n" + written.text;
            else if (!RdflibAgrees())
                failure = "rdflib's graph of the written text is not the model's\n" + written.text;
        }
    }

    // A second reader and a second isomorphism: rdflib reads the written file and compares it with
    // the model written as N-Triples. XML literals are left out on both sides: rdflib keeps their
    // text in a form of its own.
    bool RdflibAgrees() const
    {
        const std::string modelPath = path + ".model.nt";
        {
            // The braces around this block close the stream, so the file is complete before Python
            // opens it.
            std::ofstream out(modelPath, std::ios::binary);
            for (const QoRDFResource& resource : repository.GetResources())
                for (const QoRDFStatement& statement : resource.GetStatements())
                    out << NTTerm(statement.GetSubject()) << ' ' << NTTerm(statement.GetPredicate()) << ' '
                        << NTTerm(statement.GetObject()) << " .\n";
        }
        // Prints 1 when the graphs are isomorphic and 0 when not. The first argument is the model
        // as N-Triples, the second the written RDF/XML.
        static const char* const program =
            "import sys, rdflib\n"
            "from rdflib.compare import isomorphic\n"
            "x = rdflib.URIRef('http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral')\n"
            "def g(src, fmt):\n"
            "    r = rdflib.Graph().parse(src, format=fmt)\n"
            "    for t in list(r):\n"
            "        if isinstance(t[2], rdflib.Literal) and t[2].datatype == x: r.remove(t)\n"
            "    return r\n"
            "print(1 if isomorphic(g(sys.argv[1], 'nt'), g(sys.argv[2], 'xml')) else 0)\n";
        std::string out;
        const int status =
            ReaderRunPeer("/usr/bin/python3 -c " + ReaderQuote(program) + " " + ReaderQuote(modelPath) + " " +
                              ReaderQuote(path) + " 2>/dev/null",
                          out);
        std::remove(modelPath.c_str());
        // A nonzero status counts as disagreement, so where the peer is on, Python with rdflib has
        // to be installed as well; a missing module or a parse error shows up as a failed
        // sequence.
        return status == 0 && out.rfind('1', 0) == 0;
    }

    static std::string NTTerm(const QoSymbol& symbol)
    {
        if (QoRDFLiteral literal = QoRDFLiteral::Of(symbol); !literal.IsNull())
        {
            std::string text = "\"";
            // N-Triples does not allow these four characters as they are in a quoted string: a"b
            // becomes a\"b. Other bytes, a tab among them, pass through as UTF-8.
            for (const char c : Utf8(literal.GetText().c_str()))
                text += c == '\\'   ? "\\\\"
                        : c == '"'  ? "\\\""
                        : c == '\n' ? "\\n"
                        : c == '\r' ? "\\r"
                                    : std::string(1, c);
            text += "\"";
            if (literal.GetKind() == QoRDFLiteral::KIND_LANGUAGE)
                text += "@" + Utf8(literal.GetLanguage().c_str());
            else if (literal.GetKind() == QoRDFLiteral::KIND_TYPED)
                text += "^^<" + Utf8(literal.GetDatatype().c_str()) + ">";
            return text;
        }
        std::string term = ReaderTermText(symbol);
        // Blank node labels as N-Triples spells them.
        if (term.rfind("_:", 0) == 0)
            for (size_t i = 2; i < term.size(); ++i)
                if (!std::isalnum(static_cast<unsigned char>(term[i])))
                    term[i] = '_';
        return term;
    }

    // rapper's graph of the document file.
    Lines PeerGraph(int* status = nullptr) const
    {
        std::string out;
        const int exit =
            ReaderRunPeer("rapper -q -i rdfxml -o ntriples " + ReaderQuote(path) + " 2>/dev/null", out);
        // The graph is built from whatever rapper printed, also after an error. Callers that need
        // to rely on it ask for the status and test it.
        if (status)
            *status = exit;
        NTWriterModel rapper(ReaderUnescapeIRIs(out), u"/tmp/peer.nt");
        return ReaderGraphLines(rapper.repository);
    }

    static std::string Diff(const Lines& model, const Lines& back)
    {
        std::string out;
        // Both lists must be sorted for the binary search. Lines are compared as text, so a
        // statement with a blank node can show up on both sides just because its label differs;
        // the list is a hint, and the verdict comes from the isomorphism.
        for (const std::string& line : model)
            if (!std::binary_search(back.begin(), back.end(), line))
                out += "  model only: " + line + "\n";
        for (const std::string& line : back)
            if (!std::binary_search(model.begin(), model.end(), line))
                out += "  read only:  " + line + "\n";
        return out;
    }

    // The source of all random choices inside the sequence. The seed repeats a sequence because
    // nothing else feeds them.
    std::mt19937_64 rng;
    bool all;
    bool peer;
    std::function<bool(QoRDFRepository&, const std::string&)> read;
    std::function<std::string(const std::string&, const std::string&)> writeFile;
    QoRDFRepository repository;
    // Both lists are stacks: the last entry is the next to be played.
    std::vector<std::unique_ptr<QoRDFUndoStep>> undo, redo;
    Lines original;
    std::string path;
    // Empty means that nothing has gone wrong yet. The first failure stops the loop and the later
    // checks in Run, so it is not overwritten by its consequences.
    std::string failure;
    std::ostringstream log;
    int writes = 0;
    int counter = 0;
};

} // namespace rdfxmlproperty_detail

TEST(RDFXMLWriterIsomorphism, FindsBijectionsAndRefusesNearMisses)
{
    // Equal in size to the two loops below, without ground triples on either side, so telling them
    // apart takes the blank node part of the check.
    const Lines ring = {"_:a <p> _:b", "_:b <p> _:c", "_:c <p> _:a"};
    const Lines renamed = {"_:x <p> _:y", "_:y <p> _:z", "_:z <p> _:x"};
    const Lines twoLoops = {"_:a <p> _:b", "_:b <p> _:a", "_:c <p> _:c"};
    const Lines chain = {"_:a <p> _:b", "_:b <p> _:c", "_:c <p> \"end\""};
    const Lines chainRenamed = {"_:q <p> \"end\"", "_:r <p> _:s", "_:s <p> _:q"};
    // Differs from the chain in the case of one letter, in a triple that has a blank node and so
    // is missed by the comparison of ground triples.
    const Lines chainOther = {"_:a <p> _:b", "_:b <p> _:c", "_:c <p> \"End\""};
    EXPECT_EQ(IsomorphismFailure(ring, renamed), "");
    EXPECT_NE(IsomorphismFailure(ring, twoLoops), "");
    EXPECT_EQ(IsomorphismFailure(chain, chainRenamed), "");
    EXPECT_NE(IsomorphismFailure(chain, chainOther), "");
    // Regular graphs that refinement cannot split: two rings of three against one of six.
    Lines six, twoThree;
    for (int i = 0; i < 6; ++i)
    {
        six.push_back("_:n" + std::to_string(i) + " <p> _:n" + std::to_string((i + 1) % 6));
        // Yields the links 0 to 1, 1 to 2, 2 to 0 and 3 to 4, 4 to 5, 5 to 3. Each node has one
        // link in and one out as in the ring of six, so they share a colour and the backtracking
        // has to find the difference.
        twoThree.push_back("_:m" + std::to_string(i) + " <p> _:m" + std::to_string(i / 3 * 3 + (i + 1) % 3));
    }
    EXPECT_NE(IsomorphismFailure(six, twoThree), "");
    // The reversed lines are the same graph, which shows that the order of the input does not
    // count.
    EXPECT_EQ(IsomorphismFailure(twoThree, Lines(twoThree.rbegin(), twoThree.rend())), "");
}

TEST_F(RDFXMLWriterPropertyTest, EditSequencesWriteTheModelsGraph)
{
    const uint64_t sequences = EnvNumber("QO_RDFXML_PROPERTY_SEQUENCES", 300);
    const uint64_t firstSeed = EnvNumber("QO_RDFXML_PROPERTY_SEED", 20261214);
    const bool all = EnvNumber("QO_RDFXML_PROPERTY_ALL", 1) != 0;
    std::string version;
    // Without rapper the sequences still run and the program's own reader judges them. On a build
    // server its absence is a failure, so that the second opinion does not drop out unnoticed.
    const bool rapper = ReaderRunPeer("rapper --version 2>/dev/null", version) == 0;
    if (!rapper && std::getenv("CI"))
        FAIL() << "rapper is not installed";
    const std::vector<std::string> inputs = SharedInputs();
    // Sequences beyond the counted ones that once failed, run every time (unless a seed is given).
    std::vector<uint64_t> seeds;
    // Asks whether the variable is set, not for its value. A replay with a given seed and one
    // sequence therefore runs that sequence alone.
    if (!std::getenv("QO_RDFXML_PROPERTY_SEED"))
        seeds = {20270939, 20271397, 20280109, 20291194};
    for (uint64_t i = 0; i < sequences; ++i)
        seeds.push_back(firstSeed + i);
    size_t failures = 0;
    uint64_t run = 0;
    for (uint64_t i = 0; i < seeds.size(); ++i, ++run)
    {
        const uint64_t seed = seeds[i];
        // The document is drawn from a generator of its own, so that a change in how documents are
        // generated does not shift the draws for the edits made by the same seed.
        std::mt19937_64 choice(seed ^ 0x9e3779b97f4a7c15ull);
        std::string name = "generated";
        std::string text;
        // With no recorded inputs nothing is drawn here, so a seed then gives another document
        // than it does where the inputs are present.
        if (inputs.empty() || Chance(choice, 0.5))
            text = GenerateDocument(choice);
        else
        {
            name = Pick(choice, inputs);
            ReaderReadFile(name, text);
        }
        std::string failure;
        {
            // The peers are slow to start, so one sequence in twenty is compared with them,
            // counted by position and not by seed. A replay of a single sequence is at position 0
            // and therefore has them on, if rapper is installed.
            EditSequence sequence(
                *this, seed, all, rapper && i % 20 == 0,
                [this](QoRDFRepository& repository, const std::string& path)
                { return ReadFresh(repository, path); },
                [this](const std::string& file, const std::string& content)
                { return WriteFile(file, content); });
            failure = sequence.Run(text, name);
        }
        // The models of the sequence are gone: the stores they were read from may go too.
        stores.clear();
        if (!failure.empty())
        {
            ++failures;
            ADD_FAILURE() << "sequence with seed " << seed << " (QO_RDFXML_PROPERTY_SEED=" << seed
                          << " QO_RDFXML_PROPERTY_SEQUENCES=1" << (all ? "" : " QO_RDFXML_PROPERTY_ALL=0")
                          << "): " << failure;
            // Five failures are enough to look into; each message may hold a whole document.
            if (failures >= 5)
            {
                // The break skips the increment in the loop header, so the sequence that just
                // failed is counted here.
                ++run;
                break;
            }
        }
    }
    std::printf("%llu edit sequences, %zu failed\n", static_cast<unsigned long long>(run), failures);
}
