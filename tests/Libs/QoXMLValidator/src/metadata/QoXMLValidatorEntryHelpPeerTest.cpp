// The entry object's help over generated DocBook 5 books (docbook.xsd) and a sample of the W3C
// suite's valid instances, beside python3-xmlschema and xmllint (one process each per test):
// - the elements offered at every child position (mode 0: those after which xmlschema's content-model
//   iteration raises no error; mode 1: those that keep the whole child list valid) and the names
//   flagged required (those xmlschema's validator expects when the content stops at the position);
// - the free attributes of every element with their required flags (xmlschema's attribute uses the
//   element does not carry);
// - what the validators then accept: each offered element, inserted as a copy of one of that name
//   from the same book, leaves the book valid for ours and for xmllint --schema, and names not
//   offered make it invalid.
// The peer program is the allowed-children suite's (QoXMLVal_AllowedChildrenPeer.py).

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorDocBookBooks.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AllowedChildrenPeer.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorLibxml2Pairs.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace entryhelppeer
{
namespace fs = std::filesystem;

constexpr const char* kDocBook = "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd";
constexpr const char16_t* kXsi = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr const char16_t* kXml = u"http://www.w3.org/XML/1998/namespace";

std::string U8(std::u16string_view s)
{
    return SchemaU8(std::u16string(s).c_str());
}

std::string Clark(std::u16string_view ns, std::u16string_view local)
{
    return (ns.empty() ? std::string() : "{" + U8(ns) + "}") + U8(local);
}

std::string Join(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : " ") + n;
    return text;
}

std::string Clark(xmlNodePtr node)
{
    const std::string local = reinterpret_cast<const char*>(node->name);
    return node->ns && node->ns->href
               ? "{" + std::string(reinterpret_cast<const char*>(node->ns->href)) + "}" + local
               : local;
}

std::string PeerProgram()
{
    std::ifstream program(std::string(QO_SOURCE_DIR) +
                          "/tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AllowedChildrenPeer.py");
    std::stringstream text;
    text << program.rdbuf();
    return text.str();
}

class EntryHelpPeer : public SchemaFixture
{
protected:
    // One instance opened for questions: its schema loaded, the document validated, both documents
    // as entities and the entry object installed in the facade as a run installs it.
    struct Opened
    {
        QoXMLData* document = nullptr;
        QoSymbol schema;
        QoSymbol guest;
        QoSymbol instance;
        QoRefHandle<QoXMLValidatorInfoInterface> handle;
        QoXMLValidatorInfoImpl* info = nullptr;
    };

