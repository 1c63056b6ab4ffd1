// Path texts: splitting, comparison, normalisation, relative resolution and file URLs. Both '/' and
// '\' separate segments. Local files are POSIX paths ("/..."); drive and UNC forms are still read.

#include <atomic>
#include <string>
#include <string_view>


#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoCharCase.h"

namespace
{
// Splits, compares and normalises path texts, resolves relative paths against a base, and converts
// between paths and file URLs. NormalizePathSegments does the dot-segment work in place;
// NormalizePath runs it on a whole string and ResolveRelativePath on the joined result. A
// process-wide hook, held here, may answer the extension query, rewrite the base of a resolution
// and decide whether a location is a local file. Methods that edit through the raw pointer from
// GetBuffer call GetLength after their last write.
std::atomic<QoStringBase::TExtendedFilePathProcessing*> g_pathHook{nullptr};

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}
bool IsWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Null counts as an empty text.
size_t TextLength(const char16_t* text)
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

bool ContainsChar(const char16_t* text, char16_t c)
{
    for (; text && *text; ++text)
        if (*text == c)
            return true;
    return false;
}

// Extension stops: a '.' followed by one of these starts no extension.
bool IsExtensionStop(char16_t c)
{
    return c == u' ' || c == u'#' || c == u'%' || c == u';' || IsSeparator(c);
}

