#pragma once

// Real servers on 127.0.0.1 for the network tests, each on a free port, in its own folder, stopped
// by its own process id: apache2 from a private configuration (WebDAV with basic and digest logins,
// TLS, a redirect to another port), pyftpdlib (optionally cutting data connections), Python's
// http.server behind TLS, a recorder that notes the Authorization header of every request, and a
// loopback relay that cuts a connection after a number of bytes. Start returns false with the
// reason when a server cannot run, so that the test can skip (or, under CI, fail).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/MissingPrerequisite.h"

namespace qo_remote_test
{
inline const char* markerUser = "alice";
// Looked for in every message, error text and output of the tests: it must appear nowhere.
inline const char* markerPassword = "Mk7-Pw0rd-Marker";

// A port of 127.0.0.1 kept for this process's server until the process ends. A port that was only
// free a moment ago could be taken by a test running beside this one before the server binds it, and
// its server would then answer this test. So the port stays bound to a socket that never listens:
// the kernel hands it to no other socket, while a server that binds with SO_REUSEADDR (apache2,
// Python's http.server, pyftpdlib) still binds and listens on it. The socket is not inherited.
inline int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        return ntohs(address.sin_port);
    ::close(s);
    return 0;
}

inline bool PortAnswers(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Starts the program through posix_spawn: the test program is sanitized, and a fork would copy
// its page tables, shadow memory among them, only for the child to exec. Output and errors go to
// the file that the file actions open as the standard output; the environment is the process's own
// without the variables named. The process id, or -1 when it could not be started.
inline pid_t Spawn(const std::vector<std::string>& arguments, const char* output, int flags,
                   bool ownGroup = false, const std::vector<std::string>& without = {})
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string_view entry(*variable);
        bool dropped = false;
        for (const std::string& name : without)
            dropped = dropped || (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
                                  entry[name.size()] == '=');
        if (!dropped)
            environment.push_back(*variable);
    }
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, flags, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup)
    {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environment.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline bool RunQuietly(const std::vector<std::string>& arguments)
{
    const pid_t pid = Spawn(arguments, "/dev/null", O_WRONLY);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One server process; its output goes to a log file in its folder.
class ServerProcess
{
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { Stop(); }

    bool Start(const std::vector<std::string>& arguments, const std::string& logPath, int port,
               std::string& reason)
    {
        if (::access(arguments[0].c_str(), X_OK) != 0)
        {
            reason = arguments[0] + " is not installed";
            return false;
        }
        // The servers answer on loopback only: no proxy may stand between.
        pid = Spawn(arguments, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, true,
                    {"http_proxy", "https_proxy"});
        if (pid <= 0)
        {
            pid = -1;
            reason = arguments[0] + " could not be started";
            return false;
        }
        for (int i = 0; i < 200; ++i)
        {
            if (PortAnswers(port))
                return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                reason = arguments[0] + " ended at start: " + ReadWhole(logPath);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        reason = arguments[0] + " did not answer on port " + std::to_string(port) + ": " + ReadWhole(logPath);
        Stop();
        return false;
    }

    void Stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i)
        {
            if (::waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
};

// A folder of its own that outlives no test suite; readable by the server's user.
class ServerFolder
{
public:
    ServerFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qo-server-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
        ::chmod(path.c_str(), 0755);
    }
    ~ServerFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Writes a Python script into the folder and runs it with /usr/bin/python3 and the arguments.
inline bool StartPythonScript(ServerProcess& process, const ServerFolder& folder, const std::string& name,
                              const char* script, std::vector<std::string> arguments, int port,
                              std::string& reason)
{
    WriteWhole(folder / name, script);
    arguments.insert(arguments.begin(), {"/usr/bin/python3", folder / name});
    return process.Start(arguments, folder / "out.log", port, reason);
}

// apache2 with WebDAV under /open (no login), /basic (basic login), /digest (digest login), TLS on a
// second port, and /moved/x redirecting to x on redirectPort.
class ApacheServer
{
public:
    bool Start(int redirectPort, std::string& reason)
    {
        httpPort = FreePort();
        httpsPort = FreePort();
        const std::string root = folder.path;
        for (const char* sub : {"dav", "dav/open", "dav/basic", "dav/digest", "run"})
        {
            std::filesystem::create_directories(folder / sub);
            ::chmod((folder / sub).c_str(), 0777);
        }
        if (!RunQuietly({"/usr/bin/htpasswd", "-cb", folder / "users.basic", markerUser, markerPassword}))
        {
            reason = "htpasswd (apache2-utils) is not available";
            return false;
        }
        // The digest file holds MD5(user:realm:password), as htdigest writes it.
        if (!RunQuietly({"/bin/sh", "-c",
                         std::string("printf '%s:webdav:%s\\n' ") + markerUser + " $(printf '" + markerUser +
                             ":webdav:" + markerPassword + "' | md5sum | cut -d' ' -f1) > '" +
                             (folder / "users.digest") + "'"}))
        {
            reason = "the digest password file could not be made";
            return false;
        }
        if (!MakeCertificate(folder.path, "localhost", reason))
            return false;
        const std::string m = "/usr/lib/apache2/modules/";
        std::ostringstream conf;
        conf << "ServerRoot " << root << "\nDefaultRuntimeDir " << root << "/run\nPidFile " << root
             << "/run/httpd.pid\nMutex file:" << root << "/run\nServerName 127.0.0.1\n"
             << "Listen 127.0.0.1:" << httpPort << "\nListen 127.0.0.1:" << httpsPort << "\n";
        for (const char* module :
             {"mpm_event", "authz_core", "authz_user", "authn_core", "authn_file", "auth_basic",
              "auth_digest", "dav", "dav_fs", "alias", "ssl", "socache_shmcb"})
            conf << "LoadModule " << module << "_module " << m << "mod_" << module << ".so\n";
        conf << "User www-data\nGroup www-data\nErrorLog " << root << "/error.log\nLogLevel warn\n"
             << "DocumentRoot " << root << "/dav\nDavLockDB " << root << "/run/davlock\n"
             << "<Directory " << root << "/dav>\n  Dav On\n  Require all granted\n</Directory>\n"
             << "<Directory " << root << "/dav/basic>\n  AuthType Basic\n  AuthName webdav\n  AuthUserFile "
             << root << "/users.basic\n  Require valid-user\n</Directory>\n"
             << "<Directory " << root
             << "/dav/digest>\n  AuthType Digest\n  AuthName webdav\n  AuthDigestProvider file\n  "
                "AuthUserFile "
             << root << "/users.digest\n  Require valid-user\n</Directory>\n"
             << "RedirectMatch 302 ^/basic/moved/(.*)$ http://127.0.0.1:" << redirectPort << "/$1\n"
             << "RedirectMatch 302 ^/open/moved/(.*)$ http://127.0.0.1:" << redirectPort << "/$1\n"
             << "RedirectMatch 302 ^/basic/here/(.*)$ /basic/$1\n"
             << "RedirectMatch 302 ^/open/loop$ /open/loop\n"
             << "SSLSessionCache none\n<VirtualHost 127.0.0.1:" << httpsPort
             << ">\n  SSLEngine on\n  SSLCertificateFile " << root << "/cert.pem\n  SSLCertificateKeyFile "
             << root << "/key.pem\n</VirtualHost>\n";
        WriteWhole(folder / "httpd.conf", conf.str());
        return process.Start({"/usr/sbin/apache2", "-f", folder / "httpd.conf", "-DFOREGROUND"},
                             folder / "out.log", httpPort, reason) &&
               WaitFor(httpsPort, reason);
    }

    // A self-signed certificate for the name; also the CA file that trusts it.
    static bool MakeCertificate(const std::string& folderPath, const std::string& name, std::string& reason)
    {
        if (!RunQuietly({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                         folderPath + "/key.pem", "-out", folderPath + "/cert.pem", "-days", "2", "-subj",
                         "/CN=" + name, "-addext", "subjectAltName=DNS:" + name}))
        {
            reason = "openssl could not make a certificate";
            return false;
        }
        ::chmod((folderPath + "/key.pem").c_str(), 0644);
        return true;
    }

    std::string DocumentRoot() const { return folder / "dav"; }
    std::string ErrorLog() const { return ReadWhole(folder / "error.log"); }
    std::string CAFile() const { return folder / "cert.pem"; }

    int httpPort = 0;
    int httpsPort = 0;

private:
    static bool WaitFor(int port, std::string& reason)
    {
        for (int i = 0; i < 100; ++i)
        {
            if (PortAnswers(port))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        reason = "apache2 did not open its TLS port";
        return false;
    }

    ServerFolder folder;
    ServerProcess process;
};

// pyftpdlib with a writable user whose home is Root(); with cutAfter > 0 every data connection is
// cut after that many bytes.
class FtpServer
{
public:
    bool Start(std::string& reason, long cutAfter = 0)
    {
        port = FreePort();
        std::filesystem::create_directories(folder / "home");
        if (!RunQuietly({"/usr/bin/python3", "-c", "import pyftpdlib"}))
        {
            reason = "python3-pyftpdlib is not installed";
            return false;
        }
        if (cutAfter <= 0)
            return process.Start({"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                                  std::to_string(port), "-w", "-d", folder / "home", "-u", markerUser, "-P",
                                  markerPassword},
                                 folder / "out.log", port, reason);
        return StartPythonScript(
            process, folder, "cutftp.py", R"(import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, DTPHandler
from pyftpdlib.servers import FTPServer
port, home, user, password, cut = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
class CutDTP(DTPHandler):
    def cut(self):
        self._resp = ("426 Connection cut by the test; transfer aborted.", logging.warning)
        self.close()
    def handle_read(self):
        DTPHandler.handle_read(self)
        if not self._closed and self.tot_bytes_received >= cut:
            self.cut()
    handle_read_event = handle_read
    def send(self, data):
        sent = DTPHandler.send(self, data[:max(1, cut - self.tot_bytes_sent)])
        if not self._closed and self.tot_bytes_sent >= cut:
            self.cut()
        return sent
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPHandler.dtp_handler = CutDTP
FTPHandler.use_sendfile = False
FTPServer(("127.0.0.1", port), FTPHandler).serve_forever()
)",
            {std::to_string(port), folder / "home", markerUser, markerPassword, std::to_string(cutAfter)},
            port, reason);
    }
    std::string Root() const { return folder / "home"; }
    std::string Log() const { return ReadWhole(folder / "out.log"); }
    int port = 0;

private:
    ServerFolder folder;
    ServerProcess process;
};

// Python's http.server behind TLS with a self-signed certificate for "localhost", serving Root().
class HttpsPythonServer
{
public:
    bool Start(std::string& reason)
    {
        port = FreePort();
        std::filesystem::create_directories(folder / "www");
        if (!ApacheServer::MakeCertificate(folder.path, "localhost", reason))
            return false;
        return StartPythonScript(
            process, folder, "https.py", R"(import sys, ssl, functools, http.server
port, root, cert, key = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
)",
            {std::to_string(port), folder / "www", folder / "cert.pem", folder / "key.pem"}, port, reason);
    }
    std::string Root() const { return folder / "www"; }
    std::string CAFile() const { return folder / "cert.pem"; }
    int port = 0;

private:
    ServerFolder folder;
    ServerProcess process;
};

// Answers every GET and PUT with 200 and notes "<verb> <path> <Authorization or ->" a line (and
// "proxy <Proxy-Authorization>" when one came); as a proxy it answers 407 to "/proxied/" paths without
// a proxy login.
class RecordingServer
{
public:
    bool Start(std::string& reason)
    {
        port = FreePort();
        return StartPythonScript(process, folder, "record.py", R"(import sys, http.server
port, log = int(sys.argv[1]), sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    def note(self):
        with open(log, "a") as out:
            out.write("%s %s %s\n" % (self.command, self.path, self.headers.get("Authorization", "-")))
            if "Proxy-Authorization" in self.headers:
                out.write("proxy %s\n" % self.headers["Proxy-Authorization"])
    def answer(self):
        length = int(self.headers.get("Content-Length", "0"))
        if length:
            self.rfile.read(length)
        self.note()
        # As a proxy for "/proxied/" locations it wants a login of its own.
        if "/proxied/" in self.path and "Proxy-Authorization" not in self.headers:
            self.send_response(407)
            self.send_header("Proxy-Authenticate", 'Basic realm="proxy"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = b"recorded"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = answer
    do_PUT = answer
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
)",
                                 {std::to_string(port), folder / "requests.log"}, port, reason);
    }
    std::string Requests() const { return ReadWhole(folder / "requests.log"); }
    int port = 0;

private:
    ServerFolder folder;
    ServerProcess process;
};

// Forwards loopback connections to a target port; once cutAfter bytes have gone in the cut
// direction, both sides of that connection are closed.
class CuttingRelay
{
public:
    CuttingRelay(int targetPort, long cutAfter, bool cutResponses)
        : target(targetPort), limit(cutAfter), responses(cutResponses)
    {
    }
    ~CuttingRelay()
    {
        stop = true;
        if (listener >= 0)
            ::shutdown(listener, SHUT_RDWR);
        if (worker.joinable())
            worker.join();
        if (listener >= 0)
            ::close(listener);
    }

    bool Start()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Run(); });
        return true;
    }
    int port = 0;

private:
    void Run()
    {
        while (!stop)
        {
            pollfd wait{listener, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(target));
            if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                Pump(client, server);
            ::close(server);
            ::close(client);
        }
    }

    // One connection at a time is enough for one request.
    void Pump(int client, int server)
    {
        long passed = 0;
        char buffer[4096];
        while (!stop)
        {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 100) <= 0)
                continue;
            for (int i = 0; i < 2; ++i)
            {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const bool fromServer = i == 1;
                size_t want = sizeof buffer;
                if (fromServer == responses)
                    want = static_cast<size_t>(std::min<long>(static_cast<long>(want), limit - passed));
                const ssize_t n = want == 0 ? 0 : ::recv(fds[i].fd, buffer, want, 0);
                if (n <= 0)
                    return;
                ::send(fromServer ? client : server, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
                if (fromServer == responses && (passed += n) >= limit)
                {
                    // An abortive close, as a dropped line looks to the peer.
                    linger hard{1, 0};
                    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    return;
                }
            }
        }
    }

    int target;
    long limit;
    bool responses;
    int listener = -1;
    std::atomic<bool> stop{false};
    std::thread worker;
};
// The loopback servers must be reached directly, whatever proxy the environment names.
inline void ClearProxyEnvironment()
{
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"})
        ::unsetenv(name);
}

// The servers a test suite shares: the recorder, apache2 (redirecting to the recorder) and pyftpdlib.
struct SharedServers
{
    SharedServers()
    {
        ClearProxyEnvironment();
        recorderReady = recorder.Start(recorderReason);
        apacheReady = apache.Start(recorder.port, apacheReason);
        ftpReady = ftp.Start(ftpReason);
    }
    RecordingServer recorder;
    ApacheServer apache;
    FtpServer ftp;
    bool recorderReady = false, apacheReady = false, ftpReady = false;
    std::string recorderReason, apacheReason, ftpReason;
};

// Skips the test with the reason when its server did not start; fails it under CI.
#define QO_REQUIRE_SERVER(ready, reason)                                                                     \
    if (!(ready))                                                                                            \
    QO_SKIP_OR_FAIL_UNDER_CI() << "server not available: " << (reason)
} // namespace qo_remote_test
