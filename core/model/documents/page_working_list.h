// Document Options edits the pages of the real document as the user works, so that the page tabs
// follow; a snapshot taken before it opens lets a Cancel (or a No to its questions about lost
// pages and dangling links) put the page list back exactly as it was. Link-to-page
// buttons name their page by its id; a link whose page is gone is broken.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct DocumentRecord;
struct ObjectRecord;
struct SketchRecord;

inline constexpr std::uint32_t kPageNameLimit = 80;

// Copies the current document's page list; false when out of memory or another copy exists.
bool MakePageWorkingList(DocumentRecord* document);
// Accepted: asks 405 when pages were removed, then 404 when a page has more broken links than
// before; any Cancel, or not accepted, rolls everything back. Frees the copy in both cases.
void ApplyPageWorkingList(DocumentRecord* document, bool accepted);
bool PageWorkingListHolds(const SketchRecord* page);

// The page's name (at most 80 bytes) or else its number; true when it has a name. buffer holds 81
// bytes.
bool GetPageTitle(DocumentRecord* document, std::int32_t index, char* buffer);
// The page's own number or an empty text clears the name; 100 when the name cannot be copied.
[[nodiscard]] ResultCode RenamePage(DocumentRecord* document, std::int32_t index, const char* text);
void MoveDocumentPage(DocumentRecord* document, std::int32_t from, std::int32_t to);
// Switches away from the page first when it is active; frees it only when the copy does not hold
// it.
[[nodiscard]] ResultCode DeleteDocumentPage(DocumentRecord* document, std::int32_t index);

bool IsPageLinkValid(DocumentRecord* document, const ObjectRecord* button);
// The page's link-to-page buttons whose link is broken; with select they become the selection.
std::int32_t FindBrokenPageLinks(DocumentRecord* document, SketchRecord* page, bool select);
