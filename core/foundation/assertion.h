// FIGURETTE_ASSERT(condition): a condition the code relies on, checked where it is cheap to check.
// In builds made with FIGURETTE_ASSERTIONS (the test preset turns it on) a condition that does not
// hold stops the program at once, naming the condition, its file and its line, so that a broken
// invariant shows where it broke rather than as a wrong result far away. Elsewhere the condition
// is neither evaluated nor compiled into code, but its names still count as used.
//
//   FIGURETTE_ASSERT(count <= capacity);
#pragma once

#if defined(FIGURETTE_ASSERTIONS)

[[noreturn]] void FailFiguretteAssertion(const char* condition, const char* file, int line);

#define FIGURETTE_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : FailFiguretteAssertion(#condition, __FILE__, __LINE__))

#else

#define FIGURETTE_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
