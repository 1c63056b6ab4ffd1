/*
 * Turns the symbols of a problem entry into message parts, into display text and into places in
 * the source. A loader stores its place in a symbol of its own, while statements, resources and
 * literals are traced back through the source information of the model. For a resource or literal
 * that means searching the repository's statements, either by a direct walk or through an index
 * that is filled on its first look-up. The walk and the index apply the same precedence, so they
 * must be changed together.
 */
#include "rdf/model/QoRDFProblem.h"

#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFRepository.h"
#include "resources/resource.h"

const QoSymbolImplClass* QoRDFMessageLoaderProblemImpl::GetClassRecord()
{
    // The record's address is the identity that IsClass tests, so there is one static record, made
    // on the first call.
    static const QoSymbolImplClass_T<QoRDFMessageLoaderProblemImpl, QoSymbolImpl> record(
        QoSymbol::GetNullClass(), u"RDF loader problem position");
    return &record;
}

QoSymbol MakeLoaderProblemPosition(QoXMLData* node)
{
    auto* impl = new QoRDFMessageLoaderProblemImpl;
    impl->node = QoRDFSourceNode(node);
    QoSymbol position;
    position._SetImpl(impl);
    return position;
}

QoSymbol MakeLoaderProblemPosition(uint32_t line)
{
    auto* impl = new QoRDFMessageLoaderProblemImpl;
    impl->line = line;
    QoSymbol position;
    position._SetImpl(impl);
    return position;
}

void FillMessageTemplate(QoRDFProblemEntry& entry, const char16_t* text, std::span<const QoSymbol> arguments)
{
    // A null template is treated as an empty one: no part is added, not even the separating blank.
    const std::u16string_view rest = text ? std::u16string_view(text) : std::u16string_view();
    if (!entry.parts.empty() && !rest.empty())
        entry.parts.emplace_back(u" ");
    auto argument = arguments.begin();
    size_t at = 0;
    // Each turn adds the text before a marker and then one argument, and moves past the three
    // characters of the marker. For "A $@$ B" with one argument x the parts are "A ", x and " B".
    // Arguments beyond the last marker are ignored.
    for (size_t marker = rest.find(u"$@$"); marker != std::u16string_view::npos;
         marker = rest.find(u"$@$", at))
    {
        // An empty piece stays a part of its own (the empty symbol, which shows as nothing).
        entry.parts.emplace_back(rest.data() + at, marker - at);
        entry.parts.push_back(argument != arguments.end() ? *argument++ : QoSymbol());
        at = marker + 3;
    }
    if (at < rest.size())
        entry.parts.emplace_back(rest.data() + at, rest.size() - at);
}

namespace
{

const QoRDFMessageLoaderProblemImpl* ProblemPositionOf(const QoSymbol& symbol)
{
    return symbol.IsClass(QoRDFMessageLoaderProblemImpl::GetClassRecord())
               ? static_cast<const QoRDFMessageLoaderProblemImpl*>(symbol.GetPointer())
               : nullptr;
}

void ProblemAppendQuoted(QoString& out, const QoSymbol& text)
{
    out.AppendChar(u'"');
    // A symbol without characters still gets both quotes, so an empty text shows as "".
    if (const char16_t* chars = text.c_str())
        out.Append(chars);
    out.AppendChar(u'"');
}

} // namespace

