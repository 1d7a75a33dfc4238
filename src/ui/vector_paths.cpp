/*
 * Evaluates easing curves and Bezier points, and builds polylines that can be cut off partway
 * along their length. sample_rounded_rect_perimeter returns the kind of point list that
 * partial_path takes, so an outline can be traced by raising q from 0 to 1. The functions share no
 * state and work from their arguments alone.
 */
#include "ui/vector_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kilnmoth {

float solve_cubic_bezier(float x, float x1, float y1, float x2) {
    x = std::clamp(x, 0.0f, 1.0f);
    float u = x;
    for (int i = 0; i < 6; ++i) {
        const float v = 1.0f - u;
        const float xu = 3 * v * v * u * x1 + 3 * v * u * u * x2 + u * u * u;
        const float dx = 3 * v * v * x1 + 6 * v * u * (x2 - x1) + 3 * u * u * (1 - x2);
        // Where the curve is nearly flat the division below would blow up, so the current u is
        // kept.
        if (std::fabs(dx) < 0.00001f) break;
        u = std::clamp(u - (xu - x) / dx, 0.0f, 1.0f);
    }
    const float v = 1.0f - u;
    return 3 * v * v * u * y1 + 3 * v * u * u + u * u * u;
}

std::vector<Vec2> sample_rounded_rect_perimeter(float x, float y, float w, float h, float r) {
    struct Corner {
        float cx, cy, start_deg;  // arc centre and the angle of its first point (y grows downwards)
    };
    const Corner corners[4] = {
        {x + w - r, y + r, -90.0f},  // top right: from the top edge to the right edge
        {x + w - r, y + h - r, 0.0f},
        {x + r, y + h - r, 90.0f},
        {x + r, y + r, 180.0f},
    };
    std::vector<Vec2> points;
    // One start point and 13 per corner make 1 + 4 * 13 = 53. The last arc ends at 270 degrees,
    // back at the start, and the straight sides are the gaps between arcs.
    points.reserve(53);
    points.push_back({x + r, y});
    for (const Corner& c : corners) {
        for (int i = 0; i <= 12; ++i) {
            const float a = (c.start_deg + 7.5f * static_cast<float>(i)) * std::numbers::pi_v<float> / 180.0f;
            points.push_back({c.cx + r * std::cos(a), c.cy + r * std::sin(a)});
        }
    }
    return points;
}

std::vector<Vec2> partial_path(const std::vector<Vec2>& points, float q) {
    if (points.size() < 2 || q <= 0.0f) return {};
    if (q >= 1.0f) return points;
    float total = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
    const float target = q * total;
    std::vector<Vec2> out;
    out.reserve(points.size());
    out.push_back(points[0]);
    float before = 0.0f;
    // Points (0,0), (10,0), (10,10) with q 0.75 give a target of 15: the first segment is kept
    // whole and the second is cut at (15 - 10) / 10, which is (10,5).
    for (size_t i = 1; i < points.size(); ++i) {
        const float seg = distance(points[i - 1], points[i]);
        const float after = before + seg;
        if (after <= target) {
            out.push_back(points[i]);
        } else {
            if (seg > 0.0001f)
                out.push_back(points[i - 1] + (points[i] - points[i - 1]) * ((target - before) / seg));
            break;
        }
        before = after;
    }
    return out;
}

Vec2 cubic_bezier_point(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float u) {
    const float v = 1.0f - u;
    return p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
}

}  // namespace kilnmoth
