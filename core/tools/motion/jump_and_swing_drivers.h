// Two more driver classes: a point that jumps to random places along its path (once a second at
// the normal speed), and the unit point of a coordinate system whose distance from the origin
// swings to and fro within a band around where it started.
#pragma once

// Installs the two classes into the driver class table (and, with false, removes them).
void InstallJumpAndSwingDrivers(bool install);
