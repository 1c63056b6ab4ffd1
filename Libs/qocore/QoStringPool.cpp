#include "Libs/qocore/QoStringPool.h"

#include "Libs/qocore/QoHugePageChunks.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{
// Entries sit at any 2-byte boundary inside a block, so their header fields are read and written
// byte-wise.
size_t EntryLength(const char16_t* entry) noexcept
{
    uint64_t length;
    std::memcpy(&length, entry, sizeof length);
    return static_cast<size_t>(length);
}

char16_t* EntryNext(const char16_t* entry) noexcept
{
    char16_t* next;
    std::memcpy(&next, entry + 4, sizeof next);
    return next;
}

void SetEntryNext(char16_t* entry, char16_t* next) noexcept
{
    std::memcpy(entry + 4, &next, sizeof next);
}

const char16_t* EntryChars(const char16_t* entry) noexcept
{
    return entry + QoStringPoolImpl::EntryHeaderUnits;
}

// Equal units; a document's names are short, so they are compared four units at a time in place
// rather than through the C library's call.
bool SameUnits(const char16_t* a, const char16_t* b, size_t length) noexcept
{
    if (length > 16)
        return std::memcmp(a, b, length * sizeof(char16_t)) == 0;
    for (; length >= 4; length -= 4, a += 4, b += 4)
    {
        uint64_t x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x != y)
            return false;
    }
    if (length >= 2)
    {
        uint32_t x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x != y)
            return false;
        length -= 2;
        a += 2;
        b += 2;
    }
    return length == 0 || *a == *b;
}

bool EntryMatches(const char16_t* entry, const char16_t* text, size_t length) noexcept
{
    return EntryLength(entry) == length && SameUnits(EntryChars(entry), text, length);
}

// The largest unit count whose byte size still fits a size_t.
constexpr size_t MaxUnits = SIZE_MAX / sizeof(char16_t);

size_t CountUnits(const char16_t* text)
{
    return std::char_traits<char16_t>::length(text);
}
} // namespace

// --- block records ---

QoStringPoolImpl::BlockRecord::BlockRecord(size_t units, bool hugePage)
{
    start = nullptr;
    if (hugePage)
    {
        start = static_cast<char16_t*>(QoHugePageChunks::Map(units * sizeof(char16_t)));
        if (start != nullptr)
        {
            mappedBytes = QoHugePageChunks::RoundUp(units * sizeof(char16_t));
            units = mappedBytes / sizeof(char16_t);
        }
    }
    if (start == nullptr)
        start = static_cast<char16_t*>(std::malloc(units * sizeof(char16_t)));
    if (start == nullptr)
        throw std::bad_alloc();
    start[0] = 1;
    cursor = start + 1;
    end = start + units;
}

QoStringPoolImpl::BlockRecord::BlockRecord(const BlockRecord& other) noexcept
    : cursor(other.cursor), start(other.start), end(other.end), mappedBytes(other.mappedBytes)
{
    ++start[0];
}

QoStringPoolImpl::BlockRecord& QoStringPoolImpl::BlockRecord::operator=(const BlockRecord& other) noexcept
{
    ++other.start[0]; // first, so that assigning a record to itself keeps the block
    Drop();
    cursor = other.cursor;
    start = other.start;
    end = other.end;
    mappedBytes = other.mappedBytes;
    return *this;
}

QoStringPoolImpl::BlockRecord::~BlockRecord()
{
    Drop();
}

void QoStringPoolImpl::BlockRecord::Drop() noexcept
{
    if (--start[0] != 0)
        return;
    if (mappedBytes != 0)
        QoHugePageChunks::Unmap(start, mappedBytes);
    else
        std::free(start);
}

// --- the pool ---

QoStringPoolImpl::QoStringPoolImpl(size_t blockSize) : blockUnits(blockSize > 0 ? blockSize - 1 : 0)
{
    table.owner = this;
    Resize(4);
}

QoStringPoolImpl::~QoStringPoolImpl()
{
    // The entries belong to the blocks; nothing to visit one by one.
    blocks.clear();
    std::free(table.buckets);
}

namespace
{
// The coefficients need to be spread, not secret: a generator of the thread's own (splitmix64),
// seeded once from the C library's, draws them at a small part of the cost of the C library's
// locked generator. Every document's pool draws them anew each time its table doubles.
uint32_t NextCoefficientBits()
{
    thread_local uint64_t state = 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(std::rand());
    state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}
} // namespace

