/*
 * Checks the COM object templates through three small classes: one with two interfaces, one that
 * comes in a counted and a static form, and one that can withdraw its interface. The tests call
 * QueryInterface, AddRef and Release and compare the answers with the count from References.
 * Destruction is seen through g_destroyed, which TwoFaced raises in its destructor, so a test that
 * reads it sets it to 0 first. The last test covers creation through QoComCreate and texts copied
 * into task memory.
 */
#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComDataObject.h"
#include "platform/win32/PathText.h"

namespace
{
int g_destroyed = 0;

// Two interfaces, one of them also asked for by its base's id.
class TwoFaced final : public QoComObject<QoComInterface<IPersistFile, IID_IPersistFile, IID_IPersist>,
                                          QoComInterface<IClassFactory, IID_IClassFactory>>
{
public:
    // With new, the object starts with one reference, which the creator owns. QoComCreate is
    // passed 0 instead, because its query for the interface takes the first reference.
    explicit TwoFaced(ULONG initial = 1) : QoComObjectOf(initial) {}
    ~TwoFaced() override { ++g_destroyed; }

    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    HRESULT Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

template <QoComLife Life>
class Plain final : public QoComObjectOf<Life, QoComInterface<IClassFactory, IID_IClassFactory>>
{
public:
    HRESULT CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// The factory interface only while it is open.
class Closable final
    : public QoComObjectOf<QoComLife::Counted, QoComInterface<IClassFactory, IID_IClassFactory>>
{
public:
    HRESULT CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT LockServer(BOOL) override { return S_OK; }
    bool open = true;

private:
    // QueryInterface looks interfaces up here, so a null answer becomes E_NOINTERFACE. While open
    // is false the factory id is refused, but other ids, IID_IUnknown among them, still go to the
    // base.
    void* Interface(REFIID iid) override
    {
        return iid == IID_IClassFactory && !open ? nullptr : QoComObjectOf::Interface(iid);
    }
};

TEST(ComObjectTest, EveryInterfaceOfTheListAndOneIdentity)
{
    g_destroyed = 0;
    auto* object = new TwoFaced;
    IPersistFile* file = object;
    IClassFactory* factory = object;
    const struct
    {
        const IID* iid;
        void* expected;
    } cases[] = {
        {&IID_IUnknown, static_cast<IUnknown*>(file)},
        {&IID_IPersistFile, file},
        {&IID_IPersist, file},
        {&IID_IClassFactory, factory},
        {&IID_IDispatch, nullptr},
    };
    // Four of the five ids are known and each is asked through two interfaces, so the count climbs
    // from 1 to 9.
    ULONG references = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QoUTF16ToUTF8(QoGuidText(*c.iid)));
        // Asked through either interface, the answer is the same.
        for (IUnknown* asked : {static_cast<IUnknown*>(file), static_cast<IUnknown*>(factory)})
        {
            // Starts non-null, so that a refused query passes only if it writes null itself.
            void* out = reinterpret_cast<void*>(1);
            EXPECT_EQ(asked->QueryInterface(*c.iid, &out), c.expected ? S_OK : E_NOINTERFACE);
            EXPECT_EQ(out, c.expected);
            references += c.expected ? 1 : 0;
            EXPECT_EQ(object->References(), references);
        }
    }
    EXPECT_EQ(file->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Released through either interface, the object goes at the last reference.
    for (; references > 1; --references)
    {
        // Odd counts release through file and even ones through factory, from 9 down to 2, which
        // shows that both share one count. The last reference stays for the check below.
        IUnknown* through = references % 2 ? static_cast<IUnknown*>(file) : factory;
        EXPECT_EQ(through->Release(), references - 1);
    }
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(factory->Release(), 0U);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(ComObjectTest, CountedStaticAndNarrowedObjects)
{
    Plain<QoComLife::Counted> counted;
    EXPECT_EQ(counted.AddRef(), 2U);
    EXPECT_EQ(counted.Release(), 1U);
    EXPECT_EQ(counted.Release(), 0U); // not deleted: it lives on the stack
    EXPECT_EQ(counted.References(), 0U);

    Plain<QoComLife::Static> fixed;
    void* out = nullptr;
    EXPECT_EQ(fixed.QueryInterface(IID_IClassFactory, &out), S_OK);
    EXPECT_EQ(out, static_cast<IClassFactory*>(&fixed));
    // The query above succeeded, so a real count would now be 3. A static object answers 2 and 1
    // whatever came before.
    EXPECT_EQ(fixed.AddRef(), 2U);
    EXPECT_EQ(fixed.Release(), 1U);
    EXPECT_EQ(fixed.Release(), 1U);

    Closable closable;
    closable.open = false;
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(closable.QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(closable.QueryInterface(IID_IUnknown, &out), S_OK);
    // One reference from the start and one from the IUnknown query; the refused query added none.
    EXPECT_EQ(closable.References(), 2U);
}

TEST(ComObjectTest, CreatedObjectsAndTexts)
{
    g_destroyed = 0;
    IPersist* persist = nullptr;
    // A count of 0 plus the reference taken by the query makes 1, so a single Release destroys the
    // object.
    ASSERT_EQ(QoComCreate<TwoFaced>(IID_IPersist, reinterpret_cast<void**>(&persist), 0UL), S_OK);
    EXPECT_EQ(persist->Release(), 0U);
    EXPECT_EQ(g_destroyed, 1);
    // Without the interface the new object is gone again.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(QoComCreate<TwoFaced>(IID_IDispatch, &out, 0UL), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_destroyed, 2);

    // The empty text must still give a block, and U+1F600 takes two char16_t units, so the copy
    // has to go by units.
    for (const std::u16string text : {u"", u"{00000000-0000-0000-C000-000000000046}", u"a\u00E9\U0001F600"})
    {
        LPOLESTR block = QoComTaskText(text);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::u16string(block), text);
        CoTaskMemFree(block);
    }
}
} // namespace
