// The structure the RDF/XML writer gives edited and new documents: blank nodes keep one identity
// whatever refers to them, container items keep their numbers, property-attribute nodes keep their
// statements, deep graphs stay within the nesting readers accept, and text that XML cannot hold is
// refused. Every written text is read back and compared with the model's graph.

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"

#define XS_EX "http://a.example/ns#"
#define XS_DOC "http://a.example/doc"
#define XS_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"

namespace
{
// A peer that is missing skips the comparison, unless the tests run in CI.
bool PeerPresent(const char* path)
{
    if (std::filesystem::exists(path))
        return true;
    if (std::getenv("CI"))
        ADD_FAILURE() << path << " is not installed";
    return false;
}

// Runs the function on a thread with a small stack, so that recursion per level of a deep tree
// shows as a crash.
void OnSmallStack(const std::function<void()>& run)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto body = [](void* argument) -> void*
    {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&run)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}
} // namespace

class RDFXMLWriterStructureTest : public RDFXMLWriterTestBase
{
public:
    ~RDFXMLWriterStructureTest() override { repository.Clear(); }

    // Each document in a file of its own: the file store keeps what it read once.
    void Load(const std::string& text)
    {
        path = WriteFile("doc" + std::to_string(++loads) + ".rdf", text);
        ASSERT_TRUE(ReadRDFXML(repository, problems, path));
    }

    // Writes the model; the text read back by this program's reader (and by rapper when asked) must
    // be the model's graph.
    std::string WriteAndCompare(bool withRapper = false)
    {
        const RDFXMLWritten written = WriteRDFXMLText(repository, path);
        EXPECT_NE(written.status, QoRDFXMLWriteContext::STATUS_CHECK_FAILED);
        const std::string copy = WriteFile("copy" + std::to_string(++writes) + ".rdf", written.text);
        const std::vector<std::string> expected = ReaderCanonicalLines(ReaderGraphLines(repository));
        QoRDFRepository again;
        QoRDFProblemList ignored;
        EXPECT_TRUE(ReadRDFXML(again, ignored, copy)) << written.text;
        EXPECT_EQ(ReaderCanonicalLines(ReaderGraphLines(again)), expected) << written.text;
        again.Clear();
        if (withRapper && PeerPresent("/usr/bin/rapper"))
        {
            const auto peer = ReaderRapperRead({{copy, "file://" + path}}, "rdfxml");
            EXPECT_TRUE(peer[0].has_value()) << "rapper refused:\n" << written.text;
            if (peer[0])
            {
                NTWriterModel theirs(ReaderUnescapeIRIs(*peer[0]), u"/tmp/peer.nt");
                EXPECT_EQ(ReaderCanonicalLines(ReaderGraphLines(theirs.repository)), expected)
                    << written.text;
            }
        }
        return written.text;
    }

    // The resource of the URI, registered when the model has none yet.
    QoRDFResource Resource(const char16_t* uri)
    {
        const QoRDFResource found = repository.FindResourceByText(uri);
        return found.IsNull() ? repository.RegisterResource(QoRDFResource(uri)) : found;
    }

    QoRDFStatement Statement(const QoRDFResource& subject, const char16_t* predicate)
    {
        for (const QoRDFStatement& statement : subject.GetStatements())
            if (statement.GetPredicate().GetURI().EqualsText(predicate))
                return statement;
        return QoRDFStatement();
    }

    // The object of the subject's statement with the predicate.
    QoRDFResource ObjectOf(const char16_t* subject, const char16_t* predicate)
    {
        return Statement(Resource(subject), predicate).GetObjectIfResource();
    }

    void Add(const QoRDFResource& subject, const char16_t* predicate, const QoSymbol& object)
    {
        QoRDFStatement statement;
        statement.SetSubject(subject);
        statement.SetPredicate(repository.RegisterResource(QoRDFResource(predicate)));
        if (QoRDFLiteral literal = QoRDFLiteral::Of(object); !literal.IsNull())
            statement.SetObjectLiteral(literal);
        else
            statement.SetObjectResource(repository.RegisterResource(QoRDFResource::Of(object)));
        statement.SetDocument(repository.GetMainDocument());
        repository.AddStatement(statement);
    }

