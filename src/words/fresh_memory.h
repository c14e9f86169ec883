#pragma once
// Blocks of memory for the index, megabytes at a time, taken from the system with their
// pages already in place. A process's every page is a fault the first time it is touched,
// and on a virtual machine a fault costs more than filling the page; asking for them all
// at once costs about half as much. Huge pages are not asked for: where the system has to
// gather one, the first costs more than a whole start-up.

#include <cstddef>
#include <memory>

namespace lexitile {

class FreshMemory {
public:
    // size bytes (at least one), aligned for any type, or nothing when there is no memory.
    static std::unique_ptr<FreshMemory> take(std::size_t size);
    ~FreshMemory();
    FreshMemory(const FreshMemory&) = delete;
    FreshMemory& operator=(const FreshMemory&) = delete;

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    FreshMemory(void* data, std::size_t size) : m_data(data), m_size(size) {}
    void* m_data;
    std::size_t m_size;
};

} // namespace lexitile
