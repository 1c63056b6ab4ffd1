// Sample documents for every global element of whole schema sets, and for every element type of real
// DTDs, in the three optimisation modes. Each document is judged by the project, libxml2 (what xmllint
// --schema and --valid run, in this process) and python3-xmlschema (schemas; one process per set) or
// SAX2Count -v=always (DTDs; one process per set). Per set a table is printed: documents, valid per
// judge, parts left to the user (placeholders, strict-wildcard elements, xsi:type values: counted apart,
// not judged), failures by line. Every other verdict that is not "valid" must be listed below with its
// cause; an unlisted one fails, and so does a listed one that no longer shows.
//
// The suites are sampled, every k-th schema in metadata order (every k-th element type of a DTD), so
// that each set stays within seconds under the sanitizers; QO_SAMPLE_WHOLE_SETS=1 runs all of them.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenMsg.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleJudges.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/Libxml2Verdict.h"
#include "tests/support/MissingPrerequisite.h"

namespace wholesets
{
namespace fs = std::filesystem;

// Gives an empty string for a null symbol and for one without characters, so callers may pass an
// error or exception value that was not set.
std::string ValueText(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? QoString(s.c_str()).ToUTF8String() : std::string();
}

bool EverySchema()
{
    // Only the exact value "1" turns the full run on; an unset variable, an empty one or "0" keeps
    // the strides.
    const char* all = std::getenv("QO_SAMPLE_WHOLE_SETS");
    return all && std::string(all) == "1";
}

std::string Read(const fs::path& path)
{
    // Binary mode keeps the line ends as they are in the file, and a file that cannot be opened
    // comes back as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement may contain the text it
    // replaces: the wsdl-soap.xsd copy relies on this, as its new text starts with the old one.
    // The text searched for must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A verdict other than "valid" that a judge gives for a reason the generator cannot mend: the set, the
// schema (test name or file name), the element ("*" for every one), the judge, the cause.
struct KnownDifference
{
    // The name given to RunSchemaSet or RunDTD. For a DTD set the schema field repeats this name,
    // because RunDTD notes its differences under the set's own name.
    const char* set;
    const char* schema;
    const char* element;
    // One of "generator", "project", "libxml2", "xmlschema", "xmlschema-schema" (python3-xmlschema
    // refuses the schema itself) and "SAX2Count"; the comparison is exact, so a misspelt judge
    // never matches.
    const char* judge;
    // For the reader of the list only: the matching and the messages do not use it.
    const char* cause;
};

// Differences keeps pointers to these rows and tells them apart by address, so the array has to
// stay in place for the whole run.
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleWholeSetsKnown.inc"
};

// What one set came to.
struct Table
{
    // Documents counts generation attempts. Each one ends as a failure, as left to the user, or as
    // judged, so judged is what remains of documents after the other two.
    size_t schemas = 0, documents = 0, judged = 0;
    // A judge's number can stay below judged without a listed difference, for example when libxml2
    // did not load the schema and was not asked.
    std::map<std::string, size_t> valid; // per judge
    // These count message lines, not documents: a document with two placeholders adds two.
    size_t placeholders = 0, strictWildcards = 0, xsiTypes = 0;
    // The key is what FailureClass returns, so several lines of one failed document form one
    // joined key.
    std::map<std::string, size_t> failures; // by line, "abstract" for abstract declarations
    std::map<std::string, size_t> notLoaded;

    // Writes one table row. The cells of the three maps appear only for keys that were counted, so
    // a judge without a single valid document has no cell at all.
    void Print(const std::string& set, std::ostream& out) const
    {
        out << "| " << set << " | schemas " << schemas << " | documents " << documents << " | judged "
            << judged;
        for (const auto& [judge, n] : valid)
            out << " | valid by " << judge << " " << n;
        out << " | placeholders " << placeholders << " | strict-wildcard elements " << strictWildcards
            << " | xsi:type left " << xsiTypes;
        for (const auto& [line, n] : failures)
            out << " | failed " << line << ": " << n;
        for (const auto& [by, n] : notLoaded)
            out << " | grammar not loaded by " << by << ": " << n;
        out << " |\n";
    }
};

// The differences found, matched against the list.
class Differences
{
public:
    // Picks the rows of this set once, so that Note and Finish need not compare the set name
    // again.
    explicit Differences(std::string s) : set(std::move(s))
    {
        for (const KnownDifference& k : knownDifferences)
            if (set == k.set)
                known.push_back(&k);
    }

    // A verdict other than valid; the document text for the failure message.
    void Note(const std::string& schema, const std::string& element, const std::string& judge,
              const std::string& detail)
    {
        // The mode is not part of a row, so one row covers the same verdict in all three modes.
        // The first matching row is marked and ends the search; a later row for the same verdict,
        // such as a named element behind a "*" row, stays unmarked and Finish can report it.
        for (const KnownDifference* k : known)
            if (schema == k->schema && (std::string(k->element) == "*" || element == k->element) &&
                judge == k->judge)
            {
                seen.insert(k);
                return;
            }
        // A non-fatal failure, so the rest of the set still runs. The text is cut at 4000
        // characters because a sample document can be long.
        ADD_FAILURE() << set << ": " << schema << " " << element << ": not valid for " << judge << "\n"
                      << detail.substr(0, 4000);
    }