    void Remove(const QoRDFResource& subject, const char16_t* predicate, QoRDFUndoStep* step = nullptr)
    {
        QoRDFResource owner = subject;
        QoRDFStatementIterator at = owner.FindStatement(Statement(subject, predicate));
        ASSERT_TRUE(owner.RemoveStatement(at, step));
    }

    static QoSymbol Plain(const char16_t* text)
    {
        return QoRDFLiteral::Create(QoSymbol(text), QoSymbol(), QoSymbol());
    }

    QoRDFRepository repository;
    QoRDFProblemList problems;
    std::string path;
    int writes = 0;
    int loads = 0;
};

struct StructureCase
{
    const char* name;
    const char* document;
    std::function<void(RDFXMLWriterStructureTest&)> edit;
};

#define XS_HEAD                                                                                              \
    "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"" XS_RDF "\" xmlns:ex=\"" XS_EX "\" xml:base=\"" XS_DOC   \
    "\">\n"

// A blank node that already has an element, referred to by a statement written anew, stays one
// node: nested where it can be, else named by rdf:nodeID everywhere.
TEST_F(RDFXMLWriterStructureTest, BlankNodeKeepsOneIdentity)
{
    const StructureCase cases[] = {
        {"a new reference to a nested blank node",
         XS_HEAD "  <rdf:Description rdf:about=\"#s\">\n"
                 "    <ex:p>\n      <rdf:Description>\n        <ex:v>1</ex:v>\n      </rdf:Description>\n"
                 "    </ex:p>\n  </rdf:Description>\n</rdf:RDF>\n",
         [](RDFXMLWriterStructureTest& t)
         { t.Add(t.Resource(u"" XS_DOC "#t"), u"" XS_EX "q", t.ObjectOf(u"" XS_DOC "#s", u"" XS_EX "p")); }},
        {"a new reference to a top-level blank node",
         XS_HEAD
         "  <rdf:Description>\n    <ex:v>1</ex:v>\n  </rdf:Description>\n"
         "  <rdf:Description rdf:about=\"#s\">\n    <ex:w>2</ex:w>\n  </rdf:Description>\n</rdf:RDF>\n",
         [](RDFXMLWriterStructureTest& t)
         {
             for (const QoRDFResource& resource : t.repository.GetResources())
                 if (resource.GetKind() == QoRDFResource::KIND_ANONYMOUS && resource.HasStatements())
                 {
                     t.Add(t.Resource(u"" XS_DOC "#s"), u"" XS_EX "p", resource);
                     return;
                 }
             FAIL() << "no blank node";
         }},
        {"a new reference to a parseType Resource node",
         XS_HEAD "  <rdf:Description rdf:about=\"#s\">\n"
                 "    <ex:p rdf:parseType=\"Resource\">\n      <ex:v>1</ex:v>\n    </ex:p>\n"
                 "  </rdf:Description>\n</rdf:RDF>\n",
         [](RDFXMLWriterStructureTest& t)
         {
             QoRDFResource s = t.Resource(u"" XS_DOC "#s");
             t.Add(s, u"" XS_EX "q", t.ObjectOf(u"" XS_DOC "#s", u"" XS_EX "p"));
         }},
        {"a new reference to the second cell of a collection",
         XS_HEAD "  <rdf:Description rdf:about=\"#s\">\n"
                 "    <ex:list rdf:parseType=\"Collection\">\n"
                 "      <rdf:Description rdf:about=\"#a\"/>\n      <rdf:Description rdf:about=\"#b\"/>\n"
                 "    </ex:list>\n  </rdf:Description>\n</rdf:RDF>\n",
         [](RDFXMLWriterStructureTest& t)
         {
             QoRDFResource head = t.ObjectOf(u"" XS_DOC "#s", u"" XS_EX "list");
             QoRDFResource second = t.Statement(head, u"" XS_RDF "rest").GetObjectIfResource();
             t.Add(t.Resource(u"" XS_DOC "#a"), u"" XS_EX "tail", second);
         }},
        {"a collection item referred to again",
         XS_HEAD "  <rdf:Description rdf:about=\"#s\">\n"
                 "    <ex:list rdf:parseType=\"Collection\">\n"
                 "      <rdf:Description>\n        <ex:v>1</ex:v>\n      </rdf:Description>\n"
                 "    </ex:list>\n  </rdf:Description>\n</rdf:RDF>\n",
         [](RDFXMLWriterStructureTest& t)
         {
             QoRDFResource head = t.ObjectOf(u"" XS_DOC "#s", u"" XS_EX "list");
             QoRDFResource item = t.Statement(head, u"" XS_RDF "first").GetObjectIfResource();
             t.Add(t.Resource(u"" XS_DOC "#s"), u"" XS_EX "favourite", item);
         }},
        {"reification statements written anew refer to a blank subject",
         XS_HEAD "  <rdf:Description>\n    <ex:p rdf:ID=\"r\">o</ex:p>\n  </rdf:Description>\n</rdf:RDF>\n",
         [](RDFXMLWriterStructureTest& t) { t.Remove(t.Resource(u"" XS_DOC "#r"), u"" XS_RDF "type"); }},
        {"a node of property attributes referred to again",
         XS_HEAD "  <rdf:Description rdf:about=\"#s\">\n    <ex:p ex:z=\"w\"/>\n  </rdf:Description>\n"
                 "</rdf:RDF>\n",
         [](RDFXMLWriterStructureTest& t)
         { t.Add(t.Resource(u"" XS_DOC "#t"), u"" XS_EX "q", t.ObjectOf(u"" XS_DOC "#s", u"" XS_EX "p")); }},
    };
    for (const StructureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        repository.Clear();
        Load(c.document);
        WriteAndCompare();
        c.edit(*this);
        WriteAndCompare(true);
        // A second write without edits keeps the graph.
        WriteAndCompare();
    }
}

