// The driver's run of a JSON text into a data tree.

#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "Libs/xmldata/src/QoXMLScannerJSONXMLDataBuilder.h"

bool QoXMLScannerDriver::ParseJSON(const QoTextFrameBuffer& buffer, QoXMLData* target, bool convert)
{
    const QoTextFrameBufferCached cached = WrapInput(buffer);
    bool matched;
    QoXMLData* rootObject = nullptr;
    if (target != nullptr)
    {
        QoXMLScannerJSONXMLDataBuilder builder(target, convert);
        try
        {
            matched = RunProduction(cached, &builder, QoXMLScanner_JSON, false, false);
            rootObject = builder.GetRootObject();
        }
        catch (...)
        {
            target->DeleteAllChildren();
            throw;
        }
    }
    else
    {
        matched = RunProduction(cached, nullptr, QoXMLScanner_JSON, false, false);
    }
    if (!matched)
    {
        lastError.SetCharacterFromBuffer(QoTextFrameBuffer(cached.GetPointer()));
        if (target != nullptr)
            target->DeleteAllChildren();
        return false;
    }
    if (target != nullptr)
    {
        // A root object came as one element "JSON": its members go straight under the target. Only
        // that element goes: the single item of a root array is an item, not a wrapper.
        const QoXMLDataChildPos first = target->BeginChildren();
        if (first != nullptr && first != target->EndChildren() && first->next == target->EndChildren() &&
            first->node != nullptr && first->node == rootObject)
        {
            QoXMLData* wrapper = first->node;
            target->MoveChildrenFrom(first, wrapper, wrapper->BeginChildren(), wrapper->EndChildren(),
                                     nullptr, false);
            target->EraseChild(first, nullptr);
        }
    }
    return true;
}