    bool Open(const std::string& schemaPath, const std::string& instancePath, Opened& o)
    {
        QoXMLData* schemaDocument = Load(schemaPath);
        o.document = schemaDocument ? Load(instancePath) : nullptr;
        if (!o.document || !o.document->GetFirstChildElement())
            return false;
        try
        {
            validator->LoadSchemaDocument(o.schema, schemaDocument, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException&)
        {
            facade.GetPendingRecords().clear();
            validator->Reset();
            return false;
        }
        if (!Validate(o.schema, o.document).empty())
        {
            Close(o);
            return false;
        }
        QoXMLVal_entity::Create(o.guest, schemaDocument, QoSymbol(u"urn:schema"));
        QoXMLVal_entity(o.guest).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        QoXMLVal_entity(o.guest).GetImpl()->schema = o.schema;
        QoXMLVal_entity::Create(o.instance, o.document, QoSymbol(u"urn:instance"));
        QoXMLVal_entity(o.instance).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        QoXMLVal_entity(o.instance).AddReferencedEntity(o.guest);
        o.info = new QoXMLValidatorInfoImpl(o.instance, &facade);
        o.handle = o.info;
        facade.SetInfo(o.handle);
        return true;
    }

    void Close(Opened& o)
    {
        if (o.info)
        {
            QoRefHandle<QoXMLValidatorInfoInterface> none;
            facade.SetInfo(none);
            o.handle = nullptr;
            o.info = nullptr;
        }
        if (o.guest.GetPointer())
            // The schema is the validator's: the entity lets go of it without releasing it.
            QoXMLVal_entity(o.guest).GetImpl()->schema = QoSymbol();
        validator->SetGrammar(QoSymbol());
        validator->Reset();
    }

    // Empty when the document is valid, else what the validator raised or recorded.
    std::string Validate(const QoSymbol& schema, QoXMLData* document)
    {
        std::string out;
        try
        {
            validator->SetGrammar(schema);
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& r)
        {
            out = std::to_string(r.kind) + " " + SchemaU8(r.clause) + " @" +
                  (r.node ? SchemaU8(r.node->GetName()) : "-");
        }
        for (const QoXMLValidatorException& r : facade.GetPendingRecords())
            out += (out.empty() ? "pending " : "; ") + std::to_string(r.kind) + " " + SchemaU8(r.clause);
        facade.GetPendingRecords().clear();
        return out;
    }

    // The offered elements at the position as expanded names, and those flagged required.
    static std::set<std::string> Offered(QoXMLValidatorInfoImpl& info, QoXMLData* element,
                                         QoXMLDataChildEntry* position, int32_t mode,
                                         std::set<std::string>* required)
    {
        std::vector<uint8_t> flags;
        QoXMLValidatorMetaDataVector declarations;
        info.GetExpectedElements(element, position, mode, &flags, &declarations);
        std::set<std::string> names;
        for (size_t i = 0; i < declarations.size(); ++i)
        {
            const std::string name =
                Clark(declarations[i]->GetNamespaceText(), declarations[i]->GetNameText());
            names.insert(name);
            if (required && i < flags.size() && flags[i])
                required->insert(name);
        }
        return names;
    }

    // The free attributes of the element as expanded names, "!" after the required ones; the xsi
    // attributes, which xmlschema's attribute uses do not hold, left out.
    static std::string FreeAttributes(QoXMLValidatorInfoImpl& info, QoXMLData* element)
    {
        std::vector<QoString> names;
        std::vector<uint8_t> flags;
        info.GetFreeAttributeNamesOfNode(element, nullptr, &names, &flags, nullptr);
        std::set<std::string> out;
        for (size_t i = 0; i < names.size(); ++i)
        {
            const std::u16string name(names[i].View());
            const size_t colon = name.find(u':');
            const std::u16string local = colon == std::u16string::npos ? name : name.substr(colon + 1);
            std::u16string ns;
            if (colon != std::u16string::npos)
            {
                const std::u16string prefix = name.substr(0, colon);
                const char16_t* bound = prefix == u"xml" ? kXml : element->LookupNamespaceURI(prefix.c_str());
                // "???": no prefix binds the namespace at the element; the xsi attributes are left
                // out, any other stands as "{?}local".
                if (prefix == u"???" || !bound || !*bound)
                {
                    if (local != u"type" && local != u"nil" && local != u"schemaLocation" &&
                        local != u"noNamespaceSchemaLocation")
                        out.insert("{?}" + U8(local) + (i < flags.size() && flags[i] ? "!" : ""));
                    continue;
                }
                ns = bound;
            }
            if (ns == kXsi)
                continue;
            out.insert(Clark(ns, local) + (i < flags.size() && flags[i] ? "!" : ""));
        }
        return Join(out);
    }

    struct Query
    {
        std::string line;   // what the peer reads
        std::string answer; // ours
    };

    // The questions at every element of the document: the children at each position ("mode 0|mode
    // 1|required") and the free attributes.
    void Collect(Opened& o, const std::string& schema, const std::string& instance, QoXMLData* element,
                 const std::string& path, std::vector<Query>& out)
    {
        QoXMLValidatorInfoImpl& info = *o.info;
        const std::string at = schema + "\t" + instance + "\t" + path + "\t";
        out.push_back({"A\t" + at + "0", FreeAttributes(info, element)});
        const std::vector<QoXMLData*> children = QoTestElementChildren(element);
        for (size_t k = 0; k < children.size(); ++k)
            Collect(o, schema, instance, children[k], path + (path.empty() ? "" : "/") + std::to_string(k),
                    out);
        for (size_t k = 0; k <= children.size(); ++k)
        {
            QoXMLDataChildEntry* position = k < children.size() ? QoTestPositionOf(element, children[k]) : nullptr;
            std::set<std::string> required;
            const std::set<std::string> m0 = Offered(info, element, position, 0, &required);
            const std::set<std::string> m1 = Offered(info, element, position, 1, nullptr);
            out.push_back({at + std::to_string(k), Join(m0) + "|" + Join(m1) + "|" + Join(required)});
        }
    }

    // The peer's attribute answer with "{ns}local" written "{?}local" where ours has that: a namespace
    // no prefix binds at the element.
    static std::string Unbound(const std::string& peer, const std::string& ours)
    {
        if (ours.find("{?}") == std::string::npos)
            return peer;
        std::set<std::string> names;
        std::istringstream in(peer);
        for (std::string n; in >> n;)
        {
            const size_t close = n.find('}');
            const std::string unbound = close == std::string::npos ? n : "{?}" + n.substr(close + 1);
            names.insert(
                ours.find(unbound) != std::string::npos && ours.find(n) == std::string::npos ? unbound : n);
        }
        return Join(names);
    }

    // Compares the answers; "skip" where the peer has no answer (no content group, a type it could
    // not find). Lines whose instance is listed are the peer's faults.
    static void Compare(const std::vector<Query>& queries, const std::vector<std::string>& answers,
                        const std::set<std::string>& peerFaults, size_t& compared,
                        allowedchildrenpeer::Causes& causes)
    {
        ASSERT_EQ(answers.size(), queries.size());
        size_t mismatches = 0;
        std::string report;
        for (size_t i = 0; i < queries.size(); ++i)
        {
            if (answers[i] == "skip")
                continue;
            ++compared;
            if (queries[i].line.rfind("A\t", 0) == 0
                    ? Unbound(answers[i], queries[i].answer) == queries[i].answer
                    : allowedchildrenpeer::Agree(queries[i].answer, answers[i], causes))
                continue;
            const std::string& line = queries[i].line;
            const size_t start = line.find('\t', line.rfind("A\t", 0) == 0 ? 2 : 0) + 1;
            if (peerFaults.count(fs::path(line.substr(start, line.find('\t', start) - start)).filename()))
                continue;
            if (++mismatches <= 30)
                report += line + "\n  ours: " + queries[i].answer + "\n  peer: " + answers[i] + "\n";
        }
        EXPECT_EQ(mismatches, 0u) << report;
    }
};

// The valid instances (XML Schema 1.0) of the one-document schemas the suite holds valid.
std::vector<std::pair<std::string, std::string>> SuiteValidInstances(size_t step)
{
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    std::vector<std::pair<std::string, std::string>> all;
    for (const char* set :
         {"msMeta/Particles_w3c.xml", "msMeta/ModelGroups_w3c.xml", "msMeta/Element_w3c.xml",
          "msMeta/Attribute_w3c.xml", "msMeta/AttributeGroup_w3c.xml", "msMeta/ComplexType_w3c.xml",
          "msMeta/Wildcards_w3c.xml", "sunMeta/AttrUse.testSet", "sunMeta/CType.testSet",
          "boeingMeta/BoeingXSDTestSet.testSet"})
        for (const QoSchemaSuite::InstanceCase& c : QoSchemaSuite::ReadInstanceCases((suite / set).string()))
            if (c.valid)
                all.emplace_back(c.schema, c.instance);
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i < all.size(); i += step)
    {
        std::error_code size;
        if (fs::file_size(all[i].second, size) <= 8192 && !size)
            out.push_back(all[i]);
    }
    return out;
}