// A reference removed, written, restored by undo and written again: the node comes back as one.
TEST_F(RDFXMLWriterStructureTest, BlankNodeReferenceRemovedAndUndone)
{
    Load(XS_HEAD "  <rdf:Description rdf:about=\"#s\">\n"
                 "    <ex:p>\n      <rdf:Description>\n        <ex:v>1</ex:v>\n      </rdf:Description>\n"
                 "    </ex:p>\n  </rdf:Description>\n</rdf:RDF>\n");
    QoRDFUndoStep step;
    Remove(Resource(u"" XS_DOC "#s"), u"" XS_EX "p", &step);
    WriteAndCompare();
    QoRDFUndoStep::PerformBackwards(&step, nullptr);
    const std::string text = WriteAndCompare(true);
    // Nested again or named: no empty element stands for it.
    EXPECT_EQ(text.find("<rdf:Description/>"), std::string::npos) << text;
    WriteAndCompare();
}

// Container items: an rdf:li whose place no longer gives its number is written as rdf:_n; the
// others keep rdf:li.
TEST_F(RDFXMLWriterStructureTest, ListItemsKeepTheirNumbers)
{
    const char* seq = XS_HEAD "  <rdf:Seq rdf:about=\"#seq\">\n    <rdf:li rdf:resource=\"#a\"/>\n"
                              "    <rdf:li rdf:resource=\"#b\"/>\n    <rdf:li rdf:resource=\"#c\"/>\n"
                              "  </rdf:Seq>\n</rdf:RDF>\n";
    struct Case
    {
        const char* name;
        std::function<void(RDFXMLWriterStructureTest&)> edit;
        const char* hunk;
    };
    const Case cases[] = {
        {"remove the first item",
         [](RDFXMLWriterStructureTest& t) { t.Remove(t.Resource(u"" XS_DOC "#seq"), u"" XS_RDF "_1"); },
         "-    <rdf:li rdf:resource=\"#a\"/>\n"
         "-    <rdf:li rdf:resource=\"#b\"/>\n"
         "-    <rdf:li rdf:resource=\"#c\"/>\n"
         "+    <rdf:_2 rdf:resource=\"#b\"/>\n"
         "+    <rdf:_3 rdf:resource=\"#c\"/>\n"},
        {"change the second item's predicate",
         [](RDFXMLWriterStructureTest& t)
         {
             t.Statement(t.Resource(u"" XS_DOC "#seq"), u"" XS_RDF "_2")
                 .SetPredicate(t.repository.RegisterResource(QoRDFResource(u"" XS_EX "other")));
         },
         "-    <rdf:li rdf:resource=\"#b\"/>\n"
         "-    <rdf:li rdf:resource=\"#c\"/>\n"
         "+    <ex:other rdf:resource=\"#b\"/>\n"
         "+    <rdf:_3 rdf:resource=\"#c\"/>\n"},
        {"remove the last item",
         [](RDFXMLWriterStructureTest& t) { t.Remove(t.Resource(u"" XS_DOC "#seq"), u"" XS_RDF "_3"); },
         "-    <rdf:li rdf:resource=\"#c\"/>\n"},
        {"change the first item's object",
         [](RDFXMLWriterStructureTest& t)
         {
             t.Statement(t.Resource(u"" XS_DOC "#seq"), u"" XS_RDF "_1")
                 .SetObjectResource(t.Resource(u"" XS_DOC "#z"));
         },
         "-    <rdf:li rdf:resource=\"#a\"/>\n"
         "+    <rdf:li rdf:resource=\"#z\"/>\n"},
        {"a prefix added: every rdf:li stays",
         [](RDFXMLWriterStructureTest& t)
         { t.repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"b"), QoSymbol(u"http://b.example/"))); },
         "-<rdf:RDF xmlns:rdf=\"" XS_RDF "\" xmlns:ex=\"" XS_EX "\" xml:base=\"" XS_DOC "\">\n"
         "+<rdf:RDF xmlns:rdf=\"" XS_RDF "\" xmlns:ex=\"" XS_EX "\" xml:base=\"" XS_DOC
         "\" xmlns:b=\"http://b.example/\">\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        repository.Clear();
        Load(seq);
        const std::string before = WriteAndCompare();
        c.edit(*this);
        const std::string after = WriteAndCompare(true);
        EXPECT_EQ(RDFXMLHunk(before, after), c.hunk);
        EXPECT_EQ(WriteAndCompare(), after);
    }
}

