// A current sketch with chosen background and selection colours, restored afterwards, for tests
// of the platform's drawing:
//
//   CurrentSketchWithColours sketch(/*background*/ 0xFFFFFF, /*selection*/ 0x0000FF);
//   sketch->preferences.traceFading = 4;
#pragma once

#include <cstdint>
#include <memory>

struct SketchRecord;

class CurrentSketchWithColours {
 public:
  CurrentSketchWithColours(std::uint32_t background, std::uint32_t selection);
  ~CurrentSketchWithColours();
  CurrentSketchWithColours(const CurrentSketchWithColours&) = delete;
  CurrentSketchWithColours& operator=(const CurrentSketchWithColours&) = delete;

  SketchRecord* operator->() { return sketch_.get(); }
  SketchRecord* get() { return sketch_.get(); }

 private:
  std::unique_ptr<SketchRecord> sketch_;
  SketchRecord* previous_;
};
