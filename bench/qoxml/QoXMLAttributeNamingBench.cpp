// Parse time of one element with many attributes, per attribute: naming an attribute must not cost
// more as its element fills up. Reports the time per attribute for elements of 10, 1,000 and
// 100,000 attributes; the last should stay within twice the first.

#include <benchmark/benchmark.h>

#include <string>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

namespace
{
// <r a0="0" a1="1" .../>
QoString ElementWithAttributes(int64_t count)
{
    std::string text = "<r";
    for (int64_t i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + '"';
    text += "/>";
    return QoString::FromUTF8(text);
}

void BM_ParseAttributesOfOneElement(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const QoString text = ElementWithAttributes(count);
    for (auto _ : state)
    {
        QoXMLDataXMLDocStruct* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
        QoXMLScannerDriver driver(false);
        const bool parsed =
            driver.ParseStringIntoXMLData(document, text.c_str(), QoXMLScannerDriver::ProductionDocument,
                                          false, &QoXMLDataInitializer::Instance(), false, false);
        if (!parsed)
            state.SkipWithError("the document did not parse");
        document->DeleteSelf();
    }
    // Reported as time per attribute.
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_attribute"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_ParseAttributesOfOneElement)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
