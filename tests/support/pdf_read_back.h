#pragma once
// A PDF made in memory as its reader gets it: the bytes and the text
// poppler's pdftotext reads from them, for the tests of the reports (Qt Gui).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace lmv::test {

struct Pdf {
  QByteArray bytes;
  QString text;  // pdftotext -layout, pages apart by form feeds, NFKC
  QString exact;  // the same as pdftotext gives it
  int pages() const { return int(text.count(QChar('\f'))); }
};

inline Pdf readBack(const QByteArray& bytes) {
  Pdf pdf{bytes, {}, {}};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.pdf"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  EXPECT_FALSE(tool.isEmpty()) << "poppler-utils (pdftotext) is missing: scripts/setup.sh installs it";
  QProcess p;
  p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(60000));
  // text reads compatibility forms as their letters: full-width brackets
  // as brackets, ℃ as °C.
  pdf.exact = QString::fromUtf8(p.readAllStandardOutput());
  pdf.text = pdf.exact.normalized(QString::NormalizationForm_KC);
  return pdf;
}

// The line of the text that starts (after spaces) with label, spaces squeezed.
inline QString lineOf(const QString& text, const QString& label) {
  for (QString line : text.split(QChar('\n'))) {
    line = line.simplified();
    if (line.startsWith(label)) return line;
  }
  return {};
}

}  // namespace lmv::test
