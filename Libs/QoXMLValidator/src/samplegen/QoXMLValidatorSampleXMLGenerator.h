#pragma once

// The sample generator: its settings, the run object that holds what one generation needs (the
// settings' copy, the prefix map, the no-value marker, the validator, the value generator), and the
// two entry operations. A run walks the grammar twice on a stack of frames: a trial pass that makes no
// node, records its choices, adds up cost and counts what the document would hold, then a final pass
// that replays those choices and makes the nodes. A grammar that asks for more than a document can hold
// is refused in the trial pass, so nothing is made.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorNamespacePrefixMap.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLDataGenerator.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoXMLData;
class QoXMLUndoStep;
class QoXMLValidatorImpl;

struct QoXMLValidatorSampleXMLSettings
{
    QoXMLValidatorSampleXMLSettings();

    QoXMLUndoStep* changeRecorder = nullptr;
    // 0 minimise the number of elements, 1 mandatory only, 2 generate all.
    int32_t optimization = 0;
    bool generateNonMandatoryAttributes = true;
    // 1 a document, 2 the element of the root component, 0 decided by the target node.
    int32_t targetKind = 0;
    // 0 the grammar location relative to documentLocation, 1 as given, 2 none.
    int32_t schemaAssignment = 0;
    bool useSampleValueHints = true;
    bool nillablesNonMandatory = true;
    uint32_t repeatCount = 1;
    bool fillElementsWithData = true;
    bool fillAttributesWithData = true;
    bool tryNonAbstractTypes = true;
    bool generateNestedElements = true;
    bool generateAttributes = true;
    uint64_t unresolvedCost = 500;
    uint64_t maxElementDepth = 20;
    QoString documentLocation;
    // Written where no sample value could be determined.
    QoString placeholderText;
    bool onlyGivenAttributeValues = false;
    // A map of the caller's for generated names; null: the run's own.
    QoXMLValidatorNamespacePrefixMap* prefixMap = nullptr;
    // Most elements a document may get, counted over every repetition, and most component visits of
    // one trial pass: past either, minimise and generate-all fall back to mandatory-only, and
    // mandatory-only gives up before making a node. 0: no bound.
    uint64_t maxGeneratedElements = 1000000;
    uint64_t maxTrialVisits = 1000000;
};

using QoXMLValidatorSampleXMLMessageList = QoXMLAppOutputMsgLineVector;

class QoXMLValidatorSampleXMLGeneratorImpl
{
public:
    explicit QoXMLValidatorSampleXMLGeneratorImpl(const QoXMLValidatorSampleXMLSettings& settings,
                                                  QoXMLValidatorSampleXMLMessageList* messages = nullptr);
    ~QoXMLValidatorSampleXMLGeneratorImpl();
    QoXMLValidatorSampleXMLGeneratorImpl(const QoXMLValidatorSampleXMLGeneratorImpl&) = delete;
    QoXMLValidatorSampleXMLGeneratorImpl& operator=(const QoXMLValidatorSampleXMLGeneratorImpl&) = delete;

    // Sample content for the root component (an element declaration, a type, a group ...) into the
    // target: a document node gets a root element, an element its attributes and content. False when
    // the grammar admits no finite instance along the way; a failure of the trial pass changes nothing.
    bool Generate(const QoSymbol& root, QoXMLData* target);

    // Test access: whether the final pass consumed exactly the trial pass's decisions.
    bool DecisionsReplayed() const { return replayAligned; }
    bool FellBack() const { return fallback; }

    // One sample value of the component into text; false (and the placeholder) when none could be made.
    bool GenerateValue(const QoSymbol& component, QoString& text);

    const QoXMLValidatorSampleXMLSettings& GetSettings() const { return settings; }
    // The marker for "no value": compared by identity, so no text, "x" included, is taken for it.
    const QoSymbol& GetNoValue() const { return noValue; }
    bool IsNoValue(const QoSymbol& value) const { return value.GetPointer() == noValue.GetPointer(); }
    QoXMLValidatorNamespacePrefixMap& GetPrefixMap()
    {
        return settings.prefixMap ? *settings.prefixMap : ownMap;
    }
    QoXMLValidatorImpl* GetValidator() const { return validator; }
    void SetValidator(QoXMLValidatorImpl* v) { validator = v; }
    QoXMLValidatorSampleXMLDataGenerator& GetDataGenerator() { return data; }

    struct TFrame;
    struct ChoiceBest;

    // How many frames of each component are on the stack (public for its tests). A deep grammar
    // pushes and pops hundreds of thousands of them: the counts live in one open table (linear
    // probing), without a node allocated per push.
    class StackCounts
    {
    public:
        void Add(const void* key);
        // One count less; the key goes with its last one.
        void Remove(const void* key);
        uint32_t Count(const void* key) const;
        void clear();

