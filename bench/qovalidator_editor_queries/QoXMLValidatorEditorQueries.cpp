// qovalidator_editor_queries: loads one document, validates it, then asks the grammar's entry object,
// at every element, which elements may be inserted at the first and at the last child position and
// which attributes the element may still take, as an editor does. Prints the validation time, the
// query time and their ratio. The grammar is the document's DTD, or, with SCHEMA, that XML Schema
// document: the facade validates it as a schema document and validates the document against its
// entry object's grammar, and the queries go through an instance entry object with the schema
// document as its guest. With a DTD it then times, over the first elements that have element children,
// the allowed-element query at their first and last child positions beside libxml2's
// xmlValidGetValidElements at the same places (bench/editor_queries_compare.sh). With
// --validate-only it stops after the validation, so that the peak memory of the queries can be told
// from the validated document's. Both print the process's peak resident memory ("peak memory N KB") as
// it stands when the measured work ends: after the validation alone, or after the queries, before
// libxml2 reads its own tree of the document for the comparison, which would otherwise count in the DTD
// side's peak. With --metadata it asks the metadata objects instead, as the editors' value help does:
// for every attribute and every element of simple content the description rows, the values to propose and the
// check of the value it holds, and for every complex type of the document's elements the child elements with
// their occurrence ranges; with --values FILE it also writes each checked value with its type and verdict,
// one a line, for a peer to check the same values. The declarations of the nodes are those the validation
// recorded, as an editor finds them after a run; with --by-tree they are found again from the document
// element down at every node. With --hostile OUT (the hostile rows of
// the script: huge counts, huge content models, huge child lists) it asks as by default but times each
// element's queries and prints the slowest of each, converts a schema to a DTD written to OUT (timed),
// leaves libxml2's comparison out and reads the peak memory after the conversion.
//
// Usage: qovalidator_editor_queries [--validate-only | --metadata [--values FILE] [--by-tree] | --hostile OUT]
//        FILE [SCHEMA]
// Exit status 1 when loading or validation fails, 2 on wrong use.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"

