#pragma once

// The peers that judge whole schema-suite cases: libxml2's schema validation (what xmllint --schema
// runs), in this process, and python3-xmlschema, one process for the whole test program.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include "tests/support/KeptPythonPeer.h"

namespace QoXSSuitePeers
{
inline void Quiet(void*, xmlErrorPtr) {}

// While it lives, libxml2 reports nothing.
struct QuietLibxml2
{
    QuietLibxml2() { xmlSetStructuredErrorFunc(nullptr, Quiet); }
    ~QuietLibxml2() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    QuietLibxml2(const QuietLibxml2&) = delete;
    QuietLibxml2& operator=(const QuietLibxml2&) = delete;
};

// libxml2's verdicts for a run of instances of one schema after another: the schema is compiled once
// for the instances that follow each other with it.
class Libxml2Schema
{
public:
    Libxml2Schema() = default;
    Libxml2Schema(const Libxml2Schema&) = delete;
    Libxml2Schema& operator=(const Libxml2Schema&) = delete;
    ~Libxml2Schema() { Drop(); }

    // 1 valid, 0 invalid, -1 when libxml2 refuses the schema.
    int Validates(const std::filesystem::path& xsd, const std::filesystem::path& xml)
    {
        if (!compiled || xsd != path)
        {
            Drop();
            compiled = true;
            path = xsd;
            xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
            xmlSchemaSetParserStructuredErrors(parser, Quiet, nullptr);
            schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        if (schema == nullptr)
            return -1;
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(validator, Quiet, nullptr);
        const int rc = xmlSchemaValidateFile(validator, xml.c_str(), 0);
        xmlSchemaFreeValidCtxt(validator);
        return rc == 0 ? 1 : 0;
    }

private:
    void Drop()
    {
        if (schema != nullptr)
            xmlSchemaFree(schema);
        schema = nullptr;
        compiled = false;
    }

    bool compiled = false;
    std::filesystem::path path;
    xmlSchemaPtr schema = nullptr;
};

// 1 valid, 0 invalid, -1 when libxml2 refuses the schema.
inline int Libxml2Validates(const std::filesystem::path& xsd, const std::filesystem::path& xml)
{
    return Libxml2Schema().Validates(xsd, xml);
}

// One python3 serves every call of the test program, a batch of questions at a time (a line each, an
// empty line after the last; it answers a line each and "." after the last): importing the module
// and building its schema for schemas cost it about a second, which a suite of many small folders
// paid once per folder. Each batch still compiles its schemas anew. Calls from several threads
// take turns. Nothing is fetched from outside this machine: the suites' documents name remote
// locations, and a lookup that waits for a name server only delays the same failure.
//
// A question "XSD XML" asks for the verdict on the instance; a question "@<TAB>XSD<TAB>XML" asks
// where the first error lies (XML empty: in the schema documents): "accepts", "refuses" (the
// schema of an instance), "at<TAB>FILE<TAB>PATH" (FILE the name of the document that holds the
// error's element, PATH that element's path from the root: local names, each with its position
// among the parent's children of that local name where there is more than one, as in
// /root/child[2]/leaf), "nopath<TAB>CLASS" when the error names no element, "failed<TAB>CLASS"
// when xmlschema ends in an error of its own.
inline std::vector<std::string> XmlschemaAnswers(const std::vector<std::string>& questions)
{
    static KeptPythonPeer peer(R"PY(import os, socket, warnings
try:
    import xmlschema
except Exception as e:
    print("! " + repr(e), flush=True)
    sys.exit(1)
_lookup = socket.getaddrinfo
def _loopback_only(host, *args, **kwargs):
    if host not in ("localhost", "127.0.0.1", "::1"):
        raise OSError("no network here: " + str(host))
    return _lookup(host, *args, **kwargs)
socket.getaddrinfo = _loopback_only
warnings.simplefilter("ignore")
def local(tag): return tag.rsplit("}", 1)[-1]
def element_path(root, elem):
    stack = [(root, "/" + local(root.tag))]
    while stack:
        node, path = stack.pop()
        if node is elem: return path
        kids = [k for k in node if isinstance(k.tag, str)]
        counts, seen = {}, {}
        for k in kids: counts[local(k.tag)] = counts.get(local(k.tag), 0) + 1
        for k in kids:
            name = local(k.tag)
            seen[name] = seen.get(name, 0) + 1
            stack.append((k, path + "/" + name + ("[%d]" % seen[name] if counts[name] > 1 else "")))
    return None
def place(e, roots):
    elem = getattr(e, "elem", None)
    if elem is None: return "nopath\t" + type(e).__name__
    source = getattr(e, "source", None)
    if source is not None and getattr(source, "root", None) is not None:
        roots = [(source.url, source.root)] + roots
    for url, root in roots:
        path = element_path(root, elem)
        if path is not None: return "at\t" + os.path.basename(url or "") + "\t" + path
    return "nopath\t" + type(e).__name__
def first_error(xsd, xml, schemas):
    if not xml:
        try:
            schema = xmlschema.XMLSchema10(xsd, validation="lax")
        except Exception as e:
            return place(e, [])
        if not schema.all_errors: return "accepts"
        return place(schema.all_errors[0], [(d.url, d.root) for d in schema.maps.iter_schemas()])
    try:
        if xsd not in schemas: schemas[xsd] = xmlschema.XMLSchema10(xsd)
        schema = schemas[xsd]
    except Exception:
        return "refuses"
    error = next(schema.iter_errors(xml), None)
    return "accepts" if error is None else place(error, [])
def answer(batch):
    schemas = {}
    for line in batch:
        if line.startswith("@\t"):
            xsd, xml = line[2:].split("\t")
            try:
                print(first_error(xsd, xml, schemas))
            except Exception as e:
                print("failed\t" + type(e).__name__)
            continue
        xsd, xml = line.split(" ")
        try:
            if xsd not in schemas: schemas[xsd] = xmlschema.XMLSchema10(xsd)
            schema = schemas[xsd]
        except Exception:
            print("E"); continue
        try:
            print("1" if schema.is_valid(xml) else "0")
        except Exception:
            print("0")
)PY");
    return peer.Ask(questions);
}

// python3-xmlschema's verdict on each (schema, instance): "1" valid, "0" invalid, "E" when it
// refuses the schema. Throws std::runtime_error when Python or the module is not at hand.
inline std::vector<std::string>
XmlschemaVerdicts(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& cases)
{
    std::vector<std::string> questions;
    for (const auto& [xsd, xml] : cases)
        questions.push_back(xsd.string() + " " + xml.string());
    return XmlschemaAnswers(questions);
}

// Where python3-xmlschema finds the first error of each (schema, instance); an empty instance asks
// about the schema documents. The answers are those of XmlschemaAnswers' "@" questions. Throws
// std::runtime_error when Python or the module is not at hand.
inline std::vector<std::string>
XmlschemaFirstErrors(const std::vector<std::pair<std::string, std::string>>& cases)
{
    std::vector<std::string> questions;
    for (const auto& [xsd, xml] : cases)
        questions.push_back("@\t" + xsd + "\t" + xml);
    return XmlschemaAnswers(questions);
}
} // namespace QoXSSuitePeers