void FormatProblemSymbol(QoString& out, const QoSymbol& symbol)
{
    if (const QoRDFMessageLoaderProblemImpl* position = ProblemPositionOf(symbol))
    {
        QoString text;
        if (position->line == 0)
            text.LoadString(IDS_RDF_PROBLEM_POSITION_RDFXML);
        else
            text.FormatResource(IDS_RDF_PROBLEM_POSITION_LINE, static_cast<unsigned>(position->line));
        out.Append(text);
        return;
    }
    if (const QoRDFResource resource = QoRDFResource::Of(symbol); !resource.IsNull())
    {
        QoString text;
        switch (resource.GetKind())
        {
        case QoRDFResource::KIND_ANONYMOUS:
            // Blank node numbers are shown from one: number 0 is printed as 1.
            text.FormatResource(IDS_RDF_BLANK_NODE_NUMBER,
                                static_cast<size_t>(resource.GetBlankNodeNumber() + 1));
            break;
        case QoRDFResource::KIND_NODE_ID:
            text.Format(u"_:%s", resource.GetNodeID().c_str());
            break;
        default:
        {
            const QoSymbol& uri = resource.GetURI();
            QoRDFRepository* repository = resource.GetRepository();
            const QoSymbol abbreviated = repository ? repository->Abbreviate(uri, false) : QoSymbol();
            // The short form is used only when the repository really shortened the URI. A null
            // result, an unchanged URI or a resource without a repository gives the full URI in
            // angle brackets.
            if (!abbreviated.IsNull() && !(abbreviated == uri))
                text.Append(abbreviated.c_str());
            else
                text.Format(u"<%s>", uri.c_str() ? uri.c_str() : u"");
            break;
        }
        }
        out.Append(text);
        return;
    }
    if (const QoRDFLiteral literal = QoRDFLiteral::Of(symbol); !literal.IsNull())
    {
        ProblemAppendQuoted(out, literal.GetText());
        return;
    }
    if (symbol.IsKindOf(QoSymbolStringImpl::GetStringClass()))
    {
        ProblemAppendQuoted(out, symbol);
        return;
    }
    if (symbol.IsClass(QoRDFStatement::GetClassRecord()))
    {
        QoString predicate;
        // A statement is named by its predicate alone, which is formatted by the same rules
        // through a recursive call.
        FormatProblemSymbol(predicate, QoRDFStatement(symbol).GetPredicate());
        QoString text;
        text.FormatResource(IDS_RDF_PROBLEM_STATEMENT, predicate.c_str());
        out.Append(text);
        return;
    }
    // A part shows as the value on its side of the statement. A symbol that fits none of the cases
    // adds nothing to the output.
    if (symbol.IsClass(QoRDFStatementPart::GetClassRecord()))
        FormatProblemSymbol(out, QoRDFStatementPart::GetSideValue(symbol));
}

namespace
{

using ProblemPosition = std::pair<QoXMLData*, uint32_t>;

// The position that a statement's information gives for one side (0 subject, 1 predicate, 2 object)
// or, with side -1, for the statement as a whole.
ProblemPosition StatementSidePosition(const QoRDFStatement& statement, int side)
{
    const QoSymbol& info = statement.GetSourceInfo();
    // Information of this class knows one line for the whole statement, so the side makes no
    // difference here.
    if (info.IsClass(QoRDFNTStatementInfoImpl::GetClassRecord()))
        return {nullptr, GetNTStatementLine(info)};
    switch (side)
    {
    case 0:
        return {GetStatementSubjectNode(info), 0};
    case 1:
        return {GetStatementPredicateNode(info), 0};
    case 2:
        return {GetStatementObjectNode(info), 0};
    default:
        break;
    }
    // For the statement as a whole the predicate's node is preferred, then the object's, and the
    // subject's is the last resort. The result may still be (null, 0).
    if (QoXMLData* node = GetStatementPredicateNode(info))
        return {node, 0};
    if (QoXMLData* node = GetStatementObjectNode(info))
        return {node, 0};
    return {GetStatementSubjectNode(info), 0};
}

bool ProblemSameValue(const QoSymbol& a, const QoSymbol& b)
{
    // A null `a` matches nothing, not even another null. Identity is tried before the comparison
    // by value.
    return !a.IsNull() && (a.IsSame(b) || a == b);
}

} // namespace

void QoRDFProblemPositionIndex::Build() const
{
    // Set before the repository is tested, so that an index without a repository stays empty and
    // is not built again at each look-up.
    built = true;
    if (!repository)
        return;
    const QoRDFStatementSet& statements = repository->GetPredicateIndex();
    firstByHash.reserve(statements.size());
    for (const QoRDFStatement& statement : statements)
    {
        // A statement whose subject is the value answers with the subject's side, even without a
        // position; its object counts only where it is not the subject's value.
        const QoRDFResource subject = statement.GetSubject();
        const ProblemPosition subjectPosition = StatementSidePosition(statement, 0);
        if (subjectPosition.first || subjectPosition.second)
            Add(subject, subjectPosition);
        const QoSymbol& object = statement.GetObject();
        // Without this test a statement about itself, whose subject has no position, would answer
        // with its object's side. The direct walk in GetProblemSourcePosition never does that.
        if (ProblemSameValue(object, subject))
            continue;
        const ProblemPosition objectPosition = StatementSidePosition(statement, 2);
        if (objectPosition.first || objectPosition.second)
            Add(object, objectPosition);
    }
}

