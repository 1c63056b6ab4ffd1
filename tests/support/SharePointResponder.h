/*
 * Runs a small Python HTTP server as a child process on a loopback port and exchanges files with
 * it through one shared folder. The test writes scenario.json there; the server rereads it for
 * each request, leaves a req-NNNN.txt with the request and a .fields file beside it, and then
 * replies. Start comes first, because it picks the port, writes an empty scenario and launches the
 * script. After that a test can switch scenarios, let the client talk to Base(), and read the
 * records back as Recorded values in order of arrival.
 */
#pragma once

// A SOAP responder of the tests' own for the document-library services: it answers the Lists and
// SiteData services from a scenario file, parses every body as XML (a malformed one gets 400) and
// records each request byte for byte. A PROPFIND of a folder the scenario's "folders" names lists
// it as a WebDAV server would, so that a folder listing with its library states runs against it.

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DeltaVServer.h"
#include "tests/support/RemoteServers.h"

namespace qo_remote_test
{
const char* const kResponderScript = R"(import sys, os, json, http.server
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr
port, folder = int(sys.argv[1]), sys.argv[2]
SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
SP = "http://schemas.microsoft.com/sharepoint/soap/"
count = [0]
def envelope(inner):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="%s" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema"><soap:Body>%s</soap:Body></soap:Envelope>'
            % (SOAP, inner)).encode("utf-8")
def fault(text, detail):
    return envelope('<soap:Fault><faultcode>soap:Server</faultcode><faultstring>%s</faultstring>'
                    '<detail><errorstring xmlns="%s">%s</errorstring></detail></soap:Fault>'
                    % (escape(text), SP, escape(detail)))
def local(tag):
    return tag.rpartition("}")[2]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        count[0] += 1
        name = os.path.join(folder, "req-%04d" % count[0])
        head = "\n".join([self.requestline] + ["%s: %s" % item for item in self.headers.items()])
        with open(name + ".tmp", "wb") as out:
            out.write((head + "\n\n").encode("latin-1") + body)
        with open(os.path.join(folder, "scenario.json"), encoding="utf-8") as scenario_file:
            scenario = json.load(scenario_file)
        status, reply, fields = self.answer(scenario, body)
        with open(name + ".fields", "w", encoding="utf-8") as out:
            out.write("".join("%s=%s\n" % item for item in fields.items()))
        os.rename(name + ".tmp", name + ".txt")
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def answer(self, scenario, body):
        site, marker, service = self.path.partition("/_vti_bin/")
        lists = scenario.get("sites", {}).get(site + "/")
        if lists is None and scenario.get("anySite"):
            lists = []
        if not marker or lists is None:
            return 404, b"<html>no site here</html>", {}
        try:
            root = ET.fromstring(body)
        except ET.ParseError as error:
            return 400, str(error).encode(), {}
        action = self.headers.get("SOAPAction", "").strip('"')
        operation = action[len(SP):] if action.startswith(SP) else action
        call = root.find("{%s}Body/{%s}%s" % (SOAP, SP, operation))
        if call is None:
            return 400, b"no such operation in the body", {}
        fields = {local(e.tag): e.text or "" for e in call}
        for e in call.iter():
            if local(e.tag) == "Folder":
                fields["Folder"] = e.text or ""
        if service == "sitedata.asmx" and operation == "GetListCollection":
            items = "".join("<_sList><Title>%s</Title><InternalName>%s</InternalName>"
                            "<DefaultViewUrl>%s</DefaultViewUrl></_sList>"
                            % (escape(l["title"]), escape(l["internal"]), escape(l["view"])) for l in lists)
            return 200, envelope('<GetListCollectionResponse xmlns="%s"><GetListCollectionResult>0'
                                 '</GetListCollectionResult><vLists>%s</vLists></GetListCollectionResponse>'
                                 % (SP, items)), fields
        if service == "lists.asmx" and operation == "GetListItems":
            items = scenario.get("items", {})
            rows = items.get(fields.get("listName", ""), items.get("*"))
            if rows is None:
                return 500, fault("List does not exist.", "No list is named %s." % fields.get("listName")), fields
            names = [local(e.tag) for e in call.iter()]
            which = "Eq" if "Eq" in names else "Neq" if "Neq" in names else "IsNull"
            chosen = rows.get(which, [])
            text = "".join("<z:row %s />" % " ".join("%s=%s" % (k, quoteattr(v)) for k, v in row.items())
                           for row in chosen)
            return 200, envelope('<GetListItemsResponse xmlns="%s"><GetListItemsResult>'
                                 '<listitems xmlns:rs="urn:test:rowset" xmlns:z="#RowsetSchema">'
                                 '<rs:data ItemCount="%d">%s</rs:data></listitems></GetListItemsResult>'
                                 '</GetListItemsResponse>' % (SP, len(chosen), text)), fields
        if service == "lists.asmx" and operation in ("CheckOutFile", "CheckInFile", "UndoCheckOut"):
            if "locked" in fields.get("pageUrl", ""):
                return 500, fault("The file is locked & cannot change.",
                                  "It is checked out to <another user>."), fields
            return 200, envelope('<%sResponse xmlns="%s"><%sResult>true</%sResult></%sResponse>'
                                 % (operation, SP, operation, operation, operation)), fields
        return 400, b"unknown request", fields
    def do_PROPFIND(self):
        # A folder of the scenario's "folders" lists itself and its entries ([href, is a folder]).
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        count[0] += 1
        name = os.path.join(folder, "req-%04d" % count[0])
        with open(name + ".tmp", "wb") as out:
            out.write(("\n".join([self.requestline] + ["%s: %s" % item for item in self.headers.items()])
                       + "\n\n").encode("latin-1"))
        open(name + ".fields", "w").close()
        os.rename(name + ".tmp", name + ".txt")
        with open(os.path.join(folder, "scenario.json"), encoding="utf-8") as scenario_file:
            entries = json.load(scenario_file).get("folders", {}).get(self.path)
        if entries is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        def response(href, is_folder):
            kind = "<D:collection/>" if is_folder else ""
            return ("<D:response><D:href>%s</D:href><D:propstat><D:prop><D:resourcetype>%s</D:resourcetype>"
                    "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>" % (escape(href), kind))
        reply = ('<?xml version="1.0" encoding="utf-8"?><D:multistatus xmlns:D="DAV:">%s%s</D:multistatus>'
                 % (response(self.path, True), "".join(response(h, f) for h, f in entries))).encode("utf-8")
        self.send_response(207)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *args):
        pass
