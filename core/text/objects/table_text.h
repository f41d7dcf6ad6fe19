// A table as plain text for other programs (a spreadsheet takes it cell for cell): the cells of
// each row separated by tabs, each row ended by "\r\n".
#pragma once

#include <cstdint>

struct ObjectRecord;

// NUL-terminated text in core memory (FreeCoreMemory) and its length without the NUL; null when
// memory is short or a cell's text cannot be written.
char* TableToText(ObjectRecord* table, std::uint32_t* length);
