// Construction 0, the independent object: free points, texts, pictures and plain calculations.
#pragma once

struct ObjectRecord;

// Its update handler: points, texts and pictures keep their data; a free calculation (a
// parameter) recomputes its value and a free function its text, through the calculation class.
void UpdateIndependentObject(ObjectRecord* object, ObjectRecord** parents);