http.server.HTTPServer(("127.0.0.1", port), Handler).serve_forever()
)";

// One request as the responder saw it, and the fields it read from the body.
struct Recorded : RecordedRequest
{
    // The first two words of the request line; the path still holds the site prefix and the
    // service name.
    std::string method, path;
    // Text of the operation element's direct children by tag name without namespace, plus a Folder
    // element at any depth. Empty for a PROPFIND and for a POST turned away before its operation
    // was found, such as one with a malformed body.
    std::map<std::string, std::string> fields;

    // The header lines of the given names as they arrived, joined with CRLF.
    std::string HeaderLines(const std::vector<std::string>& names) const
    {
        // The outer loop runs over the headers, so the result follows their order of arrival and
        // not the order of the names. Names must match in exact case; with no match the result is
        // empty.
        std::string lines;
        for (const std::string& header : headers)
            for (const std::string& name : names)
                if (header.starts_with(name + ": "))
                    lines += (lines.empty() ? "" : "\r\n") + header;
        return lines;
    }
    // The operation name at the end of the SOAPAction header.
    std::string Action() const
    {
        const std::string action = Header("SOAPAction");
        const size_t slash = action.rfind('/');
        // The value is expected in double quotes, and the length leaves out the closing one: for
        // "urn/ab" with its quotes the size is 8 and the slash is at 4, so 8 - 4 - 2 = 2
        // characters, ab, remain. A value without a slash comes back whole, quotes included.
        return slash == std::string::npos ? action : action.substr(slash + 1, action.size() - slash - 2);
    }
};

class SoapResponder
{
public:
    bool Start(std::string& reason)
    {
        port = FreePort();
        // Written before the launch so that the first request finds a file to read. It replaces a
        // scenario set earlier, so tests call SetScenario after Start; until then a POST and a
        // PROPFIND both get 404.
        SetScenario("{}");
        return StartPythonScript(process, folder, "responder.py", kResponderScript,
                                 {std::to_string(port), folder.path}, port, reason);
    }
    // Takes effect with the next request, without a restart, since the script opens the file anew
    // each time.
    void SetScenario(const std::string& json) { WriteWhole(folder / "scenario.json", json); }
    // Drops the records so far and keeps the scenario and the script. The server's counter runs
    // on: after three requests and a Forget, the next record is req-0004. Call it between
    // requests, as it also removes a .tmp file still waiting for its rename.
    void Forget()
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            if (entry.path().filename().string().starts_with("req-"))
                std::filesystem::remove(entry.path());
    }
    std::vector<Recorded> Requests() const
    {
        std::vector<std::string> names;
        // The .txt name appears last, so requests still being written are passed over.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            if (entry.path().extension() == ".txt" && entry.path().filename().string().starts_with("req-"))
                names.push_back(entry.path().string());
        // Directory order is unspecified. The four-digit zero padding makes text order equal
        // arrival order up to req-9999.
        std::sort(names.begin(), names.end());
        std::vector<Recorded> requests;
        for (const std::string& name : names)
        {
            Recorded r;
            // Fills just the base part of r; method, path and fields are set below.
            static_cast<RecordedRequest&>(r) = RecordedRequest::Parse(ReadWhole(name));
            std::istringstream(r.line) >> r.method >> r.path;
            // Cuts the four characters of ".txt", so req-0001.txt leads to req-0001.fields.
            std::istringstream fields(ReadWhole(name.substr(0, name.size() - 4) + ".fields"));
            // Splits at the first equals sign, so a value may hold more of them: "listName=a=b"
            // gives listName the value "a=b".
            for (std::string line; std::getline(fields, line);)
                r.fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
            requests.push_back(std::move(r));
        }
        return requests;
    }
    // Has no trailing slash, so an appended path must begin with one. Valid once Start has chosen
    // the port.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    // Declared before the process so that it is destroyed after it: the folder object outlives the
    // server that works in it.
    ServerFolder folder;
    ServerProcess process;
};

} // namespace qo_remote_test
