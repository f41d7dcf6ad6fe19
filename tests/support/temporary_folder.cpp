/*
 * Makes a folder with a random name for one test, and deletes it with its contents at the end.
 */
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <system_error>
#include <vector>

TemporaryFolder::TemporaryFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = base / ("figurette-test-" + std::to_string(random()));
    std::error_code error;
    // create_directory answers false for a name already in use as well as for an error, so only a
    // folder made by this call is accepted; otherwise another name is tried.
    if (std::filesystem::create_directory(path_, error)) return;
  }
  ADD_FAILURE() << "no temporary folder could be made under " << base;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  // The error_code form reports a failed removal without throwing from the destructor.
  std::filesystem::remove_all(path_, error);
}

std::string TemporaryFolder::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const auto& name : names) listing += (listing.empty() ? "" : " ") + name;
  return listing;
}
