// The decimal separator: the one character that the C library's "%f" formatting writes between
// the integer and fraction digits. Chosen once at start-up; "." until then.
#pragma once

char DecimalSeparator();
// Reads the separator from the C library's formatting; called once at start-up.
void ChooseDecimalSeparator();
