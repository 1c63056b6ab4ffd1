/*
 * Answers what an item view draws for a node by reading the model on each call; no state is kept
 * here. The characteristic queries work on the type-flag word of the node's predicate: one tells
 * which boxes apply, the others whether a box is checked, through one shared test. The literal
 * queries share one lookup that gives a null literal for a node without a literal-valued
 * statement, which they turn into an empty symbol.
 */
#include "rdf/editing/QoRDFItemViewQueries.h"

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"

namespace
{

// A vocabulary term is never shown with a checked box: the characteristic classes themselves carry
// their own bit as their word.
bool ShowsBit(const QoRDFGUINode& node, uint32_t bit)
{
    const QoRDFResource predicate = node.GetPredicate();
    const uint32_t word = predicate.GetTypeFlags();
    return (word & TF_PROPERTY_CODE) == 0 && (word & bit) != 0 && GetBuiltInCode(predicate) == 0;
}

QoRDFLiteral LiteralOf(const QoRDFGUINode& node)
{
    const QoSymbol symbol = node.GetResource();
    if (!symbol.IsClass(QoRDFStatement::GetClassRecord()))
        return QoRDFLiteral();
    const QoRDFStatement statement(symbol);
    if (statement.GetObjectKind() != QoRDFStatement::OBJECT_LITERAL)
        return QoRDFLiteral();
    return QoRDFLiteral::Of(statement.GetObject());
}

} // namespace

uint32_t GetApplicableCharacteristics(const QoRDFGUINode& node)
{
    const QoRDFResource predicate = node.GetPredicate();
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(predicate);
    // The level is tested before the flags, so at level 2 even a vocabulary term gets 15, which is
    // 1 + 2 + 4 + 8.
    if (hook && hook->GetLanguageLevel() == 2)
        return 15;
    const uint32_t word = predicate.GetTypeFlags();
    const bool term = (word & TF_PROPERTY_CODE) != 0;
    // A word with both the datatype and the object bit passes this test and gets 15; the datatype
    // bit alone gives 1.
    if (term ||
        (word & (TF_OWL_OBJECT_PROPERTY | TF_OWL_ONTOLOGY_PROPERTY | TF_OWL_ANNOTATION_PROPERTY)) == 0)
        return !term && (word & TF_OWL_DATATYPE_PROPERTY) != 0 ? uint32_t(QO_CHARACTERISTIC_FUNCTIONAL) : 0u;
    return 15;
}

bool IsFunctionalShown(const QoRDFGUINode& node)
{
    return ShowsBit(node, TF_OWL_FUNCTIONAL);
}

bool IsInverseFunctionalShown(const QoRDFGUINode& node)
{
    return ShowsBit(node, TF_OWL_INVERSE_FUNCTIONAL);
}

bool IsTransitiveShown(const QoRDFGUINode& node)
{
    return ShowsBit(node, TF_OWL_TRANSITIVE);
}

bool IsSymmetricShown(const QoRDFGUINode& node)
{
    return ShowsBit(node, TF_OWL_SYMMETRIC);
}

QoSymbol GetNodeLiteralText(const QoRDFGUINode& node)
{
    const QoRDFLiteral literal = LiteralOf(node);
    return literal.IsNull() ? QoSymbol() : literal.GetText();
}

QoSymbol GetNodeLiteralLanguage(const QoRDFGUINode& node)
{
    const QoRDFLiteral literal = LiteralOf(node);
    return literal.IsNull() ? QoSymbol() : literal.GetLanguage();
}

QoSymbol GetNodeLiteralDatatype(const QoRDFGUINode& node)
{
    const QoRDFLiteral literal = LiteralOf(node);
    if (literal.IsNull() || literal.GetKind() != QoRDFLiteral::KIND_TYPED)
        return QoSymbol();
    // A non-null literal proves that the node's symbol is a statement, so it is wrapped again
    // without another class test.
    QoRDFRepository* repository = QoRDFStatement(node.GetResource()).GetSubject().GetRepository();
    if (!repository)
        return literal.GetDatatype();
    return repository->Abbreviate(literal.GetDatatype(), false);
}
