// A loaded DTD written again as DTD text and converted into XML Schema documents. The written DTD is
// judged by libxml2 (what xmllint --dtdvalid runs) and by the project reading it again: both must
// give every instance the verdict the original DTD gives. The schema documents are judged by
// libxml2's schema validator (xmllint --schema), python3-xmlschema and the project: they must load,
// and instances keep their verdicts except where a schema cannot say what the DTD says (listed with
// the cases).

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_DTDGeneration.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_DTDConversion.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/Libxml2Verdict.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace dtdconversiontest
{
namespace fs = std::filesystem;

std::string U8(const QoString& s)
{
    return s.ToUTF8String();
}

// An empty symbol and a symbol without text both give an empty string, so callers can put the
// result in a message or compare it without a check of their own.
std::string U8(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? QoString(s.c_str()).ToUTF8String() : std::string();
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a parser or another process opens it. Binary mode keeps line ends as they are given.
void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Given to libxml2 as its error handler, because refused instances are expected here in numbers
// and their messages would drown the test's own output.
void Quiet(void*, const char*, ...) {}

// ---- libxml2 ----

// libxml2's schema validator over a schema file (xmllint --schema).
struct Libxml2Schema
{
    // The generic handler belongs to the library and not to this object, so Libxml2Valid and
    // WithoutDoctype, which reset it when they finish, also reset it for an object that is still
    // alive. The handlers set on the parser context and the validation context stay in place for
    // as long as those exist.
    explicit Libxml2Schema(const std::string& path)
    {
        xmlSetGenericErrorFunc(nullptr, Quiet);
        parser = xmlSchemaNewParserCtxt(path.c_str());
        xmlSchemaSetParserErrors(parser, Quiet, Quiet, nullptr);
        schema = xmlSchemaParse(parser);
        // Stays null when the schema does not parse. Loaded() and Accepts() both go by this one
        // pointer.
        valid = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
        if (valid)
            xmlSchemaSetValidErrors(valid, Quiet, Quiet, nullptr);
    }
    // The validation context refers to the schema and is freed before it. The free functions take
    // null, so a schema that did not load needs no special path. Objects are kept in place or in a
    // unique_ptr, because a copy would free the same pointers twice.
    ~Libxml2Schema()
    {
        xmlSchemaFreeValidCtxt(valid);
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(parser);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    bool Loaded() const { return valid != nullptr; }
    // False means invalid, but also not well-formed or no schema, so a test asks Loaded() first to
    // tell these apart. xmlSchemaValidateDoc returns 0 for a valid document, a positive number for
    // an invalid one and a negative number for an internal error.
    bool Accepts(const std::string& instance) const
    {
        xmlDocPtr doc =
            xmlReadMemory(instance.data(), static_cast<int>(instance.size()), "instance.xml", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT);
        const bool ok = doc && valid && xmlSchemaValidateDoc(valid, doc) == 0;
        xmlFreeDoc(doc);
        return ok;
    }
    xmlSchemaParserCtxtPtr parser = nullptr;
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr valid = nullptr;
};

// ---- the project ----

// A DTD file read by the project as a DTD document, and its entry object.
struct LoadedDTD
{
    // Modules named by public identifier are found through the system's catalogs when asked for.
    explicit LoadedDTD(const std::string& file, bool catalogs = false)
        : catalog{nullptr, true},
          storage(catalogs ? &catalog : nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()),
          facade(&storage, 52)
    {
        // Every step that fails leaves its text in failure and ends the constructor, so the object
        // always exists and the test decides with Ok() whether to go on.
        const QoString location = QoString::FromUTF8(file);
        QoSymbol error;
        QoXMLData* node =
            facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindDTD, error, false, nullptr);
        if (node == nullptr)
        {
            failure = "load: " + U8(error);
            return;
        }
        // The outcome is not returned but left in the facade as its current record; no record, or
        // one of kind 0, means that the DTD was accepted.
        facade.Validate(node, false, false, false);
        if (const QoXMLValidatorException* record = facade.GetCurrentException(); record && record->kind != 0)
        {
            failure = "validate: " + std::to_string(record->kind) + " " +
                      (record->clause ? QoString(record->clause).ToUTF8String() : std::string()) + " " +
                      U8(record->value);
            return;
        }
        // Validating has entered the DTD into the root symbol space under the document's location,
        // so this lookup must come after Validate.
        entity = facade.GetRootSymbolSpace()->FindEntity(facade.GetDocumentLocation(node));
        const QoXMLVal_entityImpl* impl = QoXMLVal_entity(entity).GetImpl();
        if (impl == nullptr || impl->doctype.IsNull())
            failure = "no declarations";
    }
    // Follows the entry to its implementation without a check, so it may be called only when Ok()
    // is true: the constructor has then seen that the implementation and its doctype are there.
    const QoSymbol& Doctype() const { return QoXMLVal_entity(entity).GetImpl()->doctype; }
    bool Ok() const { return failure.empty(); }

    // The order of these members matters. The storage holds the address of the catalog and the
    // facade that of the storage, so each must be built before its user and destroyed after it.
    // For the same reason a LoadedDTD must stay where it was built.
    QoXMLCatalog catalog;
    QoXMLFileStorage storage;
    QoXMLValidator facade;
    QoSymbol entity;
    // Empty when the DTD was loaded. Otherwise it starts with the step that failed, "load:" or
    // "validate:", or says that there are no declarations.
    std::string failure;
};

// The DTD written as text, or the schema documents, through the DOCTYPE component.
std::vector<std::string> Generate(const QoSymbol& doctype, bool schema, int32_t mode = 0)
{
    // The kind in the context goes with the method called, 16 for schema documents and 4 for DTD
    // text. A failed run gives an empty vector, which the tests notice by the number of documents.
    auto* component = static_cast<QoXMLVal_doctypedeclImpl*>(doctype.GetPointer());
    QoXMLVal_DTDConversionContext context;
    context.kind = schema ? 16 : 4;
    context.mode = mode;
    QoXMLDataNodeVector documents;
    const bool ok = schema ? component->GenerateXMLSchema(documents, &context)
                           : component->GenerateDTD(documents, &context);
    std::vector<std::string> out;
    // The generated nodes belong to the caller, so each one is deleted, even when generation
    // failed and no text is taken from it.
    for (QoXMLData* d : documents)
    {
        if (ok)
            out.push_back(U8(WriteGeneratedDocument(d)));
        d->DeleteSelf();
    }
    return out;
}

// The replacement texts of the general entities, by name.
std::map<std::string, std::string> EntityTexts(const QoSymbol& doctype)
{
    // An external entity is entered as the word external with its two identifiers. A writer that
    // turned an external entity into an internal one, or lost an identifier, therefore shows up as
    // a difference. The map makes the comparison independent of the order of declarations.
    std::map<std::string, std::string> out;
    for (const QoSymbol& m : SymbolMembers(GetDTDDeclarations(doctype, u"/GEDecl")))
        if (const QoXMLVal_EntityDeclImpl* e = GetEntityDecl(m))
            out[U8(e->GetNameSymbol())] =
                e->IsInternal() ? U8(e->GetReplacementText())
                                : "external " + U8(e->GetPublicLiteral()) + " " + U8(e->GetSystemLiteral());
    return out;
}

// Element name to its content type and attribute definitions ("name type default value").
std::map<std::string, std::string> Declarations(const QoSymbol& doctype)
{
    // Of a content model only its type and the names in it are recorded, not their order or how
    // often they may occur; those are left to the instances. Names and attributes are sorted, so
    // two DTDs that differ only in order compare as equal. The attribute k (x|y) 'x', for example,
    // ends up as "[k T 17 x]", where T is the number of the enumeration type.
    std::map<std::string, std::string> out;
    for (const QoSymbol& m : SymbolMembers(GetDTDDeclarations(doctype, u"/elementdecl")))
        if (const QoXMLVal_elementdeclImpl* e = GetElementDecl(m))
        {
            std::string line = std::to_string(e->GetContentType());
            std::vector<std::u16string> names;
            e->GetElementNames(names);
            std::sort(names.begin(), names.end());
            for (const std::u16string& n : names)
                line += " " + QoString(n.c_str()).ToUTF8String();
            std::vector<std::string> attributes;
            for (const QoSymbol& a : e->GetAttributeDeclList())
                if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(a))
                    attributes.push_back(U8(d->GetNameSymbol()) + " " + std::to_string(d->GetType()) + " " +
                                         std::to_string(d->GetDefaultKind()) + " " +
                                         U8(d->GetDefaultValue()));
            std::sort(attributes.begin(), attributes.end());
            for (const std::string& a : attributes)
                line += " [" + a + "]";
            out[U8(e->GetNameSymbol())] = line;
        }
    return out;
}

// The instance with a DOCTYPE naming the DTD file.
std::string WithDoctype(const std::string& root, const std::string& dtd, const std::string& body)
{
    // The body must not start with an XML declaration, since one is written here, and the path
    // must not contain a single quote, since it stands between two.
    return "<?xml version='1.0'?>\n<!DOCTYPE " + root + " SYSTEM '" + dtd + "'>\n" + body;
}

// libxml2's verdict on the instance against the DTD its DOCTYPE names (xmllint --valid).
bool Libxml2Valid(const std::string& text)
{
    xmlSetGenericErrorFunc(nullptr, Quiet);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    // Validity messages go through the handlers of the parser context rather than the generic one,
    // so they have to be silenced separately and before the text is read.
    context->vctxt.error = Quiet;
    context->vctxt.warning = Quiet;
    // XML_PARSE_DTDVALID loads the external subset and validates against it, and XML_PARSE_NOENT
    // replaces entity references by their content. XML_PARSE_NONET keeps the parser to local
    // files.
    xmlDocPtr doc = xmlCtxtReadMemory(
        context, text.data(), static_cast<int>(text.size()), "instance.xml", nullptr,
        XML_PARSE_DTDVALID | XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A document that breaks only the DTD is still built, so a non-null pointer alone proves
    // nothing: the context's own flags tell whether it was valid and well-formed.
    const bool ok = doc != nullptr && context->valid != 0 && context->wellFormed != 0;
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    return ok;
}

// The instance with its entities expanded by the DTD its DOCTYPE names, without the DOCTYPE: what a
// schema validator reads.
std::string WithoutDoctype(const std::string& text)
{
    // The DTD is loaded but not validated against, because invalid instances must come through
    // too: the schema validators are meant to refuse them. Only a text that yields no document at
    // all gives an empty string.
    xmlSetGenericErrorFunc(nullptr, Quiet);
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "instance.xml", nullptr,
                                  XML_PARSE_DTDLOAD | XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                      XML_PARSE_NOWARNING);
    std::string out;
    if (doc)
    {
        if (xmlDtdPtr subset = xmlGetIntSubset(doc))
        {
            // Unlinking takes the subset out of the tree and clears the document's pointer to it,
            // so that xmlFreeDoc does not free it a second time. Without the subset the dump has
            // no DOCTYPE.
            xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(subset));
            xmlFreeDtd(subset);
        }
        xmlChar* memory = nullptr;
        int size = 0;
        // The dump starts with an XML declaration, which a caller must cut off before giving the
        // text to WithDoctype. libxml2 allocates the buffer, so it goes back through xmlFree.
        xmlDocDumpMemoryEnc(doc, &memory, &size, "UTF-8");
        out.assign(reinterpret_cast<const char*>(memory), static_cast<size_t>(size));
        xmlFree(memory);
    }
    xmlFreeDoc(doc);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    return out;
}

