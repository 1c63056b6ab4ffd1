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
            QoXMLVal_SchemaValidator_1_0* validator = setup->validator;
            const double startCPU = ThreadSeconds();
            const Clock::time_point start = Clock::now();
            QoXMLData* schemaDocument = setup->Load(schemaPath);
            QoXMLData* instance =
                schemaDocument && !instancePath.empty() ? setup->Load(instancePath) : nullptr;
            if (schemaDocument == nullptr || (!instancePath.empty() && instance == nullptr))
                continue;
            QoSymbol schema;
            bool raised = false;
            try
            {
                validator->LoadSchemaDocument(schema, schemaDocument, 0x800 | 0x2000 | 0x4000);
            }
            catch (const QoXMLValidatorException& e)
            {
                if (instancePath.empty())
                    facade.RecordException(e, false);
                raised = true;
            }
            if (!raised && instance != nullptr)
            {
                validator->SetGrammar(schema);
                try
                {
                    validator->ValidateDocument(instance, 0x100000);
                }
                catch (const QoXMLValidatorException& e)
                {
                    facade.RecordException(e, false);
                }
                validator->SetGrammar(QoSymbol());
            }
            const Clock::time_point validated = Clock::now();
            const double validatedCPU = ThreadSeconds();
            validating += validated - start;
            validatingCPU += validatedCPU - startCPU;
            if (!facade.GetErrorList().empty())
            {
                ++refused;
                QoXMLAppOutputMsgLineVector report;
                CollectValidatorMessageLines(&facade, report, CollectErrorLines);
                for (const QoXMLAppOutputMsgLineHandle& line : report)
                    if (line)
                        lines += Render(*line, list);
                report.clear();
                reporting += Clock::now() - validated;
                reportingCPU += ThreadSeconds() - validatedCPU;
            }
            facade.ClearExceptions();
            facade.GetPendingRecords().clear();
            validator->Reset();
        }
    QoXMLDataLocationList::Destroy(list);
    std::printf("cases %zu, refused %zu, lines %zu\n", cases.size() * rounds, refused, lines);
    std::printf("processor time: validating %.3f s, building the reports %.3f s, reports / validating %.1f %%\n",
                validatingCPU, reportingCPU, 100.0 * reportingCPU / validatingCPU);
    std::printf("elapsed time: validating %.3f s, building the reports %.3f s, reports / validating %.1f %%\n",
                Seconds(validating), Seconds(reporting), 100.0 * Seconds(reporting) / Seconds(validating));
    return 0;
}
