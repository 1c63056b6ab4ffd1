// qovalidator_load: loads one XML document through the validator facade and validates it with DTD
// processing (entities expanded, the information set built), then exits. Timed as a whole process
// by bench/entity_compare.sh against xmllint --noent and DOMCount on the same file.
//
// Usage: qovalidator_load FILE
// Exit status 1 when loading or validation fails, 2 on wrong use.

#include <cstdio>

#include "Libs/QoXMLValidator/src/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qovalidator_load FILE\n");
        return 2;
    }
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    const QoString location = QoString::FromUTF8(argv[1]);
    QoSymbol error;
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    if (node == nullptr)
    {
        std::fprintf(stderr, "%s: %s\n", argv[1],
                     error.c_str() ? QoString(error.c_str()).ToUTF8String().c_str() : "");
        return 1;
    }
    facade.Validate(node, false, false, false);
    if (const QoXMLValidatorException* record = facade.GetCurrentException(); record && record->kind != 0)
    {
        std::fprintf(stderr, "%s: record of kind %d\n", argv[1], static_cast<int>(record->kind));
        return 1;
    }
    return 0;
}
