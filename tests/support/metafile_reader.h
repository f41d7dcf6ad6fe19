// A strict reader of enhanced and Windows metafiles for tests, written from the published
// record layouts: it walks every record, checks each one's size against its kind's layout,
// the object table's use, the saved-state depth and the header's counts and bounds, and keeps
// the records for the test to look at. Any fault is named in `problem`.
//
//   const EnhancedMetafileReading emf = ReadEnhancedMetafile(bytes);
//   ASSERT_TRUE(emf.problem.empty()) << emf.problem;
//   EXPECT_EQ(emf.Count(kEmrPolyline16), 3);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MetafileRecordView {
  std::uint32_t type;           // an enhanced metafile's record type, or a Windows metafile's function
  std::vector<std::uint8_t> bytes;  // the whole record
  std::uint32_t U32(std::size_t at) const;
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::uint16_t U16(std::size_t at) const;
  std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
};

struct MetafileBox {
  std::int32_t left, top, right, bottom;
};

// Enhanced metafile record types the tests name.
enum : std::uint32_t {
  kEmrHeader = 1,
  kEmrEof = 14,
  kEmrSetMapMode = 17,
  kEmrSetWindowExtEx = 9,
  kEmrSetViewportExtEx = 11,
  kEmrSaveDc = 33,
  kEmrRestoreDc = 34,
  kEmrIntersectClipRect = 30,
  kEmrSelectObject = 37,
  kEmrCreatePen = 38,
  kEmrCreateBrushIndirect = 39,
  kEmrDeleteObject = 40,
  kEmrEllipse = 42,
  kEmrRectangle = 43,
  kEmrArc = 45,
  kEmrPie = 47,
  kEmrLineTo = 54,
  kEmrMoveToEx = 27,
  kEmrGdiComment = 70,
  kEmrBitBlt = 76,
  kEmrStretchDiBits = 81,
  kEmrExtCreateFontIndirectW = 82,
  kEmrExtTextOutW = 84,
  kEmrPolygon16 = 86,
  kEmrPolyline16 = 87,
};

// Windows metafile functions the tests name.
enum : std::uint32_t {
  kMetaEof = 0x0000,
  kMetaSetWindowExt = 0x020C,
  kMetaSetWindowOrg = 0x020B,
  kMetaCreatePenIndirect = 0x02FA,
  kMetaCreateBrushIndirect = 0x02FC,
  kMetaCreateFontIndirect = 0x02FB,
  kMetaSelectObject = 0x012D,
  kMetaDeleteObject = 0x01F0,
  kMetaPolygon = 0x0324,
  kMetaPolyline = 0x0325,
  kMetaEllipse = 0x0418,
  kMetaRectangle = 0x041B,
  kMetaArc = 0x0817,
  kMetaExtTextOut = 0x0A32,
  kMetaEscape = 0x0626,
  kMetaStretchDib = 0x0F43,
  kMetaLineTo = 0x0213,
};

struct MetafileReading {
  std::string problem;  // empty when the file is well formed
  std::vector<MetafileRecordView> records;
  int Count(std::uint32_t type) const;
  // The records of a type, in order.
  std::vector<const MetafileRecordView*> Of(std::uint32_t type) const;
};

struct EnhancedMetafileReading : MetafileReading {
  MetafileBox bounds{};
  MetafileBox frame{};
  std::uint16_t handles = 0;
  std::u16string description;
};
EnhancedMetafileReading ReadEnhancedMetafile(const std::vector<std::uint8_t>& bytes);

struct WindowsMetafileReading : MetafileReading {
  bool placeable = false;
  MetafileBox placeableBox{};
  std::uint16_t unitsPerInch = 0;
  std::uint16_t objects = 0;
};
// Reads a placeable file when the bytes start with the placeable key, else a bare metafile.
WindowsMetafileReading ReadWindowsMetafile(const std::vector<std::uint8_t>& bytes);
