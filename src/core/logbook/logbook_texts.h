#pragma once
// The logbook's own texts in Japanese and English: the report's headings
// and labels, the CSV's column headings, the graph's legend and the
// analysis window's words, looked up by entry number in a language of the
// caller's choice. "%1" stands for a value: logbookText(entry, language,
// value).
#include <string>
#include <string_view>

#include "ui/text_table.h"

namespace lmv {

enum LogbookText : int {
  LogbookTextReportTitle,
  LogbookTextLogbook,
  LogbookTextMeters,
  LogbookTextMeter,       // "%1" = the meter's name
  LogbookTextName,
  LogbookTextModel,
  LogbookTextSerial,
  LogbookTextFirmware,
  LogbookTextFirstSample,
  LogbookTextLastSample,
  LogbookTextSamples,
  LogbookTextSpanStart,
  LogbookTextSpanEnd,
  LogbookTextEvents,
  LogbookTextEventTime,
  LogbookTextEventKind,
  LogbookTextEventText,
  LogbookTextAllMeters,
  LogbookTextMoreEvents,  // "%1" = how many more
  LogbookTextGraph,
  LogbookTextDate,
  LogbookTextTime,
  LogbookTextUtc,
  LogbookTextLuxColumn,   // "%1" = the meter's name
  LogbookTextEventStart,
  LogbookTextEventStop,
  LogbookTextEventFound,
  LogbookTextEventLost,
  LogbookTextEventBack,
  LogbookTextEventGap,
  LogbookTextEventClock,
  LogbookTextEventRefused,
  LogbookTextEventAlarm,
  LogbookTextEventNote,
  LogbookTextWindowTitle,      // "%1" = the logbook's file name
  LogbookTextOpenLogbook,
  LogbookTextShowMeter,        // "%1" = the meter's name
  LogbookTextSelection,
  LogbookTextWholeLog,
  LogbookTextNotOpen,
  LogbookTextCsvBusy,
  LogbookTextCount
};

const TextTable& logbookTexts();
std::string logbookText(int entry, int language, std::string_view value = {});
// The word of an event kind as stored ("lost") in the language; the stored
// word itself for a kind the program does not know.
std::string logbookEventWord(std::string_view kind, int language);

}  // namespace lmv
