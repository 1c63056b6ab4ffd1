/*
 * Turns the content model of a DTD element declaration into one of four content kinds, checks
 * document elements against it and answers editor queries about which children fit where. Load
 * builds the content specification and then takes in the attribute definitions that were filed
 * under the element's name. ValidateElement checks the attributes first and the content second;
 * mixed and element content share one walk that also follows entity references, while element
 * content is matched by an automaton built at its first use. Violations leave as exceptions
 * through Raise; the declaration's own list and place queries catch them, hand them to the
 * validator's owner and answer 0 or -1.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/qocore/QoSymbolIterator.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"

namespace qoelementdecl_detail
{
// The source travels in each record. ContentWalk passes the mixed or the children one according to
// the content kind, so a record tells which set of rules refused the node.
constexpr const char16_t* DeclSource = u"Libs\\QoXMLValidator\\src\\xml1.0\\QoXMLVal_elementdecl";
constexpr const char16_t* EmptySource = u"Libs\\QoXMLValidator\\src\\xml1.0\\QoXMLVal_EMPTY";
constexpr const char16_t* MixedSource = u"Libs\\QoXMLValidator\\src\\xml1.0\\QoXMLVal_Mixed";
constexpr const char16_t* ChildrenSource = u"Libs\\QoXMLValidator\\src\\xml1.0\\QoXMLVal_children";

// Names and texts of nodes may be null, and a std::u16string must not be built from a null
// pointer; null becomes the empty string here, so callers can search and compare without a test of
// their own.
std::u16string Text(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// The attribute definitions filed under an element type's name: SetFindPath's answer, from the
// set the validator keeps at hand.
QoSymbol AttributeDefinitions(QoXMLVal_XMLValidator_1_0* validator, const QoSymbol& name)
{
    const char16_t* text = name.c_str();
    // A null or empty name goes through the path lookup; the kept set is asked only for a name
    // that has characters.
    if (text == nullptr || text[0] == 0)
        return validator->GetDeclarationSpaces().SetFindPath(u"/AttlistDeclNoElement", text, nullptr);
    return validator->GetAttlistNoElementSpace().SetFindText(text);
}

// Element content permits white space between the children but no other text; callers use this
// test to tell the two apart.
bool IsBlank(const std::u16string& text)
{
    return QoXMLCharsAndTokens_1_0::GetInstance()->AllWhitespace(
        text.c_str(), static_cast<long long>(text.size()), nullptr);
}

// The position names the declaration the record is about, so that its line can name it after the
// run, when the validator's declarations are gone.
[[noreturn]] void Raise(QoXMLVal_XMLValidator_1_0* validator, const char16_t* source, int32_t kind,
                        int32_t line, const char16_t* clause, const QoSymbol& value, QoXMLData* node,
                        const QoSymbol& position, const QoSymbol& second = QoSymbol())
{
    // A caller without a node gets the unknown-node marker in the record. Control never comes back
    // from here, and callers rely on that: the code after a Raise assumes that the tested
    // condition did not hold.
    RaiseValidationError(kind, source, line, clause, QoXMLValidatorExceptionValue::Make(value, QoSymbol()),
                         validator, node != nullptr ? node : GetUnknownNodeMarker(), position, second);
}

// One walk over the content of an element with mixed or element content: its children, and the
// content of the entities that its text references.
class ContentWalk
{
public:
    // Exactly one of mixed and cursor is set by the two callers. A non-null mixed selects the
    // rules for mixed content throughout the walk; otherwise the names are stepped through the
    // cursor.
    ContentWalk(QoXMLVal_XMLValidator_1_0* validator, QoXMLData* element, const QoXMLVal_Mixed* mixed,
                QoDFACursor* cursor, QoXMLData** offending, const QoSymbol& declaration)
        : validator(validator), element(element), mixed(mixed), cursor(cursor), offending(offending),
          declaration(declaration)
    {
    }

    // An element or fragment without child nodes may hold its text itself, so that text is
    // examined as if it were a text child. Once there are children, only they are looked at. Depth
    // 1 asks for a check of this level alone; the other values let the children be validated in
    // turn.
    void Node(QoXMLData* node, int32_t depth)
    {
        if (!node->HasChildren())
        {
            if (node->GetText() != nullptr && node->GetText()[0] != 0)
                TextOf(node, depth);
            return;
        }
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            Child(pos->node, depth);
    }

private:
    void Child(QoXMLData* child, int32_t depth)
    {
        // Set before the checks, since RaiseChild takes the validator's current node as the detail
        // of its record.
        validator->SetCurrentNode(child);
        switch (child->GetKind())
        {
        // These nodes only wrap content: their children count as children of the element itself,
        // at the same depth and with the same cursor, so a model runs on across the wrapper's
        // borders.
        case QoXMLDataKind::XMLDocument:
        case QoXMLDataKind::XMLEntity:
        case QoXMLDataKind::XMLFragment:
            Node(child, depth);
            return;
        case QoXMLDataKind::Element:
        {
            const std::u16string name = Text(child->GetName());
            // Mixed content asks only whether the name is listed, in any order and number. Element
            // content moves the cursor with each name, so children have to arrive in document
            // order: for a model (a,b), a child b that comes first fails its step.
            if (mixed != nullptr)
            {
                if (!mixed->Allows(name))
                    RaiseChild(MixedSource, __LINE__, u"mixed", name, child);
            }
            else if (!cursor->StepName(name, u""))
            {
                // Handed out before the raise, as nothing after RaiseChild runs. A caller that
                // does not want the node passes null.
                if (offending != nullptr)
                    *offending = child;
                RaiseChild(ChildrenSource, __LINE__, u"element", name, child);
            }
            // With element content at depth 1 the step of the name is the whole check and the
            // child's own content is left alone. Mixed content validates its child elements at any
            // depth.
            if (mixed != nullptr || depth != 1)
                validator->ValidateNode(child, 0);
            return;
        }
        // Attributes sit among the children but are no content; ValidateAttributes has dealt with
        // them before the walk starts.
        case QoXMLDataKind::Attribute:
            return;
        case QoXMLDataKind::Text:
            TextOf(child, depth);
            return;
        // A CDATA section does not count as white space between elements, even when it holds
        // nothing but blanks, so element content refuses it without looking at its text.
        case QoXMLDataKind::CData:
            if (mixed == nullptr)
                Raise(validator, ChildrenSource, k_XMLVC_ElementValid, __LINE__, u"element_cdata",
                      QoSymbol(element->GetName()), child, declaration);
            validator->ValidateNode(child, 0);
            return;
        // Nodes of other kinds, such as comments, do not move the cursor and may therefore stand
        // between any two elements of a model. They are still validated themselves, under the same
        // depth rule as elements.
        default:
            if (mixed != nullptr || depth != 1)
                validator->ValidateNode(child, 0);
            return;
        }
    }

    // A child that the content does not allow: the detail is the node being validated, the number
    // says whether the child (1) and the element (2) lie in a fragment built for validation.
    [[noreturn]] void RaiseChild(const char16_t* source, int32_t line, const char16_t* clause,
                                 const std::u16string& name, QoXMLData* child)
    {
        QoSymbol detail;
        QoXMLValidatorExceptionXMLDataSymbolImpl::Create(detail, validator->GetCurrentNode());
        // A child read from an entity's replacement text under an element of the document itself
        // gives 1 + 0 = 1; both in the document give 0, and both in fragments give 1 + 2 = 3.
        const uint64_t number = (IsOutsideFragment(child) ? 0 : 1) + (IsOutsideFragment(element) ? 0 : 2);
        RaiseValidationError(k_XMLVC_ElementValid, source, line, clause,
                             QoXMLValidatorExceptionValue::MakeWithNumber(number, QoSymbol(name), detail),
                             validator, child, declaration);
    }

    // The one exit for character data where only elements may stand. The record names the element
    // whose content is wrong and points at the node that holds the text, which may lie in an
    // entity's fragment.
    [[noreturn]] void TextError(QoXMLData* node)
    {
        Raise(validator, ChildrenSource, k_XMLVC_ElementValid, __LINE__, u"element_text",
              QoSymbol(element->GetName()), node, declaration);
    }

    // Checks a text in up to three stages: the characters of mixed content, then a quick exit when
    // there is no reference, then each piece between and within the references. Replacement text
    // that needs parsing goes back through Node, so references nested in it come here again.
    void TextOf(QoXMLData* node, int32_t depth)
    {
        const std::u16string text = Text(node->GetText());
        if (mixed != nullptr)
        {
            validator->CheckCharacters(node);
            // The sequence "]]>" may not stand literally in character data. The test reads the
            // text as written, before any reference is replaced, so "]]&gt;" passes.
            if (text.find(u"]]>") != std::u16string::npos)
                Raise(validator, MixedSource, k_XMLWFC_XMLProduction, __LINE__, u"CharData", QoSymbol(text),
                      node, declaration);
        }
        // Without an ampersand there is nothing to expand: mixed content is finished after the
        // checks above, and element content needs only the white-space test.
        if (text.find(u'&') == std::u16string::npos)
        {
            if (mixed == nullptr && !IsBlank(text))
                TextError(node);
            return;
        }
        // The text counts as written once, where it stands in the document, as the other walks
        // count theirs; what its references stand for spends the run's budget below.
        if (validator->GetExpansionDepth() == 0)
            validator->NoteWrittenUnits(text.size());
        // The pieces are handled one by one because blanks between references are allowed in
        // element content, as in "&x; &y;", where the references themselves may bring in child
        // elements.
        std::vector<std::u16string> tokens;
        QoXMLVal_EntityResolver_1_0::SplitReferences(tokens, text.c_str(),
                                                     static_cast<long long>(text.size()));
        const QoXMLCharsAndTokens* table = validator->GetCharsAndTokens();
        for (const std::u16string& token : tokens)
        {
            const auto length = static_cast<int64_t>(token.size());
            // Four characters is the shortest form a character reference can have: ampersand,
            // number sign, one digit and semicolon, as in "&#9;".
            if (token.size() >= 4 && token[0] == u'&' && token[1] == u'#')
            {
                if (mixed == nullptr)
                    TextError(node); // a character reference is never white space in element content
                std::u16string resolved;
                // Reached for mixed content only, since TextError does not return. The resolved
                // text is not read afterwards: a character it yields is data and never starts
                // markup.
                validator->GetEntityResolver()->ResolveCharRef(resolved, token, validator->GetMode(), true);
                continue;
            }
            // What is no reference is plain text. It was already checked for mixed content as part
            // of the whole text, so only element content has something left to ask.
            if (!QoXMLCharsAndTokens_IsEntityReference(table, token.c_str(), length))
            {
                if (mixed == nullptr && !IsBlank(token))
                    TextError(node);
                continue;
            }
            const QoSymbol found = validator->FindEntity(token.c_str(), node, true, true);
            if (found.IsNull())
                continue;
            // The predefined entities stand for characters such as "<" and "&", none of them white
            // space, so element content refuses them. In mixed content they are plain data and
            // need no parsing.
            if (IsPredefinedEntity(found))
            {
                if (mixed == nullptr)
                    TextError(node);
                continue;
            }
            // The kind decides where the content comes from further down: an internal entity has
            // its value parsed again, any other is walked through its entity document.
            const bool internal = IsInternalEntity(found);
            const QoSymbol value = GetEntityValue(found);
            // Every reference is read again with all it stands for: its whole expansion spends the
            // budget before anything of it is parsed, so that nested references end at the first
            // one past the limit.
            validator->NoteEntityExpansion(found, token);
            // Only a value with "<" or "&" can bring in elements or further references. Anything
            // else can be judged as plain text without the cost of a parse.
            const bool markup = value.FindChar(u'<') >= 0 || value.FindChar(u'&') >= 0;
            if (!markup)
            {
                if (mixed == nullptr && !value.IsNull() && !IsBlank(value.c_str()))
                    TextError(node);
                // A plain internal value in mixed content is still parsed when it holds ">",
                // because that character may complete a "]]>" and the parsed text then meets the
                // CharData test. A value "a b" stops here, while "a > b" goes on.
                if (!(mixed != nullptr && internal && value.FindChar(u'>') >= 0))
                    continue;
            }
            // A scoped object: it has to live until the walk below has returned, so that the level
            // covers both the parsing of the content and the references nested in it.
            QoXMLVal_XMLValidator_1_0::ExpansionLevel level(*validator, token);
            QoXMLData* content =
                internal ? validator->ReparseText(value, node, false) : GetEntityDocumentOf(found);
            // The same cursor goes on, so an entity's elements count where the reference stands:
            // with the model (a,b,c), a reference to "<b/>" between a and c completes it. The
            // depth drops by one: from 2 the entity's children are seen at 1, from 1 at 0, where
            // they are validated. A walk begun at -1 only goes lower and never meets the shallow
            // case.
            if (content != nullptr)
                Node(content, depth - 1);
        }
    }

    QoXMLVal_XMLValidator_1_0* validator;
    QoXMLData* element;
    const QoXMLVal_Mixed* mixed;
    // Belongs to the caller, which reads it after the walk to learn whether the model was
    // completed. Null for mixed content.
    QoDFACursor* cursor;
    // Where the first child that does not fit the model is stored; may be null.
    QoXMLData** offending;
    // The element declaration, carried as the position in the records of this walk.
    QoSymbol declaration;
};
} // namespace qoelementdecl_detail

namespace qved = qoelementdecl_detail;

// ---- content specifications ----

const char16_t* QoXMLVal_EMPTY::GetKindId() const
{
    // A static array, so the pointer handed out stays valid for the life of the program.
    static const char16_t id[] = u"empty";
    return id;
}

// The node is the declaration, not an element of a document. The keyword leaves no room for a
// model beneath it, so a child node here is a breach of the grammar.
bool QoXMLVal_EMPTY::Initialize(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator)
{
    if (node->HasChildren())
        qved::Raise(validator, qved::EmptySource, k_XMLWFC_XMLProduction, __LINE__, u"elementdecl",
                    QoSymbol(node->GetName()), node, declaration->GetSelf());
    return true;
}

void QoXMLVal_EMPTY::ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator, QoXMLData**,
                                     int32_t)
{
    // The element's own text matters only while it has no children; otherwise the loop decides,
    // and attributes are the only children it accepts. An element holding a single blank is not
    // empty, whereas one with two attributes and nothing else is.
    bool empty = element->GetText() == nullptr || element->GetText()[0] == 0 || element->HasChildren();
    for (QoXMLDataChildPos pos = element->BeginChildren(); empty && !element->IsEnd(pos); pos = pos->next)
        if (!pos->node->IsAttribute())
            empty = false; // comments and processing instructions count too
    if (!empty)
        qved::Raise(validator, qved::EmptySource, k_XMLVC_ElementValid, __LINE__, u"empty_content",
                    QoSymbol(element->GetName()), element, declaration->GetSelf());
}

const char16_t* QoXMLVal_ANY::GetKindId() const
{
    static const char16_t id[] = u"any";
    return id;
}

void QoXMLVal_ANY::ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator, QoXMLData**,
                                   int32_t depth)
{
    // Each name fits here, so a check of this level alone has nothing to do; all the work of this
    // kind lies in the validation of the children.
    if (depth == 1)
        return;
    // Text held by the element itself has no node of its own in the child list, so its characters
    // are checked through the element.
    if (!element->HasChildren())
    {
        if (element->GetText() != nullptr && element->GetText()[0] != 0)
            validator->ValidateCharData(element);
        return;
    }
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        if (!pos->node->IsAttribute())
            validator->ValidateNode(pos->node, 0);
}

const char16_t* QoXMLVal_Mixed::GetKindId() const
{
    static const char16_t id[] = u"mixed";
    return id;
}

// Fills two containers from the declaration: names, a set that answers membership and finds
// duplicates, and nameList, which keeps the order of the declaration for the editor's list. Both
// receive the same entries.
bool QoXMLVal_Mixed::Initialize(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        validator->SetCurrentNode(pos->node);
        // A parameter entity may stand for several names, as in "c | b".
        std::u16string text = qved::Text(pos->node->GetName());
        // The expansion has to come before the split, as the separators may themselves come from
        // the entity. A name without a percent sign is used as it is.
        if (text.find(u'%') != std::u16string::npos)
        {
            QoSymbol expanded;
            validator->GetEntityResolver()->ExpandFullyToSymbol(expanded, validator->GetMode(), text.c_str(),
                                                                -1, false);
            text = qved::Text(expanded.c_str());
        }
        // The text is cut at each "|". For "c | b", of length 5, the first bar is at 2: the part
        // "c " is taken and start becomes 3; the next search finds no bar, so end is 5, the part
        // is " b" and start becomes 6, which ends the loop.
        for (size_t start = 0; start <= text.size();)
        {
            size_t end = text.find(u'|', start);
            if (end == std::u16string::npos)
                end = text.size();
            const std::u16string part = text.substr(start, end - start);
            start = end + 1;
            // A part with nothing but white space is passed over, so an entity that expands to
            // nothing adds no empty name.
            const size_t first = part.find_first_not_of(u" \t\r\n");
            if (first == std::u16string::npos)
                continue;
            const std::u16string trimmed = part.substr(first, part.find_last_not_of(u" \t\r\n") - first + 1);
            QoSymbol resolved;
            // Resolved before the insertion, so that duplicates are found among the names in their
            // final form and not as they were spelled.
            validator->ResolveName(resolved, trimmed.c_str(), static_cast<long long>(trimmed.size()));
            const std::u16string name = qved::Text(resolved.c_str());
            // An element type may appear only once in a mixed declaration. A name is appended to
            // nameList only after the set has accepted it.
            if (!names.insert(name).second)
                qved::Raise(validator, qved::MixedSource, k_XMLVC_NoDuplicateTypes, __LINE__, nullptr,
                            QoSymbol(name), node, declaration->GetSelf());
            nameList.push_back(name);
        }
    }
    return true;
}

void QoXMLVal_Mixed::ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                                     QoXMLData** offending, int32_t depth)
{
    validator->SetCurrentNode(element);
    // Passes itself as the list of allowed names, with no cursor. Nothing remains to be asked
    // after the walk, since mixed content never requires a child.
    qved::ContentWalk(validator, element, this, nullptr, offending, declaration->GetSelf())
        .Node(element, depth);
}

const char16_t* QoXMLVal_children::GetKindId() const
{
    static const char16_t id[] = u"children";
    return id;
}

namespace qoelementdecl_detail
{
// Whether a name of the model holds a parameter-entity reference: what WriteExpandedModel answers,
// without writing the model.
bool HasParameterReference(QoXMLData* node)
{
    // The cast holds only for element-definition nodes. Both callers test the kind of the
    // outermost node before they come here; the members of a group are taken to be of the same
    // class.
    const int32_t code = static_cast<const QoXMLDataDefElement*>(node)->GetEffectiveTypeCode(true);
    if (code == QoXMLDataDefElement::TypeSequence || code == QoXMLDataDefElement::TypeChoice)
    {
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            if (HasParameterReference(pos->node))
                return true;
        return false;
    }
    // Anything but a group is a leaf, whose name is the only place a reference can stand. A leaf
    // without a name has none.
    const char16_t* name = node->GetName();
    return name != nullptr && std::u16string_view(name).find(u'%') != std::u16string_view::npos;
}

// The model as written, with the parameter-entity references among its names expanded; answers
// whether there was one.
bool WriteExpandedModel(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator, std::u16string& out)
{
    // Works down the tree and appends to out. A sequence of a and %x;, where x stands for "b,c",
    // is written as "(a,b,c)": the expansion goes in as text, without parentheses of its own, and
    // takes its structure only when the result is parsed.
    bool expanded = false;
    const auto* particle = static_cast<const QoXMLDataDefElement*>(node);
    const int32_t code = particle->GetEffectiveTypeCode(true);
    if (code == QoXMLDataDefElement::TypeSequence || code == QoXMLDataDefElement::TypeChoice)
    {
        out += u'(';
        bool first = true;
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            if (!first)
                out += code == QoXMLDataDefElement::TypeSequence ? u',' : u'|';
            first = false;
            // The call stands on the left of the "||" on purpose: with the flag first, the members
            // after the first expanded one would be skipped and be lacking in the text.
            expanded = WriteExpandedModel(pos->node, validator, out) || expanded;
        }
        out += u')';
    }
    else
    {
        const std::u16string name = Text(node->GetName());
        if (name.find(u'%') != std::u16string::npos)
        {
            QoSymbol text;
            validator->GetEntityResolver()->ExpandFullyToSymbol(text, validator->GetMode(), name.c_str(), -1,
                                                                false);
            out += Text(text.c_str());
            expanded = true;
        }
        else
            out += name;
    }
    // Indexed by the occurrence value: 0 writes nothing, 1 "?", 2 "+" and 3 "*", so a group of a
    // and b with occurrence 3 ends as "(a,b)*". A value outside that range adds nothing.
    static const char16_t* const occurrences[] = {u"", u"?", u"+", u"*"};
    const int32_t occurrence = particle->GetOccurrence();
    if (occurrence > 0 && occurrence < 4)
        out += occurrences[occurrence];
    return expanded;
}
} // namespace qoelementdecl_detail

bool QoXMLVal_children::Initialize(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator)
{
    // Keeps the node as it was passed in, before the search below may replace it by one from a
    // parsed fragment.
    modelNode = node;
    // Parameter-entity references among the names of a group are read again as the model they
    // stand for.
    std::u16string expanded;
    // The tests run from cheap to costly: the model is written out only when a reference has been
    // seen in it, which spares plain models the work.
    if (node->GetKind() == QoXMLDataKind::DefElement && qved::HasParameterReference(node) &&
        qved::WriteExpandedModel(node, validator, expanded))
    {
        // The text must be a full declaration to be parsed, so it needs some element name; "e"
        // only fills that place, as nothing but the model is used afterwards.
        const std::u16string text = u"<!ELEMENT e " + expanded + u">";
        // If the parse yields no fragment, or one without an element definition, node stays what
        // it was and the model is copied with its references unexpanded.
        if (QoXMLData* fragment = validator->ReparseText(QoSymbol(text), node, false))
            for (QoXMLDataChildPos pos = fragment->BeginChildren(); !fragment->IsEnd(pos); pos = pos->next)
                if (pos->node->GetKind() == QoXMLDataKind::DefElement)
                {
                    node = pos->node;
                    break;
                }
    }
    // The model is copied now, as the node may lie in a fragment that goes after the declaration,
    // or be edited away; the automaton, its positions and tables are made at the first use, as
    // most element types of a large DTD are never asked about in a run.
    model = QoXMLVal_childrenDFA::CopyModel(node);
    hasModel = node != nullptr;
    return true;
}

// Builds the automaton at the first request and returns the same one from then on. The callers use
// the result directly, so Initialize has to come first; without a model the answer is null.
QoXMLVal_childrenDFA* QoXMLVal_children::GetAutomaton() const
{
    // Several threads may ask at the same time: one of them builds while the others wait. This
    // matters because the method is const and yet fills members.
    std::call_once(built,
                   [this]
                   {
                       if (!hasModel)
                           return;
                       // The model is moved into the automaton and is used up by that, so no
                       // second automaton could be made from it. The table is compiled only if the
                       // build has succeeded.
                       automaton = std::make_unique<QoXMLVal_childrenDFA>(std::move(model), true);
                       if (automaton->Build() != nullptr)
                           automaton->CompileTable(true);
                   });
    return automaton.get();
}

// Taken from the automaton's unique tokens, so a name used at several places of the model is not
// repeated. The call makes the automaton if nothing has asked for it yet.
void QoXMLVal_children::GetElementNames(std::vector<std::u16string>& out) const
{
    for (const QoDFAToken& token : GetAutomaton()->GetUniqueTokens())
        out.emplace_back(token.GetLocalName());
}

void QoXMLVal_children::ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                                        QoXMLData** offending, int32_t depth)
{
    validator->SetCurrentNode(element);
    // A cursor of its own for each element, so the validation of a nested element of the same type
    // starts the model afresh and does not disturb this one.
    QoDFACursor cursor = GetAutomaton()->NewCursor();
    qved::ContentWalk(validator, element, nullptr, &cursor, offending, declaration->GetSelf())
        .Node(element, depth);
    // The steps of the walk only prove that no child was out of place. For a model (a,b) and the
    // single child a, the step succeeds but the cursor is left incomplete, and the missing b is
    // reported here. No child can be blamed for that, so the record points at the element.
    if (cursor.GetAutomata().empty() || cursor.IsIncomplete())
        qved::Raise(validator, qved::ChildrenSource, k_XMLVC_ElementValid, __LINE__, u"element_missing",
                    QoSymbol(element->GetName()), element, declaration->GetSelf());
}

// ---- editor queries ----

namespace qoelementdecl_detail
{
// Looks among all element declarations of the validator; a name that has only attribute
// definitions does not count.
bool IsDeclared(QoXMLVal_XMLValidator_1_0* validator, const char16_t* name)
{
    return !validator->GetDeclarationSpaces().SetFindPath(u"/elementdecl", name, nullptr).IsNull();
}
} // namespace qoelementdecl_detail

// The range runs from first up to but not including last, and also stops at a null entry or one
// without a node, so a null last means up to the end of the list. The other versions of this query
// read their range in the same way.
bool QoXMLVal_EMPTY::CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                                     QoXMLVal_XMLValidator_1_0*) const
{
    for (QoXMLDataChildEntry* pos = first; pos != last && pos != nullptr && pos->node != nullptr;
         pos = pos->next)
        if (!pos->node->IsAttribute())
            return false;
    return true;
}

// Milder than ValidateContent: comments and processing instructions do not spoil the answer, only
// elements, text and CDATA do. No child can match, so the count stays 0.
bool QoXMLVal_EMPTY::CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0*,
                                           int32_t& count) const
{
    count = 0;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        const int32_t kind = pos->node->GetKind();
        if (kind == QoXMLDataKind::Element || kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
            return false;
    }
    return true;
}

// Fails only on an element type without a declaration. Text and other nodes are passed over, as
// this kind of content takes them anywhere.
bool QoXMLVal_ANY::CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                                   QoXMLVal_XMLValidator_1_0* validator) const
{
    for (QoXMLDataChildEntry* pos = first; pos != last && pos != nullptr && pos->node != nullptr;
         pos = pos->next)
        if (pos->node->IsElement() && !qved::IsDeclared(validator, pos->node->GetName()))
            return false;
    return true;
}

// On false, count holds the elements before the undeclared one: for children a, b and x, with only
// x undeclared, the answer is false and the count 2.
bool QoXMLVal_ANY::CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                                         int32_t& count) const
{
    count = 0;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        if (!pos->node->IsElement())
            continue;
        if (!qved::IsDeclared(validator, pos->node->GetName()))
            return false;
        ++count;
    }
    return true;
}

// Each element is judged alone, with no state between them, so a range taken from the middle of an
// element gets the same answer as one from its start.
bool QoXMLVal_Mixed::CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                                     QoXMLVal_XMLValidator_1_0*) const
{
    for (QoXMLDataChildEntry* pos = first; pos != last && pos != nullptr && pos->node != nullptr;
         pos = pos->next)
        if (pos->node->IsElement() && !Allows(qved::Text(pos->node->GetName())))
            return false;
    return true;
}

// Stops at the first name outside the list and leaves in count the number of elements accepted up
// to there.
bool QoXMLVal_Mixed::CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0*,
                                           int32_t& count) const
{
    count = 0;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        if (!pos->node->IsElement())
            continue;
        if (!Allows(qved::Text(pos->node->GetName())))
            return false;
        ++count;
    }
    return true;
}

// Always starts at the beginning of the model, so first should be the element's first child. A
// range that merely stops early is accepted: for (a,b), a alone answers true. A text node gives
// false even if it is blank.
bool QoXMLVal_children::CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                                        QoXMLVal_XMLValidator_1_0*) const
{
    QoDFACursor cursor = GetAutomaton()->NewCursor();
    for (QoXMLDataChildEntry* pos = first; pos != last && pos != nullptr && pos->node != nullptr;
         pos = pos->next)
    {
        if (pos->node->GetKind() == QoXMLDataKind::Text)
            return false;
        if (pos->node->IsElement() && !cursor.StepName(qved::Text(pos->node->GetName()), u""))
            return false;
    }
    return true;
}

// Counts the longest run of elements from the start that the model accepts and answers true even
// when it stops early. For (a,b,c) and the children a and c, the step with c fails and the count
// is 1.
bool QoXMLVal_children::CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0*,
                                              int32_t& count) const
{
    count = 0;
    QoDFACursor cursor = GetAutomaton()->NewCursor();
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        if (!pos->node->IsElement())
            continue;
        if (!cursor.StepName(qved::Text(pos->node->GetName()), u""))
            break;
        ++count;
    }
    return true;
}

// The default for a content kind without names to offer: nothing is appended, and the answer is
// merely the size of the list as the caller passed it in.
int32_t QoXMLVal_contentspec::ListAllowedElements(QoXMLDataChildEntry*, QoXMLDataChildEntry*,
                                                  QoXMLDataChildEntry*, int32_t, std::vector<uint8_t>*,
                                                  std::vector<std::u16string>* names,
                                                  QoXMLVal_XMLValidator_1_0*) const
{
    return names ? static_cast<int32_t>(names->size()) : 0;
}

namespace qoelementdecl_detail
{
// Appends every name with an optional-flag of 0: neither ANY nor mixed content requires a child.
int32_t ListAnyOrder(const std::vector<std::u16string>& allowed, std::vector<uint8_t>* flags,
                     std::vector<std::u16string>* names)
{
    // Either output may be null and is then left out. Names the list already holds are not
    // compared, so they may appear twice.
    for (const std::u16string& name : allowed)
    {
        if (names != nullptr)
            names->push_back(name);
        if (flags != nullptr)
            flags->push_back(0);
    }
    // The size of the whole list, with what the caller had put in it: two names given and three
    // appended answer 5.
    return names ? static_cast<int32_t>(names->size()) : 0;
}
} // namespace qoelementdecl_detail

int32_t QoXMLVal_ANY::ListAllowedElements(QoXMLDataChildEntry*, QoXMLDataChildEntry*, QoXMLDataChildEntry*,
                                          int32_t, std::vector<uint8_t>* flags,
                                          std::vector<std::u16string>* names,
                                          QoXMLVal_XMLValidator_1_0* validator) const
{
    // The declarations are read anew at each call, so element types declared since the last one
    // are offered too. Entries that are not element declarations are skipped through the null from
    // GetElementDecl.
    std::vector<std::u16string> declared;
    const QoSymbol space = validator->GetDeclarationSpaces().SetFindPath(u"/elementdecl", nullptr);
    for (QoSymbol::Iterator it(space.NewIteratorImpl()); it.IsValid(); it.Next())
        if (const QoXMLVal_elementdeclImpl* declaration = GetElementDecl(it.GetCurrent()))
        {
            QoSymbol name;
            declaration->GetName(name);
            declared.emplace_back(qved::Text(name.c_str()));
        }
    return qved::ListAnyOrder(declared, flags, names);
}

int32_t QoXMLVal_Mixed::ListAllowedElements(QoXMLDataChildEntry*, QoXMLDataChildEntry*, QoXMLDataChildEntry*,
                                            int32_t, std::vector<uint8_t>* flags,
                                            std::vector<std::u16string>* names,
                                            QoXMLVal_XMLValidator_1_0*) const
{
    // Uses nameList and not the set, so the editor shows the names in the order of the
    // declaration.
    return qved::ListAnyOrder(nameList, flags, names);
}

void QoXMLVal_children::StepChildrenBefore(QoDFACursor& run, QoXMLDataChildEntry* first,
                                           QoXMLDataChildEntry* cursor, QoXMLDataChildEntry* last,
                                           int32_t mode,
                                           std::vector<std::pair<std::u16string, std::u16string>>& following) const
{
    // Brings run to the state just before the insertion point by feeding it the elements from
    // first to cursor. If these do not fit the model, no place can be computed and the method
    // raises; there is no validator at hand, so the record gets null, and the declaration's query
    // methods catch the exception.
    QoXMLDataChildEntry* pos = first;
    for (; pos != cursor && pos != last && pos != nullptr && pos->node != nullptr; pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (child->IsElement())
        {
            const std::u16string_view name(child->GetName() ? child->GetName() : u"");
            if (!run.StepName(name, u""))
                qved::Raise(nullptr, qved::ChildrenSource, k_XMLVC_ElementValid, __LINE__, u"element",
                            QoSymbol(std::u16string(name)), child, declaration->GetSelf());
        }
        // White space between elements is what an editor's indentation leaves; it fits element content.
        else if (child->GetKind() == QoXMLDataKind::Text && !qved::IsBlank(qved::Text(child->GetText())))
            qved::Raise(nullptr, qved::ChildrenSource, k_XMLVC_ElementValid, __LINE__, u"element_text",
                        QoSymbol(qved::Text(child->GetText())), child, declaration->GetSelf());
    }
    // Whatever is expected here (mode 0) does not depend on the names that follow.
    for (pos = cursor; mode != 0 && pos != last && pos != nullptr && pos->node != nullptr; pos = pos->next)
        if (pos->node->IsElement())
            following.emplace_back(qved::Text(pos->node->GetName()), std::u16string());
}

int32_t QoXMLVal_contentspec::GetAllowedPlace(QoXMLDataChildEntry*, QoXMLDataChildEntry*, QoXMLDataChildEntry*,
                                              int32_t, std::u16string& key, QoXMLVal_XMLValidator_1_0*) const
{
    // EMPTY, ANY and mixed content offer the same names at every position.
    key.clear();
    // A single letter tells the key forms apart: "E" here, "P" for a position in a model and "N"
    // for a declaration without a content specification.
    key.push_back(u'E');
    return 1;
}

// Composes the key from what ListAllowedElements depends on: the mode, the automaton, the state
// before the cursor, the counters and, where they matter, the names that follow. Places with equal
// keys can thus share one list; an input added to the listing has to be added here as well.
int32_t QoXMLVal_children::GetAllowedPlace(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                           QoXMLDataChildEntry* last, int32_t mode, std::u16string& key,
                                           QoXMLVal_XMLValidator_1_0*) const
{
    QoDFACursor run = GetAutomaton()->NewCursor();
    std::vector<std::pair<std::u16string, std::u16string>> following;
    StepChildrenBefore(run, first, cursor, last, mode, following);
    key.clear();
    // Writes a number as four 16-bit units, the lowest first, so each takes the same width and
    // neighbouring numbers cannot run together. The value 1 becomes 1, 0, 0, 0.
    const auto put = [&](uint64_t v)
    {
        for (int i = 0; i < 4; ++i, v >>= 16)
            key.push_back(static_cast<char16_t>(v & 0xFFFFu));
    };
    key.push_back(u'P');
    // The cast to 32 bits first keeps a negative mode from filling the upper two units with its
    // sign.
    put(static_cast<uint32_t>(mode));
    // The address identifies the model, and does so only while the automaton exists; keys must not
    // be compared beyond the life of the declaration.
    put(reinterpret_cast<uintptr_t>(GetAutomaton()));
    put(static_cast<uint32_t>(run.GetState()));
    put(static_cast<uint32_t>(run.GetFailedState()));
    if (const std::vector<QoDFACounter>* counters = GetAutomaton()->GetCounters())
        for (const QoDFACounter& c : *counters)
            put(c.count);
    // Mode 0 offers what the place expects whatever follows.
    if (mode != 0)
        for (const auto& name : following)
        {
            // The closing null keeps the borders between names: without it "ab", "c" and "a", "bc"
            // would give the same key.
            key += name.first;
            key.push_back(u'\0');
        }
    return 1;
}

int32_t QoXMLVal_children::ListAllowedElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                               QoXMLDataChildEntry* last, int32_t mode,
                                               std::vector<uint8_t>* flags,
                                               std::vector<std::u16string>* names,
                                               QoXMLVal_XMLValidator_1_0*) const
{
    // Without a list there is nothing to report to, so neither the flags nor the automaton are
    // touched.
    if (names == nullptr)
        return 0;
    // The same preparation as in GetAllowedPlace. The two must stay in step, or equal keys would
    // no longer mean equal lists.
    QoDFACursor run = GetAutomaton()->NewCursor();
    std::vector<std::pair<std::u16string, std::u16string>> following;
    StepChildrenBefore(run, first, cursor, last, mode, following);
    std::vector<QoDFAToken> tokens;
    run.GetInsertableTokens(following, mode, tokens);
    const std::vector<QoDFACounter>* counters = GetAutomaton()->GetCounters();
    // The names listed, as views of the tokens' own names (a list given with names in it is searched).
    const bool searchList = !names->empty();
    // The views point into tokens, so that vector must neither change nor go out of scope while
    // the set is in use.
    std::unordered_set<std::u16string_view> listed;
    for (const QoDFAToken& token : tokens)
    {
        const std::u16string_view name = token.GetLocalName();
        // A model can offer one name through several tokens, as a in ((a,b)|(a,c)); only the first
        // of them is listed. Skipped names get no flag either, so the flags appended here run
        // parallel to the names appended here.
        if (name.empty() ||
            (searchList && std::find(names->begin(), names->end(), name) != names->end()) ||
            !listed.insert(name).second)
            continue;
        names->emplace_back(name);
        if (flags == nullptr)
            continue;
        // Required unless the innermost occurrence around the name lets it be left out.
        const QoDFACounterList* entered = token.GetEnteredCounters();
        // A name that enters no counter is required. Otherwise the first entered counter decides:
        // a minimum of 0 gives the flag 0, a minimum of 1 or more gives 1. The index is checked
        // against the table before it is used.
        uint8_t required = 1;
        if (entered != nullptr && !entered->empty() && counters != nullptr &&
            static_cast<size_t>(entered->front()) < counters->size())
            required = (*counters)[static_cast<size_t>(entered->front())].minimum != 0 ? 1 : 0;
        flags->push_back(required);
    }
    return static_cast<int32_t>(names->size());
}

// ---- the declaration ----

QoXMLVal_elementdeclImpl::~QoXMLVal_elementdeclImpl() = default;

// A static record, made at the first call, so there is one identity for the class; GetElementDecl
// compares handles with it before it casts them.
const QoSymbolImplClass* QoXMLVal_elementdeclImpl::GetElementDeclClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_elementdeclImpl, QoXMLVal_XMLValidationComponentImpl> record(
        GetXMLValidationComponentClass(), u"elementdecl");
    return &record;
}

// Wraps this object in a handle so that records can carry the declaration. The const_cast is
// needed because a handle holds a non-const pointer, while the callers include const methods.
QoSymbol QoXMLVal_elementdeclImpl::GetSelf() const
{
    QoSymbol self;
    self = static_cast<QoSymbolImpl*>(const_cast<QoXMLVal_elementdeclImpl*>(this));
    return self;
}

void QoXMLVal_elementdeclImpl::Raise(QoXMLVal_XMLValidator_1_0* validator, int32_t kind, int32_t line,
                                     const char16_t* clause, const QoSymbol& value, QoXMLData* at,
                                     const QoSymbol& position) const
{
    // A record about one of the element's attribute definitions carries the element's declaration
    // second.
    if (position.IsNull())
        qved::Raise(validator, qved::DeclSource, kind, line, clause, value, at, GetSelf());
    // Reached only with a position given, since the call above does not return.
    qved::Raise(validator, qved::DeclSource, kind, line, clause, value, at, position, GetSelf());
}

// Chooses the content kind from the type code of the definition and lets it read the model. If no
// kind can be determined, contentSpec stays as it was, which Load reports to its caller.
void QoXMLVal_elementdeclImpl::BuildContentSpec(QoXMLData* declaration)
{
    QoXMLVal_XMLValidator_1_0* validator = GetDTDValidator();
    if (declaration->GetKind() != QoXMLDataKind::DefElement)
        return;
    int32_t code = static_cast<QoXMLDataDefElement*>(declaration)->GetEffectiveTypeCode(true);
    // The content was kept as text, for instance as a parameter-entity reference. It is expanded,
    // trimmed and compared: " EMPTY " becomes "EMPTY" and is recognised, while a text other than
    // the two keywords gives -1 and ends in the default branch.
    if (code == QoXMLDataDefElement::TypeText)
    {
        // Keeps the state bits as they were before the two flags are added for the expansion; its
        // scope is this block, so the later steps run without the change.
        QoXMLVal_XMLValidator_1_0::StateSaver saver(*validator);
        validator->SetStateBits(static_cast<uint8_t>(validator->GetStateBits() |
                                                     QoXMLVal_XMLValidator_1_0::StateLoadingDeclaration |
                                                     QoXMLVal_XMLValidator_1_0::StateGroupNesting));
        QoSymbol expanded;
        validator->GetEntityResolver()->ExpandFullyToSymbol(expanded, validator->GetMode(),
                                                            declaration->GetText(), -1, false);
        std::u16string text = qved::Text(expanded.c_str());
        const size_t first = text.find_first_not_of(u" \t\r\n");
        const size_t last = text.find_last_not_of(u" \t\r\n");
        text = first == std::u16string::npos ? std::u16string() : text.substr(first, last - first + 1);
        code = text == u"ANY"     ? QoXMLDataDefElement::TypeAny
               : text == u"EMPTY" ? QoXMLDataDefElement::TypeEmpty
                                  : -1;
    }
    switch (code)
    {
    case QoXMLDataDefElement::TypeEmpty:
        contentSpec = std::make_unique<QoXMLVal_EMPTY>(this);
        break;
    case QoXMLDataDefElement::TypeAny:
        contentSpec = std::make_unique<QoXMLVal_ANY>(this);
        break;
    // Text alone is mixed content with no element names, so one class serves both forms.
    case QoXMLDataDefElement::TypePCData:
    case QoXMLDataDefElement::TypeMixed:
        contentSpec = std::make_unique<QoXMLVal_Mixed>(this);
        break;
    case QoXMLDataDefElement::TypeSequence:
    case QoXMLDataDefElement::TypeChoice:
    {
        // A group whose parameter entities bring in "#PCDATA" is mixed content: read it again
        // as the model they stand for.
        std::u16string model;
        // The model is written only if it holds a reference. Otherwise it stays empty, the keyword
        // is not found and the group becomes ordinary element content.
        const bool expanded =
            qved::HasParameterReference(declaration) && qved::WriteExpandedModel(declaration, validator, model);
        const size_t keyword = model.find(u"#PCDATA");
        // The keyword must be the first thing after opening parentheses and white space. In
        // "(#PCDATA|a)*" both searches answer 1, so it is mixed; in "(a|#PCDATA)" they answer 3
        // and 1, and the group is left to the children kind.
        if (expanded && keyword != std::u16string::npos && keyword == model.find_first_not_of(u"( \t\r\n"))
        {
            const std::u16string text = u"<!ELEMENT e " + model + u">";
            if (QoXMLData* fragment = validator->ReparseText(QoSymbol(text), declaration, false))
                for (QoXMLDataChildPos pos = fragment->BeginChildren(); !fragment->IsEnd(pos);
                     pos = pos->next)
                    if (pos->node->GetKind() == QoXMLDataKind::DefElement)
                    {
                        // From here on the fragment's definition stands in for the original, so
                        // that Initialize reads the names from the expanded model.
                        declaration = pos->node;
                        break;
                    }
            contentSpec = std::make_unique<QoXMLVal_Mixed>(this);
        }
        else
            contentSpec = std::make_unique<QoXMLVal_children>(this);
        break;
    }
    default:
        return;
    }
    // contentSpec is already set when this runs. A kind may raise here over its model, and needs
    // GetSelf of this declaration for the record.
    contentSpec->Initialize(declaration, validator);
}

bool QoXMLVal_elementdeclImpl::Load(QoXMLData* declaration)
{
    // A null declaration means the node the object was created with. The content specification has
    // to come before the attributes, as AddAttributeDecl asks for the content type to judge a
    // notation attribute.
    BuildContentSpec(declaration != nullptr ? declaration : node);
    // Attribute definitions filed before the element was declared.
    QoXMLVal_XMLValidator_1_0* validator = GetDTDValidator();
    const QoSymbol waiting = qved::AttributeDefinitions(validator, name);
    if (!waiting.IsNull())
        for (QoSymbol::Iterator it(waiting.NewIteratorImpl()); it.IsValid(); it.Next())
            AddAttributeDecl(it.GetCurrent());
    // False when no content kind could be built; the waiting attribute definitions have been added
    // all the same.
    return contentSpec != nullptr;
}

// Adds one definition, the first for its name being the binding one. A handle that is no attribute
// definition is ignored.
void QoXMLVal_elementdeclImpl::AddAttributeDecl(const QoSymbol& definition)
{
    QoXMLVal_AttlistDeclImpl* attribute = GetAttlistDecl(definition);
    if (attribute == nullptr)
        return;
    QoSymbol attributeName;
    attribute->GetName(attributeName);
    const std::u16string key = qved::Text(attributeName.c_str());
    // A repeated name skips the checks for ID and notation as well: declaring the same ID
    // attribute twice is no error, while a second ID attribute under another name is.
    const bool known = attributeNames.count(key) != 0;
    QoXMLVal_XMLValidator_1_0* validator = GetDTDValidator();
    if (attribute->GetType() == QoXMLVal_XMLValidator_1_0::TypeID && !known)
    {
        if ((declFlags & HasIDAttribute) != 0)
            Raise(validator, k_XMLVC_OneIDperElementType, __LINE__, nullptr, attributeName,
                  attribute->GetXMLData(), definition);
        declFlags |= HasIDAttribute;
    }
    if (attribute->GetType() == QoXMLVal_XMLValidator_1_0::TypeNOTATION && !known)
    {
        if ((declFlags & HasNotationAttribute) != 0)
            Raise(validator, k_XMLVC_OneNotationPerElementType, __LINE__, nullptr, attributeName,
                  attribute->GetXMLData(), definition);
        declFlags |= HasNotationAttribute;
        // Works only once the content kind is known, which Load ensures by building it first.
        if (GetContentType() == QoXMLVal_contentspec::ContentEMPTY)
            Raise(validator, k_XMLVC_NoNotationOnEmptyElement, __LINE__, nullptr, attributeName,
                  attribute->GetXMLData(), definition);
    }
    // The set decides and the list keeps the order, so a later definition of a known name leaves
    // both unchanged.
    if (attributeNames.insert(key).second)
        attributeList.push_back(definition);
}

QoXMLData* QoXMLVal_elementdeclImpl::Validate(QoXMLData* element)
{
    // The depth -1 stands for a full validation downwards, and no caller wants the offending
    // child.
    ValidateElement(element, GetDTDValidator(), nullptr, -1);
    return element;
}

void QoXMLVal_elementdeclImpl::ValidateElement(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                                               QoXMLData** offending, int32_t depth)
{
    // Attributes come first, so their violations are raised before any of the content. Without a
    // content specification the attributes are still checked and the content is not.
    ValidateAttributes(element, validator);
    if (contentSpec)
        contentSpec->ValidateContent(element, validator, offending, depth);
}

// Works in two passes: the first checks the attributes that are present and notes their names, the
// second goes through the definitions to find those that are absent.
void QoXMLVal_elementdeclImpl::ValidateAttributes(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator)
{
    const QoSymbol definitions = qved::AttributeDefinitions(validator, name);
    // One symbol for all the attributes of the element, so it must be declared outside the loop
    // that passes it on.
    QoSymbol seen;
    std::set<std::u16string> present;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        if (!pos->node->IsAttribute())
            continue;
        auto* attribute = static_cast<QoXMLDataAttr*>(pos->node);
        validator->SetCurrentNode(attribute);
        const std::u16string attributeName = qved::Text(attribute->GetName());
        const QoSymbol definition =
            definitions.IsNull() ? QoSymbol() : definitions.SetFindText(attributeName.c_str());
        // An attribute must be declared to be valid, so one without a definition is an error, as
        // is any attribute at all if the element type has no definitions.
        if (definition.IsNull())
            Raise(validator, k_XMLVC_AttributeValueType, __LINE__, nullptr, QoSymbol(attributeName),
                  attribute);
        validator->Validate_attribute(attribute, seen);
        if (QoXMLVal_AttlistDeclImpl* impl = GetAttlistDecl(definition))
            impl->ValidateWith(attribute, validator);
        present.insert(attributeName);
    }
    if (definitions.IsNull())
        return;
    // The flag governs only the defaults below; a missing required attribute is raised whether it
    // is set or not.
    const bool validity = (validator->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagValidity) != 0;
    for (QoSymbol::Iterator it(definitions.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        const QoSymbol definition = it.GetCurrent();
        QoSymbol attributeName;
        definition.GetName(attributeName);
        if (present.count(qved::Text(attributeName.c_str())) != 0)
            continue;
        const int32_t kind = GetAttlistDeclDefaultKind(definition);
        // The absent attribute has no node to point at, so the record takes the element as its
        // node and the definition as its position.
        if (kind == QoXMLVal_AttlistDeclImpl::DefaultRequired)
            Raise(validator, k_XMLVC_RequiredAttribute, __LINE__, nullptr, QoSymbol(), element, definition);
        // An implied attribute may be absent and has no default value to check.
        if (!validity || kind == QoXMLVal_AttlistDeclImpl::DefaultImplied)
            continue;
        // A defaulted attribute: it must not come from external markup in a standalone document, and
        // its default takes part as if written (IDs and IDREFs included).
        if (validator->IsStandaloneDocument() && IsAttlistDeclExternal(definition))
            Raise(validator, k_XMLVC_StandaloneDocumentDeclaration, __LINE__, u"missing_default_attribute",
                  attributeName, element, definition);
        ValidateAttlistDefault(definition, validator, element);
    }
}

void QoXMLVal_elementdeclImpl::GetElementNames(std::vector<std::u16string>& out) const
{
    if (contentSpec)
        contentSpec->GetElementNames(out);
}

int32_t QoXMLVal_elementdeclImpl::ListAllowedElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                                      QoXMLDataChildEntry* last, int32_t mode,
                                                      std::vector<uint8_t>* flags,
                                                      std::vector<std::u16string>* names,
                                                      QoXMLVal_XMLValidator_1_0* validator) const
{
    if (!contentSpec)
        return 0;
    // Children before the cursor that do not fit the model raise an exception. An editor asks
    // while a document is half finished, so this is recorded with the owner, if there is one, and
    // the answer is 0.
    try
    {
        return contentSpec->ListAllowedElements(first, cursor, last, mode, flags, names, validator);
    }
    catch (const QoXMLValidatorException& record)
    {
        if (validator != nullptr && validator->GetOwner() != nullptr)
            validator->GetOwner()->RecordException(record, false);
        return 0;
    }
}

int32_t QoXMLVal_elementdeclImpl::GetAllowedPlace(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                                  QoXMLDataChildEntry* last, int32_t mode, std::u16string& key,
                                                  QoXMLVal_XMLValidator_1_0* validator) const
{
    if (!contentSpec)
    {
        // Without a content specification no place differs from another, so the bare letter is a
        // complete key.
        key.clear();
        key.push_back(u'N');
        return 1;
    }
    try
    {
        return contentSpec->GetAllowedPlace(first, cursor, last, mode, key, validator);
    }
    catch (const QoXMLValidatorException& record)
    {
        if (validator != nullptr && validator->GetOwner() != nullptr)
            validator->GetOwner()->RecordException(record, false);
        // Tells a failed query apart from the 1 that comes with a usable key. An exception from
        // the steps before the cursor leaves key as the caller passed it, since it is cleared only
        // after them.
        return -1;
    }
}

QoXMLVal_contentparticle QoXMLVal_elementdeclImpl::GetParticle() const
{
    QoXMLVal_XMLValidator_1_0* validator = GetDTDValidator();
    if (!contentSpec || validator == nullptr)
        return QoXMLVal_contentparticle::GetNull();
    // The particle receives a plain pointer, and contentSpec stays owned by this declaration.
    return QoXMLVal_contentparticle::Make(contentSpec.get(), validator->GetDeclarationSpaces(), validator);
}

void CreateElementDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node,
                       QoXMLVal_XMLValidator_1_0* validator)
{
    // The new object has no content specification yet. Load has to be called on it before content
    // can be checked or listed.
    out._SetImpl(new QoXMLVal_elementdeclImpl(name, node, validator));
}

QoXMLVal_elementdeclImpl* GetElementDecl(const QoSymbol& handle)
{
    // The class test makes the cast below valid. Callers that go through a mixed set of handles
    // use the null to skip what is no element declaration.
    if (handle.IsNull() || !handle.IsClass(QoXMLVal_elementdeclImpl::GetElementDeclClass()))
        return nullptr;
    return static_cast<QoXMLVal_elementdeclImpl*>(handle.GetPointer());
}
