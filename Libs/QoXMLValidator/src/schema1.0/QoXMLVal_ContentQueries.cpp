/*
 * Answers questions about the content of a complex type: which elements may stand at a place among
 * the children, whether given children and attributes fit, and which declaration or wildcard a
 * child matched. Most queries complete the type, build a chain of content automata from the most
 * distant base down to the type, and step the children's names through one cursor. The counts live
 * in the automata and are shared with validation, so the chain saves them first and puts them back
 * when it goes. An all group without an automaton is answered by noting which of its particles are
 * already matched. Children that do not fit raise a validation error, which the outer queries turn
 * into false, an empty result or -1.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFA.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoPointerSet.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"

namespace
{
// A null symbol or null text becomes an empty string, so an absent namespace and an empty one
// compare equal wherever names are matched through this.
std::u16string Text(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? std::u16string(s.c_str()) : std::u16string();
}

// Flattens a particle tree into a list with one particle for each element declaration found. The
// set of taken declarations lasts for the whole walk, so a declaration met again keeps the place
// and bounds of its first meeting.
class ParticleCollector
{
public:
    ParticleCollector(const QoXMLVal_ComplexTypeDefinitionImpl& type, bool includeWildcards, bool sorted)
        : type(type), includeWildcards(includeWildcards), sorted(sorted)
    {
    }

    // Recurses through nested groups in model order. The depth limit ends the walk on a group that
    // holds itself, which would otherwise recurse until the stack ran out. What lies deeper is
    // left out without an error.
    void Walk(const QoSymbol& particle, uint32_t depth)
    {
        QoXMLVal_ParticleImpl* p = AsParticle(particle);
        if (!p || depth > 1024)
            return;
        if (QoXMLVal_ModelGroupImpl* group = AsModelGroup(p->term))
        {
            for (const QoSymbol& member : group->GetParticles())
                Walk(member, depth + 1);
        }
        else if (QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term))
        {
            // The particle itself goes out here, with its own bounds. An abstract head cannot
            // stand in an instance, so it is passed over, but its substitution members below are
            // still gathered.
            if (!d->IsAbstract() && taken.insert(d).second)
                out.push_back(particle);
            std::vector<QoXMLVal_ElementDeclarationImpl*> members;
            for (const QoSymbol& m : SymbolMembers(d->GetSubstitutionGroup(true)))
                if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(m))
                    members.push_back(e);
            // Each member gets a new particle with the head's bounds: for a head with minOccurs 0
            // and maxOccurs 3, a member comes out as 0 to 3 as well.
            AppendNew(members, *p);
        }
        else if (QoXMLVal_WildcardImpl* w = AsWildcard(p->term); w && includeWildcards)
        {
            std::vector<QoXMLVal_ElementDeclarationImpl*> globals;
            QoXMLVal_SchemaComponentImpl* owner = type.GetSchema();
            // The class is compared first because the static_cast below does no check of its own.
            // A type whose owner is no schema yields no globals.
            if (owner && owner->GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
                for (QoXMLVal_SchemaImpl* document :
                     static_cast<QoXMLVal_SchemaImpl*>(owner)->GetComposedDocuments())
                {
                    // Declarations of the XML Schema namespace are no content for an instance, so
                    // a wildcard that would allow them still does not bring them in.
                    if (Text(document->GetTargetNamespace()) == XMLSchemaNamespace ||
                        !w->AllowsNamespace(document->GetTargetNamespace()))
                        continue;
                    for (const QoSymbol& component : document->GetGlobals())
                        if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(component);
                            e && e->IsGlobal())
                            globals.push_back(e);
                }
            AppendNew(globals, *p);
        }
    }

    std::vector<QoSymbol> out;

private:
    // Turns candidates into particles with the bounds of the particle that led to them, dropping
    // those already taken. Sorting covers one batch at a time, so the order between the particles
    // of the model itself remains.
    void AppendNew(std::vector<QoXMLVal_ElementDeclarationImpl*>& candidates,
                   const QoXMLVal_ParticleImpl& range)
    {
        if (sorted)
            std::stable_sort(
                candidates.begin(), candidates.end(),
                [](QoXMLVal_ElementDeclarationImpl* a, QoXMLVal_ElementDeclarationImpl* b)
                {
                    // The local name decides first and the namespace only breaks ties: "a" in
                    // namespace "z" comes before "b" in namespace "a".
                    return std::make_pair(Text(a->GetComponentName()), Text(a->GetTargetNamespace())) <
                           std::make_pair(Text(b->GetComponentName()), Text(b->GetTargetNamespace()));
                });
        for (QoXMLVal_ElementDeclarationImpl* e : candidates)
            if (taken.insert(e).second)
                out.push_back(QoXMLVal_ParticleImpl::Create(HoldSymbol(e), range.minOccurs, range.maxOccurs));
    }

    const QoXMLVal_ComplexTypeDefinitionImpl& type;
    bool includeWildcards;
    bool sorted;
    // Declarations are told apart by address, not by name, so two local declarations with the same
    // name both appear in the result.
    QoPointerSet taken;
};
} // namespace

// The result is empty when the type has no complex content or the chosen start is no particle.
// useContentType picks the tree to walk: the type's content type, or its explicit particle.
std::vector<QoSymbol> CollectElementParticles(const QoXMLVal_ComplexTypeDefinitionImpl& type,
                                              bool useContentType, bool includeWildcards, bool sorted)
{
    if (!type.HasComplexContent())
        return {};
    const QoSymbol& start = useContentType ? type.contentType : type.explicitParticle;
    if (!AsParticle(start))
        return {};
    ParticleCollector collector(type, includeWildcards, sorted);
    collector.Walk(start, 0);
    // The list is a member of the collector, so without the move the return would copy it.
    return std::move(collector.out);
}

// Walks from the type up through its bases and then turns the list round, since content of a base
// comes before what an extension adds. If C extends B and B extends A, the chain is A, B, C. The
// caller's vector is cleared first and can be reused.
void FillExtensionChain(QoXMLVal_ComplexTypeDefinitionImpl* type,
                        std::vector<QoXMLVal_ComplexTypeDefinitionImpl*>& chain)
{
    chain.clear();
    // Every link counts: a chain cut short would drop the bases' content. Only a circle of bases
    // (which a loaded schema cannot hold) meets a type again; it is looked for once the chain is long.
    QoPointerSet seen;
    for (QoXMLVal_ComplexTypeDefinitionImpl* t = type; t;)
    {
        if (chain.size() >= 4096)
        {
            // The set is filled from the chain once, on the first pass at the limit. Later passes
            // add one type each, and an insert that finds its type already there ends the walk.
            if (seen.empty())
                for (const QoXMLVal_ComplexTypeDefinitionImpl* c : chain)
                    seen.insert(c);
            if (!seen.insert(t).second)
                break;
        }
        chain.push_back(t);
        // A type that is not an extension still belongs to the chain but ends it: a restriction
        // states its whole content itself, so stepping its base as well would ask for that content
        // twice.
        if (t->GetDerivationMethod() != DerivationExtension)
            break;
        QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(t->GetBaseType());
        // A type can be its own base, as anyType is, and the walk would stand still there. A base
        // without complex content has no children to put before those of the extension.
        if (!base || base == t || !base->HasComplexContent())
            break;
        t = base;
    }
    std::reverse(chain.begin(), chain.end());
}

// A null type gives an empty chain.
std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> ExtensionChain(QoXMLVal_ComplexTypeDefinitionImpl* type)
{
    std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> chain;
    FillExtensionChain(type, chain);
    return chain;
}

// Lists the members of a symbol that may be a set or a vector, so callers need not know which one
// they hold. A set comes in its own iteration order, so callers that need a stable order must
// sort. A null symbol gives an empty list.
std::vector<QoSymbol> SymbolMembers(const QoSymbol& s)
{
    std::vector<QoSymbol> out;
    if (!s.GetPointer())
        return out;
    if (s.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        for (const QoSymbol& m : *static_cast<const QoSymbolSetImpl*>(s.GetPointer()))
            out.push_back(m);
    else
        for (uint64_t i = 0, n = s.GetCount(); i < n; ++i)
            out.push_back(s.VectorGetAt(i));
    return out;
}

// ---- allowed children and acceptable content ----

namespace
{
// Passed with the line number to the validation errors raised below, to tell where they came from.
const char16_t* const queryUnit = u"Libs\\QoXMLValidator\\src\\schema1.0\\QoXMLVal_ComplexTypeDefinition";
const char16_t* const xincludeNamespace = u"http://www.w3.org/2001/XInclude";

// Makes no copy, so the view holds only as long as the text it points to. Null becomes an empty
// view, which lets a missing namespace equal an empty one.
std::u16string_view View(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// The loop condition for walks over child entries. The tests run in this order so that the node is
// read only from a real entry. An entry without a node ends the walk; it is not skipped.
bool InRange(QoXMLDataChildEntry* pos, QoXMLDataChildEntry* end)
{
    return pos != nullptr && pos != end && pos->node != nullptr;
}

bool IsWhiteSpace(const char16_t* text)
{
    const std::u16string_view view = View(text);
    return QoXMLCharsAndTokens_1_0::GetInstance()->AllWhitespace(
        view.data(), static_cast<long long>(view.size()), nullptr);
}

// An XInclude include element stands for what it will include: the content model does not see it.
bool IsXIncludeElement(const QoXMLData* node)
{
    // Local name and namespace must both match; the prefix plays no part.
    return View(node->GetLocalName()) == u"include" && View(node->GetNamespaceURI()) == xincludeNamespace;
}

// Wraps a node as a symbol so that a validation error can carry it among its values.
QoSymbol NodeSymbol(QoXMLData* node)
{
    QoSymbol out;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(out, node);
    return out;
}

// The automata of the extension chain, from the most distant base to the type itself, with their
// counts as they were: the queries step them, and validation of the element may be under way. Only
// the counts move while stepping; the counter records (with their position sets, as large as the
// model) stay as built, so only the counts are saved.
class AutomataChain
{
public:
    explicit AutomataChain(QoXMLVal_ComplexTypeDefinitionImpl* type)
    {
        // A type that yields no automaton is left out. Saved counts and automata are appended
        // together, so index i means the same automaton in both; the destructor relies on that.
        for (QoXMLVal_ComplexTypeDefinitionImpl* t : ExtensionChain(type))
            if (QoDFA* automaton = t->CompileContentAutomaton())
            {
                saved.emplace_back();
                SaveCounts(automaton, saved.back());
                cursor.Append(automaton);
            }
        // The reset comes after every automaton is appended and its counts are saved, so what the
        // queries do from here on cannot spoil the saved counts.
        cursor.Reset();
    }
    // A copy would restore the same counts a second time when destroyed, perhaps over counts that
    // have moved on since.
    AutomataChain(const AutomataChain&) = delete;
    AutomataChain& operator=(const AutomataChain&) = delete;
    // Runs on early returns and when a child raises an error in the middle of a query, so
    // validation under way finds its counts as it left them.
    ~AutomataChain()
    {
        for (size_t i = 0; i < saved.size(); ++i)
            RestoreCounts(cursor.GetAutomata()[i], saved[i]);
    }

    // The counter records of the automaton that holds the token; null when none does.
    const std::vector<QoDFACounter>* CountersOf(const QoDFAToken& token) const
    {
        // Positions are numbered within one automaton, so position 3 can exist in several of the
        // chain. The range test keeps the lookup valid, and comparing the token objects picks the
        // automaton the token really belongs to.
        for (QoDFA* automaton : cursor.GetAutomata())
            if (token.GetPosition() >= 0 &&
                static_cast<uint32_t>(token.GetPosition()) <= automaton->GetEndPosition() &&
                automaton->GetTokenAt(static_cast<uint32_t>(token.GetPosition())).Get() == token.Get())
                return automaton->GetCounters();
        return nullptr;
    }

    // Whether the name, stepped from the cursor's place, lets the following names from skip on step
    // after it. The insertable tokens of a wildcard say nothing of the names it stands for.
    bool TakesBefore(std::u16string_view localName, std::u16string_view ns,
                     const std::vector<std::pair<std::u16string, std::u16string>>& following, size_t skip)
    {
        // The saved counts and the probe go to the same buffers each time: a query probes many names.
        const std::vector<QoDFA*>& automata = cursor.GetAutomata();
        // One buffer per automaton, with the same indexes as the chain.
        probeCounts.resize(automata.size());
        for (size_t i = 0; i < automata.size(); ++i)
            SaveCounts(automata[i], probeCounts[i]);
        // Copying the cursor protects its place but not the counts, which sit in the shared
        // automata. That is why both are saved before the trial.
        probe = cursor;
        bool takes = probe.StepName(localName, ns);
        // With following names b and c, skip 0 asks whether b and c can both come after the name,
        // skip 1 lets the name replace b and asks for c alone, and skip 2 asks only about the name
        // itself. Whether the content could end there is not asked.
        for (size_t i = skip; takes && i < following.size(); ++i)
            takes = probe.StepName(following[i].first, following[i].second);
        for (size_t i = 0; i < automata.size(); ++i)
            RestoreCounts(automata[i], probeCounts[i]);
        return takes;
    }

    // Open to the queries, which step it directly. Its list of automata must not change after
    // construction, or the saved counts would go to the wrong ones.
    QoDFACursor cursor;

private:
    // An automaton without counters leaves the buffer empty.
    static void SaveCounts(QoDFA* automaton, std::vector<uint32_t>& to)
    {
        to.clear();
        if (const std::vector<QoDFACounter>* counters = automaton->GetCounters())
            for (const QoDFACounter& c : *counters)
                to.push_back(c.count);
    }
    static void RestoreCounts(QoDFA* automaton, const std::vector<uint32_t>& from)
    {
        std::vector<QoDFACounter>* counters = automaton->GetCounters();
        // Counts are put back only when their number matches what was saved, so no index can run
        // past either list.
        if (!counters || counters->size() != from.size())
            return;
        for (size_t i = 0; i < from.size(); ++i)
            (*counters)[i].count = from[i];
    }

    // The counts from before the query, restored by the destructor.
    std::vector<std::vector<uint32_t>> saved;
    // The counts at the cursor's place, saved and restored around each probe. They are apart from
    // the saved ones because a query steps the cursor before it probes.
    std::vector<std::vector<uint32_t>> probeCounts;
    QoDFACursor probe;
};

// The lists an allowed-children query fills: each expanded name once, the first flag standing.
class AllowedList
{
public:
    // Both vectors belong to the caller and either may be null. Names already in the elements
    // vector are entered first, so the query adds to the caller's list without repeating them.
    AllowedList(std::vector<QoSymbol>* elements, std::vector<uint8_t>* required)
        : elements(elements), required(required)
    {
        if (elements)
            for (const QoSymbol& e : *elements)
                if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(e))
                    listed.insert(NameOf(d));
    }

    // The expanded name of a declaration, as views of its own texts.
    struct Name
    {
        // The views point into the declaration's own texts, so a name is good only while its
        // declaration lives.
        std::u16string_view local;
        std::u16string_view ns;
        bool operator==(const Name&) const = default;
    };
    struct NameHash
    {
        size_t operator()(const Name& n) const
        {
            // The factor makes the two parts count differently, so that "a" in namespace "b" and
            // "b" in namespace "a" do not fall together as they would in a plain sum.
            const std::hash<std::u16string_view> hash;
            return hash(n.local) * 31u + hash(n.ns);
        }
    };
    // A missing text becomes an empty view, so declarations without a namespace share the empty
    // one.
    static Name NameOf(const QoXMLVal_ElementDeclarationImpl* d)
    {
        const auto view = [](const QoSymbol& t)
        { return t.GetPointer() && t.c_str() ? std::u16string_view(t.c_str()) : std::u16string_view(); };
        return Name{view(d->GetComponentName()), view(d->GetTargetNamespace())};
    }

    // Whether the list starts out empty, elements wanted.
    bool IsFresh() const { return elements && elements->empty() && listed.empty(); }
    // Takes answers known to be new, in order.
    void Take(const std::vector<std::pair<QoXMLVal_ElementDeclarationImpl*, uint8_t>>& answers)
    {
        // These names do not enter the listed set, so a later Add would not know them; a query
        // uses this as its last step. There is no null test on elements because IsFresh, which
        // must hold first, is false without it.
        elements->reserve(elements->size() + answers.size());
        for (const auto& [d, isRequired] : answers)
        {
            elements->push_back(HoldSymbol(d));
            if (required)
                required->push_back(isRequired);
        }
    }

    // Room for so many more names.
    void Reserve(size_t more) { listed.reserve(listed.size() + more); }

    // False when the name was listed before.
    bool Add(QoXMLVal_ElementDeclarationImpl* d, bool isRequired)
    {
        // An abstract declaration cannot appear in an instance, and null comes from a token or
        // particle whose term is no element.
        if (!d || d->IsAbstract())
            return false;
        // Recorded whether listed or not: a replay may start from other names.
        if (record)
            record->emplace_back(d, isRequired ? 1 : 0);
        // Sameness goes by expanded name, not address. A base and its extension may each declare
        // "a" locally: the name is listed once, and if it was required at the first offer it stays
        // required.
        if (!listed.insert(NameOf(d)).second)
            return false;
        if (recordListed)
            recordListed->emplace_back(d, isRequired ? 1 : 0);
        if (elements)
            elements->push_back(HoldSymbol(d));
        // Pushed together with the element, so that the flag at an index belongs to the element
        // added with it.
        if (required)
            required->push_back(isRequired ? 1 : 0);
        return true;
    }

    // Each declaration offered to the list from now on goes to the record too, with its flag.
    void Record(std::vector<std::pair<QoXMLVal_ElementDeclarationImpl*, uint8_t>>* to) { record = to; }
    // Each declaration listed from now on goes to listedTo too, with its flag.
    void RecordListed(std::vector<std::pair<QoXMLVal_ElementDeclarationImpl*, uint8_t>>* to)
    {
        recordListed = to;
    }

    // The declaration and the members of its substitution group that may stand in its place.
    bool AddWithSubstitutes(QoXMLVal_ElementDeclarationImpl* head, bool isRequired)
    {
        // An abstract head is turned down by Add, but its members are still tried. The result is
        // true when at least one name was added.
        bool added = Add(head, isRequired);
        // Only a global declaration can head a substitution group, and the head itself may block
        // substitution altogether.
        if (!head || !head->IsGlobal() || (head->disallowedSubstitutions & DerivationSubstitution))
            return added;
        std::vector<QoXMLVal_ElementDeclarationImpl*> members;
        for (const QoSymbol& m : SymbolMembers(head->GetSubstitutionGroup(false)))
            if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(m); e && e != head)
                members.push_back(e);
        // The set's order is its own; editors want a stable one.
        std::sort(members.begin(), members.end(),
                  [](const QoXMLVal_ElementDeclarationImpl* a, const QoXMLVal_ElementDeclarationImpl* b)
                  { return Key(a) < Key(b); });
        // Membership alone is not enough, since CheckSubstitutable may still refuse a member. Add
        // stands to the left of the "or" on purpose: the other way round, the first success would
        // keep the later members from being added.
        for (QoXMLVal_ElementDeclarationImpl* e : members)
            if (head->CheckSubstitutable(e, false))
                added = Add(e, isRequired) || added;
        return added;
    }

    // Includes what the caller's vector held before the query, and is 0 when no vector was given.
    int32_t Size() const { return elements ? static_cast<int32_t>(elements->size()) : 0; }

private:
    // A null character cannot occur in XML text, so it parts the two fields without doubt: "ab"
    // with "c" and "a" with "bc" give different keys. It also sorts below all other characters, so
    // "a" comes before "ab" whatever the namespaces are.
    static std::u16string Key(const QoXMLVal_ElementDeclarationImpl* d)
    {
        return Text(d->GetComponentName()) + u'\0' + Text(d->GetTargetNamespace());
    }

    std::vector<QoSymbol>* elements;
    std::vector<uint8_t>* required;
    // Names in the caller's vector at the start and those accepted by Add; this set is what
    // prevents repeats.
    std::unordered_set<Name, NameHash> listed;
    // Null except while an answer is being built. It points into that answer, so it must be
    // cleared before the answer is moved away.
    std::vector<std::pair<QoXMLVal_ElementDeclarationImpl*, uint8_t>>* record = nullptr;
    std::vector<std::pair<QoXMLVal_ElementDeclarationImpl*, uint8_t>>* recordListed = nullptr;
};

// The place a query stands at, as the key of the type's kept answers: the chain's automata, the
// cursor's automaton and state, the count of every counter of the chain, the mode, and the names
// that follow when the mode looks at them. A counter's bounds are its automaton's, fixed when the
// automaton is built, so the automaton's address stands for them.
// Appended to key.
void PlaceKey(const QoDFACursor& cursor, int32_t mode,
              const std::vector<std::pair<std::u16string, std::u16string>>& following, std::u16string& key)
{
    // The numbers go through a small buffer, appended a buffer at a time.
    char16_t buffer[64] = {};
    size_t used = 0;
    const auto room = [&](size_t units)
    {
        // With 62 units used, a request for 4 would reach 66 of 64, so the 62 are appended to the
        // key and filling starts again at 0.
        if (used + units > std::size(buffer))
        {
            key.append(buffer, used);
            used = 0;
        }
    };
    // Writes 64 bits as four 16-bit units, lowest first: 0x12345 becomes 0x2345, 0x0001, 0, 0. The
    // fixed width keeps neighbouring numbers from running together without a separator.
    const auto put = [&](uint64_t v)
    {
        room(4);
        for (int i = 0; i < 4; ++i, v >>= 16)
            buffer[used++] = static_cast<char16_t>(v & 0xFFFFu);
    };
    const auto put32 = [&](uint32_t v)
    {
        room(2);
        buffer[used++] = static_cast<char16_t>(v & 0xFFFFu);
        buffer[used++] = static_cast<char16_t>(v >> 16);
    };
    put32(static_cast<uint32_t>(mode));
    put(cursor.GetIndex());
    put32(static_cast<uint32_t>(cursor.GetState()));
    put32(static_cast<uint32_t>(cursor.GetFailedState()));
    for (QoDFA* automaton : cursor.GetAutomata())
    {
        put(reinterpret_cast<uintptr_t>(automaton));
        const std::vector<QoDFACounter>* counters = automaton->GetCounters();
        // The number of counters goes before the counts, so that they cannot be mistaken for the
        // next automaton's part of the key.
        put(counters ? counters->size() : 0);
        if (counters)
            for (const QoDFACounter& c : *counters)
                put32(c.count);
    }
    // The rest of the buffer must go out before the names, which are appended to the key directly
    // and would otherwise come ahead of it.
    key.append(buffer, used);
    // In mode 0 the following names do not affect the answer. Leaving them out lets places with
    // different children after them share one kept answer.
    if (mode != 0)
        for (const auto& [local, ns] : following)
        {
            key += local;
            key.push_back(u'\0');
            key += ns;
            key.push_back(u'\0');
        }
}

// Whether a token must be taken at the cursor: never inside a choice; else unless the innermost
// occurrence around it has had its minimum.
bool IsRequiredToken(const QoDFAToken& token, const std::vector<QoDFACounter>* counters)
{
    if (token.GetCompositor() == 2)
        return false;
    // With no occurrence counter around it, the token stands exactly once and so must be taken.
    const QoDFACounterList* entered = token.GetEnteredCounters();
    if (!entered || entered->empty())
        return true;
    const int32_t first = entered->front();
    // Without usable counter data the token is reported as required.
    if (!counters || first < 0 || static_cast<size_t>(first) >= counters->size())
        return true;
    const QoDFACounter& counter = (*counters)[static_cast<size_t>(first)];
    // With a minimum of 2 and a count of 1 the token is required; once the count is 2 it is
    // optional. A minimum of 0 makes it optional from the start.
    return counter.count < counter.minimum;
}

// The global element declarations whose namespace the wildcard allows, by name: those of the
// documents the type's schema reaches, and of the grammar the validator runs with (anyType and the
// other built-in types reach no user document themselves). The XML Schema namespace's are no
// content for an instance.
std::vector<QoXMLVal_ElementDeclarationImpl*> WildcardGlobals(const QoXMLVal_ComplexTypeDefinitionImpl& type,
                                                              QoXMLVal_WildcardImpl& wildcard)
{
    std::vector<QoXMLVal_ElementDeclarationImpl*> out;
    // Holds documents and declarations alike. The type's schema and the validator's grammar often
    // reach the same documents, and this keeps them from being listed twice.
    QoPointerSet seen;
    const auto take = [&](QoSymbolImpl* schema)
    {
        // The grammar pointer may be null or of another class; the cast then gives null and
        // nothing is taken from it.
        auto* s = dynamic_cast<QoXMLVal_SchemaComponentImpl*>(schema);
        if (!s || s->GetClass() != QoXMLVal_SchemaImpl::GetSchemaClass())
            return;
        for (QoXMLVal_SchemaImpl* document : static_cast<QoXMLVal_SchemaImpl*>(s)->GetComposedDocuments())
        {
            // The insert comes first in the condition, so a document turned down for its namespace
            // is also remembered and not tested again.
            if (!seen.insert(document).second || Text(document->GetTargetNamespace()) == XMLSchemaNamespace ||
                !wildcard.AllowsNamespace(document->GetTargetNamespace()))
                continue;
            for (const QoSymbol& component : document->GetGlobals())
                if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(component);
                    e && e->IsGlobal() && seen.insert(e).second)
                    out.push_back(e);
        }
    };
    take(type.GetSchema());
    if (type.validator)
        take(type.validator->GetGrammar().GetPointer());
    // The documents come in the order they are reached, so sorting by name and then namespace
    // gives the same list however the schemas were composed.
    std::stable_sort(out.begin(), out.end(),
                     [](QoXMLVal_ElementDeclarationImpl* a, QoXMLVal_ElementDeclarationImpl* b)
                     {
                         return std::make_pair(Text(a->GetComponentName()), Text(a->GetTargetNamespace())) <
                                std::make_pair(Text(b->GetComponentName()), Text(b->GetTargetNamespace()));
                     });
    return out;
}

// Null when the content type is no particle or when its term is not a group, such as a lone
// element.
QoXMLVal_ModelGroupImpl* ContentGroup(const QoXMLVal_ComplexTypeDefinitionImpl& type)
{
    const QoXMLVal_ParticleImpl* particle = AsParticle(type.contentType);
    return particle ? AsModelGroup(particle->term) : nullptr;
}

// The compositor is what makes the static_cast valid: it is tested before the group is treated as
// an all group.
QoXMLVal_allImpl* AsAllGroup(QoXMLVal_ModelGroupImpl* group)
{
    return group && group->GetCompositor() == CompositorAll ? static_cast<QoXMLVal_allImpl*>(group) : nullptr;
}

// In an all group the order does not matter and a particle is used at most once, so the answer is
// the particles not matched yet. For particles a, b, c with a before the position and b after it,
// mode 0 offers b and c, mode 1 offers c, and mode 2, which replaces b, offers b and c again.
int32_t AllowedAllGroupElements(QoXMLVal_ComplexTypeDefinitionImpl& type, QoXMLVal_allImpl& group,
                                QoXMLDataChildEntry* first, QoXMLDataChildEntry* position,
                                QoXMLDataChildEntry* end, int32_t mode, AllowedList& list, bool wantList)
{
    QoPointerSet matched;
    for (QoXMLDataChildEntry* pos = first; InRange(pos, end) && pos != position; pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child->IsElement())
            continue;
        QoSymbol declaration, particle;
        // A child before the position that the group does not know makes the question meaningless,
        // so it raises an error. Unknown children after the position are merely passed over below.
        if (!group.FindElement(child->GetNamespaceURI(), child->GetLocalName(), declaration, particle))
            RaiseValidationError(k_Schema_cvc_model_group, queryUnit, __LINE__, nullptr,
                                 QoXMLValidatorExceptionValue::Make(NodeSymbol(child), QoSymbol()),
                                 type.validator, child, HoldSymbol(&type));
        matched.insert(particle.GetPointer());
    }
    // Inserted before the following children (mode 1), or in the first one's place (mode 2), a name
    // that one of them already takes would stand twice.
    bool firstFollowing = true;
    for (QoXMLDataChildEntry* pos = position; mode != 0 && InRange(pos, end); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child->IsElement())
            continue;
        QoSymbol declaration, particle;
        if (!(mode == 2 && firstFollowing) &&
            group.FindElement(child->GetNamespaceURI(), child->GetLocalName(), declaration, particle))
            matched.insert(particle.GetPointer());
        // Reached by element children alone, so text at the position does not use up the one place
        // that mode 2 replaces.
        firstFollowing = false;
    }
    for (const QoSymbol& p : group.GetParticles())
    {
        const QoXMLVal_ParticleImpl* particle = AsParticle(p);
        // A particle with maxOccurs 0 allows no element at all, so it is not offered even though
        // nothing has matched it.
        if (!particle || particle->maxOccurs == 0 || matched.count(p.GetPointer()))
            continue;
        if (list.AddWithSubstitutes(AsElementDeclaration(particle->term), false) && !wantList)
            break;
    }
    return list.Size();
}
} // namespace

// Brings the cursor to the position by stepping the element children before it, and raises an
// error at the first one that does not fit. Unless mode is 0, it then gathers the names of the
// elements from the position on, without stepping them. The caller must restore the counts
// afterwards, which the chain does.
void QoXMLVal_ComplexTypeDefinitionImpl::StepChildrenBefore(
    QoDFACursor& cursor, QoXMLDataChildEntry* first, QoXMLDataChildEntry* position, QoXMLDataChildEntry* end,
    int32_t mode, std::vector<std::pair<std::u16string, std::u16string>>& following)
{
    QoXMLDataChildEntry* pos = first;
    for (; InRange(pos, end) && pos != position; pos = pos->next)
    {
        QoXMLData* child = pos->node;
        // Element and text children are judged here. Text other than white space raises an error
        // where the type is not mixed, since element-only content allows just white space between
        // its elements.
        const int32_t kind = child->GetKind();
        if (kind == QoXMLDataKind::Element)
        {
            if (IsXIncludeElement(child))
                continue;
            if (!cursor.StepName(View(child->GetLocalName()), View(child->GetNamespaceURI())))
            {
                // The names that could have stood here go into the error. Tokens without a local
                // name are left out, as they have no name to show.
                std::vector<QoDFAToken> tokens;
                cursor.GetExpectedTokens(tokens);
                QoSymbol expected;
                for (const QoDFAToken& t : tokens)
                    if (!t.GetLocalName().empty())
                        expected.VectorAppend(QoSymbol(std::u16string(t.GetLocalName()).c_str()), true, true);
                RaiseValidationError(k_Schema_cvc_model_group, queryUnit, __LINE__, nullptr,
                                     QoXMLValidatorExceptionValue::Make(expected, QoSymbol()), validator,
                                     child, HoldSymbol(this));
            }
        }
        else if (kind == QoXMLDataKind::Text && !IsMixed() && !IsWhiteSpace(child->GetText()))
            RaiseValidationError(k_Schema_cvc_complex_type, queryUnit, __LINE__, u"2.3",
                                 QoXMLValidatorExceptionValue::Make(QoSymbol(child->GetText()), QoSymbol()),
                                 validator, child, HoldSymbol(this));
    }
    // The walk starts at the position itself, so in mode 2 the first gathered name is the element
    // to be replaced. These children are not checked here; whether they fit is left to the probes.
    for (pos = position; mode != 0 && InRange(pos, end); pos = pos->next)
        if (pos->node->IsElement() && !IsXIncludeElement(pos->node))
            following.emplace_back(std::u16string(View(pos->node->GetLocalName())),
                                   std::u16string(View(pos->node->GetNamespaceURI())));
}

// Gives the place as a key, so that a caller can tell without a full query that two places have
// the same answer. Returns 1 with a usable key, or 0 when the type is an all group and has none.
// Like the full query, it raises an error when the children before the position do not fit.
int32_t QoXMLVal_ComplexTypeDefinitionImpl::GetAllowedChildPlace(QoXMLDataChildEntry* first,
                                                                 QoXMLDataChildEntry* position,
                                                                 QoXMLDataChildEntry* end, int32_t mode,
                                                                 std::u16string& key)
{
    key.clear();
    // The grammar the validator runs with decides which globals a wildcard stands for.
    const uintptr_t grammar =
        reinterpret_cast<uintptr_t>(validator ? validator->GetGrammar().GetPointer() : nullptr);
    for (int i = 0; i < 4; ++i)
        key.push_back(static_cast<char16_t>((grammar >> (16 * i)) & 0xFFFFu));
    // Content that offers nothing anywhere.
    if (!HasComplexContent() || !contentType.GetPointer() || !AsParticle(contentType))
    {
        // Needs nothing of the type in the key: all such places offer nothing, so they may share
        // one key under the same grammar.
        key.push_back(u'E');
        return 1;
    }
    CompleteDefinition();
    AutomataChain chain(this);
    if (chain.cursor.GetAutomata().empty())
    {
        // An all group answers by the names present, not by a place of an automaton.
        if (AsAllGroup(ContentGroup(*this)))
            return 0;
        key.push_back(u'E');
        return 1;
    }
    std::vector<std::pair<std::u16string, std::u16string>> following;
    StepChildrenBefore(chain.cursor, first, position, end, mode, following);
    // The two letters keep a place in an automaton apart from a place that offers nothing.
    key.push_back(u'P');
    PlaceKey(chain.cursor, mode, following, key);
    return 1;
}

// Steps to the position, looks for a kept answer, and otherwise tries the tokens that could be
// inserted there. Mode 0 looks only at what comes before, mode 1 inserts ahead of the following
// children, and mode 2 replaces the first of them. The result is the size of the caller's list,
// earlier entries included. A misfit before the position raises an error.
int32_t QoXMLVal_ComplexTypeDefinitionImpl::GetAllowedChildElements(QoXMLDataChildEntry* first,
                                                                    QoXMLDataChildEntry* position,
                                                                    QoXMLDataChildEntry* end, int32_t mode,
                                                                    std::vector<QoSymbol>* elements,
                                                                    std::vector<uint8_t>* required)
{
    AllowedList list(elements, required);
    if (!HasComplexContent() || !contentType.GetPointer())
        return list.Size();
    if (!AsParticle(contentType))
        return 0;
    CompleteDefinition();
    AutomataChain chain(this);
    QoXMLVal_allImpl* all = AsAllGroup(ContentGroup(*this));
    // An all group takes this way only when no automaton was built for the chain; otherwise the
    // cursor answers for it too.
    if (all && chain.cursor.GetAutomata().empty())
        return AllowedAllGroupElements(*this, *all, first, position, end, mode, list, elements != nullptr);
    if (chain.cursor.GetAutomata().empty())
        return list.Size();

    QoDFACursor& cursor = chain.cursor;
    std::vector<std::pair<std::u16string, std::u16string>> following;
    StepChildrenBefore(cursor, first, position, end, mode, following);
    // The answer at a place is kept: many elements of one type stand at the same places.
    const void* grammar = validator ? validator->GetGrammar().GetPointer() : nullptr;
    QueryAnswers& answers = Answers();
    auto& allowedAnswers = answers.allowedAnswers;
    // Kept answers hold plain pointers to declarations, so they must go when the grammar
    // generation, the content or the validator's grammar changes. Reaching the limit also empties
    // the whole store, which bounds its memory without tracking which answers are in use.
    if (answers.allowedAnswersGeneration != QoXMLVal_GrammarGeneration() ||
        answers.allowedAnswersContent != contentType.GetPointer() || answers.allowedAnswersGrammar != grammar ||
        allowedAnswers.size() >= AllowedAnswerLimit)
    {
        allowedAnswers.clear();
        answers.allowedAnswersGeneration = QoXMLVal_GrammarGeneration();
        answers.allowedAnswersContent = contentType.GetPointer();
        answers.allowedAnswersGrammar = grammar;
    }
    std::u16string place;
    PlaceKey(cursor, mode, following, place);
    if (const auto kept = allowedAnswers.find(place); kept != allowedAnswers.end())
    {
        // An empty list takes the finished answer at once. Otherwise each offer is replayed
        // through Add: if a and b were offered and the caller's list already holds a, only b is
        // appended.
        if (list.IsFresh())
            list.Take(kept->second.listed);
        else
            for (const auto& [d, isRequired] : kept->second.offered)
                list.Add(d, isRequired != 0);
        return list.Size();
    }
    // Offers are recorded with their repeats, listings without them, so that one answer can serve
    // both an empty list and one that already holds names.
    AllowedAnswer answer;
    list.Record(&answer.offered);
    // A list that starts empty lists what a fresh list would: the kept answer takes its names as
    // they are listed.
    const bool fresh = list.IsFresh();
    if (fresh)
        list.RecordListed(&answer.listed);
    std::vector<QoDFAToken> tokens;
    // Gives candidates only: a named token, and in modes 1 and 2 a wildcard's elements too, must
    // still pass a probe below.
    cursor.GetInsertableTokens(following, mode, tokens);
    list.Reserve(tokens.size());
    for (const QoDFAToken& token : tokens)
    {
        const QoSymbol component = QoXMLVal_SchemaDFA::GetTokenComponent(token);
        const bool isRequired = IsRequiredToken(token, chain.CountersOf(token));
        if (token.GetKind() == 4)
        {
            // A wildcard is spelled out as the global elements it allows. In modes 1 and 2 each is
            // probed by itself, because its name may change how the following children match.
            // Substitution members need no extra step, since they are global and come up on their
            // own.
            if (QoXMLVal_WildcardImpl* wildcard = AsWildcard(component))
                for (QoXMLVal_ElementDeclarationImpl* e : WildcardGlobals(*this, *wildcard))
                    if (mode == 0 ||
                        chain.TakesBefore(Text(e->GetComponentName()), Text(e->GetTargetNamespace()),
                                          following, mode == 2 ? 1 : 0))
                        list.Add(e, isRequired);
            continue;
        }
        // A token with no name ends the search; tokens after it are not looked at.
        if (token.GetLocalName().empty())
            break;
        // The state's tokens do not know every occurrence bound that stepping checks (a group at its
        // maximum at the end of an iteration): a name that does not step is not offered.
        if (!chain.TakesBefore(token.GetLocalName(), token.GetNamespace(), following,
                               mode == 0   ? following.size()
                               : mode == 2 ? 1
                                           : 0))
            continue;
        // The probe was made with the head's name, and the substitutes go in on the strength of
        // it.
        list.AddWithSubstitutes(AsElementDeclaration(component), isRequired);
    }
    // The answer is about to be moved into the store, so the list must let go of its pointers into
    // it.
    list.Record(nullptr);
    list.RecordListed(nullptr);
    // The caller's names kept some offers from being listed, but the kept answer must not depend
    // on them. So the list is worked out as for an empty start, first offer standing: a required,
    // b optional, a optional gives a required, b optional.
    if (!fresh)
    {
        std::unordered_set<AllowedList::Name, AllowedList::NameHash> taken;
        for (const auto& offered : answer.offered)
            if (taken.insert(AllowedList::NameOf(offered.first)).second)
                answer.listed.push_back(offered);
    }
    // Stored only once complete, so an error raised while it was being built leaves no partial
    // answer behind.
    allowedAnswers.emplace(std::move(place), std::move(answer));
    return list.Size();
}

// Tells which declaration or wildcard a child matched. The symbol is empty when the node is not an
// element child of the parent, when a child up to it does not fit, when the type has no automaton,
// or when an error is raised.
QoSymbol QoXMLVal_ComplexTypeDefinitionImpl::FindChildTermAt(QoXMLData* parent, QoXMLData* child)
{
    if (!parent || !child || child->GetParent() != parent || !child->IsElement())
        return QoSymbol();
    try
    {
        CompleteDefinition();
        if (!HasComplexContent() || !AsParticle(contentType))
            return QoSymbol();
        AutomataChain chain(this);
        if (chain.cursor.GetAutomata().empty())
            return QoSymbol();
        // Every element child steps, as in validation.
        for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* node = pos->node;
            if (!node || !node->IsElement())
                continue;
            QoDFAToken token;
            // The earlier siblings must be stepped too, because the same name can match different
            // particles depending on what came before.
            if (!chain.cursor.Step(View(node->GetLocalName()), View(node->GetNamespaceURI()), &token))
                return QoSymbol();
            if (node == child)
                return QoXMLVal_SchemaDFA::GetTokenComponent(token);
        }
    }
    catch (const QoXMLValidatorException&)
    {
    }
    return QoSymbol();
}

// Does for all element children in one pass what FindChildTermAt does for one. Asking child by
// child would start from the first child each time: for 100 children that is 5050 steps instead of
// 100.
void QoXMLVal_ComplexTypeDefinitionImpl::FindChildTerms(QoXMLData* parent,
                                                        std::unordered_map<const QoXMLData*, QoSymbol>& terms)
{
    if (!parent)
        return;
    try
    {
        CompleteDefinition();
        if (!HasComplexContent() || !AsParticle(contentType))
            return;
        AutomataChain chain(this);
        if (chain.cursor.GetAutomata().empty())
            return;
        for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* node = pos->node;
            if (!node || !node->IsElement())
                continue;
            QoDFAToken token;
            // Past a misfit the cursor's place means nothing, so the walk stops. The terms found
            // up to there stay in the map.
            if (!chain.cursor.Step(View(node->GetLocalName()), View(node->GetNamespaceURI()), &token))
                return;
            // A node already in the map keeps its earlier term.
            terms.emplace(node, QoXMLVal_SchemaDFA::GetTokenComponent(token));
        }
    }
    catch (const QoXMLValidatorException&)
    {
    }
}

// Checks the children from first on and the attributes from nodes on, both up to the same end.
// Missing elements are not reported: for a sequence of a and b, a alone passes. checkRequired
// concerns attributes only.
bool QoXMLVal_ComplexTypeDefinitionImpl::IsAcceptableContent(QoXMLDataChildEntry* first,
                                                             QoXMLDataChildEntry* nodes,
                                                             QoXMLDataChildEntry* end, bool checkRequired)
{
    try
    {
        CompleteDefinition();
        QoXMLVal_ModelGroupImpl* group = ContentGroup(*this);
        if (HasComplexContent() && group)
        {
            AutomataChain chain(this);
            QoXMLVal_allImpl* all = AsAllGroup(group);
            if (all && chain.cursor.GetAutomata().empty())
            {
                // Particles already used. A failed insert means a second element for the same
                // particle, which an all group does not allow.
                QoPointerSet met;
                for (QoXMLDataChildEntry* pos = first; InRange(pos, end); pos = pos->next)
                {
                    QoXMLData* child = pos->node;
                    const int32_t kind = child->GetKind();
                    if (kind == QoXMLDataKind::Text && !IsMixed() && !IsWhiteSpace(child->GetText()))
                        return false;
                    if (kind != QoXMLDataKind::Element)
                        continue;
                    QoSymbol declaration, particle;
                    if (!all->FindElement(child->GetNamespaceURI(), child->GetLocalName(), declaration,
                                          particle) ||
                        !met.insert(particle.GetPointer()).second)
                        return false;
                }
            }
            else
            {
                for (QoXMLDataChildEntry* pos = first; InRange(pos, end); pos = pos->next)
                {
                    QoXMLData* child = pos->node;
                    const int32_t kind = child->GetKind();
                    if (kind == QoXMLDataKind::Text && !IsMixed() && !IsWhiteSpace(child->GetText()))
                        return false;
                    if (kind != QoXMLDataKind::Element || IsXIncludeElement(child))
                        continue;
                    // A name that steps is enough; whether the automaton could stop after the last
                    // child is not asked.
                    if (!chain.cursor.StepName(View(child->GetLocalName()), View(child->GetNamespaceURI())))
                        return false;
                }
            }
        }
        else if (!HasComplexContent())
        {
            // Simple content allows text but no child elements. Attributes are passed over here
            // because they are judged below.
            for (QoXMLDataChildEntry* pos = first; InRange(pos, end); pos = pos->next)
                if (pos->node->GetKind() != QoXMLDataKind::Attribute &&
                    pos->node->GetKind() != QoXMLDataKind::Text)
                    return false;
        }
        else if (contentType.GetPointer() && !AsParticle(contentType))
            return false;
        else if (!contentType.GetPointer())
        {
            // Empty content: no element, and text only where the type is mixed.
            for (QoXMLDataChildEntry* pos = first; InRange(pos, end); pos = pos->next)
            {
                const int32_t kind = pos->node->GetKind();
                if (kind == QoXMLDataKind::Element ||
                    (kind == QoXMLDataKind::Text && !IsMixed() && !IsWhiteSpace(pos->node->GetText())))
                    return false;
            }
        }

        std::vector<QoSymbol> uses;
        CollectAttributeUses(uses, true);
        // Runs parallel to uses: entry i tells whether an attribute for use i was met.
        std::vector<bool> present(uses.size(), false);
        for (QoXMLDataChildEntry* pos = nodes; InRange(pos, end); pos = pos->next)
        {
            QoXMLData* attribute = pos->node;
            // Namespace declarations look like attributes but are not subject to the type's
            // attribute uses, so they are not looked up.
            if (!attribute->IsAttribute() || QoXMLData::IsNamespaceDeclarationName(attribute->GetName()))
                continue;
            bool found = false;
            for (size_t i = 0; i < uses.size() && !found; ++i)
            {
                const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(uses[i]);
                const QoXMLVal_AttributeDeclarationImpl* d = use ? use->GetDeclaration() : nullptr;
                // Both sides turn a missing namespace into an empty one, so an attribute without a
                // namespace matches a declaration without one.
                if (d && View(attribute->GetLocalName()) == Text(d->name) &&
                    View(attribute->GetNamespaceURI()) == Text(d->GetTargetNamespace()))
                    found = present[i] = true;
            }
            // An attribute that no use declares passes only as one of the known schema-instance
            // attributes, such as xsi:type, which may stand on an element without being declared
            // by its type.
            if (!found && (View(attribute->GetNamespaceURI()) != XMLSchemaInstanceNamespaceText ||
                           !IsXSIAttributeName(attribute->GetLocalName())))
                return false;
        }
        // Must come after the loop over the attributes, since only then are the marks complete.
        // Passing false accepts an element whose required attributes are still to be added.
        if (checkRequired)
            for (size_t i = 0; i < uses.size(); ++i)
                if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(uses[i]);
                    use && use->IsRequired() && !present[i])
                    return false;
        return true;
    }
    catch (const QoXMLValidatorException&)
    {
        // An error while completing the type or compiling its automaton counts as not acceptable,
        // so callers need not catch anything from the validator.
        return false;
    }
}

// Judges the child nodes of an element. For an all group, count is the number of children passed,
// attributes apart, and on failure it tells how far the check came. The automaton search sets
// count by its own walk, and where the type has no particles it stays 0.
bool QoXMLVal_ComplexTypeDefinitionImpl::IsAcceptableChildList(QoXMLData* element, int32_t& count)
{
    count = 0;
    if (!element)
        return false;
    try
    {
        CompleteDefinition();
        // Text is free in simple content and in mixed content. This is used by the last loop; the
        // branch for groups asks IsMixed itself.
        const bool textAllowed = !HasComplexContent() || IsMixed();
        QoXMLVal_ModelGroupImpl* group = ContentGroup(*this);
        // A group that reduces to nothing allows no elements, so it is handled by the last loop
        // like empty content.
        if (HasComplexContent() && group &&
            QoXMLVal_ModelGroupImpl::GetReducedParticles(HoldSymbol(group)).GetPointer())
        {
            if (QoXMLVal_allImpl* all = AsAllGroup(group))
            {
                QoPointerSet met;
                for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
                {
                    QoXMLData* child = pos->node;
                    const int32_t kind = child->GetKind();
                    if (kind == QoXMLDataKind::Attribute)
                        continue;
                    if (kind == QoXMLDataKind::Element)
                    {
                        QoSymbol declaration, particle;
                        const QoXMLVal_ParticleImpl* p = nullptr;
                        // The order matters: FindElement fills the particle that the later tests
                        // read. A particle with maxOccurs 0 is known to the group but allows no
                        // element, and a failed insert means its element stands a second time.
                        if (!all->FindElement(child->GetNamespaceURI(), child->GetLocalName(), declaration,
                                              particle) ||
                            !(p = AsParticle(particle)) || p->maxOccurs == 0 ||
                            !met.insert(particle.GetPointer()).second)
                            return false;
                    }
                    else if ((kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData) && !IsMixed() &&
                             !IsWhiteSpace(child->GetText()))
                        return false;
                    // Comments and white space count too: a, a comment and b give 3. If the third
                    // child were a second a, the result would be false with count 2.
                    ++count;
                }
                return true;
            }
            AutomataChain chain(this);
            if (chain.cursor.GetAutomata().empty())
                return false;
            // The search steps the chain's own cursor, so the chain must outlive it. The counts
            // are restored after the result has been worked out.
            QoDFACompletionSearch search(&chain.cursor, true, IsMixed());
            return search.Run(element, count);
        }
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        {
            const int32_t kind = pos->node->GetKind();
            if (kind == QoXMLDataKind::Attribute)
                continue;
            // An element is refused here, and text, even white space, passes only where the type
            // allows text.
            if (kind != QoXMLDataKind::Text || !textAllowed)
                return false;
        }
        return true;
    }
    catch (const QoXMLValidatorException&)
    {
        return false;
    }
}

// Keeps validator errors from reaching the caller. Callers must tell -1, a failed query, from 0,
// which means nothing is allowed or there is no type.
int32_t QoXMLVal_ComplexTypeDefinition::TryGetAllowedChildElements(QoXMLDataChildEntry* first,
                                                                   QoXMLDataChildEntry* position,
                                                                   QoXMLDataChildEntry* end, int32_t mode,
                                                                   std::vector<QoSymbol>* elements,
                                                                   std::vector<uint8_t>* required) const
{
    QoXMLVal_ComplexTypeDefinitionImpl* type = GetComplexType();
    if (!type)
        return 0;
    try
    {
        return type->GetAllowedChildElements(first, position, end, mode, elements, required);
    }
    catch (const QoXMLValidatorException& record)
    {
        // The error is recorded with the validator's owner so that its cause can still be read.
        // Without an owner the -1 is the only sign of it.
        if (QoXMLValidator* facade = type->validator ? type->validator->GetOwner() : nullptr)
            facade->RecordException(record, false);
        return -1;
    }
}

bool QoXMLVal_ComplexTypeDefinition::IsAcceptableContent(QoXMLDataChildEntry* first,
                                                         QoXMLDataChildEntry* nodes, QoXMLDataChildEntry* end,
                                                         bool checkRequired) const
{
    QoXMLVal_ComplexTypeDefinitionImpl* type = GetComplexType();
    // No type means not acceptable. The implementation turns validator errors into false itself,
    // so nothing is caught here.
    return type && type->IsAcceptableContent(first, nodes, end, checkRequired);
}

bool QoXMLVal_ComplexTypeDefinition::IsAcceptableChildList(QoXMLData* element, int32_t& count) const
{
    // Set before the type is looked up, so the caller has a defined count even when there is no
    // type.
    count = 0;
    QoXMLVal_ComplexTypeDefinitionImpl* type = GetComplexType();
    return type && type->IsAcceptableChildList(element, count);
}
