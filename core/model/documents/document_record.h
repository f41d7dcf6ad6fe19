// A document: its pages in order, the active page, its custom tools, blocks kept for later
// versions (block 0 is the document's own menu description) and its modified flag. The shell
// owns one per open document.
#pragma once

#include <cstdint>

struct SketchRecord;
struct ShellDocument;
struct ToolList;

// Entry collection types.
inline constexpr int kEntryPages = 1;
inline constexpr int kEntryTools = 2;
inline constexpr int kEntryKeptBlocks = 3;
inline constexpr int kEntryHeaderWords = 4;
inline constexpr int kEntryTypeCount = 5;

struct DocumentEntryCollection {
  void* items;  // pages: SketchRecord*[]; tools: the ToolList; kept blocks: KeptBlock[]
  std::uint32_t count;
  std::uint32_t capacity;
};

struct KeptBlock {
  void* data;
  std::uint32_t length;
};

struct DocumentSettings {
  std::int32_t reserved;       // 1 at creation; not read by the core
  std::int32_t showPageTabs;
  std::int16_t windowWidth;    // shared by all pages of the document
  std::int16_t windowHeight;
};

struct DocumentRecord {
  DocumentEntryCollection entries[kEntryTypeCount];  // type 0 unused
  SketchRecord* activePage;
  ShellDocument* shellDocument;
  std::int32_t modified;       // changes no page's undo history shows
  DocumentSettings settings;
};

inline SketchRecord** DocumentPages(DocumentRecord* document) {
  return static_cast<SketchRecord**>(document->entries[kEntryPages].items);
}
inline std::uint32_t DocumentPageCount(const DocumentRecord* document) {
  return document->entries[kEntryPages].count;
}
inline ToolList* DocumentToolList(DocumentRecord* document) {
  return static_cast<ToolList*>(document->entries[kEntryTools].items);
}