// The project's verdict on the instance file against the DTD its DOCTYPE names: empty when valid.
std::string ProjectDTDVerdict(const fs::path& file, QoXMLCatalog* catalog = nullptr)
{
    // Storage, facade and validator are new for each call, so no IDs, entities or records of one
    // instance can influence the verdict on the next.
    QoXMLFileStorage storage(catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    const QoString location = QoString::FromUTF8(file.string());
    QoXMLData* document = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
    if (!document)
        return "not loaded: " + U8(error);
    using V = QoXMLVal_XMLValidator_1_0;
    V validator(&facade, QoSymbol());
    try
    {
        // The three flags ask for the declarations, the document content and the validity
        // constraints in one pass. The check ends with the first error raised, so the verdict
        // names that one only.
        validator.ValidateNode(document, V::FlagDTD | V::FlagInstance | V::FlagValidity);
    }
    catch (const QoXMLValidatorException& e)
    {
        // Only the kind and the clause go into the text, not the offending value. Verdicts on one
        // instance under two DTD files can then be compared as strings.
        return "kind " + std::to_string(e.kind) + " " + (e.clause ? QoString(e.clause).ToUTF8String() : "");
    }
    return "";
}

// The schema documents as the generated comment asks: the XML namespace imported from a local copy,
// and for a vocabulary in a namespace its targetNamespace and default namespace.
std::string Completed(std::string schema, const std::string& targetNamespace)
{
    // The import is there only when the DTD uses attributes of the XML namespace; without it this
    // step changes nothing. The location goes in directly behind the namespace attribute.
    const std::string import = "<xs:import namespace=\"http://www.w3.org/XML/1998/namespace\"";
    const size_t at = schema.find(import);
    if (at != std::string::npos)
        schema.insert(at + import.size(), " schemaLocation=\"/work/shared/w3c/xml.xsd\"");
    // An empty target namespace leaves the schema without one, as for the DocBook DTD. Both
    // insertions look for text exactly as the generator writes it, so a change in its spelling or
    // quoting has to be followed here, or the schema passes through unchanged.
    if (!targetNamespace.empty())
    {
        const std::string open = "elementFormDefault=\"qualified\"";
        const size_t o = schema.find(open);
        if (o != std::string::npos)
            schema.insert(o,
                          "targetNamespace=\"" + targetNamespace + "\" xmlns=\"" + targetNamespace + "\" ");
    }
    return schema;
}

// One instance of a case: its body, whether the DTD takes it, and whether the schema does (a schema
// cannot say all that a DTD says: the cases name the cause where the two part).
struct Instance
{
    // Holds the root element only; the DOCTYPE is put in front of it later, once for each DTD
    // file.
    std::string body;
    bool valid;
    // Differs from valid where the schema is looser than the DTD. An undeclared element inside ANY
    // content, for example, is false for the DTD and true for the schema.
    bool schemaValid;
    // Where libxml2's schema validator alone gives the other verdict, why.
    const char* libxml2SchemaDiffers = nullptr;
};

// python3-xmlschema, one process for a whole suite, started at once and read when its verdicts are
// needed: each line of the list file names a schema and an instance; the answer per line is "valid",
// "invalid" or "schema: <error>".
FILE* StartXmlschema(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // A tab separates the two paths on a line and a line feed ends the pair, so neither may occur
    // in a path.
    const fs::path list = folder / "xmlschema.list";
    {
        // The stream sits in a block of its own, so the list is flushed and closed before the
        // process that reads it starts.
        std::ofstream out(list, std::ios::binary);
        for (const auto& [schema, instance] : pairs)
            out << schema << "\t" << instance << "\n";
    }
    const fs::path script = folder / "judge.py";
    // Each schema is compiled once and kept for its later instances. One that does not compile is
    // not kept, so each of its lines is answered with the error again. Each line of the list thus
    // gets exactly one line of output, and answer number i belongs to pair number i.
    Write(script, "import sys, xmlschema\n"
                  "schemas = {}\n"
                  "for line in open(sys.argv[1]):\n"
                  "    schema, instance = line.rstrip('\\n').split('\\t')\n"
                  "    try:\n"
                  "        if schema not in schemas:\n"
                  "            schemas[schema] = xmlschema.XMLSchema(schema)\n"
                  "    except Exception as e:\n"
                  "        print('schema: ' + str(e).splitlines()[0]); continue\n"
                  "    print('valid' if schemas[schema].is_valid(instance) else 'invalid')\n");
    // Error output is sent into the same pipe, so that a Python that cannot run the script, for
    // lack of the module for instance, shows its message among the answers instead of losing it.
    const std::string command = "/usr/bin/python3 " + script.string() + " " + list.string() + " 2>&1";
    // popen returns while the script is still running. The caller works on and must hand the pipe
    // to FinishXmlschema once.
    return popen(command.c_str(), "r");
}

// Reads until the script closes its end, so the call blocks until all verdicts are there, and
// pclose then collects the process. A null pipe gives no lines, which callers notice when they
// compare the number of verdicts with the number of pairs.
std::vector<std::string> FinishXmlschema(FILE* pipe)
{
    std::vector<std::string> out;
    if (!pipe)
        return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        out.push_back(line);
    }
    pclose(pipe);
    return out;
}

