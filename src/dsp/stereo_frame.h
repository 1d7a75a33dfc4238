// One sample of a stereo signal: what every engine, insert and bus passes along.
#pragma once

namespace kilnmoth {

struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
};

}  // namespace kilnmoth
