/*
 * Decides whether an element of a walk is accepted. The conditions are the outermost test and hand
 * the element on to the constraints, which pick the file or the folder set and run its attribute
 * test and then its wildcards. Wildcards are translated once, at construction, into regular
 * expressions that are matched against either the name or the path. A regex or wildcard without
 * data accepts everything, which spares the common catch-all patterns the expression engine.
 */
#include "io/iteration/QoFileSystemMatch.h"

#include <boost/regex/icu.hpp>

#include "Libs/qocore/QoCharCase.h"

struct QoMatchRegex::TRegexData
{
    boost::u32regex m_regex;
};

void QoMatchRegex::Compile(const QoString& text, bool ignoreCase)
{
    if (text == u".*")
    {
        m_data.reset();
        return;
    }
    boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
    if (ignoreCase)
        flags |= boost::regex_constants::icase;
    // The new expression is built completely before it replaces the old one, so a text that throws
    // leaves the previous expression in place.
    auto data = boost::make_shared<TRegexData>();
    const UChar* begin = text.c_str();
    data->m_regex = boost::make_u32regex(begin, begin + text.GetLength(), flags);
    m_data = data;
}

bool QoMatchRegex::Match(const QoString& text) const
{
    if (!m_data)
        return true;
    const UChar* begin = text.c_str();
    return boost::u32regex_match(begin, begin + text.GetLength(), m_data->m_regex);
}

// ---- wildcards ----

QoString QoMatchWildcard::Translate(const QoString& pattern, bool& matchPath)
{
    // As an example, "*.txt" becomes ^[^\\/]*\Q.txt\E$ and leaves matchPath false. Literal
    // characters gather in one \Q...\E run, so '.', '+' or '(' lose their special meaning; each
    // wildcard or backslash has to close that run first.
    matchPath = false;
    QoString out(u"^");
    bool open = false;
    bool previousStar = false;
    const auto close = [&]
    {
        if (open)
            out.Append(u"\\E");
        open = false;
    };
    for (const char16_t c : pattern.View())
    {
        const bool wasStar = previousStar;
        previousStar = false;
        switch (c)
        {
        case u'*':
            previousStar = true;
            // The first star of a run has already written its one-folder piece; each further star
            // adds .* behind it, and that lets the whole run cross separators.
            close();
            // A single star stays within one folder.
            out.Append(wasStar ? u".*" : u"[^\\\\/]*");
            break;
        case u'?':
            close();
            out.AppendChar(u'.');
            break;
        case u'\\':
            // Escaped outside a quoted run: inside one, a following 'E' would end the run.
            matchPath = true;
            close();
            out.Append(u"\\\\");
            break;
        default:
            if (c == u'/')
                matchPath = true;
            if (!open)
                out.Append(u"\\Q");
            open = true;
            out.AppendChar(c);
            break;
        }
    }
    close();
    out.AppendChar(u'$');
    return out;
}

QoMatchWildcard::QoMatchWildcard(const QoString& pattern)
{
    if (pattern == u"*")
        return;
    m_data = boost::make_shared<TWildcardData>();
    // Translate also sets m_matchPath, which Match needs to choose its text.
    m_data->m_regex.Compile(Translate(pattern, m_matchPath), true);
}

bool QoMatchWildcard::Match(const Argument& nameAndPath) const
{
    if (!m_data)
        return true;
    return m_data->m_regex.Match(m_matchPath ? *nameAndPath.second : *nameAndPath.first);
}

// ---- extensions ----

void QoMatchExtension::SetExtension(const QoString& pattern)
{
    m_extension = !pattern.IsEmpty() && pattern.c_str()[0] == u'*' ? pattern.Mid(1) : pattern;
}

bool QoMatchExtension::Match(const QoString& text) const
{
    const long long n = text.GetLength();
    const long long m = m_extension.GetLength();
    const char16_t* t = text.c_str();
    if (m == 0 || m_extension == u".")
    {
        // A limit of 0 scans the whole text. Otherwise one more unit than the limit is read, to
        // make room for the dot: with 3, "a.xml" has an extension, but "a.html" counts as having
        // none.
        const long long scan = m_maxScan == 0 ? n : std::min<long long>(n, m_maxScan + 1LL);
        for (long long i = 0; i < scan; ++i)
            if (t[n - 1 - i] == u'.')
                return false;
        return true;
    }
    const bool dotted = m_extension.c_str()[0] == u'.';
    // k is the length with the dot, 4 for both ".xml" and "xml", so both forms look for the dot at
    // the same place. The length test comes first to keep the index from going negative.
    const long long k = dotted ? m : m + 1;
    if (n < k || t[n - k] != u'.')
        return false;
    const char16_t* tail = t + (n - m);
    const char16_t* e = m_extension.c_str();
    for (long long i = 0; i < m; ++i)
        if (tail[i] != e[i] && QoCharToLower(tail[i]) != QoCharToLower(e[i]))
            return false;
    return true;
}