// For callers that have nothing to do in the meantime: starts the process and waits for it.
std::vector<std::string> XmlschemaVerdicts(const fs::path& folder,
                                           const std::vector<std::pair<std::string, std::string>>& pairs)
{
    return FinishXmlschema(StartXmlschema(folder, pairs));
}

// The project's schema validator over generated schema files.
class DTDConversion : public SchemaFixture
{
protected:
    // The schema of the file, or the empty symbol with the record's kind and clause in failure.
    QoSymbol ProjectSchema(const fs::path& path, std::string& failure)
    {
        // The text in failure is set only when the returned symbol is empty; on success it is left
        // as it was.
        QoXMLData* document = Load(path.string());
        if (!document)
        {
            failure = "not loaded";
            return QoSymbol();
        }
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException& e)
        {
            failure = "kind " + std::to_string(e.kind) + " " + SchemaU8(e.clause) + " " + U8(e.value);
            return QoSymbol();
        }
        return schema;
    }

    // Empty when the project finds the document valid under the schema.
    std::string ProjectVerdict(const QoSymbol& schema, const std::string& xml)
    {
        QoXMLScannerDriver driver(false);
        QoXMLData* document =
            driver.ParseStringToEntityDocument(SchemaU16(xml).c_str(), 1, false, nullptr, false);
        if (!document)
            return "not well-formed";
        std::string verdict;
        // The validator is shared by all instances of a test, so the grammar is chosen here for
        // this document alone and taken away again below.
        validator->SetGrammar(schema);
        try
        {
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& e)
        {
            verdict = "kind " + std::to_string(e.kind) + " " + SchemaU8(e.clause);
        }
        // Reached with and without an error. Pending records, the grammar and the namespace
        // context are cleared so that the next document starts clean, and the document is deleted
        // only after the validator has let go of them.
        facade.GetPendingRecords().clear();
        validator->SetGrammar(QoSymbol());
        validator->SetInstanceNamespaceContext(nullptr);
        document->DeleteSelf();
        return verdict;
    }

    // Saves the loaded DTD both ways under the folder; the schema files completed for the peers.
    void Convert(const LoadedDTD& dtd, const std::string& stem, const std::string& targetNamespace,
                 fs::path& dtdOut, std::vector<fs::path>& schemas)
    {
        // A failed ASSERT leaves only this function and not the test that called it, so callers
        // check the number of schema files afterwards before they use the first.
        std::vector<QoString> written;
        QoXMLVal_DTDConversionContext context;
        ASSERT_TRUE(SaveGeneratedDTD(dtd.Doctype(), QoString::FromUTF8(folder / (stem + ".dtd")).c_str(),
                                     u"written again", &context, written));
        ASSERT_EQ(written.size(), 1u);
        dtdOut = U8(written[0]);
        // The same list and the same context serve both conversions: the list is emptied so that
        // it holds schema files only, and the kind is changed to 16 before the second save.
        written.clear();
        context.kind = 16;
        ASSERT_TRUE(SaveGeneratedXMLSchema(
            dtd.Doctype(), QoString::FromUTF8(folder / (stem + ".xsd")).c_str(), nullptr, &context, written));
        for (const QoString& w : written)
        {
            const fs::path path = U8(w);
            // The completed text replaces the generated file under the same name, so libxml2,
            // python3-xmlschema and the project all read the same schema.
            Write(path, Completed(Read(path), targetNamespace));
            schemas.push_back(path);
        }
    }
};

// Small DTDs, each with instances. The written DTD gives every instance its verdict under libxml2 and
// the project; the schema loads in libxml2, python3-xmlschema and the project and gives the verdicts
// listed.
struct ConversionCase
{
    const char* name;
    const char* root;
    std::string dtd;
    std::vector<Instance> instances;
};

