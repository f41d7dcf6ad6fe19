// The font table's answers for the document files: which font a number is and which number a
// stored record means. The files' header and the fonts service header each declare FontRecord
// (the same fields), so this file declares the two table functions of the platform it calls.

#include "core/files/font_records.h"

std::int32_t GetFontRecord(FontRecord* record, std::int32_t fontNumber);
void FontNumberForRecord(std::int32_t* fontNumber, const FontRecord* record);

static_assert(sizeof(FontRecord) == 34);

namespace {

bool DescribeInstalledFont(std::int16_t fontNumber, FontRecord* record) { return GetFontRecord(record, fontNumber) != 0; }

std::int16_t InstalledFontNumber(const FontRecord* record) {
  std::int32_t number = 1;
  FontNumberForRecord(&number, record);
  return static_cast<std::int16_t>(number);
}

}  // namespace

extern const FontTableAccess InstalledFontTableAccess{DescribeInstalledFont, InstalledFontNumber};