    // Every listed difference of a schema (and, when given, an element) that ran must have shown. Test
    // names repeat across a suite's test sets: with the pairs given, a listed element must have run
    // under that schema name.
    void Finish(const std::set<std::string>& ran, const std::set<std::string>* elements = nullptr,
                const std::set<std::pair<std::string, std::string>>* pairs = nullptr) const
    {
        // A row counts as outdated only if its schema ran: rows of schemas that the stride passed
        // over, or that the project did not load, are left alone. A "*" row needs no particular
        // element to have run, while a row with a named element is checked against whichever of
        // the two sets the caller gave.
        for (const KnownDifference* k : known)
            if (ran.count(k->schema) && !seen.count(k) &&
                (!elements || std::string(k->element) == "*" || elements->count(k->element)) &&
                (!pairs || std::string(k->element) == "*" || pairs->count({k->schema, k->element})))
                ADD_FAILURE() << set << ": " << k->schema << " " << k->element << " (" << k->judge
                              << ") is listed but shows no more";
    }

private:
    std::string set;
    std::vector<const KnownDifference*> known;
    std::set<const KnownDifference*> seen;
};

// One generated document and the lines that came with it.
struct Sample
{
    bool ok = false;
    // What the generator says of DecisionsReplayed after the run; the set runs expect it to be
    // true for failed documents too.
    bool replayed = true;
    std::string xml;
    // The message numbers in the order the generator wrote them; LeftToUser and FailureClass work
    // from these alone.
    std::vector<int32_t> lines;
};

// Builds one document for the element declaration in the given mode and returns it as text. The
// tree belongs to this function and is deleted before it returns, so that only the text and the
// line numbers live on.
Sample Generate(const QoSymbol& root, int32_t mode)
{
    Sample out;
    QoXMLValidatorSampleXMLSettings settings;
    settings.optimization = mode;
    settings.schemaAssignment = 2;
    settings.targetKind = 1;
    QoXMLData* document = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDocument, nullptr);
    QoXMLValidatorSampleXMLMessageList lines;
    {
        // The generator writes into the list declared outside this block. The block ends the
        // generator before the lines are read and the tree is written out and deleted.
        QoXMLValidatorSampleXMLGeneratorImpl generator(settings, &lines);
        out.ok = generator.Generate(root, document);
        out.replayed = generator.DecisionsReplayed();
    }
    for (const QoXMLAppOutputMsgLineHandle& line : lines)
        out.lines.push_back(line->GetMessageId(0));
    // Only the root element is written, not the document node around it, so that RunDTD can put
    // its own DOCTYPE in front. Without a root element the text stays empty.
    if (QoXMLData* element = document->GetFirstChildElement())
    {
        QoXMLDataWriteOptions options(0, u"", true, false, u"", nullptr, false, true, 0, true);
        QoString text;
        long long position = 0;
        element->WriteXML(text, position, 0, &options);
        out.xml = text.ToUTF8String();
    }
    delete document;
    return out;
}

// The lines that leave a part of the document to the user; counted apart.
bool LeftToUser(const Sample& s, Table& table)
{
    bool user = false;
    for (int32_t line : s.lines)
    {
        table.placeholders += line == 19382;
        table.strictWildcards += line == 19383;
        table.xsiTypes += line == 19384;
        user |= line == 19382 || line == 19383 || line == 19384;
    }
    return user;
}

// Joins the message numbers of a failed document into one key for the table and for the failure
// text.
std::string FailureClass(const Sample& s)
{
    std::string out;
    for (int32_t line : s.lines)
        if (line != 19885 && line != 19887)
            out += (out.empty() ? "" : "+") + std::to_string(line);
    return out.empty() ? "no line" : out;
}

