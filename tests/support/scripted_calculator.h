// Test double for the Calculator window (core/services/calculator_dialog.h): while a
// ScriptedCalculator lives, each calculator the core runs calls work (which drives the open
// calculator editor) and ends with the answer; without one, or with the script used up, it is
// cancelled.
//
//   ScriptedCalculator calculator;
//   calculator.Answer(1, [] { CalcEditorInsertToken(2, nullptr); });
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

class ScriptedCalculator {
 public:
  ScriptedCalculator();
  ~ScriptedCalculator();
  ScriptedCalculator(const ScriptedCalculator&) = delete;
  ScriptedCalculator& operator=(const ScriptedCalculator&) = delete;

  void Answer(std::int32_t answer, std::function<void()> work = nullptr);
  // The captions of the calculators run so far.
  std::deque<std::int32_t> captions;

  struct Scripted {
    std::int32_t answer;
    std::function<void()> work;
  };
  std::deque<Scripted> script_;
};
