#pragma once

// Functions on the text of a location that need no parsed resource identifier: the URI character
// check, dot-segment removal, percent encoding and decoding through UTF-8, and the kind of a location
// from its first characters.

#include <cstddef>

class QoString;

// Kind flags of a location (shared with the resource identifier).
enum : unsigned
{
    QoURLKindArchive = 1,          // the text ends with the archive marker "|zip"
    QoURLKindInArchive = 2,        // an archive marker is followed by a member path
    QoURLKindFile = 4,             // "file://" or a local path
    QoURLKindHttp = 8,             // "http://"
    QoURLKindHttps = 16,           // "https://"
    QoURLKindFtp = 32,             // "ftp:"
    QoURLKindYStream = 64,         // built-in resources
    QoURLKindOtherScheme = 128,    // any other scheme (set by the identifier's parser only)
    QoURLKindDB2Schema = 256,      // database schemas
    QoURLKindGlobalResource = 512, // global-resource aliases
    QoURLKindOracleSchema = 1024,
    QoURLKindSQLServerSchema = 2048,
};

// Bit of RemoveDotSegments' result: a ".." had no segment left to remove.
enum : unsigned
{
    QoDotSegmentsAboveRoot = 1,
};

// Kind flags of a location text, from its prefix (case-sensitive). With checkArchive the archive
// flags are added from the "|zip" markers of the text.
unsigned GetURLKind(const char16_t* text, bool checkArchive);

// A drive path ("C:\", "C:/"), a UNC path ("\\server\...") or a local absolute path ("/...").
bool IsLocalPath(const char16_t* text, size_t length);

// 0 when the text is acceptable as a URI (archive markers only with allowArchiveMarker), 1 for a
// refused character, 2 for a malformed percent escape. errorPosition receives the offending
// character, or the end of the text. A length of 0 means up to the terminator.
int CheckURICharacters(const char16_t* text, size_t length, bool allowArchiveMarker,
                       const char16_t** errorPosition = nullptr);

// Syntax of the scheme before the first ':' (an empty scheme passes). A length of 0 means up to the
// terminator.
bool IsValidURIScheme(const char16_t* text, size_t length);

// Removes "." and ".." segments while copying source to target (which may be source).
unsigned RemoveDotSegments(const char16_t* source, char16_t* target);

// out becomes the UTF-8 bytes of the text, percent-encoded except for the URI characters that need
// no escape and the ASCII characters listed in keep (may be null). A length of 0 means up to the
// terminator.
void PercentEncodeUTF8(QoString& out, const char16_t* text, size_t length, bool backslashToSlash,
                       const char16_t* keep);

// Decodes percent escapes and reads the bytes as UTF-8 into target, which holds length + 1
// characters (target may be source). Malformed escapes stay literal; malformed UTF-8 becomes U+FFFD;
// a decoded NUL ends the text. A length of 0 means up to the terminator.
void PercentDecodeInPlace(char16_t* target, const char16_t* source, size_t length);