// Lower-cases one unit: ASCII only, or the full mapping of the unit (independent of the locale).
char16_t LowerUnit(char16_t c, bool full)
{
    if (full)
        return QoCharToLower(c);
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

void LowerRange(char16_t* begin, char16_t* end, bool full)
{
    for (; begin < end; ++begin)
        *begin = LowerUnit(*begin, full);
}

// prefix must be given in lower case, since only text is lowered. A text shorter than prefix fails
// at its terminator, so nothing behind it is read.
bool StartsWithNoCaseAscii(const char16_t* text, std::u16string_view prefix)
{
    for (char16_t c : prefix)
    {
        if (LowerUnit(*text, false) != c)
            return false;
        ++text;
    }
    return true;
}

void SlashesFor(QoString& s, char16_t from, char16_t to)
{
    // An empty string returns before GetBuffer is called on it.
    const long long n = s.GetLength();
    if (n == 0)
        return;
    char16_t* p = s.GetBuffer();
    for (long long i = 0; i < n; ++i)
        if (p[i] == from)
            p[i] = to;
    s.GetLength();
}

bool IsSchemeChar(char16_t c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Lower-cases the scheme ("C:" counts as one) and the host of a location; the rest is compared
// exactly, file names being case-sensitive here.
void LowerSchemeAndHost(char16_t* p, size_t n, bool full)
{
    size_t hostStart = 0;
    if (n > 0 && IsAsciiLetter(p[0]))
    {
        size_t j = 1;
        while (j < n && IsSchemeChar(p[j]))
            ++j;
        if (j < n && p[j] == u':')
        {
            LowerRange(p, p + j, full);
            if (j + 2 < n && p[j + 1] == u'/' && p[j + 2] == u'/')
                hostStart = j + 3;
        }
    }
    else if (n > 1 && p[0] == u'/' && p[1] == u'/')
        hostStart = 2; // a network path: "//server/share"
    if (hostStart == 0)
        return;
    size_t end = hostStart;
    size_t host = hostStart;
    while (end < n && p[end] != u'/' && p[end] != u'?' && p[end] != u'#')
    {
        if (p[end] == u'@')
            host = end + 1; // user information keeps its case
        ++end;
    }
    LowerRange(p + host, p + end, full);
}
} // namespace

// --- the path hook ---

void QoStringBase::SetExtendedFilePathProcessing(TExtendedFilePathProcessing* hook)
{
    // Only the pointer is stored and nothing here deletes the hook, so it has to outlive its use.
    // The release store pairs with the acquire load in the getter: a thread that sees the pointer
    // also sees the object it was set up with.
    g_pathHook.store(hook, std::memory_order_release);
}

QoStringBase::TExtendedFilePathProcessing* QoStringBase::GetExtendedFilePathProcessing()
{
    return g_pathHook.load(std::memory_order_acquire);
}

// --- splitting ---

const char16_t* QoString::FindLastSeparator(bool after) const
{
    // Without a separator the result is null. A trailing separator with after set gives a pointer
    // to the terminator, so GetFileName turns "dir/" into an empty name but returns "dir" whole.
    for (const char16_t* p = chars + GetLength(); p > chars;)
    {
        --p;
        if (IsSeparator(*p))
            return after ? p + 1 : p;
    }
    return nullptr;
}

// Scans backwards and returns the last '.', so "a.tar.gz" gives ".gz". A stop character met first
// ends the search: "dir.d/file" has no extension. Only characters inside length are read, so text
// needs no terminator.
const char16_t* QoStringBase::FindExtensionOf(const char16_t* text, long long length)
{
    for (const char16_t* p = text + length; p > text;)
    {
        --p;
        if (*p == u'.')
            return p;
        if (IsExtensionStop(*p))
            return nullptr;
    }
    return nullptr;
}

const char16_t* QoString::FindExtension() const
{
    return FindExtensionOf(chars, GetLength());
}

QoString QoString::GetExtension(bool lowerCase) const
{
    QoString result;
    TExtendedFilePathProcessing* hook = GetExtendedFilePathProcessing();
    if (!hook || !hook->QueryExtension(chars, result))
    {
        // The hook may have written to result before it declined, so leftovers are removed first.
        result.Clear();
        if (const char16_t* dot = FindExtension())
            result = dot + 1;
    }
    if (lowerCase && !result.IsEmpty())
    {
        const long long n = result.GetLength();
        char16_t* p = result.GetBuffer();
        LowerRange(p, p + n, true);
        result.GetLength();
    }
    return result;
}

QoString QoString::WithoutExtension() const
{
    // The cut is at the dot that FindExtension reports, so "a.tar.gz" becomes "a.tar", and a text
    // without an extension comes back whole.
    if (const char16_t* dot = FindExtension())
        return QoString(chars, static_cast<long long>(dot - chars));
    return *this;
}

QoString QoString::GetFileName() const
{
    if (const char16_t* name = FindLastSeparator(true))
        return QoString(name);
    return *this;
}

QoString QoString::GetFolder(bool withSeparator) const
{
    if (const char16_t* separator = FindLastSeparator(false))
        return QoString(chars, static_cast<long long>(separator - chars) + (withSeparator ? 1 : 0));
    return QoString();
}

QoString QoString::GetParentFolder(bool withSeparator, int levels) const
{
    // Starts before the last character, so that a trailing separator does not count.
    for (long long i = GetLength() - 2; i >= 0; --i)
    {
        if (!IsSeparator(chars[i]))
            continue;
        // Each separator passed uses up one level. "/a/b/c/" with levels 2 and no separator passes
        // the one before "c", stops at the one before "b" and gives "/a". Running out of
        // separators gives an empty string.
        if (levels <= 1)
            return QoString(chars, i + (withSeparator ? 1 : 0));
        --levels;
    }
    return QoString();
}

// Trailing white space goes first, so "dir  " becomes "dir/". A blank text ends up empty and gets
// no separator, which would turn it into the root. A text that contains a backslash gets a
// backslash.
void QoString::AppendSeparator()
{
    long long n = GetLength();
    while (n > 0 && IsWhite(chars[n - 1]))
        --n;
    if (n < GetLength())
        _SetStringEnd(n);
    if (n == 0 || IsSeparator(chars[n - 1]))
        return;
    AppendChar(ContainsChar(chars, u'\\') ? u'\\' : u'/');
}

QoString QoString::WithTrailingSeparator() const
{
    QoString copy(*this);
    copy.AppendSeparator();
    return copy;
}

// --- classification and comparison ---

bool QoStringBase::IsRelativePath(const char16_t* path, bool rejectRooted)
{
    // A ':' anywhere marks a drive or scheme, and an empty text is not relative either.
    if (path == nullptr || path[0] == 0 || ContainsChar(path, u':'))
        return false;
    // "//server" is refused in both modes, while "/a" passes unless rejectRooted is set. path[1]
    // may be read because path[0] is not the terminator.
    if (IsSeparator(path[0]) && (rejectRooted || IsSeparator(path[1])))
        return false;
    return true;
}

void QoString::NormalizePath(bool full)
{
    const long long n = GetLength();
    if (n == 0)
        return;
    // The order matters: LowerSchemeAndHost recognises "//" only with forward slashes, so the
    // conversion comes before it. full also selects the wider case mapping and the removal of dot
    // segments.
    char16_t* p = GetBuffer();
    for (long long i = 0; i < n; ++i)
        if (p[i] == u'\\')
            p[i] = u'/';
    LowerSchemeAndHost(p, static_cast<size_t>(n), full);
    if (full)
        NormalizePathSegments(p, true, true);
    GetLength();
}

// Works on copies, so the inputs stay unchanged. "C:\Dir" equals "c:/Dir" but not "c:/dir"; with
// full, "/a/./b" also equals "/a/b".
bool QoStringBase::ArePathsEqual(const char16_t* a, const char16_t* b, bool full)
{
    QoString left(a);
    QoString right(b);
    left.NormalizePath(full);
    right.NormalizePath(full);
    return left == right;
}

// --- dot segments ---

long long QoStringBase::NormalizePathSegments(char16_t* path, bool removeDot, bool removeDotDot)
{
    if (path == nullptr)
        return 0;
    const size_t n = TextLength(path);

    // The untouched prefix: a scheme or drive up to its ':', and a following "//" of an authority.
    size_t kept = 0;
    bool hasColon = false;
    for (size_t i = 0; i < n; ++i)
    {
        if (path[i] == u':')
        {
            kept = i + 1;
            hasColon = true;
            break;
        }
    }
    bool rooted = false;
    bool authority = false;
    if (IsSeparator(path[kept]))
    {
        // rooted later decides what a ".." with nothing to remove does: it is dropped below a root
        // and kept in a relative path.
        rooted = true;
        if (IsSeparator(path[kept + 1]))
        {
            authority = true;
            kept += 2;
        }
    }

    size_t r = 0;
    size_t start = 0; // where rewriting begins
    const bool leadingDot = !hasColon && !authority && path[0] == u'.' && IsSeparator(path[1]);
    char16_t rootSeparator = 0;
    if (leadingDot)
    {
        // Every leading "./" goes; separators doubled after one go too, so that the path stays
        // relative.
        while (path[r] == u'.' && IsSeparator(path[r + 1]))
        {
            r += 2;
            while (IsSeparator(path[r]))
                ++r;
        }
    }
    else
    {
        // The authority, or the first segment of a path without a root, stays as it is.
        size_t s = kept;
        while (s < n && !IsSeparator(path[s]))
            ++s;
        // No separator follows the prefix, so there is no segment to rewrite.
        if (s == n)
            return static_cast<long long>(n);
        start = s;
        r = s;
        rootSeparator = path[s];
    }

    // Each test runs only if the one before it matched, so the reads do not go beyond the
    // terminator.
    auto isDotDotAt = [path](size_t at)
    { return path[at] == u'.' && path[at + 1] == u'.' && (path[at + 2] == 0 || IsSeparator(path[at + 2])); };

    // r reads and w writes in the same buffer. w starts no later than r and does not overtake it,
    // so unread characters are not overwritten and the text cannot grow.
    size_t w = start;
    while (path[r] != 0)
    {
        if (IsSeparator(path[r]))
        {
            const char16_t next = path[r + 1];
            // Of several separators in a row only the last is kept, whatever the two flags say.
            if (IsSeparator(next))
            {
                ++r;
                continue;
            }
            if (next == u'.' && (path[r + 2] == 0 || IsSeparator(path[r + 2])))
            {
                if (removeDot)
                {
                    // Skips "/." but not the separator behind it, which the next round handles:
                    // "/a/./b" becomes "/a/b" and "/a/." becomes "/a".
                    r += 2;
                    continue;
                }
            }
            else if (removeDotDot && isDotDotAt(r + 1))
            {
                if (w > start)
                {
                    // Walks back over the output to the start of the segment written last, the one
                    // this ".." would remove.
                    size_t s = w;
                    while (s > start && !IsSeparator(path[s - 1]))
                        --s;
                    const size_t segment = w - s;
                    // A ".." that was kept must not be cancelled by the next one: "./../../a"
                    // becomes "../../a". With the test gone it would become "a".
                    const bool dotSegment = (segment == 1 && path[s] == u'.') ||
                                            (segment == 2 && path[s] == u'.' && path[s + 1] == u'.');
                    if (!dotSegment)
                    {
                        r += 3;
                        // "./a/../b" shows the second case: "a" is dropped, the '/' behind ".." is
                        // skipped, and the result is "b" and not "/b".
                        if (s > start)
                            w = s - 1; // the segment and the separator in front of it
                        else
                        {
                            // The first segment of a "./" path has no separator in front: drop the
                            // one after the ".." instead, so that the path stays relative.
                            w = start;
                            while (IsSeparator(path[r]))
                                ++r;
                        }
                        continue;
                    }
                }
                else if (rooted)
                {
                    r += 3; // nothing to climb above the root
                    continue;
                }
            }
        }
        path[w++] = path[r++];
    }
    // "/a/.." has removed everything, and this puts the root back as "/". After a leading "./"
    // rootSeparator is 0, so "./" ends up empty instead of becoming a root.
    if (w == start && rootSeparator != 0)
        path[w++] = rootSeparator;
    path[w] = 0;
    return static_cast<long long>(w);
}

// --- relative resolution ---

void QoStringBase::ResolveRelativePath(QoString& out, const QoString& relative, const char16_t* base,
                                       const char16_t* baseFolder, bool removeDot, bool removeDotDot)
{
    const char16_t* rel = relative.c_str();
    // These texts are complete on their own or empty, so the base plays no part. The test on out
    // avoids assigning a string to itself.
    if (rel[0] == 0 || ContainsChar(rel, u':') || (IsSeparator(rel[0]) && IsSeparator(rel[1])))
    {
        if (&out != &relative)
            out = relative;
        return;
    }

    QoString b(base);
    // The hook works on a copy of the whole base, before it is cut down to its folder.
    if (TExtendedFilePathProcessing* hook = GetExtendedFilePathProcessing())
        hook->ResolvePath(b);

    if (!b.IsEmpty())
    {
        const char16_t* separator = b.FindLastSeparator(false);
        if (separator == nullptr)
        {
            // A bare file name lies in the base folder; "C:" or "scheme:" stays to take the text.
            if (!ContainsChar(b, u':'))
                b.Clear();
        }
        else
        {
            const long long at = separator - b.c_str();
            if (at >= 2 && b.c_str()[at - 1] == u'/' && b.c_str()[at - 2] == u':' && *separator == u'/')
                b.AppendChar(u'/');
            else
                b = QoString(b.c_str(), at + 1);
        }
    }
    if (b.IsEmpty())
    {
        // The added separator follows the style of the folder, so "C:\x" becomes "C:\x\". From
        // here on b is empty, ends with a separator, or is a form such as "C:".
        b = baseFolder;
        if (!b.IsEmpty() && !IsSeparator(b.c_str()[b.GetLength() - 1]))
            b.AppendChar(ContainsChar(b, u'\\') ? u'\\' : u'/');
    }

    QoString result;
    if (IsSeparator(rel[0]))
    {
        const std::u16string_view bv = b.View();
        const size_t scheme = bv.find(u"://");
        const size_t colon = bv.find(u':');
        if (scheme != std::u16string_view::npos)
        {
            // The search starts behind "://", so the slash found is the one that ends the host.
            const size_t slash = bv.find(u'/', scheme + 3);
            if (slash == std::u16string_view::npos)
            {
                // With no '/' behind the host, b ends in a backslash. Leaving out the first
                // character of rel avoids a doubled separator.
                result = b;
                if (relative.GetLength() >= 2)
                    result.Append(rel + 1);
            }
            else
            {
                result = QoString(b.c_str(), static_cast<long long>(slash));
                result.Append(relative);
            }
            SlashesFor(result, u'\\', u'/');
        }
        else if (colon != std::u16string_view::npos)
        {
            result = QoString(b.c_str(), static_cast<long long>(colon + 1));
            result.Append(relative);
        }
        else
            result = relative;
    }
    else
    {
        // "/a/b.txt" as base gives b "/a/"; with "../c" the joined text is "/a/../c", which the
        // segment pass turns into "/c".
        result = b;
        result.Append(relative);
        if (removeDot || removeDotDot)
        {
            if (!result.IsEmpty())
            {
                char16_t* p = result.GetBuffer();
                NormalizePathSegments(p, removeDot, removeDotDot);
                result.GetLength();
            }
        }
    }
    // out may be the same object as relative, and rel points into it, so the result is built apart
    // and moved only after the last read.
    out.MoveAssign(result);
}

QoString QoStringBase::ResolveRelativePath(const QoString& relative, const char16_t* base,
                                           const char16_t* baseFolder, bool removeDot, bool removeDotDot)
{
    QoString out;
    ResolveRelativePath(out, relative, base, baseFolder, removeDot, removeDotDot);
    return out;
}

// --- file URLs ---

QoString QoStringBase::PathToFileURL(const char16_t* path)
{
    while (path && IsWhite(*path))
        ++path;
    QoString text(path);
    if (text.IsEmpty())
        return text;
    const char16_t* t = text.c_str();

    // A POSIX absolute path is always local; other texts are local when they carry a drive, a
    // network prefix or a scheme that the hook (or the lack of "://") calls local.
    const bool posix = t[0] == u'/' && !IsSeparator(t[1]);
    bool local = posix;
    // A relative text stays non-local and gets no "file:" prefix.
    if (!posix && !IsRelativePath(t, false))
    {
        if (TExtendedFilePathProcessing* hook = GetExtendedFilePathProcessing())
            local = hook->IsFileLocation(t);
        else
            local = text.View().find(u"://") == std::u16string_view::npos;
    }

    // A text that already starts with "file:", in either case, must not get the prefix twice.
    if (local && !StartsWithNoCaseAscii(t, u"file:"))
    {
        QoString url;
        if (t[0] == u'\\' && t[1] == u'\\')
        {
            url = u"file://";
            url.Append(t + 2);
            bool separatorFollows = false;
            for (const char16_t* p = url.c_str() + 7; *p; ++p)
                separatorFollows = separatorFollows || IsSeparator(*p);
            if (!separatorFollows)
                url.AppendChar(u'/');
        }
        else
        {
            url = posix ? u"file://" : u"file:///";
            url.Append(text);
        }
        text.MoveAssign(url);
    }
    else
        text.UnescapeURI();

    text.EscapeURI(0);
    SlashesFor(text, u'\\', u'/');
    return text;
}

QoString QoStringBase::FileURLToPath(const char16_t* url)
{
    while (url && IsWhite(*url))
        ++url;
    QoString text(url);
    const char16_t* t = text.c_str();
    // Only a lower-case "file:" is recognised; other texts come back as they are, without leading
    // white space. The comparison stops at the first mismatch, so a short text is not read past
    // its end.
    if (!(t[0] == u'f' && t[1] == u'i' && t[2] == u'l' && t[3] == u'e' && t[4] == u':'))
        return text;

    const long long n = text.GetLength();
    // "C:" followed by a separator or the end; "/a:b" is a POSIX name.
    auto isDrive = [t, n](long long at)
    {
        // at + 1 < n comes first, so that the reads at and behind the position stay within the
        // text and its terminator.
        return at + 1 < n && IsAsciiLetter(t[at]) && t[at + 1] == u':' &&
               (t[at + 2] == 0 || IsSeparator(t[at + 2]));
    };

    // POSIX form: "file:///path" or "file:/path" without a drive; the path keeps its '/'.
    long long posixFrom = -1;
    if (t[5] == u'/' && t[6] == u'/' && t[7] == u'/' && !isDrive(8))
        posixFrom = 7;
    else if (t[5] == u'/' && t[6] != u'/' && t[6] != u'\\' && !isDrive(6))
        posixFrom = 5;
    if (posixFrom >= 0)
    {
        QoString path(t + posixFrom);
        path.UnescapeURI();
        return path;
    }

    long long prefix = 5;
    if (t[5] == u'/' && t[6] == u'/')
    {
        if (t[7] == u'/')
            prefix = 8;
        else if (t[7] != 0 && t[8] == u':')
            prefix = 7;
        else if (t[7] == u'\\')
            prefix = t[8] == u'\\' ? 7 : 8;
    }
    // Nothing follows the prefix, as in a bare "file:". This also keeps t + prefix from pointing
    // past the terminator.
    if (n <= prefix)
        return QoString();
    QoString path(t + prefix);
    path.UnescapeURI();
    SlashesFor(path, u'/', u'\\');
    return path;
}
