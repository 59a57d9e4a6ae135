// The per-thread caches of small attribute-list blocks and of attribute value buffers (see
// XmlAttributeAllocator).
#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "vex/xml_object.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A cached block is poisoned, so that a use after its list was freed is still reported.
#define VEX_POISON_BLOCK(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define VEX_UNPOISON_BLOCK(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define VEX_POISON_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#define VEX_UNPOISON_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace {

constexpr size_t kBlockBytes =
    XmlAttributeAllocator<XmlObject::Attribute>::kSmallCount * sizeof(XmlObject::Attribute);
// Enough for the largest trees built at a high rate (a FRU dump has 64 lines plus a few
// fields); beyond it blocks go back to the allocator. 256 blocks are 64 KiB per thread.
constexpr size_t kCachedBlocksMax = 256;
// Value buffers kept: as many as a dump's lines, each no larger than a dump line needs, so
// that a thread holds at most 128 * 256 bytes of them.
constexpr size_t kSpareStringsMax = 128;
constexpr size_t kSpareCapacityMax = 256;
using xml_detail::kSpareCapacityMin;

// Trivial and constant-initialised, so that reaching it costs one thread-local lookup and no
// initialisation check. `gone` is set once the cache was emptied at thread exit: blocks freed
// later (by objects destroyed after it at thread or program exit) go straight back to the
// allocator.
struct BlockCache {
    void* blocks[kCachedBlocksMax];
    size_t count;
    // Raw storage: the first spareCount slots hold live strings.
    alignas(std::string) unsigned char spares[kSpareStringsMax][sizeof(std::string)];
    size_t spareCount;
    bool reaperArmed;
    bool gone;
};
thread_local BlockCache cache = {};

// Empties the cache when the thread ends. Constructed on the first block the cache keeps,
// which registers its destructor for this thread.
struct CacheReaper {
    CacheReaper() { cache.reaperArmed = true; }
    ~CacheReaper() {
        cache.gone = true;
        for (size_t i = 0; i < cache.count; ++i) {
            VEX_UNPOISON_BLOCK(cache.blocks[i], kBlockBytes);
            ::operator delete(cache.blocks[i]);
        }
        cache.count = 0;
        for (size_t i = 0; i < cache.spareCount; ++i)
            Spare(i)->~basic_string();
        cache.spareCount = 0;
    }
    static std::string* Spare(size_t i) {
        return std::launder(reinterpret_cast<std::string*>(cache.spares[i]));
    }
};
thread_local CacheReaper reaper;

void ArmReaper(BlockCache& c) {
    if (!c.reaperArmed)
        static_cast<void>(&reaper);  // the first use constructs it
}

}  // namespace

namespace xml_detail {

void* AllocateAttributeBlock(size_t bytes) {
    BlockCache& c = cache;
    if (bytes == kBlockBytes && c.count != 0) {
        void* block = c.blocks[--c.count];
        VEX_UNPOISON_BLOCK(block, kBlockBytes);
        return block;
    }
    return ::operator new(bytes);
}

void FreeAttributeBlock(void* block, size_t bytes) noexcept {
    BlockCache& c = cache;
    if (bytes == kBlockBytes && !c.gone && c.count < kCachedBlocksMax) {
        ArmReaper(c);
        VEX_POISON_BLOCK(block, kBlockBytes);
        c.blocks[c.count++] = block;
        return;
    }
    ::operator delete(block);
}

void DestroyAttribute(std::pair<std::string, std::string>* attribute) noexcept {
    BlockCache& c = cache;
    std::string& value = attribute->second;
    if (value.capacity() >= kSpareCapacityMin && value.capacity() <= kSpareCapacityMax && !c.gone &&
        c.spareCount < kSpareStringsMax) {
        ArmReaper(c);
        new (c.spares[c.spareCount]) std::string(std::move(value));
        ++c.spareCount;
    }
    attribute->~pair();
}

}  // namespace xml_detail

std::string XmlObject::SpareString(size_t length) {
    BlockCache& c = cache;
    if (c.spareCount != 0) {
        std::string* spare = CacheReaper::Spare(c.spareCount - 1);
        if (spare->capacity() >= length) {
            --c.spareCount;
            std::string taken(std::move(*spare));
            spare->~basic_string();
            taken.clear();
            return taken;
        }
    }
    std::string fresh;
    fresh.reserve(length);
    return fresh;
}
