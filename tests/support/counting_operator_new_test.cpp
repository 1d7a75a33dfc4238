// The allocation hook that the real-time tests of the engine, the voices and the effects rely on:
// if it stopped counting, their "nothing allocates" checks would pass without proving anything.
#include "support/counting_operator_new.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

namespace kilnmoth {
namespace {

TEST(AllocationHook, CountsEveryFormOfNewWhileACounterLives) {
    const test::AllocationCounter counter;
    ::operator delete(::operator new(16));  // direct calls, which the compiler may not elide
    ::operator delete[](::operator new[](16));
    ::operator delete(::operator new(16, std::nothrow));
    ::operator delete (::operator new (64, std::align_val_t{64}), std::align_val_t{64});
    std::vector<float> grown;
    grown.push_back(1.0f);
    EXPECT_EQ(counter.count(), 5);
}

TEST(AllocationHook, CountsNothingOutsideACounter) {
    { const test::AllocationCounter counter; }
    auto outside = std::make_unique<std::vector<int>>(100);
    const test::AllocationCounter counter;
    EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace kilnmoth
