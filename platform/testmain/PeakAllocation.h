// Peak heap use of a piece of code, for tests that pin how much memory a
// reader may take for a file. Measured through the sanitizer allocator's
// hooks, which every malloc and operator new of the process passes (the C
// libraries' allocations included); without the sanitizers it is not
// available and such tests skip.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define SUITE_HAVE_ALLOCATOR_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUITE_HAVE_ALLOCATOR_HOOKS 1
#endif
#endif

#ifdef SUITE_HAVE_ALLOCATOR_HOOKS
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
int __sanitizer_get_ownership(const volatile void* p);
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace testsupport {

class PeakAllocation {
public:
    static bool Available()
    {
#ifdef SUITE_HAVE_ALLOCATOR_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }

    // Runs `work` and returns the most bytes it had allocated at one time,
    // beyond what was allocated when it started.
    template <class F>
    static size_t During(F&& work)
    {
        if (!Available())
            return 0;
        const int64_t start = current_.load();
        peak_.store(start);
        work();
        return size_t(std::max<int64_t>(0, peak_.load() - start));
    }

private:
#ifdef SUITE_HAVE_ALLOCATOR_HOOKS
    static void OnMalloc(const volatile void*, size_t size)
    {
        const int64_t now = current_.fetch_add(int64_t(size)) + int64_t(size);
        int64_t peak = peak_.load();
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
    }
    static void OnFree(const volatile void* p)
    {
        if (p && __sanitizer_get_ownership(p))
            current_.fetch_sub(int64_t(__sanitizer_get_allocated_size(p)));
    }
#endif
    static inline std::atomic<int64_t> current_{0};
    static inline std::atomic<int64_t> peak_{0};
};

} // namespace testsupport