// python3-xmlschema, one process for a whole set: each line names a schema and a document, the answer
// per line is "valid", "invalid: <error>" or "schema: <error>". The schema for schemas is its own
// meta-schema: it will not load the XML Schema namespace a second time.
std::vector<std::string> XmlschemaVerdicts(const fs::path& folder,
                                           const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // Verdict number k belongs to pair number k; the caller relies on this order. A tab separates
    // the two paths and a line end closes the pair, so neither may occur in a path.
    const fs::path list = folder / "xmlschema.list";
    {
        // The block closes the list, and with that writes it out in full, before the process below
        // reads it.
        std::ofstream out(list, std::ios::binary);
        for (const auto& [schema, document] : pairs)
            out << schema << "\t" << document << "\n";
    }
    const fs::path script = folder / "judge.py";
    // Schemas are cached by path, so each is compiled once however many documents it has. A
    // refused schema is cached as its error text and printed for each of its documents, which
    // keeps the answers at one per input line. Errors are folded onto a single line and cut short
    // for the same reason.
    std::ofstream(script) << "import sys, xmlschema\n"
                             "schemas = {}\n"
                             "for line in open(sys.argv[1]):\n"
                             "    schema, document = line.rstrip('\\n').split('\\t')\n"
                             "    if schema not in schemas:\n"
                             "        try:\n"
                             "            if schema.endswith('/XMLSchema.xsd'):\n"
                             "                schemas[schema] = xmlschema.XMLSchema10.meta_schema\n"
                             "            else:\n"
                             "                schemas[schema] = xmlschema.XMLSchema10(schema)\n"
                             "        except Exception as e:\n"
                             "            schemas[schema] = 'schema: ' + ' '.join(str(e).split())[:200]\n"
                             "    if isinstance(schemas[schema], str):\n"
                             "        print(schemas[schema], flush=True); continue\n"
                             "    try:\n"
                             "        schemas[schema].validate(document)\n"
                             "        print('valid', flush=True)\n"
                             "    except Exception as e:\n"
                             "        print('invalid: ' + ' '.join(str(e).split())[:300], flush=True)\n";
    // The error stream is thrown away so that only verdict lines arrive; a script that stops early
    // shows up as too few verdicts.
    const std::string command = "/usr/bin/python3 " + script.string() + " " + list.string() + " 2>/dev/null";
    std::vector<std::string> out;
    // If the process cannot be started the result is empty, and the caller's comparison of the
    // counts reports it when there were documents to judge.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    // One fgets call must yield one whole verdict. The script cuts its errors at 300 characters,
    // which fits in this buffer even at four bytes per character.
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        std::string line(buffer);
        // Without the line end the caller can compare the verdict with "valid" exactly.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        out.push_back(line);
    }
    pclose(pipe);
    return out;
}

// SAX2Count -v=always over a list of documents, one process: the files it reported an error for,
// with the first message.
std::map<std::string, std::string> SAX2CountErrors(const fs::path& folder,
                                                   const std::vector<std::string>& files)
{
    const fs::path list = folder / "sax2count.list";
    {
        std::ofstream out(list, std::ios::binary);
        for (const std::string& f : files)
            out << f << "\n";
    }
    // The two output streams are merged, so that reports are found on whichever of them the
    // program writes them to.
    const std::string command = "SAX2Count -v=always -l " + list.string() + " 2>&1";
    std::map<std::string, std::string> errors;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return errors;
    char buffer[8192];
    std::string current;
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // "Error at file /path, line 1, char 2" then "  Message: ..."
        if (size_t at = line.find(" at file "); at != std::string::npos)
        {
            const size_t start = at + 9;
            current = line.substr(start, line.find(", line", start) - start);
            // emplace leaves an entry that is already there, so a file with several errors keeps
            // the place of the first one.
            errors.emplace(current, line);
        }
        else if (line.find("Message:") != std::string::npos && !current.empty())
        {
            // Completes the entry of the place read just before. Clearing the name afterwards
            // means that a message line without a place of its own is not added to the wrong file.
            errors[current] += " " + line;
            current.clear();
        }
    }
    pclose(pipe);
    return errors;
}

// libxml2 spends many minutes compiling a few counted content models of the suites: not judged by it.
bool Libxml2TooSlow(const std::string& path)
{
    // The names start with a slash, so only a whole file name matches. The length is compared
    // first because the subtraction below would wrap around for a shorter path.
    for (const char* name : {"/particlesZ012.xsd", "/particlesZ015.xsd", "/particlesZ020.xsd"})
        if (path.size() > std::strlen(name) &&
            path.compare(path.size() - std::strlen(name), std::string::npos, name) == 0)
            return true;
    return false;
}

// A schema of a set: the name differences are listed by, and the main document.
struct SetSchema
{
    // Need not be unique within a set; the path is what the judges open.
    std::string name;
    std::string path;
};

// Runs sets of schemas. A test gathers its schemas and passes them to RunSchemaSet, which loads
// one after the other, generates documents for its elements and asks the project and libxml2 at
// once; python3-xmlschema is asked at the end for the whole set, because starting it per document
// would be slow. The validator, its facade and the folder come from the base fixture and are
// shared by all schemas of a set, so their state is cleared between uses.
class SampleWholeSetsTest : public SchemaFixture
{
protected:
    // The project's verdict on the document under the schema: empty when valid, else the clause.
    std::string ProjectVerdict(const QoSymbol& schema, const std::string& xml)
    {
        // The text is parsed again instead of validating the generated tree, so the project judges
        // the same characters as the other judges do.
        QoXMLScannerDriver driver(false);
        QoXMLData* document =
            driver.ParseStringToEntityDocument(QoString::FromUTF8(xml).c_str(), 1, false, nullptr, false);
        if (!document)
            return "not well-formed";
        std::string verdict;
        validator->SetGrammar(schema);
        try
        {
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& e)
        {
            // Starts with "kind", so the verdict of a refused document is never empty and an empty
            // one can stand for valid.
            verdict = "kind " + std::to_string(e.kind) + " " + SchemaU8(e.clause) + " " + ValueText(e.value);
        }
        // Reached after a refusal too, since the exception is caught above. Records, grammar and
        // namespace context are dropped so that nothing of this document reaches the next verdict,
        // and the document is deleted only after the validator has let go of the context.
        facade.GetPendingRecords().clear();
        validator->SetGrammar(QoSymbol());
        validator->SetInstanceNamespaceContext(nullptr);
        document->DeleteSelf();
        return verdict;
    }