void QoRDFProblemPositionIndex::Add(const QoSymbol& value, std::pair<QoXMLData*, uint32_t> position) const
{
    if (value.IsNull())
        return;
    // The map gets the index that the new candidate will have once it is pushed below. If the hash
    // is already known, try_emplace leaves the old index in place as the head of the chain.
    const auto [first, inserted] =
        firstByHash.try_emplace(value.GetHash(), static_cast<uint32_t>(candidates.size()));
    if (!inserted)
    {
        uint32_t at = first->second;
        for (;;)
        {
            Candidate& candidate = candidates[at];
            if (ProblemSameValue(value, candidate.value))
                return;
            // The loop ends on the last candidate of the chain, and the new one is linked behind
            // it. With five candidates stored and a chain ending at index 2, candidate 2 gets next
            // = 5 and the push fills index 5. Appending at the end keeps the order of the
            // statements.
            if (candidate.next == None)
                break;
            at = candidate.next;
        }
        candidates[at].next = static_cast<uint32_t>(candidates.size());
    }
    candidates.push_back({value, position, None});
}

std::pair<QoXMLData*, uint32_t> QoRDFProblemPositionIndex::Find(const QoSymbol& value) const
{
    if (value.IsNull())
        return {nullptr, 0};
    if (!built)
        Build();
    const auto found = firstByHash.find(value.GetHash());
    if (found == firstByHash.end())
        return {nullptr, 0};
    // Different values can share a hash, so each candidate of the chain is compared by value
    // before its position is returned.
    for (uint32_t at = found->second; at != None; at = candidates[at].next)
    {
        if (ProblemSameValue(value, candidates[at].value))
            return candidates[at].position;
    }
    return {nullptr, 0};
}

std::pair<QoXMLData*, uint32_t> GetProblemSourcePosition(const QoSymbol& symbol,
                                                         const QoRDFProblemPositionIndex* index)
{
    // A loader position answers for itself, with either a node or a line. The node may be null if
    // its tree is gone.
    if (const QoRDFMessageLoaderProblemImpl* position = ProblemPositionOf(symbol))
        return {position->node.Get(), position->line};
    if (symbol.IsClass(QoRDFStatementPart::GetClassRecord()))
        return StatementSidePosition(QoRDFStatementPart::GetStatement(symbol),
                                     QoRDFStatementPart::GetSide(symbol));
    if (symbol.IsClass(QoRDFStatement::GetClassRecord()))
        return StatementSidePosition(QoRDFStatement(symbol), -1);
    QoRDFRepository* repository = nullptr;
    if (const QoRDFResource resource = QoRDFResource::Of(symbol); !resource.IsNull())
    {
        // The element of the resource itself wins over any statement that mentions it.
        if (QoXMLData* element = GetResourceElement(resource.GetSourceInfo()))
            return {element, 0};
        repository = resource.GetRepository();
    }
    else if (const QoRDFLiteral literal = QoRDFLiteral::Of(symbol); !literal.IsNull())
        repository = literal.GetRepository();
    if (!repository)
        return {nullptr, 0};
    // An index of another repository knows nothing of this symbol's statements, so the walk below
    // is used instead.
    if (index && index->GetRepository() == repository)
        return index->Find(symbol);
    for (const QoRDFStatement& statement : repository->GetPredicateIndex())
    {
        ProblemPosition found{nullptr, 0};
        // If the symbol is the subject, the object side is not tried, even when the subject side
        // has no position. The walk then goes on to the next statement.
        if (ProblemSameValue(symbol, statement.GetSubject()))
            found = StatementSidePosition(statement, 0);
        else if (ProblemSameValue(symbol, statement.GetObject()))
            found = StatementSidePosition(statement, 2);
        if (found.first || found.second)
            return found;
    }
    return {nullptr, 0};
}

std::vector<std::pair<QoXMLData*, uint32_t>> GetProblemSourcePositions(const QoRDFProblemList& problems,
                                                                       QoRDFRepository* repository)
{
    // The index costs nothing until an entry needs it: the statements are walked once, at the
    // first subject that has no position of its own.
    const QoRDFProblemPositionIndex index(repository);
    std::vector<std::pair<QoXMLData*, uint32_t>> positions;
    positions.reserve(problems.size());
    // One position is added per entry, (null, 0) included, so positions[i] belongs to problems[i].
    for (const QoRDFProblemEntry& entry : problems)
        positions.push_back(GetProblemSourcePosition(entry.subject, &index));
    return positions;
}
