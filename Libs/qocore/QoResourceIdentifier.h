#pragma once

// QoResourceIdentifier: the program's value for a location. One parse turns a URI, a local path
// (POSIX "/...", drive "C:\..." or UNC "\\server\..."), a relative reference, a zip member
// ("set.zip|zip/ont/a.owl") or a "morvane:" location into parts and kind flags. The handle shares
// its implementation between copies; every changing operation detaches it first.

#include <cstddef>
#include <cstdint>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

// Error numbers of parsing (1-5) and resolution (6-8).
enum : int
{
    QoURIErrorNone = 0,
    QoURIErrorBadCharacter = 1,     // refused by the URI character check, or a malformed scheme
    QoURIErrorBadEscape = 2,        // '%' without two hexadecimal digits
    QoURIErrorEmptyPath = 3,        // a scheme with neither authority nor path
    QoURIErrorMisplacedSlashes = 4, // "//" in the first part anywhere but at its start
    QoURIErrorLeadingColon = 5,
    QoURIErrorBaseWithoutScheme = 6,
    QoURIErrorOpaqueBase = 7,       // the base path is not rooted while the reference has a path
    QoURIErrorAliasTranslation = 8, // the translated global-resource base does not parse
};

// Remarks that parsing and resolution OR into a caller's parse-flag word.
enum : unsigned long long
{
    QoURIParseClimbedAboveRoot = 1,        // a ".." of a rooted path was dropped
    QoURIParseArchiveClimbedAboveRoot = 2, // a ".." of an archive path was dropped
    QoURIParseRootPathAdded = 4,           // an empty path after an authority became "/"
};

// Masks of kind flags that callers test.
enum : unsigned
{
    QoURLKindServerMask = QoURLKindHttp | QoURLKindHttps | QoURLKindFtp,
    QoURLKindServerOrGlobalMask = QoURLKindServerMask | QoURLKindGlobalResource,
};

class QoResourceIdentifierImpl : public QoReferenceCounted
{
public:
    enum : uint16_t
    {
        StateValid = 1,
        StateHasScheme = 2,
        StateHasAuthority = 4,
        StateHasQuery = 8,
        StateHasFragment = 16,
        StateArchiveMode = 32,
        // The text began with '/' and was taken as a local path; as a reference it is read again as
        // the rooted or network-path reference it also is. Cleared by every change after parsing.
        StateSlashText = 64,
        // The path "/" was supplied by the parse: the authority ended the text or was followed by
        // a query or fragment.
        StateRootPathAdded = 128,
        // A resolution kept an empty path (a same-document or query reference against such a base):
        // "/" stands for it inside, the text is written without it. Set by Resolve alone.
        StateEmptyPath = 256,
    };

    QoResourceIdentifierImpl() = default;
    ~QoResourceIdentifierImpl() override = default;

    void Reset();
    void CopyFrom(const QoResourceIdentifierImpl& other);

    int ParseAbsolute(const char16_t* text, unsigned long long* parseFlags, size_t length,
                      bool allowArchiveMarker);
    int ParseUNCPath(unsigned long long* parseFlags);
    int ParseDrivePath(unsigned long long* parseFlags);
    int ParseLocalPath(unsigned long long* parseFlags);
    int ParseRelative(bool escapeRelative, unsigned long long* parseFlags);
    void StorePart(int state, const char16_t* start, const char16_t* end, unsigned long long* parseFlags);
    unsigned NormalisePath();
    void ClassifyScheme();
    // Entry by entry; the first difference decides; a list that runs out first is the smaller.
    static int CompareArchivePaths(const qovector<QoString>& a, const qovector<QoString>& b);

    bool Has(uint16_t flag) const { return (stateFlags & flag) != 0; }
    void Set(uint16_t flag, bool on)
    {
        stateFlags = static_cast<uint16_t>(on ? (stateFlags | flag) : (stateFlags & ~flag));
    }

    QoString rawText;
    QoString scheme;    // with its colon
    QoString authority; // with its leading "//"
    QoString path;      // percent escapes kept
    QoString normalisedPath;
    QoString query;                  // with its '?'
    qovector<QoString> archivePaths; // one per archive marker
    QoString fragment;               // with its '#'
    uint16_t kindFlags = 0;
    uint16_t stateFlags = StateValid;
};

