// Gives the label machinery the texts that the layers above it make: the equation a function plot
// is labelled with and the label a button takes when nobody named it. Installed at core start-up.
#pragma once

void InstallLabelTextSources();
