// The stream record of value objects: the text record (position, then the caption as MarkupText,
// or plain text for streams of version 2 and before) followed by the measurement part (caption
// mode and precision) at the next 4-byte boundary. Reading fills a MeasurementSettings record
// for the object's init routine; the older layouts of versions 1 and 2 are still read.
#pragma once

#include "core/foundation/result_code.h"

struct TransferBlock;

// Size queries, the object written to a stream and a stream record read into settings; other
// combinations of sides answer 101 (no object data).
[[nodiscard]] ResultCode TransferMeasurementStream(TransferBlock* block);
