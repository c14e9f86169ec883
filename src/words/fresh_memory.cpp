#include "words/fresh_memory.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

namespace lexitile {

std::unique_ptr<FreshMemory> FreshMemory::take(std::size_t size) {
    size = std::max<std::size_t>(size, 1);
    void* const data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (data == MAP_FAILED)
        return nullptr;
    try {
        return std::unique_ptr<FreshMemory>(new FreshMemory(data, size));
    } catch (const std::bad_alloc&) {
        ::munmap(data, size);
        return nullptr;
    }
}

FreshMemory::~FreshMemory() {
    ::munmap(m_data, m_size);
}

} // namespace lexitile