const std::vector<ConversionCase>& ConversionCases()
{
    // The value of e in the first case holds both kinds of quotes, a percent sign and an
    // ampersand, so no choice of quotes alone can write it back: some characters must be written
    // as references and still read as the same text. In the second case (a, a?, b+) takes one or
    // two a and then at least one b, so three a are refused. In the last case the attribute g
    // belongs to ghost and must not turn up on r.
    static const std::vector<ConversionCase> cases = {
        {"entity values and external entities",
         "r",
         "<!ENTITY % inline 'a | b'>\n<!ENTITY e \"x&#37;y &amp;amp; &#60;&#38;#60; 'q' &#34;\">\n"
         "<!ENTITY f '&e; and \"%inline;\"'>\n<!ENTITY pic SYSTEM 'pic.png' NDATA png>\n"
         "<!ENTITY chap PUBLIC '-//X//Chapter' \"it's.xml\">\n"
         "<!NOTATION png PUBLIC '-//PNG//EN'>\n<!NOTATION exe SYSTEM 'run.exe'>\n"
         "<!ELEMENT r (%inline;)*>\n<!ELEMENT a (#PCDATA)>\n<!ELEMENT b EMPTY>\n",
         {{"<r><a>t</a><b/></r>", true, true},
          {"<r><c/></r>", false, false},
          {"<r><b>x</b></r>", false, false}}},
        {"repeated names in a sequence",
         "r",
         "<!ELEMENT r (a, a?, b+)>\n<!ELEMENT a EMPTY>\n<!ELEMENT b EMPTY>\n",
         {{"<r><a/><b/></r>", true, true},
          {"<r><a/><a/><b/><b/></r>", true, true},
          {"<r><a/><a/><a/><b/></r>", false, false},
          {"<r><b/></r>", false, false},
          {"<r><b/><a/></r>", false, false}}},
        {"mixed, ANY and EMPTY content",
         "r",
         "<!ELEMENT r (#PCDATA | a | p)*>\n<!ELEMENT a ANY>\n<!ELEMENT e EMPTY>\n<!ELEMENT p (#PCDATA)>\n",
         {{"<r>t<a>x<e/>y<p>z</p></a>u<p>v</p></r>", true, true},
          {"<r><e/></r>", false, false},
          {"<r><p><a/></p></r>", false, false},
          {"<r><a><e>t</e></a></r>", false, false},
          // ANY becomes a lax wildcard, which also takes elements that no declaration names.
          {"<r><a><undeclared/></a></r>", false, true}}},
        {"attribute types and defaults",
         "r",
         "<!ELEMENT r (i*)>\n<!ELEMENT i EMPTY>\n"
         "<!ATTLIST i id ID #REQUIRED k (x|y) 'x' t CDATA #FIXED 'a&lt;b&#34;' ref IDREF #IMPLIED\n"
         "          n NMTOKENS #IMPLIED xml:lang CDATA #IMPLIED xmlns:xsi CDATA #FIXED "
         "'http://www.w3.org/2001/XMLSchema-instance'>\n",
         {{"<r><i id='a' k='y' t='a&lt;b\"' ref='a' n='p q' xml:lang='en'/><i id='b'/></r>", true, true},
          {"<r><i/></r>", false, false},
          {"<r><i id='a' k='z'/></r>", false, false},
          {"<r><i id='a' t='c'/></r>", false, false},
          {"<r><i id='a' ref='zz'/></r>", false, false, "libxml2 checks no IDREF target against a schema"},
          {"<r><i id='a'/><i id='a'/></r>", false, false},
          {"<r><i id='a' u='1'/></r>", false, false}}},
        {"content models made of parameter entities",
         "body",
         "<!ENTITY % inline \"#PCDATA | em\">\n<!ENTITY % block \"(p | div)\">\n<!ELEMENT body (%block;)+>\n"
         "<!ELEMENT p (%inline;)*>\n<!ELEMENT div (%block;)*>\n<!ELEMENT em (#PCDATA)>\n"
         "<!ATTLIST p class CDATA #IMPLIED>\n",
         {{"<body><p class='c'>x<em>y</em></p><div><p/></div></body>", true, true},
          {"<body/>", false, false},
          {"<body><em/></body>", false, false},
          {"<body><div><em/></div></body>", false, false}}},
        {"attribute list of an undeclared element",
         "r",
         "<!ELEMENT r EMPTY>\n<!ATTLIST ghost g CDATA #REQUIRED>\n<!ATTLIST r a CDATA #IMPLIED>\n",
         {{"<r a='1'/>", true, true}, {"<r g='1'/>", false, false}}},
    };
    return cases;
}

TEST_F(DTDConversion, WrittenDTDAndSchemaJudgeInstancesAsTheOriginalDoes)
{
    // The pairs for python3-xmlschema are gathered over all cases and judged in one run at the
    // end, since starting Python for each instance would be slow. The three vectors grow together:
    // entry i of each describes the same instance.
    std::vector<std::pair<std::string, std::string>> pythonPairs;
    std::vector<bool> pythonExpected;
    std::vector<std::string> pythonLabels;
    int counter = 0;
    for (const ConversionCase& c : ConversionCases())
    {
        SCOPED_TRACE(c.name);
        const std::string stem = "case" + std::to_string(++counter);
        const fs::path original = folder / (stem + "-in.dtd");
        Write(original, c.dtd);
        LoadedDTD dtd(original.string());
        ASSERT_TRUE(dtd.Ok()) << dtd.failure;
        fs::path written;
        std::vector<fs::path> schemas;
        Convert(dtd, stem, "", written, schemas);
        ASSERT_EQ(schemas.size(), 1u);

        // Read again, the written DTD declares what the original declares.
        LoadedDTD again(written.string());
        ASSERT_TRUE(again.Ok()) << again.failure << "\n" << Read(written);
        // The whole written text is printed with a failure, because the maps alone do not show
        // which line of the DTD was written wrongly.
        EXPECT_EQ(EntityTexts(again.Doctype()), EntityTexts(dtd.Doctype())) << Read(written);
        EXPECT_EQ(Declarations(again.Doctype()), Declarations(dtd.Doctype())) << Read(written);
        const Libxml2Verdict::DTD peerDTD(written.string());
        EXPECT_TRUE(peerDTD.Read()) << Read(written);

        Libxml2Schema peerSchema(schemas[0].string());
        EXPECT_TRUE(peerSchema.Loaded()) << Read(schemas[0]);
        std::string failure;
        const QoSymbol schema = ProjectSchema(schemas[0], failure);
        // A schema that the project cannot load fails here once but does not end the case: the
        // other validators still judge the instances, and the loop leaves out the project's
        // verdict.
        EXPECT_TRUE(schema.GetPointer()) << failure << "\n" << Read(schemas[0]);

        int n = 0;
        for (const Instance& instance : c.instances)
        {
            SCOPED_TRACE(instance.body);
            EXPECT_EQ(Libxml2Valid(WithDoctype(c.root, original.string(), instance.body)), instance.valid);
            // The same expected value is used for the original and the written DTD, so a fault in
            // the case's own table shows on the line above and a fault in the writer on this one.
            EXPECT_EQ(Libxml2Valid(WithDoctype(c.root, written.string(), instance.body)), instance.valid);
            // The project's verdicts under the two DTDs are the same.
            const fs::path file = folder / (stem + "-" + std::to_string(++n) + ".xml");
            const fs::path before = folder / (stem + "-" + std::to_string(n) + "-original.xml");
            Write(file, WithDoctype(c.root, written.string(), instance.body));
            Write(before, WithDoctype(c.root, original.string(), instance.body));
            // The two verdicts are compared with each other, including kind and clause, and not
            // with the expected value. An invalid instance must therefore fail for the same reason
            // under both DTDs.
            EXPECT_EQ(ProjectDTDVerdict(file), ProjectDTDVerdict(before));

            // Schema validators get the instance with entities expanded by the original DTD, so a
            // fault in the written DTD cannot leak into the verdicts on the schema.
            const std::string bare = WithoutDoctype(WithDoctype(c.root, original.string(), instance.body));
            // Where the case gives a reason why libxml2 differs, the opposite verdict is demanded
            // rather than ignored. If libxml2 begins to agree, this fails and the reason can go.
            EXPECT_EQ(peerSchema.Accepts(bare),
                      instance.libxml2SchemaDiffers ? !instance.schemaValid : instance.schemaValid)
                << bare;
            if (schema.GetPointer())
            {
                EXPECT_EQ(ProjectVerdict(schema, bare).empty(), instance.schemaValid)
                    << ProjectVerdict(schema, bare);
            }
            const fs::path bareFile = folder / (stem + "-" + std::to_string(n) + "-bare.xml");
            Write(bareFile, bare);
            pythonPairs.emplace_back(schemas[0].string(), bareFile.string());
            // The reason given for libxml2 does not apply to python3-xmlschema, which has to give
            // the listed schema verdict in every case.
            pythonExpected.push_back(instance.schemaValid);
            pythonLabels.push_back(std::string(c.name) + ": " + instance.body);
        }
    }
    const std::vector<std::string> verdicts = XmlschemaVerdicts(folder.Path(), pythonPairs);
    // A missing or additional line would shift all verdicts after it to the wrong instance, so the
    // numbers must agree before the loop pairs them up.
    ASSERT_EQ(verdicts.size(), pythonPairs.size());
    for (size_t i = 0; i < verdicts.size(); ++i)
        EXPECT_EQ(verdicts[i], pythonExpected[i] ? "valid" : "invalid") << pythonLabels[i];
}

