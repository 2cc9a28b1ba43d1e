/*
 * Turns a SurveyError into readable text in English or Japanese. Two tables hold one pattern per
 * SurveyProblem, in the enum's order. message(language) picks a table, indexes it by the error's
 * problem, and hands the pattern and the error's values to withValues. surveyNumberText writes a
 * double as plain digits when it is a whole number and in shortest round-trip form otherwise.
 */
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "survey/survey_error.h"
#include "ui/text_table.h"

namespace lmv {
namespace {

// "%1", "%2", ... stand for the error's values in order, so that a
// translation may name them in another order.
constexpr std::array<std::string_view, 51> kEnglish = {
    "The length of the area must be a positive number of metres, not %1.",
    "The width of the area must be a positive number of metres, not %1.",
    "The border band must be zero or a positive number of metres, not %1.",
    "A border band of %1 m leaves nothing to measure of an area of %2 m by %3 m.",
    "The number of points along the length must be at least 1, not %1.",
    "The number of points across the width must be at least 1, not %1.",
    "The height of the luminaires above the working plane must be a positive number of metres up to 100, not %1.",
    "The grid would have %1 points (%2 by %3); at most %4 points can be measured.",
    "The reading is over the range (%1): choose a higher range and wait for a valid reading.",
    "The meter shows no valid reading yet: wait for one.",
    "No sensor is connected to the meter: connect it and wait for a reading.",
    "The required illuminance must be a positive number of lux, not %1.",
    "The required uniformity must be a number above 0 and at most 1, not %1.",
    "%1 already exists: choose another name for the new workbook.",
    "The workbook %1 cannot be opened: %2",
    "The workbook %1 is read-only (the file or its folder cannot be written): it can be listed and reported, but "
    "capturing and new surveys need write access. It was left unchanged.",
    "The workbook %1 is in use by another program; it was left unchanged.",
    "%1 is not a survey workbook; it was left unchanged.",
    "The workbook %1 was written by a newer version of this program (layout %2; this one reads up to %3); it "
    "was left unchanged.",
    "The workbook %1 is damaged (%2); it was left unchanged.",
    "The workbook %1 could not be written (%2); the last change was not kept.",
    "There is no area %1 in the workbook.",
    "Survey %1 has no point %2.",
    "Point %1 has no reading to count as measured.",
    "The reading %1 is beyond what the meter can show: it was not kept.",
    "The text \"%1...\" is %2 bytes long; a workbook keeps at most %3 bytes of it.",
    "The workbook %1 is open for viewing only: capturing and new surveys need it open for writing.",
    "The workbook %1 holds a value this program never writes (%2): it was not used and was left unchanged.",
    "The workbook %1 could not be read (%2); it was left unchanged.",
    "The calibration date must be a date as YYYY-MM-DD, not %1.",
    "The area's name \"%1\" cannot be kept: it must not be blank, begin or end with a space, or hold a tab or a "
    "line break.",
    "The height of the working plane must be from 0 to 100 m, not %1.",
    "A border band of %1 m leaves a strip of %2 m to measure, narrower than the smallest cell of %3 m.",
    "The text \"%1\" holds characters the report's fonts cannot draw: %2.",
    "An escape route of %1 m width is wider than %2 m: survey it as strips of at most %2 m or as an open area.",
    "An escape route needs its points: a spacing along the centre line or the places of its luminaires.",
    "An escape route's points come from a spacing or from the places of its luminaires, not both.",
    "The spacing of the route's points must be a positive number of metres, not %1.",
    "A luminaire at %1 m is not on the route of %2 m length.",
    "The luminaire at %1 m is listed twice.",
    "The lamp type must be incandescent, fluorescent or led, not %1.",
    "The rated duration must be a positive number of seconds, not %1.",
    "The normal maintained illuminance must be a positive number of lux, not %1.",
    "Point %1 is measured already: choose \"Measure Again\" to measure it anew.",
    "The outdoor illuminance E_out must be a positive number of lux, not %1.",
    "The target daylight factor must be a percentage above 0 and at most 100, not %1.",
    "The share of the area must be a percentage above 0 and at most 100, not %1.",
    "The height of the room must be a positive number of metres up to 100, not %1.",
    "Point %1 of a daylight-factor survey needs the outdoor illuminance E_out of its moment: it was not kept.",
    "Survey %1 is not a daylight-factor survey: it keeps no outdoor readings.",
    "An outdoor reading of %1 comes before the one kept last (%2): the computer's clock went back. It was not "
    "kept.",
};
// message indexes a table with static_cast<size_t>(problem), so pattern k must belong to
// enumerator k. This check fails the build when an enumerator is added after
// OutdoorReadingBackwards without a pattern; it cannot catch patterns that are out of order.
static_assert(kEnglish.size() == static_cast<size_t>(SurveyProblem::OutdoorReadingBackwards) + 1);

// Entry k translates kEnglish[k]. Its placeholders may come in another order, and a number may
// appear twice, as %2 does in the escape-route width message, as long as each refers to the same
// value as in English.
constexpr std::array<std::string_view, 51> kJapanese = {
    "測定場所の長さには正の数値 (m) を入力してください（入力値: %1）。",
    "測定場所の幅には正の数値 (m) を入力してください（入力値: %1）。",
    "壁際の除外幅には 0 以上の数値 (m) を入力してください（入力値: %1）。",
    "除外幅 %1 m では、%2 m × %3 m の測定場所に測定する範囲が残りません。",
    "長さ方向の点数は 1 以上にしてください（入力値: %1）。",
    "幅方向の点数は 1 以上にしてください（入力値: %1）。",
    "作業面から照明器具までの高さには 100 以下の正の数値 (m) を入力してください（入力値: %1）。",
    "測定点が %1 点（%2 × %3）になります。測定できるのは %4 点までです。",
    "測定値がレンジを超えています（%1）。上のレンジに切り替え、正しい値が出るまでお待ちください。",
    "照度計にまだ有効な測定値がありません。しばらくお待ちください。",
    "照度計にセンサーが接続されていません。接続して測定値が出るまでお待ちください。",
    "基準照度には正の数値 (lx) を入力してください（入力値: %1）。",
    "基準均斉度には 0 より大きく 1 以下の数値を入力してください（入力値: %1）。",
    "%1 はすでにあります。新しいワークブックには別の名前を付けてください。",
    "ワークブック %1 を開けません: %2",
    "ワークブック %1 は読み取り専用です（ファイルまたはフォルダーに書き込めません）。一覧表示と報告書の作成はできますが、"
    "測定値の取り込みと新しい測定には書き込み権限が必要です。変更していません。",
    "ワークブック %1 は他のプログラムが使用中です。変更していません。",
    "%1 は照度測定のワークブックではありません。変更していません。",
    "ワークブック %1 はこのプログラムより新しい版で作成されています（形式 %2、このプログラムが読めるのは %3 まで）。変更していません。",
    "ワークブック %1 は破損しています（%2）。変更していません。",
    "ワークブック %1 に書き込めませんでした（%2）。最後の変更は保存されていません。",
    "ワークブックに測定場所 %1 がありません。",
    "測定 %1 に測定点 %2 がありません。",
    "測定点 %1 には測定済みとする測定値がありません。",
    "測定値 %1 は照度計の測定範囲を超えているため、保存していません。",
    "「%1...」は %2 バイトあります。ワークブックに保存できるのは %3 バイトまでです。",
    "ワークブック %1 は閲覧のみで開いています。測定値の取り込みと新しい測定には、書き込みできる状態で開く必要があります。",
    "ワークブック %1 には、このプログラムが書き込むことのない値があります（%2）。使用せず、変更もしていません。",
    "ワークブック %1 を読み取れませんでした（%2）。変更していません。",
    "校正日は YYYY-MM-DD の形式で入力してください（入力値: %1）。",
    "測定場所の名前「%1」は使用できません。空白だけの名前、先頭や末尾の空白、タブや改行は使えません。",
    "作業面の高さには 0 以上 100 以下の数値 (m) を入力してください（入力値: %1）。",
    "除外幅 %1 m では測定する範囲の幅が %2 m になり、最小の格子間隔 %3 m より狭くなります。",
    "「%1」には報告書のフォントで表示できない文字があります: %2",
    "幅 %1 m の避難経路は %2 m を超えています。幅 %2 m 以下の帯に分けるか、オープンエリアとして測定してください。",
    "避難経路の測定点を決めるには、中心線上の間隔か照明器具の位置が必要です。",
    "避難経路の測定点は、間隔か照明器具の位置のどちらか一方で決めてください。",
    "測定点の間隔には正の数値 (m) を入力してください（入力値: %1）。",
    "%1 m の照明器具は長さ %2 m の避難経路上にありません。",
    "%1 m の照明器具が二度入力されています。",
    "ランプの種類は incandescent（白熱灯）、fluorescent（蛍光灯）、led（LED）のいずれかです（入力値: %1）。",
    "定格時間には正の秒数を入力してください（入力値: %1）。",
    "通常時の維持照度には正の数値 (lx) を入力してください（入力値: %1）。",
    "測定点 %1 は測定済みです。測定し直すには「再測定」を選んでください。",
    "屋外照度 E_out には正の数値 (lx) を入力してください（入力値: %1）。",
    "目標昼光率には 0 より大きく 100 以下の数値 (%) を入力してください（入力値: %1）。",
    "面積の割合には 0 より大きく 100 以下の数値 (%) を入力してください（入力値: %1）。",
    "室の天井高には 100 以下の正の数値 (m) を入力してください（入力値: %1）。",
    "昼光率測定の測定点 %1 には、その時刻の屋外照度 E_out が必要です。記録されませんでした。",
    "測定 %1 は昼光率の測定ではないため、屋外照度は記録できません。",
    "%1 の屋外照度は、最後に記録した値（%2）より前の時刻です。パソコンの時計が戻りました。記録されませんでした。",
};
// Equal lengths mean that any index valid for the English table is also valid for the Japanese
// one, whichever language is chosen.
static_assert(kJapanese.size() == kEnglish.size());

}  // namespace

// The overload without a language always gives English.
std::string SurveyError::message() const { return message(kLanguageEnglish); }

std::string SurveyError::message(int language) const {
  // Every language other than kLanguageJapanese, including unknown codes, falls back to the
  // English table. The problem's numeric value is the index, with no lookup in between.
  const std::string_view pattern =
      (language == kLanguageJapanese ? kJapanese : kEnglish)[static_cast<size_t>(problem)];
  // The error's values fill the numbered placeholders of the chosen pattern.
  return withValues(pattern, values);
}

// Examples: 1e6 gives "1000000" and -0.0 gives "0"; 2.5 goes to to_chars and gives "2.5". NaN
// fails both tests and infinity fails the magnitude test, so to_chars writes them as "nan" and
// "inf".
std::string surveyNumberText(double value) {
  // Counts and whole metres read as integers ("1000000", not "1e+06").
  if (std::abs(value) < 1e15 && value == std::trunc(value)) {
    // Below 1e15 in magnitude a whole double is exact and well inside long long's range, so this
    // cast loses nothing.
    return std::to_string(static_cast<long long>(value));
  }
  // 32 bytes hold the longest shortest-form double, which is about 24 characters.
  char buffer[32];
  // to_chars with no format writes the shortest text that reads back to the same double. It adds
  // no terminator, so the string is built from buffer up to result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace lmv
