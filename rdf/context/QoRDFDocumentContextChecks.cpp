// The syntax and semantics commands of a document context, with their summary entries.

#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/semantics/QoRDFConsistencyChecker.h"
#include "rdf/semantics/QoRDFSyntaxCheck.h"
#include "rdf/semantics/QoRDFTripleToAbstractSyntax.h"
#include "resources/resource.h"

namespace qordfcontext_detail
{
bool IsCheckedLevel(QoRDFLanguageLevel level)
{
    return level == 3 || level == 4;
}

void AddSummary(QoRDFProblemList& list, unsigned id)
{
    QoString text;
    text.LoadString(id);
    QoRDFProblemEntry entry(QoSymbol(), QoRDFProblemEntry::KIND_INFORMATION);
    FillMessageTemplate(entry, text.c_str(), {});
    list.push_back(entry);
}
} // namespace qordfcontext_detail

void QoRDFDocumentContext::CheckSyntaxOnLoad(QoRDFProblemList* list)
{
    if (!qordfcontext_detail::IsCheckedLevel(GetLanguageLevel()))
        return;
    QoRDFProblemList unused;
    QoRDFProblemReporter reporter(list ? *list : unused);
    CheckAbstractSyntaxAll(repository.get(), list ? &reporter : nullptr);
}

bool QoRDFDocumentContext::CheckSyntax(QoRDFProblemList* list)
{
    ClearDisplayNameCache();
    // Without a list the verdict still comes from what the checks count.
    const bool wellFormed = CheckSyntaxOfRepository(repository.get(), GetLanguageLevel(), list);
    if (list)
        qordfcontext_detail::AddSummary(*list,
                                        wellFormed ? IDS_RDF_SEM_WELL_FORMED : IDS_RDF_SEM_NOT_WELL_FORMED);
    return wellFormed;
}

void QoRDFDocumentContext::RunConsistencyCheck(QoRDFProblemList& list)
{
    const QoRDFLanguageLevel level = GetLanguageLevel();
    // One scope for the whole run: the checker's indexes serve every individual.
    QoRDFConsistencyChecker::Scope scope(repository.get());
    // List nodes come last, after their owners were checked.
    for (const bool lists : {false, true})
    {
        for (const QoRDFResource& resource : repository->GetResources())
        {
            const uint32_t word = resource.GetTypeFlags();
            const bool isList = (word & TF_PROPERTY_CODE) == 0 && (word & TF_RDF_LIST) != 0;
            if (isList != lists)
                continue;
            QoRDFProblemReporter reporter(list);
            QoRDFConsistencyChecker::CheckIndividual(resource, level, &reporter);
        }
    }
}

bool QoRDFDocumentContext::CheckConsistency(QoRDFProblemList* list)
{
    if (!CheckSyntax(list))
        return false;
    if (!qordfcontext_detail::IsCheckedLevel(GetLanguageLevel()))
        return true;
    // Without a list the problems go to a scratch list, so that the verdict is the same either way.
    QoRDFProblemList scratch;
    QoRDFProblemList& target = list ? *list : scratch;
    const size_t before = target.size();
    RunConsistencyCheck(target);
    size_t warnings = 0;
    for (size_t i = before; i < target.size(); ++i)
        warnings += target[i].kind == QoRDFProblemEntry::KIND_CONSISTENCY_WARNING ? 1 : 0;
    const bool consistent = target.size() == before + warnings;
    if (list)
        qordfcontext_detail::AddSummary(*list, consistent ? IDS_RDF_SEM_PARTIALLY_CONSISTENT
                                                          : IDS_RDF_SEM_NOT_CONSISTENT);
    return consistent;
}