    // Every global element of every k-th schema, three modes, judged by all three.
    void RunSchemaSet(const std::string& set, const std::vector<SetSchema>& all, size_t stride)
    {
        if (EverySchema())
            stride = 1;
        Table table;
        Differences differences(set);
        std::set<std::string> ran;
        std::set<std::pair<std::string, std::string>> ranPairs;
        // What is needed to report a verdict that arrives only after the loop. An entry is added
        // together with its pair for python3-xmlschema, so the same index names both.
        struct Pending
        {
            std::string schema, element, xml;
        };
        std::vector<Pending> pending;
        std::vector<std::pair<std::string, std::string>> pythonPairs;
        // Starts with the first schema: a stride of 40 takes the entries 0, 40, 80 and so on.
        for (size_t i = 0; i < all.size(); i += stride)
        {
            const SetSchema& entry = all[i];
            SCOPED_TRACE(entry.name + " " + entry.path);
            QoSymbol schema;
            QoXMLData* document = Load(entry.path);
            try
            {
                // A file that could not be read takes the same way out as a schema that the
                // project refuses.
                if (!document)
                    throw QoXMLValidatorException();
                validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
            }
            catch (const QoXMLValidatorException&)
            {
                // Counted here and left out of ran and of the schema count, so Finish does not ask
                // for the rows listed for this schema. The validator is reset because the load may
                // have stopped halfway.
                ++table.notLoaded["project"];
                validator->Reset();
                facade.GetPendingRecords().clear();
                continue;
            }
            // Stays null for the schemas that libxml2 is not asked about, so the test further down
            // checks the pointer before Ready.
            std::unique_ptr<Libxml2Judge> libxml2;
            if (Libxml2TooSlow(entry.path))
                ++table.notLoaded["libxml2 (minutes on counted models)"];
            else
            {
#if defined(__SANITIZE_ADDRESS__)
                // libxml2 loses a few bytes on some of the suite's schemas: the peer's leak, not ours.
                __lsan::ScopedDisabler peerLeaksIgnored;
#endif
                // Set before the schema is compiled, so that its imports and includes cannot fetch
                // anything from the network.
                xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
                libxml2 = std::make_unique<Libxml2Judge>(entry.path);
                if (!libxml2->Ready())
                    ++table.notLoaded["libxml2"];
            }
            ++table.schemas;
            ran.insert(entry.name);
            auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
            QoSymbol::Iterator it(s->GetSpace(SymbolSpaceElements).NewIteratorImpl());
            for (it.First(); it.IsValid(); it.Next())
            {
                QoSymbol element = it.GetCurrent();
                // An entry of the element table is either the declaration itself or a pair that
                // holds it in second place; an entry that is neither is skipped.
                if (!AsElementDeclaration(element) && element.GetPointer())
                    element = element.GetPairSecond();
                QoXMLVal_ElementDeclarationImpl* declaration = AsElementDeclaration(element);
                if (!declaration)
                    continue;
                const std::string name = SchemaU8(declaration->GetComponentName().c_str());
                // Recorded before anything is generated, so that a listed "generator" difference
                // of an element that fails also counts as having run.
                ranPairs.emplace(entry.name, name);
                for (int32_t mode : {0, 1, 2})
                {
                    SCOPED_TRACE(name + " mode " + std::to_string(mode));
                    const Sample sample = Generate(element, mode);
                    ++table.documents;
                    EXPECT_TRUE(sample.replayed);
                    if (!sample.ok)
                    {
                        // An abstract element cannot appear in a document itself, so a failure
                        // here is expected: it is counted but needs no row in the list.
                        if (declaration->IsAbstract())
                            ++table.failures["abstract"];
                        else
                        {
                            ++table.failures[FailureClass(sample)];
                            differences.Note(entry.name, name, "generator",
                                             "failed with " + FailureClass(sample));
                        }
                        continue;
                    }
                    // Counts the parts left to the user and ends this mode here: a document with a
                    // placeholder would be refused for a reason already known.
                    if (LeftToUser(sample, table))
                        continue;
                    ++table.judged;
                    const std::string ours = ProjectVerdict(schema, sample.xml);
                    if (ours.empty())
                        ++table.valid["project"];
                    else
                        differences.Note(entry.name, name, "project", ours + "\n" + sample.xml);
                    if (libxml2 && libxml2->Ready())
                    {
#if defined(__SANITIZE_ADDRESS__)
                        __lsan::ScopedDisabler peerLeaksIgnored;
#endif
                        if (libxml2->Accepts(sample.xml))
                            ++table.valid["libxml2"];
                        else
                            differences.Note(entry.name, name, "libxml2", sample.xml);
                    }
                    // Numbered by the entry about to be added, so d0.xml belongs to the first
                    // entry of pending. The name is taken before the push below; taking it
                    // afterwards would shift the numbers by one.
                    const fs::path file = folder / ("d" + std::to_string(pending.size()) + ".xml");
                    std::ofstream(file, std::ios::binary) << sample.xml;
                    pythonPairs.emplace_back(entry.path, file.string());
                    pending.push_back({entry.name, name, sample.xml});
                }
            }
            // Only after the last element of the schema, since ProjectVerdict sets this schema as
            // the grammar for each of its documents.
            validator->Reset();
            facade.GetPendingRecords().clear();
        }
        const std::vector<std::string> verdicts = XmlschemaVerdicts(folder.Path(), pythonPairs);
        // The verdicts are matched to documents by index alone, so one missing answer could put
        // all later ones on the wrong document. The function ends here in that case, without
        // Finish and without a table.
        ASSERT_EQ(verdicts.size(), pending.size()) << "python3-xmlschema did not judge every document";
        std::set<std::string> schemaRefused;
        for (size_t k = 0; k < pending.size(); ++k)
        {
            // Three outcomes: valid, a schema that was refused, and an invalid document. The
            // refusal is repeated for each document of the schema, so the set of names counts the
            // schema once, while the difference is noted under a judge name of its own.
            if (verdicts[k] == "valid")
                ++table.valid["xmlschema"];
            else if (verdicts[k].rfind("schema: ", 0) == 0)
            {
                if (schemaRefused.insert(pending[k].schema).second)
                    ++table.notLoaded["xmlschema"];
                differences.Note(pending[k].schema, pending[k].element, "xmlschema-schema", verdicts[k]);
            }
            else
                differences.Note(pending[k].schema, pending[k].element, "xmlschema",
                                 verdicts[k] + "\n" + pending[k].xml);
        }
        // The pairs are passed because one test name can stand for several schemas: a row for an
        // element is expected only if that element ran under that name.
        differences.Finish(ran, nullptr, &ranPairs);
        // A set in which no schema loaded or no element was found would otherwise pass without
        // having tested anything.
        EXPECT_GT(table.documents, 0u);
        std::ostringstream out;
        out << "(every " << stride << ". of " << all.size() << " schemas) ";
        table.Print(set, out);
        std::cout << out.str();
    }

