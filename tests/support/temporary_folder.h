// Test fixture helper: a fresh folder under the system's temporary folder, removed with everything
// in it when the object goes away. File tests create their files only in such a folder.
//
//   TemporaryFolder folder;
//   std::string path = folder.PathOf("document.fgt");
#pragma once

#include <filesystem>
#include <string>

class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  // The names of the files in the folder, sorted.
  std::string Listing() const;

 private:
  std::filesystem::path path_;
};
