/*
 * Keeps a literal as a text plus one symbol that is either its language or its datatype, with the
 * kind telling which. An edit that is given an undo step first records an action holding the old
 * value, then changes the shared object in place and marks it changed. Undoing an action goes
 * through the same setters, so the step passed to it receives the reverse entry. A literal typed
 * in the XML Schema namespace also carries a datatype value, which the setters keep in line with
 * the text and the datatype.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"

class QoRDFLiteralSetLiteral : public QoRDFUndoAction
{
public:
    // Must be built before the edit, since it reads the present text and changed flag. The handle
    // shares the literal's object, so undo acts on that object and not on a copy.
    explicit QoRDFLiteralSetLiteral(const QoRDFLiteral& literal_)
        : literal(literal_), text(literal_.GetText()), changed(literal_.IsChanged()),
          generation(QoRDFWriteGeneration::Current())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        literal.SetText(text, step);
        // SetText has just raised the changed flag, so the old flag is put back only afterwards.
        // If the write generation has moved on since recording, the old flag no longer applies and
        // the literal stays marked as changed.
        if (generation == QoRDFWriteGeneration::Current())
            literal.SetChanged(changed);
    }

private:
    QoRDFLiteral literal;
    QoSymbol text;
    bool changed;
    uint64_t generation;
};

// The language and the datatype share one member: the entry restores what it held, as the kind
// that it was, through the setter of that kind.
class QoRDFLiteralSetLanguageOrDatatype : public QoRDFUndoAction
{
public:
    using Setter = void (QoRDFLiteral::*)(const QoSymbol&, QoRDFUndoStep*);
    QoRDFLiteralSetLanguageOrDatatype(const QoRDFLiteral& literal_, Setter setter_)
        : literal(literal_), value(literal_.GetLanguageOrDatatype()), changed(literal_.IsChanged()),
          generation(QoRDFWriteGeneration::Current()), setter(setter_)
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        (literal.*setter)(value, step);
        if (generation == QoRDFWriteGeneration::Current())
            literal.SetChanged(changed);
    }

private:
    QoRDFLiteral literal;
    QoSymbol value;
    bool changed;
    uint64_t generation;
    Setter setter;
};

class QoRDFLiteralSetLanguage : public QoRDFLiteralSetLanguageOrDatatype
{
public:
    explicit QoRDFLiteralSetLanguage(const QoRDFLiteral& literal_)
        : QoRDFLiteralSetLanguageOrDatatype(literal_, &QoRDFLiteral::SetLanguage)
    {
    }
};

class QoRDFLiteralSetDatatype : public QoRDFLiteralSetLanguageOrDatatype
{
public:
    explicit QoRDFLiteralSetDatatype(const QoRDFLiteral& literal_)
        : QoRDFLiteralSetLanguageOrDatatype(literal_, &QoRDFLiteral::SetDatatype)
    {
    }
};

const QoSymbolImplClass* QoRDFLiteral::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoRDFLiteralImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                            u"RDF literal");
    return &record;
}

QoRDFLiteral QoRDFLiteral::Of(const QoSymbol& symbol)
{
    QoRDFLiteral literal;
    // Only the handle is assigned, so the result shares the object with the given symbol.
    if (symbol.IsClass(GetClassRecord()))
        static_cast<QoSymbol&>(literal) = symbol;
    return literal;
}

QoRDFLiteral QoRDFLiteral::Create(const QoSymbol& text, const QoSymbol& datatype, const QoSymbol& language)
{
    QoRDFLiteral literal;
    // One non-null argument is enough: a null text with a language still makes a literal.
    if (text.IsNull() && datatype.IsNull() && language.IsNull())
        return literal;
    auto* impl = new QoRDFLiteralImpl();
    literal._SetImpl(impl);
    impl->text = text;
    // With both a datatype and the language "en" given, the literal becomes typed and "en" is
    // dropped.
    if (!datatype.IsNull())
    {
        impl->kind = KIND_TYPED;
        impl->languageOrDatatype = datatype;
        // Comes last because it reads the text, the kind and the datatype set above.
        impl->BindDatatype();
    }
    else if (!language.IsNull())
    {
        impl->kind = KIND_LANGUAGE;
        impl->languageOrDatatype = language;
    }
    return literal;
}

QoRDFLiteralImpl* QoRDFLiteral::Writable()
{
    if (QoRDFLiteralImpl* impl = GetImpl())
        return impl;
    return static_cast<QoRDFLiteralImpl*>(GetWritableImpl(*GetClassRecord(), false));
}

// The reference points into the literal's object, so a later SetText shows through it.
const QoSymbol& QoRDFLiteral::GetText() const
{
    const QoRDFLiteralImpl* impl = GetImpl();
    return impl ? impl->text : QoSymbol::GetEmpty();
}

int32_t QoRDFLiteral::GetKind() const
{
    const QoRDFLiteralImpl* impl = GetImpl();
    return impl ? impl->kind : 0;
}

QoSymbol QoRDFLiteral::GetLanguage() const
{
    return GetKind() == KIND_LANGUAGE ? GetLanguageOrDatatype() : QoSymbol();
}

QoSymbol QoRDFLiteral::GetDatatype() const
{
    return GetKind() == KIND_TYPED ? GetLanguageOrDatatype() : QoSymbol();
}

const QoSymbol& QoRDFLiteral::GetLanguageOrDatatype() const
{
    const QoRDFLiteralImpl* impl = GetImpl();
    return impl ? impl->languageOrDatatype : QoSymbol::GetEmpty();
}

// The literal owns the value. SetDatatype and SetLanguage destroy it, so the pointer must not be
// kept across them.
const QoXSDatatype* QoRDFLiteral::GetXSDDatatype() const
{
    const QoRDFLiteralImpl* impl = GetImpl();
    return impl ? impl->datatypeValue.get() : nullptr;
}

QoRDFRepository* QoRDFLiteral::GetRepository() const
{
    const QoRDFLiteralImpl* impl = GetImpl();
    return impl ? impl->repository : nullptr;
}

bool QoRDFLiteral::IsChanged() const
{
    const QoRDFLiteralImpl* impl = GetImpl();
    return impl && (impl->flags & 1) != 0;
}

void QoRDFLiteral::SetRepository(QoRDFRepository* repository)
{
    if (QoRDFLiteralImpl* impl = Writable())
        impl->repository = repository;
}

void QoRDFLiteral::SetChanged(bool on)
{
    // Even clearing the flag on a null handle creates an empty literal. Only bit 0 is touched.
    if (QoRDFLiteralImpl* impl = Writable())
        impl->flags = static_cast<uint8_t>(on ? (impl->flags | 1) : (impl->flags & ~1));
}

void QoRDFLiteral::SetText(const QoSymbol& text, QoRDFUndoStep* step)
{
    QoRDFLiteralImpl* impl = Writable();
    if (!impl)
        return;
    // Recorded after Writable, so that the action holds the object being edited even when the
    // handle was null, and before the assignment, so that it captures the old text.
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFLiteralSetLiteral(*this), step);
    if (impl->datatypeValue)
        impl->datatypeValue->AssignLexical(text);
    impl->text = text;
    impl->flags |= 1;
}

// The present kind picks the action. For a literal in language "en" about to get a datatype, undo
// calls SetLanguage with "en". A plain literal takes the datatype branch, where the null value
// makes SetDatatype return it to plain.
void QoRDFLiteral::RecordLanguageOrDatatype(QoRDFUndoStep* step)
{
    if (!step)
        return;
    if (GetKind() == KIND_LANGUAGE)
        QoRDFUndoStep::AddAction(new QoRDFLiteralSetLanguage(*this), step);
    else
        QoRDFUndoStep::AddAction(new QoRDFLiteralSetDatatype(*this), step);
}

void QoRDFLiteral::SetDatatype(const QoSymbol& datatype, QoRDFUndoStep* step)
{
    QoRDFLiteralImpl* impl = Writable();
    if (!impl)
        return;
    RecordLanguageOrDatatype(step);
    impl->languageOrDatatype = datatype;
    impl->kind = datatype.IsNull() ? KIND_PLAIN : KIND_TYPED;
    // Needs the new kind and URI in place. For a null datatype it just drops the old value.
    impl->BindDatatype();
    impl->flags |= 1;
}

void QoRDFLiteral::SetLanguage(const QoSymbol& language, QoRDFUndoStep* step)
{
    QoRDFLiteralImpl* impl = Writable();
    if (!impl)
        return;
    RecordLanguageOrDatatype(step);
    impl->languageOrDatatype = language;
    impl->kind = language.IsNull() ? KIND_PLAIN : KIND_LANGUAGE;
    impl->datatypeValue.reset();
    impl->flags |= 1;
}

// Defined here, where QoXSDatatype is complete: the header only declares it, and destroying the
// unique_ptr member needs the full type.
QoRDFLiteralImpl::QoRDFLiteralImpl() = default;
QoRDFLiteralImpl::~QoRDFLiteralImpl() = default;

void QoRDFLiteralImpl::BindDatatype()
{
    datatypeValue.reset();
    if (kind != QoRDFLiteral::KIND_TYPED || !IsXSDNamespaceURI(languageOrDatatype.c_str()))
        return;
    // The namespace test above makes this offset valid. The namespace followed by "integer" leaves
    // "integer" as the type name.
    const QoSymbol localName(languageOrDatatype.c_str() + QoRDFXSDDatatypes::namespaceLength);
    datatypeValue.reset(CreateDatatypeByName(localName, text, 0));
}

QoSymbol& QoRDFLiteralImpl::GetName(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

// Equal literals have equal texts, so their hashes agree. "chat" in "en" and in "fr" share a hash
// and are told apart by Equals.
uint64_t QoRDFLiteralImpl::GetHash() const
{
    return text.GetHash();
}

bool QoRDFLiteralImpl::Equals(const QoSymbol& other) const
{
    const QoRDFLiteralImpl* that = QoRDFLiteral::Of(other).GetImpl();
    // The kind is compared too, because the same symbol could be a language in one literal and a
    // datatype in the other. Repository and changed flag play no part.
    return that && that->text == text && that->kind == kind &&
           that->languageOrDatatype.Compare(languageOrDatatype) == 0;
}

QoSymbol& QoRDFLiteralImpl::GetValueText(QoSymbol& out) const
{
    out = text;
    return out;
}
