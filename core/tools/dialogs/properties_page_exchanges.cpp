// The page triples of the Properties sheet: each page's constant template and the exchange that
// loads its values from an object, stores them back and releases what a load allocated.

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/expr/calculation_objects.h"
#include "core/expr/iteration.h"
#include "core/expr/parameters.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/object_descriptions.h"
#include "core/text/objects/captions.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/table_object.h"
#include "core/tools/buttons/animation_page.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/dialogs/properties_dialog.h"
#include "core/tools/dialogs/properties_pages.h"
#include "core/tools/dialogs/properties_undo.h"

namespace {

// Both flags together. SetFlag with kOn takes a value off the page altogether, while SetFlag with
// kDialogValueEnabled alone leaves it shown but not open to change.
constexpr std::int32_t kOn = kDialogValueEnabled | kDialogValueShown;

// Rows start at zero, shown and enabled, so an exchange only has to switch flags for values that
// depend on the object it loads.
constexpr DialogValue Row(DialogValueKind kind, std::int32_t limit = 0, std::int32_t minimum = 0) {
  return DialogValue{kind, kOn, {0.0}, limit, minimum};
}

constexpr std::int32_t kUseLabelInToolsItem = 84;
// The drop-down offers precisions 0 to this. The store checks against kMaximumValuePrecision
// instead, so the two have to change together or a choice on offer would be ignored.
constexpr std::int32_t kPrecisionLimit = 5;
// In seconds. Kept as tenths it comes to 3000, well within the 16 bits of the button's
// secondParameter.
constexpr double kLongestPresentation = 300;
// Shown as the elapsed time of a sequential presentation, whose one stored time is its pause.
constexpr double kDefaultElapsedTime = 10;
constexpr std::int32_t kMaximumValuePrecision = 5;

// The flag may be several bits at once, as kOn is; all of them are set or cleared and the others
// stay as they were.
void SetFlag(DialogValue* value, std::int32_t flag, bool on) {
  value->flags = on ? value->flags | flag : value->flags & ~flag;
}

std::int64_t Integer(const DialogValue& value) { return value.value.integer; }

ObjectRecord* Object(void* subject) { return static_cast<ObjectRecord*>(subject); }

// A copy of a list of objects the page shows; 0 when the list is empty or memory is short.
PointerList CopyList(PointerList list) {
  // Zero serves as the one answer for an empty list and a failed copy, so callers test a single
  // value to disable the list.
  PointerList copy = 0;
  return CopyPointerList(list, &copy) ? copy : 0;
}

// The list's handle travels in the value's integer. It is zeroed after the free so that the page
// does not keep a handle to a list that is gone.
void FreeList(DialogValue* value) {
  auto list = static_cast<PointerList>(value->value.integer);
  PointerListFree(&list);
  value->value.integer = 0;
}

// For memory the page itself owns, never for pointers it only borrows, such as the object in the
// object page or the plotted curve.
void FreePointer(DialogValue* value) {
  FreeCoreMemory(value->value.pointer);
  value->value.pointer = nullptr;
}

// Object page.
constexpr DialogValue kObjectTemplate[] = {
    /* 0 */ Row(kDialogInternal),       // the object
    /* 1 */ Row(kDialogInternal),       // the object picked to switch to
    /* 2 */ Row(kDialogCheck),          // hidden
    /* 3 */ Row(kDialogCheck),          // hidden at load
    /* 4 */ Row(kDialogListSelection),  // parents
    /* 5 */ Row(kDialogListSelection),  // children
    /* 6 */ Row(kDialogCheck),          // selectable by the arrow
    /* 7 */ Row(kDialogAllocatedText),  // description
};

// Loading changes the object as well as the page: a hidden object is shown. The state it had must
// therefore be read into the page first, because the store and the sheet's snapshot for Cancel
// both take it from there.
void ExchangeObjectPage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* object = Object(subject);
  if (operation == kPageLoad) {
    page[kObjectPageObject].value.pointer = object;
    page[kObjectPageHidden].value.integer = object->hidden != kShown;
    // Holds the kind of hiding, not just yes or no as the row's check kind suggests. BuildPages
    // copies it into the snapshot, and the store uses it to hide the object in the same way again.
    page[kObjectPageHiddenAtLoad].value.integer = object->hidden;
    // An iteration rule is never hidden on its own.
    SetFlag(&page[kObjectPageHidden], kDialogValueEnabled, object->objectClass != kIterationRuleClass);
    // The page gets lists of its own, freed on release, so the object's real parents and children
    // are never handed out to be freed.
    page[kObjectPageParents].value.integer = static_cast<std::int64_t>(CopyList(object->parents));
    SetFlag(&page[kObjectPageParents], kDialogValueEnabled, page[kObjectPageParents].value.integer != 0);
    page[kObjectPageChildren].value.integer = static_cast<std::int64_t>(CopyList(object->children));
    SetFlag(&page[kObjectPageChildren], kDialogValueEnabled, page[kObjectPageChildren].value.integer != 0);
    page[kObjectPageSelectable].value.integer = object->selectable != 0;
    page[kObjectPageDescription].value.pointer = ObjectDescriptionText(object, -1);
    // The object shows while its properties are open.
    if (object->hidden != kShown) SetObjectHidden(object, kShown);
    return;
  }
  if (operation == kPageStore) {
    const bool hidden = Integer(page[kObjectPageHidden]) != 0;
    const auto atLoad = static_cast<std::int32_t>(Integer(page[kObjectPageHiddenAtLoad]));
    // A box left checked keeps the kind of hiding the object had.
    const std::int32_t wanted = hidden ? (atLoad != kShown ? atLoad : kHiddenByUser) : kShown;
    // Loading left the object shown, so a box still checked hides it again here, and a box cleared
    // normally finds nothing to do.
    if (object->hidden != wanted) SetObjectHidden(object, wanted);
    // The sheet selects its object before it runs, so an object hidden by the line above would
    // otherwise stay selected while out of sight.
    if (object->hidden != kShown && IsSelected(object)) DeselectObject(object);
    object->selectable = Integer(page[kObjectPageSelectable]) != 0 ? 1 : 0;
    return;
  }
  // What remains is the release: the two list copies and the description are the page's only
  // allocations.
  FreeList(&page[kObjectPageParents]);
  FreeList(&page[kObjectPageChildren]);
  FreePointer(&page[kObjectPageDescription]);
}