    // The expected-valid schema tests of the metadata files, in their order.
    static std::vector<SetSchema> SuiteSchemas(const std::vector<std::string>& metadata)
    {
        // Schemas that the suite expects to be refused are left out, as there is no document to
        // make for them. The first document of a test is taken as the main one, so the list of
        // documents must not be empty.
        std::vector<SetSchema> out;
        for (const std::string& m : metadata)
            for (const QoSchemaSuite::SchemaCase& c :
                 QoSchemaSuite::ReadSchemaCases(std::string(QO_TESTDATA_DIR) + "/xsdtests/" + m))
                if (c.expectedValid)
                    out.push_back({c.name, c.documents.front()});
        return out;
    }

    // Gives the files relative to the xsdtests folder, the form that SuiteSchemas expects.
    static std::vector<std::string> MetadataFiles(const std::string& folder)
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(fs::path(QO_TESTDATA_DIR) / "xsdtests" / folder))
        {
            const std::string name = e.path().filename().string();
            if (name.find("ChangeLog") == std::string::npos && e.path().extension() != ".suite")
                out.push_back(folder + "/" + name);
        }
        // The order in which a directory is read is not fixed. Sorting makes a stride pick the
        // same schemas on each machine, which the list of known differences depends on.
        std::sort(out.begin(), out.end());
        return out;
    }

    void RequireSuites()
    {
        // The msMeta folder stands for all the suites; the other folders are not looked for.
        if (!fs::exists(fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta"))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C suites are not here";
        }
        // Looked for at the same absolute path that XmlschemaVerdicts starts.
        if (!fs::exists("/usr/bin/python3"))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
        }
    }

    // A copy of a schema in the folder with its references made local.
    std::string LocalCopy(const fs::path& from, const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& replacements)
    {
        // The replacements run in the given order, so a later one also sees the text put in by an
        // earlier one. The copies of a test share one folder, which keeps relative references
        // between them working.
        std::string text = Read(from);
        for (const auto& [a, b] : replacements)
            Replace(text, a, b);
        const fs::path to = folder / name;
        std::ofstream(to, std::ios::binary) << text;
        return to.string();
    }
};

TEST_F(SampleWholeSetsTest, SchemaForSchemas)
{
    RequireSuites();
    const std::string shared = std::string(QO_SOURCE_DIR) + "/../shared/w3c/";
    // The DTDs go beside the schema's copy because its DOCTYPE names them relative to its own
    // place.
    for (const char* dtd : {"XMLSchema.dtd", "datatypes.dtd"})
        fs::copy_file(shared + dtd, folder / dtd);
    // The copy must keep this file name: the judging script recognises the schema for schemas by
    // it and uses its built-in meta-schema.
    const std::string path = LocalCopy(shared + "XMLSchema.xsd", "XMLSchema.xsd",
                                       {{"http://www.w3.org/2001/xml.xsd", "file://" + shared + "xml.xsd"}});
    RunSchemaSet("XMLSchema.xsd", {{"XMLSchema.xsd", path}}, 1);
}

