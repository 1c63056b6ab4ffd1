#pragma once

// A small WebDAV responder with in-place versioning on 127.0.0.1, for the tests of listings and
// version commands: PROPFIND answers with the documents of its table (their check-in and check-out
// state, UNCHECKOUT among the supported methods or not) at depth 1, or with a reply the test wrote
// for the path; CHECKOUT, CHECKIN and UNCHECKOUT change a document's state (409 when they do not
// apply); PROPPATCH and DELETE answer success. Every request is kept as it came: the request line,
// the header lines and the body.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RemoteServers.h"

namespace qo_remote_test
{
// One request as the responder kept it.
struct RecordedRequest
{
    std::string line;                 // "PROPFIND /v/ HTTP/1.1"
    std::vector<std::string> headers; // "Name: value", in the order sent
    std::string body;

    // The value of the header, or "<none>".
    std::string Header(const std::string& name) const
    {
        for (const std::string& header : headers)
            if (header.size() > name.size() + 1 && header.compare(0, name.size() + 2, name + ": ") == 0)
                return header.substr(name.size() + 2);
        return "<none>";
    }

    static RecordedRequest Parse(const std::string& raw)
    {
        RecordedRequest request;
        const size_t headEnd = raw.find("\n\n");
        const std::string head = raw.substr(0, headEnd);
        request.body = headEnd == std::string::npos ? std::string() : raw.substr(headEnd + 2);
        size_t start = 0;
        while (start <= head.size())
        {
            size_t end = head.find('\n', start);
            if (end == std::string::npos)
                end = head.size();
            const std::string text = head.substr(start, end - start);
            if (request.line.empty())
                request.line = text;
            else if (!text.empty())
                request.headers.push_back(text);
            start = end + 1;
        }
        return request;
    }
};

class DeltaVServer
{
public:
    // Each document line: "<path> in|out|none undo|noundo".
    bool Start(const std::vector<std::string>& documents, std::string& reason)
    {
        port = FreePort();
        std::filesystem::create_directories(folder / "requests");
        std::filesystem::create_directories(folder / "canned");
        std::string table;
        for (const std::string& line : documents)
            table += line + "\n";
        WriteWhole(folder / "documents.txt", table);
        return StartPythonScript(process, folder, "deltav.py", script, {std::to_string(port), folder.path},
                                 port, reason);
    }

    // The multistatus body that PROPFIND of the path answers from now on.
    void SetPropfindReply(const std::string& path, const std::string& body) const
    {
        WriteWhole(folder / ("canned/" + Key(path)), body);
    }

    // The requests so far, in order, each as it came.
    std::vector<RecordedRequest> Requests() const
    {
        std::vector<RecordedRequest> all;
        for (int i = 1;; ++i)
        {
            const std::string name = folder / ("requests/" + std::to_string(100000 + i));
            if (!std::filesystem::exists(name))
                return all;
            all.push_back(RecordedRequest::Parse(ReadWhole(name)));
        }
    }

    int port = 0;

private:
    static std::string Key(const std::string& path)
    {
        static const char hex[] = "0123456789abcdef";
        std::string key;
        for (unsigned char c : path)
        {
            key += hex[c >> 4];
            key += hex[c & 15];
        }
        return key;
    }

    static inline const char* script = R"(import sys, os, threading, http.server
port, root = int(sys.argv[1]), sys.argv[2]
lock = threading.Lock()
count = [0]
documents = {}
for line in open(os.path.join(root, "documents.txt")):
    parts = line.split()
    if len(parts) == 3:
        documents[parts[0]] = {"state": parts[1], "undo": parts[2] == "undo"}

def answer_of(path, doc):
    props = "<D:displayname>%s</D:displayname>" % (path.rstrip("/").split("/")[-1] or "/")
    if doc is None:
        props += "<D:resourcetype><D:collection/></D:resourcetype>"
    else:
        props += "<D:resourcetype/>"
        if doc["state"] == "in":
            props += "<D:checked-in><D:href>%s;v1</D:href></D:checked-in>" % path
        if doc["state"] == "out":
            props += "<D:checked-out><D:href>%s;v1</D:href></D:checked-out>" % path
        methods = ["OPTIONS", "PROPFIND", "CHECKOUT", "CHECKIN"] + (["UNCHECKOUT"] if doc["undo"] else [])
        props += "<D:supported-method-set>%s</D:supported-method-set>" % "".join(
            '<D:supported-method name="%s"/>' % m for m in methods)
    return ("<D:response><D:href>%s</D:href><D:propstat><D:prop>%s</D:prop>"
            "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>\n") % (path, props)

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def record(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        with lock:
            count[0] += 1
            name = os.path.join(root, "requests", str(100000 + count[0]))
            head = self.requestline + "\n" + "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
            with open(name + ".part", "wb") as out:
                out.write(head.encode("latin-1") + b"\n" + body)
            os.rename(name + ".part", name)
    def reply(self, status, body=b"", kind="text/xml; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_PROPFIND(self):
        self.record()
        canned = os.path.join(root, "canned", self.path.encode("utf-8").hex())
        if os.path.exists(canned):
            return self.reply(207, open(canned, "rb").read())
        members = [p for p in sorted(documents) if p.startswith(self.path) and p != self.path]
        if self.path not in documents and not members:
            return self.reply(404)
        body = '<?xml version="1.0" encoding="utf-8"?>\n<D:multistatus xmlns:D="DAV:">\n'
        body += answer_of(self.path, documents.get(self.path))
        if self.headers.get("Depth", "infinity") != "0":
            for p in members:
                if "/" not in p[len(self.path):].rstrip("/"):
                    body += answer_of(p, documents[p])
        body += "</D:multistatus>\n"
        self.reply(207, body.encode("utf-8"))
    def change(self, before, after, status):
        self.record()
        doc = documents.get(self.path)
        if doc is None or doc["state"] != before:
            return self.reply(409, b"conflict", "text/plain")
        doc["state"] = after
        self.reply(status)
    def do_CHECKOUT(self):
        self.change("in", "out", 200)
    def do_CHECKIN(self):
        self.change("out", "in", 201)
    def do_UNCHECKOUT(self):
        self.change("out", "in", 200)
    def do_PROPPATCH(self):
        self.record()
        self.reply(207, b'<?xml version="1.0" encoding="utf-8"?>\n<D:multistatus xmlns:D="DAV:"/>\n')
    def do_DELETE(self):
        self.record()
        self.reply(204)
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
)";

    ServerFolder folder;
    ServerProcess process;
};
} // namespace qo_remote_test