// Label page.
constexpr DialogValue kLabelTemplate[] = {
    /* 0 */ Row(kDialogTextBuffer, kLabelPageTextSize),  // label text
    /* 1 */ Row(kDialogCheck),                           // label shown
    /* 2 */ Row(kDialogTextStyle),                       // label text style
    /* 3 */ Row(kDialogCheck),                           // use the label in custom tools
    /* 4 */ Row(kDialogRadioRun),                        // caption item of value 3
};

// The text and style are edited in buffers of the page's own. The store runs on OK and also after
// every change while the sheet is open, through ApplyProperties, so each step compares first and
// acts only on a difference.
void ExchangeLabelPage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* object = Object(subject);
  if (operation == kPageLoad) {
    auto* text = static_cast<char*>(AllocCoreMemory(kLabelPageTextSize, 0));
    auto* style = static_cast<TextStyle*>(AllocCoreMemory(sizeof(TextStyle), 0));
    page[kLabelPageText].value.pointer = text;
    page[kLabelPageStyle].value.pointer = style;
    // If either buffer is missing, both values are switched off. BuildPages sees the null pointer
    // and reports that the page could not be built.
    if (text == nullptr || style == nullptr) {
      page[kLabelPageText].flags = 0;
      page[kLabelPageStyle].flags = 0;
    }
    if (text != nullptr) {
      text[0] = '\0';
      // A label below this level leaves the field empty instead of showing text that is not
      // settled yet.
      if (ObjectLabel(object)->level >= kLabelOnShow) {
        // strncpy adds no terminator when the label fills the space, so one byte is held back and
        // set to zero by hand.
        std::strncpy(text, ObjectLabelText(object), kLabelPageTextSize - 1);
        text[kLabelPageTextSize - 1] = '\0';
      }
    }
    if (style != nullptr) *style = ObjectTextStyle(object)->style;
    const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
    page[kLabelPageShown].value.integer = IsLabelShown(object);
    // A class may have no labelAllowed routine, which counts as not allowed; the pointer is tested
    // before the call. The store leaves the label's visibility alone when this flag is off.
    SetFlag(&page[kLabelPageShown], kDialogValueEnabled, allowed != nullptr && allowed(object));
    page[kLabelPageUseInTools].value.integer = ObjectLabel(object)->useInTools != 0;
    page[kLabelPageCaption].value.integer = kUseLabelInToolsItem;
    return;
  }
  if (operation == kPageStore) {
    // A label without memory for its text or its block keeps the one it had, and the person is
    // told; the sheet's step holds whatever did change.
    ResultCode labelled = kResultSuccess;
    const auto* text = static_cast<const char*>(page[kLabelPageText].value.pointer);
    if (text != nullptr) {
      // Three cases follow: new text that is not blank is set as the label, blank text hides a
      // label that is showing, and unchanged text that is not blank does nothing. Typing only
      // spaces thus hides the label and does not store the spaces.
      const bool changed = !ObjectLabelTextEquals(object, text, static_cast<std::int32_t>(std::strlen(text)));
      if (!IsBlankLabel(text) && changed) {
        (void)RaiseResult(&labelled, SetLabelText(object, text, true));
      } else if (IsBlankLabel(text) && ObjectLabel(object)->level >= kLabelFromParents && ObjectLabelShown(object) != 0) {
        (void)RaiseResult(&labelled, SetLabelShown(object, false, true));
      }
    }
    // Whether the label shows is asked again here, since the text step above may have shown or
    // hidden it. A disabled box is ignored, so an object that may have no label is not given one.
    const bool shown = Integer(page[kLabelPageShown]) != 0;
    if ((page[kLabelPageShown].flags & kDialogValueEnabled) != 0 && shown != (ObjectLabelShown(object) != 0)) {
      (void)RaiseResult(&labelled, SetLabelShown(object, shown, true));
    }
    if (labelled != kResultSuccess) (void)AlertByCode(labelled, PropertiesSheetIsOpen());  // OK is the only answer
    // Out of memory for the object's block keeps the old setting and style.
    const std::uint8_t useInTools = Integer(page[kLabelPageUseInTools]) != 0 ? 1 : 0;
    // The object's own label record is asked for only when the setting differs, so repeated stores
    // without a change need no memory.
    if (ObjectLabel(object)->useInTools != useInTools) {
      if (LabelRecord* own = MutableObjectLabel(object)) own->useInTools = useInTools;
    }
    if (const auto* style = static_cast<const TextStyle*>(page[kLabelPageStyle].value.pointer)) {
      // A null result means either that the styles are equal or that no block could be had; both
      // leave the object's style alone.
      TextStyleBlock* own = TextStyleEqual(style, &ObjectTextStyle(object)->style) ? nullptr : MutableObjectTextStyle(object);
      if (own != nullptr) {
        // Must come before the style is replaced, while the label still has the extent it was
        // drawn with; otherwise its old area might not be drawn again.
        InvalidateLabel(object);
        own->style = *style;
        own->labelBoxWidth = -1;  // measured again with the new style
        RefreshDependentLabels(object);
      }
    }
    MarkCommandGroupDirty(kGroupTextStyle);
    return;
  }
  FreePointer(&page[kLabelPageText]);
  FreePointer(&page[kLabelPageStyle]);
}

