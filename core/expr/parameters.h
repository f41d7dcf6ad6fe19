// Parameters: calculations whose definition is nothing but a number, which the user sets,
// animates or steps with keys. Their category tells the kind (scalar, distance, angle); their
// settings bound and pace animation and stepping and are kept in internal units.
#pragma once

#include <cstdint>

#include "core/expr/calculation_objects.h"
#include "core/expr/expression_tokens.h"

struct ObjectRecord;

inline constexpr std::uint32_t kDirectionMask = 0x3;
inline constexpr std::uint32_t kDiscreteMotion = 0x4;
inline constexpr std::int32_t kBackAndForth = 2;
// Bounds the settings are clamped to.
inline constexpr double kDomainLimit = 1000000;
inline constexpr double kFastestRate = 500000;
inline constexpr double kLongestPeriod = 3600;
inline constexpr double kShortestPeriod = 0.001;
// Token room of a parameter's new value.
inline constexpr std::int32_t kParameterTokenRoom = 40;

// Whether the calculation's code is a bare number: a literal, maybe negated, maybe written as
// m * 10 ^ e where m and e are the first two plain literals.
bool IsPlainNumberCalculation(const ObjectRecord* object);
// Its category is a parameter's (scalar, distance or angle).
bool IsParameter(const ObjectRecord* object);

// The value as calculator tokens: digits, point, negate, a unit for angle and distance parameters
// (the current sketch's), and an exponent as * 1 0 ^ e. The definition's form becomes 4. False,
// with the definition unchanged, when the tokens do not fit the capacity.
bool NumberToCalculatorTokens(ExpressionDefinition* definition, std::int32_t capacity, double value,
                              std::int32_t category);

// Settings in display units (the sketch's angle or length unit for angle and distance parameters).
struct ParameterSettingsView {
  double minimum;
  double maximum;
  double rate;
  double period;
  double keyboardStep;
  bool continuous;
  std::int32_t direction;
};
// Raw: as stored, in internal units.
ParameterSettingsView GetParameterSettings(const ObjectRecord* object, bool raw);
// Validates (orders and clamps the domain, makes the rate, period and step usable) and stores.
void SetParameterSettings(ObjectRecord* object, const ParameterSettingsView& settings);
void ResetParameterSettings(ObjectRecord* object);
// Sets the category from the code's first literal and resets the settings when it changed, when
// forced or when asked; a parameter shown by template name is then shown with its label.
void UpdateParameterKind(ObjectRecord* object, bool force, bool reset);

// A value of the parameter's kind given in internal units (radians, pixels), in display units.
double ParameterValueToDisplay(const ObjectRecord* object, double internal);
// The value in display units.
double GetParameterValue(const ObjectRecord* object);
// Writes the value as the parameter's new definition: with recordUndo as one undoable edit, else
// in place (the next update computes the value). False, with nothing changed, when the tokens
// cannot be made or memory runs out.
bool SetParameterValue(ObjectRecord* object, double value, bool recordUndo);

// A new free parameter for the older file format; null on failure.
ObjectRecord* CreateParameter(std::uint32_t colour, std::int32_t category, double value);
