// Modal dialogs that edit a record of the core: the shell shows the dialog of a kind over its
// main window and edits the record in place; the core fills the record before and reads it after.
// Each kind has an entry of its own, typed by the record its dialog edits, so a request hands
// over a record of the kind's type and nothing on either side casts a record back.
#pragma once

#include <cstdint>
#include <type_traits>

struct DialogValue;
struct DocumentOptionsRecord;
struct IterateDialogRecord;
struct LabelSequenceRecord;
struct ParameterDialogRecord;
struct ParametricColourSettings;
struct PlotPointsRecord;
struct PlotTableDataRecord;
struct PreferencesSheetRecord;
struct PropertiesSheetRecord;
struct TextStyle;
struct TransformDialogSettings;

// Called by an open dialog with its record after each change the user makes; a nonzero answer
// asks the dialog to load its controls from the record again.
template <typename Record>
using DialogApply = std::int32_t (*)(Record* record);

// One request for a dialog.
template <typename Record>
struct DialogRequest {
  std::int32_t kind;          // the kind's number (DialogKind), for whoever records the requests
  Record* record;             // never null
  DialogApply<Record> apply;  // null when the dialog applies nothing while it is open
  std::int32_t helpTopic;
  bool pickThrough;  // the sketch views go on taking clicks, for picking objects into the dialog
};

// Runs the request's dialog on its record; 1 when it ends with OK, 0 with Cancel.
template <typename Record>
using DialogEntry = std::int32_t (*)(const DialogRequest<Record>& request);

// DialogEntries, one typed entry per dialog the core runs, its kind's number in front. The shell
// installs the program's entries and a test double its own; a null entry has no dialog.
struct DialogEntries {
  /*  0 */ DialogEntry<TransformDialogSettings> translate;
  /*  1 */ DialogEntry<TransformDialogSettings> rotate;
  /*  2 */ DialogEntry<TransformDialogSettings> dilate;
  /*  4 */ DialogEntry<PropertiesSheetRecord> properties;
  /*  5 */ DialogEntry<PreferencesSheetRecord> preferences;
  /*  6 */ DialogEntry<TextStyle> textStyle;
  /*  7 */ DialogEntry<PlotPointsRecord> plotPoints;
  /*  9 */ DialogEntry<ParameterDialogRecord> parameter;
  /* 10 */ DialogEntry<ParametricColourSettings> parametricColour;   // one measured value
  /* 11 */ DialogEntry<ParametricColourSettings> parametricColours;  // three measured values
  /* 12 */ DialogEntry<DocumentOptionsRecord> documentOptions;
  /* 13 */ DialogEntry<IterateDialogRecord> iterate;
  /* 14 */ DialogEntry<DialogValue> addTableData;      // the first of kAddTableDataValues values
  /* 15 */ DialogEntry<std::int32_t> removeTableData;  // the choice: 0 the last entry, 1 every entry
  /* 16 */ DialogEntry<PlotTableDataRecord> plotTableData;
  /* 17 */ DialogEntry<LabelSequenceRecord> labelSequence;
};

// The entries the core's requests go to: the shell's in the program, a double's in tests, none
// (every entry null) while nothing is installed.
const DialogEntries& InstalledDialogEntries();

// A dialog kind: its number and its entry.
template <typename Record>
struct DialogKind {
  std::int32_t number;
  DialogEntry<Record> DialogEntries::*entry;
};

inline constexpr DialogKind<TransformDialogSettings> kTranslateDialog{0, &DialogEntries::translate};
inline constexpr DialogKind<TransformDialogSettings> kRotateDialog{1, &DialogEntries::rotate};
inline constexpr DialogKind<TransformDialogSettings> kDilateDialog{2, &DialogEntries::dilate};
inline constexpr DialogKind<PropertiesSheetRecord> kPropertiesDialog{4, &DialogEntries::properties};
inline constexpr DialogKind<PreferencesSheetRecord> kPreferencesDialog{5, &DialogEntries::preferences};
inline constexpr DialogKind<TextStyle> kTextStyleDialog{6, &DialogEntries::textStyle};
inline constexpr DialogKind<PlotPointsRecord> kPlotPointsDialog{7, &DialogEntries::plotPoints};
inline constexpr DialogKind<ParameterDialogRecord> kParameterDialog{9, &DialogEntries::parameter};
inline constexpr DialogKind<ParametricColourSettings> kParametricColourDialog{10, &DialogEntries::parametricColour};
inline constexpr DialogKind<ParametricColourSettings> kParametricColoursDialog{11, &DialogEntries::parametricColours};
inline constexpr DialogKind<DocumentOptionsRecord> kDocumentOptionsDialog{12, &DialogEntries::documentOptions};
inline constexpr DialogKind<IterateDialogRecord> kIterateDialog{13, &DialogEntries::iterate};
inline constexpr DialogKind<DialogValue> kAddTableDataDialog{14, &DialogEntries::addTableData};
inline constexpr DialogKind<std::int32_t> kRemoveTableDataDialog{15, &DialogEntries::removeTableData};
inline constexpr DialogKind<PlotTableDataRecord> kPlotTableDataDialog{16, &DialogEntries::plotTableData};
inline constexpr DialogKind<LabelSequenceRecord> kLabelSequenceDialog{17, &DialogEntries::labelSequence};

// Runs the dialog of the kind on the record; 1 when it ends with OK, 0 with Cancel, and 0 with
// nothing shown when the kind has no dialog installed or there is no record. A nonzero flags
// value lets the sketch views take clicks while it is up.
template <typename Record>
std::int32_t RunDialogByKind(const DialogKind<Record>& kind, Record* record,
                             std::type_identity_t<DialogApply<Record>> apply, std::int32_t helpTopic,
                             std::uint32_t flags) {
  const DialogEntry<Record> entry = InstalledDialogEntries().*kind.entry;
  if (entry == nullptr || record == nullptr) return 0;
  return entry(DialogRequest<Record>{kind.number, record, apply, helpTopic, flags != 0}) == 1 ? 1 : 0;
}