// Plot page.
constexpr DialogValue kPlotTemplate[] = {
    /* 0 */ Row(kDialogInteger, 0, kMinimumCurveSamples),  // number of samples
    /* 1 */ Row(kDialogRadioRun, 1),                       // joined or separate samples
    /* 2 */ Row(kDialogInternal),                          // 1 when the plot has a domain
    /* 3 */ Row(kDialogReal),                              // domain start
    /* 4 */ Row(kDialogReal),                              // domain end
    /* 5 */ Row(kDialogInternal),                          // the plotted object
};

// The domain form whose start and end are angles. DomainScale and PlotDomainLabelText both test
// for it, so the numbers and their caption agree.
constexpr std::int32_t kPolarForm = 2;
constexpr std::int32_t kDialogTextGroup = 17;
constexpr std::int32_t kDomainItem = 30;
constexpr std::int32_t kDegreesItem = 31;
constexpr std::int32_t kRadiansItem = 32;
// 180 divided by pi. Radians times this give degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// Other curves still have a sample count on the page, but their domain rows are taken off it and
// never stored.
bool HasDomain(const ObjectRecord* curve) { return curve->category == kFunctionPlotCategory; }

// A polar plot's domain shows in the sketch's angle unit; it is kept in radians.
double DomainScale(const ObjectRecord* curve) {
  // Zero stands for radians here, and having no current sketch is treated the same way.
  // PlotDomainLabelText repeats this test and has to match it.
  const bool degrees = CurrentSketch != nullptr && CurrentSketch->preferences.angleUnit != 0;
  // Loading multiplies by the scale and storing divides by it: a polar end of 6.2832 shows as
  // about 360 in degrees, and 180 typed there is kept as about 3.1416. The scale of any other plot
  // is 1.
  return CurveData(curve)->domain.form == kPolarForm && degrees ? kDegreesPerRadian : 1;
}

// Nothing is allocated, so release has no work; value 5 is the curve itself and belongs to the
// sketch.
void ExchangePlotPage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* curve = Object(subject);
  const CurveRecord* data = CurveData(curve);
  const bool domain = HasDomain(curve);
  if (operation == kPageLoad) {
    page[0].value.integer = data->domain.sampleCount;
    page[0].limit = Preferences.maximumSamples;
    page[1].value.integer = data->domain.discrete != 0 ? 1 : 0;
    // Joined or separate is a choice only for a curve sampled by points. For other curves the row
    // is neither shown nor enabled, and the store skips it.
    SetFlag(&page[1], kOn, data->sampleClass == kPointClass);
    page[2].value.integer = domain ? 1 : 0;
    SetFlag(&page[3], kOn, domain);
    SetFlag(&page[4], kOn, domain);
    page[3].value.real = data->domain.start * DomainScale(curve);
    page[4].value.real = data->domain.end * DomainScale(curve);
    page[5].value.pointer = curve;
    return;
  }
  if (operation != kPageStore) return;
  if ((page[1].flags & kDialogValueEnabled) != 0) ShowCurveDiscretely(curve, Integer(page[1]) != 0);
  // Copied after ShowCurveDiscretely, so that the copy holds whatever that call left in the
  // domain. A copy taken earlier could put the old state back below.
  CurveDomain wanted = data->domain;
  const std::int64_t count = Integer(page[0]);
  // A count out of range is dropped and the curve keeps the one it had. The limit comes from the
  // preferences again, not from the page.
  if (count >= kMinimumCurveSamples && count <= Preferences.maximumSamples)
    wanted.sampleCount = static_cast<std::int32_t>(count);
  if (domain && std::isfinite(page[3].value.real) && std::isfinite(page[4].value.real)) {
    double start = page[3].value.real / DomainScale(curve);
    double end = page[4].value.real / DomainScale(curve);
    // A start of 5 and an end of 2 are stored as 2 to 5. Equal ends would leave nothing to plot,
    // so 3 to 3 becomes 3 to 4; for a polar plot that added 1 is a radian, since the scale has
    // already been taken out.
    if (end < start) std::swap(start, end);
    if (end == start) end = start + 1;
    wanted.start = start;
    wanted.end = end;
  }
  // The samples are set only when one of the three differs, so OK on an untouched page does not
  // set them again.
  if (wanted.sampleCount != data->domain.sampleCount || wanted.start != data->domain.start ||
      wanted.end != data->domain.end) {
    SetCurveSamplesAndDomain(curve, wanted);
  }
}

// Value page.
constexpr DialogValue kValueTemplate[] = {
    /* 0 */ Row(kDialogDropDown, kPrecisionLimit),  // precision
    /* 1 */ Row(kDialogRadioRun, 3),                // caption mode
    /* 2 */ Row(kDialogReal),                       // a parameter's value
    /* 3 */ Row(kDialogRadioRun, 2),                // unit kind of that value
};

// The unit a parameter's value is given in: 1 an angle, 2 a length, 0 none.
std::int32_t ParameterUnitKind(const ObjectRecord* object) {
  if (object->category == kAngleParameterCategory) return 1;
  return object->category == kDistanceParameterCategory ? 2 : 0;
}