namespace
{
void CollectElements(QoXMLData* node, std::vector<QoXMLData*>& out)
{
    std::vector<QoXMLData*> stack{node};
    while (!stack.empty())
    {
        QoXMLData* n = stack.back();
        stack.pop_back();
        for (QoXMLDataChildPos pos = n->BeginChildren(); pos && !n->IsEnd(pos); pos = pos->next)
            if (pos->node->IsElement())
            {
                out.push_back(pos->node);
                stack.push_back(pos->node);
            }
    }
}

// The schema side ends without tearing down: the store lets a schema document's entity go after the
// document it reads, a teardown fault of its own that is not measured here.
int Finish(bool bySchema, int status)
{
    std::fflush(stdout);
    if (bySchema)
        std::_Exit(status);
    return status;
}

// The text an element holds: its text and CDATA children, in order.
QoString TextOf(QoXMLData* element)
{
    std::u16string text;
    for (QoXMLDataChildPos pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
        if ((pos->node->GetKind() == QoXMLDataKind::Text || pos->node->GetKind() == QoXMLDataKind::CData) &&
            pos->node->GetText())
            text += pos->node->GetText();
    return QoString(text.c_str());
}

struct MetadataCounts
{
    size_t rows = 0, proposals = 0, checks = 0, failed = 0, ranges = 0, types = 0;
};

// One checked value for the peer: kind (A or E), the type's namespace and name, the verdict, the value;
// texts as UTF-8 with tabs, line ends and backslashes escaped.
void WriteValue(std::FILE* out, char kind, const QoXMLValidatorMetaData& declaration, const QoString& value,
                bool valid)
{
    if (!out)
        return;
    auto* d = declaration.As<QoXMLValidatorDeclarationInterface>();
    const QoXMLValidatorMetaData type = d ? d->GetTypeDefinition() : QoXMLValidatorMetaData();
    auto escaped = [](const QoString& text)
    {
        std::string out;
        for (char c : text.ToUTF8String())
            if (c == '\\')
                out += "\\\\";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        return out;
    };
    const QoString ns = type.IsNull() ? QoString() : QoString(type->GetNamespaceText().c_str());
    const QoString name = type.IsNull() ? QoString() : QoString(type->GetNameText().c_str());
    std::fprintf(out, "%c\t%s\t%s\t%d\t%s\n", kind, escaped(ns).c_str(), escaped(name).c_str(), valid ? 1 : 0,
                 escaped(value).c_str());
}

// The value help at every element and attribute of the document; the declarations of the nodes are
// those the validation recorded, or, without byRecords, found again from the document element down.
MetadataCounts AskMetadata(QoXMLValidatorInfoImpl& info, const std::vector<QoXMLData*>& elements,
                           std::FILE* values, bool byRecords)
{
    MetadataCounts counts;
    std::map<const void*, bool> types; // complex types asked, and whether they hold a value
    std::vector<QoString> labels, texts;
    auto value = [&](const QoXMLValidatorMetaData& declaration, const QoString& text, char kind)
    {
        auto* d = declaration.As<QoXMLValidatorDeclarationInterface>();
        if (!d)
            return;
        labels.clear();
        texts.clear();
        d->GetInfo(&labels, &texts);
        counts.rows += labels.size();
        texts.clear();
        counts.proposals += d->GetValueProposals(false, &texts);
        const bool valid = d->CheckValue(text, true, nullptr, kind == 'A' ? 3 : 2);
        ++counts.checks;
        counts.failed += valid ? 0 : 1;
        WriteValue(values, kind, declaration, text, valid);
    };
    for (QoXMLData* e : elements)
    {
        const QoXMLValidatorMetaData declaration =
            info.GetDeclarationOfNode(e, QoXMLValidatorMetaData(), byRecords);
        auto* element = declaration.As<QoXMLValidatorElementImpl>();
        if (element)
        {
            const QoXMLValidatorMetaData typeHandle = element->GetTypeDefinition();
            auto* type = typeHandle.As<QoXMLValidatorTypeDefinitionImpl>();
            // Kind 8 is complex content (and a DTD element type): its children with their ranges;
            // a simple type (16) or simple content (4) holds a value.
            if (type && type->GetKind() == 8)
            {
                // The ranges are the type's: asked once per complex type of the document.
                auto [known, added] = types.emplace(type->GetComponent().GetPointer(), false);
                if (added)
                {
                    std::vector<QoXMLValidatorMetaData> children;
                    counts.ranges += type->GetChildElements(children, true, true, false);
                    ++counts.types;
                    // A complex type of text without child elements holds a value as a simple one does.
                    known->second = type->AllowsText() && children.empty();
                }
                if (known->second)
                    value(declaration, TextOf(e), 'E');
            }
            else if (type)
                value(declaration, TextOf(e), 'E');
        }
        for (QoXMLDataChildPos pos = e->BeginChildren(); pos && !e->IsEnd(pos); pos = pos->next)
            if (pos->node->IsAttribute() && !QoXMLData::IsNamespaceDeclarationName(pos->node->GetName()))
                value(info.GetDeclarationOfNode(pos->node, QoXMLValidatorMetaData(), byRecords),
                      QoString(pos->node->GetText() ? pos->node->GetText() : u""), 'A');
    }
    return counts;
}

// The process's peak resident memory so far, in KB (Linux counts ru_maxrss in KB).
void PrintPeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %ld KB\n", usage.ru_maxrss);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
} // namespace

// The DTD side: the validator alone over the document, then an instance entity over its DOCTYPE. The
// declarations belong to the validator: it must outlive the queries.
bool ValidateByDTD(QoXMLVal_XMLValidator_1_0& validator, QoXMLData* document, const QoString& location,
                   QoSymbol& entity)
{
    using V = QoXMLVal_XMLValidator_1_0;
    try
    {
        validator.ValidateNode(document, V::FlagDTD | V::FlagInstance | V::FlagValidity);
    }
    catch (const QoXMLValidatorException& record)
    {
        std::fprintf(stderr, "record of kind %d\n", static_cast<int>(record.kind));
        return false;
    }
    QoXMLVal_entity::Create(entity, document, QoSymbol(location.c_str()));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
    QoXMLVal_entity(entity).SetDoctype(validator.MakeDoctype(document));
    return true;
}

// The schema side: the schema document's entry object validates the document; the queries go through
// an instance entity whose guest is the schema document, with the document element's namespace
// declarations.
bool ValidateBySchema(QoXMLValidator& facade, QoXMLData* document, const QoString& location,
                      const QoString& schemaLocation, QoSymbol& entity, double& validation,
                      QoRefHandle<QoXMLValidatorInfoInterface>& schemaInfo)
{
    QoSymbol error;
    QoXMLData* schema = facade.LoadDocument(nullptr, schemaLocation.c_str(), QoXMLValidator::KindXMLDocument,
                                            error, false, nullptr);
    if (!schema || !facade.ValidateAsSchemaDocument(schema, 0))
    {
        std::fprintf(stderr, "the schema does not load (record of kind %d)\n",
                     facade.GetCurrentException() ? static_cast<int>(facade.GetCurrentException()->kind) : 0);
        return false;
    }
    schemaInfo = facade.GetInfo();
    const QoSymbol guest = facade.GetInfo()->GetComponent();
    const auto started = std::chrono::steady_clock::now();
    facade.Validate(document, true, false, false);
    validation = Seconds(started);
    if (facade.HasError())
    {
        std::fprintf(stderr, "record of kind %d\n", static_cast<int>(facade.GetCurrentException()->kind));
        return false;
    }
    QoXMLVal_entity::Create(entity, document, QoSymbol(location.c_str()));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
    QoXMLVal_entity(entity).AddReferencedEntity(guest);
    QoXMLDataNodeVector declarations;
    if (QoXMLData* root = document->GetFirstChildElement())
        for (QoXMLDataChildPos pos = root->BeginChildren(); pos && !root->IsEnd(pos); pos = pos->next)
            if (pos->node->IsAttribute() && QoXMLData::IsNamespaceDeclarationName(pos->node->GetName()))
                declarations.push_back(pos->node);
    QoXMLVal_entity(entity).SetNamespaceNodes(declarations);
    return true;
}

int main(int argc, char** argv)
{
    int first = 1;
    const bool validateOnly = argc > 1 && std::strcmp(argv[1], "--validate-only") == 0;
    const bool metadata = argc > 1 && std::strcmp(argv[1], "--metadata") == 0;
    if (validateOnly || metadata)
        ++first;
    const char* valuesFile = nullptr;
    if (metadata && argc - first > 1 && std::strcmp(argv[first], "--values") == 0)
    {
        valuesFile = argv[first + 1];
        first += 2;
    }
    const bool byTree = metadata && argc - first > 1 && std::strcmp(argv[first], "--by-tree") == 0;
    if (byTree)
        ++first;
    const char* hostile = nullptr;
    if (!validateOnly && !metadata && argc - first > 2 && std::strcmp(argv[first], "--hostile") == 0)
    {
        hostile = argv[first + 1];
        first += 2;
    }
    if (argc - first != 1 && argc - first != 2)
    {
        std::fprintf(stderr, "usage: qovalidator_editor_queries [--validate-only | --metadata [--values FILE] "
                             "[--by-tree] | --hostile OUT] FILE [SCHEMA]\n");
        return 2;
    }
    const char* file = argv[first];
    const bool bySchema = argc - first == 2;
    QoXMLCatalog catalog{nullptr, true};
    QoXMLFileStorage storage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    if (bySchema)
    {
        // The pool lends an XML Schema validator beside the XML one.
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLSchemaValidator);
    }
    const QoString location = QoString::FromUTF8(file);
    QoSymbol error;
    QoXMLData* document = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
    if (!document)
    {
        std::fprintf(stderr, "%s: does not load\n", file);
        return 1;
    }
    QoXMLVal_XMLValidator_1_0 dtdValidator(&facade, QoSymbol());
    QoSymbol entity;
    double validation = 0;
    // The schema document's own entry object, which converts its grammar.
    QoRefHandle<QoXMLValidatorInfoInterface> schemaInfo;
    if (bySchema)
    {
        if (!ValidateBySchema(facade, document, location, QoString::FromUTF8(argv[first + 1]), entity,
                              validation, schemaInfo))
            return 1;
    }
    else
    {
        const auto started = std::chrono::steady_clock::now();
        if (!ValidateByDTD(dtdValidator, document, location, entity))
            return 1;
        validation = Seconds(started);
    }
    if (validateOnly)
    {
        std::printf("validation %.3f s\n", validation);
        PrintPeakMemory();
        return Finish(bySchema, 0);
    }

