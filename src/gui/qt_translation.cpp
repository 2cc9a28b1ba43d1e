/*
 * Swaps Qt's own translator: any installed one is removed first, and a new one is loaded from Qt's
 * translations directory and installed only for Japanese; owning it lets the next call remove it.
 */
#include "gui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "ui/text_table.h"

namespace lmv::gui {

bool QtTranslation::apply(int language) {
  if (installed_) {
    QCoreApplication::removeTranslator(installed_.get());
    installed_.reset();
  }
  // Any other language leaves no Qt translator installed, so Qt shows its built-in texts.
  if (language != kLanguageJapanese) return true;
  auto translator = std::make_unique<QTranslator>();
  // On a failed load the old translator is already gone, so Qt falls back to its untranslated
  // texts.
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed_ = std::move(translator);
  return true;
}

}  // namespace lmv::gui
