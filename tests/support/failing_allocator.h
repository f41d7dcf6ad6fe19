// Test double: a system allocator below the core's that fails chosen requests, so that every
// out-of-memory path can be driven. Installed for the lifetime of the object, which owns the
// memory cushion meanwhile: it starts empty (so that a failure reaches the code under test,
// whatever an earlier test left) or full when asked; afterwards a cushion that was held comes back
// full and one that was not stays empty.
//
//   FailingAllocator allocator;
//   allocator.FailNext(2);          // the next two requests fail, later ones succeed
//   allocator.FailFromRequest(5);   // the fifth request from now and every later one fail
//   allocator.FailOnlyRequest(3);   // only the third request from now fails
//   allocator.FailRequestsOfAtLeast(1 << 24);  // every request of 16 MiB or more fails
//   allocator.FailFromRequestOfAtLeast(3, 1 << 16);  // of those of 64 KiB or more, the third
//                                                    // from now and every later one fail
//   allocator.Heal();               // everything succeeds again
//
//   FailingAllocator cushioned(FailingAllocator::Cushion::kFull);
//   ...                             // AbsorbedFailures(): failures the cushion gave way to
#pragma once

#include <cstddef>
#include <functional>

#include "core/foundation/memory.h"

class FailingAllocator {
 public:
  enum class Cushion { kEmpty, kFull };

  explicit FailingAllocator(Cushion cushion = Cushion::kEmpty);
  ~FailingAllocator();
  FailingAllocator(const FailingAllocator&) = delete;
  FailingAllocator& operator=(const FailingAllocator&) = delete;

  void FailNext(int requests);
  void FailFromRequest(int request);
  void FailOnlyRequest(int request);
  void FailRequestsOfAtLeast(std::size_t bytes);
  // Counts the requests of at least bytes from now on, and fails the one of that number and every
  // later one of them, while smaller requests succeed: the lists and records that grow with a
  // large sketch, from each in turn on.
  void FailFromRequestOfAtLeast(int request, std::size_t bytes);
  void Heal();

  // Requests seen (allocations and reallocations, not the cushion's own reserves when it starts
  // full), the failures that reached the core's caller, and apart from them the failures after
  // which the cushion gave up a reserve so that the retried request could succeed.
  int Requests() const;
  // Those of at least the size FailFromRequestOfAtLeast counts.
  int LargeRequests() const;
  int Failures() const;
  int AbsorbedFailures() const;

 private:
  const SystemAllocator* previous_;
  bool cushionWasHeld_;
};

// Runs work while every request from the request-th on fails, with the cushion full as it is when
// a press or a command may run, so that the cushion gives way and the failure reaches the core.
// Answers whether work met a failure (the cushion's own included): once it meets none, every
// request work makes has been tried.
inline bool MeetsFailureFrom(int request, const std::function<void()>& work) {
  FailingAllocator allocator(FailingAllocator::Cushion::kFull);
  allocator.FailFromRequest(request);
  work();
  return allocator.Failures() + allocator.AbsorbedFailures() != 0;
}