// Precision, caption and value are stored in that order, and one refresh at the end covers them
// all.
void ExchangeValuePage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* object = Object(subject);
  MeasurementData* data = Measurement(object);
  const bool parameter = IsParameter(object);
  if (operation == kPageLoad) {
    page[kValuePagePrecision].value.integer = data->precision;
    page[kValuePageDisplay].value.integer = data->captionMode;
    // Only a parameter has a value to type. For a measurement both rows go off the page and keep
    // the template's zeros, and the store does not use them.
    SetFlag(&page[kValuePageParameter], kOn, parameter);
    SetFlag(&page[kValuePageUnit], kOn, parameter);
    if (parameter) {
      page[kValuePageParameter].value.real = GetParameterValue(object);
      page[kValuePageUnit].value.integer = ParameterUnitKind(object);
    }
    return;
  }
  if (operation != kPageStore) return;
  const auto precision = static_cast<std::int32_t>(Integer(page[kValuePagePrecision]));
  // A choice outside 0 to 5 is ignored, and an unchanged one does not cause the number to be
  // written again.
  if (precision >= 0 && precision <= kMaximumValuePrecision && precision != data->precision) {
    data->precision = precision;
    data->shownState = kShownUnknown;  // the number is written again
  }
  const auto mode = static_cast<std::int32_t>(Integer(page[kValuePageDisplay]));
  // Other modes are ignored. The label page comes before this one in the table and ClosePages
  // stores pages in order, so a switch to kCaptionLabel already finds the newly typed label.
  if (mode != data->captionMode && (mode == kCaptionTemplateName || mode == kCaptionNoName || mode == kCaptionLabel)) {
    SetValueCaptionMode(object, mode, nullptr);
  }
  const double value = page[kValuePageParameter].value.real;
  // What depends on a parameter follows its new value; unchanged when it cannot be written.
  if (parameter && value != GetParameterValue(object) && std::isfinite(value) &&
      SetParameterValue(object, value, false)) {
    // The refresh includes the object itself, so a changed precision or caption shows too and the
    // redraw below can be skipped.
    RefreshObjectAndDependents(object);
    return;
  }
  // Reached when the value is not a parameter's, did not change, is not finite or could not be
  // written. The object is redrawn for its precision and caption.
  UpdateObjectAndRedraw(object);
}

// Parameter page.
constexpr DialogValue kParameterTemplate[] = {
    /* 0 */ Row(kDialogReal),         // domain start
    /* 1 */ Row(kDialogReal),         // domain end
    /* 2 */ Row(kDialogReal),         // rate
    /* 3 */ Row(kDialogReal),         // seconds per change
    /* 4 */ Row(kDialogReal),         // keyboard step
    /* 5 */ Row(kDialogRadioRun, 1),  // continuously or discretely
};

void ExchangeParameterPage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* object = Object(subject);
  // A store starts from the parameter's present settings, so an entry that is not finite keeps its
  // old number.
  ParameterSettingsView settings = GetParameterSettings(object, false);
  // The order here is that of template rows 0 to 4, and both loops rely on it. Moving a row means
  // moving its pointer too, or the values would land in each other's settings.
  double* fields[5] = {&settings.minimum, &settings.maximum, &settings.rate, &settings.period, &settings.keyboardStep};
  if (operation == kPageLoad) {
    for (int i = 0; i < 5; ++i) page[i].value.real = *fields[i];
    // The radio's first choice is continuous, so the setting is inverted here and again in the
    // store.
    page[5].value.integer = settings.continuous ? 0 : 1;
    return;
  }
  if (operation != kPageStore) return;
  for (int i = 0; i < 5; ++i) {
    if (std::isfinite(page[i].value.real)) *fields[i] = page[i].value.real;
  }
  settings.continuous = Integer(page[5]) == 0;
  SetParameterSettings(object, settings);
}

// Animation page.
constexpr DialogValue kAnimationTemplate[] = {
    /*  0 */ Row(kDialogInternalList),      // working copy of the settings records
    /*  1 */ Row(kDialogInteger),           // which target rows 5-13 currently show
    /*  2 */ Row(kDialogInternalList),      // the targets
    /*  3 */ Row(kDialogInteger),           // visibility mask
    /*  4 */ Row(kDialogInteger, 1, 1),     // the target chosen in the list
    /*  5 */ Row(kDialogListSelection, 3),  // direction
    /*  6 */ Row(kDialogListSelection, 3),  // speed choice
    /*  7 */ Row(kDialogReal),              // the other speed
    /*  8 */ Row(kDialogCheck),             // once only
    /*  9 */ Row(kDialogRadioRun, 1),       // continuously or discretely
    /* 10 */ Row(kDialogReal),              // step of a change
    /* 11 */ Row(kDialogReal),              // seconds of a step
    /* 12 */ Row(kDialogReal),              // domain start
    /* 13 */ Row(kDialogReal),              // domain end
};

// Each target gets a working record, and rows 5 to 13 show one of them at a time. ApplyProperties
// calls ExchangeAnimationSettings after each change to move the rows into the records. The store
// copies only the records, so a change still sitting in the rows would be missed.
void ExchangeAnimationPage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* button = Object(subject);
  // Counted again at each operation. The records were allocated for the count at load, so the
  // button's parents must not grow while the page is held.
  const std::uint32_t count = PointerListLength(button->parents);
  if (operation == kPageLoad) {
    ValidateAnimationSettings(button);
    // At least one record is asked for, so a button without targets gets memory too and null can
    // only mean that memory ran short.
    auto* records = AllocCoreRecords<AnimationSettingsRecord>(count > 0 ? count : 1, 0);
    page[kPageSettings].value.pointer = records;
    // The button's own list, lent and not copied, which is why release frees the settings and
    // leaves this alone.
    page[kPageTargets].value.integer = static_cast<std::int64_t>(button->parents);
    // Zero means that no target's settings are in the rows yet. It differs from the chosen target,
    // 1, and so calls for the first target to be brought in below.
    page[kPageShownTarget].value.integer = 0;
    page[kPageChosenTarget].value.integer = 1;
    page[kPageChosenTarget].limit = static_cast<std::int32_t>(count);
    if (records == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) {
      const AnimationSettingsRecord* own = AnimationSettingsOf(button, i);
      // A target without settings of its own starts from the defaults, so every record is filled
      // before the rows show one.
      records[i] = own != nullptr ? *own : DefaultAnimationSettings();
    }
    (void)ExchangeAnimationSettings(page);  // the first target is shown
    return;
  }
  auto* records = static_cast<AnimationSettingsRecord*>(page[kPageSettings].value.pointer);
  if (operation == kPageStore && records != nullptr) {
    for (std::uint32_t i = 0; i < count; ++i) {
      // A target without a record has nowhere to keep its settings and is passed over.
      if (AnimationSettingsRecord* own = AnimationSettingsOf(button, i)) *own = records[i];
    }
  }
  // Only release frees the records. A store leaves them in place, so the sheet can store first and
  // release afterwards.
  if (operation == kPageRelease) FreePointer(&page[kPageSettings]);
}

