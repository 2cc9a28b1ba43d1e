#pragma once
// Whether the program's faces can draw a text: a character neither
// kLatinFamily nor kFontFamily has (an emoji, a rare symbol) would come out
// of a report as an empty box. New texts that hold one are refused with the
// characters named; texts kept before are drawn with each such character
// written as its code ("<U+1F642>"). A QGuiApplication must exist.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "survey/survey_workbook.h"

namespace lmv::render {

// The characters of text that neither face has, each once, in order. Line
// breaks and tabs are not characters to draw and are left out.
std::vector<char32_t> undrawableCharacters(const QString& text);

// The characters as a message names them: "🙂 (U+1F642), ★ (U+2605)".
std::string characterList(const std::vector<char32_t>& characters);

// text with every character the faces lack written as "<U+1F642>".
QString drawableText(const QString& text);

// The first text a survey's report would print (the area's name, the
// operator, the note, the client, the site's address, the certificate's
// number) that holds characters the faces lack, refused with them named.
std::optional<SurveyError> undrawableFact(const SurveyFacts& facts);

}  // namespace lmv::render