TEST_F(SampleWholeSetsTest, XmlschemaPackageSchemas)
{
    RequireSuites();
    const fs::path from = "/usr/lib/python3/dist-packages/xmlschema/schemas";
    // This one file stands for the package's whole schema folder.
    if (!fs::exists(from / "WSDL/wsdl.xsd"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema's schemas are not here: " << from;
    }
    const std::string xml = "file://" + std::string(QO_SOURCE_DIR) + "/../shared/w3c/xml.xsd";
    std::vector<SetSchema> schemas;
    schemas.push_back({"xhtml1-strict.xsd", LocalCopy(from / "XHTML/xhtml1-strict.xsd", "xhtml1-strict.xsd",
                                                      {{"http://www.w3.org/2001/xml.xsd", xml}})});
    schemas.push_back({"xlink.xsd", LocalCopy(from / "XLINK/xlink.xsd", "xlink.xsd",
                                              {{"http://www.w3.org/2001/xml.xsd", xml}})});
    schemas.push_back({"wsdl.xsd", LocalCopy(from / "WSDL/wsdl.xsd", "wsdl.xsd", {})});
    // The import of the WSDL namespace gets a schemaLocation, since without one a judge is not
    // told where the schema is. "wsdl.xsd" resolves to the copy made just before in the same
    // folder.
    schemas.push_back(
        {"wsdl-soap.xsd",
         LocalCopy(from / "WSDL/wsdl-soap.xsd", "wsdl-soap.xsd",
                   {{"namespace = \"http://schemas.xmlsoap.org/wsdl/\"",
                     "namespace = \"http://schemas.xmlsoap.org/wsdl/\" schemaLocation=\"wsdl.xsd\""}})});
    schemas.push_back(
        {"soap-envelope.xsd", LocalCopy(from / "WSDL/soap-envelope.xsd", "soap-envelope.xsd", {})});
    schemas.push_back(
        {"soap-encoding.xsd", LocalCopy(from / "WSDL/soap-encoding.xsd", "soap-encoding.xsd", {})});
    RunSchemaSet("python3-xmlschema", schemas, 1);
}

TEST_F(SampleWholeSetsTest, MicrosoftSuite)
{
    RequireSuites();
    RunSchemaSet("msMeta", SuiteSchemas(MetadataFiles("msMeta")), 40);
}

TEST_F(SampleWholeSetsTest, SunSuite)
{
    RequireSuites();
    RunSchemaSet("sunMeta", SuiteSchemas(MetadataFiles("sunMeta")), 5);
}

TEST_F(SampleWholeSetsTest, BoeingSuite)
{
    RequireSuites();
    // One metadata file, named directly, and a stride of 1: all its valid schema tests run even
    // without the environment variable.
    RunSchemaSet("boeingMeta", SuiteSchemas({"boeingMeta/BoeingXSDTestSet.testSet"}), 1);
}

TEST_F(SampleWholeSetsTest, NISTSuite)
{
    RequireSuites();
    std::vector<SetSchema> schemas;
    // These schemas are gathered from the data folders, not from metadata, so the file name serves
    // as the name that differences are listed by.
    for (const char* part : {"atomic", "union"})
        for (const auto& e :
             fs::recursive_directory_iterator(fs::path(QO_TESTDATA_DIR) / "xsdtests/nistData" / part))
            if (e.path().extension() == ".xsd")
                schemas.push_back({e.path().filename().string(), e.path().string()});
    // Directory order is not fixed, so without sorting the stride of 16 could pick other schemas
    // on another machine.
    std::sort(schemas.begin(), schemas.end(),
              [](const SetSchema& a, const SetSchema& b) { return a.name < b.name; });
    RunSchemaSet("NIST", schemas, 16);
}

// ---- DTDs ----

// A DTD file read by the project as a DTD document.
struct LoadedDTD
{
    // The facade is given the address of the storage, so the storage has to be declared before it:
    // members are built in that order and destroyed in reverse.
    explicit LoadedDTD(const std::string& file)
        : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()), facade(&storage, 52)
    {
        const QoString location = QoString::FromUTF8(file);
        QoSymbol error;
        QoXMLData* node =
            facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindDTD, error, false, nullptr);
        if (node == nullptr)
        {
            failure = "load: " + ValueText(error);
            return;
        }
        facade.Validate(node, false, false, false);
        // The outcome of the validation is read from the facade's current record; no record, or
        // one of kind 0, counts as success.
        if (const QoXMLValidatorException* record = facade.GetCurrentException(); record && record->kind != 0)
        {
            failure = "validate: " + std::to_string(record->kind);
            return;
        }
        // The declarations hang on the entity registered under the document's location, so this
        // lookup can only follow the load and the validation.
        entity = facade.GetRootSymbolSpace()->FindEntity(facade.GetDocumentLocation(node));
        const QoXMLVal_entityImpl* impl = QoXMLVal_entity(entity).GetImpl();
        if (impl == nullptr || impl->doctype.IsNull())
            failure = "no declarations";
    }
    // Does not check the entity again: call it only when failure is empty, as the constructor has
    // then seen that the entity and its doctype exist.
    const QoSymbol& Doctype() const { return QoXMLVal_entity(entity).GetImpl()->doctype; }

    QoXMLFileStorage storage;
    QoXMLValidator facade;
    QoSymbol entity;
    // Empty when the DTD can be used, otherwise the step that failed and its detail. The tests
    // check it before anything else of the object.
    std::string failure;
};