// Installed DTDs, written again and converted, beside trang's conversions where trang is installed. A
// sample document and copies with one fault each (an undeclared child, children out of order, a
// missing #REQUIRED attribute, a value outside an enumeration) are judged under the original DTD,
// ours and trang's, and under our schema and trang's: the verdicts are those of the original.
struct Fault
{
    // The name also labels the instance in messages. The text in from must occur in the sample,
    // and its first occurrence is replaced by to.
    const char* name;
    const char* from;
    const char* to;
};

// What is expected follows from the structure itself: the sample must be valid and each copy with
// a fault invalid, so no verdicts are listed.
struct RealDTD
{
    const char* name;
    const char* path;
    const char* root;
    // Put into the generated schema by Completed, because a DTD names no target namespace; empty
    // where the sample's elements are in none or the schema is not judged.
    const char* targetNamespace;
    // Whether the schema documents can be judged: SVG's attributes in the XLink namespace are referred
    // to, and only the user can add the schema that declares them.
    bool schema;
    // Entity files that trang needs beside the DTD (it reads no catalogs).
    std::vector<const char*> beside;
    // Whether this DTD is also given to trang, provided that trang is installed.
    bool trang;
    std::string sample;
    std::vector<Fault> faults;
};

// The eacute entity is declared by the DTD and not by XML itself, so the sample is also a test
// that the written DTD keeps its entities.
const char* const XHTMLSample =
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\"><head><title>T</title></head>"
    "<body><p class=\"c\">Text <em>e</em> &amp; &eacute; <a href=\"#x\" "
    "id=\"x\">l</a></p><ul><li>one</li></ul>"
    "<table summary=\"s\"><caption>c</caption><tr><td>c</td></tr></table></body></html>";

// Each replacement breaks one rule only. The second moves the caption behind the table row; the
// third adds an image without its required alt attribute.
const std::vector<Fault> XHTMLFaults = {
    {"undeclared child", "<body>", "<body><blink/>"},
    {"order", "<caption>c</caption><tr><td>c</td></tr>", "<tr><td>c</td></tr><caption>c</caption>"},
    {"missing #REQUIRED", "<em>e</em>", "<em>e</em><img src=\"a.png\"/>"},
    {"outside the enumeration", "<p class=\"c\">", "<p class=\"c\" dir=\"sideways\">"},
};

const std::vector<RealDTD>& RealDTDs()
{
    static const std::string xhtml10 =
        "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml-modularization-20100729/";
    // Static, because the test keeps pointers to these entries in its own records while it works
    // through them in two passes.
    static const std::vector<RealDTD> dtds = {
        {"DocBook 4.5",
         "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd",
         "book",
         "",
         true,
         {},
         true,
         "<book id='b'><title>T</title><chapter id='c1'><title>C</title>"
         "<para>Text <emphasis>e</emphasis> &amp; &eacute; <xref linkend='s1'/>.</para>"
         "<section id='s1'><title>S</title><para>P</para>"
         "<itemizedlist><listitem><para>one</para></listitem></itemizedlist>"
         "<orderedlist><listitem><para>x</para></listitem></orderedlist>"
         "<variablelist><varlistentry><term>t</term><listitem><para>d</para></listitem></varlistentry>"
         "</variablelist><note><title>N</title><para>n</para></note>"
         "<informaltable><tgroup cols='2'><colspec colname='c1'/><tbody><row><entry>a</entry><entry>b</entry>"
         "</row></tbody></tgroup></informaltable><programlisting>x</programlisting></section></chapter>"
         "<glossary><glossentry><glossterm>foo</glossterm><glossdef><para>bar</para></glossdef></glossentry>"
         "</glossary></book>",
         {{"undeclared child", "<chapter id='c1'>", "<chapter id='c1'><blink/>"},
          {"order", "<title>C</title><para>Text", "<para>x</para><title>C</title><para>Text"},
          {"missing #REQUIRED", "<xref linkend='s1'/>", "<xref/>"},
          {"outside the enumeration", "<orderedlist>", "<orderedlist numeration='sideways'>"}}},
        {"XHTML 1.0 strict",
         "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd",
         "html",
         "http://www.w3.org/1999/xhtml",
         true,
         {"xhtml-lat1.ent", "xhtml-symbol.ent", "xhtml-special.ent"},
         true,
         XHTMLSample,
         XHTMLFaults},
        {"XHTML 1.0 transitional",
         "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-transitional.dtd",
         "html",
         "http://www.w3.org/1999/xhtml",
         true,
         {},
         false,
         XHTMLSample,
         XHTMLFaults},
        {"XHTML 1.1",
         "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml11-20101123/xhtml11.dtd",
         "html",
         "http://www.w3.org/1999/xhtml",
         true,
         {},
         false,
         XHTMLSample,
         XHTMLFaults},
        {"SVG 1.1",
         "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd",
         "svg",
         "",
         false,
         {},
         false,
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><title>t</title>"
         "<g><rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/><circle r=\"2\"/></g></svg>",
         {{"undeclared child", "<g>", "<g><blink/>"},
          {"missing #REQUIRED", "<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>",
           "<rect x=\"0\" y=\"0\"/>"},
          {"outside the enumeration", "<svg ", "<svg zoomAndPan=\"sideways\" "}}},
    };
    (void)xhtml10;
    return dtds;
}

// Where trang's conversions part from the original, by cause; a difference not listed here fails.
const std::map<std::string, const char*>& TrangDifferences()
{
    // The key is the name of the DTD followed by "/dtd". An entry takes trang's DTD out of the
    // comparison for that grammar; trang's schema is still judged.
    static const std::map<std::string, const char*> known = {
        {"XHTML 1.0 strict/dtd",
         "trang writes a namespace-aware DTD that declares neither xmlns nor xml:lang on html"},
    };
    return known;
}

