// The current sketch: the one page every core routine works on, with its document. Entries
// from the shell make their sketch current, call the core and restore the previous one; the
// front sketch is the page shown in the active view.
#pragma once

#include <cstdint>

struct SketchRecord;
struct DocumentRecord;
struct ToolList;

extern SketchRecord* CurrentSketch;
extern DocumentRecord* CurrentDocument;
extern SketchRecord* FrontSketch;
extern DocumentRecord* FrontDocument;
extern std::int32_t CurrentIsFront;   // 1 when current and front are the same sketch
extern std::uint32_t UntitledCounter;

// The custom tool in use: an entry of a tool list, or no list.
struct CurrentCustomTool {
  ToolList* list;
  std::int32_t index;
};
extern CurrentCustomTool CurrentTool;

// Makes the sketch (or null) current, switching the pointer-list pool; reports the previous
// current sketch when previous is not null.
void SetCurrentSketch(SketchRecord* sketch, SketchRecord** previous);
void MakeCurrentSketchFront();

// Makes a sketch current for a call into the core and the previous one current again after it.
class CurrentSketchScope {
 public:
  explicit CurrentSketchScope(SketchRecord* sketch) { SetCurrentSketch(sketch, &previous_); }
  ~CurrentSketchScope() { SetCurrentSketch(previous_, nullptr); }
  CurrentSketchScope(const CurrentSketchScope&) = delete;
  CurrentSketchScope& operator=(const CurrentSketchScope&) = delete;

 private:
  SketchRecord* previous_ = nullptr;
};