// Hide/Show page.
constexpr DialogValue kHideShowTemplate[] = {
    /* 0 */ Row(kDialogRadioRun, 2),  // always show, always hide, toggle
    /* 1 */ Row(kDialogCheck),        // select the objects after showing
    /* 2 */ Row(kDialogCheck),        // fade in or out
};

void ExchangeHideShowPage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* button = Object(subject);
  ActionButtonData* data = ButtonData(button);
  if (operation == kPageLoad) {
    // The toggle flag is tested first because a toggling button also has an action of show or
    // hide, which would otherwise be taken for its choice. The result is 0 for show, 1 for hide
    // and 2 for toggle.
    page[0].value.integer = (data->parameter & kHideShowToggle) != 0 ? 2 : data->action == kButtonShow ? 0 : 1;
    page[1].value.integer = (data->parameter & kHideShowSelect) != 0;
    page[2].value.integer = (data->parameter & kHideShowFlash) != 0;
    return;
  }
  if (operation != kPageStore) return;
  // Built up from zero, so a flag whose box was cleared drops out.
  std::uint16_t parameter = 0;
  if (Integer(page[1]) != 0) parameter |= kHideShowSelect;
  if (Integer(page[2]) != 0) parameter |= kHideShowFlash;
  const std::int64_t action = Integer(page[0]);
  if (action == 2) {
    // Written before the call below, which is given only the button and so has to find the toggle
    // flag in its data.
    data->parameter = parameter | kHideShowToggle;
    // A label that cannot follow the mode keeps the button as it was, told once the sheet is done.
    AlertByCodeAtIdle(SyncHideShowButtonMode(button));
  } else {
    // The toggle flag is left out before the mode is set, so the button stops toggling and keeps
    // to the one action.
    data->parameter = parameter;
    AlertByCodeAtIdle(SetHideShowButtonMode(button, action == 0 ? kButtonShow : kButtonHide));
  }
}

// Move page.
constexpr DialogValue kMoveTemplate[] = {
    /* 0 */ Row(kDialogDropDown, kMoveInstant),  // speed, the last at once
    /* 1 */ Row(kDialogRadioRun, 1),             // follow the destination, or toward where it was
};

void ExchangeMovePage(PageOperation operation, void* subject, DialogValue* page) {
  ActionButtonData* data = ButtonData(Object(subject));
  if (operation == kPageLoad) {
    // A stored speed beyond the last choice shows as the first one.
    page[0].value.integer = data->parameter <= kMoveInstant ? data->parameter : 0;
    page[1].value.integer = data->secondParameter & 1;
    return;
  }
  if (operation != kPageStore) return;
  const std::int64_t speed = Integer(page[0]);
  if (speed >= 0 && speed <= kMoveInstant) data->parameter = static_cast<std::uint16_t>(speed);
  // Only the lowest bit belongs to this page and the rest are kept: a word of 6 becomes 7 when the
  // second choice is taken and goes back to 6 with the first.
  data->secondParameter = static_cast<std::uint16_t>((data->secondParameter & ~1u) | (Integer(page[1]) != 0 ? 1u : 0u));
}

// Scroll page.
constexpr DialogValue kScrollTemplate[] = {
    /* 0 */ Row(kDialogRadioRun, 1),  // to the window's top left or its centre
};

// Any word other than zero loads as the second choice and is stored again as 1.
void ExchangeScrollPage(PageOperation operation, void* subject, DialogValue* page) {
  ActionButtonData* data = ButtonData(Object(subject));
  if (operation == kPageLoad) {
    page[0].value.integer = data->parameter != 0 ? 1 : 0;
  } else if (operation == kPageStore) {
    data->parameter = Integer(page[0]) != 0 ? 1 : 0;
  }
}

// Link page.
constexpr DialogValue kLinkTemplate[] = {
    /* 0 */ Row(kDialogRadioRun, 1),    // a page or an address
    /* 1 */ Row(kDialogListSelection),  // the page
    /* 2 */ Row(kDialogListSelection),  // the button on that page
    /* 3 */ Row(kDialogAllocatedText),  // the address
};

// Put in the field when the button has no address. The store drops it again for a link to a page,
// so a field nobody touched does not become the button's address.
constexpr const char kDefaultAddress[] = "http://";

DocumentRecord* LinkDocument() { return CurrentSketch != nullptr ? CurrentSketch->document : nullptr; }

// The copy belongs to the caller, who frees it with FreeCoreMemory; null when memory is short. The
// length plus one takes the terminator along.
char* CopyText(const char* text) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(AllocCoreMemory(length + 1, 0));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// Turns a page's id into its place in the list, counted from 1: index 2 gives 3. Zero, for no page
// chosen, answers an id that is not found and also the current page, which is not offered as a
// target of its own links.
std::int32_t PageNumberOf(std::uint16_t pageId) {
  DocumentRecord* document = LinkDocument();
  if (document == nullptr) return 0;
  std::int32_t index = -1;
  SketchRecord* page = FindDocumentPageById(document, pageId, &index);
  return page != nullptr && page != CurrentSketch ? index + 1 : 0;
}

// A reserved word of 0 marks a button that no link has named, so it must not be looked up: it
// would match the first such button on the page.
std::int32_t ButtonNumberOn(SketchRecord* page, std::int32_t reservedWord) {
  if (page == nullptr || reservedWord == 0) return 0;
  for (std::int32_t n = 1; n <= LinkableButtonCount(page); ++n) {
    if (ButtonData(LinkableButton(page, n))->reservedWord == reservedWord) return n;
  }
  return 0;
}

