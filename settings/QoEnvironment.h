#pragma once

// Where the program runs and how it reaches the maker's web site: the user interface's language
// code, web links built from the string table and their opening in the browser, the program's
// folders and the current folder. GUI thread only; the company and sibling-program folders are
// computed once and kept for the process.

#include "Libs/qocore/QoString.h"
#include "platform/win32/WinTypes.h"

// "en" when the language name of the string table reads "English", "de" for "Deutsch", else empty.
QoString GetUILanguageCode();
// The site's address, "/", the language code, "/" and the page; an empty page gives the language's
// home page (the link ends in "/").
QoString BuildWebLink(const QoString& page);
// BuildWebLink of the string with that id, or of an empty page for the id -1.
QoString BuildWebLinkForString(int stringId);
// Opens BuildWebLink(page) in the user's browser.
void OpenWebPage(const QoString& page);
// Hands the address to the desktop's opener and returns at once; whether a browser came up is not
// known here.
void OpenURL(const QoString& address);

// The folder of a module's file with its trailing '/': the program itself for a null name. The
// folder is taken as the file system names it (case kept): Linux builds have no build-type folder
// to cut, so stripBuildFolder changes nothing. A file name without '/' comes back unchanged.
QoString GetModuleFolder(bool stripBuildFolder = true, const char16_t* moduleName = nullptr);
// The folder of a module's file with its trailing '/', or empty when the file name cannot be read.
QoString GetInstanceFolder(HINSTANCE instance);
// The current folder; empty when it cannot be named.
QoString GetCurrentFolder();
// The short form of a path, which on Linux is the path itself.
QoString GetShortPath(const QoString& path);
// The maker's folder under the program-files folder, with a trailing '/'; "/Morvane/" alone when the
// system supplies no program-files folder (as Linux does not).
QoString GetCompanyFolder();
// The program's folder when its path contains the marker of a development build of the maker's
// sibling programs ("markwrightexefolder", in any case), else empty; decided on the first call.
QoString GetSiblingExeFolder();

namespace QoEnvironmentDetail
{
// The language code of a language name, as GetUILanguageCode maps the string table's name.
QoString LanguageCodeOf(const QoString& languageName);
// The link of BuildWebLink from its three parts.
QoString JoinWebLink(const QoString& site, const QoString& languageCode, const QoString& page);
} // namespace QoEnvironmentDetail
