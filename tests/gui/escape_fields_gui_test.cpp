// The survey window's fields of escape lighting: a route laid from its
// luminaires with the band's edges, previewed as it is typed, and started
// as an escape survey with its conditions and requirement kept; and the
// presets offered by kind, in both languages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/qt_ui_host.h"
#include "gui/survey/escape_fields.h"
#include "gui/survey/survey_window.h"
#include "gui_fixture.h"
#include "survey/survey_texts.h"
#include "ui/main_window_controls.h"

namespace lmv::test {
namespace {

// Returns the first descendant of type Widget whose accessible name equals name, searching every
// child of w. It returns nullptr when none matches, so callers check the pointer before using it.
template <class Widget>
Widget* named(QWidget& w, const char* name) {
  for (Widget* c : w.findChildren<Widget*>())
    if (c->accessibleName() == QString::fromUtf8(name)) return c;
  return nullptr;
}

class EscapeFieldsGui : public GuiTest {
 protected:
  std::string workbookPath() const { return dataDir.file("site.lxsv"); }
  // The workbook is created on disk before the program starts, so the survey window can open it
  // once the menu action has shown it.
  gui::SurveyWindow& openWindow() {
    SurveyWorkbook::create(workbookPath());
    startApp();
    app->host().action(kMenuLightingSurvey)->trigger();
    EXPECT_TRUE(waitFor([&] { return app->surveyWindow() && app->surveyWindow()->isVisible(); }));
    EXPECT_TRUE(app->surveyWindow()->openWorkbook(QString::fromStdString(workbookPath())));
    return *app->surveyWindow();
  }
};

TEST_F(EscapeFieldsGui, ARouteIsLaidFromItsLuminairesAndKeptWithItsConditions) {
  gui::SurveyWindow& w = openWindow();
  auto* kind = named<QComboBox>(w, "Kind of survey");
  auto* requirement = named<QComboBox>(w, "Escape lighting requirement");
  auto* luminaires = named<QLineEdit>(w, "Luminaires along the route (m, comma-separated)");
  auto* lamp = named<QComboBox>(w, "Lamp type");
  auto* duration = named<QLineEdit>(w, "Rated duration (1h, 3h, 30m, H:M:S)");
  auto* length = named<QLineEdit>(w, "Length (m)");
  auto* width = named<QLineEdit>(w, "Width (m)");
  auto* rule = named<QComboBox>(w, "Grid rule");
  // The grid rule box is left out of this check because it may be absent; it is only tested when
  // present.
  ASSERT_TRUE(kind && requirement && luminaires && lamp && duration && length && width);
  w.findChild<QComboBox*>()->setEditText(QStringLiteral("Corridor B"));
  // Every editable combo box gets the same name, so whichever one holds the area's name is filled.
  for (QComboBox* c : w.findChildren<QComboBox*>())
    if (c->isEditable()) c->setEditText(QStringLiteral("Corridor B"));
  kind->setCurrentIndex(1);  // escape route
  // Choosing an escape kind disables the general requirement box and, when shown, the grid rule.
  EXPECT_FALSE(named<QComboBox>(w, "Requirement")->isEnabled());
  if (rule) EXPECT_FALSE(rule->isEnabled());
  length->setText(QStringLiteral("9"));
  width->setText(QStringLiteral("2.5"));
  // keyClicks types one character at a time, so the preview is rebuilt as each key lands; setText
  // would not show that.
  QTest::keyClicks(luminaires, QStringLiteral("1.5, 4.5, 7.5"));
  // Too wide a route is refused as it is typed, with the hint.
  EXPECT_NE(w.gridPreviewText().indexOf(QStringLiteral("as strips of at most 2 m or as an open area")), -1)
      << w.gridPreviewText().toStdString();
  // At 1.8 m the route falls under the 2 m strip limit named in the refusal hint, so the preview
  // turns into a grid.
  width->setText(QStringLiteral("1.8"));
  for (QCheckBox* c : w.findChildren<QCheckBox*>())
    if (c->text() == QStringLiteral("Also the edges of the central band")) c->setChecked(true);
  // The 15 points in the preview are the count the started walk must reach further down.
  EXPECT_TRUE(w.gridPreviewText().startsWith(QStringLiteral("5 × 3 = 15"))) << w.gridPreviewText().toStdString();
  // The escape route preset is chosen by the kind alone; the test never sets the requirement box.
  EXPECT_EQ(requirement->currentData().toString(), QStringLiteral("en1838-escape-route"));
  lamp->setCurrentIndex(lamp->findData(QStringLiteral("led")));
  duration->setText(QStringLiteral("3h"));
  for (QCheckBox* c : w.findChildren<QCheckBox*>())
    if (c->text() == QStringLiteral("Measured at the end of the rated duration")) c->setChecked(true);
  // The button's label comes from the English survey texts. The '&' mnemonic markers are stripped
  // from both sides, so the match holds wherever the accelerator sits.
  const QString startText = QString::fromStdString(surveyText(SurveyTextStartSurvey, kLanguageEnglish)).remove('&');
  QPushButton* start = nullptr;
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text().remove('&') == startText) start = b;
  ASSERT_TRUE(start);
  // If Start is disabled, the preview text is printed, since it says why the fields were refused.
  ASSERT_TRUE(start->isEnabled()) << w.gridPreviewText().toStdString();
  start->click();
  ASSERT_TRUE(waitFor([&] { return w.walk() != nullptr && w.walk()->outcome().points.size() == 15; }));
  // The workbook is reopened read-only from disk, so the checks see what was saved, not what the
  // window holds.
  const auto reader = SurveyWorkbook::open(workbookPath(), WorkbookAccess::Read);
  ASSERT_TRUE(reader.ok());
  const auto survey = reader.value()->survey(1);
  ASSERT_TRUE(survey.ok() && *survey);
  const SurveyFacts& f = (**survey).facts;
  ASSERT_TRUE(f.escape);
  EXPECT_EQ(f.escape->kind, SurveyKind::EscapeRoute);
  EXPECT_EQ(f.escape->route.luminaires, (std::vector<double>{1.5, 4.5, 7.5}));
  EXPECT_EQ(f.escape->lamp, "led");
  // "3h" is stored as 3 × 3600 = 10800 seconds.
  EXPECT_EQ(f.escape->ratedDurationSeconds, 3 * 3600);
  EXPECT_TRUE(f.escape->endOfRatedDuration);
  ASSERT_TRUE(f.requirement);
  EXPECT_EQ(f.requirement->judging, Judging::EscapeRoute);
}

TEST_F(EscapeFieldsGui, EachKindOffersThePresetsThatJudgeIt) {
  gui::SurveyWindow& w = openWindow();
  auto* kind = named<QComboBox>(w, "Kind of survey");
  auto* requirement = named<QComboBox>(w, "Escape lighting requirement");
  ASSERT_TRUE(kind && requirement);
  // Joins the data of every preset with spaces. The leading space in each expected string comes
  // from a first item whose data is an empty string.
  const auto keys = [&] {
    QStringList out;
    for (int i = 0; i < requirement->count(); ++i) out << requirement->itemData(i).toString();
    return out.join(QLatin1Char(' '));
  };
  kind->setCurrentIndex(1);
  EXPECT_EQ(keys(), QStringLiteral(" en1838-escape-route kokuji1830"));
  kind->setCurrentIndex(2);
  EXPECT_EQ(keys(), QStringLiteral(" en1838-open-area kokuji1830"));
  // The third escape kind offers only its own preset and shows the normal maintained illuminance
  // field.
  kind->setCurrentIndex(3);
  EXPECT_EQ(keys(), QStringLiteral(" en1838-high-risk"));
  EXPECT_TRUE(named<QLineEdit>(w, "Normal maintained illuminance (lx)")->isVisibleTo(&w));
  // Index 0 leaves escape lighting: the general requirement box is enabled again and the
  // illuminance field is hidden.
  kind->setCurrentIndex(0);
  EXPECT_TRUE(named<QComboBox>(w, "Requirement")->isEnabled());
  EXPECT_FALSE(named<QLineEdit>(w, "Normal maintained illuminance (lx)")->isVisibleTo(&w));
}

}  // namespace
}  // namespace lmv::test
