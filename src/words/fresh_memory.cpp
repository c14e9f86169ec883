/*
 * Takes a block by mmap or malloc and records which, so that the destructor releases it the same
 * way; running out of memory yields null, not an exception.
 */
#include "words/fresh_memory.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace lexitile {

std::unique_ptr<FreshMemory> FreshMemory::take(std::size_t size, bool populate) {
    // mmap refuses a length of 0, so a request for 0 becomes 1, which size() then reports.
    size = std::max<std::size_t>(size, 1);
    void* const data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
    if (data == MAP_FAILED)
        return nullptr;
    // Nothing owns the mapping until the object exists, so a failed new must unmap it here.
    try {
        return std::unique_ptr<FreshMemory>(new FreshMemory(data, size, true));
    } catch (const std::bad_alloc&) {
        ::munmap(data, size);
        return nullptr;
    }
}

std::unique_ptr<FreshMemory> FreshMemory::fromHeap(std::size_t size) {
    // malloc(0) may return null, which would pass for a lack of memory.
    size = std::max<std::size_t>(size, 1);
    void* const data = std::malloc(size);
    if (!data)
        return nullptr;
    try {
        return std::unique_ptr<FreshMemory>(new FreshMemory(data, size, false));
    } catch (const std::bad_alloc&) {
        std::free(data);
        return nullptr;
    }
}

FreshMemory::~FreshMemory() {
    if (m_mapped)
        ::munmap(m_data, m_size);
    else
        std::free(m_data);
}

} // namespace lexitile
