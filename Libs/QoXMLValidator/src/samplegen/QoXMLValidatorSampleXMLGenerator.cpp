/*
 * Makes a sample XML tree, or one sample value, from a schema or DTD component. Generate walks the
 * grammar twice with an explicit stack of frames. The trial pass makes no nodes: it finds out what
 * can be satisfied, adds up cost and size, and records a number for each open question. The final
 * pass asks the same questions in the same order, reads the numbers back and creates the nodes, so
 * both must record and read at matching places. Handlers answer through the shared status: 1 for
 * success, 0 for failure, 2 for an optional part to be left out.
 */
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"

#include <algorithm>
#include <memory>
#include <new>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenMsg.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "resources/resource.h"

namespace
{
const char16_t* const GeneratorXMLNamespace = u"http://www.w3.org/XML/1998/namespace";
const char16_t* const GeneratorInstanceNamespace = u"http://www.w3.org/2001/XMLSchema-instance";
} // namespace

QoXMLValidatorSampleXMLSettings::QoXMLValidatorSampleXMLSettings()
{
    placeholderText.LoadString(IDS_SAMPLEGEN_VALID_TEXT_REQUIRED);
}

QoXMLValidatorSampleXMLGeneratorImpl::QoXMLValidatorSampleXMLGeneratorImpl(
    const QoXMLValidatorSampleXMLSettings& given, QoXMLValidatorSampleXMLMessageList* messageList)
    : messages(messageList), noValue(u"x")
{
    // The copy last, once every member is ready; then the value generator learns its run.
    settings = given;
    data.SetOwner(this);
}

// Returns true with a made value, or false with the placeholder in text, so the caller has
// something to show either way. A component that is neither a simple nor a complex type goes
// straight to AssignSample, with no hint and no prefixes prepared.
bool QoXMLValidatorSampleXMLGeneratorImpl::GenerateValue(const QoSymbol& component, QoString& text)
{
    QoSymbol simple;
    QoSymbol hint;
    if (AsSimpleType(component))
        simple = component;
    else if (QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(component))
    {
        const QoXMLValidatorSampleXMLDataGenerator::HintEntry& hints = data.GetSampleValueHints(component);
        // The type serves as its own hint when it carries example or enumeration values; otherwise
        // the hint stays null.
        if (settings.useSampleValueHints &&
            (!hints.exampleValues.empty() || !hints.enumerationValues.empty()))
            hint = component;
        // With simple content, the content type decides below whether prefixes are needed, while
        // the sample is still asked for the component itself.
        if (AsSimpleType(complex->contentType))
            simple = complex->contentType;
    }
    QoXMLVal_SimpleTypeDefinitionImpl* type = AsSimpleType(simple);
    if (type && QoXMLValidatorSampleXMLDataGenerator::IsQNameOrNotationType(type) && !settings.prefixMap)
    {
        // A prefixed value names its prefix after the grammar's declarations, as a document would.
        QoXMLValidatorNamespacePrefixMap& map = GetPrefixMap();
        map.AddNamespace(QoSymbol(GeneratorXMLNamespace), u"xml", true);
        if (QoXMLVal_SchemaComponentImpl* schema = type->GetSchema())
        {
            // The schema's node may be something other than an element, such as the document; the
            // declarations are read from the element below it then.
            QoXMLData* root = schema->node;
            if (root && !root->IsElement())
                root = root->GetFirstChildElement();
            map.AddNamespaceDeclarations(root, false);
            map.AddNamespaceWithoutPrefix(schema->GetTargetNamespace());
        }
        map.AddNamespaceWithoutPrefix(QoSymbol(GeneratorInstanceNamespace));
        // Prefixes are assigned after the last namespace is added, so that a namespace added
        // without one is in the map by then.
        map.AssignPrefixes();
    }
    QoSymbol value;
    if (data.AssignSample(component, value, noValue, hint, false, false))
    {
        text = QoString(value.c_str() ? value.c_str() : u"");
        return true;
    }
    text = settings.placeholderText;
    return false;
}

bool GenerateSampleValue(const QoXMLValidatorSampleXMLSettings& settings, const QoSymbol& component,
                         QoString& text)
{
    // This generator has no message list, so a failure shows in the return value alone.
    QoXMLValidatorSampleXMLGeneratorImpl generator(settings);
    // The two families of components keep their validator in different classes, and each cast is
    // valid only after its own class test. A component of neither family leaves the validator
    // unset.
    if (component.IsKindOf(QoXMLVal_XMLValidationComponentImpl::GetXMLValidationComponentClass()))
        generator.SetValidator(
            static_cast<QoXMLVal_XMLValidationComponentImpl*>(component.GetPointer())->validator);
    else if (component.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass()))
        generator.SetValidator(static_cast<QoXMLVal_SchemaComponentImpl*>(component.GetPointer())->validator);
    return generator.GenerateValue(component, text);
}

// ---- the two-pass engine ----