// ---- attributes ----

QoMatchWindowsFileSystemAttributes::QoMatchWindowsFileSystemAttributes(
    const QoFileSystemAttributes& attributes)
    : m_data(boost::make_shared<TWindowsFileSystemAttributesData>())
{
    m_data->m_attributes = attributes;
}

// Limits set on a copy therefore leave the source alone.
QoMatchWindowsFileSystemAttributes::QoMatchWindowsFileSystemAttributes(
    const QoMatchWindowsFileSystemAttributes& other)
    : m_data(boost::make_shared<TWindowsFileSystemAttributesData>(*other.m_data))
{
}

QoMatchWindowsFileSystemAttributes&
QoMatchWindowsFileSystemAttributes::operator=(const QoMatchWindowsFileSystemAttributes& other)
{
    if (this != &other)
        m_data = boost::make_shared<TWindowsFileSystemAttributesData>(*other.m_data);
    return *this;
}

void QoMatchWindowsFileSystemAttributes::SetFrom(const QoDateTime& from)
{
    m_data->m_hasFrom = true;
    m_data->m_from = from;
}

void QoMatchWindowsFileSystemAttributes::SetTill(const QoDateTime& till)
{
    m_data->m_hasTill = true;
    m_data->m_till = till;
}

bool QoMatchWindowsFileSystemAttributes::Match(const QoFileSystemElement& element) const
{
    const TWindowsFileSystemAttributesData& data = *m_data;
    const QoAbstractFileSystemElementImpl& impl = *element.GetImpl();
    QoFileSystemAttributes attributes;
    impl.GetAttributes(attributes);
    for (int i = 0; i < QoFileSystemAttributes::FieldCount; ++i)
    {
        const auto field = static_cast<QoFileSystemAttributes::Field>(i);
        const int32_t have = attributes.GetField(field);
        const int32_t want = data.m_attributes.GetField(field);
        // Unknown on either side passes, so an element that reports no attributes is never refused
        // here.
        if (have != QoFileSystemAttributes::Unknown && want != QoFileSystemAttributes::Unknown &&
            have != want)
            return false;
    }
    const uint64_t size = impl.GetSize();
    if (size < data.m_minSize || size > data.m_maxSize)
        return false;
    // The time is fetched only when a limit needs it.
    if (data.m_hasFrom || data.m_hasTill)
    {
        QoDateTime time;
        impl.GetModificationTime(time);
        if (data.m_hasFrom && data.m_from > time)
            return false;
        if (data.m_hasTill && data.m_till < time)
            return false;
    }
    return true;
}

// ---- constraints and conditions ----

bool QoMatchWindowsFileFilterConstraints::Match(const QoFileSystemElement& element)
{
    QoString name;
    QoString path;
    element.GetName(name);
    element.GetPath(path);
    const QoMatchWildcard::Argument nameAndPath(&name, &path);
    TData& data = *m_data;
    // The attribute test runs first and stops the rest, so the pattern counters cover only
    // elements that passed it. An empty include list accepts nothing, so the patterns must be
    // filled before use. A file shown through FSElementForceDir takes the folder branch, with its
    // own name and all attributes Unknown.
    if (element.GetImpl()->IsDirectory())
        return data.m_dirAttributes.Match(element) && data.m_dirs.Match(nameAndPath);
    return data.m_fileAttributes.Match(element) && data.m_files.Match(nameAndPath);
}

bool QoFileSystemIteratorConditions::Match(const QoFileSystemElement& element)
{
    // The iterator's operator++ catches this and becomes an ended iterator; a SkipToMatch called
    // directly lets it through to its caller. An accepted file reports progress twice, once as
    // itself and once as a folder.
    if (m_progress && !m_progress->OnProgress(m_progressStep))
        throw QoProgressCallBack::TProgressException();
    // Folders take this test too, and QoMatchFileSystemIterator does not enter what is refused.
    if (m_extensions)
    {
        QoString path;
        element.GetPath(path);
        if (!m_extensions->Match(path))
            return false;
    }
    if (m_constraints)
        return m_constraints->Match(element);
    return true;
}