// The project's verdict on the document file against the DTD its DOCTYPE names: empty when valid. One
// facade serves a whole set, so that the DTD it has read once serves every document.
std::string ProjectDTDVerdict(QoXMLValidator& facade, const fs::path& file)
{
    QoSymbol error;
    const QoString location = QoString::FromUTF8(file.string());
    QoXMLData* document = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
    if (!document)
        return "not loaded";
    using V = QoXMLVal_XMLValidator_1_0;
    std::string verdict;
    {
        // The validator lives in a block of its own, so it is gone before the verdict is returned,
        // after a refusal as well.
        V validator(&facade, QoSymbol());
        try
        {
            validator.ValidateNode(document, V::FlagDTD | V::FlagInstance | V::FlagValidity);
        }
        catch (const QoXMLValidatorException& e)
        {
            // The clause can be null and is tested before it is converted. The leading "kind"
            // keeps the verdict of a refused document from being empty.
            verdict = "kind " + std::to_string(e.kind) + " " +
                      (e.clause ? QoString(e.clause).ToUTF8String() : "") + " " + ValueText(e.value);
        }
    }
    return verdict;
}

// Runs DTDs in place of schemas. A test makes a local copy with LocalDTD and hands its path to
// RunDTD, which generates documents per element type and asks the project and libxml2 for each of
// them, then SAX2Count once for all files. The documents name the copied DTD in their DOCTYPE, so
// the copy must stay in the folder until the last judge has finished.
class SampleWholeDTDsTest : public ::testing::Test
{
protected:
    // The DTD's files copied into the folder with the web addresses of its modules made local, so that
    // every judge reads the same files without a catalogue or the network.
    std::string LocalDTD(const std::vector<fs::path>& folders, const std::string& dtd,
                         const std::string& into)
    {
        // The files of all folders end up side by side in one folder, so where two folders have a
        // file of the same name, the later folder in the list wins. Subfolders are not copied.
        const fs::path to = folder / into;
        fs::create_directories(to);
        for (const fs::path& from : folders)
            for (const auto& e : fs::directory_iterator(from))
                if (e.is_regular_file())
                {
                    std::string text = Read(e.path());
                    // The opening quote is kept and only the address up to the file name goes, so
                    // the reference becomes a bare file name that resolves beside the DTD.
                    Replace(text, "\"http://www.w3.org/MarkUp/DTD/", "\"");
                    Replace(text, "\"http://www.w3.org/TR/ruby/", "\"");
                    std::ofstream(to / e.path().filename(), std::ios::binary) << text;
                }
        return (to / dtd).string();
    }

    // Every k-th element type in the DTD's order (every one with QO_SAMPLE_WHOLE_SETS=1).
    void RunDTD(const std::string& set, const std::string& path, size_t stride)
    {
        if (EverySchema())
            stride = 1;
        size_t position = 0, types = 0;
        std::set<std::string> ranElements;
        // Lives for the whole run: the declarations passed to Generate belong to it, and its
        // facade also gives the project's verdicts.
        LoadedDTD dtd(path);
        ASSERT_TRUE(dtd.failure.empty()) << dtd.failure;
        const Libxml2Verdict::DTD libxml2(path);
        ASSERT_TRUE(libxml2.Read());
        Table table;
        table.schemas = 1;
        Differences differences(set);
        struct Pending
        {
            std::string element, xml;
            fs::path file;
        };
        std::vector<Pending> pending;
        for (const QoSymbol& m : SymbolMembers(GetDTDDeclarations(dtd.Doctype(), u"/elementdecl")))
        {
            const QoXMLVal_elementdeclImpl* e = GetElementDecl(m);
            if (!e)
                continue;
            // Counts the element types that the stride passes over as well, since the table names
            // the total. Members that are no element declaration count for neither number.
            ++types;
            // With a stride of 8 this takes the element types at positions 0, 8, 16 and so on, in
            // the order of the declarations.
            if (position++ % stride != 0)
                continue;
            ranElements.insert(SchemaU8(e->GetNameSymbol().c_str()));
            const std::string name = SchemaU8(e->GetNameSymbol().c_str());
            for (int32_t mode : {0, 1, 2})
            {
                SCOPED_TRACE(name + " mode " + std::to_string(mode));
                const Sample sample = Generate(m, mode);
                ++table.documents;
                EXPECT_TRUE(sample.replayed);
                if (!sample.ok)
                {
                    ++table.failures[FailureClass(sample)];
                    // A DTD set has no schema names, so the set's name stands in for one; Finish
                    // below is given the same name.
                    differences.Note(set, name, "generator", "failed with " + FailureClass(sample));
                    continue;
                }
                if (LeftToUser(sample, table))
                    continue;
                ++table.judged;
                const fs::path file = folder / ("d" + std::to_string(pending.size()) + ".xml");
                // The DOCTYPE carries the DTD's full path, so a judge finds it from any working
                // directory. The stream is a temporary and closes at the end of the statement,
                // before the first judge opens the file.
                std::ofstream(file, std::ios::binary)
                    << "<!DOCTYPE " << name << " SYSTEM \"" << path << "\">\n"
                    << sample.xml;
                const std::string ours = ProjectDTDVerdict(dtd.facade, file);
                if (ours.empty())
                    ++table.valid["project"];
                else
                    differences.Note(set, name, "project", ours + "\n" + sample.xml);
                if (libxml2.AcceptsFile(file.c_str()))
                    ++table.valid["libxml2"];
                else
                    differences.Note(set, name, "libxml2", sample.xml);
                pending.push_back({name, sample.xml, file});
            }
        }
        std::vector<std::string> files;
        for (const Pending& p : pending)
            files.push_back(p.file.string());
        const std::map<std::string, std::string> errors = SAX2CountErrors(folder.Path(), files);
        // The report is keyed by the path as it was written into the list, so the same string
        // finds it again. A file the report does not mention counts as valid.
        for (const Pending& p : pending)
            if (auto found = errors.find(p.file.string()); found != errors.end())
                differences.Note(set, p.element, "SAX2Count", found->second + "\n" + p.xml);
            else
                ++table.valid["SAX2Count"];
        // The element types that ran are passed, so that rows for the ones the stride left out are
        // not reported as outdated.
        differences.Finish({set}, &ranElements);
        std::ostringstream out;
        out << "(every " << stride << ". of " << types << " element types) ";
        table.Print(set, out);
        std::cout << out.str();
    }