// A blank node written as the property attributes of its property element: edits of its
// statements keep the link and the node's other statements.
TEST_F(RDFXMLWriterStructureTest, PropertyAttributeNodeKeepsItsStatements)
{
    const StructureCase cases[] = {
        {"add a statement to the node", nullptr,
         [](RDFXMLWriterStructureTest& t)
         { t.Add(t.ObjectOf(u"" XS_DOC "#s", u"" XS_RDF "value"), u"" XS_EX "y", Plain(u"v")); }},
        {"add a resource statement to the node", nullptr,
         [](RDFXMLWriterStructureTest& t)
         {
             t.Add(t.ObjectOf(u"" XS_DOC "#s", u"" XS_RDF "value"), u"" XS_EX "link",
                   t.repository.RegisterResource(QoRDFResource(u"" XS_DOC "#o")));
         }},
        {"change the literal of one attribute", nullptr,
         [](RDFXMLWriterStructureTest& t)
         {
             t.Statement(t.ObjectOf(u"" XS_DOC "#s", u"" XS_RDF "value"), u"" XS_EX "z")
                 .SetObjectLiteral(Plain(u"w2"));
         }},
        {"remove one attribute", nullptr,
         [](RDFXMLWriterStructureTest& t)
         { t.Remove(t.ObjectOf(u"" XS_DOC "#s", u"" XS_RDF "value"), u"" XS_EX "z"); }},
        {"remove both attributes", nullptr,
         [](RDFXMLWriterStructureTest& t)
         {
             QoRDFResource node = t.ObjectOf(u"" XS_DOC "#s", u"" XS_RDF "value");
             t.Remove(node, u"" XS_EX "z");
             t.Remove(node, u"" XS_EX "k");
         }},
    };
    for (const StructureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        repository.Clear();
        Load(XS_HEAD "  <rdf:Description rdf:about=\"#s\">\n    <rdf:value ex:z=\"w\" ex:k=\"1\"/>\n"
                     "  </rdf:Description>\n</rdf:RDF>\n");
        WriteAndCompare();
        c.edit(*this);
        const std::string text = WriteAndCompare(true);
        // The link is never an empty literal.
        EXPECT_EQ(text.find("<rdf:value/>"), std::string::npos) << text;
        WriteAndCompare();
    }
}

