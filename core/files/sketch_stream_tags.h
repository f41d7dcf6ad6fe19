// The chunk tags of document files and sketch streams, and the context every record of a
// sketch stream is written and read in.
#pragma once

#include <cstdint>

#include "core/model/transfer/class_data_transfer.h"

// Document file.
inline constexpr std::uint32_t kTagDocumentHeader = 900;
inline constexpr std::uint32_t kTagDocumentEnd = 901;
inline constexpr std::uint32_t kTagVersionRecord = 902;
inline constexpr std::uint32_t kTagSectionEnd = 903;
// Sketch stream.
inline constexpr std::uint32_t kTagPageHeader = 1000;
inline constexpr std::uint32_t kTagPageEnd = 1001;
inline constexpr std::uint32_t kTagToolHeader = 1002;
inline constexpr std::uint32_t kTagToolEnd = 1003;
inline constexpr std::uint32_t kTagKeptBlock = 1004;
inline constexpr std::uint32_t kTagKeptBlockEnd = 1005;
inline constexpr std::uint32_t kTagTitle = 1100;
inline constexpr std::uint32_t kTagOldTitle = 1101;
inline constexpr std::uint32_t kTagHandheldLabelCounters = 1200;
inline constexpr std::uint32_t kTagFont = 1201;
inline constexpr std::uint32_t kTagStyle = 1203;
inline constexpr std::uint32_t kTagToolGivens = 1204;
inline constexpr std::uint32_t kTagObjectHeader = 2000;
inline constexpr std::uint32_t kTagParents = 2002;
inline constexpr std::uint32_t kTagConstructionData = 2003;
inline constexpr std::uint32_t kTagLabel = 2005;
inline constexpr std::uint32_t kTagInlineStyle = 2006;
inline constexpr std::uint32_t kTagObjectEnd = 2007;
inline constexpr std::uint32_t kTagStyleIndex = 2008;
inline constexpr std::uint32_t kTagClassDataBase = 2200;  // plus the stored class code
inline constexpr std::uint32_t kTagOldClassData = 2199;
inline constexpr std::uint32_t kTagClassExtraBase = 2300;  // plus the stored class code
inline constexpr std::uint32_t kTagExtraLabelCounters = 2399;
inline constexpr std::uint32_t kTagLabelCountersBase = 2400;  // plus the stored class code
inline constexpr std::uint32_t kTagLastLabelCounters = 2490;
inline constexpr std::uint32_t kTagFirstPicture = 8000;
inline constexpr std::uint32_t kTagLastPicture = 8002;
inline constexpr std::uint32_t kTagSelection = 9000;
inline constexpr std::uint32_t kTagPageId = 9001;
inline constexpr std::uint32_t kTagGroupColour = 9003;
inline constexpr std::uint32_t kTagBuildStamp = 9004;
inline constexpr std::uint32_t kTagMarkedSystem = 9005;
inline constexpr std::uint32_t kTagFixedObject = 9006;
inline constexpr std::uint32_t kTagToolComment = 9007;
inline constexpr std::uint32_t kTagResolution = 9008;
inline constexpr std::uint32_t kTagFirstDocumentPreference = 10001;
inline constexpr std::uint32_t kTagLastDocumentPreference = 19999;

// Section versions: what this program writes, and the handheld form.
inline constexpr std::int32_t kNativeVersion = 4;
inline constexpr std::int32_t kHandheldVersion = 1;

// Handed to every record routine of a sketch stream: the section's kind (1 page, 2 tool), the
// section's version and the document's format version.
struct StreamContext {
  std::int32_t sectionKind;
  std::int32_t sectionVersion;
  std::int32_t documentVersion;
};

inline bool IsHandheldContext(const StreamContext& context) { return context.sectionVersion == kHandheldVersion; }
// A stored record of length bytes at cursor, as the stream side of a transfer in this section.
inline TransferSide StreamSideIn(const StreamContext& context, std::uint8_t* cursor, std::int32_t length) {
  return StreamTransferSide(cursor, length, context.sectionKind, context.sectionVersion, context.documentVersion);
}
