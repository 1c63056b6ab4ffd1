#pragma once

// Which elements of a walk its user sees, and which folders the walk enters: regular expressions,
// file-name wildcards, extensions, attribute, size and time tests, include and ignore lists, the
// conditions of a search with its progress callback, and the filtering iterator that searches hand
// out (QoFileSystemIterator).

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "Libs/qocore/QoStringCharSet.h"
#include "Libs/qocore/qocontainers.h"
#include "io/iteration/QoFileSystemIteration.h"

// A Perl-syntax expression over UTF-16 text, matched against the whole text. A text that does not
// compile throws the expression engine's error.
class QoMatchRegex
{
public:
    struct TRegexData;

    // Matches everything.
    QoMatchRegex() = default;
    void Compile(const QoString& text, bool ignoreCase);
    bool Match(const QoString& text) const;

private:
    boost::shared_ptr<TRegexData> m_data;
};

// A file-name wildcard: '*' is any run without a folder separator ('/' or '\'), a run of two or
// more stars crosses separators, '?' is any one character, everything else stands for itself; case
// is ignored. A wildcard holding a separator is matched against the full path, else the name.
class QoMatchWildcard
{
public:
    struct TWildcardData
    {
        QoMatchRegex m_regex;
    };
    // The name and the full path of an element.
    using Argument = std::pair<const QoString*, const QoString*>;

    explicit QoMatchWildcard(const QoString& pattern);
    bool Match(const Argument& nameAndPath) const;
    bool MatchesPath() const { return m_matchPath; }
    // The expression a pattern becomes.
    static QoString Translate(const QoString& pattern, bool& matchPath);

private:
    boost::shared_ptr<TWildcardData> m_data;
    bool m_matchPath = false;
};

// A file-name extension test ("*.xml", ".xml" and "xml" alike); the empty extension or "." asks for
// a text without any extension.
class QoMatchExtension
{
public:
    using Argument = QoString;

    explicit QoMatchExtension(const QoString& pattern, int32_t maxScan = 0) : m_maxScan(maxScan)
    {
        SetExtension(pattern);
    }
    void SetExtension(const QoString& pattern);
    bool Match(const QoString& text) const;

private:
    QoString m_extension;
    int32_t m_maxScan;
};

// An element passes when no ignore matcher and some include matcher accepts it.
template <class M> class QoMatch_IncludeIgnore
{
public:
    void SetInclude(const QoString& text, char16_t separator) { Fill(m_include, text, separator); }
    void SetIgnore(const QoString& text, char16_t separator) { Fill(m_ignore, text, separator); }
    template <class A> bool Match(const A& argument) const
    {
        for (const M& matcher : m_ignore)
            if (matcher.Match(argument))
                return false;
        for (const M& matcher : m_include)
            if (matcher.Match(argument))
                return true;
        return false;
    }
    const std::vector<M>& GetInclude() const { return m_include; }
    const std::vector<M>& GetIgnore() const { return m_ignore; }

private:
    static void Fill(std::vector<M>& list, const QoString& text, char16_t separator)
    {
        list.clear();
        qovector<QoString> pieces;
        QoStringBase::SplitAtChars(text.c_str(), pieces, QoStringCharSet(separator), true, true, false);
        for (const QoString& piece : pieces)
            list.emplace_back(piece);
    }

    std::vector<M> m_include;
    std::vector<M> m_ignore;
};

// Counts the true and false results of a matcher.
template <class M> class QoMatch_TrueFalseCounter
{
public:
    QoMatch_TrueFalseCounter() = default;
    explicit QoMatch_TrueFalseCounter(M match) : m_match(std::move(match)) {}
    template <class A> bool Match(const A& argument)
    {
        const bool result = m_match.Match(argument);
        ++(result ? m_true : m_false);
        return result;
    }
    int32_t GetTrue() const { return m_true; }
    int32_t GetFalse() const { return m_false; }
    M& GetMatch() { return m_match; }
    const M& GetMatch() const { return m_match; }

private:
    M m_match;
    int32_t m_true = 0;
    int32_t m_false = 0;
};

// Attributes, size limits (inclusive) and a time span (inclusive, to the second).
class QoMatchWindowsFileSystemAttributes
{
public:
    struct TWindowsFileSystemAttributesData
    {
        QoFileSystemAttributes m_attributes;
        uint64_t m_minSize = 0;
        uint64_t m_maxSize = ~uint64_t(0);
        bool m_hasFrom = false;
        QoDateTime m_from;
        bool m_hasTill = false;
        QoDateTime m_till;
    };

    explicit QoMatchWindowsFileSystemAttributes(
        const QoFileSystemAttributes& attributes = QoFileSystemAttributes());
    // A fresh copy of the data.
    QoMatchWindowsFileSystemAttributes(const QoMatchWindowsFileSystemAttributes& other);
    QoMatchWindowsFileSystemAttributes& operator=(const QoMatchWindowsFileSystemAttributes& other);

    void SetMinSize(uint64_t size) { m_data->m_minSize = size; }
    void SetMaxSize(uint64_t size) { m_data->m_maxSize = size; }
    void SetFrom(const QoDateTime& from);
    void SetTill(const QoDateTime& till);
    bool Match(const QoFileSystemElement& element) const;
    const TWindowsFileSystemAttributesData& GetData() const { return *m_data; }

private:
    boost::shared_ptr<TWindowsFileSystemAttributesData> m_data;
};