namespace
{
// The length of the chain that starts at the resource and follows the predicate; the texts of the
// literals met under the second predicate, when given, in their order.
size_t WalkChain(const QoRDFResource& start, const char16_t* predicate, const char16_t* item,
                 std::vector<std::u16string>* items)
{
    size_t length = 0;
    QoRDFResource at = start;
    while (!at.IsNull())
    {
        QoRDFResource next;
        for (const QoRDFStatement& statement : at.GetStatements())
        {
            if (statement.GetPredicate().GetURI().EqualsText(predicate))
                next = statement.GetObjectIfResource();
            else if (item && items && statement.GetPredicate().GetURI().EqualsText(item))
                items->emplace_back(QoRDFLiteral::Of(statement.GetObject()).GetText().c_str());
        }
        if (next.IsNull() || next.GetURI().EqualsText(u"" XS_RDF "nil"))
            break;
        at = next;
        ++length;
    }
    return length;
}

// A list of literals (a, rdf:first, rdf:rest chain) or a chain of blank nodes, as N-Triples.
std::string DeepNTriples(bool list, size_t n)
{
    std::string nt;
    nt.reserve(n * 80);
    nt += "<" XS_DOC "#s> <" XS_EX "next> _:n0 .\n";
    for (size_t i = 0; i < n; ++i)
    {
        const std::string node = "_:n" + std::to_string(i);
        const std::string next = i + 1 < n ? "_:n" + std::to_string(i + 1) : "<" XS_RDF "nil>";
        if (list)
        {
            nt += node + " <" XS_RDF "first> \"" + std::to_string(i) + "\" .\n";
            nt += node + " <" XS_RDF "rest> " + next + " .\n";
        }
        else if (i + 1 < n)
            nt += node + " <" XS_EX "next> " + next + " .\n";
        else
            nt += node + " <" XS_EX "v> \"end\" .\n";
    }
    return nt;
}

// What a written deep document must give back: the statement count and the whole chain.
void ExpectChain(const QoRDFRepository& repository, bool list, size_t n, const std::string& who)
{
    SCOPED_TRACE(who);
    size_t statements = 0;
    for (const QoRDFResource& resource : repository.GetResources())
        statements += resource.GetStatements().size();
    EXPECT_EQ(statements, list ? 2 * n + 1 : n + 1);
    const QoRDFResource start = repository.FindResourceByText(u"" XS_DOC "#s");
    ASSERT_FALSE(start.IsNull());
    const QoRDFResource head = start.GetStatements().begin()->GetObjectIfResource();
    std::vector<std::u16string> items;
    if (list)
    {
        EXPECT_EQ(WalkChain(head, u"" XS_RDF "rest", u"" XS_RDF "first", &items), n - 1);
        ASSERT_EQ(items.size(), n);
        for (size_t i = 0; i < n; i += n / 10)
            EXPECT_EQ(Utf8(items[i]), std::to_string(i));
    }
    else
        EXPECT_EQ(WalkChain(head, u"" XS_EX "next", nullptr, nullptr), n - 1);
}

// The same for a peer's N-Triples, read as text: the statement count and the whole chain.
void ExpectChainInNTriples(const std::string& nt, bool list, size_t n)
{
    SCOPED_TRACE("rapper");
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> bySubject;
    size_t statements = 0;
    for (size_t at = 0; at < nt.size();)
    {
        size_t end = nt.find('\n', at);
        if (end == std::string::npos)
            end = nt.size();
        const std::string line = nt.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find(' ');
        const size_t second = line.find(' ', first + 1);
        const size_t stop = line.rfind(" .");
        if (first == std::string::npos || second == std::string::npos || stop == std::string::npos)
            continue;
        ++statements;
        bySubject[line.substr(0, first)].emplace_back(line.substr(first + 1, second - first - 1),
                                                      line.substr(second + 1, stop - second - 1));
    }
    EXPECT_EQ(statements, list ? 2 * n + 1 : n + 1);
    const std::string link = list ? "<" XS_RDF "rest>" : "<" XS_EX "next>";
    std::string at = bySubject["<" XS_DOC "#s>"].empty() ? "" : bySubject["<" XS_DOC "#s>"][0].second;
    size_t length = 0;
    size_t items = 0;
    while (!at.empty() && at != "<" XS_RDF "nil>")
    {
        std::string next;
        for (const auto& [predicate, object] : bySubject[at])
        {
            if (predicate == link)
                next = object;
            else if (predicate == "<" XS_RDF "first>" && object == "\"" + std::to_string(items) + "\"")
                ++items;
        }
        if (next.empty() || next == "<" XS_RDF "nil>")
            break;
        at = next;
        ++length;
    }
    EXPECT_EQ(length, n - 1);
    EXPECT_EQ(items, list ? n : 0);
}
} // namespace

