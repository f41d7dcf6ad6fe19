// The Preferences sheet: Units, Color and Text pages, and in the advanced form Export, Sampling
// and System. Each page moves the values of its page record to and from its controls; the Units,
// Color and Text pages also show where their changes apply (this sketch, new sketches or both).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "core/tools/dialogs/preferences_dialog.h"
#include "shell/dialogs/property_sheet.h"

// Control ids of the pages.
inline constexpr int kPrefDistanceUnit = 1110;
inline constexpr int kPrefDistancePrecision = 1108;
inline constexpr int kPrefAngleUnit = 1111;
inline constexpr int kPrefAnglePrecision = 1112;
inline constexpr int kPrefOtherPrecision = 1115;
inline constexpr int kPrefFirstCheck = 1159;  // the first check box of the Color, Text and Export pages
inline constexpr int kPrefFadeSpeed = 1166;
inline constexpr int kPrefColourDefaults = 1261;
inline constexpr int kPrefFirstSwatch = 1008;
inline constexpr int kPrefLabelsMeasured = 1105;
inline constexpr int kPrefLabelsPoints = 1106;
inline constexpr int kPrefExportQuality = 1279;
inline constexpr int kPrefImageScale = 1280;
inline constexpr int kPrefNewLociSamples = 1256;
inline constexpr int kPrefNewPlotSamples = 1257;
inline constexpr int kPrefMostSamples = 1258;
inline constexpr int kPrefMostIterationSamples = 1259;
inline constexpr int kPrefSpeed = 1252;
inline constexpr int kPrefSpeedUnit = 1254;
inline constexpr int kPrefResolution = 1253;
inline constexpr int kPrefResolutionUnit = 1255;
inline constexpr int kPrefSymbolFont = 1280;
inline constexpr int kPrefSmoothing = 1281;
inline constexpr int kPrefResetAll = 1260;
inline constexpr int kPrefEditColourMenu = 1262;
inline constexpr int kPrefThisSketch = 1263;
inline constexpr int kPrefNewSketches = 1264;

// The control of a value of a page kind; 0 for a value without one.
int PreferenceControlId(int pageKind, int valueIndex);

class PreferencesSheet : public CFGTPropSheet {
 public:
  PreferencesSheet(PreferencesSheetRecord* record, DialogApply<PreferencesSheetRecord> apply);
  PreferencesSheetRecord* SheetRecord() const { return record_; }
  // The apply scope as the boxes of every page show it.
  void ShowScope();

  void accept() override;
  void reject() override;

 private:
  void RememberPage();
  PreferencesSheetRecord* record_;
};
