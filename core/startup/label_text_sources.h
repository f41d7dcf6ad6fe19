// Gives the label machinery the equation a function plot is labelled with, which the expression
// layer writes; the other sources already installed are kept. Installed at core start-up.
#pragma once

void InstallLabelTextSources();