    // Installed in the facade, as a validation run leaves it for an editor.
    QoRefHandle<QoXMLValidatorInfoInterface> handle(new QoXMLValidatorInfoImpl(entity, &facade));
    facade.SetInfo(handle);
    auto* info = AsInfoImpl(handle.GetPointer());
    std::vector<QoXMLData*> elements;
    CollectElements(document, elements);

    if (metadata)
    {
        std::FILE* values = valuesFile ? std::fopen(valuesFile, "w") : nullptr;
        const auto started = std::chrono::steady_clock::now();
        const MetadataCounts counts = AskMetadata(*info, elements, values, !byTree);
        const double queries = Seconds(started);
        PrintPeakMemory();
        if (values)
            std::fclose(values);
        std::printf(
            "elements %zu rows %zu proposals %zu checks %zu (failed %zu) complex types %zu ranges %zu\n",
            elements.size(), counts.rows, counts.proposals, counts.checks, counts.failed, counts.types,
            counts.ranges);
        std::printf("validation %.3f s queries %.3f s ratio %.2f\n", validation, queries,
                    validation > 0 ? queries / validation : 0.0);
        return Finish(bySchema, counts.checks == 0 ? 1 : 0);
    }

    const auto asked = std::chrono::steady_clock::now();
    size_t offered = 0, free = 0;
    std::vector<QoString> names;
    std::vector<uint8_t> flags;
    // The slowest of each query over the elements (hostile rows): at the first position, at the last,
    // the free attributes.
    double slowest[3] = {0, 0, 0};
    for (QoXMLData* e : elements)
    {
        auto started = hostile ? std::chrono::steady_clock::now() : asked;
        const auto lap = [&](int query)
        {
            if (!hostile)
                return;
            slowest[query] = std::max(slowest[query], Seconds(started));
            started = std::chrono::steady_clock::now();
        };
        offered += info->GetExpectedElementNames(e, e->BeginChildren(), 0, &flags, &names, nullptr);
        lap(0);
        offered += info->GetExpectedElementNames(e, nullptr, 0, &flags, &names, nullptr);
        lap(1);
        free += info->GetFreeAttributeNamesOfNode(e, nullptr, &names, &flags, nullptr);
        lap(2);
    }
    const double queries = Seconds(asked);
    if (!hostile)
        PrintPeakMemory();
    std::printf("elements %zu offered %zu free attributes %zu\n", elements.size(), offered, free);
    if (offered == 0)
    {
        std::fprintf(stderr, "%s: no element offered anywhere\n", file);
        return Finish(bySchema, 1);
    }
    if (hostile)
    {
        // A schema's declarations as a DTD, as an editor saves them through the schema's entry object.
        bool saved = true;
        double generation = 0;
        if (bySchema)
        {
            int32_t kind = 4;
            std::vector<QoString> written;
            const auto started = std::chrono::steady_clock::now();
            saved = AsInfoImpl(schemaInfo.GetPointer())
                        ->SaveGrammarAs(QoString::FromUTF8(hostile).c_str(), nullptr, &kind, &written);
            generation = Seconds(started);
        }
        PrintPeakMemory();
        std::printf("slowest queries: first position %.3f s, last position %.3f s, free attributes %.3f s",
                    slowest[0], slowest[1], slowest[2]);
        if (bySchema)
            std::printf("; DTD generation %.3f s%s", generation, saved ? "" : " (failed)");
        std::printf("\nvalidation %.3f s queries %.3f s ratio %.2f\n", validation, queries,
                    validation > 0 ? queries / validation : 0.0);
        return Finish(bySchema, saved ? 0 : 1);
    }
    if (bySchema)
    {
        std::printf("validation %.3f s queries %.3f s ratio %.2f\n", validation, queries,
                    validation > 0 ? queries / validation : 0.0);
        return Finish(bySchema, 0);
    }

