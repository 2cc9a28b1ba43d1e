#pragma once
// The texts of the survey's plan and map in Japanese and English: their
// legends, the parts a long area is drawn in and the window's zoom.
// "%1" stands for a value filled in with mapText(entry, language, value).
#include <string>
#include <string_view>

#include "ui/text_table.h"

namespace lmv {

enum MapText : int {
  MapTextMeasured,  // "%1" = the unit the values are in
  MapTextOpenNumbered,
  MapTextOpen,
  MapTextSkipped,
  MapTextObstructed,
  MapTextBelow,  // "%1" = "300 lx"
  MapTextSelected,
  MapTextMeasuredPoint,
  MapTextNoValue,
  MapTextIsolux,
  MapTextPart,  // "%1" = "1/3: x 0.00–6.67 m"
  MapTextZoom,
  MapTextValuesHidden,
  MapTextNoLampsOff,          // a cell without a lamps-off reading, on a map of the artificial light
  MapTextMeasuredArtificial,  // "%1" = the unit the artificial light's values are in
  MapTextDoubtful,   // a daylight-factor point whose E_out is doubtful
  MapTextFactorLine, // the map's lines of equal daylight factor
  MapTextBelowLine,  // a route's point below the limit of its line
  MapTextCount
};

// The table, on the program's language.
const TextTable& mapTexts();

// Entry in the language (kLanguageJapanese or kLanguageEnglish), "%1"
// replaced by value.
std::string mapText(int entry, int language, std::string_view value = {});

}  // namespace lmv