namespace
{
QoXMLVal_ComplexTypeDefinitionImpl* ComplexOf(const QoSymbol& s)
{
    return AsComplexType(s);
}

QoXMLVal_SchemaComponentImpl* AsSchemaComponentOf(const QoSymbol& s)
{
    return s.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
               : nullptr;
}

// A null symbol, a null text and an empty text all count as empty, so callers need one test for
// "no namespace".
bool IsEmptySymbol(const QoSymbol& s)
{
    return !s.GetPointer() || !s.c_str() || !*s.c_str();
}

// Gives empty text in place of null, which lets callers build a std::u16string from the result
// without a check.
const char16_t* TextOf(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? s.c_str() : u"";
}

// The value of a (value, variety) pair and whether it is a fixed one.
QoSymbol ConstraintValue(const QoSymbol& pair)
{
    return pair.GetPointer() ? pair.GetPairFirst() : QoSymbol();
}

// A missing pair is not fixed, so callers may pass an unset constraint.
bool ConstraintFixed(const QoSymbol& pair)
{
    return pair.GetPointer() && std::u16string(TextOf(pair.GetPairSecond())) == u"fixed";
}

// Text as the data tree keeps it, written as it stands: markup characters escaped, and the white space
// that a reader would change (line ends everywhere, tabs and line feeds in attribute values) written as
// character references, so that the value read back is the value made.
std::u16string Escaped(const char16_t* text, bool quotes)
{
    // For an attribute value, tab, line feed and carriage return are handed over as characters to
    // escape; for element text just the carriage return is. A false result is taken to mean that
    // the text can stand as it is.
    QoString out;
    if (!QoString::EscapeXMLText(text, out, quotes, quotes ? u"\t\n\r" : u"\r"))
        return text;
    return out.c_str();
}

uint64_t SaturatingProduct(uint64_t a, uint64_t b)
{
    // Zero is handled first because b is the divisor below.
    if (a == 0 || b == 0)
        return 0;
    // The division tests for overflow before the product is formed. With b = 2^32 the quotient is
    // 2^32 - 1, so a = 2^32 saturates while a = 2^32 - 1 is still multiplied exactly.
    return a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// The two namespaces invented for "##other" wildcards, on the reserved domain no party holds.
const char16_t* const SampleOtherNamespace1 = u"http://sample-namespace-1.invalid/";
// Taken by ProcessWildcard when the wildcard excludes the first one.
const char16_t* const SampleOtherNamespace2 = u"http://sample-namespace-2.invalid/";
} // namespace

namespace
{
// The members a group frame walks: its own, a model group's particles or a kept DTD group's.
struct MemberRun
{
    // Points into storage owned elsewhere, so a run must not outlive a change of that storage;
    // ProcessGroupMembers builds a new one at each visit.
    const QoSymbol* first;
    size_t count;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const QoSymbol& operator[](size_t index) const { return first[index]; }
};
} // namespace

struct QoXMLValidatorSampleXMLGeneratorImpl::Candidates
{
    // Namespace text to (namespace, weight), ordered by text.
    std::map<std::u16string, std::pair<QoSymbol, uint64_t>> weights;
};

// A choice's cheapest branch so far (minimise): its cost, what it projected and, once a later branch
// began, its decisions.
struct QoXMLValidatorSampleXMLGeneratorImpl::ChoiceBest
{
    // The slice of decisions from the group's mark onward, branch number first, ready to be put
    // back as a whole.
    std::vector<uint64_t> savedDecisions;
    uint64_t cost = UINT64_MAX;
    uint64_t projected = 0;
};

// One frame of the walk. A deep grammar holds hundreds of thousands of them at once: the fields are
// ordered and sized to keep the frame small, and a choice's best branch lives apart.
struct QoXMLValidatorSampleXMLGeneratorImpl::TFrame
{
    // The component the frame was pushed with. current may be replaced by an expanded particle,
    // while onStack and the failure report go on using this one.
    QoSymbol initial;
    QoSymbol current;
    QoSymbol hint;
    QoSymbol valueConstraint;
    QoSymbol content;
    std::vector<QoSymbol> members;
    // A DTD content group's members kept for the run, or a model group's own particles, in place of
    // members.
    const DTDGroup* group = nullptr;
    const std::vector<QoSymbol>* particles = nullptr;
    // Serves the attribute walk of types and DTD elements and the member walk of groups, which run
    // in different frames.
    size_t memberIndex = 0;
    QoXMLData* node = nullptr;
    // Where the decisions of the term begin in the final pass; each further copy rewinds the
    // cursor to this place.
    size_t savedCursor = 0;
    // Two uses: the copies still to make in an occurrence frame, and the number of the branch
    // under trial in a group frame.
    uint64_t count = 0;
    // Length of decisions when the frame was pushed. Cutting back to it drops whatever the frame
    // and its subtree recorded.
    size_t decisionMark = 0;
    std::unique_ptr<ChoiceBest> best;
    // This and the other values at start put the run's totals back when the frame fails.
    uint64_t costAtStart = 0;
    uint64_t totalAtStart = 0;
    uint64_t namespacedAtStart = 0;
    uint64_t projectedAtStart = 0;
    // Shared with the run until a weight changes; CountNamespaceUse then writes to a copy, so this
    // one keeps the old weights.
    std::shared_ptr<Candidates> candidatesAtStart;
    // How many copies of this frame's subtree the final pass makes.
    uint64_t multiplier = 1;
    FrameKind kind = FrameKind::Other;
    // 0 no branch noted, 2 the best branch is the one just walked, 1 the best branch is saved.
    int8_t choiceState = 0;
    // 1 when text made here belongs to an element, 2 when it belongs to an attribute, 0 where no
    // caller has set it.
    int8_t textKind = 0;
    // 1 for one occurrence pushed by ProcessOccurrences, 2 for a name in mixed content, 3 where
    // the element may be made nil, else 0.
    int8_t mode = 0;
    // Handler phase: attributes, content, after content.
    int8_t phase = 0;
    // A DTD particle's occurrences, read at its first visit (see DTDOccurrences), and a DTD group's
    // kind (see DTDGroupKind).
    uint8_t occurs = 0;
    uint8_t groupKind = 0;
    bool defaultInScopeAtStart = false;
    bool root = false;
    bool fixed = false;
    bool nil = false;
    bool contentIsParticle = false;
};

QoXMLValidatorSampleXMLGeneratorImpl::~QoXMLValidatorSampleXMLGeneratorImpl() = default;

inline QoXMLValidatorSampleXMLGeneratorImpl::TFrame&
QoXMLValidatorSampleXMLGeneratorImpl::FrameStack::operator[](size_t index)
{
    // The quotient picks the block and the remainder the slot. Blocks stay where they are when
    // more are added, so a reference to a frame holds while further frames are pushed; handlers
    // rely on that.
    return blocks[index / BlockSize][index % BlockSize];
}

inline const QoXMLValidatorSampleXMLGeneratorImpl::TFrame&
QoXMLValidatorSampleXMLGeneratorImpl::FrameStack::operator[](size_t index) const
{
    return blocks[index / BlockSize][index % BlockSize];
}

inline QoXMLValidatorSampleXMLGeneratorImpl::TFrame& QoXMLValidatorSampleXMLGeneratorImpl::FrameStack::back()
{
    // Needs at least one frame: with count 0 the index would wrap around.
    return (*this)[count - 1];
}

QoXMLValidatorSampleXMLGeneratorImpl::TFrame& QoXMLValidatorSampleXMLGeneratorImpl::FrameStack::emplace_back()
{
    // True when the next index lies past the blocks held, both at the start and after each full
    // block. Blocks emptied by pops are kept, so a stack that shrinks and grows again allocates
    // nothing new.
    if (count / BlockSize == blocks.size())
        blocks.push_back(static_cast<TFrame*>(
            ::operator new(BlockSize * sizeof(TFrame), std::align_val_t(alignof(TFrame)))));
    // The block is raw memory, so the frame is constructed in place. count rises afterwards, so a
    // constructor that throws leaves no half-made frame to be destroyed later.
    TFrame* frame = new (&blocks[count / BlockSize][count % BlockSize]) TFrame();
    ++count;
    return *frame;
}

void QoXMLValidatorSampleXMLGeneratorImpl::FrameStack::pop_back()
{
    --count;
    // Ends the frame's life but leaves its memory in the block for the next push.
    std::destroy_at(&(*this)[count]);
}

void QoXMLValidatorSampleXMLGeneratorImpl::FrameStack::clear()
{
    while (count)
        pop_back();
}

QoXMLValidatorSampleXMLGeneratorImpl::FrameStack::~FrameStack()
{
    // The frames must be destroyed before their blocks go, because releasing raw memory runs no
    // destructors. The alignment given to delete has to match the one given to new.
    clear();
    for (TFrame* block : blocks)
        ::operator delete(block, std::align_val_t(alignof(TFrame)));
}

QoXMLValidatorSampleXMLGeneratorImpl::FrameKind
QoXMLValidatorSampleXMLGeneratorImpl::KindOf(const QoSymbol& component)
{
    if (!component.GetPointer())
        return FrameKind::Other;
    const void* cls = component.GetClass();
    // A linear search will do for the handful of component classes. Keeping the answer per class
    // requires that KindOfClass depend on the class alone, not on what a component contains.
    for (const auto& [known, kind] : kindsOfClasses)
        if (known == cls)
            return kind;
    const FrameKind kind = KindOfClass(component);
    kindsOfClasses.emplace_back(cls, kind);
    return kind;
}

QoXMLValidatorSampleXMLGeneratorImpl::FrameKind
QoXMLValidatorSampleXMLGeneratorImpl::KindOfClass(const QoSymbol& component)
{
    // The first test that matches decides, so a class that would pass two of them takes the
    // earlier kind.
    if (AsElementDeclaration(component))
        return FrameKind::Element;
    if (GetElementDecl(component))
        return FrameKind::DTDElement;
    if (AsComplexType(component))
        return FrameKind::ComplexType;
    if (AsSimpleType(component))
        return FrameKind::SimpleType;
    if (AsAttributeUse(component))
        return FrameKind::AttributeUse;
    if (AsAttributeDeclaration(component))
        return FrameKind::AttributeDeclaration;
    if (GetAttlistDecl(component))
        return FrameKind::DTDAttribute;
    if (AsParticle(component))
        return FrameKind::Particle;
    if (component.IsKindOf(QoXMLVal_contentparticleImpl::GetContentParticleClass()))
        return FrameKind::DTDContentParticle;
    if (component.IsKindOf(QoXMLVal_contentparticle_nameImpl::GetNameParticleClass()))
        return FrameKind::DTDElementName;
    if (AsModelGroup(component))
        return FrameKind::ModelGroup;
    if (AsWildcard(component))
        return FrameKind::Wildcard;
    return FrameKind::Other;
}

// Opens a frame with a snapshot of the run's state, from which CompleteFrame can undo what the
// subtree did. The snapshot is taken before the handler runs, so the frame's own opening decision
// lies after decisionMark and is undone with the rest.
void QoXMLValidatorSampleXMLGeneratorImpl::PushFrame(const QoSymbol component, QoXMLData* node,
                                                     int32_t textKind, bool root, const TFrame* parent)
{
    const uint64_t multiplier = parent ? parent->multiplier : 1;
    TFrame& frame = frames.emplace_back();
    frame.kind = KindOf(component);
    frame.initial = component;
    frame.current = component;
    frame.node = node;
    frame.textKind = static_cast<int8_t>(textKind);
    frame.root = root;
    // Marks a frame without a default or fixed value; a caller that has one overwrites this after
    // the push.
    frame.valueConstraint = noValue;
    frame.decisionMark = decisions.size();
    frame.costAtStart = cost;
    frame.totalAtStart = totalWeight;
    frame.namespacedAtStart = namespacedWeight;
    frame.projectedAtStart = projected;
    frame.candidatesAtStart = candidates;
    frame.defaultInScopeAtStart = defaultInScope;
    // Inherited as it is; ProcessOccurrences raises it for the term it pushes.
    frame.multiplier = multiplier;
    if (CountsOnStack(frame.kind))
        onStack.Add(component.GetPointer());
}

void QoXMLValidatorSampleXMLGeneratorImpl::PopFrame()
{
    // Mirrors PushFrame: the same test of the kind and the same pointer, taken from initial
    // because current may have changed. It must come before the frame is destroyed.
    if (CountsOnStack(frames.back().kind))
        onStack.Remove(frames.back().initial.GetPointer());
    frames.pop_back();
}

bool QoXMLValidatorSampleXMLGeneratorImpl::IsOnStack(const QoSymbol& component) const
{
    // The visited frame counts itself: a second frame of the component is the recursion.
    return onStack.Count(component.GetPointer()) > 1;
}

size_t QoXMLValidatorSampleXMLGeneratorImpl::StackCounts::Home(const void* key) const
{
    // The address without its alignment bits, so that components made one after the other (the
    // declarations of a DTD, read in order) lie in slots one after the other and a deep walk
    // sweeps the table in order instead of jumping about it; each megabyte of addresses is moved
    // by a hash of its number, so that addresses a table size apart do not meet in the same slots.
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    // The number of slots is a power of two, so the mask takes the remainder. Two components 0x30
    // bytes apart in the same megabyte get homes three slots apart, wrapping at the end of the
    // table.
    return static_cast<size_t>((bits >> 4) + (bits >> 20) * 0x9E3779B97F4A7C15ull) & (slots.size() - 1);
}

size_t QoXMLValidatorSampleXMLGeneratorImpl::StackCounts::Find(const void* key) const
{
    const size_t mask = slots.size() - 1;
    size_t at = Home(key);
    // Linear probing that ends at the key or at the first free slot. It needs a table with a free
    // slot, or it would not end; Add sees to that by growing in time.
    while (slots[at].key != nullptr && slots[at].key != key)
        at = (at + 1) & mask;
    return at;
}

void QoXMLValidatorSampleXMLGeneratorImpl::StackCounts::Grow()
{
    // Sizes run 64, 128, 256 and so on, which the masks in Home and Find require. Each key is
    // placed again because its home depends on the size, and its count moves with it.
    std::vector<Slot> old(std::max<size_t>(64, slots.size() * 2));
    old.swap(slots);
    for (const Slot& slot : old)
        if (slot.key != nullptr)
            slots[Find(slot.key)] = slot;
}

void QoXMLValidatorSampleXMLGeneratorImpl::StackCounts::Add(const void* key)
{
    // At most half full, so that a probe meets a free slot soon.
    if ((used + 1) * 2 > slots.size())
        Grow();
    // Looked up after any growth, since Grow moves the slots. The 32nd key still fits into 64
    // slots, as 32 * 2 is not above 64; the 33rd gives 66 and doubles the table first.
    Slot& slot = slots[Find(key)];
    if (slot.key == nullptr)
    {
        slot.key = key;
        ++used;
    }
    ++slot.count;
}

void QoXMLValidatorSampleXMLGeneratorImpl::StackCounts::Remove(const void* key)
{
    if (slots.empty())
        return;
    size_t hole = Find(key);
    // An unknown key is ignored, and a key added more than once just loses one count. The slot is
    // given up when the count reaches 0.
    if (slots[hole].key == nullptr || --slots[hole].count != 0)
        return;
    // Later keys of the run move back into the hole unless that would put them before their
    // home slot, so that no probe stops short of them.
    const size_t mask = slots.size() - 1;
    for (size_t next = (hole + 1) & mask; slots[next].key != nullptr; next = (next + 1) & mask)
    {
        const size_t home = Home(slots[next].key);
        // Both distances are taken modulo the table size, so the test also holds where a run wraps
        // around. With the hole at 6, a key at 7 whose home is 5 moves back (2 >= 1), while a key
        // at 7 whose home is 7 stays (0 >= 1 fails).
        if (((next - home) & mask) >= ((next - hole) & mask))
        {
            slots[hole] = slots[next];
            hole = next;
        }
    }
    // The hole that is left at the end becomes a free slot; no later key of the run has to be
    // reached across it.
    slots[hole] = Slot();
    --used;
}

uint32_t QoXMLValidatorSampleXMLGeneratorImpl::StackCounts::Count(const void* key) const
{
    if (slots.empty())
        return 0;
    // An absent key leads to a free slot, whose count is 0.
    return slots[Find(key)].count;
}

void QoXMLValidatorSampleXMLGeneratorImpl::StackCounts::clear()
{
    if (used == 0)
        return;
    // Empties the slots but keeps the table's size for the next pass.
    std::fill(slots.begin(), slots.end(), Slot());
    used = 0;
}

// Hands out the recorded numbers in order. Past the end it answers 0, which means leave out, make
// nil or take the first branch, depending on who asks, and marks the replay as out of step.
uint64_t QoXMLValidatorSampleXMLGeneratorImpl::NextDecision()
{
    if (cursor >= decisions.size())
    {
        replayAligned = false;
        return 0;
    }
    return decisions[cursor++];
}

bool QoXMLValidatorSampleXMLGeneratorImpl::CountElements(const TFrame& frame)
{
    // The trial has already held the size to the limit, so the final pass does not count again.
    if (InFinalPass())
        return true;
    // Adds one element for each copy of this place and stops at the largest value instead of
    // wrapping. An element that occurs 4 times in a parent that occurs 3 times has multiplier 12
    // and adds 12.
    projected = projected > UINT64_MAX - frame.multiplier ? UINT64_MAX : projected + frame.multiplier;
    // A limit of 0 means none. On false the handler just ends its visit; Generate looks at
    // boundHit right after it and either falls back to mandatory parts or gives up.
    if (settings.maxGeneratedElements && projected > settings.maxGeneratedElements)
    {
        boundHit = true;
        return false;
    }
    return true;
}

// Returns false when the root cannot be satisfied, when a bound is hit with mandatory parts alone,
// or when the target's xsi:type does not fit. The preparation has an order: namespaces must be
// known before the trial weighs them, and a forced root type before the root is visited.
bool QoXMLValidatorSampleXMLGeneratorImpl::Generate(const QoSymbol& rootComponent, QoXMLData* targetNode)
{
    target = targetNode;
    // Kind 2 fills the element given as target; kind 1 creates a root element below the target.
    if (settings.targetKind == 0)
        settings.targetKind = targetNode && targetNode->IsElement() ? 2 : 1;
    auto* component = rootComponent.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass())
                          ? static_cast<QoXMLVal_SchemaComponentImpl*>(rootComponent.GetPointer())
                          : nullptr;
    if (component)
    {
        if (!validator)
            validator = component->validator;
        if (QoXMLVal_SchemaComponentImpl* schema = component->GetSchema())
        {
            grammarTargetNamespace = schema->GetTargetNamespace();
            grammarLocation = QoString(TextOf(schema->GetDocumentURI()));
            // A schema without a document URI is located by the base URI of its node.
            if (grammarLocation.IsEmpty())
                QoXMLData::ComputeBaseURI(schema->node, grammarLocation, false);
        }
        PrepareNamespaces(rootComponent, targetNode);
    }
    if (QoXMLVal_elementdeclImpl* declaration = GetElementDecl(rootComponent))
    {
        // A DTD grammar: no namespaces; its location is the base URI of the declaration's document.
        dtdGrammar = true;
        QoXMLData::ComputeBaseURI(declaration->GetXMLData(), grammarLocation, false);
        // Once a DTD has been read, its validator may have moved on and dropped its declarations;
        // the DOCTYPE of the entity keeps them, and names are looked up there when the content model
        // finds no declaration of its own. Only spaces that hold the root declaration are taken.
        if (QoXMLVal_XMLValidator_1_0* dtdValidator = declaration->GetDTDValidator())
            if (QoXMLVal_entityImpl* entity = dtdValidator->GetEntityPointer())
            {
                const QoSymbol spaces = GetDTDDeclarationSpaces(entity->doctype);
                const QoSymbol found =
                    spaces.IsNull()
                        ? QoSymbol()
                        : spaces.SetFindPath(u"/elementdecl", TextOf(declaration->GetNameSymbol()), nullptr);
                // The pointers are compared, not the names: a declaration of the same name from
                // another DTD must not bring in its spaces.
                if (found.GetPointer() == rootComponent.GetPointer())
                {
                    dtdSpaces = spaces;
                    dtdElementDecls = spaces.SetFindText(u"/elementdecl");
                }
            }
        const QoSymbol spaces = !dtdSpaces.IsNull() ? dtdSpaces
                                : declaration->GetDTDValidator()
                                    ? declaration->GetDTDValidator()->GetDeclarationSpaces()
                                    : QoSymbol();
        // Names of unparsed entities are the valid values of ENTITY attributes.
        // IsAttributeToGenerate asks the value generator for this list and leaves out an optional
        // attribute when it is empty.
        std::vector<QoSymbol> unparsed;
        if (!spaces.IsNull())
            for (QoSymbol::Iterator it(spaces.SetFindText(u"/GEDecl").NewIteratorImpl()); it.IsValid();
                 it.Next())
                if (const QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(it.GetCurrent()))
                    if (!entity->IsParsed())
                        unparsed.push_back(entity->GetNameSymbol());
        data.SetUnparsedEntities(std::move(unparsed));
    }
    // An xsi:type that cannot be honoured ends the run before anything is walked or made.
    if (!ApplyTargetXSIType(rootComponent, targetNode))
        return false;
    // Optimization 0 looks for the cheapest sample, 1 makes the mandatory parts with the first
    // branch that works, and 2 makes optional parts as well. A fallback overwrites the setting, so
    // the configured value is kept for the warning.
    configuredOptimization = settings.optimization;
    fallback = false;

