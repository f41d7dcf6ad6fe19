/*
 * Hands the template expanders a table of three routines: category name, category with label, and
 * label alone. The table is static because its address is what gets installed.
 */
#include "core/text/descriptions/label_template_texts.h"

#include "core/model/graph/object_labels.h"
#include "core/model/objects/category_names.h"
#include "core/text/descriptions/text_templates.h"

namespace {

void NameField(std::int32_t category, std::int32_t form, std::int32_t field, char* buffer, std::int32_t size) {
  CategoryNameField(category, form, field, buffer, size);
}

constexpr ObjectTemplateTexts kLabelTexts = {NameField, CategoryAndLabelText, GetLabelText};

}  // namespace

void InstallLabelTemplateTexts() { SetObjectTemplateTexts(&kLabelTexts); }
