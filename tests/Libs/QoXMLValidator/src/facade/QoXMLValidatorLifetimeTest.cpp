#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/facade/QoXMLValTestValidators.h"
#include "tests/support/TestPaths.h"

// Validators that only count their passes, so that many facades can borrow them in turn.
namespace
{
int lifetimeContentPasses = 0;
int lifetimeInfosets = 0;

class LifetimeCountingXMLValidator : public QoXMLValTestXMLValidator
{
public:
    using QoXMLValTestXMLValidator::QoXMLValTestXMLValidator;
    void ValidateNode(QoXMLData*, uint32_t runFlags) override
    {
        if (runFlags & 0x100000)
            ++lifetimeContentPasses;
    }
    QoInfoset_InformationItem BuildInfoset(QoXMLData* node, bool flag) override
    {
        ++lifetimeInfosets;
        return QoXMLValTestXMLValidator::BuildInfoset(node, flag);
    }
};

std::vector<std::u16string> LifetimeDocuments()
{
    const std::filesystem::path folder = std::filesystem::path(QO_TESTDATA_DIR) / "xmlconf/xmltest/valid/sa";
    std::vector<std::u16string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string path = entry.path().string();
        files.emplace_back(path.begin(), path.end());
    }
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

// Ten thousand facades in turn load and validate the suite's standalone documents over one store, as
// the readers of a long session do. The pool's validator serves each one and is left without owner
// when it ends; the documents stay with the store (the sanitizers watch for stale memory and leaks).
TEST(ValidatorLifetime, TenThousandFacadesValidateInTurn)
{
    const std::vector<std::u16string> files = LifetimeDocuments();
    if (files.empty())
        GTEST_SKIP() << "the W3C XML conformance suite is not under " << QO_TESTDATA_DIR;
    QoXMLValStartup::Shutdown();
    QoXMLValStartup::Start();
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    pool->SetValidatorFactory(
        [](int code, QoXMLValidator* owner, const QoSymbol& entity) -> QoXMLValidatorImpl*
        { return code == 1 ? new LifetimeCountingXMLValidator(owner, entity) : nullptr; });
    lifetimeContentPasses = lifetimeInfosets = 0;
    {
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        int validated = 0;
        for (int i = 0; i < 10000; ++i)
        {
            QoXMLValidator facade(&storage, 52);
            const std::u16string& file = files[static_cast<size_t>(i) % files.size()];
            QoSymbol error;
            QoXMLData* node = facade.LoadDocument(nullptr, file.c_str(), 1, error, i % 2 == 0, nullptr);
            ASSERT_NE(node, nullptr);
            node->GetStore()->SetInfosetBuilt(false);
            if (facade.Validate(node, i % 3 == 0, false, i % 5 == 0) == node)
                ++validated;
            ASSERT_FALSE(facade.HasError());
            ASSERT_EQ(pool->GetValidator(1)->GetOwner(), &facade);
            if (i % 7 == 0)
                facade.Reset(true);
        }
        EXPECT_EQ(validated, 10000);
        EXPECT_EQ(pool->GetValidator(1)->GetOwner(), nullptr);
        EXPECT_EQ(lifetimeInfosets, 10000);
        EXPECT_GE(lifetimeContentPasses, 10000);
    }
    // Later tests find the pool as start-up makes it.
    QoXMLValStartup::Shutdown();
    QoXMLValStartup::Start();
}

namespace
{
void LifetimeSayShutdown(const char* object)
{
    std::fprintf(stderr, "[%s]", object);
}
} // namespace

// The process ends with the validator's objects ended in order: the pool (with its validators and
// the entities it kept) first, the default information last.
TEST(ValidatorLifetimeDeathTest, ThePoolIsShutDownInOrderAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QoXMLValStartup::Shutdown();
            QoXMLValStartup::Start();
            QoXMLVal_EntityPool::Instance()->SetValidatorFactory(
                [](int code, QoXMLValidator* owner, const QoSymbol& entity) -> QoXMLValidatorImpl*
                { return code == 1 ? new LifetimeCountingXMLValidator(owner, entity) : nullptr; });
            {
                QoXMLValidator facade(nullptr, 52);
                QoXMLVal_EntityPool::Instance()->CreateValidator(1, QoSymbol(u"1.0"), &facade, QoSymbol(),
                                                                 nullptr);
            }
            QoXMLValStartup::SetShutdownObserver(&LifetimeSayShutdown);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[entity pool\\]\\[default validator information\\]");
}
