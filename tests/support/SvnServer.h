#pragma once

// apache2 with mod_dav_svn on 127.0.0.1 in front of a Subversion repository that svnadmin makes in
// a folder of its own: /svn/ is the repository's head with autoversioning on (a PUT is a commit, a
// file reports the version it is checked in as). svnlook and svn read the repository back. Start
// returns false with the reason when something is missing, so that the test can skip (or, under
// CI, fail).

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/RemoteServers.h"

namespace qo_remote_test
{
class SvnServer
{
public:
    bool Start(std::string& reason)
    {
        for (const char* tool : {"/usr/bin/svnadmin", "/usr/bin/svnlook", "/usr/bin/svn"})
            if (::access(tool, X_OK) != 0)
            {
                reason = std::string(tool) + " is not installed (subversion)";
                return false;
            }
        const std::string module = "/usr/lib/apache2/modules/mod_dav_svn.so";
        if (::access(module.c_str(), R_OK) != 0)
        {
            reason = "mod_dav_svn is not installed (libapache2-mod-svn)";
            return false;
        }
        if (!RunQuietly({"/usr/bin/svnadmin", "create", Repository()}))
        {
            reason = "svnadmin could not make a repository";
            return false;
        }
        // The server's user commits into it.
        std::filesystem::create_directories(folder / "run");
        RunQuietly({"/bin/chmod", "-R", "a+rwX", Repository(), folder / "run"});
        port = FreePort();
        const std::string root = folder.path;
        const std::string m = "/usr/lib/apache2/modules/";
        std::ostringstream conf;
        conf << "ServerRoot " << root << "\nDefaultRuntimeDir " << root << "/run\nPidFile " << root
             << "/run/httpd.pid\nMutex file:" << root << "/run\nServerName 127.0.0.1\nListen 127.0.0.1:" << port
             << "\n";
        for (const char* name : {"mpm_event", "authz_core", "dav", "dav_svn"})
            conf << "LoadModule " << name << "_module " << m << "mod_" << name << ".so\n";
        conf << "User www-data\nGroup www-data\nErrorLog " << root << "/error.log\nLogLevel warn\n"
             << "<Location /svn>\n  DAV svn\n  SVNPath " << Repository()
             << "\n  SVNAutoversioning on\n  Require all granted\n</Location>\n";
        WriteWhole(folder / "httpd.conf", conf.str());
        return process.Start({"/usr/sbin/apache2", "-f", folder / "httpd.conf", "-DFOREGROUND"}, folder / "out.log",
                             port, reason);
    }

    std::string Repository() const { return folder / "repo"; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/svn/" + path;
    }
    // The repository's newest revision (svnlook youngest), -1 when it cannot be read.
    long Youngest() const
    {
        const std::string out = Output("/usr/bin/svnlook youngest '" + Repository() + "'");
        return out.empty() ? -1 : std::atol(out.c_str());
    }
    // The file's text in the head revision (svn cat).
    std::string Cat(const std::string& path) const
    {
        return Output("/usr/bin/svn cat --non-interactive 'file://" + Repository() + "/" + path + "'");
    }
    std::string ErrorLog() const { return ReadWhole(folder / "error.log"); }
    int port = 0;

private:
    static std::string Output(const std::string& command)
    {
        std::string out;
        if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r"))
        {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                out.append(buffer, n);
            ::pclose(pipe);
        }
        return out;
    }

    ServerFolder folder;
    ServerProcess process;
};
} // namespace qo_remote_test
