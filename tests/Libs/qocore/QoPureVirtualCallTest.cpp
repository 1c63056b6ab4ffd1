#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" void __cxa_pure_virtual();

namespace
{
// A base whose constructor reaches its own pure function through the vtable it has while it runs.
struct Unfinished
{
    Unfinished() { Reach(this); }
    virtual ~Unfinished() = default;
    virtual int Answer() = 0;
    static int Reach(Unfinished* self) { return self->Answer(); }
};

struct Finished final : Unfinished
{
    int Answer() override { return 1; }
};

int AnchorInProgram()
{
    return 0;
}
} // namespace

// The vtables' slots of pure functions point into the program, not into the C++ runtime, so that
// the loader has no symbol to look up for them.
TEST(QoPureVirtualCallTest, HandlerIsTheProgramsOwn)
{
    Dl_info handler{};
    Dl_info program{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&__cxa_pure_virtual), &handler), 0);
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&AnchorInProgram), &program), 0);
    EXPECT_EQ(handler.dli_fbase, program.dli_fbase) << handler.dli_fname;
}

TEST(QoPureVirtualCallTestDeathTest, CallSaysSoAndTerminates)
{
    EXPECT_DEATH({ Finished finished; }, "pure virtual method called");
}
