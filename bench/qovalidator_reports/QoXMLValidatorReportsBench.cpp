// qovalidator_reports: validates the invalid cases of the W3C XML Schema suite (a list of schema and
// instance paths, one case a line, the two separated by a tab; a schema test has no instance) and
// builds the report of each refused case as the output window shows it: the analysed lines, their
// texts with the arguments put in, subject links, location paths and argument links, child lines
// included. Prints the time spent validating and the time spent building the reports, summed over
// the cases, and their ratio (bench/reports_compare.sh), both as processor time (user and system of the
// thread, what a loaded machine leaves least disturbed) and as elapsed time. A new store, facade and schema validator
// take over every BATCH cases (outside the timed parts), as an editor session holds a few documents,
// not thousands; BATCH 0 keeps one for the whole run.
//
// With QO_REPORTS_OUT=FILE every report is written to FILE as well, all that the window shows of each
// line (texts, arguments with their flags and links, subject, location path), so that two builds'
// reports can be compared byte for byte; the writing is timed with the reports then.
//
// Usage: qovalidator_reports LIST [ROUNDS] [BATCH]

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSchema.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"
#include "tests/support/SchemaCaseValidation.h"

namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The processor time the thread has used, in seconds.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Writes a location entry: its name, position, length and steps.
void DumpLocation(std::FILE* out, const QoXMLAppOutputMsgLocationRef& ref)
{
    if (ref.entry == nullptr)
    {
        std::fprintf(out, ref.flag ? "[flag]" : "[none]");
        return;
    }
    const QoXMLDataLocation& location = *ref.entry;
    std::fprintf(out, "[%s @%lld+%lld", location.GetName() ? QoString(location.GetName()).ToUTF8String().c_str() : "",
                 static_cast<long long>(location.GetPosition()), static_cast<long long>(location.GetLength()));
    for (const QoXMLDataLocationStep& step : location.GetSteps())
        std::fprintf(out, " %d:%s:%d", step.kind, step.name ? QoString(step.name).ToUTF8String().c_str() : "",
                     step.index);
    std::fprintf(out, "%s]", ref.flag ? " flag" : "");
}

// Writes what the window shows of the line and its child lines, indented by depth.
void Dump(std::FILE* out, QoXMLAppOutputMsgLine& line, QoXMLDataLocationList* list, int depth)
{
    QoXMLAppOutputMsgLineHelper helper(list);
    helper.RenderLine(line.GetLevel(), line);
    std::fprintf(out, "%*sline %u/%d sev %d: %s\n", 2 * depth, "", line.GetMessageId(line.GetLevel()), line.GetLevel(),
                 line.GetSeverity(), helper.outputText.ToUTF8String().c_str());
    QoXMLSpecBaseURLs urls;
    for (int i = 0; i < QoXMLSpecBaseURLs::Count; ++i)
        urls.urls[i] = QoString::FromUTF8("base" + std::to_string(i) + "#");
    const auto [label, address] = line.GetSpecReference(urls);
    if (!label.IsEmpty() || !address.IsEmpty())
        std::fprintf(out, "%*s cites '%s' %s\n", 2 * depth, "", label.ToUTF8String().c_str(),
                     address.ToUTF8String().c_str());
    QoXMLAppOutputMsgTextParts parts;
    line.CollectArguments(line.GetLevel(), list, parts);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const QoXMLAppOutputMsgTextPart& part = parts[i];
        std::fprintf(out, "%*s arg %zu flags %d style %d pos %lld count %lld '%s' '%s' ", 2 * depth, "", i,
                     part.flags, line.GetArgumentStyle(list, i, parts), static_cast<long long>(part.errorPosition),
                     static_cast<long long>(part.count), part.text.ToUTF8String().c_str(),
                     part.detailText.ToUTF8String().c_str());
        DumpLocation(out, part.link);
        DumpLocation(out, part.definitionLink);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "%*s subject ", 2 * depth, "");
    DumpLocation(out, line.GetSubjectPart(list));
    std::fprintf(out, "\n");
    QoXMLAppOutputMsgLocationParts path;
    line.AppendLocationParts(list, path);
    for (const QoXMLAppOutputMsgLocationPart& step : path)
    {
        std::fprintf(out, "%*s path '%s' '%s' ", 2 * depth, "", step.text.ToUTF8String().c_str(),
                     step.secondText.ToUTF8String().c_str());
        DumpLocation(out, step.location);
        std::fprintf(out, "\n");
    }
    for (const QoXMLAppOutputMsgLineHandle& child : line.GetChildLines())
        if (child)
            Dump(out, *child, list, depth + 1);
}

