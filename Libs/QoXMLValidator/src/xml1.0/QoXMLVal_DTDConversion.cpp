// A loaded DTD written out as DTD text or as XML Schema documents. Every text is written so that it
// reads back as what was declared: entity values keep their replacement texts ("%", "&" and quotes
// that would be read as markup become character references), content models are written from their
// expanded form (parameter entities are not written), and a default or enumeration value keeps its
// characters in an attribute value.

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_DTDConversion.h"

#include <algorithm>
#include <memory>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_DTDGeneration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "io/resolver/QoIORecoderOptions.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"

namespace
{
using U16 = std::u16string;

const char16_t* const SchemaNamespaceText = u"http://www.w3.org/2001/XMLSchema";
// Imported by each schema document, so that references such as ref="xml:lang" have a namespace to
// resolve in.
const char16_t* const XMLNamespaceText = u"http://www.w3.org/XML/1998/namespace";
const char16_t* const InstanceNamespaceText = u"http://www.w3.org/2001/XMLSchema-instance";
const char16_t* const SchemaComment =
    u"Please add namespace attributes, a targetNamespace attribute and import elements according to your "
    u"requirements";

// A null handle and a handle with no text both give an empty string, so a caller that must tell
// "absent" from "empty" has to test IsNull first, as the writers of entities and notations do.
U16 Text(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? U16(s.c_str()) : U16();
}

U16 Text(const char16_t* s)
{
    return s ? U16(s) : U16();
}

// Each digit goes in front of the ones before it, so 34 is built as "4" and then "34". The
// do-while runs once even for 0, which gives "0" rather than an empty string.
U16 Decimal(uint64_t n)
{
    U16 out;
    do
    {
        out.insert(out.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n != 0);
    return out;
}

// Takes a single UTF-16 unit, so half of a surrogate pair would give a reference to no character.
// The callers pass only ASCII: white space, "%", "&" and the double quote. For example "%" becomes
// "&#37;".
U16 CharacterReference(char16_t c)
{
    return u"&#" + Decimal(c) + u";";
}

// The text as an attribute value between double quotes: markup characters and the white space that
// attribute-value normalisation would turn into spaces become references.
U16 EscapeAttributeValue(const U16& text)
{
    // The apostrophe and ">" pass unchanged, since neither ends nor breaks a value in double
    // quotes. A tab becomes "&#9;": written raw, it would read back as a space.
    U16 out;
    for (char16_t c : text)
    {
        switch (c)
        {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            out += CharacterReference(c);
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Wider than the XML name rules: every unit from 0x80 up counts, surrogates included, so names
// outside ASCII are kept whole. Digits, "-" and "." count too although they cannot start a name,
// so a caller that cares about the first character has to check it itself.
bool IsNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u':' || c == u'-' || c == u'.' || c >= 0x80;
}

// Whether "&" at the position starts a general-entity reference ("&name;"), which an entity value
// keeps unexpanded.
bool StartsEntityReference(const U16& text, size_t at)
{
    // The first character is tested apart because IsNameChar also accepts characters that cannot
    // start a name. "&a;" gives true, while "&#38;", "&1;", "& a;" and an "&a" that runs to the
    // end of the text without ";" give false.
    size_t i = at + 1;
    if (i >= text.size() || text[i] == u'#' || !IsNameChar(text[i]) || (text[i] >= u'0' && text[i] <= u'9') ||
        text[i] == u'-' || text[i] == u'.')
        return false;
    while (i < text.size() && IsNameChar(text[i]))
        ++i;
    return i < text.size() && text[i] == u';';
}

// An entity value literal whose replacement text is the given text: "%" and a "&" that starts no
// entity reference are written as character references (character references in the text stay text),
// and so is the quote.
U16 WriteQuotedLiteral(const U16& replacement)
{
    // A parser expands character references in an entity value once when it reads the declaration,
    // so one level of escaping restores the text. The replacement text 5% &x; &#60; is written as
    // 5&#37; &x; &#38;#60; and reads back as it was.
    U16 out = u"\"";
    for (size_t i = 0; i < replacement.size(); ++i)
    {
        const char16_t c = replacement[i];
        if (c == u'%' || c == u'"' || (c == u'&' && !StartsEntityReference(replacement, i)))
            out += CharacterReference(c);
        else
            out += c;
    }
    out += u'"';
    return out;
}

// A system or public literal in the quotes it needs.
U16 QuoteLiteral(const U16& literal)
{
    // One of the two quotes always fits a literal that came from a declaration, since XML has no
    // way to write a system or public literal that holds both kinds.
    return literal.find(u'"') == U16::npos ? u"\"" + literal + u"\"" : u"'" + literal + u"'";
}

// The notation is given only for unparsed entities; when it is empty, no NDATA part is written.
U16 WriteSystemExternalID(const U16& system, const U16& notation)
{
    U16 out = u"SYSTEM " + QuoteLiteral(system);
    if (!notation.empty())
        out += u" NDATA " + notation;
    return out;
}

// The system part may be missing, since a notation can be declared with a public identifier alone.
// An external entity needs both parts.
U16 WritePublicExternalID(const U16& publicId, const U16& system, const U16& notation)
{
    U16 out = u"PUBLIC " + QuoteLiteral(publicId);
    if (!system.empty())
        out += u" " + QuoteLiteral(system);
    if (!notation.empty())
        out += u" NDATA " + notation;
    return out;
}

// An empty name leaves the node unnamed, which is how nested groups are made. The node belongs to
// the caller until it is appended to a parent.
QoXMLDataDefElement* NewElementDecl(QoXMLDataStore* store, const U16& name, int32_t code, int32_t occurrence)
{
    QoXMLDataDefElement* node = QoXMLDataInitializer::Instance().CreateElementDecl(store);
    if (!name.empty())
        node->SetName(name.c_str());
    node->SetTypeCode(code);
    node->SetOccurrence(occurrence);
    return node;
}

QoXMLDataDefAttlist* NewAttlistPart(QoXMLDataStore* store, int32_t code, const U16& text = U16())
{
    QoXMLDataDefAttlist* part = QoXMLDataInitializer::Instance().CreateAttlistDecl(store);
    part->SetTypeCode(code);
    if (!text.empty())
        part->SetText(text.c_str());
    return part;
}

QoXMLData* NewSchemaElement(QoXMLDataStore* store, const char16_t* name)
{
    QoXMLData* element = QoXMLDataInitializer::Instance().CreateElement(store);
    element->SetName(name);
    return element;
}

QoXMLData* AppendSchemaElement(QoXMLData* parent, const char16_t* name)
{
    QoXMLData* element = NewSchemaElement(parent->GetStore(), name);
    parent->AppendChild(element);
    return element;
}

// The value is given as plain text and escaped here, so a caller must not escape it first, or "&"
// would end up as "&amp;amp;". Places that call AppendNewAttribute directly pass text without
// markup characters.
void SetAttribute(QoXMLData* element, const char16_t* name, const U16& value)
{
    element->AppendNewAttribute(name, EscapeAttributeValue(value).c_str());
}

// Any negative count means no upper limit; WriteModelSchema uses -1 for it.
U16 OccursText(int64_t count)
{
    return count < 0 ? U16(u"unbounded") : Decimal(static_cast<uint64_t>(count));
}

// ---- content models ----

// A model read from its expanded text: a group with its particles, or a name.
struct ModelParticle
{
    // A group has children and no name, and a name has no children. The sequence flag means
    // something only for a group.
    bool group = false;
    bool sequence = false;
    U16 name;
    int32_t occurrence = QoXMLDataDefElement::OccursOnce;
    std::vector<ModelParticle> children;
};

// A recursive-descent reader for one model text. It keeps a reference to the text, which must
// outlive it, and a position that is never reset, so each reader serves a single Read.
class ModelReader
{
public:
    explicit ModelReader(const U16& text) : text(text) {}

    // Succeeds only when the whole text is one group, with white space allowed around it: "(a,b)*"
    // is read, while a bare "a" or "(a) b" gives false. On failure the result may be partly filled
    // and must not be used.
    bool Read(ModelParticle& out)
    {
        Skip();
        if (!Particle(out, 0))
            return false;
        Skip();
        return at == text.size() && out.group;
    }

private:
    // Bounds the recursion of Particle, so that extremely deep nesting is answered with false
    // instead of exhausting the stack.
    static constexpr uint32_t DepthLimit = 1000;

    void Skip()
    {
        while (at < text.size() &&
               (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n'))
            ++at;
    }

    // Looks only at the character directly after the particle, without skipping white space, as
    // XML requires. In "(a ?)" the "?" is therefore taken for a separator, and the model is
    // refused. The position moves only when an indicator was found.
    void Occurrence(ModelParticle& p)
    {
        if (at < text.size())
        {
            const char16_t c = text[at];
            p.occurrence = c == u'?'   ? QoXMLDataDefElement::OccursOptional
                           : c == u'+' ? QoXMLDataDefElement::OccursOneOrMore
                           : c == u'*' ? QoXMLDataDefElement::OccursZeroOrMore
                                       : QoXMLDataDefElement::OccursOnce;
            if (p.occurrence != QoXMLDataDefElement::OccursOnce)
                ++at;
        }
    }

    // Reads one name or one parenthesised group at the current position, with its occurrence
    // indicator. The caller has already skipped leading white space. Each child is read by a
    // recursive call one level deeper, and any failure ends the whole read.
    bool Particle(ModelParticle& p, uint32_t depth)
    {
        if (at >= text.size() || depth > DepthLimit)
            return false;
        if (text[at] == u'(')
        {
            ++at;
            p.group = true;
            // Zero until the first separator is met; after that each separator in the group must
            // be the same, so "(a,b|c)" is refused. Nested groups have their own, so "(a,(b|c))"
            // is read.
            char16_t separator = 0;
            for (;;)
            {
                Skip();
                ModelParticle child;
                if (!Particle(child, depth + 1))
                    return false;
                p.children.push_back(std::move(child));
                Skip();
                if (at >= text.size())
                    return false;
                const char16_t c = text[at++];
                if (c == u')')
                    break;
                if ((c != u',' && c != u'|') || (separator != 0 && c != separator))
                    return false;
                separator = c;
            }
            // A group with a single child never sees a separator and counts as a sequence, so
            // "(a)" is written as a sequence of one.
            p.sequence = separator != u'|';
            Occurrence(p);
            return true;
        }
        const size_t start = at;
        while (at < text.size() && IsNameChar(text[at]))
            ++at;
        // No name character at this place means there is no particle, which is how "()" and "(a,)"
        // are refused.
        if (at == start)
            return false;
        p.name = text.substr(start, at - start);
        Occurrence(p);
        return true;
    }

    // Refers to the caller's string; ReadChildrenModel keeps that string alive for the length of
    // the read.
    const U16& text;
    size_t at = 0;
};

// The model of element content, with parameter entities expanded; false when it cannot be read.
bool ReadChildrenModel(const QoXMLVal_elementdeclImpl& declaration, ModelParticle& model)
{
    // The cast gives null for EMPTY, ANY and mixed content, which have no children model, and the
    // answer is then false.
    const auto* children = dynamic_cast<const QoXMLVal_children*>(declaration.GetContentSpec());
    QoXMLVal_XMLValidator_1_0* validator = declaration.GetDTDValidator();
    if (!children || !children->GetModelNode() || !validator)
        return false;
    U16 text;
    // The expansion runs with the validator in DTD mode. The earlier mode is put back on both ways
    // out, by return and by exception, because the validator is shared and goes on being used
    // after the conversion.
    const int32_t saved = validator->GetMode();
    validator->SetMode(QoXMLVal_XMLValidator_1_0::ModeDTD);
    try
    {
        qoelementdecl_detail::WriteExpandedModel(children->GetModelNode(), validator, text);
    }
    catch (...)
    {
        validator->SetMode(saved);
        throw;
    }
    validator->SetMode(saved);
    return ModelReader(text).Read(model);
}

// Writes only the children of the group; the caller makes the node for the group itself. For
// "(a,(b|c)*)" the element declaration's own node stands for the outer sequence, and this adds a
// name node for a and a choice node, zero or more, that holds b and c.
void WriteModelDTD(const ModelParticle& p, QoXMLData* parent, QoXMLDataStore* store)
{
    for (const ModelParticle& child : p.children)
    {
        if (!child.group)
        {
            parent->AppendChild(
                NewElementDecl(store, child.name, QoXMLDataDefElement::TypeName, child.occurrence));
            continue;
        }
        QoXMLData* group = NewElementDecl(store, U16(),
                                          child.sequence ? QoXMLDataDefElement::TypeSequence
                                                         : QoXMLDataDefElement::TypeChoice,
                                          child.occurrence);
        parent->AppendChild(group);
        WriteModelDTD(child, group, store);
    }
}

bool IsOptional(int32_t occurrence)
{
    return occurrence == QoXMLDataDefElement::OccursOptional ||
           occurrence == QoXMLDataDefElement::OccursZeroOrMore;
}

bool IsRepeated(int32_t occurrence)
{
    return occurrence == QoXMLDataDefElement::OccursOneOrMore ||
           occurrence == QoXMLDataDefElement::OccursZeroOrMore;
}

// An "xs:sequence" or "xs:choice" for the group. In a sequence, consecutive references to one name
// become one "xs:element" with counted occurrences; in a choice each stays apart, since (a | a?)
// allows one a, not two.
QoXMLData* WriteModelSchema(const ModelParticle& p, QoXMLDataStore* store, std::set<U16>& names)
{
    // Unlike WriteModelDTD, this makes the node for the group itself and puts the group's own
    // occurrence on it. Bounds equal to 1 are left out, as that is the schema default.
    QoXMLData* group = NewSchemaElement(store, p.sequence ? u"xs:sequence" : u"xs:choice");
    if (IsOptional(p.occurrence))
        SetAttribute(group, u"minOccurs", u"0");
    if (IsRepeated(p.occurrence))
        SetAttribute(group, u"maxOccurs", u"unbounded");
    // The "xs:element" of the current run of equal names, already appended to the group, whose
    // bounds are still being counted. It is null when no run is open.
    QoXMLData* pending = nullptr;
    U16 pendingName;
    int64_t minimum = 0;
    int64_t maximum = 0;
    // Closes the run by writing the counts, leaving out those equal to 1. It has to be called
    // before another element or group begins and once after the loop, or the last run would lose
    // its bounds.
    auto finish = [&]
    {
        if (!pending)
            return;
        if (minimum != 1)
            SetAttribute(pending, u"minOccurs", OccursText(minimum));
        if (maximum != 1)
            SetAttribute(pending, u"maxOccurs", OccursText(maximum));
        pending = nullptr;
    };
    for (const ModelParticle& child : p.children)
    {
        // A nested group ends the run, so in "(a,(b|c),a)" the two references to a stay two
        // elements on either side of the group.
        if (child.group)
        {
            finish();
            group->AppendChild(WriteModelSchema(child, store, names));
            continue;
        }
        if (!pending || !p.sequence || child.name != pendingName)
        {
            finish();
            pending = AppendSchemaElement(group, u"xs:element");
            SetAttribute(pending, u"ref", child.name);
            // Every referenced name is noted, so that GenerateXMLSchema can add a declaration for
            // those the DTD does not declare.
            names.insert(child.name);
            pendingName = child.name;
            minimum = 0;
            maximum = 0;
        }
        // The bounds of a run are the sums of its members' bounds. For "(a,a?,a+)" the minimum
        // goes 1, 1, 2 and the maximum 1, 2, -1, which gives minOccurs="2" and
        // maxOccurs="unbounded".
        if (!IsOptional(child.occurrence))
            ++minimum;
        // Once the maximum is -1 it stays so: adding one to it would give 0 and lose the missing
        // upper limit.
        if (IsRepeated(child.occurrence) || maximum < 0)
            maximum = -1;
        else
            ++maximum;
    }
    finish();
    return group;
}

// ---- declaration spaces ----

// The declaration spaces a conversion reads. Element declarations are made only where validity is
// checked; a DTD read without that check is read again with it, by a validator of the conversion's own.
class ConversionSpaces
{
public:
    explicit ConversionSpaces(QoXMLVal_doctypedeclImpl& doctype) : doctype(&doctype) {}

    // Must succeed before the spaces are read. A DTD that already has element declarations is used
    // as it stands; otherwise it is read a second time with the validity check, and the object
    // then works on the component from that second reading.
    bool Prepare()
    {
        const QoSymbol own = HoldSymbol(doctype);
        if (!SymbolMembers(GetDTDDeclarations(own, u"/elementdecl")).empty())
        {
            if (QoXMLVal_XMLValidator_1_0* validator = doctype->GetDTDValidator())
                validator->SetDeclarations(own);
            return true;
        }
        QoXMLVal_XMLValidator_1_0* made = doctype->GetDTDValidator();
        QoXMLData* node = doctype->GetXMLData();
        // A second reading cannot help here: there is nothing to read it with or from, or validity
        // was already checked and the DTD simply declares no elements. The conversion goes on with
        // what there is.
        if (!made || !node || (made->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagValidity) != 0)
        {
            if (made)
                made->SetDeclarations(own);
            return true;
        }
        reader = std::make_unique<QoXMLVal_XMLValidator_1_0>(made->GetOwner(), QoSymbol());
        try
        {
            // Only a validation failure is turned into false; any other exception passes on to the
            // caller.
            reader->ValidateNode(node, QoXMLVal_XMLValidator_1_0::FlagDTD |
                                           QoXMLVal_XMLValidator_1_0::FlagValidity);
        }
        catch (const QoXMLValidatorException&)
        {
            // A DTD that fails its validity checks has no declarations to convert.
            return false;
        }
        reread = reader->MakeDoctype(node);
        auto* component = static_cast<QoXMLVal_doctypedeclImpl*>(reread.GetPointer());
        if (!component)
            return false;
        // From here on the declarations come from the new component, which the handle below keeps
        // alive, and not from the DOCTYPE the conversion was started on.
        doctype = component;
        return true;
    }

    QoXMLVal_doctypedeclImpl& Get() const { return *doctype; }
    QoSymbol Declarations(const char16_t* space) const
    {
        return GetDTDDeclarations(HoldSymbol(doctype), space);
    }

private:
    // Not owned: either the caller's component or, after a second reading, the one held by the
    // handle below. In that case pointers to its declarations must not be used after this object
    // is gone.
    QoXMLVal_doctypedeclImpl* doctype;
    // Declared before the handle, so that the components go before the validator they point to.
    std::unique_ptr<QoXMLVal_XMLValidator_1_0> reader;
    QoSymbol reread;
};

// Members of any other class are left out. The pointers are borrowed, so the declarations have to
// stay alive elsewhere while the result is in use; in the conversions the declaration spaces see
// to that.
template <class Component> std::vector<Component*> InDeclarationOrder(const QoSymbol& set)
{
    std::vector<QoSymbol> members;
    CollectInDeclarationOrder(set, members);
    std::vector<Component*> out;
    for (const QoSymbol& m : members)
        if (auto* c = dynamic_cast<Component*>(static_cast<QoSymbolImpl*>(m.GetPointer())))
            out.push_back(c);
    return out;
}

// Whether the prefix of the name is bound to the instance namespace: among the namespace declarations
// of the entity (the first declaration of the prefix decides), else by a namespace attribute that the
// element's own attribute list gives a value.
bool IsInstanceAttribute(const QoXMLVal_elementdeclImpl& declaration, const U16& name)
{
    // For "xsi:type" the declaration looked for is "xmlns:xsi". A name without a prefix is in no
    // namespace and is never an instance attribute.
    const size_t colon = name.find(u':');
    if (colon == U16::npos)
        return false;
    const U16 attribute = u"xmlns:" + name.substr(0, colon);
    // The first declaration of the prefix settles the answer either way: if it binds another
    // namespace, the result is false and the element's own attribute list is not asked.
    if (const auto* entity = dynamic_cast<const QoXMLVal_entityImpl*>(declaration.GetEntity()))
        for (QoXMLData* n : entity->namespaceNodes)
            if (n && Text(n->GetName()) == attribute)
                return Text(n->GetText()) == InstanceNamespaceText;
    for (const QoSymbol& definition : declaration.GetAttributeDeclList())
        if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(definition);
            d && Text(d->GetNameSymbol()) == attribute)
            return Text(d->GetDefaultValue()) == InstanceNamespaceText;
    return false;
}

// Null when the DOCTYPE has no validator, the validator has no owner, or the owner's dependencies
// are no file storage. Nothing can be saved then.
QoXMLFileStorage* FileStoreOf(QoXMLVal_doctypedeclImpl& doctype)
{
    QoXMLVal_XMLValidator_1_0* validator = doctype.GetDTDValidator();
    QoXMLValidator* facade = validator ? validator->GetOwner() : nullptr;
    return facade ? dynamic_cast<QoXMLFileStorage*>(facade->GetDependencies()) : nullptr;
}

QoXMLData* NewComment(QoXMLDataStore* store, const U16& text)
{
    // A comment can hold neither "--" nor end in "-".
    U16 safe;
    // A space is put between adjacent hyphens and after a final one: "a--b" becomes "a- -b", and
    // "--" becomes "- - ". Checking the last character already written, rather than the input,
    // also handles longer runs.
    for (char16_t c : text)
    {
        if (c == u'-' && !safe.empty() && safe.back() == u'-')
            safe += u' ';
        safe += c;
    }
    if (!safe.empty() && safe.back() == u'-')
        safe += u' ';
    QoXMLData* comment = QoXMLDataInitializer::Instance().CreateComment(store);
    comment->SetText(safe.c_str());
    return comment;
}

// Generates all documents first and then saves them one by one. When a save fails, the files
// already written stay, and their names are in the list, so on false the caller can still see what
// was produced.
template <class Generate>
bool SaveGenerated(const QoSymbol& handle, const char16_t* path, const char16_t* comment,
                   std::vector<QoString>& written, Generate generate)
{
    if (handle.IsNull() || !handle.IsClass(QoXMLVal_doctypedeclImpl::GetDoctypeDeclClass()) || !path ||
        !*path)
        return false;
    auto& doctype = *static_cast<QoXMLVal_doctypedeclImpl*>(handle.GetPointer());
    QoXMLDataNodeVector documents;
    // Deletes the documents on every way out, exceptions included. GenerateDTD adds its document
    // to the list before it is complete, so a failed generation also leaves something to delete.
    struct Owner
    {
        QoXMLDataNodeVector& nodes;
        ~Owner()
        {
            for (QoXMLData* n : nodes)
                if (n)
                    n->DeleteSelf();
        }
    } owner{documents};
    if (!generate(doctype, documents))
        return false;
    QoXMLFileStorage* store = FileStoreOf(doctype);
    if (!store)
        return false;
    for (size_t i = 0; i < documents.size(); ++i)
    {
        QoXMLData* document = documents[i];
        if (comment && *comment)
        {
            QoXMLData* note = NewComment(document->GetStore(), comment);
            // The note goes after the first child, the XML declaration, because nothing may come
            // before that in a document. In a schema document it therefore stands ahead of the
            // built-in comment. An empty document gets it as its only child.
            QoXMLDataChildPos first = document->BeginChildren();
            document->InsertChild(document->IsEnd(first) ? first : first->next, note);
        }
        const QoString name = MakeGeneratedFileName(QoString(path), i);
        const QoString text = WriteGeneratedDocument(document);
        QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(text.c_str(), text.GetLength(), true));
        QoXMLFileError error;
        QoIOEncoderOptions encode;
        // Has to agree with the encoding="UTF-8" that both generators write into the XML
        // declaration.
        encode.spec.name = u"UTF-8";
        if (!store->SaveTextAs(buffer, name.c_str(), error, nullptr, nullptr, QoIOAccessOptions(), encode,
                               u"\n"))
            return false;
        written.push_back(name);
    }
    return true;
}
} // namespace

// ---- declaration writers ----

bool QoXMLVal_GEDeclImpl::WriteDTDNode(QoXMLData*& out, QoXMLDataStore* store,
                                       const QoXMLVal_DTDConversionContext*)
{
    out = nullptr;
    // Every XML parser knows these entities without a declaration. The answer is success with a
    // null node, so callers must test the node as well as the result.
    if (IsPredefined())
        return true;
    QoXMLData* node = QoXMLDataInitializer::Instance().CreateEntityDecl(store);
    node->SetName(Text(name).c_str());
    U16 text;
    // An internal entity is written from its replacement text, in which parameter entities and
    // character references are already expanded. The literal serves only when there is no
    // replacement text.
    if (IsInternal())
        text = WriteQuotedLiteral(Text(replacementText.IsNull() ? literal : replacementText));
    else if (publicLiteral.IsNull())
        text = WriteSystemExternalID(Text(systemLiteral), Text(GetNotationName()));
    else
        text = WritePublicExternalID(Text(publicLiteral), Text(systemLiteral), Text(GetNotationName()));
    node->SetText(text.c_str());
    out = node;
    return true;
}

bool QoXMLVal_NotationDeclImpl::WriteDTDNode(QoXMLData*& out, QoXMLDataStore* store,
                                             const QoXMLVal_DTDConversionContext*)
{
    QoXMLData* node = QoXMLDataInitializer::Instance().CreateNotationDecl(store);
    node->SetName(Text(name).c_str());
    U16 text;
    // A public identifier alone is enough for a notation; an empty system text is then left out by
    // WritePublicExternalID.
    if (!publicId.IsNull())
        text = WritePublicExternalID(Text(publicId), Text(systemId), U16());
    else if (!systemId.IsNull())
        text = WriteSystemExternalID(Text(systemId), U16());
    node->SetText(text.c_str());
    out = node;
    return true;
}

bool QoXMLVal_NotationDeclImpl::WriteXMLSchema(QoXMLData*& out, QoXMLDataStore* store,
                                               const QoXMLVal_DTDConversionContext*,
                                               std::set<std::u16string>&, int32_t)
{
    QoXMLData* node = NewSchemaElement(store, u"xs:notation");
    // The name may still carry a prefix here; WriteSchemaDeclarations strips it and uses it to
    // choose the schema document.
    SetAttribute(node, u"name", Text(name));
    // A schema notation must carry a public identifier; an empty one stands for none.
    SetAttribute(node, u"public", Text(publicId));
    if (!systemId.IsNull())
        SetAttribute(node, u"system", Text(systemId));
    out = node;
    return true;
}

bool QoXMLVal_AttlistDeclImpl::WriteDTDNode(QoXMLData*& attlist, QoXMLDataStore* store,
                                            const QoXMLVal_DTDConversionContext*)
{
    // Here the node is an input: the caller makes the attribute-list node, names it after the
    // element and keeps it. The parts are appended in the order of a declaration: name, type,
    // allowed values, default.
    if (!attlist)
        return false;
    attlist->AppendChild(NewAttlistPart(store, QoXMLDataDefAttlist::TypeAttributeName, Text(name)));
    // The ordered list is used rather than the set, so that the values come out as the declaration
    // wrote them.
    const std::vector<QoSymbol>& members = GetEnumerationInOrder();
    auto values = [&]
    {
        for (const QoSymbol& m : members)
            AppendAttlistPart(attlist, Text(m).c_str(), QoXMLDataDefAttlist::TypeValue);
    };
    switch (type)
    {
    case 21:
        attlist->AppendChild(NewAttlistPart(store, QoXMLDataDefAttlist::TypeNOTATION));
        values();
        break;
    case 48:
        attlist->AppendChild(NewAttlistPart(store, QoXMLDataDefAttlist::TypeEnumeration));
        values();
        break;
    default:
    {
        static const std::pair<int32_t, int32_t> codes[] = {
            {47, QoXMLDataDefAttlist::TypeCDATA},   {29, QoXMLDataDefAttlist::TypeID},
            {30, QoXMLDataDefAttlist::TypeIDREF},   {31, QoXMLDataDefAttlist::TypeIDREFS},
            {32, QoXMLDataDefAttlist::TypeENTITY},  {33, QoXMLDataDefAttlist::TypeENTITIES},
            {25, QoXMLDataDefAttlist::TypeNMTOKEN}, {26, QoXMLDataDefAttlist::TypeNMTOKENS}};
        // Stays CDATA when the type is not in the table, so a type part is written in any case.
        int32_t code = QoXMLDataDefAttlist::TypeCDATA;
        for (const auto& [datatype, part] : codes)
            if (datatype == type)
                code = part;
        attlist->AppendChild(NewAttlistPart(store, code));
    }
    }
    switch (defaultKind)
    {
    case DefaultRequired:
    case DefaultImplied:
        // The default kind is passed on directly as the type code of the part, so the values of
        // the Default... enumeration must stay equal to the matching codes of the attribute-list
        // node.
        attlist->AppendChild(NewAttlistPart(store, defaultKind));
        return true;
    case DefaultFixed:
        // A fixed default takes two parts, the keyword and then the value. The value is the
        // normalised one, as a document would have it, not the literal text of the declaration.
        attlist->AppendChild(NewAttlistPart(store, DefaultFixed));
        AppendAttlistPart(attlist, Text(defaultValue).c_str(), QoXMLDataDefAttlist::TypeDefault);
        return true;
    case DefaultValue:
        AppendAttlistPart(attlist, Text(defaultValue).c_str(), QoXMLDataDefAttlist::TypeDefault);
        return true;
    // Without a default kind the definition is incomplete. The name and type parts are already in
    // the node by now, so a caller that gets false has to discard the node.
    default:
        return false;
    }
}

bool QoXMLVal_AttlistDeclImpl::WriteXMLSchema(QoXMLData*& out, QoXMLDataStore* store,
                                              const QoXMLVal_DTDConversionContext*, std::set<std::u16string>&,
                                              int32_t)
{
    const U16 attributeName = Text(name);
    QoXMLData* node = NewSchemaElement(store, u"xs:attribute");
    // A prefixed name is no NCName: the attribute is referred to, and declared with its namespace.
    const bool reference = attributeName.find(u':') != U16::npos;
    SetAttribute(node, reference ? u"ref" : u"name", attributeName);
    // An implied attribute gets nothing, since an attribute use in a schema is optional by
    // default.
    if (defaultKind == DefaultValue)
        SetAttribute(node, u"default", Text(defaultValue));
    else if (defaultKind == DefaultFixed)
        SetAttribute(node, u"fixed", Text(defaultValue));
    else if (defaultKind == DefaultRequired)
        SetAttribute(node, u"use", u"required");
    out = node;
    // A reference takes its type from the declaration it points to, and a schema does not allow a
    // type next to "ref".
    if (reference)
        return true;
    // Notation and enumerated types become an anonymous simple type that restricts the base to the
    // listed values. For (yes|no) that is a restriction of xs:NMTOKEN with two "xs:enumeration"
    // elements, in the order of the declaration.
    if (type == 21 || type == 48)
    {
        QoXMLData* restriction =
            AppendSchemaElement(AppendSchemaElement(node, u"xs:simpleType"), u"xs:restriction");
        SetAttribute(restriction, u"base", type == 21 ? u"xs:NOTATION" : u"xs:NMTOKEN");
        for (const QoSymbol& m : GetEnumerationInOrder())
            SetAttribute(AppendSchemaElement(restriction, u"xs:enumeration"), u"value", Text(m));
        return true;
    }
    static const std::pair<int32_t, const char16_t*> types[] = {
        {47, u"xs:anySimpleType"}, {29, u"xs:ID"},       {30, u"xs:IDREF"},   {31, u"xs:IDREFS"},
        {32, u"xs:ENTITY"},        {33, u"xs:ENTITIES"}, {25, u"xs:NMTOKEN"}, {26, u"xs:NMTOKENS"}};
    U16 typeName;
    for (const auto& [datatype, text] : types)
        if (datatype == type)
            typeName = text;
    node->AppendNewAttribute(u"type", typeName.c_str());
    return true;
}

bool QoXMLVal_elementdeclImpl::WriteDTDNode(QoXMLData*& out, QoXMLDataStore* store,
                                            const QoXMLVal_DTDConversionContext*)
{
    out = nullptr;
    const U16 elementName = Text(name);
    switch (GetContentType())
    {
    case QoXMLVal_contentspec::ContentEMPTY:
        out = NewElementDecl(store, elementName, QoXMLDataDefElement::TypeEmpty, 0);
        return true;
    case QoXMLVal_contentspec::ContentANY:
        out = NewElementDecl(store, elementName, QoXMLDataDefElement::TypeAny, 0);
        return true;
    case QoXMLVal_contentspec::ContentMixed:
    {
        std::vector<U16> names;
        GetElementNames(names);
        QoXMLData* node = NewElementDecl(
            store, elementName,
            names.empty() ? QoXMLDataDefElement::TypePCData : QoXMLDataDefElement::TypeMixed, 0);
        for (const U16& n : names)
            node->AppendChild(NewElementDecl(store, n, QoXMLDataDefElement::TypeName, 0));
        out = node;
        return true;
    }
    case QoXMLVal_contentspec::ContentChildren:
    {
        ModelParticle model;
        // When the model cannot be read, no node has been made yet, so there is nothing to
        // release.
        if (!ReadChildrenModel(*this, model))
            return false;
        // The outermost group has no node of its own: its kind and occurrence go on the element
        // declaration, and WriteModelDTD adds only what is inside it.
        QoXMLData* node = NewElementDecl(store, elementName,
                                         model.sequence ? QoXMLDataDefElement::TypeSequence
                                                        : QoXMLDataDefElement::TypeChoice,
                                         model.occurrence);
        WriteModelDTD(model, node, store);
        out = node;
        return true;
    }
    default:
        return false;
    }
}

bool QoXMLVal_elementdeclImpl::GenerateDTD(QoXMLDataNodeVector& nodes, QoXMLDataStore* store,
                                           const QoXMLVal_DTDConversionContext* context)
{
    QoXMLData* element = nullptr;
    // An element whose content cannot be written is left out together with its attribute lists,
    // and the conversion goes on. False is kept for an attribute definition that fails, which ends
    // the whole conversion.
    if (!WriteDTDNode(element, store, context))
        return true;
    nodes.push_back(element);
    const U16 elementName = Text(name);
    for (const QoSymbol& definition : attributeList)
    {
        QoXMLVal_AttlistDeclImpl* attribute = GetAttlistDecl(definition);
        if (!attribute)
            continue;
        QoXMLData* attlist = NewAttlistPart(store, QoXMLDataDefAttlist::TypeDefinition);
        attlist->SetName(elementName.c_str());
        // Added to the list before it is filled, so that the caller's cleanup also reaches it when
        // the writing fails or throws. Each attribute gets an attribute-list node of its own.
        nodes.push_back(attlist);
        if (!attribute->WriteDTDNode(attlist, store, context))
            return false;
    }
    return true;
}

bool QoXMLVal_elementdeclImpl::WriteXMLSchema(QoXMLData*& out, QoXMLDataStore* store,
                                              const QoXMLVal_DTDConversionContext* context,
                                              std::set<std::u16string>& names, int32_t depth)
{
    const U16 elementName = Text(name);
    QoXMLData* type = NewSchemaElement(store, u"xs:complexType");
    // At the top level, mode 101 asks for a named complex type instead of an element with an
    // anonymous one. BuildSchemaDocument then adds the element that uses this type.
    if (depth == 0 && context && context->mode == 101)
    {
        SetAttribute(type, u"name", elementName);
        out = type;
    }
    else
    {
        out = NewSchemaElement(store, u"xs:element");
        SetAttribute(out, u"name", elementName);
        out->AppendChild(type);
    }
    // Where the "xs:attribute" elements go. It is the complex type itself, except for ANY: a type
    // with "xs:complexContent" must hold its attributes inside the restriction.
    QoXMLData* attributesParent = type;
    switch (GetContentType())
    {
    case QoXMLVal_contentspec::ContentANY:
    {
        // ANY also allows text between the child elements, hence the mixed type along with the
        // wildcard.
        SetAttribute(type, u"mixed", u"true");
        QoXMLData* restriction =
            AppendSchemaElement(AppendSchemaElement(type, u"xs:complexContent"), u"xs:restriction");
        SetAttribute(restriction, u"base", u"xs:anyType");
        QoXMLData* any = AppendSchemaElement(AppendSchemaElement(restriction, u"xs:sequence"), u"xs:any");
        SetAttribute(any, u"namespace", u"##any");
        SetAttribute(any, u"minOccurs", u"0");
        SetAttribute(any, u"maxOccurs", u"unbounded");
        SetAttribute(any, u"processContents", u"lax");
        attributesParent = restriction;
        break;
    }
    case QoXMLVal_contentspec::ContentMixed:
    {
        SetAttribute(type, u"mixed", u"true");
        std::vector<U16> mixedNames;
        GetElementNames(mixedNames);
        // Text only needs no more than the mixed flag. With names, a repeated optional choice
        // allows the listed elements in any order and number, as mixed content in a DTD does.
        if (!mixedNames.empty())
        {
            QoXMLData* choice = AppendSchemaElement(type, u"xs:choice");
            SetAttribute(choice, u"minOccurs", u"0");
            SetAttribute(choice, u"maxOccurs", u"unbounded");
            for (const U16& n : mixedNames)
            {
                SetAttribute(AppendSchemaElement(choice, u"xs:element"), u"ref", n);
                // Noted for the same purpose as in WriteModelSchema: a referenced element that the
                // DTD does not declare is still given a declaration.
                names.insert(n);
            }
        }
        break;
    }
    case QoXMLVal_contentspec::ContentChildren:
    {
        ModelParticle model;
        if (ReadChildrenModel(*this, model))
            type->AppendChild(WriteModelSchema(model, store, names));
        break;
    }
    // EMPTY needs nothing here, since a complex type without a content model allows no content.
    default:
        break;
    }
    // Has to come after the content model, because a schema requires attributes to follow it
    // within the type.
    for (const QoSymbol& definition : attributeList)
    {
        QoXMLVal_AttlistDeclImpl* attribute = GetAttlistDecl(definition);
        if (!attribute)
            continue;
        const U16 attributeName = Text(attribute->GetNameSymbol());
        // Namespace declarations are not attributes to a schema, and those of the instance
        // namespace, such as xsi:type, are allowed on any element without being declared. Both are
        // left out.
        if (attributeName.rfind(u"xmlns", 0) == 0 || IsInstanceAttribute(*this, attributeName))
            continue;
        QoXMLData* written = nullptr;
        if (attribute->WriteXMLSchema(written, store, context, names, depth + 1) && written)
            attributesParent->AppendChild(written);
    }
    return true;
}

// ---- the DOCTYPE's conversions ----

void CollectInDeclarationOrder(const QoSymbol& set, std::vector<QoSymbol>& out)
{
    // Only the members added by this call are sorted; what the caller already had in the list
    // keeps its place. The class test in the loop is what makes the casts in the comparison valid.
    const size_t first = out.size();
    for (const QoSymbol& m : SymbolMembers(set))
        if (m.GetPointer() && m.IsKindOf(QoXMLVal_ValidationComponentImpl::GetValidationComponentClass()))
            out.push_back(m);
    std::stable_sort(
        out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
        [](const QoSymbol& a, const QoSymbol& b)
        {
            return static_cast<const QoXMLVal_ValidationComponentImpl*>(a.GetPointer())->GetSequenceNumber() <
                   static_cast<const QoXMLVal_ValidationComponentImpl*>(b.GetPointer())->GetSequenceNumber();
        });
}

// Writes each declaration as a top-level schema node and files it under the prefix of its name, as
// each prefix becomes a schema document of its own. The names referenced on the way are added to
// the given set, which is shared between calls.
void WriteSchemaDeclarations(QoXMLVal_doctypedeclImpl&, const QoSymbol& set, QoXMLVal_SchemaGroups& groups,
                             QoXMLDataStore* store, const QoXMLVal_DTDConversionContext* context,
                             std::set<std::u16string>& names)
{
    for (QoXMLVal_DTDComponentImpl* component : InDeclarationOrder<QoXMLVal_DTDComponentImpl>(set))
    {
        QoXMLData* node = nullptr;
        if (!component->WriteXMLSchema(node, store, context, names, 0) || !node)
            continue;
        const U16 written = Text(node->GetAttributeValue(u"name", nullptr));
        // "p:book" goes to the group "p" with the name "book"; "book" goes to the group with the
        // empty prefix. A declaration in a schema must have a name without a colon, so the prefix
        // lives on only in the choice of document.
        const size_t colon = written.find(u':');
        const U16 prefix = colon == U16::npos ? U16() : written.substr(0, colon);
        const U16 local = colon == U16::npos ? written : written.substr(colon + 1);
        if (QoXMLData* attribute = node->FindAttribute(u"name"))
            attribute->SetText(local.c_str());
        else
            SetAttribute(node, u"name", local);
        groups[prefix].push_back(node);
    }
}

// The document has a store of its own. The nodes of the group are moved into it, so afterwards
// they belong to the document and no longer depend on the store they were made in.
QoXMLData* BuildSchemaDocument(const std::vector<QoXMLData*>& group)
{
    QoXMLData* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
    QoXMLDataStore* store = document->GetStore();
    QoXMLData* declaration = QoXMLDataInitializer::Instance().CreateXMLDecl(store);
    declaration->AppendNewAttribute(u"version", u"1.0");
    declaration->AppendNewAttribute(u"encoding", u"UTF-8");
    declaration->AppendNewAttribute(u"standalone", u"no");
    document->AppendChild(declaration);
    document->AppendChild(NewComment(store, SchemaComment));
    QoXMLData* schema = AppendSchemaElement(document, u"xs:schema");
    schema->AppendNewAttribute(u"xmlns:xs", SchemaNamespaceText);
    schema->AppendNewAttribute(u"elementFormDefault", u"qualified");
    // Placed before the declarations, because a schema requires its imports to come first.
    SetAttribute(AppendSchemaElement(schema, u"xs:import"), u"namespace", XMLNamespaceText);
    for (QoXMLData* node : group)
    {
        const bool namedType = Text(node->GetName()) == u"xs:complexType";
        const U16 typeName = Text(node->GetAttributeValue(u"name", u""));
        // Needed before the node is appended: GenerateXMLSchema releases the store the nodes were
        // made in as soon as the documents are built.
        node->MoveToStore(store);
        schema->AppendChild(node);
        // A named type alone would declare no element. For the type "book" this adds an element
        // "book" of type "book" right after it.
        if (namedType)
        {
            QoXMLData* element = AppendSchemaElement(schema, u"xs:element");
            element->AppendNewAttribute(u"name", typeName.c_str());
            element->AppendNewAttribute(u"type", typeName.c_str());
        }
    }
    return document;
}

bool QoXMLVal_doctypedeclImpl::GenerateDTD(QoXMLDataNodeVector& documents, QoXMLData*, uint32_t)
{
    const QoXMLVal_DTDConversionContext context;
    return GenerateDTD(documents, &context);
}

bool QoXMLVal_doctypedeclImpl::GenerateXMLSchema(QoXMLDataNodeVector& documents, QoXMLData*, QoXMLData*)
{
    QoXMLVal_DTDConversionContext context;
    context.kind = 16;
    return GenerateXMLSchema(documents, &context);
}

bool QoXMLVal_doctypedeclImpl::GenerateDTD(QoXMLDataNodeVector& documents,
                                           const QoXMLVal_DTDConversionContext* context)
{
    // The declarations must be read through this object and not from the DOCTYPE itself, as they
    // may come from a second reading. It has to stay alive until the last one is written.
    ConversionSpaces spaces(*this);
    if (!spaces.Prepare())
        return false;
    QoXMLData* document = QoXMLDataInitializer::Instance().CreateDTDDocStruct();
    // Handed over while still empty, so the caller has to delete it even when the answer is false
    // or an exception is raised.
    documents.push_back(document);
    QoXMLDataStore* store = document->GetStore();
    QoXMLData* declaration = QoXMLDataInitializer::Instance().CreateXMLDecl(store);
    declaration->AppendNewAttribute(u"version", u"1.0");
    declaration->AppendNewAttribute(u"encoding", u"UTF-8");
    document->AppendChild(declaration);

    for (QoXMLVal_GEDeclImpl* entity :
         InDeclarationOrder<QoXMLVal_GEDeclImpl>(spaces.Declarations(u"/GEDecl")))
    {
        QoXMLData* node = nullptr;
        // A predefined entity reports success without a node, so both the result and the node are
        // tested.
        if (entity->WriteDTDNode(node, store, context) && node)
            document->AppendChild(node);
    }

    // Nodes not yet in the document go when the operation ends early, by an answer or a raise.
    QoXMLDataNodeVector nodes;
    struct Pending
    {
        QoXMLDataNodeVector& nodes;
        ~Pending()
        {
            for (QoXMLData* n : nodes)
                n->DeleteSelf();
        }
    } pending{nodes};
    // The names of all declared elements, including any whose declaration could not be written, so
    // that the lists of those are not taken for undeclared ones below.
    std::set<U16> declared;
    for (QoXMLVal_elementdeclImpl* element :
         InDeclarationOrder<QoXMLVal_elementdeclImpl>(spaces.Declarations(u"/elementdecl")))
    {
        declared.insert(Text(element->GetNameSymbol()));
        if (!element->GenerateDTD(nodes, store, context))
            return false;
    }
    // Attribute lists of element types that are not declared are legal; they are kept, in the order
    // they were met.
    std::vector<std::pair<QoXMLVal_AttlistDeclImpl*, U16>> undeclared;
    for (const QoSymbol& perElement : SymbolMembers(spaces.Declarations(u"/AttlistDeclNoElement")))
    {
        QoSymbol elementName;
        perElement.GetName(elementName);
        // The attribute lists of declared elements were already written by their element
        // declarations; taking them again would write each one twice.
        if (declared.count(Text(elementName)) != 0)
            continue;
        for (QoXMLVal_AttlistDeclImpl* definition : InDeclarationOrder<QoXMLVal_AttlistDeclImpl>(perElement))
            undeclared.emplace_back(definition, Text(elementName));
    }
    // The loop above gathers the definitions element by element; sorting by sequence number mixes
    // them back. With numbers 5 and 9 for one element and 7 for another, they are written as 5, 7,
    // 9.
    std::stable_sort(undeclared.begin(), undeclared.end(),
                     [](const auto& a, const auto& b)
                     { return a.first->GetSequenceNumber() < b.first->GetSequenceNumber(); });
    for (const auto& [definition, elementName] : undeclared)
    {
        QoXMLData* attlist = NewAttlistPart(store, QoXMLDataDefAttlist::TypeDefinition);
        attlist->SetName(elementName.c_str());
        // Added to the list first, so that the cleanup above covers it if writing it fails.
        nodes.push_back(attlist);
        if (!definition->WriteDTDNode(attlist, store, context))
            return false;
    }
    for (QoXMLData* n : nodes)
        document->AppendChild(n);
    // The document owns the nodes from here on. Without this, the cleanup at the end of the
    // function would delete nodes that are part of the document.
    nodes.clear();

    for (QoXMLVal_NotationDeclImpl* notation :
         InDeclarationOrder<QoXMLVal_NotationDeclImpl>(spaces.Declarations(u"/NotationDecl")))
    {
        QoXMLData* node = nullptr;
        if (notation->WriteDTDNode(node, store, context) && node)
            document->AppendChild(node);
    }
    return true;
}

bool QoXMLVal_doctypedeclImpl::GenerateXMLSchema(QoXMLDataNodeVector& documents,
                                                 const QoXMLVal_DTDConversionContext* context)
{
    ConversionSpaces spaces(*this);
    if (!spaces.Prepare())
        return false;
    // A temporary store for the nodes until they are placed in documents. The reference taken here
    // must be released on every path from this point, which the handler below and the end of the
    // function do.
    QoXMLDataStore* store = new QoXMLDataStore();
    store->AddRef();
    QoXMLVal_SchemaGroups groups;
    std::set<U16> names;
    // Until the documents are built, nothing but the groups holds the nodes, so on an exception
    // they are deleted here, before the store that they live in is released.
    try
    {
        WriteSchemaDeclarations(spaces.Get(), spaces.Declarations(u"/elementdecl"), groups, store, context,
                                names);
        WriteSchemaDeclarations(spaces.Get(), spaces.Declarations(u"/NotationDecl"), groups, store, context,
                                names);
    }
    catch (...)
    {
        for (auto& [prefix, nodes] : groups)
            for (QoXMLData* n : nodes)
                n->DeleteSelf();
        store->ReleaseRef();
        throw;
    }
    const QoSymbol elements = spaces.Declarations(u"/elementdecl");
    // A DTD may refer to elements it never declares, but a "ref" in a schema needs a target. Each
    // such name gets a bare element declaration in the document of its prefix, which places no
    // limit on its content.
    for (const U16& referenced : names)
    {
        if (!elements.SetFindText(referenced.c_str()).IsNull())
            continue;
        const size_t colon = referenced.find(u':');
        QoXMLData* element = NewSchemaElement(store, u"xs:element");
        SetAttribute(element, u"name", colon == U16::npos ? referenced : referenced.substr(colon + 1));
        groups[colon == U16::npos ? U16() : referenced.substr(0, colon)].push_back(element);
    }
    // There is one document per prefix in use. A DTD without elements and notations gives no
    // documents, and the answer is still true.
    for (const auto& [prefix, nodes] : groups)
        documents.push_back(BuildSchemaDocument(nodes));
    // Only now, since building the documents moved the nodes out of this store.
    store->ReleaseRef();
    return true;
}

// ---- saving ----

QoString MakeGeneratedFileName(const QoString& path, size_t index)
{
    // The first document keeps the given name and later ones get their index before the extension:
    // "out.xsd", "out1.xsd", "out2.xsd". A path without an extension gets no dot.
    const QoString extension = path.GetExtension(true);
    U16 name(path.WithoutExtension().View());
    if (index > 0)
        name += Decimal(index);
    if (!extension.IsEmpty())
        name += u"." + U16(extension.View());
    return QoString(name.c_str());
}

// The DTD conversion makes a single document, so the file is written under exactly the given path.
bool SaveGeneratedDTD(const QoSymbol& doctype, const char16_t* path, const char16_t* comment,
                      const QoXMLVal_DTDConversionContext* context, std::vector<QoString>& written)
{
    return SaveGenerated(doctype, path, comment, written,
                         [context](QoXMLVal_doctypedeclImpl& d, QoXMLDataNodeVector& documents)
                         { return d.GenerateDTD(documents, context); });
}

// There can be several documents, one per prefix, so the caller has to read the file names from
// the list rather than rely on the path. The context may be null; the elements are then written
// with anonymous types.
bool SaveGeneratedXMLSchema(const QoSymbol& doctype, const char16_t* path, const char16_t* comment,
                            const QoXMLVal_DTDConversionContext* context, std::vector<QoString>& written)
{
    return SaveGenerated(doctype, path, comment, written,
                         [context](QoXMLVal_doctypedeclImpl& d, QoXMLDataNodeVector& documents)
                         { return d.GenerateXMLSchema(documents, context); });
}
