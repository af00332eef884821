#pragma once

// Maps the font families of the designed layouts to metric-compatible families where the
// originals are missing, so texts fill their boxes as designed.
void installFontSubstitutes();