// Renders the line and everything the window asks of it (its text with the argument parts and their
// links, its subject link and location path), then its child lines; answers the number of lines
// rendered.
size_t Render(QoXMLAppOutputMsgLine& line, QoXMLDataLocationList* list)
{
    QoXMLAppOutputMsgLineHelper helper(list);
    helper.RenderLine(line.GetLevel(), line);
    line.GetSubjectPart(list);
    QoXMLAppOutputMsgLocationParts path;
    line.AppendLocationParts(list, path);
    size_t count = 1;
    for (const QoXMLAppOutputMsgLineHandle& child : line.GetChildLines())
        if (child)
            count += Render(*child, list);
    return count;
}
// The timed validation of one case: loads the schema document (and the instance), reads the schema
// and validates the instance against it, recording what they raise. False when a document does not
// read. The two timed parts are functions of their own, so that a profiler's inclusive counts
// (callgrind) separate them as the clocks do.
[[gnu::noinline]] bool ValidateCase(BenchSchemaSetup& setup, const std::string& schemaPath,
                                    const std::string& instancePath)
{
    QoXMLData* schemaDocument = setup.Load(schemaPath);
    QoXMLData* instance = schemaDocument && !instancePath.empty() ? setup.Load(instancePath) : nullptr;
    if (schemaDocument == nullptr || (!instancePath.empty() && instance == nullptr))
        return false;
    QoTestValidateSchemaCase(setup.facade, setup.validator, schemaDocument, instance);
    return true;
}

// The timed report of one refused case: its lines collected and rendered (and written to dump when
// there is one); answers the number of lines rendered.
[[gnu::noinline]] size_t BuildReport(QoXMLValidator& facade, QoXMLDataLocationList* list, std::FILE* dump)
{
    size_t lines = 0;
    QoXMLAppOutputMsgLineVector report;
    CollectValidatorMessageLines(&facade, report, CollectErrorLines);
    for (const QoXMLAppOutputMsgLineHandle& line : report)
        if (line)
        {
            lines += Render(*line, list);
            if (dump != nullptr)
                Dump(dump, *line, list, 0);
        }
    report.clear();
    return lines;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::fprintf(stderr, "usage: qovalidator_reports LIST [ROUNDS] [BATCH]\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> cases;
    std::ifstream in(argv[1]);
    for (std::string line; std::getline(in, line);)
    {
        const size_t tab = line.find('\t');
        cases.emplace_back(line.substr(0, tab),
                           tab == std::string::npos ? std::string() : line.substr(tab + 1));
    }
    const int rounds = argc >= 3 ? std::atoi(argv[2]) : 1;
    const size_t batch = argc >= 4 ? static_cast<size_t>(std::atol(argv[3])) : 100;
    auto setup = std::make_unique<BenchSchemaSetup>();
    // The output window's list: it keeps the locations of the lines it shows.
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    const char* dumpPath = std::getenv("QO_REPORTS_OUT");
    std::FILE* dump = dumpPath != nullptr ? std::fopen(dumpPath, "w") : nullptr;
    Clock::duration validating{}, reporting{};
    double validatingCPU = 0, reportingCPU = 0;
    size_t refused = 0, lines = 0, done = 0;
    for (int round = 0; round < rounds; ++round)
        for (const auto& [schemaPath, instancePath] : cases)
        {
            if (batch != 0 && done++ % batch == batch - 1)
            {
                setup->validator->Reset();
                setup->validator->SetOwner(nullptr);
                setup->validator->ReleaseRef();
                setup = std::make_unique<BenchSchemaSetup>();
                QoXMLDataLocationList::Destroy(list);
                list = QoXMLDataLocationList::Create();
            }
            QoXMLValidator& facade = setup->facade;
            const double startCPU = ThreadSeconds();
            const Clock::time_point start = Clock::now();
            if (!ValidateCase(*setup, schemaPath, instancePath))
                continue;
            const Clock::time_point validated = Clock::now();
            const double validatedCPU = ThreadSeconds();
            validating += validated - start;
            validatingCPU += validatedCPU - startCPU;
            if (!facade.GetErrorList().empty())
            {
                ++refused;
                if (dump != nullptr)
                    std::fprintf(dump, "== %s %s\n", schemaPath.c_str(), instancePath.c_str());
                lines += BuildReport(facade, list, dump);
                reporting += Clock::now() - validated;
                reportingCPU += ThreadSeconds() - validatedCPU;
            }
            facade.ClearExceptions();
            facade.GetPendingRecords().clear();
            setup->validator->Reset();
        }
    QoXMLDataLocationList::Destroy(list);
    if (dump != nullptr)
        std::fclose(dump);
    std::printf("cases %zu, refused %zu, lines %zu\n", cases.size() * rounds, refused, lines);
    std::printf("processor time: validating %.3f s, building the reports %.3f s, reports / validating %.1f %%\n",
                validatingCPU, reportingCPU, 100.0 * reportingCPU / validatingCPU);
    std::printf("elapsed time: validating %.3f s, building the reports %.3f s, reports / validating %.1f %%\n",
                Seconds(validating), Seconds(reporting), 100.0 * Seconds(reporting) / Seconds(validating));
    return 0;
}
