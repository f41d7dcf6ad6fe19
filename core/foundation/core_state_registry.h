// The core's process-wide state is registered record by record, beside each record's declaration:
//
//   ToolEngineState Tool{};
//   CORE_STATE(Tool);                                   // reset: back to its first value
//   CORE_STATE_FREED(Files, FreeToolFolderList);        // reset: freed first, then its first value
//
// A registration keeps a copy of the value the record holds when the program's globals are made,
// before any code runs, and ResetCoreState (core/startup/core_state.h) restores each record from
// it. scripts/check-state reads the core libraries' writable data symbols and fails on one that
// has no registration beside it, so a record cannot be added without its reset.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

// The reset runs phase by phase, in this order; within a phase no order matters.
enum class CoreStatePhase : unsigned char {
  kQueues,       // lists that link records of other files are unlinked, while each member is linked
  kOwnedMemory,  // records holding the core allocator's memory free it, while that allocator stands
  kRecords,      // every registered record goes back to its first value
  kAllocator,    // the memory cushion and the allocator itself, last
};

class CoreStateRegistration {
 public:
  CoreStateRegistration(const CoreStateRegistration&) = delete;
  CoreStateRegistration& operator=(const CoreStateRegistration&) = delete;

 protected:
  explicit CoreStateRegistration(CoreStatePhase phase) noexcept;
  ~CoreStateRegistration() = default;

 private:
  virtual void Reset() = 0;
  friend void ResetRegisteredCoreState();

  CoreStatePhase phase_;
  CoreStateRegistration* next_;
};

// Restores a record to the value it held when the registration was made.
template <typename T>
class CoreStateSlot final : public CoreStateRegistration {
 public:
  explicit CoreStateSlot(T& record) : CoreStateRegistration(CoreStatePhase::kRecords), record_(record), first_(record) {}

 private:
  void Reset() override { record_ = first_; }
  T& record_;
  const T first_;
};

// An array record (a text buffer, a table of slots) is copied whole.
template <typename T, std::size_t N>
class CoreStateSlot<T[N]> final : public CoreStateRegistration {
  static_assert(std::is_trivially_copyable_v<T>, "an array record is restored byte for byte");

 public:
  explicit CoreStateSlot(T (&record)[N]) : CoreStateRegistration(CoreStatePhase::kRecords), record_(record) {
    std::memcpy(first_, record, sizeof first_);
  }

 private:
  void Reset() override { std::memcpy(record_, first_, sizeof first_); }
  T (&record_)[N];
  T first_[N];
};

// Runs a function of the record's own file in an earlier or later phase: one that frees what the
// record holds, unlinks a list, or puts back the allocator.
class CoreStateStep final : public CoreStateRegistration {
 public:
  CoreStateStep(CoreStatePhase phase, void (*step)()) noexcept : CoreStateRegistration(phase), step_(step) {}

 private:
  void Reset() override { step_(); }
  void (*step_)();
};

// The registration of a record: `record` is declared above, in the same scope. The names
// coreState_<record> and coreStateStep_<record> are what scripts/check-state looks for.
#define CORE_STATE(record) [[maybe_unused]] static ::CoreStateSlot<decltype(record)> coreState_##record{record}
// A record holding memory that `free` gives back, before the record is restored.
#define CORE_STATE_FREED(record, free)         \
  CORE_STATE_RESET(record, kOwnedMemory, free); \
  CORE_STATE(record)
// A record whose whole reset is `reset`, run in `phase`: one that cannot be copied, or whose
// restoring must wait for a later phase.
#define CORE_STATE_RESET(record, phase, reset) \
  [[maybe_unused]] static ::CoreStateStep coreStateStep_##record{::CoreStatePhase::phase, reset}

// Runs every registration, phase by phase. ResetCoreState calls it.
void ResetRegisteredCoreState();