    private:
        struct Slot
        {
            const void* key = nullptr;
            uint32_t count = 0;
        };
        size_t Home(const void* key) const;
        // The slot of the key, or the free one where it would go.
        size_t Find(const void* key) const;
        void Grow();
        std::vector<Slot> slots;
        size_t used = 0;
    };

private:
    enum class Step
    {
        Pushed,
        Completed,
    };
    // What a frame's component is, decided once when the frame is made; the handler is chosen by it.
    enum class FrameKind : uint8_t
    {
        Other,
        Element,
        DTDElement,
        ComplexType,
        SimpleType,
        AttributeUse,
        AttributeDeclaration,
        DTDAttribute,
        Particle,
        DTDContentParticle,
        DTDElementName,
        ModelGroup,
        Wildcard,
    };
    // The kind follows from the component's class alone: each class is tested once a run.
    FrameKind KindOf(const QoSymbol& component);
    static FrameKind KindOfClass(const QoSymbol& component);
    // Kinds whose frames are asked whether their component is already on the stack.
    static bool CountsOnStack(FrameKind kind)
    {
        return kind == FrameKind::ComplexType || kind == FrameKind::DTDElement;
    }
    struct Candidates;

    // The component is held by value, apart from the frame it was read from.
    void PushFrame(const QoSymbol component, QoXMLData* node, int32_t textKind, bool root,
                   const TFrame* parent);
    void PopFrame();
    bool IsOnStack(const QoSymbol& component) const;
    bool InFinalPass() const { return pass == 1; }
    uint64_t NextDecision();
    void Record(uint64_t decision) { decisions.push_back(decision); }
    void CompleteFrame(TFrame& frame);
    void NoteFailure(TFrame& frame);
    void ReportFailure();
    void ReportProblems();
    void ReportBound();
    // Projects made elements; false when the bound is passed.
    bool CountElements(const TFrame& frame);

    Step Visit(size_t index, bool fresh, uint64_t& depth);
    Step ProcessElementDeclaration(size_t index, bool fresh);
    Step ProcessComplexType(size_t index, bool fresh);
    Step ProcessSimpleType(size_t index);
    Step ProcessAttributeUse(size_t index, bool fresh);
    Step ProcessAttributeDeclaration(size_t index, bool fresh);
    Step ProcessParticle(size_t index, bool fresh);
    Step ProcessModelGroup(size_t index, bool fresh);
    Step ProcessWildcard(size_t index);
    Step ProcessOccurrences(size_t index, bool fresh, const QoSymbol& term, uint32_t minimum,
                            uint32_t maximum);
    Step ProcessGroupMembers(size_t index, bool fresh, bool choice, bool mixed);
    Step ProcessDTDElement(size_t index, bool fresh);
    Step ProcessDTDAttribute(size_t index);
    Step ProcessDTDContentParticle(size_t index, bool fresh);
    Step ProcessDTDContentGroup(size_t index, bool fresh);
    Step ProcessDTDElementName(size_t index, bool fresh);
    // Pushes the next attribute to make; false when none is left (or one failed).
    bool PushNextAttribute(size_t index, bool fresh);
    bool IsAttributeToGenerate(const QoSymbol& member) const;
    bool IsSkippableMember(const QoSymbol& member);
    void NoteChoiceBranch(TFrame& frame);
    void BeginChoiceBranch(TFrame& frame);

    bool ApplyTargetXSIType(const QoSymbol& root, QoXMLData* target);
    QoSymbol ResolveElementType(const QoSymbol& element, bool& abstractType);
    void PrepareNamespaces(const QoSymbol& component, QoXMLData* target);
    void CountNamespaceUse(const TFrame& frame, const QoSymbol& element, uint64_t weight);
    void ChooseDefaultNamespace();
    std::u16string MakeElementName(QoXMLData* parent, const QoSymbol& local, const QoSymbol& ns,
                                   QoXMLData** wantedAttribute, bool defaultAllowed);
    std::u16string MakeAttributeName(QoXMLData* element, const QoSymbol& local, const QoSymbol& ns);
    QoXMLData* CreateElement(QoXMLData* parent, const QoSymbol& local, const QoSymbol& ns,
                             bool defaultAllowed);
    QoXMLData* CreateAttribute(QoXMLData* element, const QoSymbol& local, const QoSymbol& ns);
    void AppendText(QoXMLData* node, const std::u16string& text);
    void AddXSIType(const QoSymbol& element, QoXMLData* node, const QoSymbol& type);
    void AddXSINil(QoXMLData* node);
    void AddMixedText(TFrame& frame);
    void SetPlaceholderText(TFrame& frame, const QoSymbol& type);
    void FinishDocument();

    QoXMLValidatorSampleXMLSettings settings;
    QoXMLValidatorSampleXMLMessageList* messages = nullptr;

