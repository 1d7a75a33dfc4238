// The headless export's progress bar on a terminal: the bar, the percent and the rendered time.
#include <gtest/gtest.h>

#include "main/export_progress_bar.h"

namespace kilnmoth {
namespace {

TEST(ExportProgressBar, PercentBarAndRenderedTime) {
    EXPECT_EQ(export_progress_bar_line(0, 1000), "\rEXPORT [------------------------------]   0%  0:00.0");
    // 42% of the frames; 62.5 s rendered (3000000 frames).
    EXPECT_EQ(export_progress_bar_line(3000000, 7142857),
              "\rEXPORT [############------------------]  42%  1:02.5");
    // A tail longer than expected stays below 100%.
    EXPECT_EQ(export_progress_bar_line(2000, 1000), "\rEXPORT [#############################-]  99%  0:00.0");
    EXPECT_EQ(export_progress_bar_line(0, 0), "\rEXPORT [------------------------------]   0%  0:00.0");
}

}  // namespace
}  // namespace kilnmoth
