// The program's own pictures: its icon, its cursors and the toolbox strip. Each is drawn as text in
// resources/pictures/ and compiled into pixel tables at build time; the shell turns them into
// cursors and images.
#pragma once

#include <cstdint>

// Pixels are 0xAARRGGBB, top row first; alpha 0 marks a pixel that shows what lies below (for a
// toolbox glyph, the button's face).
struct ResourcePicture {
  std::int32_t id;
  std::int32_t width;
  std::int32_t height;
  std::int32_t hotSpotX;  // cursors only
  std::int32_t hotSpotY;
  const std::uint32_t* pixels;
};

// Null for an id the program has no picture for.
const ResourcePicture* FindResourcePicture(std::int32_t id);

// Resource numbers of the pictures.
inline constexpr std::int32_t kProgramIconPicture = 128;
inline constexpr std::int32_t kToolboxStripPicture = 156;
inline constexpr std::int32_t kToolboxGlyphWidth = 20;
inline constexpr std::int32_t kToolboxGlyphHeight = 19;
inline constexpr std::int32_t kToolboxGlyphCount = 13;