    // Problems of the final pass, each component once, with the first node concerned.
    QoXMLData* firstPlaceholder = nullptr;
    std::vector<QoSymbol> typesWithoutSample;
    QoXMLData* firstStrictWildcardElement = nullptr;
    std::vector<QoSymbol> strictWildcards;
    QoXMLData* firstOpenXSIType = nullptr;
    std::vector<QoSymbol> elementsNeedingXSIType;
    std::set<const void*> problemSeen;
    QoSymbol failureComponent;
    QoSymbol failureCause;

    // The walk's frames in blocks that stay where they are: a push moves no frame (a chain of
    // thousands of levels would otherwise be copied over and over), and the blocks serve every pass.
    class FrameStack
    {
    public:
        FrameStack() = default;
        ~FrameStack();
        FrameStack(const FrameStack&) = delete;
        FrameStack& operator=(const FrameStack&) = delete;
        TFrame& operator[](size_t index);
        const TFrame& operator[](size_t index) const;
        TFrame& back();
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        // A fresh frame on top.
        TFrame& emplace_back();
        // Drops the top frame and what it holds.
        void pop_back();
        void clear();

    private:
        static constexpr size_t BlockSize = 256;
        // Storage for BlockSize frames each; a frame is made when pushed and ended when popped.
        std::vector<TFrame*> blocks;
        size_t count = 0;
    };
    FrameStack frames;
    std::vector<std::pair<const void*, FrameKind>> kindsOfClasses;
    StackCounts onStack;
    std::vector<uint64_t> decisions;
    size_t cursor = 0;
    bool replayAligned = true;
    uint64_t totalWeight = 0;
    uint64_t namespacedWeight = 0;
    uint64_t cost = 0;
    uint64_t projected = 0;
    uint64_t visits = 0;
    int32_t status = 1;
    int32_t pass = 0;
    int32_t configuredOptimization = 0;
    bool fallback = false;
    // Set when a bound was passed: the particle (or component) where it happened.
    bool boundHit = false;
    QoSymbol boundComponent;
    QoSymbol forcedRootType;
    std::map<const void*, QoSymbol> typeCache;
    // Particles whose element has no substitution group to stand for it: asked once a run. Each is
    // held, so that no particle made later in the run takes its address.
    std::unordered_map<const void*, QoSymbol> unexpandedParticles;
    // Whether each model group met in the run is emptiable: a group nested in a chain of groups is
    // asked once for every level above it.
    mutable std::unordered_map<const void*, bool> emptiableGroups;
    QoSymbol xsiNamespace;
    QoString grammarLocation;
    QoSymbol grammarTargetNamespace;
    QoXMLData* rootElement = nullptr;
    bool dtdGrammar = false;
    // The declarations of the DTD's DOCTYPE, for names its content models did not resolve, and
    // their element type declarations.
    QoSymbol dtdSpaces;
    QoSymbol dtdElementDecls;
    // What dtdSpaces answered for each element name of the run (also no declaration).
    std::unordered_map<std::u16string, QoSymbol> dtdNameDeclarations;
    // The members of each DTD content group of the run, by the group's node, with the declaration
    // each name member stands for: a group is visited for every copy made, and its names resolve to
    // the same declarations each time.
    // The symbols of all groups lie in one vector, a group's members from first on, each with its
    // declaration count places later: no allocation of a group's own.
    struct DTDGroup
    {
        size_t first = 0;
        size_t count = 0;
    };
    std::unordered_map<const QoXMLData*, DTDGroup> dtdGroups;
    std::vector<QoSymbol> dtdGroupSymbols;
    // The members of the group being read, before they are filed.
    std::vector<QoSymbol> dtdGroupScratch;
    // The declaration a name particle stands for; remember keeps what the DOCTYPE answered for the
    // name (a group kept for the run asks once and keeps its own answers).
    QoSymbol FindDTDDeclaration(const QoSymbol& nameParticle, bool remember);
    QoXMLData* target = nullptr;
    std::shared_ptr<Candidates> candidates;
    QoSymbol defaultNamespace;
    bool defaultInScope = false;
    QoXMLValidatorNamespacePrefixMap ownMap;
    QoSymbol noValue;
    QoXMLValidatorImpl* validator = nullptr;
    QoXMLValidatorSampleXMLDataGenerator data;
};

// One sample value of a simple type, a complex type with simple content, a declaration or a DTD
// attribute definition; text receives the placeholder of the settings when none could be made.
bool GenerateSampleValue(const QoXMLValidatorSampleXMLSettings& settings, const QoSymbol& component,
                         QoString& text);

// Sample content for the root component (normally the element declaration that describes the target)
// into the target node; message lines for what could not be made go to messages when given.
bool GenerateSampleXML(const QoXMLValidatorSampleXMLSettings& settings, const QoSymbol& root,
                       QoXMLData* target, QoXMLValidatorSampleXMLMessageList* messages);