// Deep lists and chains of blank nodes written as new documents: nested only as deep as readers
// take (node IDs beyond), written with a flat stack, and read back whole by this program's reader,
// by rapper and by xmllint.
class RDFXMLWriterDeepTest : public RDFXMLWriterStructureTest
{
public:
    void WriteDeep(bool list)
    {
        // Far beyond the 256 nesting levels the writer allows itself, and deep enough that a writer
        // recursing once a link would overflow the small stack many times over.
        const size_t n = 20000;
        NTWriterModel model(DeepNTriples(list, n), u"/tmp/deep.nt");
        ASSERT_TRUE(model.ok);
        const std::string name = list ? "list.rdf" : "chain.rdf";
        const std::string file = folder / name;
        RDFXMLWritten written;
        OnSmallStack([&] { written = WriteRDFXMLText(model.repository, file); });
        ASSERT_NE(written.status, QoRDFXMLWriteContext::STATUS_CHECK_FAILED);
        WriteFile(name, written.text);

        QoRDFRepository again;
        QoRDFProblemList ignored;
        ASSERT_TRUE(ReadRDFXML(again, ignored, file))
            << (ignored.empty() ? "" : RDFXMLProblemText(ignored[0]));
        ExpectChain(again, list, n, "this program's reader");
        again.Clear();

        std::string out;
        if (PeerPresent("/usr/bin/xmllint"))
        {
            EXPECT_EQ(ReaderRunPeer("xmllint --noout " + ReaderQuote(file) + " 2>&1", out), 0) << out;
        }
        if (PeerPresent("/usr/bin/rapper"))
        {
            ASSERT_EQ(
                ReaderRunPeer("rapper -q -i rdfxml -o ntriples " + ReaderQuote(file) + " 2>/dev/null", out),
                0);
            ExpectChainInNTriples(out, list, n);
        }
    }
};

TEST_F(RDFXMLWriterDeepTest, ListOfLiterals)
{
    WriteDeep(true);
}

TEST_F(RDFXMLWriterDeepTest, ChainOfBlankNodes)
{
    WriteDeep(false);
}

