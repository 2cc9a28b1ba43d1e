#pragma once
// Qt's own texts (the standard buttons of message boxes, the file dialogs)
// in the program's language: Debian's qt6-translations-l10n, installed for
// Japanese and removed for English, switched with the language at run time.
#include <QTranslator>
#include <memory>

namespace lmv::gui {

class QtTranslation {
 public:
  // language: kLanguageJapanese or kLanguageEnglish. False when Japanese
  // was asked for and Qt's translation is not installed.
  bool apply(int language);

 private:
  std::unique_ptr<QTranslator> installed_;
};

}  // namespace lmv::gui
