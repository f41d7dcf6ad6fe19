// Test double of the shell's open documents: a list of names that count as open, and a record
// of the page changes the core reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShellDocument;

struct PageChange {
  ShellDocument* document;
  std::int32_t oldIndex;
  std::int32_t newIndex;
};

class ShellDocumentsDouble {
 public:
  ShellDocumentsDouble();
  ~ShellDocumentsDouble();
  ShellDocumentsDouble(const ShellDocumentsDouble&) = delete;
  ShellDocumentsDouble& operator=(const ShellDocumentsDouble&) = delete;

  void Open(const std::string& name) { open_.push_back(name); }
  bool IsOpen(const std::string& name) const;
  const std::vector<PageChange>& PageChanges() const { return changes_; }
  void NotePageChange(const PageChange& change) { changes_.push_back(change); }
  // Page tab rebuilds and the titles the core gave, in order.
  std::int32_t TabRebuilds() const { return tabRebuilds_; }
  void NoteTabRebuild() { ++tabRebuilds_; }
  const std::vector<std::string>& Titles() const { return titles_; }
  void NoteTitle(const char* title) { titles_.emplace_back(title); }

 private:
  std::vector<std::string> open_;
  std::vector<PageChange> changes_;
  std::int32_t tabRebuilds_ = 0;
  std::vector<std::string> titles_;
};