void QoStringPoolImpl::MakeHashCoefficients()
{
    for (double& coefficient : table.coefficients)
    {
        uint32_t v;
        do
            v = NextCoefficientBits();
        while (v == 0);
        coefficient = static_cast<double>(v);
    }
}

uint32_t QoStringPoolImpl::HashText(const char16_t* text, size_t length) const
{
    // Pairs of units as 32-bit words (first unit low), each weighted by the coefficient of its place in
    // a run of 256 words; an odd last unit takes the next place.
    const size_t words = length / 2;
    double sum = 0;
    size_t place = 0;
    for (size_t i = 0; i < words; ++i)
    {
        const uint32_t word =
            static_cast<uint32_t>(text[2 * i]) | (static_cast<uint32_t>(text[2 * i + 1]) << 16);
        sum += static_cast<double>(word) * table.coefficients[place];
        if (++place == 256)
            place = 0;
    }
    if (length % 2 != 0)
        sum += static_cast<double>(text[length - 1]) * table.coefficients[place];
    const uint64_t bits = std::bit_cast<uint64_t>(sum);
    return static_cast<uint32_t>(bits >> 32) ^ static_cast<uint32_t>(bits);
}

void QoStringPoolImpl::Resize(size_t requested)
{
    if (requested > (SIZE_MAX / 2 + 1) / sizeof(char16_t*))
        throw std::bad_alloc();
    size_t bucketCount = 1;
    while (bucketCount < requested)
        bucketCount <<= 1;
    if (bucketCount == table.BucketCount())
        return;

    // The new array comes first: when it cannot be had, the table stays as it was, coefficients included.
    auto** buckets = static_cast<char16_t**>(std::calloc(bucketCount, sizeof(char16_t*)));
    if (buckets == nullptr)
        throw std::bad_alloc();
    MakeHashCoefficients();

    char16_t** old = table.buckets;
    const size_t oldCount = table.BucketCount();
    table.buckets = buckets;
    table.mask = bucketCount - 1;
    table.threshold = static_cast<size_t>(static_cast<double>(bucketCount) * table.loadFactor);
    for (size_t b = 0; b < oldCount; ++b)
    {
        for (char16_t* entry = old[b]; entry != nullptr;)
        {
            char16_t* next = EntryNext(entry);
            const size_t slot = HashText(EntryChars(entry), EntryLength(entry)) & table.mask;
            SetEntryNext(entry, buckets[slot]);
            buckets[slot] = entry;
            entry = next;
        }
    }
    std::free(old);
}

void QoStringPoolImpl::Reserve(size_t texts)
{
    if (texts <= table.threshold)
        return;
    // A hint too large for any table is not an error: the table then grows as it fills.
    const double buckets = static_cast<double>(texts) / table.loadFactor;
    if (!(buckets < static_cast<double>((SIZE_MAX / 2 + 1) / sizeof(char16_t*))))
        return;
    const auto whole = static_cast<size_t>(buckets);
    Resize(static_cast<double>(whole) < buckets ? whole + 1 : whole);
}

void QoStringPoolImpl::ClearTable()
{
    std::memset(recent, 0, sizeof recent);
    if (table.count == 0)
        return;
    std::memset(table.buckets, 0, table.BucketCount() * sizeof(char16_t*));
    table.count = 0;
    Resize(4);
}

const char16_t* QoStringPoolImpl::FindEntry(const char16_t* text, size_t length) const
{
    const size_t slot = HashText(text, length) & table.mask;
    for (const char16_t* entry = table.buckets[slot]; entry != nullptr; entry = EntryNext(entry))
    {
        if (EntryMatches(entry, text, length))
            return EntryChars(entry);
    }
    return nullptr;
}

const char16_t* QoStringPoolImpl::Intern(const char16_t* text, size_t length)
{
    // A full table grows whether or not the text is in it.
    if (table.count >= table.threshold)
        Resize(table.BucketCount() * 2);
    const size_t key = length * 31 + text[0] * 7u + text[length / 2] * 3u + text[length - 1];
    const char16_t*& remembered = recent[key % RecentSlots];
    if (remembered != nullptr && EntryMatches(remembered, text, length))
        return EntryChars(remembered);
    return InternInTable(text, length, remembered);
}