TEST_F(DTDConversion, InstalledDTDsKeepTheirVerdictsBesideTrang)
{
    // The shell's command -v returns 0 when the program is found. Without trang its parts are
    // skipped and the rest of the test runs as usual.
    const bool haveTrang = std::system("command -v trang >/dev/null 2>&1") == 0;
    if (!haveTrang)
        std::printf("trang is not installed: our conversions are judged without it\n");

    // Per DTD: ours read and converted, the instances written for python3-xmlschema, whose one process
    // then runs beside the rest; trang's conversions are made beside it too.
    struct Converted
    {
        // Points into the static list of RealDTDs().
        const RealDTD* d = nullptr;
        // Held by pointer because the record is moved into a vector, while the storage and the
        // facade inside a LoadedDTD hold addresses of their neighbours and must not move.
        std::unique_ptr<LoadedDTD> dtd;
        fs::path written;
        std::vector<fs::path> schemas;
        fs::path trangDTD, trangSchema;
        bool trang = false;
        // A label and a body each; the label "sample" marks the one instance that has to be valid.
        std::vector<std::pair<std::string, std::string>> instances;
    };
    std::vector<Converted> converted;
    std::vector<std::pair<std::string, std::string>> pythonPairs;
    std::vector<bool> pythonExpected;
    std::vector<std::string> pythonLabels;
    std::string trangCommands;
    for (const RealDTD& d : RealDTDs())
    {
        SCOPED_TRACE(d.name);
        if (!fs::exists(d.path))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << d.path << " is not installed (docbook-xml, w3c-sgml-lib)";
        }
        Converted c;
        c.d = &d;
        // Catalogs are switched on because these DTDs name modules and entity sets by public
        // identifier.
        c.dtd = std::make_unique<LoadedDTD>(d.path, true);
        ASSERT_TRUE(c.dtd->Ok()) << c.dtd->failure;
        // The record is added to the vector only at the end of the loop body, so the size plus one
        // numbers the DTD at hand: real1, real2 and so on.
        const std::string stem = "real" + std::to_string(converted.size() + 1);
        Convert(*c.dtd, stem, d.targetNamespace, c.written, c.schemas);
        ASSERT_EQ(c.schemas.size(), 1u);
        c.instances.emplace_back("sample", d.sample);
        for (const Fault& f : d.faults)
        {
            std::string body = d.sample;
            const size_t at = body.find(f.from);
            // If the text to be replaced were missing, the copy would equal the valid sample and
            // the expected refusal would make no sense, so this ends the test with the fault's
            // name.
            ASSERT_NE(at, std::string::npos) << f.name;
            body.replace(at, std::string(f.from).size(), f.to);
            c.instances.emplace_back(f.name, body);
        }
        if (d.trang && haveTrang)
        {
            c.trang = true;
            const fs::path in = folder / (stem + "-trang");
            // The two runs of trang write to separate folders, so files of one conversion cannot
            // overwrite those of the other.
            fs::create_directories(in / "dtd");
            fs::create_directories(in / "xsd");
            // trang reads no catalogs: the DTD's modules and entity files lie beside it.
            for (const auto& e : fs::directory_iterator(fs::path(d.path).parent_path()))
                if (e.is_regular_file())
                    fs::copy_file(e.path(), in / e.path().filename());
            // These files come from another folder than the DTD. One that was already copied from
            // the DTD's own folder is kept.
            for (const char* b : d.beside)
                fs::copy_file("/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml-modularization-20100729/" +
                                  std::string(b),
                              in / b, fs::copy_options::skip_existing);
            const fs::path source = in / fs::path(d.path).filename();
            c.trangDTD = in / "dtd/out.dtd";
            c.trangSchema = in / "xsd/out.xsd";
            // Each conversion ends with an ampersand and so runs in the background; the commands
            // of all DTDs are collected into one string and run together later.
            trangCommands += "trang -I dtd -O dtd " + source.string() + " " + c.trangDTD.string() +
                             " >/dev/null 2>&1 & trang -I dtd -O xsd " + source.string() + " " +
                             c.trangSchema.string() + " >/dev/null 2>&1 & ";
        }
        if (d.schema)
        {
            int n = 0;
            for (const auto& [label, body] : c.instances)
            {
                const std::string bare = WithoutDoctype(WithDoctype(d.root, d.path, body));
                // An empty text means that the instance could not be parsed. It would be refused
                // by any schema, so a copy with a fault would seem to pass for the wrong reason.
                ASSERT_FALSE(bare.empty()) << label;
                const fs::path bareFile = folder / (stem + "-" + std::to_string(++n) + "-bare.xml");
                Write(bareFile, bare);
                pythonPairs.emplace_back(c.schemas[0].string(), bareFile.string());
                pythonExpected.push_back(label == "sample");
                pythonLabels.push_back(std::string(d.name) + " " + label);
            }
        }
        converted.push_back(std::move(c));
    }
    // Python starts first and works on the schemas while trang converts and the loop below runs.
    // Its verdicts are read only at the very end.
    FILE* python = StartXmlschema(folder.Path(), pythonPairs);
    // The commands run in a subshell whose closing wait returns when all background conversions
    // are done, so trang's files are complete before the second loop opens them.
    if (!trangCommands.empty())
        std::system(("(" + trangCommands + "wait)").c_str());

    for (Converted& c : converted)
    {
        const RealDTD& d = *c.d;
        SCOPED_TRACE(d.name);
        // Read again, the written DTD declares what the original declares: the project's verdicts on
        // documents under the two are the same.
        LoadedDTD again(c.written.string());
        ASSERT_TRUE(again.Ok()) << again.failure;
        EXPECT_EQ(EntityTexts(again.Doctype()), EntityTexts(c.dtd->Doctype()));
        EXPECT_EQ(Declarations(again.Doctype()), Declarations(c.dtd->Doctype()));
        const Libxml2Verdict::DTD peerDTD(c.written.string());
        EXPECT_TRUE(peerDTD.Read());

        // True only when trang converted this DTD and no listed difference speaks against using
        // its DTD.
        const bool trangDTDJudged = c.trang && TrangDifferences().count(std::string(d.name) + "/dtd") == 0;
        if (c.trang)
        {
            // The output and the exit status of trang are not kept, so the presence of the two
            // files is what shows that it worked.
            ASSERT_TRUE(fs::exists(c.trangDTD));
            ASSERT_TRUE(fs::exists(c.trangSchema));
        }
        std::unique_ptr<Libxml2Schema> ours, theirs;
        QoSymbol schema;
        // For a DTD whose schema is not judged both pointers stay null and the symbol stays empty;
        // the loop below goes on to the next instance before it would use them.
        if (d.schema)
        {
            ours = std::make_unique<Libxml2Schema>(c.schemas[0].string());
            EXPECT_TRUE(ours->Loaded());
            std::string failure;
            schema = ProjectSchema(c.schemas[0], failure);
            EXPECT_TRUE(schema.GetPointer()) << failure;
            if (c.trang)
            {
                theirs = std::make_unique<Libxml2Schema>(c.trangSchema.string());
                EXPECT_TRUE(theirs->Loaded());
            }
        }
        for (const auto& [label, body] : c.instances)
        {
            SCOPED_TRACE(label);
            const bool valid = label == "sample";
            EXPECT_EQ(Libxml2Valid(WithDoctype(d.root, d.path, body)), valid);
            EXPECT_EQ(Libxml2Valid(WithDoctype(d.root, c.written.string(), body)), valid);
            const std::string bare = WithoutDoctype(WithDoctype(d.root, d.path, body));
            if (trangDTDJudged)
            {
                // trang writes no general entities: its DTD judges the document with them expanded.
                std::string expanded = bare;
                // WithDoctype writes an XML declaration of its own, and a second one inside the
                // text would not be well-formed. The cut reaches to the end of the first: with a
                // declaration of 38 characters the closing mark is found at 36, and 36 + 2
                // characters go.
                expanded.erase(0, expanded.find("?>") + 2);
                EXPECT_EQ(Libxml2Valid(WithDoctype(d.root, c.trangDTD.string(), expanded)), valid)
                    << "trang's DTD";
            }
            // The DTD checks above apply to every grammar, and the schema checks from here on only
            // to those whose schema can be judged.
            if (!d.schema)
                continue;
            EXPECT_EQ(ours->Accepts(bare), valid) << bare;
            if (schema.GetPointer())
            {
                EXPECT_EQ(ProjectVerdict(schema, bare).empty(), valid) << ProjectVerdict(schema, bare);
            }
            if (theirs)
            {
                EXPECT_EQ(theirs->Accepts(bare), valid) << "trang's schema";
            }
        }
    }
    // Collected after the loop, when the script has had the whole time to work. An answer that
    // begins with "schema:" equals neither expected word and so fails with its text.
    const std::vector<std::string> verdicts = FinishXmlschema(python);
    ASSERT_EQ(verdicts.size(), pythonPairs.size());
    for (size_t i = 0; i < verdicts.size(); ++i)
        EXPECT_EQ(verdicts[i], pythonExpected[i] ? "valid" : "invalid") << pythonLabels[i];
}

