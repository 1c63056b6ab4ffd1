#pragma once

// The automaton of an element type declared with element content: plain names, "?", "*" and "+",
// so no occurrence counters, and the subset-construction table. Content models that are not
// deterministic are built as they stand.

#include <array>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"

class QoXMLData;

class QoXMLVal_childrenDFAToken : public QoDFATokenImpl
{
public:
    // An empty name is the end token.
    explicit QoXMLVal_childrenDFAToken(std::u16string name) : name(std::move(name)) {}
    std::u16string_view GetLocalName() const override { return name; }
    bool Matches(std::u16string_view localName, std::u16string_view) const override
    {
        return !name.empty() && name == localName;
    }
    void AddEnteredCounter(int32_t index) override { entered.push_back(index); }
    const QoDFACounterList* GetEnteredCounters() const override
    {
        return entered.empty() ? nullptr : &entered;
    }

private:
    std::u16string name;
    QoDFACounterList entered;
};

template <int32_t Min, int32_t Max> class QoXMLVal_childrenDFAOccurrenceNode : public QoDFACountedNode
{
public:
    int32_t GetMin() const override { return Min; }
    int32_t GetMax() const override { return Max; }
};
using QoXMLVal_childrenDFAZeroOrOneNode = QoXMLVal_childrenDFAOccurrenceNode<0, 1>;
using QoXMLVal_childrenDFAZeroOrMoreNode = QoXMLVal_childrenDFAOccurrenceNode<0, -1>;
using QoXMLVal_childrenDFAOneOrMoreNode = QoXMLVal_childrenDFAOccurrenceNode<1, -1>;

class QoXMLVal_childrenDFALeafNode : public QoDFALeafNode
{
public:
    QoXMLVal_childrenDFALeafNode(int32_t position, std::u16string name)
        : QoDFALeafNode(position, QoDFAToken(new QoXMLVal_childrenDFAToken(std::move(name))))
    {
    }
};

class QoXMLVal_childrenDFA : public QoDFA
{
public:
    // The fixed occurrence records: "?", "*", 1..1 and "+".
    enum : int32_t
    {
        CounterOptional = 0,
        CounterZeroOrMore = 1,
        CounterOnce = 2,
        CounterOneOrMore = 3,
    };

    // One particle of a copied model, in document order: a group's members follow it up to end.
    struct Particle
    {
        int32_t code = 0;
        int32_t occurrence = 0;
        uint32_t end = 0;
        std::u16string name;
    };
    using Model = std::vector<Particle>;

    // The model of a particle (the top group of a children content specification, already free
    // of parameter-entity references) as it stands now, in a vector of its exact size: the
    // automaton may be built long after the node was edited or freed.
    static Model CopyModel(QoXMLData* particle);

    // The automaton of the particle, its model copied here.
    explicit QoXMLVal_childrenDFA(QoXMLData* particle);
    // The automaton of a model copied before; hasParticle false for none at all.
    QoXMLVal_childrenDFA(Model model, bool hasParticle);

    std::vector<QoDFACounter>* GetCounters() override { return &counters; }
    void ResetCounts() override {}
    void SaveCounters() override {}
    void RestoreCounters() override {}
    QoDFANode* BuildTree() override;
    bool Check(QoDFANode*, const QoDFAFollowSets&) override { return true; }
    void RegisterCounter(QoDFACounter&& counter) override;

private:
    QoDFANode* CompileContentParticle(uint32_t index, int32_t& counter);

    Model model;
    bool hasParticle = false;
    std::vector<QoDFACounter> counters;
};
