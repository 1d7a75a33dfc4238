// Small geometry routines for the animated splash: easing curves and progressively traced outlines.
#pragma once

#include <vector>

#include "ui/painter.h"

namespace kilnmoth {

// A cubic Bezier timing curve from (0,0) to (1,1) with control points (x1, y1) and (x2, 1):
// a few Newton steps find the parameter whose X is x, then Y at that parameter is returned.
float solve_cubic_bezier(float x, float x1, float y1, float x2);

// The outline of a rounded rectangle, clockwise from (x + r, y): 53 points.
std::vector<Vec2> sample_rounded_rect_perimeter(float x, float y, float w, float h, float r);

// The leading fraction q of a polyline, measured along its length.
std::vector<Vec2> partial_path(const std::vector<Vec2>& points, float q);

// A point of the cubic Bezier segment p0..p3 at parameter u.
Vec2 cubic_bezier_point(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float u);

}  // namespace kilnmoth
