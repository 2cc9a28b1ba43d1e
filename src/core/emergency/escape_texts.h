#pragma once
// The texts of escape-lighting surveys in Japanese and English: the kinds,
// the route's points, the conditions a survey states and the legs of a
// route, looked up by entry number; "%1", "%2" stand for values.
#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/text_table.h"

namespace lmv {

enum EscapeText : int {
  EscapeTextKind,
  EscapeTextKindIlluminance,
  EscapeTextKindRoute,
  EscapeTextKindOpenArea,
  EscapeTextKindHighRisk,
  EscapeTextRoutePoints,
  EscapeTextRouteSpacing,
  EscapeTextRouteLuminaires,
  EscapeTextRouteBand,
  EscapeTextLamp,
  EscapeTextNotStated,
  EscapeTextRatedDuration,
  EscapeTextWhen,
  EscapeTextAtEnd,
  EscapeTextNotAtEnd,
  EscapeTextNormal,
  EscapeTextNormalFrom,
  EscapeTextValuesRoute,
  EscapeTextValuesArea,
  EscapeTextValuesHighRisk,
  EscapeTextValuesKokuji,
  EscapeTextValuesCustom,
  EscapeTextCentreLine,
  EscapeTextBandEdge,
  EscapeTextLegsSection,
  EscapeTextLeg,
  EscapeTextLength,
  EscapeTextPoints,
  EscapeTextCentreMinimum,
  EscapeTextBandMinimum,
  EscapeTextRatio,
  EscapeTextVerdict,
  EscapeTextWholeRoute,
  EscapeTextRouteDrawing,
  EscapeTextRouteLegend,
  EscapeTextLuminaire,
  EscapeTextCentreRatio,
  EscapeTextGroup,
  EscapeTextRequirementField,
  EscapeTextNoRequirement,
  EscapeTextSpacingField,
  EscapeTextLuminairesField,
  EscapeTextBandCheck,
  EscapeTextRouteField,
  EscapeTextDurationField,
  EscapeTextEndCheck,
  EscapeTextNormalField,
  EscapeTextNormalFromSurveyCheck,
  EscapeTextLuminairesInvalid,
  EscapeTextDurationInvalid,
  EscapeTextNormalMissingFromSurvey,
  EscapeTextCount
};

const TextTable& escapeTexts();

// Entry in the language, "%1", "%2", ... replaced by the values in order.
std::string escapeText(int entry, int language, std::initializer_list<std::string_view> values = {});

}  // namespace lmv
