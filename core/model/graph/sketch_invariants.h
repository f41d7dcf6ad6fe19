// A check of the current sketch's structure, for tests and for hunting a corruption: the object
// list and the drawing-layer rings link both ways, parents and children list each other, every
// list lies inside the pointer-list pool, the selection holds only objects of the sketch, and the
// undo and redo lists form one chain linked both ways.
#pragma once

struct SketchInvariantReport {
  bool holds;
  // When something is broken: the first broken invariant, with the list position of the object
  // it was found at.
  char firstBroken[200];
};

SketchInvariantReport CheckSketchInvariants();