// The button keeps a page id and a reserved word, while the page shows places in two lists. Load
// turns ids into places and store turns them back, so a link still finds its target after pages or
// buttons have moved in their lists.
void ExchangeLinkPage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* button = Object(subject);
  ActionButtonData* data = ButtonData(button);
  DocumentRecord* document = LinkDocument();
  // With a single page there is no other to link to. The first three values are then disabled and
  // the store makes an address link whatever the radio says.
  const bool pages = document != nullptr && DocumentPageCount(document) >= 2;
  if (operation == kPageLoad) {
    page[kLinkPageKind].value.integer = data->action == kButtonLinkToAddress ? 1 : 0;
    const std::int32_t number = data->action == kButtonLinkToPage ? PageNumberOf(data->linkPage) : 0;
    page[kLinkPagePage].value.integer = number;
    page[kLinkPageButton].value.integer =
        number != 0 ? ButtonNumberOn(LinkablePage(number), static_cast<std::int32_t>(data->secondParameter)) : 0;
    for (const int value : {kLinkPageKind, kLinkPagePage, kLinkPageButton}) {
      SetFlag(&page[value], kDialogValueEnabled, pages);
    }
    page[kLinkPageAddress].value.pointer = CopyText(data->linkAddress != nullptr ? data->linkAddress : kDefaultAddress);
    return;
  }
  if (operation == kPageRelease) {
    FreePointer(&page[kLinkPageAddress]);
    return;
  }
  const auto* address = static_cast<const char*>(page[kLinkPageAddress].value.pointer);
  const bool toAddress = Integer(page[kLinkPageKind]) != 0 || !pages;
  // An address link keeps any text that is not empty, even the bare default. A page link keeps an
  // address only if it was changed from the default, so it is there when the person switches back.
  const bool keepText =
      address != nullptr && address[0] != '\0' && (toAddress || std::strcmp(address, kDefaultAddress) != 0);
  // Copied before the old address is freed, so that failing here leaves the whole link untouched.
  char* text = keepText ? CopyText(address) : nullptr;
  if (keepText && text == nullptr) return;  // out of memory: the link stays as it was
  FreeCoreMemory(data->linkAddress);
  // The button owns this copy from here on, and the page's own text is freed separately on
  // release.
  data->linkAddress = text;
  if (toAddress) {
    data->action = kButtonLinkToAddress;
    return;
  }
  SketchRecord* target = LinkablePage(static_cast<std::int32_t>(Integer(page[kLinkPagePage])));
  if (target == nullptr) return;  // a missing page stays linked as it was
  data->action = kButtonLinkToPage;
  data->linkPage = target->pageId;
  // Number 0 matches no button, which stores a zero word below: the link then leads to the page
  // alone.
  ObjectRecord* chosen = LinkableButton(target, static_cast<std::int32_t>(Integer(page[kLinkPageButton])));
  if (chosen == nullptr) {
    data->secondParameter = 0;
    return;
  }
  ActionButtonData* chosenData = ButtonData(chosen);
  // A button gets its word the first time a link names it, one above the largest on its page: with
  // words 0, 4 and 2 there, the new one is 5. Existing words stay, because other links may already
  // refer to them.
  if (chosenData->reservedWord == 0) {
    std::int32_t largest = 0;
    for (std::int32_t n = 1; n <= LinkableButtonCount(target); ++n) {
      const std::int32_t word = ButtonData(LinkableButton(target, n))->reservedWord;
      if (word > largest) largest = word;
    }
    chosenData->reservedWord = largest + 1;
  }
  data->secondParameter = static_cast<std::uint16_t>(chosenData->reservedWord);
}

// Presentation page.
constexpr DialogValue kPresentationTemplate[] = {
    /* 0 */ Row(kDialogRadioRun, 1),  // simultaneously or sequentially
    /* 1 */ Row(kDialogCheck),        // deselect all objects first
    /* 2 */ Row(kDialogCheck),        // stop any motions first
    /* 3 */ Row(kDialogCheck),        // erase any traces first
    /* 4 */ Row(kDialogRadioRun, 2),  // stop after the last action, the first, or a time
    /* 5 */ Row(kDialogReal),         // elapsed time in seconds
    /* 6 */ Row(kDialogReal),         // pause between actions in seconds
};

// Seconds are held between 0 and 300 and rounded to tenths: 2.56 gives 26 and 400 gives 3000.
// Anything not finite becomes 0, infinity included, as it is caught before the upper bound.
std::uint16_t Tenths(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds > kLongestPresentation) seconds = kLongestPresentation;
  return static_cast<std::uint16_t>(std::lround(seconds * 10));
}

