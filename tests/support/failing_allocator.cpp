#include "tests/support/failing_allocator.h"

#include <cstdlib>

namespace {

struct FailurePlan {
  int seen = 0;
  int failed = 0;
  int absorbed = 0;
  int failNext = 0;      // requests still to fail from now on
  int failFrom = 0;      // 0: none; else the request number from which all fail
  int failOnly = 0;      // 0: none; else the one request number that fails
  std::size_t failLarger = 0;  // 0: none; else requests of at least this many bytes fail
  std::size_t largeFrom = 0;   // 0: none; else the size from which requests count as large
  int largeSeen = 0;
  int failLargeFrom = 0;  // 0: none; else the large request number from which all large fail
  // Reserves held when the newest request failed, or -1 when it succeeded: the core retries a
  // failed request only after giving up a reserve, so fewer reserves at the next request mean
  // that the cushion absorbed the failure.
  int reservesAtFailure = -1;
};

FailurePlan gPlan;

int ReservesHeld() { return (SmallReserveHeld() ? 1 : 0) + (LargeReserveHeld() ? 1 : 0); }

bool ShouldFail(std::size_t size) {
  if (gPlan.reservesAtFailure >= 0 && ReservesHeld() < gPlan.reservesAtFailure) ++gPlan.absorbed;
  ++gPlan.seen;
  bool fail = false;
  if (gPlan.failNext > 0) {
    --gPlan.failNext;
    fail = true;
  }
  if (gPlan.failFrom != 0 && gPlan.seen >= gPlan.failFrom) fail = true;
  if (gPlan.failOnly != 0 && gPlan.seen == gPlan.failOnly) fail = true;
  if (gPlan.failLarger != 0 && size >= gPlan.failLarger) fail = true;
  if (gPlan.largeFrom != 0 && gPlan.failLargeFrom != 0 && size >= gPlan.largeFrom &&
      ++gPlan.largeSeen >= gPlan.failLargeFrom) {
    fail = true;
  }
  if (fail) ++gPlan.failed;
  gPlan.reservesAtFailure = fail ? ReservesHeld() : -1;
  return fail;
}

void* Allocate(std::size_t size) { return ShouldFail(size) ? nullptr : std::malloc(size); }
void* Reallocate(void* block, std::size_t size) { return ShouldFail(size) ? nullptr : std::realloc(block, size); }
void Release(void* block) { std::free(block); }
void* AllocateAligned(std::size_t size, std::size_t alignment) {
  return ShouldFail(size) ? nullptr : std::aligned_alloc(alignment, size);
}

constexpr SystemAllocator kFailing{Allocate, Reallocate, Release, AllocateAligned};

}  // namespace

FailingAllocator::FailingAllocator(Cushion cushion) : previous_(nullptr), cushionWasHeld_(SmallReserveHeld()) {
  FreeMemoryCushion();
  // The reserves come from the allocator below, so that they count as no request.
  if (cushion == Cushion::kFull) CreateMemoryCushion();
  previous_ = SetSystemAllocator(&kFailing);
  gPlan = FailurePlan{};
}

FailingAllocator::~FailingAllocator() {
  SetSystemAllocator(previous_);
  // Both allocators release to the C heap, so either frees what the other allocated.
  FreeMemoryCushion();
  if (cushionWasHeld_) CreateMemoryCushion();
  gPlan = FailurePlan{};
}

void FailingAllocator::FailNext(int requests) { gPlan.failNext = requests; }
void FailingAllocator::FailFromRequest(int request) { gPlan.failFrom = gPlan.seen + request; }
void FailingAllocator::FailOnlyRequest(int request) { gPlan.failOnly = gPlan.seen + request; }
void FailingAllocator::FailRequestsOfAtLeast(std::size_t bytes) { gPlan.failLarger = bytes; }
void FailingAllocator::FailFromRequestOfAtLeast(int request, std::size_t bytes) {
  gPlan.largeFrom = bytes;
  gPlan.largeSeen = 0;
  gPlan.failLargeFrom = request;
}
void FailingAllocator::Heal() {
  gPlan.largeFrom = 0;
  gPlan.failLargeFrom = 0;
  gPlan.failLarger = 0;
  gPlan.failNext = 0;
  gPlan.failFrom = 0;
  gPlan.failOnly = 0;
}
int FailingAllocator::Requests() const { return gPlan.seen; }
int FailingAllocator::LargeRequests() const { return gPlan.largeSeen; }
int FailingAllocator::Failures() const { return gPlan.failed - gPlan.absorbed; }
int FailingAllocator::AbsorbedFailures() const { return gPlan.absorbed; }
