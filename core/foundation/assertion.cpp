/*
 * Reports a failed condition on stderr and aborts; the explicit flush comes first because abort
 * need not flush streams.
 */
#include "core/foundation/assertion.h"

#include <cstdio>
#include <cstdlib>

#if defined(FIGURETTE_ASSERTIONS)

void FailFiguretteAssertion(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: the condition %s does not hold\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

#endif
