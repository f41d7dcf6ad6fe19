// The equation a function plot is labelled with, as plain text: "y=f(x)" from the labels of the
// plot's function and of its coordinate system's axes ("v=f(u)" on axes labelled u and v), or
// with the form's own variable names for polar plots and plots outside a coordinate system.
#pragma once

#include <cstdint>

struct ObjectRecord;

// Writes the equation into buffer (size bytes with the NUL); answers the bytes written.
std::int32_t FormatPlotEquation(char* buffer, std::int32_t size, ObjectRecord* plot);