// Kept out of Intern, so that a text its slot answers costs no more than the comparison.
[[gnu::noinline]] const char16_t* QoStringPoolImpl::InternInTable(const char16_t* text, size_t length,
                                                                  const char16_t*& remembered)
{
    const size_t slot = HashText(text, length) & table.mask;
    char16_t* last = nullptr;
    for (char16_t* entry = table.buckets[slot]; entry != nullptr; entry = EntryNext(entry))
    {
        if (EntryMatches(entry, text, length))
        {
            remembered = entry;
            return EntryChars(entry);
        }
        last = entry;
    }

    char16_t* entry = NewEntry(text, length);
    if (last == nullptr)
        table.buckets[slot] = entry;
    else
        SetEntryNext(last, entry);
    ++table.count;
    remembered = entry;
    return EntryChars(entry);
}

char16_t* QoStringPoolImpl::NewEntry(const char16_t* text, size_t length)
{
    if (length > MaxUnits - EntryExtraUnits - 1)
        throw std::bad_alloc();
    BlockRecord& block = ReserveUnits(length + EntryExtraUnits);
    char16_t* entry = block.cursor;
    const uint64_t storedLength = length;
    std::memcpy(entry, &storedLength, sizeof storedLength);
    SetEntryNext(entry, nullptr);
    char16_t* chars = entry + EntryHeaderUnits;
    std::memcpy(chars, text, length * sizeof(char16_t));
    chars[length] = 0;
    block.cursor += length + EntryExtraUnits;
    return entry;
}

const char16_t* QoStringPoolImpl::StoreText(const char16_t* text, size_t length)
{
    if (length > MaxUnits - 2)
        throw std::bad_alloc();
    BlockRecord& block = ReserveUnits(length + 1);
    char16_t* copy = block.cursor;
    std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    block.cursor += length + 1;
    return copy;
}

QoStringPoolImpl::BlockRecord& QoStringPoolImpl::ReserveUnits(size_t units)
{
    if (!blocks.empty() && blocks.back().FreeUnits() >= units)
        return blocks.back();

    const size_t size = units > blockUnits ? units : blockUnits;
    if (size > MaxUnits - 1)
        throw std::bad_alloc();
    // An oversized text gets a block of its own in front of the current one, which stays current for
    // the short texts that follow.
    if (units > blockUnits && !blocks.empty())
        return *blocks.emplace(blocks.end() - 1, size + 1);
    // Past the threshold a standard block is a whole huge page, which holds many standard blocks.
    const size_t hugeUnits = QoHugePageChunks::PageBytes / sizeof(char16_t);
    if (size < hugeUnits && blocks.size() >= HugeBlockThreshold / ((blockUnits + 1) * sizeof(char16_t)))
        return blocks.emplace_back(hugeUnits, true);
    return blocks.emplace_back(size + 1);
}

void QoStringPoolImpl::Clear()
{
    ClearTable();
    blocks.clear();
}

void QoStringPoolImpl::Trim(size_t keepBlocks)
{
    if (keepBlocks == 0)
    {
        Clear();
        return;
    }
    ClearTable();
    if (blocks.size() > keepBlocks)
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(keepBlocks), blocks.end());
    if (!blocks.empty())
        blocks.back().Empty();
}

// --- the record ---

QoStringPool::QoStringPool(int mode, size_t blockSize, bool noEmptyConstant)
    : mode(mode), pool(new QoStringPoolImpl(blockSize)), noEmptyConstant(noEmptyConstant)
{
}

const char16_t* QoStringPool::StoreText(const char16_t* text, long long length)
{
    if (text == nullptr || !pool)
        return nullptr;
    const size_t n = length < 0 ? CountUnits(text) : static_cast<size_t>(length);
    if (n == 0)
        return EmptyResult();
    if (n < static_cast<size_t>(ShortTextLimit))
        return pool->Intern(text, n);
    return pool->StoreText(text, n);
}

const char16_t* QoStringPool::Store(const char16_t* text, long long length)
{
    switch (mode)
    {
    case 1:
        return InternText(text, length);
    case 2:
        return StoreText(text, length);
    default:
        return nullptr;
    }
}

const char16_t* QoStringPool::FindText(const char16_t* text, long long length) const
{
    if (text == nullptr || !pool || length < 0)
        return nullptr;
    if (length == 0)
        return EmptyResult();
    return pool->FindEntry(text, static_cast<size_t>(length));
}

const char16_t* QoStringPool::FindShortText(const char16_t* text, long long length) const
{
    return length < ShortTextLimit ? FindText(text, length) : nullptr;
}

void QoStringPool::Trim(size_t keepBlocks)
{
    if (pool)
        pool->Trim(keepBlocks);
}

void QoStringPool::ReserveTexts(size_t texts)
{
    if (pool)
        pool->Reserve(texts);
}

void QoStringPool::Clear()
{
    if (pool)
        pool->Clear();
}
