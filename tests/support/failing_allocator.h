// Test double: a system allocator below the core's that fails chosen requests, so that every
// out-of-memory path can be driven. Installed for the lifetime of the object.
//
//   FailingAllocator allocator;
//   allocator.FailNext(2);          // the next two requests fail, later ones succeed
//   allocator.FailFromRequest(5);   // the fifth request from now and every later one fail
//   allocator.FailOnlyRequest(3);   // only the third request from now fails
//   allocator.Heal();               // everything succeeds again
#pragma once

#include <cstddef>

#include "core/foundation/memory.h"

class FailingAllocator {
 public:
  FailingAllocator();
  ~FailingAllocator();
  FailingAllocator(const FailingAllocator&) = delete;
  FailingAllocator& operator=(const FailingAllocator&) = delete;

  void FailNext(int requests);
  void FailFromRequest(int request);
  void FailOnlyRequest(int request);
  void Heal();

  // Requests seen (allocations and reallocations) and how many of them failed.
  int Requests() const;
  int Failures() const;

 private:
  const SystemAllocator* previous_;
};
