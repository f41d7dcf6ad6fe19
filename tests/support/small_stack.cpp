#include "tests/support/small_stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

void OnSmallStack(const std::function<void()>& step) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&step)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}
