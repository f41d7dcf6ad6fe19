#include "core/services/decimal_separator.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(DecimalSeparator, IsWhatTheLibraryWritesBetweenTheDigits) {
  EXPECT_EQ(DecimalSeparator(), '.');
  ChooseDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), '.');  // the tests run in the "C" locale
}

}  // namespace
