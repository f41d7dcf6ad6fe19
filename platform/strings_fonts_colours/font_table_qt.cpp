#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <cstring>
#include <vector>

#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/qt_font_table.h"
#include "platform/winapi/font_faces_qt.h"
#include "platform/winapi/qt_text.h"

namespace {

// Pitch and family byte: the pitch in the low bits, the family above.
constexpr std::uint8_t kFixedPitch = 1;
constexpr std::uint8_t kVariablePitch = 2;
constexpr std::uint8_t kFamilyRoman = 0x10;
constexpr std::uint8_t kFamilySwiss = 0x20;
constexpr std::uint8_t kFamilyModern = 0x30;
constexpr std::uint8_t kFamilyScript = 0x40;
constexpr std::uint8_t kFamilyDecorative = 0x50;

// The window system lists no serif or script classification; these name parts give it for the
// families the program installs and the common others.
constexpr const char* kRomanNameParts[] = {"Serif", "Roman", "Times", "C059", "P052", "Bookman",
                                           "Century", "Palatino", "Georgia", "Garamond", "Schoolbook"};
constexpr const char* kScriptNameParts[] = {"Script", "Z003", "Chancery", "Brush", "Hand"};

// The faces the table offers under another name when a family of that name is missing:
// documents and preferences name the math symbol face "Symbol".
struct FaceSubstitute {
  const char* face;
  const char* installed;
};
constexpr FaceSubstitute kFaceSubstitutes[] = {
    {"Symbol", "Standard Symbols PS"},
};

bool NameHasAnyPart(const QString& name, const auto& parts) {
  for (const char* part : parts) {
    if (name.contains(QLatin1String(part), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// "Standard Symbols PS [urw]" names the face "Standard Symbols PS".
QString WithoutFoundry(const QString& family) {
  const qsizetype bracket = family.indexOf(QLatin1String(" ["));
  return bracket < 0 ? family : family.left(bracket);
}

// The weight and slant the family shows by default: its upright normal style when it has one.
std::uint16_t WeightAndSlantFlags(const QString& family) {
  const QStringList styles = QFontDatabase::styles(family);
  if (styles.isEmpty()) return 0;
  QString chosen = styles.first();
  for (const QString& style : styles) {
    if (QFontDatabase::weight(family, style) == QFont::Normal && !QFontDatabase::italic(family, style)) {
      chosen = style;
      break;
    }
  }
  std::uint16_t flags = 0;
  const int weight = QFontDatabase::weight(family, chosen);
  if (weight < QFont::Normal) flags |= kFontLight;
  if (weight > QFont::Normal) flags |= kFontBold;
  if (QFontDatabase::italic(family, chosen)) flags |= kFontItalic;
  return flags;
}

// Outline fonts in the TrueType container (TrueType and OpenType) count as TrueType.
std::uint32_t FontTypeOf(const QString& family) {
  const QRawFont raw = QRawFont::fromFont(QFont(family));
  return raw.isValid() && !raw.fontTable("head").isEmpty() ? kFontTypeTrueType : kFontTypeOther;
}

// An entry for a listed family; false for families the table cannot hold (names longer than a
// face name or outside Windows-1252) and for aliases the font configuration resolves to another
// family.
bool EntryForFamily(const QString& family, FontEntry* entry) {
  if (QFontDatabase::isPrivateFamily(family)) return false;
  const QString face = WithoutFoundry(family);
  if (WithoutFoundry(QFontInfo(QFont(family)).family()) != face) return false;
  const QByteArray faceBytes = winapi::Cp1252FromQString(face);
  const QByteArray familyBytes = face.toUtf8();
  if (faceBytes.isEmpty() || faceBytes.size() >= kFaceNameSize || faceBytes.contains('?') ||
      familyBytes.size() >= kPlatformFamilySize) {
    return false;
  }
  *entry = FontEntry{};
  std::memcpy(entry->faceName, faceBytes.constData(), static_cast<std::size_t>(faceBytes.size()));
  // The font configuration chooses among the foundries of a family style by style, so the
  // family is named without its foundry.
  std::memcpy(entry->platformFamily, familyBytes.constData(), static_cast<std::size_t>(familyBytes.size()));
  const bool symbol = QFontDatabase::writingSystems(face).contains(QFontDatabase::Symbol);
  const bool roman = NameHasAnyPart(face, kRomanNameParts) && !face.contains(QLatin1String("Sans"));
  const bool script = NameHasAnyPart(face, kScriptNameParts);
  const bool fixed = QFontDatabase::isFixedPitch(face);
  std::uint16_t flags = WeightAndSlantFlags(face);
  std::uint8_t familyBits = kFamilySwiss;
  if (roman) {
    flags |= kFontRoman;
    familyBits = kFamilyRoman;
  } else if (script) {
    flags |= kFontScript;
    familyBits = kFamilyScript;
  } else if (fixed) {
    flags |= kFontFixedPitch;
    familyBits = kFamilyModern;
  }
  if (symbol) {
    flags |= kFontSymbol;
    familyBits = kFamilyDecorative;
  }
  entry->flags = flags;
  entry->charSet = symbol ? kSymbolCharSet : kAnsiCharSet;
  entry->pitchAndFamily = static_cast<std::uint8_t>((fixed ? kFixedPitch : kVariablePitch) | familyBits);
  entry->fontType = FontTypeOf(face);
  return true;
}

bool AddFaceSubstitutes() {
  for (const FaceSubstitute& substitute : kFaceSubstitutes) {
    if (FindFontEntry(substitute.face) != 0) continue;
    const FontEntry* installed = FontTableEntry(FindFontEntry(substitute.installed));
    if (installed == nullptr || FindFontEntry(substitute.installed) == 0) continue;
    FontEntry entry = *installed;
    std::memset(entry.faceName, 0, sizeof entry.faceName);
    std::strncpy(entry.faceName, substitute.face, kFaceNameSize - 1);
    if (!AddFontFamily(entry)) return false;
  }
  return true;
}

// The Qt family of a face name: the table's entry of that name, or the default entry for no name.
QString FamilyOfFace(const char* faceName) {
  const std::int32_t row = faceName[0] == '\0' ? 0 : FindFontEntry(faceName);
  if (row == 0 && faceName[0] != '\0') return QString();
  const FontEntry* entry = FontTableEntry(row);
  return entry != nullptr ? QString::fromUtf8(EntryPlatformFamily(entry)) : QString();
}

}  // namespace

bool BuildFontTable() {
  if (!ResetFontTable(kAnsiCharSet)) return false;
  const QString systemFace = WithoutFoundry(QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
  SetSystemFaceName(winapi::Cp1252FromQString(systemFace).constData());
  // Text families first and symbol families after, as the passes by character set would list them.
  std::vector<FontEntry> symbolFamilies;
  for (const QString& family : QFontDatabase::families()) {
    FontEntry entry;
    if (!EntryForFamily(family, &entry)) continue;
    if (entry.charSet == kSymbolCharSet) {
      symbolFamilies.push_back(entry);
    } else if (!AddFontFamily(entry)) {
      return false;
    }
  }
  for (const FontEntry& entry : symbolFamilies) {
    if (!AddFontFamily(entry)) return false;
  }
  if (!AddFaceSubstitutes()) return false;
  winapi::SetFaceFamilyResolver(FamilyOfFace);
  return true;
}

