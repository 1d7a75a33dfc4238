// Subnormals: the flush helper of the feedback paths and the processor flags of the rendering threads.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "dsp/denormals.h"

namespace kilnmoth {
namespace {

// Through volatile, so that the compiler cannot fold the products at build time.
float product(float a, float b) {
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

TEST(Denormals, FlushZeroesOnlyWhatIsFarBelowHearing) {
    EXPECT_EQ(flush_denormal(1e-40f), 0.0f);  // subnormal
    EXPECT_EQ(flush_denormal(-3e-30f), 0.0f);
    EXPECT_EQ(flush_denormal(0.0f), 0.0f);
    for (const float kept : {1e-10f, -2.5e-7f, 0.5f, -1.0f, 1234.5f})
        EXPECT_EQ(flush_denormal(kept), kept) << kept;
}

#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
TEST(Denormals, ScopedFlagsFlushSubnormalsAndRestoreTheThread) {
    ASSERT_FALSE(flush_denormals_enabled_on_this_thread());
    EXPECT_EQ(std::fpclassify(product(1e-30f, 1e-10f)), FP_SUBNORMAL);
    {
        const ScopedFlushDenormals flush;
        EXPECT_TRUE(flush_denormals_enabled_on_this_thread());
        EXPECT_EQ(product(1e-30f, 1e-10f), 0.0f);  // a subnormal result becomes zero
        EXPECT_EQ(product(1e-40f, 1e10f), 0.0f);   // a subnormal input counts as zero
    }
    EXPECT_FALSE(flush_denormals_enabled_on_this_thread());
    EXPECT_EQ(std::fpclassify(product(1e-30f, 1e-10f)), FP_SUBNORMAL);
}

TEST(Denormals, AScopeOnARenderingThreadLeavesOtherThreadsAlone) {
    bool set_there = false;
    float result_there = 1.0f;
    std::thread renderer([&] {
        const ScopedFlushDenormals flush;
        set_there = flush_denormals_enabled_on_this_thread();
        result_there = product(1e-30f, 1e-10f);
    });
    renderer.join();
    EXPECT_TRUE(set_there);
    EXPECT_EQ(result_there, 0.0f);
    EXPECT_FALSE(flush_denormals_enabled_on_this_thread());
}
#endif

}  // namespace
}  // namespace kilnmoth