// One stored time serves two purposes: the pause when actions run one after another, the elapsed
// time when they run together. The sequence flag decides which of values 5 and 6 it is.
void ExchangePresentationPage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* button = Object(subject);
  ActionButtonData* data = ButtonData(button);
  // A single action has no order, so the choice is disabled and shows as simultaneous whatever the
  // flag says.
  const bool several = PointerListLength(button->parents) > 1;
  if (operation == kPageLoad) {
    const bool sequential = several && (data->parameter & kPresentSequence) != 0;
    page[0].value.integer = sequential ? 1 : 0;
    SetFlag(&page[0], kDialogValueEnabled, several);
    page[1].value.integer = (data->parameter & kPresentDeselect) != 0;
    page[2].value.integer = (data->parameter & kPresentStopMotions) != 0;
    page[3].value.integer = (data->parameter & kPresentEraseTraces) != 0;
    const std::uint16_t end = data->parameter & kPresentEndMask;
    // Neither bit set means stopping after the last action. With one action that is the same as
    // after the first, so the page then shows choice 1.
    page[4].value.integer = end == 0x20 ? 2 : end == 0x10 ? 1 : several ? 0 : 1;
    const double time = data->secondParameter / 10.0;
    // The field the stored time does not belong to gets a starting value: 10 seconds elapsed, or
    // no pause. A stored 25 thus shows as a pause of 2.5 with 10 elapsed in a sequence, or as 2.5
    // elapsed with no pause.
    page[5].value.real = sequential ? kDefaultElapsedTime : time;
    page[6].value.real = sequential ? time : 0;
    return;
  }
  if (operation != kPageStore) return;
  // Read before the parameter is replaced below; it is compared at the end to decide whether a
  // running button must stop.
  const bool wasSequential = (data->parameter & kPresentSequence) != 0;
  const bool sequential = Integer(page[0]) != 0;
  std::uint16_t parameter = 0;
  if (Integer(page[1]) != 0) parameter |= kPresentDeselect;
  if (Integer(page[2]) != 0) parameter |= kPresentStopMotions;
  if (Integer(page[3]) != 0) parameter |= kPresentEraseTraces;
  if (sequential) {
    parameter |= kPresentSequence;
    data->secondParameter = Tenths(page[6].value.real);
  } else {
    // Choice 0 sets no bit, which load reads back as stopping after the last action. A sequence
    // stores no end choice at all.
    const std::int64_t end = Integer(page[4]);
    if (end == 1) parameter |= 0x10;
    if (end == 2) parameter |= 0x20;
    data->secondParameter = Tenths(page[5].value.real);
  }
  data->parameter = parameter;
  // A running presentation stops when it changes between together and one after another.
  if (sequential != wasSequential && IsButtonRunning(button))
    (void)RunActionButton(button);  // pressing a running button stops it
}

// Iteration page.
constexpr DialogValue kIterationTemplate[] = {
    /* 0 */ Row(kDialogInteger, 1, 1),  // number of iterations
    /* 1 */ Row(kDialogRadioRun, 1),    // full orbit or the final iteration only
    /* 2 */ Row(kDialogRadioRun, 1),    // points on paths to the same or to random places
    /* 3 */ Row(kDialogCheck),          // new random places now
};

// Also bounds the search in DepthLimit, however many samples the preferences allow.
constexpr std::int32_t kMostDepthOfSeveralMaps = 20;

// The most iterations the rule may have: its image count stays within the iteration samples.
std::int32_t DepthLimit(const IterationRecord* data) {
  const auto most = static_cast<std::uint32_t>(Preferences.maximumIterationSamples);
  // With fewer than two maps the sample limit itself is the greatest depth, and no search is
  // needed.
  if (data->mapCount < 2) return static_cast<std::int32_t>(most);
  // Depth rises while the next one's images still fit, so the answer lies between 1 and 20, and it
  // is 1 even when depth 2 would already be too many.
  std::int32_t depth = 1;
  while (depth < kMostDepthOfSeveralMaps && IterationImageCount(depth + 1, data->mapCount) <= most) ++depth;
  return depth;
}

// The object must be a rule or have one among its parents, since the rule's data is read without a
// check. Changes reach the rule through ApplyIterationPage instead of a store.
void ExchangeIterationPage(PageOperation operation, void* subject, DialogValue* page) {
  if (operation != kPageLoad) return;  // the sheet applies the values as they change
  ObjectRecord* rule = IterationRuleOf(Object(subject));
  const IterationRecord* data = IterationData(rule);
  page[kIterationPageDepth].value.integer = data->depth;
  page[kIterationPageDepth].limit = DepthLimit(data);
  // A rule of another construction shows its depth but cannot have it typed, and
  // ApplyIterationPage tests the same flag before setting it.
  SetFlag(&page[kIterationPageDepth], kDialogValueEnabled, rule->constructionIndex == IterationRuleConstruction);
  page[kIterationPageFinalOnly].value.integer = data->finalOnly != 0 ? 1 : 0;
  const bool paths = data->pathParameters != nullptr;
  page[kIterationPageRandom].value.integer = data->randomLocations != 0 ? 1 : 0;
  // Random places mean something only for points on paths. Without path parameters both rows go
  // off the page, and ApplyIterationPage skips them by the shown flag.
  SetFlag(&page[kIterationPageRandom], kOn, paths);
  SetFlag(&page[kIterationPageRandomize], kOn, paths);
  page[kIterationPageRandomize].value.integer = 0;
}

// Table page.
constexpr DialogValue kTableTemplate[] = {
    /* 0 */ Row(kDialogCheck),  // track changing values in the last row
};

void ExchangeTablePage(PageOperation operation, void* subject, DialogValue* page) {
  ObjectRecord* table = Object(subject);
  // Read first so that the store calls SetTableTracksLastRow only for a real change.
  const bool tracks = TableData(table)->tracksLastRow != 0;
  if (operation == kPageLoad) {
    page[0].value.integer = tracks;
  } else if (operation == kPageStore && (Integer(page[0]) != 0) != tracks) {
    SetTableTracksLastRow(table, Integer(page[0]) != 0);
  }
}

// The row count is taken from the array's type, so it cannot fall out of step with the template.
template <std::size_t N>
constexpr DialogPageTriple Triple(PageExchange exchange, const DialogValue (&rows)[N]) {
  return DialogPageTriple{static_cast<std::int32_t>(N), exchange, rows, nullptr};
}