// A DTD in an internal subset, its declarations read with validity checks (or without).
struct SubsetDTD
{
    explicit SubsetDTD(const std::string& subset, bool validity = true)
        : facade(nullptr, 1), validator(&facade, QoSymbol())
    {
        // The root is always r, so a case's subset declares an element of that name where it
        // declares elements at all.
        const std::string text = "<!DOCTYPE r [\n" + subset + "]>\n<r/>";
        QoXMLScannerDriver driver(false);
        document =
            driver.ParseStringToEntityDocument(QoString::FromUTF8(text).c_str(), 1, false, nullptr, false);
        using V = QoXMLVal_XMLValidator_1_0;
        // The cast gives both branches of the conditional the same unsigned type. With validity
        // off only FlagDTD is passed, and then no element declarations are read.
        validator.ValidateNode(document, V::FlagDTD | (validity ? uint32_t(V::FlagValidity) : 0u));
        doctype = validator.MakeDoctype(document);
    }
    // The doctype was made from the document, so it is released before the document is deleted.
    // Left to the member's own destructor it would go after the document.
    ~SubsetDTD()
    {
        doctype = QoSymbol();
        if (document)
            document->DeleteSelf();
    }
    QoXMLValidator facade;
    QoXMLVal_XMLValidator_1_0 validator;
    QoXMLData* document = nullptr;
    QoSymbol doctype;
};

// The separator follows each document, which lets a search text reach across the boundary: the
// case with prefixes looks for the end of one schema, the separator and the start of the next, and
// so checks their order.
std::string Joined(const std::vector<std::string>& documents)
{
    std::string out;
    for (const std::string& d : documents)
        out += d + "\n=====\n";
    return out;
}