// Allowed children with their required flags and free attributes at every element of two DocBook
// books and of a sample of the suite's valid instances.
TEST_F(EntryHelpPeer, ChildrenRequiredFlagsAndFreeAttributesMatchXmlschema)
{
    if (!fs::exists(kDocBook))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml is not installed: " << kDocBook;
    }
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "no python3 for python3-xmlschema";
    }
    std::vector<std::pair<std::string, std::string>> cases;
    for (int seed = 1; seed <= 2; ++seed)
    {
        const fs::path book = folder / ("book" + std::to_string(seed) + ".xml");
        std::ofstream(book, std::ios::binary) << docbookbooks::DocBookBook(seed, 2);
        cases.emplace_back(kDocBook, book.string());
    }
    const size_t books = cases.size();
    // Every twelfth small instance; QO_SAMPLE_WHOLE_SETS=1 takes every one.
    const char* whole = std::getenv("QO_SAMPLE_WHOLE_SETS");
    for (auto& c : SuiteValidInstances(whole && std::string(whole) == "1" ? 1 : 12))
        cases.push_back(std::move(c));
    ASSERT_GT(cases.size(), 60u);

    std::vector<Query> queries;
    size_t opened = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Opened o;
        if (!Open(cases[i].first, cases[i].second, o))
        {
            // Our verdicts on the suite are the suite tests' business; the books must be valid.
            EXPECT_GE(i, books) << cases[i].second << " is not valid for our validator";
            continue;
        }
        ++opened;
        Collect(o, cases[i].first, cases[i].second, o.document->GetFirstChildElement(), "", queries);
        Close(o);
    }
    std::vector<std::string> lines;
    for (const Query& q : queries)
        lines.push_back(q.line);
    std::vector<std::string> answers;
    try
    {
        answers = PythonPeer::Run(PeerProgram(), lines);
    }
    catch (const std::exception& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema does not answer: " << e.what();
    }
    size_t compared = 0;
    allowedchildrenpeer::Causes causes;
    // The peer's faults: its iteration takes an element past a maximum (Id005, Ib005, Ij005, and in
    // the whole sets B014, Ie002, Ie011, If001 to If004, Ij006, M003: a choice's alternative taken again
    // as a new round of a choice that occurs once); it
    // leaves out a document that another imports (schG3); it gives a member of a substitution group
    // declared without a type anyType, not the head's type (elemT067).
    Compare(queries, answers,
            {"particlesId005.xml", "particlesIb005.xml", "particlesIj005.xml", "particlesB014.xml",
             "particlesIe002.xml", "particlesIe011.xml", "particlesIf001.xml", "particlesIf002.xml",
             "particlesIf003.xml", "particlesIf004.xml", "particlesIj006.xml", "particlesM003.xml",
             "schG3.xml", "elemT067.xml"},
            compared, causes);
    EXPECT_GT(compared, queries.size() / 2);
    std::cout << opened << " documents, " << queries.size() << " questions, " << compared
              << " compared; by cause: " << causes.unflaggedMembers
              << " positions with choice or all members expected and left unflagged, "
              << causes.flaggedOptional << " with a name flagged where the content may end\n";
}
// The names of the files xmllint --noout --schema judged valid, from one run over all of them.
std::set<std::string> XmllintValid(const std::string& schema, const std::vector<std::string>& files)
{
    std::set<std::string> valid;
    std::string command = "/usr/bin/xmllint --noout --nonet --schema '" + schema + "'";
    for (const std::string& f : files)
        command += " '" + f + "'";
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return valid;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string text(line);
        const std::string suffix = " validates\n";
        if (text.size() > suffix.size() &&
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
            valid.insert(text.substr(0, text.size() - suffix.size()));
    }
    pclose(pipe);
    return valid;
}