    void RequireDTD(const std::string& path)
    {
        if (!fs::exists(path))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << path << " is not installed (docbook-xml, w3c-sgml-lib)";
        }
        // The shell's lookup returns 0 only if SAX2Count is on the path, where SAX2CountErrors
        // expects it.
        if (std::system("command -v SAX2Count >/dev/null 2>&1") != 0)
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "SAX2Count (libxerces-c-samples) is missing";
        }
    }

    TempFolder folder;
};

TEST_F(SampleWholeDTDsTest, DocBook45)
{
    const fs::path from = "/usr/share/xml/docbook/schema/dtd/4.5";
    RequireDTD((from / "docbookx.dtd").string());
    // Generate-all documents of DocBook's large types are large: a few types only.
    RunDTD("DocBook 4.5", LocalDTD({from}, "docbookx.dtd", "docbook"), 100);
}

TEST_F(SampleWholeDTDsTest, XHTML10Strict)
{
    const fs::path base = "/usr/share/xml/w3c-sgml-lib/schema/dtd";
    RequireDTD((base / "REC-xhtml1-20020801/xhtml1-strict.dtd").string());
    // Both folders are flattened into one. The modularization folder comes second, so its version
    // of a file present in both is the one used.
    RunDTD("XHTML 1.0 strict",
           LocalDTD({base / "REC-xhtml1-20020801", base / "REC-xhtml-modularization-20100729"},
                    "xhtml1-strict.dtd", "xhtml10"),
           8);
}

TEST_F(SampleWholeDTDsTest, XHTML11)
{
    const fs::path base = "/usr/share/xml/w3c-sgml-lib/schema/dtd";
    RequireDTD((base / "REC-xhtml11-20101123/xhtml11.dtd").string());
    // Here the folder of XHTML 1.1 itself comes second, so its files replace those of the same
    // name from the modularization folder.
    RunDTD("XHTML 1.1",
           LocalDTD({base / "REC-xhtml-modularization-20100729", base / "REC-xhtml11-20101123"},
                    "xhtml11.dtd", "xhtml11"),
           8);
}
} // namespace wholesets

namespace wholesets
{
// A DTD read as a document of its own (as the editor opens a .dtd file): required children declared
// before or after their parent are found and made.
TEST_F(SampleWholeDTDsTest, DTDFileRequiredChildren)
{
    const fs::path file = folder / "small.dtd";
    // The parent a comes before the declarations of b and c, and c also uses b, which was declared
    // before it, so required children are looked up in both directions.
    std::ofstream(file) << "<!ELEMENT a (b, c+)>\n<!ELEMENT b (#PCDATA)>\n<!ELEMENT c (b | d)+>\n"
                           "<!ELEMENT d EMPTY>\n<!ATTLIST d k (x|y) #REQUIRED>\n";
    LoadedDTD dtd(file.string());
    ASSERT_TRUE(dtd.failure.empty()) << dtd.failure;
    QoSymbol a;
    for (const QoSymbol& m : SymbolMembers(GetDTDDeclarations(dtd.Doctype(), u"/elementdecl")))
        if (GetElementDecl(m) && ValueText(GetElementDecl(m)->GetNameSymbol()) == "a")
            a = m;
    // Stops here if no declaration named a was found, since Generate needs one to start from.
    ASSERT_FALSE(a.IsNull());
    for (int32_t mode : {0, 1, 2})
    {
        const Sample s = Generate(a, mode);
        EXPECT_TRUE(s.ok) << mode;
        // One b and one c meet (b, c+), and c's choice is met by a single b, its first
        // alternative. The element d with its required attribute is therefore not needed, and the
        // three modes give the same text.
        EXPECT_EQ(s.xml, "<a><b>text</b><c><b>text</b></c></a>") << mode;
    }
}
} // namespace wholesets
