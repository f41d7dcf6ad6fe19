/*
 * Decides which pages of the properties dialog an object gets. The main test first looks up the
 * object's class in a table of page bitmasks, then falls back to checks on the particular object
 * for pages that the class alone doesn't settle. Action buttons add a second table, which maps a
 * button's action to its one extra page. Both tables are indexed directly by enum value, so row
 * order matters and range checks come before the lookups.
 */
#include "core/tools/dialogs/properties_pages.h"

#include <iterator>

#include "core/expr/calculation_objects.h"
#include "core/expr/parameters.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"

namespace {

// Sets one bit per page kind, so a kind must be below 32 to fit the mask. Listing a kind twice is
// harmless because the bits are ORed.
constexpr std::uint32_t Pages(std::initializer_list<PropertiesPageKind> kinds) {
  std::uint32_t mask = 0;
  for (const PropertiesPageKind kind : kinds) mask |= 1u << kind;
  return mask;
}

constexpr std::uint32_t kObjectOnly = Pages({kObjectPage});
constexpr std::uint32_t kWithLabel = Pages({kObjectPage, kLabelPage});

// PagesByClass, one row per ObjectClass: the pages every object of the class has.
constexpr std::uint32_t kPagesByClass[] = {
    /*  0 */ kObjectOnly,                                   // text
    /*  1 */ kWithLabel,                                    // point
    /*  2 */ kWithLabel,                                    // straight object
    /*  3 */ kWithLabel,                                    // circle
    /*  4 */ kWithLabel,                                    // polygon interior
    /*  5 */ kWithLabel,                                    // circle interior
    /*  6 */ Pages({kObjectPage, kPlotPage}),               // locus or plot
    /*  7 */ Pages({kObjectPage, kLabelPage, kValuePage}),  // measurement
    /*  8 */ kObjectOnly,                                   // coordinate system
    /*  9 */ kWithLabel,                                    // axis
    /* 10 */ kWithLabel,                                    // action button
    /* 11 */ kWithLabel,                                    // calculation
    /* 12 */ kWithLabel,                                    // arc
    /* 13 */ kWithLabel,                                    // arc interior
    /* 14 */ Pages({kObjectPage, kIterationPage}),          // iteration rule
    /* 15 */ Pages({kObjectPage, kIterationPage}),          // iterated image
    /* 16 */ kObjectOnly,                                   // picture
    /* 17 */ kObjectOnly,                                   // table
};
// A class added without a row stops the build here instead of reading past the table; rows in the
// wrong order are not caught.
static_assert(std::size(kPagesByClass) == kObjectClassCount);

// ButtonPages, one row per ButtonAction.
constexpr std::int32_t kButtonPages[] = {
    /* 0 */ kHideShowPage,      // a Hide button
    /* 1 */ kHideShowPage,      // a Show button
    /* 2 */ kAnimationPage,     // an Animate button
    /* 3 */ kMovePage,          // a Move button
    /* 4 */ kScrollPage,        // a Scroll button
    /* 5 */ kLinkPage,          // a button linking to a page
    /* 6 */ kLinkPage,          // a button linking to an address
    /* 7 */ kPresentationPage,  // a Presentation button
};
static_assert(std::size(kButtonPages) == kLastButtonAction + 1);

constexpr std::int32_t kTableCategory = 66;
constexpr std::int32_t kValueCalculationForm = 4;

}  // namespace

std::int32_t PropertiesPageControlCount(std::int32_t page) {
  if (page < 0 || page >= kPropertiesPageCount) return 0;
  return PropertiesPageTriple(page).valueCount;
}

// Reads the button data straight away, so the caller must already know the object is an action
// button. An action outside the table yields the label page, which the class row for buttons
// already grants, so such a button gains no extra page.
std::int32_t ActionButtonPageIndex(const ObjectRecord* button) {
  const std::int32_t action = ButtonData(button)->action;
  if (action < 0 || action > kLastButtonAction) return kLabelPage;
  return kButtonPages[action];
}

bool PropertiesPageApplies(ObjectRecord* object, std::int32_t page) {
  if (object == nullptr || page < 0 || page >= kPropertiesPageCount) return false;
  // Must precede the table lookup, which has no row for such a class.
  if (object->objectClass >= kObjectClassCount) return page == kObjectPage;
  if ((kPagesByClass[object->objectClass] & (1u << page)) != 0) {
    // The class bit alone is not enough for the iteration page: with no rule to be found, the
    // answer is false at once and the switch is not tried.
    return page != kIterationPage || IterationRuleOf(object) != nullptr;
  }
  // Reached only when the class row lacks the page. Each case returns, so the button test below
  // sees only pages without a case here.
  switch (page) {
    case kValuePage:
      return object->objectClass == kCalculationClass &&
             static_cast<std::int32_t>(Calculation(object)->definition.form) == kValueCalculationForm;
    case kLabelPage: return object->objectClass == kCurveClass && CurveSamplesArePoints(object);
    case kParameterPage: return IsParameter(object);
    case kTablePage: return CategoryIsA(object->category, kTableCategory);
    case kIterationPage:
      return object->constructionIndex == IterationTableConstruction && IterationRuleOf(object) != nullptr;
    default: break;
  }
  if (object->objectClass == kActionButtonClass) return ActionButtonPageIndex(object) == page;
  return false;
}