    // Pass 0 is the trial and pass 1 the final one. A fallback sets pass to -1, which the
    // increment turns into a new trial.
    for (pass = 0; pass < 2; ++pass)
    {
        status = 1;
        cost = 0;
        projected = 0;
        visits = 0;
        frames.clear();
        onStack.clear();
        if (InFinalPass())
        {
            // The trial's weights decide the default namespace, and names depend on it, so this
            // comes before the first node is made.
            ChooseDefaultNamespace();
            cursor = 0;
        }
        else
        {
            totalWeight = 0;
            namespacedWeight = 0;
        }
        // The trial gets no node, so its handlers have nothing to write to.
        PushFrame(rootComponent, InFinalPass() ? targetNode : nullptr, 0, true, nullptr);
        // Tells a handler its first visit from a return after a child has completed. On a return,
        // status holds the child's result.
        bool fresh = true;
        uint64_t depth = 0;
        bool restart = false;
        while (!frames.empty())
        {
            // The top frame is the one visited, and a handler pushes at most one child per visit.
            // Keeping the walk on this stack spares the call stack in deeply nested grammars.
            const size_t index = frames.size() - 1;
            const Step step = Visit(index, fresh, depth);
            // Visits have a limit of their own, because trying branch after branch can take long
            // without making the sample any larger.
            if (!InFinalPass() && settings.maxTrialVisits && ++visits > settings.maxTrialVisits)
                boundHit = true;
            // Depth is not tested with optimization 1. Recursion is caught there by IsOnStack, and
            // there is no smaller mode to change to.
            const bool tooDeep = settings.maxElementDepth != 0 && settings.optimization != 1 &&
                                 depth > settings.maxElementDepth;
            if (boundHit && !tooDeep && settings.optimization == 1)
            {
                // Mandatory-only has nothing smaller to fall back to: give up before any node is made,
                // naming the nearest particle (else the root component).
                boundComponent = rootComponent;
                for (size_t i = frames.size(); i-- > 0;)
                    if (AsParticle(frames[i].current) ||
                        frames[i].current.IsKindOf(QoXMLVal_contentparticle_nameImpl::GetNameParticleClass()))
                    {
                        boundComponent = frames[i].current;
                        break;
                    }
                // boundHit stays set, so the report after the loop names the bound and not a
                // failed component.
                status = 0;
                frames.clear();
                onStack.clear();
                break;
            }
            if (tooDeep || boundHit)
            {
                // Starts over with mandatory parts alone. The decisions belong to the old mode and
                // would not match the questions of the new walk, so they are dropped.
                fallback = true;
                boundHit = false;
                boundComponent = QoSymbol();
                status = 1;
                settings.optimization = 1;
                decisions.clear();
                elementsNeedingXSIType.clear();
                restart = true;
                break;
            }
            if (step == Step::Pushed)
            {
                fresh = true;
                continue;
            }
            fresh = false;
            // depth rose on the element's first visit and falls here once, whatever the result.
            TFrame& frame = frames.back();
            if (frame.kind == FrameKind::Element || frame.kind == FrameKind::DTDElement)
                --depth;
            // The order matters. The failure is noted while the frame still knows its component,
            // CompleteFrame must see status 2 to record the 0, and only then does 2 become success
            // for the parent.
            NoteFailure(frame);
            CompleteFrame(frame);
            if (status == 2)
                status = 1;
            PopFrame();
        }
        if (restart)
        {
            pass = -1;
            continue;
        }
        if (status == 0)
        {
            if (messages)
            {
                if (boundHit)
                    ReportBound();
                else
                    ReportFailure();
            }
            break;
        }
        // Each recorded decision must have been read by now; leftovers mean that the two walks
        // took different ways.
        if (InFinalPass() && cursor != decisions.size())
            replayAligned = false;
    }
    if (messages)
        ReportProblems();
    FinishDocument();
    return status != 0;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::Visit(size_t index, bool fresh, uint64_t& depth)
{
    // Kinds handled as "fresh or completed" push no child, so their first visit is all there is.
    // depth is raised on the first visit of an element and not when its children return.
    switch (frames[index].kind)
    {
    case FrameKind::Element:
        if (fresh)
            ++depth;
        return ProcessElementDeclaration(index, fresh);
    case FrameKind::DTDElement:
        if (fresh)
            ++depth;
        return ProcessDTDElement(index, fresh);
    case FrameKind::ComplexType:
        return ProcessComplexType(index, fresh);
    case FrameKind::SimpleType:
        return fresh ? ProcessSimpleType(index) : Step::Completed;
    case FrameKind::AttributeUse:
        return ProcessAttributeUse(index, fresh);
    case FrameKind::AttributeDeclaration:
        return ProcessAttributeDeclaration(index, fresh);
    case FrameKind::DTDAttribute:
        return fresh ? ProcessDTDAttribute(index) : Step::Completed;
    case FrameKind::Particle:
        return ProcessParticle(index, fresh);
    case FrameKind::DTDContentParticle:
        // A content particle takes two frames of the same component. The outer one handles its
        // occurrences; the inner one, pushed by ProcessOccurrences with mode 1, handles the group
        // itself.
        return frames[index].mode == 1 ? ProcessDTDContentGroup(index, fresh)
                                       : ProcessDTDContentParticle(index, fresh);
    case FrameKind::DTDElementName:
        return ProcessDTDElementName(index, fresh);
    case FrameKind::ModelGroup:
        return ProcessModelGroup(index, fresh);
    case FrameKind::Wildcard:
        return fresh ? ProcessWildcard(index) : Step::Completed;
    case FrameKind::Other:
        break;
    }
    status = 1;
    return Step::Completed;
}

// Settles the run's state when a frame ends. In the trial, success keeps the decisions, failure
// goes back to the snapshot, and an optional failure goes back and leaves a single 0.
void QoXMLValidatorSampleXMLGeneratorImpl::CompleteFrame(TFrame& frame)
{
    if (InFinalPass())
    {
        // An xmlns attribute holds for its element's subtree and not for the siblings after it, so
        // the flag returns to what it was when the frame began.
        defaultInScope = frame.defaultInScopeAtStart;
        return;
    }
    if (status == 1)
    {
        // State 1 means that a later, worse branch was walked after the best one, so its decisions
        // are swapped for the saved ones. In state 2 the best branch's decisions still stand in
        // place.
        if (frame.choiceState == 1)
        {
            decisions.resize(frame.decisionMark);
            decisions.insert(decisions.end(), frame.best->savedDecisions.begin(),
                             frame.best->savedDecisions.end());
        }
        if (frame.choiceState != 0)
        {
            // cost and projected may belong to the last branch tried, or to none if it failed, so
            // the best branch's values are put in for either state.
            cost = frame.best->cost;
            projected = frame.best->projected;
        }
        return;
    }
    // From here the frame has failed, and everything its subtree added is taken back.
    decisions.resize(frame.decisionMark);
    cost = frame.costAtStart;
    projected = frame.projectedAtStart;
    totalWeight = frame.totalAtStart;
    namespacedWeight = frame.namespacedAtStart;
    candidates = frame.candidatesAtStart;
    // Takes the place of the 1 recorded at the start. The final pass reads 0 here and leaves the
    // particle out, or makes the element nil.
    if (status == 2)
        decisions.push_back(0);
}

void QoXMLValidatorSampleXMLGeneratorImpl::NoteChoiceBranch(TFrame& frame)
{
    // Only a strictly cheaper branch replaces the best, so the first of equal ones wins: costs 3,
    // 2 and 2 pick the second branch. Its decisions are not copied yet, as they still stand at the
    // end of decisions.
    if (frame.choiceState == 0 || cost < frame.best->cost)
    {
        if (!frame.best)
            frame.best = std::make_unique<ChoiceBest>();
        frame.choiceState = 2;
        frame.best->cost = cost;
        frame.best->projected = projected;
    }
}

void QoXMLValidatorSampleXMLGeneratorImpl::BeginChoiceBranch(TFrame& frame)
{
    // The best branch is saved just before its decisions are cut away. With costs 4, 2 and 5, the
    // first is saved when the second begins, the second when the third begins; the third is not
    // cheaper, the state stays 1, and CompleteFrame puts the second back.
    if (frame.choiceState == 2)
    {
        frame.best->savedDecisions.assign(decisions.begin() + static_cast<std::ptrdiff_t>(frame.decisionMark),
                                          decisions.end());
        frame.choiceState = 1;
    }
    // Each branch starts from the cost the group started with, so the costs compare branch with
    // branch.
    decisions.resize(frame.decisionMark);
    cost = frame.costAtStart;
    projected = frame.projectedAtStart;
    // The branch number stands before the branch's own decisions, because ProcessGroupMembers
    // reads it first in the final pass.
    Record(frame.count);
}

// ---- XML Schema components ----

bool QoXMLValidatorSampleXMLGeneratorImpl::ApplyTargetXSIType(const QoSymbol& root, QoXMLData* targetNode)
{
    // Lets an xsi:type already on the target choose the root's type. True means go on, with
    // forcedRootType set if the attribute was found; false means that it names a type this element
    // cannot take.
    QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(root);
    if (settings.targetKind == 1 || !element || !targetNode || !targetNode->IsElement())
        return true;
    QoXMLData* found = nullptr;
    for (QoXMLDataChildPos pos = targetNode->BeginChildren(); !targetNode->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* attribute = pos->node;
        if (!attribute->IsAttribute())
            continue;
        const std::u16string name = attribute->GetName();
        const size_t colon = name.find(u':');
        // A name without a prefix cannot be in the instance namespace, as a default namespace does
        // not apply to attributes.
        if (name.substr(colon == std::u16string::npos ? 0 : colon + 1) != u"type" ||
            colon == std::u16string::npos)
            continue;
        // The prefix may be any; the namespace it is bound to decides, not the text "xsi".
        const char16_t* ns = targetNode->LookupNamespaceURI(name.substr(0, colon).c_str());
        if (ns && std::u16string(ns) == GeneratorInstanceNamespace)
            found = attribute;
    }
    if (!found)
        return true;
    std::u16string value = TextOf(QoSymbol(found->GetText()));
    // White space around the name is no part of a QName value.
    while (!value.empty() && (value.back() == u' ' || value.back() == u'\t' || value.back() == u'\n'))
        value.pop_back();
    while (!value.empty() && (value.front() == u' ' || value.front() == u'\t' || value.front() == u'\n'))
        value.erase(0, 1);
    const size_t colon = value.find(u':');
    const std::u16string prefix = colon == std::u16string::npos ? std::u16string() : value.substr(0, colon);
    const std::u16string local = colon == std::u16string::npos ? value : value.substr(colon + 1);
    const char16_t* ns = targetNode->LookupNamespaceURI(prefix.c_str());
    // A prefix that is not bound makes the value unusable. Without a prefix, ns is the default
    // namespace in scope or none, since QName values do take the default.
    if (!prefix.empty() && (!ns || !*ns))
        return false;
    QoXMLVal_SchemaComponentImpl* schemaComponent = element->GetSchema();
    auto* schema = schemaComponent && schemaComponent->GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass()
                       ? static_cast<QoXMLVal_SchemaImpl*>(schemaComponent)
                       : nullptr;
    if (!schema)
        return false;
    // Find goes by the local name, so the namespace is compared apart from it; null and empty both
    // mean none.
    const QoSymbol type = schema->Find(SymbolSpaceTypes, local.c_str());
    if (!type.GetPointer() || std::u16string(TextOf(QoSymbol(ns ? ns : u""))) !=
                                  std::u16string(TextOf(AsSchemaComponentOf(type)->GetTargetNamespace())))
        return false;
    // The element and its declared type can each forbid kinds of derivation, so their sets are
    // joined.
    uint32_t blocking = element->disallowedSubstitutions;
    if (QoXMLVal_ComplexTypeDefinitionImpl* declared = ComplexOf(element->typeDefinition))
        blocking |= declared->GetBlock();
    bool derived = false;
    if (QoXMLVal_ComplexTypeDefinitionImpl* complex = ComplexOf(type))
    {
        derived = complex->IsValidlyDerivedFrom(element->typeDefinition, blocking, false);
        // An abstract type may not be the type of an element in a document, even if it is properly
        // derived.
        if (derived && complex->IsAbstract())
            return false;
    }
    else if (QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(type))
        derived = AsSimpleType(element->typeDefinition) &&
                  simple->IsValidlyDerivedFrom(AsSimpleType(element->typeDefinition), blocking, false);
    if (!derived)
        return false;
    forcedRootType = type;
    return true;
}

QoSymbol QoXMLValidatorSampleXMLGeneratorImpl::ResolveElementType(const QoSymbol& elementSymbol,
                                                                  bool& abstractType)
{
    // Answers the declared type or, if that is an abstract complex type, the first concrete type
    // validly derived from it; null if there is none or the search is off. abstractType stays true
    // even when a replacement is found, because the document must then name it in xsi:type.
    QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(elementSymbol);
    abstractType = false;
    QoXMLVal_ComplexTypeDefinitionImpl* declared = ComplexOf(element->typeDefinition);
    if (!declared || !declared->IsAbstract())
        return element->typeDefinition;
    abstractType = true;
    // A null answer is cached too, so a fruitless search is not repeated for the same element.
    auto cached = typeCache.find(element);
    if (cached != typeCache.end())
        return cached->second;
    QoSymbol result;
    if (!settings.tryNonAbstractTypes)
        return result;
    const uint32_t blocking = element->disallowedSubstitutions | declared->GetBlock();
    QoXMLVal_SchemaComponentImpl* schemaComponent = element->GetSchema();
    if (schemaComponent && schemaComponent->GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
    {
        // Every type the grammar of the element's namespace holds, in the schema's order.
        auto* schema = static_cast<QoXMLVal_SchemaImpl*>(schemaComponent);
        for (const QoSymbol& candidate : schema->GetGlobals())
        {
            QoXMLVal_ComplexTypeDefinitionImpl* complex = ComplexOf(candidate);
            if (!complex || complex == declared || complex->IsAbstract())
                continue;
            // The first type that fits ends the search, so the result depends on the order of the
            // globals.
            if (complex->IsValidlyDerivedFrom(element->typeDefinition, blocking, false))
            {
                result = candidate;
                break;
            }
        }
    }
    typeCache[element] = result;
    return result;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessElementDeclaration(size_t index, bool fresh)
{
    // The first visit does all the work and pushes the type. On the return the type's status
    // stands as the element's own.
    if (!fresh)
        return Step::Completed;
    TFrame& frame = frames[index];
    QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(frame.current);
    if (!frame.root && !settings.generateNestedElements)
    {
        status = 1;
        return Step::Completed;
    }
    // An abstract element cannot appear itself. At the enclosing particle, NoteFailure makes the
    // particle the failed component and this element its cause.
    if (element->IsAbstract())
    {
        failureComponent = frame.current;
        status = 0;
        return Step::Completed;
    }
    if (!CountElements(frame))
        return Step::Completed;
    // Other elements are counted by their particle in ProcessOccurrences, with the number of
    // copies; the root has no particle.
    if (frame.root)
        CountNamespaceUse(frame, frame.current, 1);
    // XML Schema does not allow xsi:nil on an element with a fixed value. Mode 3 is handed to the
    // type frame, which settles whether the element becomes nil.
    if (settings.nillablesNonMandatory && element->IsNillable() && !ConstraintFixed(element->valueConstraint))
        frame.mode = 3;
    QoSymbol type;
    bool abstractType = false;
    if (frame.root && forcedRootType.GetPointer())
        type = forcedRootType;
    else
        type = ResolveElementType(frame.current, abstractType);
    QoXMLData* node = frame.node;
    if (InFinalPass())
    {
        // With kind 2 the root already exists as the target and is filled in place.
        if (!frame.root || settings.targetKind == 1)
        {
            // An unprefixed type name in xsi:type resolves to the default namespace of the same
            // element. An element whose type has no namespace therefore must not depend on that
            // default for its own name.
            const bool defaultAllowed =
                !type.GetPointer() || !IsEmptySymbol(AsSchemaComponentOf(type)->GetTargetNamespace());
            node = CreateElement(frame.node, element->GetComponentName(), element->GetTargetNamespace(),
                                 defaultAllowed);
        }
        // Written before the type's attributes and content are made. If no type was found, the
        // attribute carries a text for the user to replace.
        if (abstractType && (settings.tryNonAbstractTypes || settings.targetKind == 1))
            AddXSIType(frame.current, node, type);
    }
    // Without a usable type the element stays empty and still counts as success; a problem line
    // tells the user. AddXSIType may already have noted its attribute as the first open place, and
    // that one is kept in preference to the element.
    if (!type.GetPointer())
    {
        status = 1;
        if (InFinalPass())
        {
            if (!firstOpenXSIType && node)
                firstOpenXSIType = node;
            // insert tells whether the component is new, so it is listed once however many copies
            // are made.
            if (problemSeen.insert(element).second)
                elementsNeedingXSIType.push_back(frame.current);
        }
        return Step::Completed;
    }
    const int8_t mode = frame.mode;
    QoSymbol hint;
    if (settings.useSampleValueHints)
    {
        const QoXMLValidatorSampleXMLDataGenerator::HintEntry& hints =
            data.GetSampleValueHints(frame.current);
        if (!hints.exampleValues.empty() || !hints.enumerationValues.empty())
            hint = frame.current;
    }
    // A default or fixed value of the element travels with the type frame and its content down to
    // where the text is written.
    QoSymbol value = noValue;
    bool fixed = false;
    if (element->valueConstraint.GetPointer())
    {
        value = ConstraintValue(element->valueConstraint);
        fixed = ConstraintFixed(element->valueConstraint);
    }
    const QoSymbol current = frame.current;
    PushFrame(type, node, 1, false, &frames[index]);
    TFrame& child = frames.back();
    child.mode = mode;
    child.hint = hint;
    child.valueConstraint = value;
    child.fixed = fixed;
    status = 1;
    return Step::Pushed;
}

bool QoXMLValidatorSampleXMLGeneratorImpl::IsAttributeToGenerate(const QoSymbol& member) const
{
    // The answer depends on the grammar and the settings alone. Both passes get the same one, so
    // attributes need no recorded decision.
    if (const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(member))
    {
        const int32_t kind = GetAttlistDeclDefaultKind(member);
        if (kind == QoXMLVal_AttlistDeclImpl::DefaultRequired)
            return true;
        // An optional ENTITY attribute without a declared unparsed entity to name is left out.
        const int32_t type = definition->GetType();
        if ((type == QoXSENTITY || type == QoXSENTITIES) &&
            kind == QoXMLVal_AttlistDeclImpl::DefaultImplied && data.GetUnparsedEntities().empty())
            return false;
        return settings.generateNonMandatoryAttributes;
    }
    if (QoXMLVal_AttributeUseImpl* use = AsAttributeUse(member))
        return use->IsRequired() || settings.generateNonMandatoryAttributes;
    // A member that is neither a DTD definition nor an attribute use counts as optional.
    return settings.generateNonMandatoryAttributes;
}

bool QoXMLValidatorSampleXMLGeneratorImpl::PushNextAttribute(size_t index, bool fresh)
{
    // Pushes the next attribute to make. True means that the caller must end its visit, either
    // because a frame was pushed or, with the stack unchanged, because an attribute failed. False
    // means that none is left, and status is then 1.
    TFrame& frame = frames[index];
    if (!fresh)
    {
        if (status == 0)
            return true;
        ++frame.memberIndex;
    }
    while (frame.memberIndex < frame.members.size() &&
           !IsAttributeToGenerate(frame.members[frame.memberIndex]))
        ++frame.memberIndex;
    status = 1;
    if (frame.memberIndex >= frame.members.size())
        return false;
    const QoSymbol member = frame.members[frame.memberIndex];
    PushFrame(member, frame.node, frame.textKind, frame.root, &frames[index]);
    return true;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessComplexType(size_t index, bool fresh)
{
    // Works in three phases: attributes, content, and what follows the content. The phase is kept
    // in the frame, as each pushed child ends the visit.
    TFrame* frame = &frames[index];
    QoXMLVal_ComplexTypeDefinitionImpl* complex = ComplexOf(frame->current);
    if (fresh)
    {
        // A type open inside itself would not end. If the element may be nil it is closed that
        // way, without its attributes; otherwise the failure climbs until an optional part or
        // another branch absorbs it. The final pass meets the same stack, so nothing is recorded.
        if (IsOnStack(frame->current))
        {
            if (frame->mode != 3)
            {
                failureComponent = frame->current;
                status = 0;
                return Step::Completed;
            }
            frame->nil = true;
            frame->phase = 1;
        }
        else
        {
            complex->CollectAttributeUses(frame->members, true);
            frame->memberIndex = 0;
            frame->phase = 0;
        }
    }
    if (frame->phase == 0)
    {
        // A true result with no frame above this one means that an attribute failed, so the type
        // completes with that failure.
        if (PushNextAttribute(index, fresh))
            return frames.size() - 1 > index ? Step::Pushed : Step::Completed;
        frame = &frames[index];
        frame->phase = 1;
    }
    if (frame->phase == 1)
    {
        frame->phase = 2;
        frame->content = complex->contentType;
        frame->contentIsParticle = AsParticle(frame->content) != nullptr;
        // With optimization 0 or 1 an element that may be nil is nil at once. Optimization 2
        // records 1 and tries the content; if that fails, this method ends with status 2,
        // CompleteFrame leaves 0 in place of the 1, and the final pass reads it as nil. Attributes
        // record nothing, so this is the frame's first number.
        if (frame->mode == 3 && !frame->nil)
        {
            if (settings.optimization != 2)
                frame->nil = true;
            else if (InFinalPass())
                frame->nil = NextDecision() == 0;
            else
                Record(1);
        }
        if (frame->nil)
        {
            if (InFinalPass())
                AddXSINil(frame->node);
            return Step::Completed;
        }
        // A fixed value of mixed content is its whole text: element children would void it, so an
        // emptiable content model is left empty in every mode.
        const bool fixedMixed = frame->fixed && !IsNoValue(frame->valueConstraint) && complex->IsMixed() &&
                                frame->contentIsParticle &&
                                QoXMLVal_ParticleImpl::IsEmptiable(frame->content, emptiableGroups);
        // Simple content goes on whatever the optimization is. A particle goes on if optional
        // parts are wanted or if it cannot be empty.
        const bool generate = frame->content.GetPointer() && !fixedMixed &&
                              (settings.optimization == 2 || !frame->contentIsParticle ||
                               !QoXMLVal_ParticleImpl::IsEmptiable(frame->content, emptiableGroups));
        if (!generate)
        {
            // Mixed content without its elements still gets text.
            if (InFinalPass() && complex->IsMixed() && frame->contentIsParticle)
                AddMixedText(*frame);
            return Step::Completed;
        }
        // A hint from the element goes before one found for the type.
        QoSymbol hint = frame->hint;
        if (settings.useSampleValueHints && !hint.GetPointer())
            hint = data.FindComplexTypeWithSampleHints(frame->current);
        const int8_t mode = frame->mode;
        const QoSymbol value = frame->valueConstraint;
        const bool fixed = frame->fixed;
        // The node is passed down unchanged: the type, its content and the groups inside all write
        // into the element's node.
        PushFrame(frame->content, frame->node, frame->textKind, frame->root, frame);
        TFrame& child = frames.back();
        child.mode = mode;
        child.valueConstraint = value;
        child.fixed = fixed;
        child.hint = hint;
        status = 1;
        return Step::Pushed;
    }
    // After the content.
    if (status != 0)
    {
        // The walk may have ended without a child element, for example when each particle was left
        // out. The text goes in then, as it does for content that was not walked.
        if (InFinalPass() && complex->IsMixed() && frame->contentIsParticle && frame->node &&
            !frame->node->GetFirstChildElement())
            AddMixedText(*frame);
    }
    else if (frame->mode == 3)
        status = 2;
    return Step::Completed;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessAttributeUse(size_t index, bool fresh)
{
    if (!fresh)
        return Step::Completed;
    QoXMLVal_AttributeUseImpl* use = AsAttributeUse(frames[index].current);
    const QoSymbol declaration = use->attributeDeclaration;
    // Without a declaration there is nothing to name, and the use ends with the status it was
    // pushed with.
    if (!declaration.GetPointer())
        return Step::Completed;
    PushFrame(declaration, frames[index].node, frames[index].textKind, frames[index].root, &frames[index]);
    // The constraint of the use goes before the declaration's: ProcessAttributeDeclaration looks
    // at its own only if the frame holds none.
    if (use->valueConstraint.GetPointer())
    {
        frames.back().valueConstraint = ConstraintValue(use->valueConstraint);
        frames.back().fixed = ConstraintFixed(use->valueConstraint);
    }
    status = 1;
    return Step::Pushed;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessAttributeDeclaration(size_t index, bool fresh)
{
    if (!fresh)
        return Step::Completed;
    status = 1;
    if (!settings.generateAttributes)
        return Step::Completed;
    // Frames stay where they are: the reference outlives the push below.
    const TFrame& copy = frames[index];
    QoXMLVal_AttributeDeclarationImpl* declaration = AsAttributeDeclaration(copy.current);
    QoXMLData* attribute = nullptr;
    // In the trial attribute stays null, and the type frame pushed below writes nothing.
    if (InFinalPass())
        attribute =
            CreateAttribute(copy.node, declaration->GetComponentName(), declaration->GetTargetNamespace());
    // The attribute is already in place by now, so ending here leaves it with empty text.
    if (!settings.fillAttributesWithData || !declaration->typeDefinition.GetPointer())
        return Step::Completed;
    QoSymbol hint;
    if (settings.useSampleValueHints)
    {
        const QoXMLValidatorSampleXMLDataGenerator::HintEntry& hints = data.GetSampleValueHints(copy.current);
        if (!hints.exampleValues.empty() || !hints.enumerationValues.empty())
            hint = copy.current;
    }
    QoSymbol value = copy.valueConstraint;
    bool fixed = copy.fixed;
    if (IsNoValue(value) && declaration->valueConstraint.GetPointer())
    {
        value = ConstraintValue(declaration->valueConstraint);
        fixed = ConstraintFixed(declaration->valueConstraint);
    }
    // With this setting an attribute without a default or fixed value keeps its empty text.
    if (settings.onlyGivenAttributeValues && IsNoValue(value))
        return Step::Completed;
    PushFrame(declaration->typeDefinition, attribute, 2, false, &copy);
    TFrame& child = frames.back();
    child.hint = hint;
    child.valueConstraint = value;
    child.fixed = fixed;
    return Step::Pushed;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessSimpleType(size_t index)
{
    TFrame& frame = frames[index];
    // A simple type does not fail. The trial returns at once with the status set at the push, and
    // in the final pass a value that cannot be made becomes the placeholder.
    if (!InFinalPass() || !frame.node)
        return Step::Completed;
    if (!((frame.textKind == 1 && settings.fillElementsWithData) ||
          (frame.textKind == 2 && settings.fillAttributesWithData)))
        return Step::Completed;
    // The context is an element even when the value is for an attribute. It is cleared right after
    // the call, so that it does not outlast this value.
    QoXMLData* context = frame.node->IsAttribute() ? frame.node->GetParent() : frame.node;
    data.SetContextElement(context);
    QoSymbol value;
    const bool made =
        data.AssignSample(frame.current, value, frame.valueConstraint, frame.hint, frame.fixed, false);
    data.SetContextElement(nullptr);
    if (!made)
    {
        SetPlaceholderText(frame, frame.current);
        return Step::Completed;
    }
    // Quotes, tabs and line feeds need escaping in attribute values but not in element text, hence
    // the test of textKind.
    const std::u16string text = Escaped(TextOf(value), frame.textKind == 2);
    if (frame.textKind == 2)
        frame.node->SetTextUndoable(text.c_str(), settings.changeRecorder);
    else
        AppendText(frame.node, text);
    return Step::Completed;
}

void QoXMLValidatorSampleXMLGeneratorImpl::AppendText(QoXMLData* node, const std::u16string& text)
{
    // Empty text adds no node, so an empty value leaves the element without children.
    if (!node || text.empty())
        return;
    // An attribute has one text, which is replaced; an element gets a further text node behind
    // what it already holds.
    if (node->IsAttribute())
    {
        node->SetTextUndoable(text.c_str(), settings.changeRecorder);
        return;
    }
    node->AppendChild(new QoXMLDataText(text.c_str(), node->GetStore()), settings.changeRecorder);
}

void QoXMLValidatorSampleXMLGeneratorImpl::SetPlaceholderText(TFrame& frame, const QoSymbol& type)
{
    // The placeholder is written even without a message list; just the notes for the problem lines
    // depend on one.
    AppendText(frame.node, Escaped(settings.placeholderText.c_str(), frame.textKind == 2));
    if (!messages)
        return;
    if (!firstPlaceholder)
        firstPlaceholder = frame.node;
    // The set is shared by types, elements, wildcards and DTD attributes. Its keys are the
    // addresses of the components, so entries of different kinds do not collide.
    if (problemSeen.insert(type.GetPointer()).second)
        typesWithoutSample.push_back(type);
}

void QoXMLValidatorSampleXMLGeneratorImpl::AddMixedText(TFrame& frame)
{
    if (!settings.fillElementsWithData || !frame.node)
        return;
    QoSymbol value;
    // The frame's default or fixed value is passed along, so mixed content can carry it as its
    // text.
    data.AssignPlainTextSample(value, frame.valueConstraint, QoSymbol());
    // Text nodes hold markup as written: a default such as "a & b" must not come out raw.
    AppendText(frame.node, Escaped(TextOf(value), false));
}

void QoXMLValidatorSampleXMLGeneratorImpl::AddXSINil(QoXMLData* node)
{
    if (!node)
        return;
    // The name is built from the namespace, so it takes the prefix that the map in use has for it.
    const std::u16string name = MakeAttributeName(node, QoSymbol(u"nil"), xsiNamespace);
    node->AppendNewAttribute(name.c_str(), u"true", settings.changeRecorder);
}

void QoXMLValidatorSampleXMLGeneratorImpl::AddXSIType(const QoSymbol& elementSymbol, QoXMLData* node,
                                                      const QoSymbol& type)
{
    if (!node)
        return;
    QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(elementSymbol);
    // A default namespace declared here for the type's name would also take in the element's own
    // unprefixed name, so it is ruled out when the element has no namespace.
    const bool defaultAllowed = !IsEmptySymbol(element->GetTargetNamespace());
    const QoSymbol named = type.GetPointer() ? type : element->typeDefinition;
    QoXMLVal_SchemaComponentImpl* component = AsSchemaComponentOf(named);
    QoXMLData* declaration = nullptr;
    // The value is a QName, which unlike an attribute name may use the default namespace, so it is
    // built the way element names are. If it needs an xmlns attribute to resolve, that one is
    // appended before xsi:type.
    std::u16string value = MakeElementName(node, component->GetComponentName(),
                                           component->GetTargetNamespace(), &declaration, defaultAllowed);
    if (declaration)
        node->AppendChild(declaration, settings.changeRecorder);
    // No valid type name but a text telling the user what belongs here; firstOpenXSIType leads the
    // problem line to it.
    if (!type.GetPointer())
        value = u"a type derived from " + value;
    const std::u16string name = MakeAttributeName(node, QoSymbol(u"type"), xsiNamespace);
    QoXMLData* attribute =
        node->AppendNewAttribute(name.c_str(), Escaped(value.c_str(), true).c_str(), settings.changeRecorder);
    if (!type.GetPointer() && !firstOpenXSIType)
        firstOpenXSIType = attribute;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step QoXMLValidatorSampleXMLGeneratorImpl::ProcessParticle(size_t index,
                                                                                                 bool fresh)
{
    // A particle with a substitution group is replaced by its expansion on the first visit, and
    // later visits find it in current. Particles without one are remembered, which spares the
    // attempt for further copies and for the final pass.
    if (fresh && !unexpandedParticles.count(frames[index].current.GetPointer()))
    {
        const QoSymbol expanded = QoXMLVal_ParticleImpl::ExpandSubstitutionGroup(frames[index].current);
        if (expanded.GetPointer())
            frames[index].current = expanded;
        else
            unexpandedParticles.emplace(frames[index].current.GetPointer(), frames[index].current);
    }
    QoXMLVal_ParticleImpl* particle = AsParticle(frames[index].current);
    return ProcessOccurrences(index, fresh, particle->term, particle->minOccurs, particle->maxOccurs);
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessOccurrences(size_t index, bool fresh, const QoSymbol& term,
                                                         uint32_t minimum, uint32_t maximum)
{
    // Shared by schema particles, DTD groups and DTD names. Each caller must give the same term
    // and range at each visit of a frame, because count and the recorded decision depend on them.
    TFrame* frame = &frames[index];
    // Without a term there is nothing to make: a failure if it is required, success if it is
    // optional. Neither pass records or reads a number on this path.
    if (!term.GetPointer())
    {
        if (minimum > 0)
        {
            failureComponent = frame->current;
            status = 0;
        }
        return Step::Completed;
    }
    // Brings repeatCount into the allowed range. With repeatCount 2, the range 3 to 5 gives 3, 0
    // to 1 gives 1, and 1 to unbounded gives 2.
    uint64_t n = settings.repeatCount < minimum   ? minimum
                 : maximum < settings.repeatCount ? maximum
                                                  : settings.repeatCount;
    if (fresh)
    {
        frame->count = n;
        if (minimum == 0)
        {
            // An optional wildcard is left out in both passes, so it needs no number.
            if (AsWildcard(term))
            {
                status = 1;
                return Step::Completed;
            }
            if (InFinalPass())
            {
                if (NextDecision() == 0)
                {
                    status = 1;
                    return Step::Completed;
                }
            }
            else if (n == 0)
            {
                // Nothing to simulate: the final pass reads the 0 and makes nothing.
                Record(0);
                status = 1;
                return Step::Completed;
            }
            else
                Record(1);
        }
        // Taken after the frame's own number was read, so that a rewind repeats the decisions
        // inside the term but not this one.
        if (InFinalPass())
            frame->savedCursor = cursor;
    }
    else
    {
        // An optional particle absorbs the failure: status 2 makes CompleteFrame drop the subtree
        // and leave 0. A required one passes the failure on.
        if (status == 0)
        {
            if (minimum == 0)
                status = 2;
            return Step::Completed;
        }
        // FrameKind::Other turns the counting off in the final pass, where cost and weights are no
        // longer used.
        const FrameKind termKind = InFinalPass() ? FrameKind::Other : KindOf(term);
        if (termKind == FrameKind::Element || termKind == FrameKind::DTDElement)
        {
            // Each element adds its number of copies, and elements inside it have added theirs
            // already. Under optimization 0 these sums decide between the branches of a choice.
            cost += n;
            if (termKind == FrameKind::Element)
                CountNamespaceUse(*frame, term, n);
        }
    }
    if (fresh || InFinalPass())
    {
        if (InFinalPass())
        {
            // The final pass pushes the term once per copy. With n = 2 the first visit leaves 1
            // and pushes, the second leaves 0 and pushes, and the third ends here.
            if (frame->count == 0)
                return Step::Completed;
            --frame->count;
            // Each copy replays the same decisions. After the last one the cursor stands behind
            // them, where the next component's begin.
            cursor = frame->savedCursor;
        }
        const uint64_t multiplier = frame->multiplier;
        PushFrame(term, frame->node, frame->textKind, frame->root, frame);
        TFrame& child = frames.back();
        child.mode = 1;
        // The trial pass simulates one occurrence for all n: what it counts stands for n copies.
        child.multiplier = SaturatingProduct(multiplier, n);
        status = 1;
        return Step::Pushed;
    }
    return Step::Completed;
}

// Depends on the grammar alone, so ProcessGroupMembers can pass over the same members in both
// passes without recording it. Kinds not listed are not skipped.
bool QoXMLValidatorSampleXMLGeneratorImpl::IsSkippableMember(const QoSymbol& member)
{
    // The member's class decides, as it does for its frame.
    switch (KindOf(member))
    {
    case FrameKind::Particle:
        return QoXMLVal_ParticleImpl::IsEmptiable(member, emptiableGroups);
    case FrameKind::DTDContentParticle:
        return QoXMLVal_contentparticle(member).IsEmptiable();
    case FrameKind::DTDElementName:
        return QoXMLVal_contentparticle_name(member).IsOptional();
    default:
        return false;
    }
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessModelGroup(size_t index, bool fresh)
{
    QoXMLVal_ModelGroupImpl* group = AsModelGroup(frames[index].current);
    if (fresh)
    {
        // The group's own list is used without a copy, so it must not change while the frame is
        // open.
        frames[index].particles = &group->GetParticles();
        frames[index].memberIndex = 0;
        frames[index].count = 0;
    }
    // A group of any other class is walked in the order of its particles, which suits a sequence
    // and also satisfies a group that allows any order.
    return ProcessGroupMembers(index, fresh, group->GetClass() == QoXMLVal_ModelGroupImpl::GetChoiceClass(),
                               false);
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessGroupMembers(size_t index, bool fresh, bool choice, bool mixed)
{
    TFrame* frame = &frames[index];
    // Built anew at each visit: dtdGroupSymbols may have grown and moved since the last one, which
    // is why the kept group holds an index into it and not a pointer.
    const MemberRun members =
        frame->group       ? MemberRun{dtdGroupSymbols.data() + frame->group->first, frame->group->count}
        : frame->particles ? MemberRun{frame->particles->data(), frame->particles->size()}
                           : MemberRun{frame->members.data(), frame->members.size()};
    bool taken = false;
    if (fresh)
    {
        if (InFinalPass() && choice)
        {
            // The number of the branch chosen in the trial. One outside the members shows a replay
            // out of step, and the group then makes nothing.
            const uint64_t at = NextDecision();
            if (at >= members.size())
            {
                replayAligned = false;
                return Step::Completed;
            }
            frame->memberIndex = static_cast<size_t>(at);
            taken = true;
        }
        else if (!InFinalPass() && members.empty())
        {
            // An empty choice offers no way to be satisfied, while an empty sequence is satisfied
            // by nothing.
            if (choice)
            {
                failureComponent = frame->current;
                failureCause = QoSymbol();
                status = 0;
            }
            else
                status = 1;
            return Step::Completed;
        }
    }
    else
    {
        // The final pass walks the recorded branch and no other.
        if (choice && InFinalPass())
            return Step::Completed;
        if (choice)
        {
            if (status != 0)
            {
                // Unless the cheapest branch is wanted, the first one that works is taken. Its
                // number and decisions already stand in decisions, so nothing needs to be put
                // back.
                if (settings.optimization != 0)
                    return Step::Completed;
                NoteChoiceBranch(*frame);
            }
        }
        else if (status == 0)
            return Step::Completed;
        // The two move together, so count equals the member's index when BeginChoiceBranch records
        // it as the branch number.
        ++frame->memberIndex;
        ++frame->count;
    }
    if (!taken)
    {
        for (;;)
        {
            if (frame->memberIndex >= members.size())
            {
                // A choice gets here after its last branch. With none noted, each has failed and
                // so does the choice; otherwise CompleteFrame puts the cheapest in place. A
                // sequence gets here with all its members done.
                if (choice && frame->choiceState == 0)
                {
                    failureComponent = frame->current;
                    failureCause = QoSymbol();
                    status = 0;
                }
                else
                    status = 1;
                return Step::Completed;
            }
            const QoSymbol& member = members[frame->memberIndex];
            if (choice)
            {
                if (!InFinalPass())
                    BeginChoiceBranch(*frame);
                break;
            }
            // Under optimization 0 and 1, members that can be empty are passed over: of the
            // sequence (b?, c) only c is made.
            if (settings.optimization == 2 || !IsSkippableMember(member))
                break;
            ++frame->memberIndex;
            ++frame->count;
        }
    }
    PushFrame(members[frame->memberIndex], frame->node, frame->textKind, frame->root, frame);
    // Names of mixed content are each optional.
    if (mixed)
        frames.back().mode = 2;
    status = 1;
    return Step::Pushed;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step QoXMLValidatorSampleXMLGeneratorImpl::ProcessWildcard(size_t index)
{
    TFrame& frame = frames[index];
    QoXMLVal_WildcardImpl* wildcard = AsWildcard(frame.current);
    QoSymbol ns;
    if (wildcard->namespaceKind == WILDCARD_NOT)
    {
        // Almost any namespace satisfies an excluding wildcard, so the first invented one is
        // tried, and the second if the first is itself excluded.
        ns = QoSymbol(SampleOtherNamespace1);
        if (wildcard->namespaces.GetPointer() &&
            wildcard->namespaces.SetFindText(SampleOtherNamespace1).GetPointer())
            ns = QoSymbol(SampleOtherNamespace2);
    }
    else if (wildcard->namespaceKind == WILDCARD_SET && wildcard->namespaces.GetPointer())
    {
        // The first entry of the set is taken, with ##local standing for no namespace. A wildcard
        // of any other kind leaves ns null as well.
        QoSymbol::Iterator it(wildcard->namespaces.NewIteratorImpl());
        for (it.First(); it.IsValid(); it.Next())
        {
            const std::u16string text = TextOf(it.GetCurrent());
            ns = text == u"##local" ? QoSymbol() : it.GetCurrent();
            break;
        }
    }
    status = 1;
    if (!CountElements(frame))
        return Step::Completed;
    const bool strict = wildcard->processContents == PROCESS_STRICT;
    if (InFinalPass())
    {
        // A strict wildcard calls for a declared element, which an invented name is not likely to
        // be. The name says so in the document, and the wildcard goes on the list of problems.
        QoXMLData* element = CreateElement(
            frame.node,
            QoSymbol(strict ? u"probably_invalid_for_strict_wildcard" : u"auto-generated_for_wildcard"), ns,
            true);
        if (strict && messages)
        {
            if (!firstStrictWildcardElement)
                firstStrictWildcardElement = element;
            if (problemSeen.insert(wildcard).second)
                strictWildcards.push_back(frame.current);
        }
    }
    // Makes a strict wildcard count against its branch, so that optimization 0 takes another one
    // that costs less. A wildcard that is not strict adds no cost.
    if (strict && !InFinalPass())
        cost += settings.unresolvedCost;
    return Step::Completed;
}

// ---- DTD components ----

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessDTDElement(size_t index, bool fresh)
{
    // A DTD element has no type of its own, so this frame handles both attributes and content:
    // phase 0 for the attributes, phase 1 once the content has been reached.
    TFrame* frame = &frames[index];
    QoXMLVal_elementdeclImpl* element = GetElementDecl(frame->current);
    if (fresh)
    {
        // An element open inside itself would not end. The failure climbs to the name particle,
        // where NoteFailure makes the particle the failed component and this declaration the
        // cause.
        if (IsOnStack(frame->current))
        {
            failureComponent = frame->current;
            status = 0;
            return Step::Completed;
        }
        frame->members = element->GetAttributeDeclList();
        frame->memberIndex = 0;
        frame->phase = 0;
        if (!frame->root && !settings.generateNestedElements)
        {
            status = 1;
            return Step::Completed;
        }
        if (!CountElements(*frame))
            return Step::Completed;
        // The frame's node changes here from the parent to the new element, so that the attributes
        // and content are made inside it.
        if (InFinalPass() && (!frame->root || settings.targetKind == 1))
            frame->node = CreateElement(frame->node, element->GetNameSymbol(), QoSymbol(), false);
    }
    if (frame->phase == 0)
    {
        if (PushNextAttribute(index, fresh))
            return frames.size() - 1 > index ? Step::Pushed : Step::Completed;
        frame = &frames[index];
        frame->phase = 1;
        const QoXMLVal_contentparticle particle = element->GetParticle();
        // Element content that may be empty is left out under optimization 0 and 1, with the
        // status 1 left by the attribute walk. Other content goes on, so that it can get its text.
        if (settings.optimization != 2 && element->IsElementContent() && particle.IsEmptiable())
            return Step::Completed;
        PushFrame(particle, frame->node, 1, false, frame);
        status = 1;
        return Step::Pushed;
    }
    return Step::Completed;
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessDTDAttribute(size_t index)
{
    status = 1;
    // DTD attributes record no decision and do not fail, so the trial has nothing to do for them.
    if (!settings.generateAttributes || !InFinalPass())
        return Step::Completed;
    const QoSymbol definition = frames[index].current;
    QoXMLData* attribute =
        CreateAttribute(frames[index].node, GetAttlistDecl(definition)->GetNameSymbol(), QoSymbol());
    const int32_t kind = GetAttlistDeclDefaultKind(definition);
    // A required or implied attribute has no value in the DTD. If only given values are wanted it
    // stays empty, while default and fixed ones go on.
    if (!attribute || !settings.fillAttributesWithData ||
        (settings.onlyGivenAttributeValues && (kind == QoXMLVal_AttlistDeclImpl::DefaultRequired ||
                                               kind == QoXMLVal_AttlistDeclImpl::DefaultImplied)))
        return Step::Completed;
    data.SetContextElement(frames[index].node);
    QoSymbol value;
    const bool made = data.AssignSample(definition, value, noValue, QoSymbol(), false, false);
    data.SetContextElement(nullptr);
    if (made)
        attribute->SetTextUndoable(Escaped(TextOf(value), true).c_str(), settings.changeRecorder);
    else
    {
        // A required ENTITY attribute with no unparsed entity to name: the user must supply it.
        attribute->SetTextUndoable(Escaped(settings.placeholderText.c_str(), true).c_str(),
                                   settings.changeRecorder);
        if (messages)
        {
            if (!firstPlaceholder)
                firstPlaceholder = attribute;
            if (problemSeen.insert(definition.GetPointer()).second)
                typesWithoutSample.push_back(definition);
        }
    }
    return Step::Completed;
}

namespace
{
// A DTD particle occurs 0 or 1 times at least and 0, 1 or any number of times at most: the frame
// keeps the two in a few bits, so that later visits need not read them again.
uint8_t DTDOccurrences(int32_t minimum, int32_t maximum)
{
    // Bit 1 marks the value as read, 2 a minimum of one, 4 no upper limit and 8 a maximum of one.
    // So (x)? gives 9, (x)* gives 5, (x)+ gives 7 and a single x gives 11.
    return static_cast<uint8_t>(1 | (minimum > 0 ? 2 : 0) | (maximum < 0 ? 4 : maximum > 0 ? 8 : 0));
}

uint32_t DTDMinimum(uint8_t occurs)
{
    return (occurs & 2) != 0 ? 1 : 0;
}

uint32_t DTDMaximum(uint8_t occurs)
{
    // No upper limit becomes the largest number, so repeatCount decides how many copies are made.
    return (occurs & 4) != 0 ? UINT32_MAX : (occurs & 8) != 0 ? 1 : 0;
}
} // namespace

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessDTDContentParticle(size_t index, bool fresh)
{
    TFrame& frame = frames[index];
    // 0 stands for not read yet; a value that was read has bit 1 set.
    if (frame.occurs == 0)
    {
        const QoXMLVal_contentparticle particle(frame.current);
        frame.occurs = DTDOccurrences(particle.GetMinOccurs(), particle.GetMaxOccurs());
    }
    // The term is the frame's own component. The second frame that this pushes gets mode 1, by
    // which Visit sends it to the group handler.
    return ProcessOccurrences(index, fresh, frame.current, DTDMinimum(frame.occurs),
                              DTDMaximum(frame.occurs));
}

namespace
{
// The group kinds are single bits from 0x40000 on (or none): the frame keeps the kind in a byte, its
// high bit telling a kind read.
uint8_t DTDGroupKindCode(int32_t kind)
{
    // A kind of 0x40000 becomes 0x81 and 0x80000 becomes 0x82. The high bit also keeps a kind of 0
    // apart from a frame that has not read its kind.
    return static_cast<uint8_t>(0x80 | (static_cast<uint32_t>(kind) >> 18));
}

int32_t DTDGroupKind(uint8_t code)
{
    return static_cast<int32_t>(static_cast<uint32_t>(code & 0x7F) << 18);
}
constexpr int32_t DTDGroupKinds = QoContentModelEmpty | QoContentModelAll | QoContentModelMixed |
                                  QoContentModelChoice | QoContentModelSequence;
// A kind beyond these bits would run into the mark or be cut off by the cast to a byte.
static_assert((DTDGroupKinds >> 18) <= 0x7F, "the group kinds fit the code");
} // namespace

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessDTDContentGroup(size_t index, bool fresh)
{
    // Later visits need nothing but the kind, so they take it from the frame and do not ask the
    // particle again.
    if (!fresh && frames[index].groupKind != 0)
    {
        const int32_t kind = DTDGroupKind(frames[index].groupKind);
        return ProcessGroupMembers(index, fresh, kind == QoContentModelChoice, kind == QoContentModelMixed);
    }
    const QoXMLVal_contentparticle particle(frames[index].current);
    const int32_t kind = particle.GetGroupKind();
    frames[index].groupKind = DTDGroupKindCode(kind);
    if (fresh)
    {
        frames[index].members.clear();
        frames[index].group = nullptr;
        // These kinds are left without members: QoContentModelAll in each mode, and mixed content
        // unless optional parts are wanted, since its names may all be absent. Both get text
        // further down.
        if (kind != QoContentModelAll && (settings.optimization == 2 || kind != QoContentModelMixed))
        {
            const QoXMLVal_contentparticleImpl* impl = particle.GetImpl();
            if (impl && impl->node)
            {
                // Each group is read once a run, under its node. With first = 10 and count = 3,
                // its members stand at 10 to 12 and their declarations at 13 to 15, null for a
                // member that is not a name.
                const auto [at, first] = dtdGroups.try_emplace(impl->node);
                if (first)
                {
                    particle.GetChildren(&dtdGroupScratch);
                    at->second.first = dtdGroupSymbols.size();
                    at->second.count = dtdGroupScratch.size();
                    dtdGroupSymbols.insert(dtdGroupSymbols.end(), dtdGroupScratch.begin(),
                                           dtdGroupScratch.end());
                    for (const QoSymbol& member : dtdGroupScratch)
                        dtdGroupSymbols.push_back(
                            member.IsKindOf(QoXMLVal_contentparticle_nameImpl::GetNameParticleClass())
                                ? FindDTDDeclaration(member, false)
                                : QoSymbol());
                    dtdGroupScratch.clear();
                }
                // The frame keeps this pointer while other groups are added, so the map must not
                // move its values when it grows.
                frames[index].group = &at->second;
            }
            else
                particle.GetChildren(&frames[index].members);
        }
        frames[index].memberIndex = 0;
        frames[index].count = 0;
        const bool none =
            frames[index].group ? frames[index].group->count == 0 : frames[index].members.empty();
        // An empty choice or sequence goes on to ProcessGroupMembers, which fails the one and
        // accepts the other. The remaining kinds are complete with text or with nothing.
        if (none && kind != QoContentModelChoice && kind != QoContentModelSequence)
        {
            TFrame& frame = frames[index];
            if (InFinalPass() && settings.fillElementsWithData && kind != QoContentModelEmpty && frame.node)
            {
                QoSymbol value;
                // If the content model yields no sample, plain text stands in, so the element does
                // not need a placeholder.
                if (!data.AssignSample(frame.current, value, noValue, QoSymbol(), false, false))
                    data.AssignPlainTextSample(value, noValue, QoSymbol());
                // Text nodes hold markup as written: the value is escaped like any other.
                AppendText(frame.node, Escaped(TextOf(value), false));
            }
            status = 1;
            return Step::Completed;
        }
    }
    return ProcessGroupMembers(index, fresh, kind == QoContentModelChoice, kind == QoContentModelMixed);
}

QoXMLValidatorSampleXMLGeneratorImpl::Step
QoXMLValidatorSampleXMLGeneratorImpl::ProcessDTDElementName(size_t index, bool fresh)
{
    TFrame& frame = frames[index];
    if (frame.occurs == 0)
    {
        const QoXMLVal_contentparticle_name name(frame.current);
        // Names of mixed content are each optional.
        frame.occurs = DTDOccurrences(frame.mode == 2 ? 0 : name.GetMinOccurs(), name.GetMaxOccurs());
    }
    // A member of a group kept for the run has its declaration beside it.
    const TFrame* parent = index > 0 ? &frames[index - 1] : nullptr;
    // The group's frame lies directly below this one, with memberIndex still at this name. The
    // pointers are compared before the kept declaration is used; if they differ, the name is
    // looked up.
    const DTDGroup* group = parent && parent->kind == FrameKind::DTDContentParticle ? parent->group : nullptr;
    const QoSymbol declaration = group && parent->memberIndex < group->count &&
                                         dtdGroupSymbols[group->first + parent->memberIndex].GetPointer() ==
                                             frames[index].current.GetPointer()
                                     ? dtdGroupSymbols[group->first + group->count + parent->memberIndex]
                                     : FindDTDDeclaration(frames[index].current, true);
    // A name without a declaration has a null term. If it is required, ProcessOccurrences fails
    // with this name particle as the component, and ReportFailure makes that the undeclared
    // element line.
    return ProcessOccurrences(index, fresh, declaration, DTDMinimum(frame.occurs), DTDMaximum(frame.occurs));
}

QoSymbol QoXMLValidatorSampleXMLGeneratorImpl::FindDTDDeclaration(const QoSymbol& nameParticle, bool remember)
{
    const QoXMLVal_contentparticle_name name(nameParticle);
    // The particle's own declaration goes first, and the DOCTYPE's spaces are asked when it has
    // none. remember selects the cache by name; the group code stores its results itself and
    // passes false.
    QoSymbol declaration = name.GetElementDecl();
    if (declaration.IsNull() && !dtdSpaces.IsNull() && !remember)
    {
        const std::u16string text = name.GetNameText();
        // An empty name finds nothing, as on the path through the spaces.
        if (!text.empty())
            declaration = dtdElementDecls.SetFindText(text.c_str());
        // A find can give something that is not a declaration; that counts as not found.
        if (!GetElementDecl(declaration))
            declaration = QoSymbol();
    }
    else if (declaration.IsNull() && !dtdSpaces.IsNull())
    {
        // Each name is looked up once a run: its particle is visited for every copy made.
        const auto [at, first] = dtdNameDeclarations.try_emplace(name.GetNameText());
        if (first)
        {
            // An empty name finds nothing, as on the path through the spaces.
            if (!at->first.empty())
                at->second = dtdElementDecls.SetFindText(at->first.c_str());
            // A name without a declaration stays in the cache as null, so it is not searched for
            // again.
            if (!GetElementDecl(at->second))
                at->second = QoSymbol();
        }
        declaration = at->second;
    }
    return declaration;
}

// ---- names, namespaces and the finished document ----

void QoXMLValidatorSampleXMLGeneratorImpl::PrepareNamespaces(const QoSymbol& component, QoXMLData* targetNode)
{
    xsiNamespace = QoSymbol(GeneratorInstanceNamespace);
    // A map given in the settings just learns of the instance namespace. No candidates are set up
    // then, so the run chooses no default namespace of its own.
    if (settings.prefixMap)
    {
        settings.prefixMap->AddNamespaceWithoutPrefix(xsiNamespace);
        return;
    }
    QoXMLValidatorNamespacePrefixMap& map = ownMap;
    map.AddNamespace(QoSymbol(GeneratorXMLNamespace), u"xml", true);
    // Goes from the target outward, so the declarations of inner elements are added before those
    // of outer ones.
    if (targetNode && targetNode->IsElement())
        for (QoXMLData* n = targetNode; n; n = n->GetParent())
            if (n->IsElement())
                map.AddNamespaceDeclarations(n, false);
    QoXMLVal_SchemaComponentImpl* schemaComponent = AsSchemaComponentOf(component)->GetSchema();
    if (schemaComponent && schemaComponent->GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
    {
        auto* schema = static_cast<QoXMLVal_SchemaImpl*>(schemaComponent);
        std::vector<QoXMLVal_SchemaImpl*> documents = schema->GetComposedDocuments();
        // A schema that names no composed documents stands for itself.
        if (documents.empty())
            documents.push_back(schema);
        for (QoXMLVal_SchemaImpl* document : documents)
        {
            QoXMLData* element = document->node;
            if (element && !element->IsElement())
                element = element->GetFirstChildElement();
            map.AddNamespaceDeclarations(element, true);
            map.AddNamespaceWithoutPrefix(document->GetTargetNamespace());
        }
    }
    map.AddNamespaceWithoutPrefix(xsiNamespace);
    if (targetNode && targetNode->IsElement())
    {
        const char16_t* inScope = targetNode->LookupNamespaceURI(u"");
        if (inScope && *inScope)
        {
            // A default namespace in scope at the target is kept as it is. candidates stays null,
            // which switches off the weighing in CountNamespaceUse.
            defaultNamespace = QoSymbol(inScope);
            map.SetDefaultNamespace(defaultNamespace);
            defaultInScope = true;
            return;
        }
    }
    // Namespaces still without a prefix compete to become the default. They start with weight 0,
    // and one that stays there is not chosen.
    for (const auto& [ns, entry] : map.GetEntries())
        if (entry.needsPrefix && entry.prefix.empty())
        {
            if (!candidates)
                candidates = std::make_shared<Candidates>();
            candidates->weights[TextOf(ns)] = {ns, 0};
        }
}

void QoXMLValidatorSampleXMLGeneratorImpl::CountNamespaceUse(const TFrame& frame,
                                                             const QoSymbol& elementSymbol, uint64_t weight)
{
    if (!candidates || InFinalPass())
        return;
    // Elements in no namespace count here too, because ChooseDefaultNamespace compares this total
    // with the namespaced part.
    totalWeight += weight;
    const QoSymbol& ns = AsElementDeclaration(elementSymbol)->GetTargetNamespace();
    if (IsEmptySymbol(ns))
        return;
    namespacedWeight += weight;
    // Copy before write: open frames may hold the same object as their snapshot, and a rollback
    // must find the old weights in it.
    if (candidates == frame.candidatesAtStart || candidates.use_count() > 1)
        candidates = std::make_shared<Candidates>(*candidates);
    // A namespace that is no candidate has raised namespacedWeight above but gets no weight of its
    // own.
    auto at = candidates->weights.find(TextOf(ns));
    if (at != candidates->weights.end())
        at->second.second += weight;
}

void QoXMLValidatorSampleXMLGeneratorImpl::ChooseDefaultNamespace()
{
    // A default is worth having if about three quarters of the elements are in a namespace: of 10,
    // (10 * 3) >> 2 = 7 are enough. Elements in no namespace would each have to switch the default
    // off.
    if (candidates && ((totalWeight * 3) >> 2) <= namespacedWeight)
    {
        const std::pair<QoSymbol, uint64_t>* best = nullptr;
        // Strictly greater in the order of the texts, so a tie goes to the namespace whose text
        // comes first.
        for (const auto& [text, entry] : candidates->weights)
            if (entry.second > 0 && (!best || entry.second > best->second))
                best = &entry;
        if (best)
        {
            // Counts as in scope from the top on, because FinishDocument has the map declare its
            // namespaces on the top element.
            defaultNamespace = best->first;
            ownMap.SetDefaultNamespace(defaultNamespace);
            defaultInScope = true;
        }
    }
    // The weights have done their work. Prefixes are assigned once the default is settled, and
    // before the final pass makes its first name.
    candidates.reset();
    GetPrefixMap().AssignPrefixes();
}

std::u16string QoXMLValidatorSampleXMLGeneratorImpl::MakeElementName(QoXMLData* parent, const QoSymbol& local,
                                                                     const QoSymbol& ns,
                                                                     QoXMLData** wantedAttribute,
                                                                     bool defaultAllowed)
{
    // Gives the name as it must be written at this place. If it needs an xmlns attribute to mean
    // the right namespace, that is handed out through wantedAttribute, and the caller must append
    // it to the element.
    const std::u16string name = TextOf(local);
    if (!settings.prefixMap)
    {
        if (IsEmptySymbol(ns))
        {
            // An unprefixed name would fall into the default namespace, so xmlns="" switches that
            // off. The flag holds for the subtree, until CompleteFrame puts it back.
            if (defaultInScope && wantedAttribute)
            {
                *wantedAttribute = new QoXMLDataAttr(u"xmlns", u"", parent ? parent->GetStore() : nullptr);
                defaultInScope = false;
            }
            return name;
        }
        const std::u16string prefix = ownMap.GetPrefix(ns, defaultAllowed);
        if (prefix.empty())
        {
            // Below an element that switched the default off, it has to be declared again before
            // an unprefixed name can use it.
            if (wantedAttribute && !defaultInScope)
            {
                *wantedAttribute =
                    new QoXMLDataAttr(u"xmlns", Escaped(TextOf(defaultNamespace), true).c_str(),
                                      parent ? parent->GetStore() : nullptr);
                defaultInScope = true;
            }
            return name;
        }
        return prefix + u":" + name;
    }
    bool undeclare = false;
    // With a map from the settings, the declarations in the tree at parent decide, and
    // defaultInScope plays no part.
    const std::u16string prefix = settings.prefixMap->GetPrefixAtNode(parent, ns, undeclare, defaultAllowed);
    if (undeclare && wantedAttribute)
        *wantedAttribute = new QoXMLDataAttr(u"xmlns", u"", parent ? parent->GetStore() : nullptr);
    return prefix.empty() ? name : prefix + u":" + name;
}

std::u16string QoXMLValidatorSampleXMLGeneratorImpl::MakeAttributeName(QoXMLData* element,
                                                                       const QoSymbol& local,
                                                                       const QoSymbol& ns)
{
    // A default namespace does not apply to attributes. One without a namespace is therefore
    // written bare, and for the others the map is asked for a prefix with the default ruled out.
    if (IsEmptySymbol(ns))
        return TextOf(local);
    std::u16string prefix;
    if (settings.prefixMap)
    {
        bool undeclare = false;
        prefix = settings.prefixMap->GetPrefixAtNode(element, ns, undeclare, false);
    }
    else
        prefix = ownMap.GetPrefix(ns, false);
    return prefix.empty() ? std::u16string(TextOf(local)) : prefix + u":" + TextOf(local);
}

QoXMLData* QoXMLValidatorSampleXMLGeneratorImpl::CreateElement(QoXMLData* parent, const QoSymbol& local,
                                                               const QoSymbol& ns, bool defaultAllowed)
{
    // Without a parent nothing is made; the null goes back to callers that test for it.
    if (!parent)
        return nullptr;
    QoXMLData* declaration = nullptr;
    const std::u16string name = MakeElementName(parent, local, ns, &declaration, defaultAllowed);
    QoXMLData* element = new QoXMLDataElement(name.c_str(), nullptr, parent->GetStore());
    // Joined to the element before that enters the tree, and without the recorder: the append to
    // the parent records the element with what it holds.
    if (declaration)
        element->AppendChild(declaration);
    parent->AppendChild(element, settings.changeRecorder);
    // The first element made is the root of the sample, and FinishDocument works on it.
    if (!rootElement)
        rootElement = element;
    return element;
}

QoXMLData* QoXMLValidatorSampleXMLGeneratorImpl::CreateAttribute(QoXMLData* element, const QoSymbol& local,
                                                                 const QoSymbol& ns)
{
    if (!element)
        return nullptr;
    const std::u16string name = MakeAttributeName(element, local, ns);
    // The text is empty for now; the type's frame or ProcessDTDAttribute fills it in later.
    return element->AppendNewAttribute(name.c_str(), u"", settings.changeRecorder);
}

void QoXMLValidatorSampleXMLGeneratorImpl::FinishDocument()
{
    // Links a newly made document to its grammar. Assignment 2 writes no link, 0 makes the
    // location relative to the document's own where it can, and other values leave it as it is. An
    // element filled in place gets no link.
    if (settings.schemaAssignment != 2 && settings.targetKind == 1 && rootElement)
    {
        std::u16string location = grammarLocation.c_str() ? grammarLocation.c_str() : u"";
        if (settings.schemaAssignment == 0 && !settings.documentLocation.IsEmpty() && !location.empty())
        {
            QoResourceIdentifier grammar;
            QoResourceIdentifier document;
            // Parse answers 0 on success. If either location cannot be parsed, the grammar's is
            // written unchanged.
            if (grammar.Parse(location.c_str()) == 0 &&
                document.Parse(settings.documentLocation.c_str()) == 0)
            {
                grammar.MakeRelativeTo(document, false);
                QoString relative;
                grammar.ToString(relative);
                location = relative.c_str() ? relative.c_str() : u"";
            }
        }
        QoXMLData* parent = rootElement->GetParent();
        if (dtdGrammar)
        {
            // <!DOCTYPE root SYSTEM "location"> before the root element.
            QoXMLData* doctype = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Doctype, rootElement->GetStore());
            QoXMLData* external =
                QoXMLData::CreateNodeOfKind(QoXMLDataKind::ExternalID, rootElement->GetStore());
            // Neither node is attached to anything yet, so both are deleted here; deleting a null
            // pointer does nothing.
            if (!parent || !doctype || !external)
            {
                delete doctype;
                delete external;
                return;
            }
            doctype->SetName(rootElement->GetName());
            external->SetName(u"SYSTEM");
            external->SetText((u"\"" + location + u"\"").c_str());
            doctype->AppendChild(external);
            // Finds the root among its parent's children, because XML requires the DOCTYPE to
            // stand before it.
            QoXMLDataChildPos at = parent->BeginChildren();
            while (!parent->IsEnd(at) && at->node != rootElement)
                at = at->next;
            parent->InsertChild(at, doctype, settings.changeRecorder);
            return;
        }
        const std::u16string escaped = Escaped(location.c_str(), false);
        const std::u16string prefix = GetPrefixMap().GetPrefix(xsiNamespace, false);
        // schemaLocation holds pairs of namespace and location. A grammar without a target
        // namespace has no first half, so the other attribute carries the location alone.
        if (!IsEmptySymbol(grammarTargetNamespace))
            rootElement->AppendNewAttribute(
                (prefix + u":schemaLocation").c_str(),
                (Escaped(TextOf(grammarTargetNamespace), false) + u" " + escaped).c_str(),
                settings.changeRecorder);
        else
            rootElement->AppendNewAttribute((prefix + u":noNamespaceSchemaLocation").c_str(), escaped.c_str(),
                                            settings.changeRecorder);
    }
    // The run's own map declares what the generated names use, on the element it generated into.
    if (settings.prefixMap || dtdGrammar)
        return;
    // Comes last, when the names of the sample and of the schema attributes have been made and the
    // map has answered for their prefixes.
    if (settings.targetKind == 1 && rootElement)
        ownMap.DeclareNamespaces(rootElement, settings.changeRecorder);
    else if (settings.targetKind == 2 && target && target->IsElement())
        ownMap.DeclareNamespaces(target, settings.changeRecorder);
}

// ---- failures and problem lines ----

void QoXMLValidatorSampleXMLGeneratorImpl::NoteFailure(TFrame& frame)
{
    // Called for each frame that ends, from the inside out, so that a failure can be restated
    // where more is known. Success, or an optional part left out, forgets it.
    if (status != 0)
    {
        failureComponent = QoSymbol();
        failureCause = QoSymbol();
        return;
    }
    if (AsParticle(frame.current))
    {
        // If type T recurses below particle P, T comes up as the component; here P takes its place
        // and T becomes the cause. Further out the component is a particle and is kept, unless the
        // outer particle was expanded: then the particle as the grammar has it is named.
        if (AsComplexType(failureComponent) || AsElementDeclaration(failureComponent))
        {
            failureCause = failureComponent;
            failureComponent = frame.current;
        }
        else if (frame.initial.GetPointer() != frame.current.GetPointer())
            failureComponent = frame.initial;
    }
    else if (frame.current.IsKindOf(QoXMLVal_contentparticle_nameImpl::GetNameParticleClass()) &&
             GetElementDecl(failureComponent))
    {
        // The same for a DTD: the declaration that recursed becomes the cause, and the name that
        // asked for it the component.
        failureCause = failureComponent;
        failureComponent = frame.current;
    }
}

namespace
{
template <class Line>
QoXMLAppOutputMsgLineHandle NewLine(QoXMLValidatorImpl* validator, const QoSymbol& subject,
                                    QoXMLData* context, Line** out = nullptr)
{
    QoXMLValidatorSampleXMLGenMsgSource source;
    // Without a validator the line is made with a null owner.
    source.Init(validator ? validator->GetOwner() : nullptr, u"samplegen", 0, subject, context);
    // The returned handle takes the line over. out lends the typed pointer, so that the caller can
    // set arguments the handle does not offer; use it only while a handle to the line lives.
    Line* line = new Line(source);
    if (out)
        *out = line;
    return QoXMLAppOutputMsgLineHandle(line);
}
} // namespace

void QoXMLValidatorSampleXMLGeneratorImpl::ReportFailure()
{
    // The kinds of the component and its cause, as NoteFailure left them, pick the line. A
    // component of another kind, such as an abstract root element, adds none.
    const QoSymbol& p = failureComponent;
    const QoSymbol& c = failureCause;
    if (QoXMLVal_ModelGroupImpl* group = AsModelGroup(p))
    {
        if (group->GetClass() == QoXMLVal_ModelGroupImpl::GetChoiceClass())
            messages->push_back(
                NewLine<QoXMLValidatorSampleXMLGenMsg_ChoiceNotSatisfiable>(validator, p, nullptr));
        return;
    }
    if (p.IsKindOf(QoXMLVal_contentparticle_nameImpl::GetNameParticleClass()))
    {
        // A declaration as the cause means that it recursed; without one the name had no
        // declaration to follow.
        if (GetElementDecl(c))
        {
            QoXMLValidatorSampleXMLGenMsg_ElementTypeRecursion* line = nullptr;
            messages->push_back(NewLine(validator, p, nullptr, &line));
            line->SetMessageArgument(c);
        }
        else
        {
            QoXMLValidatorSampleXMLGenMsg_UndeclaredElementType* line = nullptr;
            messages->push_back(NewLine(validator, p, nullptr, &line));
            line->SetArgumentText(QoXMLVal_contentparticle_name(p).GetNameText().c_str());
        }
        return;
    }
    if (p.IsKindOf(QoXMLVal_contentparticleImpl::GetContentParticleClass()))
    {
        if (QoXMLVal_contentparticle(p).GetGroupKind() == QoContentModelChoice)
            messages->push_back(
                NewLine<QoXMLValidatorSampleXMLGenMsg_ChoiceNotSatisfiable>(validator, p, nullptr));
        return;
    }
    if (QoXMLVal_ParticleImpl* particle = AsParticle(p))
    {
        // An element as the cause is an abstract one without a substitute, and a type as the cause
        // is one open inside itself. What remains is a particle whose expansion or term gave
        // nothing that works.
        if (AsElementDeclaration(c))
        {
            QoXMLValidatorSampleXMLGenMsg_EmptySubsitutionGroup* line = nullptr;
            messages->push_back(NewLine(validator, p, nullptr, &line));
            line->SetMessageArgument(c);
        }
        else if (AsComplexType(c))
        {
            QoXMLValidatorSampleXMLGenMsg_ComplexTypeRecursion* line = nullptr;
            messages->push_back(NewLine(validator, p, nullptr, &line));
            line->SetMessageArgument(c);
        }
        else
        {
            QoXMLValidatorSampleXMLGenMsg_SubstitutionGroupNotSatisfiable* line = nullptr;
            messages->push_back(NewLine(validator, p, nullptr, &line));
            line->SetMessageArgument(particle->term);
        }
    }
}

void QoXMLValidatorSampleXMLGeneratorImpl::ReportBound()
{
    QoXMLValidatorSampleXMLGenMsg_OutputBoundExceeded* line = nullptr;
    messages->push_back(NewLine(validator, boundComponent, nullptr, &line));
    QoSymbol named = boundComponent;
    // The line is located at the particle but shows the name of its term. A DTD name, or the root
    // when no particle was open, stands for itself.
    if (QoXMLVal_ParticleImpl* particle = AsParticle(boundComponent))
        named = particle->term;
    line->SetMessageArgument(named);
    // Both limits lead here. If projected exceeds an element limit that is set, that limit was
    // hit; otherwise the visits ran out.
    line->SetBound(projected > settings.maxGeneratedElements && settings.maxGeneratedElements
                       ? settings.maxGeneratedElements
                       : settings.maxTrialVisits);
}

void QoXMLValidatorSampleXMLGeneratorImpl::ReportProblems()
{
    // The fallback has set the optimization to 1, so the configured value tells what was given up:
    // all elements for 2, the smallest sample otherwise.
    if (fallback)
    {
        if (configuredOptimization == 2)
        {
            QoXMLValidatorSampleXMLGenMsg_WillNotGenerateAllElements* line = nullptr;
            messages->push_back(NewLine(validator, QoSymbol(), nullptr, &line));
            line->SetCount(settings.maxElementDepth);
        }
        else
        {
            QoXMLValidatorSampleXMLGenMsg_WillNotMinimizeElements* line = nullptr;
            messages->push_back(NewLine(validator, QoSymbol(), nullptr, &line));
            line->SetCount(settings.maxElementDepth);
        }
    }
    // Makes one main line, located at the first place concerned, with a child line for each
    // component; an empty list makes none. mainTag carries no data, just the class of the main
    // line.
    auto group = [&](auto mainTag, QoXMLData* first, const std::vector<QoSymbol>& items, auto childMaker)
    {
        if (items.empty())
            return;
        using Main = typename decltype(mainTag)::type;
        QoXMLAppOutputMsgLineHandle main = NewLine<Main>(validator, QoSymbol(), first);
        // The children are added through main after its copy is in the list, which relies on both
        // handles standing for the same line.
        messages->push_back(main);
        for (const QoSymbol& item : items)
            main->GetChildLines().push_back(childMaker(item));
    };
    group(std::type_identity<QoXMLValidatorSampleXMLGenMsg_CouldNotDetermineSampleValue_main>(),
          firstPlaceholder, typesWithoutSample,
          [&](const QoSymbol& item)
          {
              QoXMLValidatorSampleXMLGenMsg_CouldNotDetermineSampleValue* line = nullptr;
              QoXMLAppOutputMsgLineHandle handle = NewLine(validator, item, nullptr, &line);
              line->SetMessageArgument(item);
              return handle;
          });
    group(std::type_identity<QoXMLValidatorSampleXMLGenMsg_UserMustProvideXSIType_main>(), firstOpenXSIType,
          elementsNeedingXSIType,
          [&](const QoSymbol& item)
          {
              QoXMLAppOutputMsgLineHandle handle;
              // The wording depends on whether a derived type was searched for and not found, or
              // the search is turned off.
              if (settings.tryNonAbstractTypes)
              {
                  QoXMLValidatorSampleXMLGenMsg_CouldNotDetermineXSIType* line = nullptr;
                  handle = NewLine(validator, item, nullptr, &line);
                  line->SetMessageArgument(item);
              }
              else
              {
                  QoXMLValidatorSampleXMLGenMsg_UserMustProvideXSIType* line = nullptr;
                  handle = NewLine(validator, item, nullptr, &line);
                  line->SetMessageArgument(item);
              }
              return handle;
          });
    group(std::type_identity<QoXMLValidatorSampleXMLGenMsg_StrictWildcardProbablyNotSatisfied_main>(),
          firstStrictWildcardElement, strictWildcards,
          [&](const QoSymbol& item)
          {
              QoXMLValidatorSampleXMLGenMsg_StrictWildcardProbablyNotSatisfied* line = nullptr;
              QoXMLAppOutputMsgLineHandle handle = NewLine(validator, item, nullptr, &line);
              line->SetMessageArgument(item);
              return handle;
          });
}

bool GenerateSampleXML(const QoXMLValidatorSampleXMLSettings& settings, const QoSymbol& root,
                       QoXMLData* target, QoXMLValidatorSampleXMLMessageList* messages)
{
    // Each call has a generator of its own, so decisions, caches and prefixes do not pass from one
    // sample to the next.
    QoXMLValidatorSampleXMLGeneratorImpl generator(settings, messages);
    return generator.Generate(root, target);
}