// Patterns and attribute tests, one set for files and one for folders.
class QoMatchWindowsFileFilterConstraints
{
public:
    using Patterns = QoMatch_TrueFalseCounter<QoMatch_IncludeIgnore<QoMatchWildcard>>;
    using Attributes = QoMatch_TrueFalseCounter<QoMatchWindowsFileSystemAttributes>;
    struct TData
    {
        Patterns m_files;
        Patterns m_dirs;
        Attributes m_fileAttributes;
        Attributes m_dirAttributes;
    };

    QoMatchWindowsFileFilterConstraints() : m_data(boost::make_shared<TData>()) {}
    TData& GetData() { return *m_data; }
    bool Match(const QoFileSystemElement& element);

private:
    boost::shared_ptr<TData> m_data;
};

class QoProgressCallBack
{
public:
    // Carries a cancel through the iterator.
    class TProgressException
    {
    };
    // False asks the search to stop.
    virtual bool OnProgress(int step) = 0;
    virtual ~QoProgressCallBack() = default;
};

template <class C> class QoProgressCallBackWrapper : public QoProgressCallBack
{
public:
    explicit QoProgressCallBackWrapper(C* target) : m_target(target) {}
    bool OnProgress(int step) override { return m_target->OnProgress(step); }

private:
    C* m_target;
};

// What a search asks of every element: progress first, then the extension lists (on the full path),
// then the constraints.
class QoFileSystemIteratorConditions
{
public:
    bool Match(const QoFileSystemElement& element);

    boost::shared_ptr<QoMatchWindowsFileFilterConstraints> m_constraints;
    boost::shared_ptr<QoMatch_IncludeIgnore<QoMatchExtension>> m_extensions;
    boost::shared_ptr<QoProgressCallBackWrapper<QoProgressCallBack>> m_progress;
    int32_t m_progressStep = 1;
};

// A forward iterator over the elements of a walk that the matcher accepts.
template <class L, class M, class V, class R> class QoMatchIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = V;
    using difference_type = std::ptrdiff_t;
    using pointer = V*;
    using reference = R;

    // Shows a file as a folder, so that the folder tests decide whether the walk may enter it.
    class FSElementForceDir : public QoAbstractFileSystemElementImpl
    {
    public:
        explicit FSElementForceDir(const QoFileSystemElement* element) : m_element(element) {}
        void GetName(QoString& out) const override { m_element->GetName(out); }
        void GetDisplayName(QoString& out) const override { m_element->GetDisplayName(out); }
        void GetPath(QoString& out) const override { m_element->GetPath(out); }
        uint64_t GetSize() const override { return m_element->GetImpl()->GetSize(); }
        bool IsDirectory() const override { return true; }
        void GetModificationTime(QoDateTime& out) const override
        {
            m_element->GetImpl()->GetModificationTime(out);
        }
        bool IsSkipped() const override { return m_element->GetImpl()->IsSkipped(); }

    private:
        const QoFileSystemElement* m_element;
    };

    QoMatchIterator() = default;
    // The creator calls SkipToMatch.
    QoMatchIterator(const L& begin, const L& end, const M& match)
        : m_current(begin), m_end(end), m_match(match), m_valid(true)
    {
    }
    QoMatchIterator(const QoMatchIterator&) = default;
    QoMatchIterator& operator=(const QoMatchIterator&) = default;
    virtual ~QoMatchIterator() = default;

    R operator*() { return m_current.GetCurrent(); }
    QoMatchIterator& operator++()
    {
        try
        {
            m_current.Next();
            SkipToMatch();
        }
        catch (const QoProgressCallBack::TProgressException&)
        {
            m_valid = false;
        }
        return *this;
    }
    bool operator==(const QoMatchIterator& other) const
    {
        if (m_valid && other.m_valid)
            return m_current == other.m_current;
        if (m_valid)
            return m_current == m_end;
        if (other.m_valid)
            return other.m_current == other.m_end;
        return true;
    }
    bool operator!=(const QoMatchIterator& other) const { return !(*this == other); }

    void SkipToMatch()
    {
        QoFileSystemElement element;
        for (;;)
        {
            if (m_current == m_end)
                return;
            element = m_current.GetCurrent();
            if (m_match.Match(element))
                break;
            OnRejected(false);
            m_current.Next();
        }
        if (element.IsEmpty() || element.GetImpl()->IsDirectory())
            return;
        const QoFileSystemElement view(boost::make_shared<FSElementForceDir>(&element));
        if (!m_match.Match(view))
            OnRejected(true);
    }

    L& GetLevel() { return m_current; }
    M& GetMatch() { return m_match; }
    bool IsValid() const { return m_valid; }

protected:
    // The matcher refused the element (false) or refused entering an accepted file (true).
    virtual void OnRejected(bool /*contentsOnly*/) {}

    L m_current;
    L m_end;
    M m_match;
    bool m_valid = false;
};

// A rejected element is not entered by the walk.
template <class L, class M>
class QoMatchFileSystemIterator
    : public QoMatchIterator<L, M, const QoFileSystemElement, const QoFileSystemElement>
{
public:
    using QoMatchIterator<L, M, const QoFileSystemElement, const QoFileSystemElement>::QoMatchIterator;

protected:
    void OnRejected(bool) override { this->m_current.SkipChildren(); }
};

// What searches return.
class QoFileSystemIterator
    : public QoMatchFileSystemIterator<QoFileSystemIteratorInternal_Recursive,
                                       QoMatch_TrueFalseCounter<QoFileSystemIteratorConditions>>
{
public:
    using QoMatchFileSystemIterator::QoMatchFileSystemIterator;
};
