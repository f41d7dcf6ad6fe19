// What a measurement offers to texts that show parts of it: its value, its whole displayed text,
// the name its caption template gives it and its label, as items 0 to 3.
#pragma once

struct TextProviderTable;

const TextProviderTable* MeasurementTextProviders();
// Calculations and parameters offer what measurements offer; a function offers its definition
// text as items 0 and 1 and its label as item 2.
const TextProviderTable* CalculationTextProviders();