// What the generated documents hold, beside what peers can judge.
TEST(DTDConversionText, EdgeCases)
{
    // The texts in present and absent are searched in all documents joined together, so a text in
    // absent must occur in none of them.
    struct Case
    {
        const char* name;
        std::string subset;
        bool schema;
        // 0 in all rows but the one for named types, which passes 101.
        int32_t mode;
        size_t documents;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // In (a, a?, a*, b) the occurrences of a add up: at least 1 + 0 + 0 = 1 and no upper limit, so
    // maxOccurs is written and minOccurs, being the default 1, is not. In (a | a?) adding them
    // would allow two a, which the choice does not, so both particles stay. The names a:x and b:y
    // together with r give three schemas, the one without a prefix first, and the undeclared z and
    // a:w come out as elements without a type.
    const std::vector<Case> cases = {
        {"nothing but the predefined entities gives the XML declaration alone", "", false, 0, 1, {}, {"<!"}},
        {"one name twice in a choice stays two particles",
         "<!ELEMENT r (a | a?)>\n<!ELEMENT a EMPTY>\n",
         true,
         0,
         1,
         {"<xs:choice>\n\t\t\t\t\t<xs:element ref=\"a\"/>\n\t\t\t\t\t<xs:element ref=\"a\" "
          "minOccurs=\"0\"/>"},
         {"maxOccurs=\"2\""}},
        {"one name twice in a sequence becomes one counted particle",
         "<!ELEMENT r (a, a?, a*, b)>\n<!ELEMENT a EMPTY>\n<!ELEMENT b EMPTY>\n",
         true,
         0,
         1,
         {"<xs:element ref=\"a\" maxOccurs=\"unbounded\"/>", "<xs:element ref=\"b\"/>"},
         {"minOccurs"}},
        {"prefixes give one document each, in prefix order, and an undeclared name an empty element",
         "<!ELEMENT r (b:y, a:x, z)>\n<!ELEMENT a:x EMPTY>\n<!ELEMENT b:y (a:w)>\n",
         true,
         0,
         3,
         {"<xs:element name=\"r\">", "<xs:element name=\"z\"/>\n\t</xs:schema>", "<xs:element name=\"x\">",
          "<xs:element name=\"w\"/>\n\t</xs:schema>\n\n=====\n<?xml", "<xs:element name=\"y\">",
          "<xs:element ref=\"a:w\"/>"},
         {"name=\"a:", "name=\"b:"}},
        {"named types on request",
         "<!ELEMENT r (a)>\n<!ELEMENT a (#PCDATA)>\n",
         true,
         101,
         1,
         {"<xs:complexType name=\"r\">", "<xs:element name=\"r\" type=\"r\"/>",
          "<xs:element name=\"a\" type=\"a\"/>"},
         {}},
        {"attribute lists of undeclared elements are kept",
         "<!ELEMENT r EMPTY>\n<!ATTLIST ghost g CDATA #REQUIRED>\n",
         false,
         0,
         1,
         {"<!ATTLIST ghost\n\tg CDATA #REQUIRED\n>"},
         {}},
        {"a quote in a system identifier picks the other quotes",
         "<!ENTITY e SYSTEM 'say\"hi\".xml'>\n<!NOTATION n PUBLIC \"it's\">\n",
         false,
         0,
         1,
         {"<!ENTITY e SYSTEM 'say\"hi\".xml'>", "<!NOTATION n PUBLIC \"it's\">"},
         {}},
        {"prefixed attributes are referred to, instance attributes left out",
         "<!ELEMENT r EMPTY>\n<!ATTLIST r xmlns:s CDATA #FIXED 'http://www.w3.org/2001/XMLSchema-instance'\n"
         "  s:type CDATA #IMPLIED xlink:href CDATA #IMPLIED xml:space (default|preserve) 'preserve'>\n",
         true,
         0,
         1,
         {"<xs:attribute ref=\"xlink:href\"/>", "<xs:attribute ref=\"xml:space\" default=\"preserve\"/>"},
         {"s:type", "xmlns:s", "name=\"xlink"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SubsetDTD dtd(c.subset);
        const std::vector<std::string> documents = Generate(dtd.doctype, c.schema, c.mode);
        // A conversion that fails returns no documents, so this also catches failure, and it must
        // hold before the first document is looked at.
        ASSERT_EQ(documents.size(), c.documents) << Joined(documents);
        const std::string text = Joined(documents);
        // An empty list in present would let any text pass, so the case without declarations
        // compares the whole document instead.
        if (!c.schema && c.present.empty())
        {
            EXPECT_EQ(documents[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        }
        for (const std::string& p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
        for (const std::string& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
    }
}

// Element declarations are read only with validity checks; a DTD read without them is read again, so
// that the conversion does not come out as entities and notations alone.
TEST(DTDConversionText, DTDReadWithoutValidityChecksIsReadAgain)
{
    const std::string subset =
        "<!ENTITY e 'x'>\n<!ELEMENT r (a*)>\n<!ELEMENT a EMPTY>\n<!ATTLIST a k CDATA 'v'>\n";
    SubsetDTD checked(subset, true);
    SubsetDTD unchecked(subset, false);
    // The precondition of the test: if the unchecked DTD already held its element declarations,
    // the comparison below would prove nothing.
    ASSERT_TRUE(SymbolMembers(GetDTDDeclarations(unchecked.doctype, u"/elementdecl")).empty());
    const std::vector<std::string> expected = Generate(checked.doctype, false);
    EXPECT_EQ(Generate(unchecked.doctype, false), expected);
    // Two failed conversions would both be empty and equal, so the count and the search for the
    // element declaration make sure that there is something to compare.
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_NE(expected[0].find("<!ELEMENT r (a*)>"), std::string::npos) << expected[0];
    EXPECT_EQ(Generate(unchecked.doctype, true), Generate(checked.doctype, true));
    // The declarations of the original stay untouched.
    EXPECT_TRUE(SymbolMembers(GetDTDDeclarations(unchecked.doctype, u"/elementdecl")).empty());
}

// The file names of saved documents, the comment, and a save that fails.
TEST(DTDConversionText, SavedFilesAreNamedByIndexWithTheExtensionInLowerCase)
{
    TempFolder folder;
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    QoXMLScannerDriver driver(false);
    // Elements without a prefix, with a and with b give three schema documents, so the index in
    // the file names is tested with more than one file.
    QoXMLData* document = driver.ParseStringToEntityDocument(
        u"<!DOCTYPE r [<!ELEMENT r (a:x, b:y)><!ELEMENT a:x EMPTY><!ELEMENT b:y EMPTY>]><r/>", 1, false,
        nullptr, false);
    validator.ValidateNode(document,
                           QoXMLVal_XMLValidator_1_0::FlagDTD | QoXMLVal_XMLValidator_1_0::FlagValidity);
    QoSymbol doctype = validator.MakeDoctype(document);
    QoXMLVal_DTDConversionContext context;
    context.kind = 16;

    struct Case
    {
        std::string path;
        std::vector<std::string> names;
    };
    // The first file keeps the name as given, apart from the extension in lower case; the later
    // ones get 1 and 2 in front of the extension, or at the end of the name when there is none.
    const std::vector<Case> cases = {
        {folder / "Grammar.XSD", {"Grammar.xsd", "Grammar1.xsd", "Grammar2.xsd"}},
        {folder / "plain", {"plain", "plain1", "plain2"}},
    };
    for (const Case& c : cases)
    {
        std::vector<QoString> written;
        // XML forbids two hyphens in a row inside a comment, so the text passed here has to come
        // out with a space between them.
        ASSERT_TRUE(SaveGeneratedXMLSchema(doctype, QoString::FromUTF8(c.path).c_str(), u"made -- here",
                                           &context, written));
        ASSERT_EQ(written.size(), c.names.size());
        for (size_t i = 0; i < written.size(); ++i)
        {
            EXPECT_EQ(fs::path(U8(written[i])).filename().string(), c.names[i]);
            const std::string text = Read(U8(written[i]));
            EXPECT_EQ(
                text.find(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!--made - - here-->"),
                0u)
                << text;
            // The first document names the others' elements with prefixes that only the user can bind.
            Libxml2Schema peer(U8(written[i]));
            EXPECT_EQ(peer.Loaded(), i > 0) << text;
        }
    }
    std::vector<QoString> written;
    // The folder named missing was never made, so the file cannot be opened. The save must say so
    // by returning false and must not list a file that was not written.
    EXPECT_FALSE(SaveGeneratedXMLSchema(doctype, QoString::FromUTF8(folder / "missing/x.xsd").c_str(),
                                        nullptr, &context, written));
    EXPECT_TRUE(written.empty());
    // An empty doctype has nothing to write and fails in the same way.
    EXPECT_FALSE(SaveGeneratedDTD(QoSymbol(), QoString::FromUTF8(folder / "x.dtd").c_str(), nullptr, &context,
                                  written));
    // The doctype refers to the document's declarations, so it is emptied first.
    doctype = QoSymbol();
    document->DeleteSelf();
}

// The entry object of a DTD document saves it as DTD text for kind 4, as schema documents for bit 16,
// and nothing for another kind, which fails.
TEST(DTDConversionText, EntryObjectSavesADTDDocument)
{
    TempFolder folder;
    Write(folder / "g.dtd", "<!ELEMENT r (a+)>\n<!ELEMENT a (#PCDATA)>\n");
    LoadedDTD dtd(folder / "g.dtd");
    ASSERT_TRUE(dtd.Ok()) << dtd.failure;
    // The object gets the address of the facade inside dtd. As dtd is declared earlier, it is
    // destroyed later and outlives the handle.
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(dtd.entity, &dtd.facade));
    auto* info = handle.As<QoXMLValidatorInfoImpl>();
    ASSERT_EQ(info->GetEntityKind() & 4, 4);
    struct Case
    {
        // 20 is 16 + 4: with both bits set the schema is written, so bit 16 takes precedence. 2
        // has neither bit.
        int32_t kind;
        const char* file;
        // A text that the saved file must contain; null marks the row in which saving has to fail.
        const char* holds;
    };
    for (const Case& c : std::vector<Case>{{4, "out.dtd", "<!ELEMENT r (a+)>"},
                                           {16, "out.xsd", "<xs:element ref=\"a\" maxOccurs=\"unbounded\"/>"},
                                           {20, "both.xsd", "<xs:element name=\"a\">"},
                                           {2, "none.txt", nullptr}})
    {
        SCOPED_TRACE(c.kind);
        std::vector<QoString> written;
        // The method takes the kind through a pointer, so it gets a local copy and the constant
        // row stays as it is.
        int32_t kind = c.kind;
        EXPECT_EQ(info->SaveGrammarAs(QoString::FromUTF8(folder / c.file).c_str(), u"note", &kind, &written),
                  c.holds != nullptr);
        if (!c.holds)
        {
            // A refused kind must leave no trace, neither an entry in the list nor an empty file.
            EXPECT_TRUE(written.empty());
            EXPECT_FALSE(fs::exists(folder / c.file));
            continue;
        }
        ASSERT_EQ(written.size(), 1u);
        // With a single document the file has exactly the name asked for, without an index, so it
        // can be read back under that name.
        const std::string text = Read(folder / c.file);
        EXPECT_NE(text.find(c.holds), std::string::npos) << text;
        EXPECT_NE(text.find("<!--note-->"), std::string::npos) << text;
    }
}
} // namespace dtdconversiontest
