#pragma once

// The value of a pattern facet: a symbol implementation (class "XMLRegexp") holding a compiled
// pattern. Two pattern symbols are equal when their pattern texts are.

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImpl.h"

class QoXSDatatype_regexpImpl : public QoSymbolImpl
{
public:
    QoXSDatatype_regexpImpl() : dfa(QoXMLRegexDFA::compiledStateLimit) {}

    static const QoSymbolImplClass* GetClassRecord();

    void CopyFrom(const QoSymbolImpl& source) override;
    const QoSymbolImplClass* GetClass() const override;
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    uint64_t GetCount() const override { return 1; }

    // With both compiled, the automaton becomes the intersection of the two. An intersection
    // beyond the position budget leaves this not compiled, so no sample is made from half of it.
    void IntersectWith(const QoXSDatatype_regexpImpl& other);

    bool isCompiled = false;
    QoXMLRegexDFA dfa;
};

// Makes regexp hold a pattern implementation of its own (a shared one is copied first, so other
// holders keep theirs) and compiles pattern into it; with unescape, character and entity
// references are replaced first. False when the pattern is bad (*errorPos then points into
// GetRegexpText(regexp)) or when regexp holds a value of another class, which is left alone.
bool CompileRegexpSymbol(QoSymbol& regexp, const QoSymbol& pattern, const char16_t** errorPos, bool unescape);
bool CompileRegexpText(QoSymbol& regexp, const char16_t* text, const char16_t** errorPos);
// A new pattern symbol compiled from text with unescaping; it may hold a failed compile.
QoSymbol MakeRegexpSymbol(const char16_t* text);
// The pattern text as compiled (after unescaping); "" for a symbol without a pattern.
const char16_t* GetRegexpText(const QoSymbol& regexp);
// a becomes the intersection of a and b; a shared a is copied first, so other holders keep theirs.
void IntersectRegexpSymbols(QoSymbol& a, const QoSymbol& b);
// The compiled pattern of a symbol, or null when it holds none or its compile failed.
QoXMLRegexDFA* GetCompiledRegexp(QoSymbol& regexp);
