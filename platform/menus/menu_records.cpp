/*
 * Walks a menu description with a cursor that moves only past a piece that lies wholly within the
 * length. Words are read low byte first, strings up to their NUL, and the header is put together
 * from these two reads. The first failure sets a flag that later reads test before anything else,
 * so one failed read makes the rest fail too.
 */
#include "platform/menus/menu_records.h"

#include "core/strings/indexed_strings.h"
#include "resources/core_menu_description.h"

namespace {

constexpr std::int32_t kMenuTitleGroup = 2;
constexpr std::size_t kLongestTitle = 255;

bool Fail(MenuReader* reader) {
  reader->failed = true;
  return false;
}

}  // namespace

MenuReader StartMenuReader(const std::uint8_t* data, std::size_t length) {
  // Null data gets length 0, so the first read fails instead of following the pointer.
  return MenuReader{data, data != nullptr ? length : 0, 0, false};
}

bool ReadMenuWord(MenuReader* reader, std::uint16_t* word) {
  if (reader->failed || reader->length - reader->at < 2 || reader->at > reader->length) return Fail(reader);
  *word = static_cast<std::uint16_t>(reader->data[reader->at] | (reader->data[reader->at + 1] << 8));
  reader->at += 2;
  return true;
}

bool ReadMenuString(MenuReader* reader, std::string* text) {
  if (reader->failed) return false;
  text->clear();
  std::size_t at = reader->at;
  while (at < reader->length && reader->data[at] != 0) {
    if (text->size() == kLongestTitle) return Fail(reader);
    text->push_back(static_cast<char>(reader->data[at++]));
  }
  if (at >= reader->length) return Fail(reader);
  ++at;  // the NUL
  // "File" takes 4 bytes and the NUL, 5 in all, and the pad makes 6: a string always fills an even
  // number of bytes.
  if (text->size() % 2 == 0) ++at;
  if (at > reader->length) return Fail(reader);
  reader->at = at;
  return true;
}

bool ReadMenuHeader(MenuReader* reader, MenuHeader* header) {
  std::uint16_t skipped = 0;
  header->colorMenu = false;
  if (!ReadMenuWord(reader, &skipped) || !ReadMenuWord(reader, &header->itemCount)) return false;
  if (!ReadMenuWord(reader, &skipped) || !ReadMenuWord(reader, &skipped)) return false;
  if (!ReadMenuString(reader, &header->title)) return false;
  for (;;) {
    std::uint16_t tag = 0;
    if (!ReadMenuWord(reader, &tag)) return false;
    if (tag == 0) return true;
    if (tag <= kMenuTagLastTitle) {
      char title[256];
      // Tag 1 fetches string 0 of the group; the fetched title replaces the record's own.
      GetIndexedString256(kMenuTitleGroup, tag - 1, title);
      header->title = title;
    } else if (tag >= kMenuTagFirstWithData) {
      std::uint16_t length = 0;
      if (!ReadMenuWord(reader, &length)) return false;
      // The subtraction cannot wrap, because the cursor never passes the length.
      if (reader->length - reader->at < length) return Fail(reader);
      reader->at += length;
      if (tag == kMenuTagColorMenu) header->colorMenu = true;
    }
  }
}