    // The same positions in libxml2's tree: elements in document order with element children.
    constexpr size_t PeerElements = 20000;
    std::vector<QoXMLData*> ours;
    for (QoXMLData* e : elements)
        if (ours.size() < PeerElements && e->GetFirstChildElement())
            ours.push_back(e);
    xmlDocPtr peer = xmlReadFile(file, nullptr, XML_PARSE_DTDLOAD | XML_PARSE_NONET);
    std::vector<xmlNodePtr> theirs;
    std::vector<xmlNodePtr> stack{peer ? xmlDocGetRootElement(peer) : nullptr};
    while (!stack.empty() && theirs.size() < PeerElements)
    {
        // Document order: the same order as ours when children are pushed in reverse.
        xmlNodePtr n = stack.back();
        stack.pop_back();
        if (!n)
            continue;
        std::vector<xmlNodePtr> children;
        for (xmlNodePtr c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                children.push_back(c);
        if (!children.empty())
            theirs.push_back(n);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    const auto oursStarted = std::chrono::steady_clock::now();
    for (QoXMLData* e : ours)
    {
        info->GetExpectedElementNames(e, e->BeginChildren(), 1, &flags, &names, nullptr);
        info->GetExpectedElementNames(e, nullptr, 1, &flags, &names, nullptr);
    }
    const double oursTime = Seconds(oursStarted);
    const auto peerStarted = std::chrono::steady_clock::now();
    const xmlChar* valid[256];
    for (xmlNodePtr e : theirs)
    {
        xmlNodePtr first = nullptr, last = nullptr;
        for (xmlNodePtr c = e->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
            {
                if (!first)
                    first = c;
                last = c;
            }
        xmlValidGetValidElements(nullptr, first, valid, 256);
        xmlValidGetValidElements(last, nullptr, valid, 256);
    }
    const double peerTime = Seconds(peerStarted);
    if (peer)
        xmlFreeDoc(peer);
    std::printf(
        "allowed elements at %zu elements: ours %.3f s, xmlValidGetValidElements %.3f s, ratio %.2f\n",
        ours.size(), oursTime, peerTime, peerTime > 0 ? oursTime / peerTime : 0.0);
    std::printf("validation %.3f s queries %.3f s ratio %.2f\n", validation, queries,
                validation > 0 ? queries / validation : 0.0);
    return 0;
}
