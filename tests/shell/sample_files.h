// Documents on disk for the shell's tests, written with the program's own writer before the
// program under test reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A page with three free points A (100, 80), B (300, 80) and C (200, 250), the segment AB and the
// circle about C through (260, 250); answers the file's bytes.
std::vector<std::uint8_t> WriteSketchFile(const std::string& path);
// A page of count objects: pairs of free points with a segment between them.
// A page with a free point A (100, 80) and a button on it, its face's top-left at (200, 200): a
// Hide/Show button that toggles, or with an address a link to that address.
void WriteButtonSketchFile(const std::string& path, const char* address = nullptr);
// Two pages, each with a free point; on the first a button that links to the second.
void WritePageLinkSketchFile(const std::string& path);
void WriteLargeSketchFile(const std::string& path, std::uint32_t count);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
