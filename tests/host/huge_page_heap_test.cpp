#include <gtest/gtest.h>

#include "host/huge_page_heap.h"

namespace kt {
namespace {

TEST(HugePageHeapTest, AddsTheTunableOnceAndLeavesAChoiceAlone)
{
    struct Case {
        const char* tunables;
        const char* preloaded;
        std::optional<std::string> restartedWith;
    };
    const Case cases[] = {
        {nullptr, nullptr, "glibc.malloc.hugetlb=1"},
        {"", nullptr, "glibc.malloc.hugetlb=1"},
        // Other tunables are kept, in glibc's colon-separated form.
        {"glibc.malloc.arena_max=2", nullptr, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {nullptr, "/usr/lib/libfoo.so", "glibc.malloc.hugetlb=1"},
        // Named already, by the restart itself or by whoever chose it: no second restart.
        {"glibc.malloc.hugetlb=1", nullptr, std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", nullptr, std::nullopt},
        // Under valgrind the restarted process would run outside it.
        {nullptr, "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.tunables ? c.tunables : "(unset)") + " / " + (c.preloaded ? c.preloaded : "(unset)"));
        EXPECT_EQ(hugePageTunables(c.tunables, c.preloaded), c.restartedWith);
    }
}

}  // namespace
}  // namespace kt
