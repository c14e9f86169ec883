#pragma once
// Blocks of memory for the index, megabytes at a time. A process's every page is a fault
// the first time it is touched, and on a virtual machine a fault costs more than filling
// the page. A block is either taken from the system, with its pages already in place
// (which costs about half as much as touching them one by one from one thread) or to be
// touched by the threads that fill it, side by side; or from the heap, where a build finds
// the memory it has just let go still in place. Huge pages are not asked for: where
// the system has to gather one, the first costs more than a whole start-up.

#include <cstddef>
#include <memory>

namespace lexitile {

class FreshMemory {
public:
    // size bytes (at least one), aligned for any type, or nothing when there is no memory:
    // from the system, its pages put in place now when populate, or from the heap.
    static std::unique_ptr<FreshMemory> take(std::size_t size, bool populate);
    static std::unique_ptr<FreshMemory> fromHeap(std::size_t size);
    ~FreshMemory();
    FreshMemory(const FreshMemory&) = delete;
    FreshMemory& operator=(const FreshMemory&) = delete;

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    FreshMemory(void* data, std::size_t size, bool mapped)
        : m_data(data), m_size(size), m_mapped(mapped) {}
    void* m_data;
    std::size_t m_size;
    bool m_mapped;
};

} // namespace lexitile