class QoResourceIdentifier : public QoRefHandle<QoResourceIdentifierImpl>
{
public:
    QoResourceIdentifier() noexcept = default;
    QoResourceIdentifier(const QoResourceIdentifier&) noexcept = default;
    QoResourceIdentifier& operator=(const QoResourceIdentifier&) = default;
    // Always holds an implementation afterwards; a non-empty text is parsed without escaping.
    explicit QoResourceIdentifier(const char16_t* text, int* error = nullptr,
                                  unsigned long long* parseFlags = nullptr);

    // The implementation this handle alone holds: a new empty one for a null handle, a copy when
    // the implementation is shared.
    QoResourceIdentifierImpl* MakeUnique();

    // Returns the error number (0 for success). escapeRelative percent-encodes a relative
    // reference before it is parsed.
    int Parse(const char16_t* text, bool escapeRelative = false, unsigned long long* parseFlags = nullptr);

    // --- queries ---
    unsigned GetKindFlags() const;
    bool IsValid() const;
    bool IsArchive() const;
    bool IsInArchive() const;
    bool HasScheme() const;
    bool HasArchivePath() const;
    bool HasRootedPath() const;
    // Points into the identifier's storage; valid while the identifier is unchanged.
    const char16_t* GetFileName() const;
    // The text after the last '.' of the file name, or null.
    const char16_t* GetExtension() const;
    void GetTypeExtension(QoString& out) const;
    const qovector<QoString>& GetArchivePaths() const;

    // --- composition ---
    void ToString(QoString& out, bool normalisedPath = true) const;
    void GetFilePath(QoString& out) const { _GetFilePath(out, true); }
    void _GetFilePath(QoString& out, bool skipEmptyArchivePaths) const;
    // The text handed to the input/output layer.
    void GetIOLocation(QoString& out) const;
    void GetFolderPath(QoString& out, bool insideArchive) const;
    // The server kind (8, 16 or 32), or 0 with everything cleared.
    unsigned GetServerParts(QoString& host, unsigned short& port, QoString& path, QoString& user,
                            QoString& password) const;

    // --- forms for showing (a password in the location is masked) ---
    void ToDisplayString(QoString& out, bool normalisedPath = true) const;
    void GetDisplayPath(QoString& out) const;

    // --- comparison ---
    bool operator==(const QoResourceIdentifier& other) const;
    bool operator!=(const QoResourceIdentifier& other) const { return !(*this == other); }
    bool operator!=(const char16_t* text) const;
    bool operator<(const QoResourceIdentifier& other) const;
    bool IsArchiveAncestorOf(const QoResourceIdentifier& other, bool directOnly) const;

    // --- archive paths ---
    void SetArchivePathMode(bool on);
    void OpenArchive();
    void ClearArchivePaths();
    void RemoveLastArchivePath();
    void RebaseArchivePath(const QoResourceIdentifier& from, const QoResourceIdentifier& to);

    // --- resolution and relative forms ---
    // This identifier is the base and receives the result. Returns 0, 6, 7 or 8.
    int Resolve(const QoResourceIdentifier& reference, unsigned long long* parseFlags = nullptr,
                bool translateAliases = true);
    void MakeRelativeTo(const QoResourceIdentifier& base, bool omitSameName);
};

// True when the text is sure to parse, as it stands, into an identifier with a scheme and a rooted
// path: a scheme of two or more characters, "://", and then only characters that pass the URI
// character check without archive markers. Answers without building anything, for readers that test
// many names; false says only that the text has another shape and must be parsed.
bool IsPlainRootedURIText(const char16_t* text, size_t length);

// "ftp", "http", "https" or "file" for a kind, tested in this order; else null.
const char16_t* GetServerSchemeName(unsigned kindFlags);

// Resolves a reference text against a base text (or secondBase), returning the fallback (empty
// when null) on any failure. escapeMode 0 escapes a reference that fails the URI character check,
// 1 always escapes, anything else never does.
QoString ResolveURI(const char16_t* base, const char16_t* reference, const char16_t* fallback,
                    const char16_t* secondBase, int escapeMode, bool asFilePath);
