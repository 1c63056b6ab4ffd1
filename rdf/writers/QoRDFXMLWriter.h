#pragma once

// The RDF/XML writer: the repository of one document becomes an RDF/XML document tree. When the
// repository holds the tree that the last load or write recorded, that tree is edited in place:
// elements of unchanged statements stay as they are, changed names and references are rewritten,
// the XML of removed statements goes, and only statements without recorded XML get new elements.
// Without a recorded tree (a model read from N-Triples) the same run builds a new document.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFProblem.h"

class QoRDFRepository;
class QoXMLData;
class QoXMLDataXMLDocStructFragment;

// What the caller hands to a write, and what it reads back.
class QoRDFXMLWriteContext
{
public:
    enum : int32_t
    {
        STATUS_WRITTEN = 0,
        STATUS_CHECK_FAILED = 2,
        STATUS_PREFIX_GENERATED = 3,
    };

    int32_t GetStatus() const { return status; }

    int32_t status = STATUS_WRITTEN;
    QoRDFProblemList* problems = nullptr;
    QoRDFRepository* repository = nullptr;
};

// Writes the context's repository for the location (a path or a URL). Answers the document that the
// repository's RDF/XML information holds afterwards: the written one, or after a failed check the
// one recorded before (null when there is none). The tree stays the repository's.
QoXMLData* WriteRDFXML(QoRDFXMLWriteContext& context, const char16_t* location);

// Counts a reference to an anonymous blank node that needs its element, recorded or to be written;
// the second reference gives it a generated node ID, so that it is written with rdf:nodeID wherever
// it occurs.
void AssignBlankNodeID(const QoRDFResource& resource);

// The text of a written document: the tree as it stands, without added layout (the writer lays out
// what it adds itself, and recorded text must come back as it was read).
QoString SerializeRDFXMLDocument(QoXMLData* document);

// The state of one run; it lives inside one call of WriteRDFXML.
class QoRDFXMLWriter
{
public:
    QoRDFXMLWriter(QoRDFXMLWriteContext& context, const QoSymbol& location);
    QoRDFXMLWriter(const QoRDFXMLWriter&) = delete;
    QoRDFXMLWriter& operator=(const QoRDFXMLWriter&) = delete;
    ~QoRDFXMLWriter();

    void Run();

private:
    struct Identification
    {
        QoXMLData* element = nullptr;
        QoXMLData* node = nullptr;
        int kind = 0;
    };
    struct Scope
    {
        std::optional<QoString> base;
        std::optional<QoString> language;
    };

    // Run steps.
    void Check();
    void PrepareDocument();
    void PrepareRootDeclarations();
    void TakeOutRemovedStatements();
    void FillScopeMap(QoXMLData* node);
    void ReconcileStatements();
    void CountBlankNodeReferences();
    void CollectFormsAndMarks();
    void UpdateInPlace();
    void NumberListItems();
    void FindCollections();
    void RenameResourceElements();
    void FollowIdentifications();
    void WriteNewStatements();
    void FinishResources();
    // Inclusions: an xi:include whose statements are all unchanged stays and writes none of what it
    // brought in; one whose statements changed is replaced by its nodes, written as the rest.
    void SettleInclusions();
    void KeepUnchangedInclusions();
    void InlineInclusion(QoXMLData* include);

    // Tree bookkeeping.
    bool IsDead(const QoXMLData* node) const;
    void MarkDead(QoXMLData* node) { dead.insert(node); }
    void Detach(QoXMLData* node);
    void DeleteNode(QoXMLData* node);
    // Destroys what was detached so far.
    void ClearScratch();
    void DetachStatement(QoRDFStatement statement);
    void EmptyObject(QoRDFStatement statement, QoSymbol& info);

    // Names, references and scopes.
    // The answer stays valid until the next call.
    const QoString& QName(const QoSymbol& uri, QoXMLData* at, bool forAttribute);
    QoString MakeQName(const QoSymbol& uri, QoXMLData* at, bool forAttribute);
    QoString InScopeBase(const QoXMLData* node) const;
    std::optional<QoString> InScopeLanguage(const QoXMLData* node) const;
    QoString RelativeReference(const QoRDFResource& resource, const QoXMLData* at) const;
    // The rdf:ID value that names the resource at the node; null when rdf:ID cannot name it.
    QoSymbol ReificationID(const QoRDFResource& resource, const QoXMLData* at) const;
    bool DiffersByName(const QoXMLData* node, const QoSymbol& uri) const;
    bool DiffersByValue(const QoXMLData* node, const QoSymbol& uri) const;

    // New XML.
    QoXMLData* NewAttribute(QoXMLData* element, const QoSymbol& nameURI, const QoString& value, bool first);
    QoXMLData* NewNodeElement(const QoRDFResource& resource, QoXMLData* parent, QoSymbol& info,
                              bool asObject);
    void WriteStatement(QoRDFStatement statement, bool& nestedAnonymous);
    void WriteObject(const QoRDFStatement& statement, QoXMLData* property, QoSymbol& info,
                     bool& nestedAnonymous);
    void WriteReference(const QoRDFResource& object, QoXMLData* property, QoSymbol& info,
                        bool& nestedAnonymous);
    void WriteLiteral(const QoRDFStatement& statement, QoXMLData* property, QoSymbol& info);
    void WriteXMLLiteral(const QoRDFStatement& statement, QoXMLData* property, QoSymbol& info);
    void WriteCollection(const QoRDFResource& head, QoXMLData* property, QoSymbol& info,
                         bool& nestedAnonymous);
    void RewriteIdentification(const QoRDFResource& resource, QoXMLData* node, int presentKind);
    void RewriteReference(const QoRDFResource& resource, QoXMLData* node);
    void KeepSubjectElement(const QoSymbol& info);
    bool IsPutOff(const QoRDFStatement& statement) const;
    QoXMLData* LiveResourceElement(const QoRDFResource& resource) const;

    QoRDFXMLWriteContext& context;
    QoRDFRepository* repository;
    QoSymbol outputLocation;
    QoXMLData* document = nullptr;
    QoXMLData* root = nullptr;
    QoSymbol savedInfo;
    std::unordered_set<const QoXMLData*> dead;
    QoXMLDataXMLDocStructFragment* scratch = nullptr;
    std::unordered_map<const QoXMLData*, Identification> identifications;
    std::unordered_set<const QoXMLData*> rewrittenReferences;
    std::unordered_map<const QoXMLData*, Scope> scopes;
    std::unordered_set<const QoXMLData*> keep;
    // The xi:include elements kept, each with its nodes' text when the run began.
    std::vector<std::pair<QoXMLData*, QoString>> inclusions;
    const QoXMLData* lastKept = nullptr;
    // The statement index as the run found it: writing changes the model's sets.
    std::vector<QoRDFStatement> statements;
    QoRDFResource rdfType, rdfFirst, rdfRest, rdfNil;
    // The syntax names the writer makes elements and attributes of, made once a run.
    QoSymbol rdfRDFName, rdfDescriptionName, rdfAboutName, rdfNodeIDName, rdfResourceName, rdfDatatypeName,
        rdfParseTypeName;
    // Names by URI object, while no element below the root declares a namespace (until the scopes
    // are known, none is cached).
    bool innerDeclarations = true;
    std::unordered_map<const void*, QoString> elementNames, attributeNames;
    QoString uncachedName;
};
