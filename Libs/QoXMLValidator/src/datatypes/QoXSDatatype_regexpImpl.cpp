/*
 * Wraps a regular expression automaton as a symbol implementation and gives free functions that
 * compile, read and intersect such symbols. A symbol is matched against the class record before it
 * is cast, by QoRegexpImplOf for reading and by GetWritableImpl for writing. Each compile stores
 * its outcome in isCompiled; GetCompiledRegexp and IntersectWith go by that flag, while the
 * pattern text can be read whatever the outcome.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"

#include "Libs/qocore/QoStringRef.h"
#include "Libs/qocore/QoSymbolImplClass.h"

const QoSymbolImplClass* QoXSDatatype_regexpImpl::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoXSDatatype_regexpImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                                   u"XMLRegexp");
    return &record;
}

const QoSymbolImplClass* QoXSDatatype_regexpImpl::GetClass() const
{
    return GetClassRecord();
}

void QoXSDatatype_regexpImpl::CopyFrom(const QoSymbolImpl& source)
{
    // The cast is unchecked, so source must be of this same class.
    const auto& from = static_cast<const QoXSDatatype_regexpImpl&>(source);
    dfa = from.dfa;
    isCompiled = from.isCompiled;
}

QoSymbol& QoXSDatatype_regexpImpl::GetName(QoSymbol& out) const
{
    out = dfa.PatternText();
    return out;
}

uint64_t QoXSDatatype_regexpImpl::GetHash() const
{
    // Hash and equality both rest on the pattern text alone, so equal patterns hash alike whether
    // or not they compiled.
    return dfa.PatternText().GetHash();
}

bool QoXSDatatype_regexpImpl::Equals(const QoSymbol& other) const
{
    QoSymbol name;
    return dfa.PatternText() == other.GetNameText(name);
}

void QoXSDatatype_regexpImpl::IntersectWith(const QoXSDatatype_regexpImpl& other)
{
    if (!isCompiled || !other.isCompiled)
        return;
    // Built apart, so dfa is replaced only when Intersect succeeds. After a failure GetRegexpText
    // still gives the old pattern, but GetCompiledRegexp gives null.
    QoXMLRegexDFA result;
    if (!dfa.Intersect(result, other.dfa))
    {
        isCompiled = false;
        return;
    }
    dfa = result;
}

namespace
{
QoXSDatatype_regexpImpl* QoRegexpImplOf(const QoSymbol& regexp)
{
    if (regexp.IsNull() || !regexp.IsKindOf(QoXSDatatype_regexpImpl::GetClassRecord()))
        return nullptr;
    return static_cast<QoXSDatatype_regexpImpl*>(regexp.GetPointer());
}
} // namespace

bool CompileRegexpSymbol(QoSymbol& regexp, const QoSymbol& pattern, const char16_t** errorPos, bool unescape)
{
    // Unshared first: a compile must not change the pattern that other holders of the symbol see.
    QoSymbolImpl* writable = regexp.GetWritableImpl(*QoXSDatatype_regexpImpl::GetClassRecord(), true);
    if (!writable)
        return false;
    auto* impl = static_cast<QoXSDatatype_regexpImpl*>(writable);
    QoSymbol text = pattern;
    if (unescape && pattern.c_str())
    {
        QoStringRef unescaped(pattern.c_str());
        unescaped.UnescapeEntities(true, true);
        text = QoSymbol(unescaped.c_str(), size_t(unescaped.GetLength()));
    }
    // The unescaped text is what gets compiled and stored: "&#97;+" becomes "a+", and an error
    // position counts within "a+".
    impl->isCompiled = impl->dfa.Compile(text, errorPos);
    return impl->isCompiled;
}

bool CompileRegexpText(QoSymbol& regexp, const char16_t* text, const char16_t** errorPos)
{
    return CompileRegexpSymbol(regexp, QoSymbol(text ? text : u""), errorPos, true);
}

QoSymbol MakeRegexpSymbol(const char16_t* text)
{
    // A failed compile is not reported here; the caller learns of it when GetCompiledRegexp
    // returns null.
    QoSymbol regexp;
    (void)CompileRegexpText(regexp, text, nullptr);
    return regexp;
}

const char16_t* GetRegexpText(const QoSymbol& regexp)
{
    const QoXSDatatype_regexpImpl* impl = QoRegexpImplOf(regexp);
    if (!impl || !impl->dfa.PatternText().c_str())
        return u"";
    return impl->dfa.PatternText().c_str();
}

QoXMLRegexDFA* GetCompiledRegexp(QoSymbol& regexp)
{
    QoXSDatatype_regexpImpl* impl = QoRegexpImplOf(regexp);
    // The pointer leads into the symbol's own implementation, so it must not outlive that
    // implementation.
    return impl && impl->isCompiled ? &impl->dfa : nullptr;
}

void IntersectRegexpSymbols(QoSymbol& a, const QoSymbol& b)
{
    const QoXSDatatype_regexpImpl* other = QoRegexpImplOf(b);
    // Tested before a is made writable, so a symbol of another class on either side leaves a as it
    // was.
    if (!QoRegexpImplOf(a) || !other)
        return;
    // Held apart before it changes; b may be a itself, so it is read from its own holder.
    const QoSymbol keep = b;
    auto* impl = static_cast<QoXSDatatype_regexpImpl*>(
        a.GetWritableImpl(*QoXSDatatype_regexpImpl::GetClassRecord(), true));
    if (impl)
        impl->IntersectWith(*QoRegexpImplOf(keep));
}
