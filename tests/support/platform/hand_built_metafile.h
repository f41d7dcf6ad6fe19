// Test fixture: enhanced metafiles written record by record, as another program might write
// them: objects made again in a slot while selected, fonts of any size, headers of any shape.
// The header's sizes are filled in when the bytes are taken; the end record is added then.
//
//   HandBuiltMetafile picture;
//   picture.Pen(1, RGB(255, 0, 0)).Select(1).Rectangle(0, 0, 100, 100);
//   const std::vector<std::uint8_t> bytes = picture.Bytes();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class HandBuiltMetafile {
 public:
  // A frame of width x height hundredths of a millimetre, on a reference device of 1000 pixels
  // in 254 mm: 2540 hundredths are 100 pixels, and a unit of the records is one pixel.
  explicit HandBuiltMetafile(std::int32_t frameWidth = 2540, std::int32_t frameHeight = 2540);

  HandBuiltMetafile& Record(std::uint32_t type, std::initializer_list<std::uint32_t> words);
  HandBuiltMetafile& Record(std::uint32_t type, const std::vector<std::uint32_t>& words);
  HandBuiltMetafile& Pen(std::uint32_t slot, std::uint32_t colour, std::int32_t width = 1);
  HandBuiltMetafile& Brush(std::uint32_t slot, std::uint32_t colour);
  // A font of the given height in the picture's units (negative: the character height).
  HandBuiltMetafile& Font(std::uint32_t slot, std::int32_t height, const std::u16string& face);
  HandBuiltMetafile& Select(std::uint32_t slot);
  HandBuiltMetafile& Delete(std::uint32_t slot);
  HandBuiltMetafile& Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  HandBuiltMetafile& Text(std::int32_t x, std::int32_t y, const std::u16string& text);

  // The whole file: the header with its sizes and counts, the records, the end record.
  std::vector<std::uint8_t> Bytes() const;

 private:
  void Put(std::vector<std::uint8_t>* out, std::uint32_t value) const;
  // The text's UTF-16 units, two a word, zero-filled to at least `units` of them.
  static void PutText(std::vector<std::uint32_t>* words, const std::u16string& text, std::size_t units);
  std::vector<std::uint8_t> header_;
  std::vector<std::uint8_t> records_;
  std::uint32_t count_ = 0;
};
