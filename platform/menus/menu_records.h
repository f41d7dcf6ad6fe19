// Reading a core menu description (see resources/core_menu_description.h): words, titles and
// the header of one menu record. Every read checks the bounds; a read past the end marks the
// reader failed and answers false, so that a damaged description is rejected whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct MenuReader {
  const std::uint8_t* data;
  std::size_t length;
  std::size_t at;
  bool failed;
};

MenuReader StartMenuReader(const std::uint8_t* data, std::size_t length);
bool ReadMenuWord(MenuReader* reader, std::uint16_t* word);
// A title: NUL-terminated bytes, plus a pad byte when the character count is even.
// Titles longer than 255 characters are damage.
bool ReadMenuString(MenuReader* reader, std::string* text);

struct MenuHeader {
  std::uint16_t itemCount;
  std::string title;  // the record's own title, or the menu title its tag names
  bool colorMenu;
};
// The part of a menu record before its items: byte length (skipped), item count, reserved words,
// title and tags.
bool ReadMenuHeader(MenuReader* reader, MenuHeader* header);