// Removes xml:id from the element and its descendants, so that a copy repeats no ID.
void DropIds(xmlNodePtr node)
{
    if (node->type != XML_ELEMENT_NODE)
        return;
    if (xmlAttrPtr id = xmlHasNsProp(node, BAD_CAST "id", XML_XML_NAMESPACE))
        xmlRemoveProp(id);
    for (xmlNodePtr c = node->children; c; c = c->next)
        DropIds(c);
}

// Elements offered in mode 1 at every child position of every element of a DocBook book, inserted there as a
// copy (its IDs dropped) of the first element of that name in the book, leaves the book valid for our
// validator and for xmllint --schema; a name of the book that is not offered there, inserted the same way,
// makes it invalid for both. The names are taken in turn so that each place tries a few and the book's names
// all come round.
TEST_F(EntryHelpPeer, OfferedElementsInsertedKeepTheBookValid)
{
    if (!fs::exists(kDocBook) || !fs::exists("/usr/bin/xmllint"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml or xmllint is not installed";
    }
    const fs::path book = folder / "book.xml";
    std::ofstream(book, std::ios::binary) << docbookbooks::DocBookBook(3, 1);
    Opened o;
    ASSERT_TRUE(Open(kDocBook, book.string(), o));
    xmlDocPtr doc = xmlReadFile(book.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);

    // Our elements beside libxml2's, in document order; the first of each name is its donor.
    const std::vector<std::pair<QoXMLData*, xmlNodePtr>> elements =
        QoTestElementPairs(o.document->GetFirstChildElement(), xmlDocGetRootElement(doc));
    ASSERT_FALSE(elements.empty());
    std::map<std::string, xmlNodePtr> donors;
    for (const auto& [ours, theirs] : elements)
        donors.emplace(Clark(theirs), theirs);

    struct Variant
    {
        std::string file;
        std::string what;
        bool offered;
    };
    std::vector<Variant> variants;
    std::vector<std::string> names;
    for (const auto& [name, donor] : donors)
        names.push_back(name);
    QoTestForEachSampledInsertion(
        elements, names, 2, 1,
        [&](QoXMLData* parent, QoXMLDataChildEntry* position)
        { return Offered(*o.info, parent, position, 1, nullptr); },
        [&](const QoTestInsertion& at)
        {
            xmlNodePtr copy = xmlDocCopyNode(donors[at.name], doc, 1);
            DropIds(copy);
            QoTestInsertTheirs(at, copy);
            const std::string file = folder / ("v" + std::to_string(variants.size()) + ".xml");
            xmlSaveFile(file.c_str(), doc);
            xmlUnlinkNode(copy);
            xmlFreeNode(copy);
            variants.push_back(
                {file, at.name + " into " + Clark(at.theirs) + " at " + std::to_string(at.k), at.offered});
        });
    xmlFreeDoc(doc);
    // The entry object goes before the variants are validated; the schema stays.
    QoRefHandle<QoXMLValidatorInfoInterface> none;
    facade.SetInfo(none);

    std::vector<std::string> files;
    for (const Variant& v : variants)
        files.push_back(v.file);
    const std::set<std::string> xmllintValid = XmllintValid(kDocBook, files);
    size_t offered = 0, mismatches = 0;
    std::string report;
    for (const Variant& v : variants)
    {
        QoXMLData* variant = Load(v.file);
        ASSERT_NE(variant, nullptr) << v.file;
        const std::string ours = Validate(o.schema, variant);
        const bool theirs = xmllintValid.count(v.file) != 0;
        offered += v.offered ? 1 : 0;
        if (ours.empty() == v.offered && theirs == v.offered)
            continue;
        if (++mismatches <= 30)
            report += (v.offered ? "offered " : "not offered ") + v.what + ": ours " +
                      (ours.empty() ? "valid" : "invalid (" + ours + ")") + ", xmllint " +
                      (theirs ? "valid" : "invalid") + "\n";
    }
    EXPECT_EQ(mismatches, 0u) << report;
    EXPECT_GT(offered, 100u);
    EXPECT_GT(variants.size() - offered, 50u);
    std::cout << variants.size() << " insertions, " << offered << " of offered names\n";
    Close(o);
}
} // namespace entryhelppeer