// PropertiesPages, one row per PropertiesPageKind.
constexpr DialogPageTriple kPropertiesPages[] = {
    /*  0 */ Triple(ExchangeObjectPage, kObjectTemplate),
    /*  1 */ Triple(ExchangeLabelPage, kLabelTemplate),
    /*  2 */ Triple(ExchangePlotPage, kPlotTemplate),
    /*  3 */ Triple(ExchangeValuePage, kValueTemplate),
    /*  4 */ Triple(ExchangeAnimationPage, kAnimationTemplate),
    /*  5 */ Triple(ExchangeHideShowPage, kHideShowTemplate),
    /*  6 */ Triple(ExchangeMovePage, kMoveTemplate),
    /*  7 */ Triple(ExchangeScrollPage, kScrollTemplate),
    /*  8 */ Triple(ExchangeLinkPage, kLinkTemplate),
    /*  9 */ Triple(ExchangePresentationPage, kPresentationTemplate),
    /* 10 */ Triple(ExchangeIterationPage, kIterationTemplate),
    /* 11 */ Triple(ExchangeParameterPage, kParameterTemplate),
    /* 12 */ Triple(ExchangeTablePage, kTableTemplate),
};
// Checks only the number of rows. Their order has to be kept by hand, as PropertiesPageTriple uses
// the page kind directly as index.
static_assert(std::size(kPropertiesPages) == kPropertiesPageCount);
static_assert(std::size(kAnimationTemplate) == kAnimationPageValueCount);

}  // namespace

// There is no range check: page must lie from 0 to kPropertiesPageCount - 1.
const DialogPageTriple& PropertiesPageTriple(std::int32_t page) { return kPropertiesPages[page]; }

// Answers the object itself when it is a rule, otherwise its first parent that is one. Parents of
// parents are not searched, and null means there is no rule.
ObjectRecord* IterationRuleOf(ObjectRecord* object) {
  if (object->objectClass == kIterationRuleClass) return object;
  for (std::uint32_t i = 0; i < PointerListLength(object->parents); ++i) {
    ObjectRecord* parent = ObjectParent(object, i);
    if (parent != nullptr && parent->objectClass == kIterationRuleClass) return parent;
  }
  return nullptr;
}

// Called after each change in the open sheet. All properties are set between a begin and an end of
// one batch, and the return for a missing rule comes before the begin, so a batch is never left
// open.
void ApplyIterationPage(ObjectRecord* object, DialogValue* page) {
  ObjectRecord* rule = IterationRuleOf(object);
  if (rule == nullptr) return;
  SetIterationProperty(rule, kIterationBeginBatch, 0);
  SetIterationProperty(rule, kIterationFinalOnlyProperty, Integer(page[kIterationPageFinalOnly]) != 0 ? 1 : 0);
  const std::int64_t depth = Integer(page[kIterationPageDepth]);
  // A depth that is disabled, below 1 or above the limit worked out at load is left out, and the
  // rule keeps the one it has.
  if ((page[kIterationPageDepth].flags & kDialogValueEnabled) != 0 && depth >= 1 &&
      depth <= page[kIterationPageDepth].limit) {
    SetIterationProperty(rule, kIterationDepthProperty, static_cast<std::int32_t>(depth));
  }
  if ((page[kIterationPageRandom].flags & kDialogValueShown) != 0) {
    SetIterationProperty(rule, kIterationRandomProperty, Integer(page[kIterationPageRandom]) != 0 ? 1 : 0);
    if (Integer(page[kIterationPageRandomize]) != 0) SetIterationProperty(rule, kIterationSeedProperty, 0);
  }
  // New random places are asked for once. Left set, the value would draw them again at every later
  // change on any page of the sheet.
  page[kIterationPageRandomize].value.integer = 0;
  SetIterationProperty(rule, kIterationEndBatch, 0);
}

SketchRecord* LinkablePage(std::int32_t number) {
  DocumentRecord* document = LinkDocument();
  // Pages count from 1, so page 1 is element 0. Numbers below 1 are turned away before the cast,
  // which would make a negative one huge.
  if (document == nullptr || number < 1 || static_cast<std::uint32_t>(number) > DocumentPageCount(document)) {
    return nullptr;
  }
  return DocumentPages(document)[number - 1];
}

namespace {

// Link buttons are left out, so a link cannot name another link.
bool IsLinkableButton(const ObjectRecord* object) {
  if (!IsActionButton(object)) return false;
  const std::int32_t action = ButtonData(object)->action;
  return action != kButtonLinkToPage && action != kButtonLinkToAddress;
}

}  // namespace

// Uses the same test and list order as LinkableButton, so every number from 1 to this count finds
// a button there.
std::int32_t LinkableButtonCount(SketchRecord* page) {
  std::int32_t count = 0;
  for (ObjectRecord* each = page != nullptr ? page->firstObject : nullptr; each != nullptr; each = each->next) {
    if (IsLinkableButton(each)) ++count;
  }
  return count;
}

ObjectRecord* LinkableButton(SketchRecord* page, std::int32_t number) {
  std::int32_t count = 0;
  for (ObjectRecord* each = page != nullptr ? page->firstObject : nullptr; each != nullptr; each = each->next) {
    // The count goes up only for linkable buttons. On a page with a point, a link button, a move
    // button and a hide button, number 2 is the hide button. Numbers below 1 match nothing.
    if (IsLinkableButton(each) && ++count == number) return each;
  }
  return nullptr;
}

// Empty text is blank too, but a tab or any other character makes a label. The text must not be
// null.
bool IsBlankLabel(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

void PlotDomainLabelText(char* buffer, std::int32_t size, ObjectRecord* plot) {
  const bool degrees = CurrentSketch != nullptr && CurrentSketch->preferences.angleUnit != 0;
  // Only a polar domain names its unit; the others get the plain caption whatever the angle unit
  // is.
  const std::int32_t item = PlotDomainForm(plot) != kPolarForm ? kDomainItem : degrees ? kDegreesItem : kRadiansItem;
  // When the string cannot be had the buffer becomes empty text, unless it has no room for even
  // the terminator.
  if (GetIndexedString(kDialogTextGroup, item, buffer, size) <= 0 && size > 0) buffer[0] = '\0';
}

std::int32_t PlotDomainForm(const ObjectRecord* plot) { return CurveData(plot)->domain.form; }
