// qovalidator_editor_queries: loads one document with a DOCTYPE, validates it against its DTD, then
// asks the grammar's entry object, at every element, which elements may be inserted at the first and
// at the last child position and which attributes the element may still take, as an editor does.
// Prints the validation time, the query time and their ratio (bench/editor_queries_compare.sh).
//
// Usage: qovalidator_editor_queries FILE
// Exit status 1 when loading or validation fails, 2 on wrong use.

#include <chrono>
#include <cstdio>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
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

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qovalidator_editor_queries FILE\n");
        return 2;
    }
    QoXMLCatalog catalog{nullptr, true};
    QoXMLFileStorage storage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    const QoString location = QoString::FromUTF8(argv[1]);
    QoSymbol error;
    QoXMLData* document = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
    if (!document)
    {
        std::fprintf(stderr, "%s: does not load\n", argv[1]);
        return 1;
    }
    using V = QoXMLVal_XMLValidator_1_0;
    V validator(&facade, QoSymbol());
    const auto started = std::chrono::steady_clock::now();
    try
    {
        validator.ValidateNode(document, V::FlagDTD | V::FlagInstance | V::FlagValidity);
    }
    catch (const QoXMLValidatorException& record)
    {
        std::fprintf(stderr, "%s: record of kind %d\n", argv[1], static_cast<int>(record.kind));
        return 1;
    }
    const double validation = Seconds(started);

    QoSymbol entity;
    QoXMLVal_entity::Create(entity, document, QoSymbol(location.c_str()));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
    QoXMLVal_entity(entity).SetDoctype(validator.MakeDoctype(document));
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    auto* info = handle.As<QoXMLValidatorInfoImpl>();
    std::vector<QoXMLData*> elements;
    CollectElements(document, elements);

    const auto asked = std::chrono::steady_clock::now();
    size_t offered = 0, free = 0;
    std::vector<QoString> names;
    std::vector<uint8_t> flags;
    for (QoXMLData* e : elements)
    {
        offered += info->GetExpectedElementNames(e, e->BeginChildren(), 0, &flags, &names, nullptr);
        offered += info->GetExpectedElementNames(e, nullptr, 0, &flags, &names, nullptr);
        free += info->GetFreeAttributeNamesOfNode(e, nullptr, &names, &flags, nullptr);
    }
    const double queries = Seconds(asked);
    std::printf("elements %zu offered %zu free attributes %zu\n", elements.size(), offered, free);
    std::printf("validation %.3f s queries %.3f s ratio %.2f\n", validation, queries,
                validation > 0 ? queries / validation : 0.0);
    return 0;
}
