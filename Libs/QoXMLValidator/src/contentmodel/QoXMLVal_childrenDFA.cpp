/*
 * Turns a DTD children content model into the syntax tree that the base automaton is built from.
 * The model is first copied out of the document nodes into a flat vector, so later steps read the
 * copy instead of the nodes. BuildTree then walks that vector recursively, numbering the name
 * leaves from 1 in document order, and closes the tree with an end leaf. Occurrence marks become
 * wrapper nodes, and registered counters are reduced to one of four fixed records.
 */
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_childrenDFA.h"

#include <memory>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"

namespace
{
// Follows the same recursion as CopyParticle, so the reserve in CopyModel is exact; a change to
// which nodes one of them visits must be made in both.
size_t CountParticles(QoXMLData* node)
{
    if (node->GetKind() != QoXMLDataKind::DefElement)
        return 0;
    size_t count = 1;
    const int32_t code = static_cast<const QoXMLDataDefElement*>(node)->GetEffectiveTypeCode(true);
    if (code == QoXMLDataDefElement::TypeSequence || code == QoXMLDataDefElement::TypeChoice)
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            count += CountParticles(pos->node);
    return count;
}

void CopyParticle(QoXMLData* node, QoXMLVal_childrenDFA::Model& model)
{
    if (node->GetKind() != QoXMLDataKind::DefElement)
        return;
    const auto* definition = static_cast<const QoXMLDataDefElement*>(node);
    // Entries are addressed by index because the recursion below appends to the same vector.
    const size_t index = model.size();
    model.emplace_back();
    model[index].code = definition->GetEffectiveTypeCode(true);
    model[index].occurrence = definition->GetOccurrence();
    if (model[index].code == QoXMLDataDefElement::TypeSequence ||
        model[index].code == QoXMLDataDefElement::TypeChoice)
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            CopyParticle(pos->node, model);
    else if (model[index].code == QoXMLDataDefElement::TypeName && node->GetName() != nullptr)
        model[index].name = node->GetName();
    // Set after the recursion, so it is one past the last descendant. For (a,(b|c)) the ends are 5
    // for the sequence, 2 for a, 5 for the choice, 4 for b and 5 for c.
    model[index].end = static_cast<uint32_t>(model.size());
}
} // namespace

QoXMLVal_childrenDFA::Model QoXMLVal_childrenDFA::CopyModel(QoXMLData* particle)
{
    Model model;
    if (particle == nullptr)
        return model;
    model.reserve(CountParticles(particle));
    CopyParticle(particle, model);
    return model;
}

QoXMLVal_childrenDFA::QoXMLVal_childrenDFA(QoXMLData* particle)
    : QoXMLVal_childrenDFA(CopyModel(particle), particle != nullptr)
{
}

QoXMLVal_childrenDFA::QoXMLVal_childrenDFA(Model copied, bool particle)
    : model(std::move(copied)), hasParticle(particle), counters(4)
{
    // The rows must stay in the order of the Counter constants, since RegisterCounter computes its
    // codes as indexes into them.
    const uint32_t ranges[4][2] = {{0, 1}, {0, 0xFFFFFFFFu}, {1, 1}, {1, 0xFFFFFFFFu}};
    for (size_t i = 0; i < counters.size(); ++i)
    {
        counters[i].minimum = ranges[i][0];
        counters[i].maximum = ranges[i][1];
        counters[i].owner = this;
    }
}

QoDFANode* QoXMLVal_childrenDFA::BuildTree()
{
    if (!hasParticle)
        return nullptr;
    int32_t counter = 0;
    auto root = std::make_unique<QoDFACatNode>();
    root->AddChild(model.empty() ? nullptr : CompileContentParticle(0, counter));
    // Built after the content, when counter holds the last name's position: a model with three
    // names puts the end leaf at 4.
    root->AddChild(new QoXMLVal_childrenDFALeafNode(counter + 1, std::u16string()));
    return root.release();
}

QoDFANode* QoXMLVal_childrenDFA::CompileContentParticle(uint32_t index, int32_t& counter)
{
    const Particle& particle = model[index];
    std::unique_ptr<QoDFANode> result;
    if (particle.code == QoXMLDataDefElement::TypeSequence ||
        particle.code == QoXMLDataDefElement::TypeChoice)
    {
        const int32_t compositor = particle.code == QoXMLDataDefElement::TypeSequence ? 1 : 2;
        const int32_t groupKind = particle.code == QoXMLDataDefElement::TypeSequence ? QoDFANode::KindSequence
                                                                                     : QoDFANode::KindChoice;
        // Jumping to end steps over a nested group's own members, which the recursive call has
        // already compiled.
        for (uint32_t child = index + 1; child < particle.end; child = model[child].end)
        {
            std::unique_ptr<QoDFANode> member(CompileContentParticle(child, counter));
            if (!member)
                continue;
            member->SetCompositor(compositor);
            if (!result)
            {
                result = std::move(member);
                continue;
            }
            // A group node is made only when a second member arrives, so (a) stays a bare leaf. A
            // first member that is already a group of the same kind is extended instead: ((a,b),c)
            // becomes one sequence of three.
            if (result->GetKind() != groupKind)
            {
                std::unique_ptr<QoDFANode> group;
                if (compositor == 1)
                    group = std::make_unique<QoDFACatNode>();
                else
                    group = std::make_unique<QoDFAOrNode>();
                group->AddChild(result.release());
                result = std::move(group);
            }
            result->AddChild(member.release());
        }
    }
    else if (particle.code == QoXMLDataDefElement::TypeName)
        result = std::make_unique<QoXMLVal_childrenDFALeafNode>(++counter, particle.name);
    if (!result)
        return nullptr;
    std::unique_ptr<QoDFANode> wrapper;
    switch (particle.occurrence)
    {
    case QoXMLDataDefElement::OccursOptional:
        wrapper = std::make_unique<QoXMLVal_childrenDFAZeroOrOneNode>();
        break;
    case QoXMLDataDefElement::OccursOneOrMore:
        wrapper = std::make_unique<QoXMLVal_childrenDFAOneOrMoreNode>();
        break;
    case QoXMLDataDefElement::OccursZeroOrMore:
        wrapper = std::make_unique<QoXMLVal_childrenDFAZeroOrMoreNode>();
        break;
    default:
        return result.release();
    }
    wrapper->AddChild(result.release());
    return wrapper.release();
}

void QoXMLVal_childrenDFA::RegisterCounter(QoDFACounter&& counter)
{
    // Yields 0 for 0..1, 1 for unbounded from 0, 2 for 1..1 and 3 for unbounded from 1. Only this
    // code is kept, on the token of each first position.
    const int32_t code = (counter.maximum == 0xFFFFFFFFu ? 1 : 0) + (counter.minimum != 0 ? 2 : 0);
    counter.first.ForEach(
        [&](uint32_t p)
        {
            QoDFAToken token = GetTokenAt(p);
            token.AddEnteredCounter(code);
        });
}
