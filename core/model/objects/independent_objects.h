// Construction 0, the independent object: free points, texts, pictures and plain calculations.
#pragma once

struct ObjectRecord;

// Its update handler: points, texts and pictures keep their data; a calculation that is a plain
// parameter recomputes its value, any other calculation rebuilds its definition text.
void UpdateIndependentObject(ObjectRecord* object, ObjectRecord** parents);