// Written into a recorded document, a deep chain stays within the same depth.
TEST_F(RDFXMLWriterStructureTest, DeepChainAddedToARecordedDocument)
{
    Load(XS_HEAD
         "  <rdf:Description rdf:about=\"#s\">\n    <ex:v>1</ex:v>\n  </rdf:Description>\n</rdf:RDF>\n");
    QoRDFResource at = Resource(u"" XS_DOC "#s");
    for (int i = 0; i < 2000; ++i)
    {
        QoRDFResource node(u"urn:x-placeholder");
        node.MakeAnonymous(&repository);
        node = repository.RegisterResource(node);
        Add(at, u"" XS_EX "next", node);
        at = node;
    }
    WriteAndCompare(true);
    if (PeerPresent("/usr/bin/xmllint"))
    {
        std::string out;
        EXPECT_EQ(ReaderRunPeer("xmllint --noout " +
                                    ReaderQuote(folder / ("copy" + std::to_string(writes) + ".rdf")) +
                                    " 2>&1",
                                out),
                  0)
            << out;
    }
}

// Characters that XML 1.0 cannot hold: the check refuses the write with an error at the
// statement and leaves the document as it was; N-Triples escapes them.
TEST_F(RDFXMLWriterStructureTest, CharactersXMLCannotHold)
{
    struct Case
    {
        const char* name;
        const char* literal; // as N-Triples writes it
        bool refused;
    };
    const Case cases[] = {
        {"U+0001", "a\\u0001b", true},
        {"U+0000", "a\\u0000b", true},
        {"U+FFFE", "a\\uFFFEb", true},
        {"U+FFFF", "a\\uFFFF", true},
        {"U+001F", "\\u001F", true},
        {"tab, line feed, carriage return", "a\\tb\\nc\\rd", false},
        {"U+FFFD and a character beyond the BMP", "\\uFFFD\\U0001F600", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string nt = "<" XS_DOC "#s> <" XS_EX "p> \"" + std::string(c.literal) + "\" .\n";
        NTWriterModel model(nt, u"/tmp/chars.nt");
        ASSERT_TRUE(model.ok);
        // N-Triples keeps the text, escaped.
        EXPECT_EQ(model.Write(), nt);

        const std::string name = "chars" + std::to_string(&c - cases) + ".rdf";
        const std::string file = folder / name;
        const RDFXMLWritten written = WriteRDFXMLText(model.repository, file);
        if (!c.refused)
        {
            EXPECT_NE(written.status, QoRDFXMLWriteContext::STATUS_CHECK_FAILED);
            WriteFile(name, written.text);
            QoRDFRepository again;
            QoRDFProblemList ignored;
            EXPECT_TRUE(ReadRDFXML(again, ignored, file));
            EXPECT_EQ(ReaderGraphLines(again), ReaderGraphLines(model.repository));
            again.Clear();
            continue;
        }
        EXPECT_EQ(written.status, QoRDFXMLWriteContext::STATUS_CHECK_FAILED);
        EXPECT_EQ(written.document, nullptr);
        ASSERT_EQ(RDFXMLCountProblems(written.problems, QoRDFProblemEntry::KIND_ERROR), 1u);
        const QoRDFProblemEntry& entry = written.problems.front();
        EXPECT_TRUE(QoRDFStatement(entry.subject).IsSame(model.Find(u"" XS_EX "p")));
    }
}

// A recorded document whose literal is changed to such a text is left as it was.
TEST_F(RDFXMLWriterStructureTest, RefusedEditLeavesTheRecordedDocument)
{
    Load(XS_HEAD
         "  <rdf:Description rdf:about=\"#s\">\n    <ex:p>abc</ex:p>\n  </rdf:Description>\n</rdf:RDF>\n");
    const std::string before = WriteAndCompare();
    const char16_t text[] = {u'x', 0x0001, u'y', 0};
    Statement(Resource(u"" XS_DOC "#s"), u"" XS_EX "p").SetObjectLiteral(Plain(text));
    const RDFXMLWritten written = WriteRDFXMLText(repository, path);
    EXPECT_EQ(written.status, QoRDFXMLWriteContext::STATUS_CHECK_FAILED);
    ASSERT_NE(written.document, nullptr);
    EXPECT_EQ(Utf8(SerializeRDFXMLDocument(written.document).View()), before);
    EXPECT_EQ(RDFXMLCountProblems(written.problems, QoRDFProblemEntry::KIND_ERROR), 1u);
}
